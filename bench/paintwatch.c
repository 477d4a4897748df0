/* paintwatch: start one program, watch the X screen until it shows enough
 * pixels of one exact colour, then report how long that took, the CPU the
 * program's whole process tree had used by then, and (after a hold) the
 * tree's resident memory. Finally it ends the tree and checks nothing is left.
 *
 * It is written in C because the screen is polled every few milliseconds
 * with MIT-SHM, which a script could not do without disturbing the result.
 *
 * Output: key=value lines on stdout (read by startup.py); diagnostics on stderr.
 * Exit status: 0 done, 2 usage, 3 colour never seen, 4 program exited first,
 * 5 processes were left behind, 6 colour already on screen before start,
 * 7 interrupted, 1 any other failure. */
#define _GNU_SOURCE
#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

enum { EXIT_USAGE = 2, EXIT_TIMEOUT = 3, EXIT_EARLY = 4, EXIT_STRAYS = 5,
       EXIT_PRESENT = 6, EXIT_STOPPED = 7 };

static double mono_now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

static volatile sig_atomic_t stop_requested;
static void on_stop_signal(int sig) { (void)sig; stop_requested = 1; }

/* ---------- process table from /proc ---------- */

typedef struct {
    pid_t pid, ppid;
    char state;
    char comm[32];
    unsigned long long utime, stime, cutime, cstime; /* clock ticks */
    int in_tree;
} Proc;

typedef struct { Proc *v; size_t n, cap; } ProcList;

static int read_stat(pid_t pid, Proc *p)
{
    char path[64], buf[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0) return -1;
    buf[n] = 0;
    /* comm may hold spaces and parentheses: it runs to the LAST ')'. */
    char *open_paren = strchr(buf, '('), *close_paren = strrchr(buf, ')');
    if (!open_paren || !close_paren || close_paren < open_paren) return -1;
    size_t clen = (size_t)(close_paren - open_paren - 1);
    if (clen >= sizeof p->comm) clen = sizeof p->comm - 1;
    memcpy(p->comm, open_paren + 1, clen);
    p->comm[clen] = 0;
    p->pid = pid;
    /* Fields after comm: state(3) ppid(4) ... utime(14) stime(15) cutime(16) cstime(17). */
    char *s = close_paren + 2;
    char *field[16];
    int nf = 0;
    for (char *tok = strtok(s, " "); tok && nf < 16; tok = strtok(NULL, " "))
        field[nf++] = tok;
    if (nf < 15) return -1;
    p->state = field[0][0];
    p->ppid = (pid_t)atoi(field[1]);
    p->utime = strtoull(field[11], NULL, 10);
    p->stime = strtoull(field[12], NULL, 10);
    p->cutime = strtoull(field[13], NULL, 10);
    p->cstime = strtoull(field[14], NULL, 10);
    p->in_tree = 0;
    return 0;
}

static void list_processes(ProcList *out)
{
    out->n = 0;
    DIR *d = opendir("/proc");
    if (!d) return;
    struct dirent *e;
    while ((e = readdir(d))) {
        if (!isdigit((unsigned char)e->d_name[0])) continue;
        if (out->n == out->cap) {
            out->cap = out->cap ? out->cap * 2 : 256;
            out->v = realloc(out->v, out->cap * sizeof *out->v);
            if (!out->v) { perror("realloc"); exit(1); }
        }
        if (read_stat((pid_t)atoi(e->d_name), &out->v[out->n]) == 0) out->n++;
    }
    closedir(d);
}

/* Marks every descendant of `ancestor` (not itself). We are a child subreaper,
 * so orphans of the watched program are re-parented to us and stay in view. */
