#!/usr/bin/python3
"""Start-up benchmark: Tarnwick against the floor.

Starts the floor (the least WebKitGTK program showing the start page) and the
browser in turn, A B A B ..., each under a private Xvfb display with a fresh
empty HOME, and measures for each run:

  time  wall seconds from fork+exec to the first screen capture showing the
        start page's green text (>= --min-pixels pixels of exactly #008000);
  cpu   user+system seconds of the program's whole process tree at that moment;
  rss   resident memory of the tree, --hold seconds after the green was seen;
  pss   the same as proportional set size (shared pages divided among sharers).

The per-run work (launching, screen polling, /proc reading, clean-up) is done
by the C helper bench-paintwatch; this script orchestrates and reports.
Standard library only.
"""

import argparse
import json
import os
import select
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# Friendly names for the helper's timeline events (process names are cut to
# 15 characters by the kernel).
EVENT_NAMES = {
    "exec": "exec done",
    "window-mapped": "first window mapped (X)",
    "spawn:WebKitNetworkPr": "network process spawned",
    "spawn:WebKitWebProces": "web process spawned",
    "green": "first green pixels",
}

METRICS = [  # key, heading, unit divisor, format
    ("time", "time-to-paint s", 1.0, "{:.3f}"),
    ("cpu", "CPU-to-paint s", 1.0, "{:.3f}"),
    ("rss", "RSS MiB", 1.0, "{:.1f}"),
    ("pss", "PSS MiB", 1.0, "{:.1f}"),
]


class BenchError(Exception):
    pass


def parse_watcher_output(text):
    """Turns the helper's key=value lines into a dict; repeated keys
    (proc_cpu, proc_mem, event) become lists."""
    out = {"proc_cpu": [], "proc_mem": [], "event": []}
    for line in text.splitlines():
        key, sep, value = line.partition("=")
        if not sep:
            continue
        if key in ("proc_cpu", "proc_mem", "event"):
            out[key].append(value.split())
        else:
            out[key] = value
    return out


def niceness(value):
    """A preexec_fn setting the scheduling priority that the child and all it
    starts inherit; None when it is left alone. The child leads a new session,
    which the kernel's autogroup scheduling makes a group of its own competing
    with other sessions as a whole, so that group's priority is set as well."""
    if not value:
        return None

    def apply():
        os.setpriority(os.PRIO_PROCESS, 0, value)
        try:
            with open("/proc/self/autogroup", "w") as f:
                f.write(str(value))
        except OSError:
            pass  # no autogroups in this kernel: the process priority is all there is
    return apply


class Display:
    """One Xvfb server, started on a free display number."""

    def __init__(self, screen, logdir, nice=0):
        read_fd, write_fd = os.pipe()
        self.log = open(os.path.join(logdir, "xvfb.log"), "ab")
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen + "x24",
             "-nolisten", "tcp", "-br", "-noreset"],
            pass_fds=(write_fd,), stdin=subprocess.DEVNULL, stdout=self.log,
            stderr=self.log, start_new_session=True, preexec_fn=niceness(nice))
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 15
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_fd], [], [], left)[0]:
                    raise BenchError("Xvfb did not start (see xvfb.log)")
                chunk = os.read(read_fd, 16)
                if not chunk:
                    raise BenchError("Xvfb exited at start (is the xvfb package installed?)")
                number += chunk
        except BaseException:
            self.close()
            raise
        finally:
            os.close(read_fd)
        self.name = ":" + number.decode().strip()

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


def run_env(home, display, fresh=True):
    """A clean environment: nothing of the caller's session leaks in, and
    everything the program writes stays inside the fresh HOME."""
    dirs = {
        "XDG_CONFIG_HOME": ".config",
        "XDG_CACHE_HOME": ".cache",
        "XDG_DATA_HOME": ".local/share",
        "XDG_STATE_HOME": ".local/state",
        "XDG_RUNTIME_DIR": "runtime",
    }
    env = {
        "PATH": "/usr/local/bin:/usr/bin:/bin",
        "HOME": home,
        "DISPLAY": display,
        "LANG": "C.UTF-8",
        "DBUS_SESSION_BUS_ADDRESS": "disabled:",
        "GSETTINGS_BACKEND": "memory",
    }
    for var, sub in dirs.items():
        env[var] = os.path.join(home, sub)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=not fresh)
    return env


