"""A Wayland compositor of the test's own: weston's headless back end, drawing with pixman.
What it shows comes from its screenshooter, and where each window is from its scene graph;
both are open because it runs with --debug. It has no seat: nothing can be typed or clicked,
so the browser is driven through AT-SPI actions."""

import os
import re
import shutil
import subprocess
import tempfile

from .images import Image
from .waiting import wait_for

BACKGROUND = (0x20, 0x20, 0x20)
# A plain background and no panel: only the windows under test are on the screen.
WESTON_INI = f"""[core]
idle-time=0
[shell]
background-color=0xff{bytes(BACKGROUND).hex()}
panel-position=none
"""


class Toplevel:
    """A window as the compositor sees it: its process, title, app id, where it is on the screen
    with its shadow (position) and without it (opaque: the window's frame), right and bottom
    exclusive."""

    def __init__(self, pid, title, app_id, position, opaque):
        self.pid, self.title, self.app_id, self.position, self.opaque = pid, title, app_id, position, opaque

    def __repr__(self):
        return f"Toplevel({self.pid}, {self.title!r}, {self.app_id!r}, {self.position}, {self.opaque})"


class WaylandDisplay:
    """A fresh weston; nothing else runs on it. Its socket lies in a runtime directory of its own,
    which a browser may share (as on a desktop) or not (then it gets the socket's absolute path)."""

    kind = "wayland"

    def __init__(self, scale=1, size=(1024, 768)):
        self.runtime = tempfile.mkdtemp(prefix="weston-runtime-")
        os.chmod(self.runtime, 0o700)
        self.work = tempfile.mkdtemp(prefix="weston-work-")
        config = os.path.join(self.work, "weston.ini")
        with open(config, "w") as ini:
            ini.write(WESTON_INI)
        self.name = "wayland-1"
        self.scale = scale
        self.log = open(os.path.join(self.work, "weston.log"), "w")
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", f"--width={size[0]}", f"--height={size[1]}",
             f"--scale={scale}", "--debug", f"--socket={self.name}", "--idle-time=0", f"--config={config}"],
            env=self.client_environment(), cwd=self.work, stdout=self.log, stderr=subprocess.STDOUT)
        # Ready once its shell has put up the background.
        wait_for(lambda: self.process.poll() is None and "background for output" in self.scene_graph(),
                 what="weston and its shell")

    @property
    def socket(self):
        return os.path.join(self.runtime, self.name)

    def client_environment(self):
        """The environment of a helper program of the test's, connected to the compositor."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update({"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": self.name})
        return env

    def environment(self, runtime):
        """What a program with the given runtime directory needs to show its windows here: the
        socket's name where it shares the compositor's runtime directory, else its full path."""
        return {"WAYLAND_DISPLAY": self.name if runtime == self.runtime else self.socket}

    def close(self):
        self.process.terminate()
        self.process.wait()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)
        shutil.rmtree(self.work, ignore_errors=True)

    def scene_graph(self):
        if not os.path.exists(self.socket):
            return ""
        return subprocess.run(["weston-debug", "scene-graph"], env=self.client_environment(), capture_output=True,
                              text=True, timeout=60).stdout

    VIEW = re.compile(r"View \d+ \(role xdg_toplevel, PID (\d+), surface ID \d+, top-level window '(.*)' of (\S*), "
                      r"0x[0-9a-f]+\):\n\s+position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)\n"
                      r"(?:\s+\[opaque: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)\]\n)?")

    def toplevels(self, pid=None):
        """The windows on the screen, topmost first; only those of process pid if given."""
        found = []
        for m in self.VIEW.finditer(self.scene_graph()):
            numbers = [int(n) if n is not None else None for n in m.groups()[3:]]
            opaque = tuple(numbers[4:]) if numbers[4] is not None else None
            if pid is None or int(m[1]) == pid:
                found.append(Toplevel(int(m[1]), m[2], m[3], tuple(numbers[:4]), opaque))
        return found

    def window(self, pid, title):
        return wait_for(lambda: next((w for w in self.toplevels(pid) if w.title == title), None),
                        what=f"the window '{title}' on the compositor")

    def screenshot(self):
        """The whole output, in device pixels."""
        with tempfile.TemporaryDirectory() as shots:
            subprocess.run(["weston-screenshooter"], env=self.client_environment(), cwd=shots, check=True,
                           capture_output=True, timeout=60)
            png = os.path.join(shots, os.listdir(shots)[0])
            return Image.from_ppm(subprocess.run(["convert", png, "-depth", "8", "ppm:-"], check=True,
                                                 capture_output=True, timeout=60).stdout)

    def count_colour(self, rgb, window=None):
        return self.screenshot().count(rgb)