static size_t mark_descendants(ProcList *l, pid_t ancestor)
{
    size_t count = 0;
    int changed = 1;
    while (changed) {
        changed = 0;
        for (size_t i = 0; i < l->n; i++) {
            Proc *p = &l->v[i];
            if (p->in_tree) continue;
            int parent_marked = p->ppid == ancestor;
            for (size_t j = 0; !parent_marked && j < l->n; j++)
                parent_marked = l->v[j].in_tree && l->v[j].pid == p->ppid;
            if (parent_marked) { p->in_tree = 1; changed = 1; count++; }
        }
    }
    return count;
}

static double process_cpu_seconds(const Proc *p, long ticks)
{
    /* A process CPU clock covers all its threads, exited ones too, in ns; the
     * tick counts in stat are the fallback for a process that just ended. */
    clockid_t cid;
    struct timespec ts;
    if (p->state != 'Z' && clock_getcpuclockid(p->pid, &cid) == 0 &&
        clock_gettime(cid, &ts) == 0)
        return ts.tv_sec + ts.tv_nsec / 1e9;
    return (double)(p->utime + p->stime) / ticks;
}

static int read_rollup(pid_t pid, long *rss_kib, long *pss_kib)
{
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
    FILE *f = fopen(path, "re");
    if (!f) return -1;
    *rss_kib = *pss_kib = 0;
    while (fgets(line, sizeof line, f)) {
        long v;
        if (sscanf(line, "Rss: %ld kB", &v) == 1) *rss_kib = v;
        else if (sscanf(line, "Pss: %ld kB", &v) == 1) *pss_kib = v;
    }
    fclose(f);
    return 0;
}

static int environ_has(pid_t pid, const char *entry, size_t len)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/environ", (int)pid);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    static char buf[1 << 16];
    ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    for (ssize_t i = 0; n > 0 && i + (ssize_t)len <= n; ) {
        if (memcmp(buf + i, entry, len) == 0 && (i + (ssize_t)len == n || buf[i + len] == 0))
            return 1;
        while (i < n && buf[i]) i++;
        i++;
    }
    return 0;
}

/* Busy and stolen time of the whole machine, all CPUs, in seconds. Busy time
 * not spent by the watched tree shows that something else competed with it. */
static void machine_times(long ticks, double *busy, double *steal)
{
    unsigned long long v[8] = {0};
    *busy = *steal = 0;
    FILE *f = fopen("/proc/stat", "re");
    if (!f) return;
    int n = fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu",
                   &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
    fclose(f);
    if (n < 8) return;
    /* user nice system idle iowait irq softirq steal */
    *busy = (double)(v[0] + v[1] + v[2] + v[5] + v[6]) / ticks;
    *steal = (double)v[7] / ticks;
}

/* ---------- screen capture ---------- */

typedef struct {
    Display *dpy;
    Window root;
    Visual *visual;
    int depth;
    int sw, sh;           /* screen size */
    int fixed;            /* a region was given: always capture just that */
    int x, y, w, h;       /* the given region */
    XShmSegmentInfo shm;  /* sized for the whole screen */
    int use_shm;
    unsigned long want, mask;
} Capture;

static unsigned long scale_to_mask(unsigned v, unsigned long mask)
{
    int shift = 0, bits = 0;
    while (mask && !(mask & 1)) { mask >>= 1; shift++; }
    while (mask & 1) { mask >>= 1; bits++; }
    unsigned long maxv = (1ul << bits) - 1;
    return ((v * maxv + 127) / 255) << shift;
}