def marked_processes(marker):
    """Processes whose environment carries the run's marker: after the run,
    whatever escaped the watcher's clean-up (or outlived the watcher)."""
    entry = ("PAINTWATCH_RUN=" + marker).encode()
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % name, "rb") as f:
                if entry in f.read().split(b"\0"):
                    found.append(int(name))
        except OSError:
            pass  # gone meanwhile, or a kernel thread
    return found


def end_leftovers(marker):
    found = marked_processes(marker)
    for pid in found:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    return found


class Runner:
    def __init__(self, args, workdir):
        self.args = args
        self.workdir = workdir
        self.display = None
        self.count = 0

    def close(self):
        if self.display:
            self.display.close()
            self.display = None

    def run(self, label, command, timeline=False):
        """One start of `command`; returns the measurements as a dict."""
        a = self.args
        self.count += 1
        if self.display is None:
            self.display = Display(a.screen, self.workdir, a.nice)
        if a.home == "kept":
            # One HOME per program for all its runs: caches and profile written
            # by the warm-up are there for the counted runs, as for a user.
            home = os.path.join(self.workdir, "home-" + label)
            fresh = not os.path.isdir(home)
            os.makedirs(home, exist_ok=True)
        else:
            home = tempfile.mkdtemp(prefix="home-", dir=self.workdir)
            fresh = True
        log_path = os.path.join(self.workdir, "run%03d-%s.log" % (self.count, label))
        watcher = [a.watcher, "--min-pixels", str(a.min_pixels),
                   "--interval-ms", str(a.interval_ms), "--timeout", str(a.timeout),
                   "--hold", str(a.hold)]
        if timeline:
            watcher.append("--timeline")
        shot = os.path.join(self.workdir, "run%03d-%s.ppm" % (self.count, label))
        watcher += ["--shot", shot]
        env = run_env(home, self.display.name, fresh)
        env["PAINTWATCH_RUN"] = marker = "%d.%d.%s" % (os.getpid(), self.count, os.urandom(4).hex())
        try:
            with open(log_path, "wb") as log:
                proc = subprocess.Popen(watcher + ["--"] + command, env=env,
                                        cwd=home, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=log, start_new_session=True, preexec_fn=niceness(a.nice))
                try:
                    out, _ = proc.communicate(timeout=a.timeout + a.hold + 30)
                except BaseException:
                    # Interrupted or hung: the helper ends the program's tree on SIGTERM.
                    proc.send_signal(signal.SIGTERM)
                    proc.communicate(timeout=15)
                    raise
        finally:
            # The watcher ends the tree itself; this catches what outlived it.
            leftovers = end_leftovers(marker)
            if a.home != "kept":
                shutil.rmtree(home, ignore_errors=True)
            if a.xvfb_per_run:
                self.close()
        if leftovers:
            raise BenchError("%s (%s): processes outlived the watcher and were killed: %s" % (
                label, " ".join(command), " ".join(map(str, leftovers))))
        result = parse_watcher_output(out.decode(errors="replace"))
        if proc.returncode != 0 or "paint" not in result:
            reasons = {3: "the green text never appeared within %gs" % a.timeout,
                       4: "the program exited before showing the green text",
                       5: "processes were left behind after the run",
                       6: "the green colour was already on screen before the start"}
            with open(log_path, "rb") as f:
                tail = f.read()[-3000:].decode(errors="replace")
            tree = "".join("\n  %s" % " ".join(t) for t in (line.split("=", 1)[1].split() for line in
                           out.decode(errors="replace").splitlines() if line.startswith("tree=")))
            raise BenchError("%s (%s): %s%s%s\n--- last output of the run (%s) ---\n%s" % (
                label, " ".join(command), reasons.get(proc.returncode, "helper failed, status %d" % proc.returncode),
                "\nprocesses then (pid, state, name):" + tree if tree else "",
                "\nthe screen then: " + result["shot"] if "shot" in result else "",
                log_path, tail))
        os.unlink(log_path)
        return {
            "label": label,
            "time": float(result["paint"]),
            "cpu": float(result["cpu"]),
            "rss": int(result["rss_kib"]) / 1024,
            "pss": int(result["pss_kib"]) / 1024,
            "procs": int(result["procs"]),
            "other_cpu": float(result.get("other_cpu", 0)),
            "steal": float(result.get("steal", 0)),
            "foreign_webkit": int(result.get("foreign_webkit", 0)),
            "captures": int(result.get("captures", 0)),
            "ending": result.get("ending"),
            "events": {name: float(t) for t, name in result["event"]} | {"exec": float(result["exec"])},
            "proc_cpu": [(comm, float(s)) for _, comm, s in result["proc_cpu"]],
            "proc_mem": [(comm, int(r) / 1024, int(p) / 1024) for _, comm, r, p in result["proc_mem"]],
        }


