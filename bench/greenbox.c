/* Fixture for the harness smoke test: a plain X window of one colour that
 * appears after a delay, with helper processes holding known amounts of
 * memory and CPU time, so the watcher's timing, tree walk and clean-up can be
 * checked without WebKit. */
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xlib.h>

static double cpu_now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

char *volatile held; /* kept visible so the compiler cannot drop the memory */

static int ready[2]; /* helpers report here once their memory and CPU are spent */

static void hold_memory(long mib, long burn_ms, int stubborn)
{
    if (stubborn) signal(SIGTERM, SIG_IGN);
    size_t n = (size_t)mib << 20;
    held = malloc(n);
    if (held) memset(held, 1, n); /* touched, so it is resident */
    double until = cpu_now() + burn_ms / 1000.0;
    while (cpu_now() < until) { /* known CPU use for the watcher to find */ }
    if (write(ready[1], "", 1) != 1) _exit(1);
    close(ready[1]);
    for (;;) pause();
}

int main(int argc, char **argv)
{
    unsigned colour = 0x008000;
    long delay_ms = 300, child_mib = 0, orphan_mib = 0, burn_ms = 0;
    int stubborn = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--stubborn") == 0) stubborn = 1;
        else if (i + 1 < argc && strcmp(argv[i], "--colour") == 0) colour = strtoul(argv[++i], NULL, 16);
        else if (i + 1 < argc && strcmp(argv[i], "--delay-ms") == 0) delay_ms = atol(argv[++i]);
        else if (i + 1 < argc && strcmp(argv[i], "--child-mib") == 0) child_mib = atol(argv[++i]);
        else if (i + 1 < argc && strcmp(argv[i], "--orphan-mib") == 0) orphan_mib = atol(argv[++i]);
        else if (i + 1 < argc && strcmp(argv[i], "--burn-ms") == 0) burn_ms = atol(argv[++i]);
        else {
            fprintf(stderr, "usage: greenbox [--colour RRGGBB] [--delay-ms N] [--child-mib N] "
                            "[--orphan-mib N] [--burn-ms N] [--stubborn]\n");
            return 2;
        }
    }
    if (pipe(ready) < 0) return 1;
    int helpers = (child_mib > 0) + (orphan_mib > 0);
    if (child_mib > 0 && fork() == 0) hold_memory(child_mib, burn_ms, stubborn);
    if (orphan_mib > 0) {
        /* The middle process exits at once, so its child is re-parented. */
        pid_t middle = fork();
        if (middle == 0) {
            if (fork() == 0) hold_memory(orphan_mib, burn_ms, stubborn);
            _exit(0);
        }
        waitpid(middle, NULL, 0);
    }

    /* The window appears only when the helpers are done, however busy the
     * machine, so what the watcher reads at that moment is known. */
    close(ready[1]);
    char byte;
    while (helpers > 0 && read(ready[0], &byte, 1) == 1) helpers--;
    usleep((useconds_t)delay_ms * 1000);
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) { fprintf(stderr, "greenbox: cannot open display\n"); return 1; }
    int scr = DefaultScreen(dpy);
    /* The test screen is 24-bit TrueColor, where a pixel value is 0xRRGGBB. */
    Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, scr), 0, 0, 120, 80, 0, 0, colour);
    XMapWindow(dpy, w);
    XFlush(dpy);
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
    }
}