static int capture_init(Capture *c, unsigned rgb, int rx, int ry, int rw, int rh)
{
    int scr = DefaultScreen(c->dpy);
    c->root = RootWindow(c->dpy, scr);
    c->visual = DefaultVisual(c->dpy, scr);
    c->depth = DefaultDepth(c->dpy, scr);
    if (c->visual->class != TrueColor) {
        fprintf(stderr, "paintwatch: the screen's visual is not TrueColor\n");
        return -1;
    }
    c->sw = DisplayWidth(c->dpy, scr);
    c->sh = DisplayHeight(c->dpy, scr);
    c->fixed = rw > 0 && rh > 0;
    c->x = rx; c->y = ry; c->w = rw; c->h = rh;
    if (c->fixed && (c->x < 0 || c->y < 0 || c->x + c->w > c->sw || c->y + c->h > c->sh)) {
        fprintf(stderr, "paintwatch: region is outside the %dx%d screen\n", c->sw, c->sh);
        return -1;
    }
    Visual *v = c->visual;
    c->mask = v->red_mask | v->green_mask | v->blue_mask;
    c->want = scale_to_mask((rgb >> 16) & 0xff, v->red_mask) |
              scale_to_mask((rgb >> 8) & 0xff, v->green_mask) |
              scale_to_mask(rgb & 0xff, v->blue_mask);
    c->use_shm = XShmQueryExtension(c->dpy);
    if (c->use_shm) {
        XImage *probe = XShmCreateImage(c->dpy, v, c->depth, ZPixmap, NULL, &c->shm, c->sw, c->sh);
        size_t size = (size_t)probe->bytes_per_line * c->sh;
        XDestroyImage(probe);
        c->shm.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (c->shm.shmid < 0) { perror("shmget"); return -1; }
        c->shm.shmaddr = shmat(c->shm.shmid, NULL, 0);
        c->shm.readOnly = False;
        XShmAttach(c->dpy, &c->shm);
        XSync(c->dpy, False);
        /* Removed now so the segment cannot outlive us; attached users keep it. */
        shmctl(c->shm.shmid, IPC_RMID, NULL);
    }
    return 0;
}

/* Counts pixels of the wanted colour in a rectangle of the screen, stopping
 * early once `enough` are seen. */
static long capture_count(Capture *c, int x, int y, int w, int h, long enough)
{
    XImage *img;
    if (c->use_shm) {
        img = XShmCreateImage(c->dpy, c->visual, c->depth, ZPixmap, c->shm.shmaddr, &c->shm, w, h);
        if (!img || !XShmGetImage(c->dpy, c->root, img, x, y, AllPlanes)) return -1;
    } else {
        img = XGetImage(c->dpy, c->root, x, y, w, h, AllPlanes, ZPixmap);
        if (!img) return -1;
    }
    long count = 0;
    const int native_order = (img->byte_order == LSBFirst) == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    if (img->bits_per_pixel == 32 && native_order) {
        const uint32_t want = (uint32_t)c->want, mask = (uint32_t)c->mask;
        for (int row = 0; row < h && count < enough; row++) {
            const uint32_t *px = (const uint32_t *)(img->data + (size_t)row * img->bytes_per_line);
            for (int col = 0; col < w; col++) count += (px[col] & mask) == want;
        }
    } else {
        for (int row = 0; row < h && count < enough; row++)
            for (int col = 0; col < w; col++) count += (XGetPixel(img, col, row) & c->mask) == c->want;
    }
    if (c->use_shm) img->data = NULL; /* the segment is not the image's to free */
    XDestroyImage(img);
    return count;
}

/* Writes a rectangle of the screen as a binary PPM, to see afterwards what a
 * failed run showed. */
static int save_ppm(Capture *c, int x, int y, int w, int h, const char *path)
{
    XImage *img = XGetImage(c->dpy, c->root, x, y, w, h, AllPlanes, ZPixmap);
    if (!img) return -1;
    FILE *f = fopen(path, "we");
    if (!f) { XDestroyImage(img); return -1; }
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    const Visual *v = c->visual;
    const unsigned long masks[3] = { v->red_mask, v->green_mask, v->blue_mask };
    for (int row = 0; row < h; row++)
        for (int col = 0; col < w; col++) {
            unsigned long px = XGetPixel(img, col, row);
            for (int k = 0; k < 3; k++) {
                unsigned long m = masks[k], p = px & m;
                while (m && !(m & 1)) { m >>= 1; p >>= 1; }
                fputc((int)(m ? p * 255 / m : 0), f);
            }
        }
    XDestroyImage(img);
    return fclose(f);
}