def summary(values):
    return statistics.median(values), min(values), max(values)


def describe_run(r):
    return ("%-10s time %.3f s  cpu %.3f s  rss %6.1f MiB  pss %6.1f MiB  (%d processes, %d captures, "
            "other cpu %.2f s)") % (r["label"], r["time"], r["cpu"], r["rss"], r["pss"], r["procs"],
                                    r["captures"], r["other_cpu"])


# CPU seconds used outside the measured tree during one start-up beyond which
# the run probably competed with unrelated work. The X server drawing the page
# and the watcher's captures account for about OTHER_CPU_NORMAL.
OTHER_CPU_NORMAL = 0.1
OTHER_CPU_BUSY = 0.3


def busy(run, args):
    return args.max_other_cpu > 0 and run["other_cpu"] > args.max_other_cpu


def load_note(runs):
    other = [r["other_cpu"] for r in runs]
    steal = [r["steal"] for r in runs]
    lines = ["Other CPU use during the start-ups (X server and watcher included, normally about %.2f s): "
             "median %.2f s, max %.2f s; hypervisor steal: median %.2f s, max %.2f s" % (
                 OTHER_CPU_NORMAL, statistics.median(other), max(other), statistics.median(steal), max(steal))]
    n_busy = sum(1 for o in other if o > OTHER_CPU_BUSY)
    if n_busy:
        lines.append("Warning: in %d of %d counted runs something else used over %.1f s of CPU; those figures "
                     "are noisy (PSS too, if it mapped the same libraries). Rerun on a quiet machine or with "
                     "more pairs." % (n_busy, len(runs), OTHER_CPU_BUSY))
    shared = sum(1 for r in runs if r["foreign_webkit"])
    if shared:
        lines.append("Warning: in %d of %d counted runs WebKit processes of other programs were running; they "
                     "share library pages with the measured ones, so PSS reads low and varies. Compare RSS."
                     % (shared, len(runs)))
    return "\n".join(lines)


def report_pairs(runs_a, runs_b, a_label, b_label, args, redone=0):
    lines = []
    shared = "one Xvfb per run" if args.xvfb_per_run else "one shared Xvfb"
    lines.append("Start-up: %d counted pairs (%s first, alternating) after %d warm-up pair(s); %s %sx24; "
                 "%s HOME; screen polled every %g ms; memory read %g s after the green text%s" % (
                     len(runs_a), a_label, args.warmup, shared, args.screen,
                     "a fresh" if args.home == "fresh" else "one kept", args.interval_ms, args.hold,
                     "; nice %d" % args.nice if args.nice else ""))
    if redone:
        lines.append("%d pair(s) measured again because other processes used over %g s of CPU meanwhile" % (
            redone, args.max_other_cpu))
    lines.append("")
    width = max(12, len(a_label), len(b_label))
    head = "%-*s" % (width, "program")
    sub = "%-*s" % (width, "")
    for _, title, _, _ in METRICS:
        head += " | %-23s" % title
        sub += " | %7s %7s %7s" % ("median", "min", "max")
    lines.append(head)
    lines.append(sub)
    for label, runs in ((a_label, runs_a), (b_label, runs_b)):
        row = "%-*s" % (width, label)
        for key, _, _, fmt in METRICS:
            row += " | " + " ".join("%7s" % fmt.format(v) for v in summary([r[key] for r in runs]))
        lines.append(row)
    lines.append("")
    lines.append("%s/%s: median of the pairwise ratios (min-max over pairs)" % (b_label, a_label))
    for key, title, _, _ in METRICS:
        ratios = [b[key] / a[key] for a, b in zip(runs_a, runs_b)]
        med, lo, hi = summary(ratios)
        lines.append("  %-16s %.3f  (%.3f-%.3f)" % (title, med, lo, hi))
    lines.append("")
    lines.append(load_note(runs_a + runs_b))
    return "\n".join(lines)


