#!/usr/bin/python3
"""Functional check of the start-up harness, without WebKit and without timing
anything: under a private Xvfb, the watcher must find the colour in a plain
window (and only the exact colour), count the CPU and memory of every process
of the tree including re-parented orphans, and leave no process behind even
when some ignore SIGTERM.

usage: test_harness.py --watcher PATH --greenbox PATH
"""

import argparse
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from contextlib import redirect_stdout, redirect_stderr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup  # noqa: E402

WATCHER = GREENBOX = None


def setUpModule():
    global TMP, DISPLAY
    TMP = tempfile.mkdtemp(prefix="bench-smoke-")
    DISPLAY = startup.Display("640x480", TMP)


def tearDownModule():
    DISPLAY.close()
    shutil.rmtree(TMP, ignore_errors=True)


def watch(box_args, watcher_args=()):
    home = tempfile.mkdtemp(dir=TMP)
    proc = subprocess.run([WATCHER, "--hold", "0.3", "--grace", "0.3", *watcher_args, "--", GREENBOX, *box_args],
                          env=startup.run_env(home, DISPLAY.name), stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)
    return proc.returncode, startup.parse_watcher_output(proc.stdout.decode()), proc.stderr.decode()


class WatcherTest(unittest.TestCase):
    def test_whole_tree_is_measured_and_ended(self):
        # Two helpers hold 40 and 24 MiB and burn 0.2 s of CPU each; one is an
        # orphan whose parent exited. With --stubborn they ignore SIGTERM.
        for stubborn, ending in ((False, "sigterm-all"), (True, "sigkill")):
            with self.subTest(stubborn=stubborn):
                args = ["--delay-ms", "700", "--child-mib", "40", "--orphan-mib", "24", "--burn-ms", "200"]
                status, out, err = watch(args + (["--stubborn"] if stubborn else []))
                self.assertEqual(status, 0, err)
                self.assertGreaterEqual(float(out["paint"]), 0.7)
                self.assertLess(float(out["paint"]), 10)
                self.assertEqual(int(out["procs"]), 3)
                self.assertGreaterEqual(float(out["cpu"]), 0.36)
                rss, pss = int(out["rss_kib"]), int(out["pss_kib"])
                self.assertGreaterEqual(rss, 64 * 1024)
                self.assertLessEqual(pss, rss)
                self.assertEqual(sum(int(m[2]) for m in out["proc_mem"]), rss)
                self.assertEqual((out["ending"], out["left"], out["strays"]), (ending, "0", "0"))

    def test_only_enough_pixels_of_the_exact_colour_count(self):
        # The window is 120x80 = 9600 pixels.
        cases = [  # colour, --min-pixels, expected status
            ("008000", "9600", 0),
            ("008001", "20", 3),
            ("007f00", "20", 3),
            ("008000", "9601", 3),
        ]
        for colour, min_pixels, expected in cases:
            with self.subTest(colour=colour, min_pixels=min_pixels):
                status, out, err = watch(["--delay-ms", "0", "--colour", colour],
                                         ["--timeout", "1.5", "--min-pixels", min_pixels])
                self.assertEqual(status, expected, err)
                self.assertEqual((out["left"], out["strays"]), ("0", "0"))

    def test_failures_are_reported(self):
        status, out, _ = watch(["--no-such-option"])
        self.assertEqual(status, 4)  # exited before showing anything
        home = tempfile.mkdtemp(dir=TMP)
        proc = subprocess.run([WATCHER, "--", "/nonexistent/program"], capture_output=True,
                              env=startup.run_env(home, DISPLAY.name), timeout=30)
        self.assertEqual(proc.returncode, 1)
        self.assertIn(b"cannot run", proc.stderr)


def started_with_marker(marker):
    """A process carrying the run marker, returned once it runs its own code.
    Popen returns as soon as exec has begun, before the kernel has laid out
    the new program's environment, and /proc/PID/environ reads empty until
    then; the child's first line says that moment has passed."""
    proc = subprocess.Popen([sys.executable, "-c", "import time; print('up', flush=True); time.sleep(60)"],
                            env=dict(os.environ, PAINTWATCH_RUN=marker), stdout=subprocess.PIPE)
    assert proc.stdout.readline() == b"up\n"
    return proc


class HarnessTest(unittest.TestCase):
    def test_leftovers_are_found_by_marker_and_ended(self):
        # What the watcher could not end (or outlived it) is still found by
        # the marker in its environment, and only that.
        marker = "smoke.%d" % os.getpid()
        marked = started_with_marker(marker)
        other = started_with_marker("smoke.other")
        try:
            self.assertEqual(startup.end_leftovers(marker), [marked.pid])
            self.assertEqual(marked.wait(10), -9)
            self.assertIsNone(other.poll())
        finally:
            for proc in (marked, other):
                proc.kill()
                proc.wait()
                proc.stdout.close()

    def test_pairs_report(self):
        out, err = io.StringIO(), io.StringIO()
        with redirect_stdout(out), redirect_stderr(err):
            status = startup.main(["--watcher", WATCHER, "--floor", GREENBOX, "--floor-args", "--delay-ms 100",
                                   "--browser", GREENBOX, "--browser-args", "--delay-ms 800 --child-mib 30",
                                   "--pairs", "2", "--warmup", "0", "--hold", "0.2", "--settle", "0",
                                   "--max-other-cpu", "0"])
        self.assertEqual(status, 0, err.getvalue())
        text = out.getvalue()
        rows = {line.split("|")[0].strip(): line for line in text.splitlines() if "|" in line}
        self.assertIn("floor", rows)
        self.assertIn("bench-greenbox", rows)
        ratios = {line.split()[0]: float(line.split()[2]) for line in text.splitlines()
                  if line.startswith("  ") and "(" in line}
        self.assertGreater(ratios["time-to-paint"], 1.0)  # 0.8 s against 0.1 s, plus start-up
        self.assertGreater(ratios["RSS"], 1.5)  # the browser's extra 30 MiB


if __name__ == "__main__":
    p = argparse.ArgumentParser()
    p.add_argument("--watcher", required=True)
    p.add_argument("--greenbox", required=True)
    args, rest = p.parse_known_args()
    WATCHER, GREENBOX = os.path.abspath(args.watcher), os.path.abspath(args.greenbox)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