/* ---------- top-level windows ----------
 * Only the area covered by mapped top-level windows is captured: before the
 * first window appears nothing is read at all, and afterwards a window-sized
 * capture costs the X server and us a fraction of a full-screen one, which
 * matters on a small machine where the measured program competes with us. */

typedef struct { Window id; int x, y, w, h, mapped; } TopLevel;
static TopLevel tops[256];
static int n_tops;

static TopLevel *find_top(Window id, int create)
{
    for (int i = 0; i < n_tops; i++)
        if (tops[i].id == id) return &tops[i];
    if (!create || n_tops == (int)(sizeof tops / sizeof tops[0])) return NULL;
    TopLevel *t = &tops[n_tops++];
    memset(t, 0, sizeof *t);
    t->id = id;
    return t;
}

static void track_window(Display *dpy, const XEvent *ev)
{
    TopLevel *t;
    switch (ev->type) {
    case CreateNotify:
        if ((t = find_top(ev->xcreatewindow.window, 1))) {
            const XCreateWindowEvent *e = &ev->xcreatewindow;
            t->x = e->x; t->y = e->y;
            t->w = e->width + 2 * e->border_width; t->h = e->height + 2 * e->border_width;
        }
        break;
    case ConfigureNotify:
        if ((t = find_top(ev->xconfigure.window, 1))) {
            const XConfigureEvent *e = &ev->xconfigure;
            t->x = e->x; t->y = e->y;
            t->w = e->width + 2 * e->border_width; t->h = e->height + 2 * e->border_width;
        }
        break;
    case MapNotify:
        if (!(t = find_top(ev->xmap.window, 0)) && (t = find_top(ev->xmap.window, 1))) {
            XWindowAttributes wa;
            if (XGetWindowAttributes(dpy, t->id, &wa)) {
                t->x = wa.x; t->y = wa.y;
                t->w = wa.width + 2 * wa.border_width; t->h = wa.height + 2 * wa.border_width;
            }
        }
        if (t) t->mapped = 1;
        break;
    case UnmapNotify:
        if ((t = find_top(ev->xunmap.window, 0))) t->mapped = 0;
        break;
    case DestroyNotify:
        if ((t = find_top(ev->xdestroywindow.window, 0))) *t = tops[--n_tops];
        break;
    }
}

/* The bounding box of the mapped top-levels on screen; 0 if there is none. */
static int capture_area(const Capture *c, int *x, int *y, int *w, int *h)
{
    if (c->fixed) { *x = c->x; *y = c->y; *w = c->w; *h = c->h; return 1; }
    int x0 = c->sw, y0 = c->sh, x1 = 0, y1 = 0;
    for (int i = 0; i < n_tops; i++) {
        const TopLevel *t = &tops[i];
        if (!t->mapped) continue;
        int a = t->x < 0 ? 0 : t->x, b = t->y < 0 ? 0 : t->y;
        int r = t->x + t->w > c->sw ? c->sw : t->x + t->w, s = t->y + t->h > c->sh ? c->sh : t->y + t->h;
        if (r <= a || s <= b) continue;
        if (a < x0) x0 = a;
        if (b < y0) y0 = b;
        if (r > x1) x1 = r;
        if (s > y1) y1 = s;
    }
    if (x1 <= x0 || y1 <= y0) return 0;
    *x = x0; *y = y0; *w = x1 - x0; *h = y1 - y0;
    return 1;
}

/* ---------- the run ---------- */

typedef struct {
    char name[32];
    double at;
} Event;

static Event events[64];
static int n_events;

static void note_event(const char *name, double at)
{
    for (int i = 0; i < n_events; i++)
        if (strcmp(events[i].name, name) == 0) return;
    if (n_events == (int)(sizeof events / sizeof events[0])) return;
    snprintf(events[n_events].name, sizeof events[n_events].name, "%s", name);
    events[n_events].at = at;
    n_events++;
}