def report_timeline(runs, label, hold):
    names = []
    for r in runs:
        for name in sorted(r["events"], key=r["events"].get):
            if name not in names:
                names.append(name)
    names.sort(key=lambda n: statistics.median([r["events"][n] for r in runs if n in r["events"]]))
    lines = ["Timeline of %s: seconds from fork+exec, median over %d runs (min-max)" % (label, len(runs))]
    for name in names:
        values = [r["events"][name] for r in runs if name in r["events"]]
        med, lo, hi = summary(values)
        seen = "" if len(values) == len(runs) else "  [in %d of %d runs]" % (len(values), len(runs))
        lines.append("  %7.3f  (%.3f-%.3f)  %s%s" % (med, lo, hi, EVENT_NAMES.get(name, name), seen))
    lines.append("")
    lines.append("CPU seconds used by the time of the green text, by process (median):")
    comms = sorted({c for r in runs for c, _ in r["proc_cpu"]})
    for comm in comms:
        values = [sum(s for c, s in r["proc_cpu"] if c == comm) for r in runs]
        lines.append("  %7.3f  %s" % (statistics.median(values), comm))
    lines.append("  %7.3f  whole tree" % statistics.median([r["cpu"] for r in runs]))
    lines.append("")
    lines.append("Memory %g s after the green text, by process (median RSS / PSS MiB):" % hold)
    comms = sorted({c for r in runs for c, _, _ in r["proc_mem"]})
    for comm in comms:
        rss = statistics.median([sum(x for c, x, _ in r["proc_mem"] if c == comm) for r in runs])
        pss = statistics.median([sum(p for c, _, p in r["proc_mem"] if c == comm) for r in runs])
        lines.append("  %7.1f / %7.1f  %s" % (rss, pss, comm))
    lines.append("  %7.1f / %7.1f  whole tree" % (statistics.median([r["rss"] for r in runs]),
                                                   statistics.median([r["pss"] for r in runs])))
    lines.append("")
    lines.append(load_note(runs))
    return "\n".join(lines)


def executable(path, what):
    if not (os.path.isfile(path) and os.access(path, os.X_OK)):
        raise BenchError("%s not found or not executable: %s" % (what, path))
    return os.path.abspath(path)