static pid_t child_pid;
static int child_status = -1;

static void reap(void)
{
    int st;
    pid_t p;
    while ((p = waitpid(-1, &st, WNOHANG)) > 0)
        if (p == child_pid) child_status = st;
}

static size_t tree_size(ProcList *l)
{
    reap();
    list_processes(l);
    return mark_descendants(l, getpid());
}

static void signal_tree(ProcList *l, int sig)
{
    for (size_t i = 0; i < l->n; i++)
        if (l->v[i].in_tree) kill(l->v[i].pid, sig);
}

static int wait_tree_gone(ProcList *l, double seconds)
{
    double until = mono_now() + seconds;
    while (tree_size(l) > 0) {
        if (mono_now() > until) return 0;
        usleep(5000);
    }
    return 1;
}

/* A window can vanish between its event and our question about it; such
 * errors must not end the watcher, which would leave the program running. */
static int ignore_x_error(Display *dpy, XErrorEvent *e) { (void)dpy; (void)e; return 0; }

static void usage(void)
{
    fprintf(stderr,
            "usage: paintwatch [--colour RRGGBB] [--min-pixels N] [--interval-ms MS]\n"
            "                  [--timeout S] [--hold S] [--grace S] [--region X,Y,W,H]\n"
            "                  [--timeline] [--shot FILE.ppm] -- PROGRAM [ARG...]\n"
            "  --shot: if the colour never shows, save what the screen showed instead\n"
            "  --grace: seconds the tree gets to leave after SIGTERM to the program (default 2)\n"
            "  --region: capture only this rectangle (default: the area of mapped top-level windows)\n");
    exit(EXIT_USAGE);
}

int main(int argc, char **argv)
{
    unsigned colour = 0x008000;
    long min_pixels = 20;
    double interval = 0.005, timeout = 30, hold = 1.0, grace = 2.0;
    int rx = 0, ry = 0, rw = 0, rh = 0, timeline = 0;
    const char *shot = NULL;
    int i = 1;
    for (; i < argc; i++) {
        const char *a = argv[i];
        const char *v = i + 1 < argc ? argv[i + 1] : NULL;
        if (strcmp(a, "--") == 0) { i++; break; }
        else if (strcmp(a, "--timeline") == 0) timeline = 1;
        else if (!v) usage();
        else if (strcmp(a, "--colour") == 0) { colour = (unsigned)strtoul(v, NULL, 16); i++; }
        else if (strcmp(a, "--min-pixels") == 0) { min_pixels = atol(v); i++; }
        else if (strcmp(a, "--interval-ms") == 0) { interval = atof(v) / 1000; i++; }
        else if (strcmp(a, "--timeout") == 0) { timeout = atof(v); i++; }
        else if (strcmp(a, "--hold") == 0) { hold = atof(v); i++; }
        else if (strcmp(a, "--grace") == 0) { grace = atof(v); i++; }
        else if (strcmp(a, "--shot") == 0) { shot = v; i++; }
        else if (strcmp(a, "--region") == 0) {
            if (sscanf(v, "%d,%d,%d,%d", &rx, &ry, &rw, &rh) != 4) usage();
            i++;
        } else usage();
    }
    if (i >= argc || min_pixels < 1 || interval <= 0) usage();
    char **prog = argv + i;

    Capture cap = {0};
    cap.dpy = XOpenDisplay(NULL);
    if (!cap.dpy) { fprintf(stderr, "paintwatch: cannot open display\n"); return 1; }
    XSetErrorHandler(ignore_x_error);
    if (capture_init(&cap, colour, rx, ry, rw, rh) < 0) return 1;
    long before = cap.fixed ? capture_count(&cap, cap.x, cap.y, cap.w, cap.h, min_pixels)
                            : capture_count(&cap, 0, 0, cap.sw, cap.sh, min_pixels);
    if (before >= min_pixels) {
        fprintf(stderr, "paintwatch: the colour is on screen before the program starts\n");
        return EXIT_PRESENT;
    }
    /* Top-level windows are children of the root (no window manager runs). */
    XSelectInput(cap.dpy, cap.root, SubstructureNotifyMask);
    XSync(cap.dpy, False);
    int xfd = ConnectionNumber(cap.dpy);

    prctl(PR_SET_CHILD_SUBREAPER, 1);
    struct sigaction sa = {0};
    sa.sa_handler = on_stop_signal;
    sigaction(SIGTERM, &sa, NULL);
    sigaction(SIGINT, &sa, NULL);
    sigaction(SIGHUP, &sa, NULL);

    /* Every process of the run inherits this; whatever still carries it at the
     * end escaped the tree. */
    char marker[160];
    const char *given = getenv("PAINTWATCH_RUN"); /* the caller's own, to check after us */
    if (given && *given && strlen(given) < 100)
        snprintf(marker, sizeof marker, "PAINTWATCH_RUN=%s", given);
    else
        snprintf(marker, sizeof marker, "PAINTWATCH_RUN=%d.%ld", (int)getpid(), (long)time(NULL));

    int execpipe[2];
    if (pipe2(execpipe, O_CLOEXEC) < 0) { perror("pipe2"); return 1; }
    long ticks = sysconf(_SC_CLK_TCK);
    ProcList procs = {0};

    double busy0, steal0, busy1 = 0, steal1 = 0;
    machine_times(ticks, &busy0, &steal0);
    double t0 = mono_now();
    child_pid = fork();
    if (child_pid < 0) { perror("fork"); return 1; }
    if (child_pid == 0) {
        close(execpipe[0]);
        signal(SIGTERM, SIG_DFL); signal(SIGINT, SIG_DFL); signal(SIGHUP, SIG_DFL);
        putenv(marker);
        execvp(prog[0], prog);
        int err = errno;
        if (write(execpipe[1], &err, sizeof err) < 0) { /* nothing more to say */ }
        _exit(127);
    }
    close(execpipe[1]);
    int exec_err = 0;
    ssize_t got;
    do got = read(execpipe[0], &exec_err, sizeof exec_err); while (got < 0 && errno == EINTR);
    close(execpipe[0]);
    if (got > 0) {
        fprintf(stderr, "paintwatch: cannot run %s: %s\n", prog[0], strerror(exec_err));
        waitpid(child_pid, NULL, 0);
        return 1;
    }
    double exec_done = mono_now() - t0;

    double deadline = t0 + timeout, next_capture = t0, next_scan = t0, paint_at = -1, cpu_at_paint = 0;
    long paint_pixels = 0, captures = 0;
    size_t procs_at_paint = 0;
    int result = 0;
    char cpu_lines[4096] = "";

    for (;;) {
        double now = mono_now();
        while (XPending(cap.dpy)) {
            XEvent ev;
            XNextEvent(cap.dpy, &ev);
            track_window(cap.dpy, &ev);
            if (ev.type == MapNotify) {
                double at = mono_now() - t0;
                const TopLevel *t = find_top(ev.xmap.window, 0);
                /* GTK maps a 1x1 window off screen first; that one shows nothing. */
                if (t && t->w * t->h > 1 && t->x + t->w > 0 && t->y + t->h > 0 &&
                    t->x < cap.sw && t->y < cap.sh)
                    note_event("window-mapped", at);
                if (timeline && t) {
                    /* Not every mapped window is the one that shows: name them by geometry. */
                    char name[48];
                    snprintf(name, sizeof name, "map:%dx%d%+d%+d", t->w, t->h, t->x, t->y);
                    note_event(name, at);
                }
            }
        }
        reap();
        if (stop_requested) { result = EXIT_STOPPED; break; }
        if (paint_at < 0 && child_status >= 0) { result = EXIT_EARLY; break; }
        if (paint_at >= 0 && now >= t0 + paint_at + hold) break;
        if (paint_at < 0 && now >= deadline) { result = EXIT_TIMEOUT; break; }
        if (timeline && paint_at < 0 && now >= next_scan) {
            /* A scan of /proc costs about 2 ms of CPU here: every 20 ms keeps
             * the watcher's share of a core under a tenth. */
            next_scan = now + 0.020;
            list_processes(&procs);
            mark_descendants(&procs, getpid());
            const char *self = strrchr(prog[0], '/') ? strrchr(prog[0], '/') + 1 : prog[0];
            for (size_t k = 0; k < procs.n; k++) {
                char name[48];
                /* A fresh fork still carries its parent's name; wait for its exec. */
                if (!procs.v[k].in_tree || strncmp(procs.v[k].comm, self, 15) == 0) continue;
                snprintf(name, sizeof name, "spawn:%s", procs.v[k].comm);
                note_event(name, now - t0);
            }
        }
        if (paint_at < 0 && now >= next_capture) {
            int ax, ay, aw, ah;
            long n = 0;
            if (capture_area(&cap, &ax, &ay, &aw, &ah)) {
                n = capture_count(&cap, ax, ay, aw, ah, min_pixels);
                captures++;
            }
            double seen = mono_now();
            if (n < 0) { fprintf(stderr, "paintwatch: screen capture failed\n"); result = 1; break; }
            if (n >= min_pixels) {
                paint_at = seen - t0;
                paint_pixels = n;
                note_event("green", paint_at);
                /* Read the CPU clocks at once: every millisecond here adds to them. */
                machine_times(ticks, &busy1, &steal1);
                list_processes(&procs);
                procs_at_paint = mark_descendants(&procs, getpid());
                size_t used = 0;
                for (size_t k = 0; k < procs.n; k++) {
                    const Proc *p = &procs.v[k];
                    if (!p->in_tree) continue;
                    double s = process_cpu_seconds(p, ticks) + (double)(p->cutime + p->cstime) / ticks;
                    cpu_at_paint += s;
                    if (used < sizeof cpu_lines - 100)
                        used += snprintf(cpu_lines + used, sizeof cpu_lines - used,
                                         "proc_cpu=%d %s %.4f\n", (int)p->pid, p->comm, s);
                }
                /* Orphans that ended and were reaped by us. */
                struct rusage ru;
                getrusage(RUSAGE_CHILDREN, &ru);
                cpu_at_paint += ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 +
                                ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
            }
            next_capture = seen + interval;
        }
        if (XQLength(cap.dpy) > 0) continue;
        double wake = paint_at < 0 ? next_capture : t0 + paint_at + hold;
        if (timeline && paint_at < 0 && wake > next_scan) wake = next_scan;
        double wait = wake - mono_now();
        if (wait < 0) wait = 0;
        struct timespec ts = { (time_t)wait, (long)((wait - (time_t)wait) * 1e9) };
        struct pollfd pfd = { xfd, POLLIN, 0 };
        ppoll(&pfd, 1, &ts, NULL);
    }

    printf("program=%s\n", prog[0]);
    printf("exec=%.6f\n", exec_done);
    /* CLOCK_MONOTONIC at fork, to line up marks a program logs itself. */
    printf("start_monotonic=%.6f\n", t0);
    printf("shm=%d\n", cap.use_shm);
    printf("captures=%ld\n", captures);
    if (paint_at >= 0) {
        printf("paint=%.6f\n", paint_at);
        printf("paint_pixels=%ld\n", paint_pixels);
        printf("cpu=%.6f\n", cpu_at_paint);
        printf("procs_at_paint=%zu\n", procs_at_paint);
        /* CPU the rest of the machine used meanwhile (the X server and this
         * helper included), and time the hypervisor gave to other guests. */
        double other = busy1 - busy0 - cpu_at_paint;
        printf("other_cpu=%.3f\nsteal=%.3f\n", other > 0 ? other : 0, steal1 - steal0);
        fputs(cpu_lines, stdout);
    }
    for (int k = 0; k < n_events; k++) printf("event=%.6f %s\n", events[k].at, events[k].name);

    if (result == 0) {
        long rss_total = 0, pss_total = 0;
        size_t n = tree_size(&procs);
        for (size_t k = 0; k < procs.n; k++) {
            long rss, pss;
            if (!procs.v[k].in_tree || read_rollup(procs.v[k].pid, &rss, &pss) < 0) continue;
            rss_total += rss;
            pss_total += pss;
            printf("proc_mem=%d %s %ld %ld\n", (int)procs.v[k].pid, procs.v[k].comm, rss, pss);
        }
        printf("procs=%zu\nrss_kib=%ld\npss_kib=%ld\n", n, rss_total, pss_total);
        /* WebKit processes of other programs share our libraries' pages and
         * so lower our PSS: say how many there were. */
        size_t foreign = 0;
        for (size_t k = 0; k < procs.n; k++)
            foreign += !procs.v[k].in_tree && procs.v[k].pid != getpid() &&
                       strncmp(procs.v[k].comm, "WebKit", 6) == 0;
        printf("foreign_webkit=%zu\n", foreign);
    }

    /* Ending: first the program alone, as a desktop would, so WebKit's helpers
     * see their connection close and leave by themselves; then the rest. */
    if (result != 0) {
        /* What was running and what was on screen when the run failed. */
        tree_size(&procs);
        for (size_t k = 0; k < procs.n; k++)
            if (procs.v[k].in_tree)
                printf("tree=%d %c %s\n", (int)procs.v[k].pid, procs.v[k].state, procs.v[k].comm);
        int ax, ay, aw, ah;
        if (shot && (capture_area(&cap, &ax, &ay, &aw, &ah) ||
                     (ax = 0, ay = 0, aw = cap.sw, ah = cap.sh)) &&
            save_ppm(&cap, ax, ay, aw, ah, shot) == 0)
            printf("shot=%s\n", shot);
    }

    const char *ending = "gone";
    if (child_status < 0) kill(child_pid, SIGTERM);
    if (!wait_tree_gone(&procs, grace)) {
        ending = "sigterm-all";
        tree_size(&procs);
        signal_tree(&procs, SIGTERM);
        if (!wait_tree_gone(&procs, 1.0)) {
            ending = "sigkill";
            tree_size(&procs);
            signal_tree(&procs, SIGKILL);
            wait_tree_gone(&procs, 2.0);
        }
    }
    size_t left = tree_size(&procs);
    list_processes(&procs);
    size_t strays = 0;
    for (size_t k = 0; k < procs.n; k++) {
        if (procs.v[k].pid == getpid() || procs.v[k].state == 'Z') continue;
        if (environ_has(procs.v[k].pid, marker, strlen(marker))) {
            fprintf(stderr, "paintwatch: left behind: %d %s\n", (int)procs.v[k].pid, procs.v[k].comm);
            kill(procs.v[k].pid, SIGKILL);
            strays++;
        }
    }
    printf("ending=%s\nleft=%zu\nstrays=%zu\n", ending, left, strays);
    if (child_status >= 0 && WIFEXITED(child_status))
        printf("exit_status=%d\n", WEXITSTATUS(child_status));
    else if (child_status >= 0 && WIFSIGNALED(child_status))
        printf("exit_signal=%d\n", WTERMSIG(child_status));
    fflush(stdout);

    if (cap.use_shm) { XShmDetach(cap.dpy, &cap.shm); shmdt(cap.shm.shmaddr); }
    XCloseDisplay(cap.dpy);
    if (result == 0 && (left || strays)) result = EXIT_STRAYS;
    return result;
}