def main(argv=None):
    p = argparse.ArgumentParser(description="Start-up benchmark of Tarnwick against the floor.")
    p.add_argument("--build-dir", default="build", help="where the defaults below are looked for (default: build)")
    p.add_argument("--browser", help="browser binary (default: BUILD_DIR/tarnwick)")
    p.add_argument("--browser-args", default="", help="arguments for the browser, one shell-quoted string")
    p.add_argument("--floor", help="floor binary (default: BUILD_DIR/bench/bench-floor)")
    p.add_argument("--floor-args", default="", help="arguments for the floor, one shell-quoted string")
    p.add_argument("--watcher", help="helper binary (default: BUILD_DIR/bench/bench-paintwatch)")
    p.add_argument("--pairs", type=int, default=7, help="counted pairs (default 7)")
    p.add_argument("--warmup", type=int, default=1, help="uncounted pairs first (default 1)")
    p.add_argument("--hold", type=float, default=1.0, help="seconds after the green text before memory is read")
    p.add_argument("--interval-ms", type=float, default=5.0, help="screen polling interval (default 5)")
    p.add_argument("--min-pixels", type=int, default=20, help="#008000 pixels that count as painted (default 20)")
    p.add_argument("--timeout", type=float, default=30.0, help="seconds to wait for the green text (default 30)")
    p.add_argument("--screen", default="1024x768", help="Xvfb screen size (default 1024x768)")
    p.add_argument("--max-other-cpu", type=float, default=OTHER_CPU_BUSY,
                   help="redo a pair when other processes used more CPU seconds than this during either "
                        "start-up (default %g; 0: never redo)" % OTHER_CPU_BUSY)
    p.add_argument("--redo-limit", type=int, help="pairs redone at most (default: as many as --pairs)")
    p.add_argument("--settle", type=float, default=0.5, help="pause between runs, seconds (default 0.5)")
    p.add_argument("--home", choices=("fresh", "kept"), default="fresh",
                   help="fresh: a new empty HOME for every run (a first start; default); kept: one HOME per "
                        "program for all its runs, so counted runs find the caches the warm-up wrote")
    p.add_argument("--nice", type=int, default=0,
                   help="scheduling priority of the X server, the watcher and the programs; negative "
                        "(as root) shields them from other work on a shared machine (default 0)")
    p.add_argument("--xvfb-per-run", action="store_true", help="a new Xvfb for every run instead of one shared")
    p.add_argument("--timeline", nargs="?", const="browser", metavar="PROGRAM",
                   help="instead of pairs: time the start-up events of one program "
                        "('browser', 'floor' or a path; default browser)")
    p.add_argument("--runs", type=int, default=5, help="counted runs for --timeline (default 5)")
    p.add_argument("--json", help="also write every run's figures to this file")
    a = p.parse_args(argv)
    if a.redo_limit is None:
        a.redo_limit = a.pairs

    try:
        a.watcher = executable(a.watcher or os.path.join(a.build_dir, "bench", "bench-paintwatch"), "helper")
        floor = [executable(a.floor or os.path.join(a.build_dir, "bench", "bench-floor"), "floor")]
        floor += shlex.split(a.floor_args)
        if a.pairs < 1 or a.warmup < 0 or a.runs < 1:
            raise BenchError("--pairs and --runs must be at least 1, --warmup at least 0")
        if a.timeline in (None, "browser"):
            browser = [executable(a.browser or os.path.join(a.build_dir, "tarnwick"), "browser")]
            browser += shlex.split(a.browser_args)
        if shutil.which("Xvfb") is None:
            raise BenchError("Xvfb is not installed (apt-get install xvfb)")
    except BenchError as e:
        print("startup.py: %s" % e, file=sys.stderr)
        return 2

    workdir = tempfile.mkdtemp(prefix="tarnwick-bench-")
    runner = Runner(a, workdir)
    results = {"settings": vars(a).copy(), "runs": []}

    def one(label, command, counted, timeline=False):
        r = runner.run(label, command, timeline)
        r["counted"] = counted
        results["runs"].append(r)
        print(("  " if counted else "  (warm-up) ") + describe_run(r), file=sys.stderr, flush=True)
        time.sleep(a.settle)
        return r

    try:
        if a.timeline is not None:
            if a.timeline == "browser":
                label, command = "tarnwick", browser
            elif a.timeline == "floor":
                label, command = "floor", floor
            else:
                label, command = os.path.basename(a.timeline), [executable(a.timeline, "program")]
            runs = [one(label, command, i >= a.warmup, True) for i in range(a.warmup + a.runs)]
            print(report_timeline([r for r in runs if r["counted"]], label, a.hold))
        else:
            a_label = "floor"
            b_label = "tarnwick" if not a.browser else os.path.basename(browser[0])
            if b_label == a_label:
                b_label = "browser"
            runs_a, runs_b = [], []
            redone = 0
            for _ in range(a.warmup):
                one(a_label, floor, False)
                one(b_label, browser, False)
            while len(runs_a) < a.pairs:
                ra = one(a_label, floor, True)
                rb = one(b_label, browser, True)
                if busy(ra, a) or busy(rb, a):
                    if redone < a.redo_limit:
                        # Unrelated work competed with this pair: measure it again.
                        redone += 1
                        ra["counted"] = rb["counted"] = False
                        print("  (pair redone: other work used the CPU)", file=sys.stderr, flush=True)
                        continue
                runs_a.append(ra)
                runs_b.append(rb)
            print(report_pairs(runs_a, runs_b, a_label, b_label, a, redone))
    except BenchError as e:
        print("startup.py: %s" % e, file=sys.stderr)
        print("startup.py: logs kept in %s" % workdir, file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("startup.py: interrupted", file=sys.stderr)
        return 130
    finally:
        runner.close()
        if a.json:
            with open(a.json, "w") as f:
                json.dump(results, f, indent=1)
    shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
