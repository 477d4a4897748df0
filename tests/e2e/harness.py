"""Driving the real Tarnwick binary as a user would: on an X display of its own, with an empty
home, looking at the screen and sending real input through the X server."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

from Xlib import X, display as xdisplay, protocol

BINARY = os.environ.get("TARNWICK_BINARY", "build/tarnwick")


def wait_for(predicate, timeout=20.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError(f"timed out waiting for {what}")


class Display:
    """A fresh Xvfb; nothing else runs on it."""

    def __init__(self, size="1280x1024x24"):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            self.name = ":" + pipe.readline().strip()
        self.x = xdisplay.Display(self.name)

    def close(self):
        self.x.close()
        self.process.terminate()
        self.process.wait()

    def windows_named(self, title):
        found = []

        def walk(window):
            try:
                if window.get_wm_name() == title:
                    found.append(window)
                for child in window.query_tree().children:
                    walk(child)
            except Exception:  # a window may vanish while we look
                pass

        walk(self.x.screen().root)
        return found

    def screenshot_rgb(self):
        """The whole screen as raw RGB bytes, with its width."""
        out = subprocess.run(["import", "-display", self.name, "-window", "root", "-depth", "8", "rgb:-"],
                             check=True, capture_output=True).stdout
        return out, self.x.screen().width_in_pixels

    def count_colour(self, rgb):
        data, _ = self.screenshot_rgb()
        return sum(1 for m in re.finditer(re.escape(bytes(rgb)), data) if m.start() % 3 == 0)

    def icons(self, window):
        """The images of the window's _NET_WM_ICON in order, each as (width, height, whether
        some of its pixels are not fully opaque)."""
        prop = window.get_full_property(self.x.intern_atom("_NET_WM_ICON"), X.AnyPropertyType)
        values = list(prop.value) if prop else []
        found, i = [], 0
        while i + 2 <= len(values):
            width, height = values[i], values[i + 1]
            pixels = values[i + 2:i + 2 + width * height]
            found.append((width, height, any((p >> 24) & 0xFF != 0xFF for p in pixels)))
            i += 2 + width * height
        return found

    def close_window(self, window):
        """What a window manager's close button does: WM_DELETE_WINDOW."""
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.x.flush()


class Home:
    """An empty home and XDG directories for one run; tells what the program left there."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="tarnwick-home-")
        # The runtime directory is volatile (a tmpfs emptied at logout), not storage: it lies
        # outside the home, as on a desktop. WebKit's sandbox keeps its bookkeeping there.
        self.runtime = tempfile.mkdtemp(prefix="tarnwick-runtime-")

    def environment(self):
        return {
            "HOME": self.path,
            "XDG_CONFIG_HOME": os.path.join(self.path, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.path, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.path, ".local", "share"),
            "XDG_STATE_HOME": os.path.join(self.path, ".local", "state"),
            "XDG_RUNTIME_DIR": self.runtime,
        }

    # The graphics driver's shader cache belongs to the system's GL, not to the browser: any GL
    # program writes it, and it holds no browsing data.
    DRIVER_CACHES = (os.path.join(".cache", "mesa_shader_cache"),)

    def files(self):
        """Every file left in the home, but the graphics driver's caches."""
        found = []
        for root, _, names in os.walk(self.path):
            for name in names:
                path = os.path.relpath(os.path.join(root, name), self.path)
                if not path.startswith(self.DRIVER_CACHES):
                    found.append(path)
        return sorted(found)

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)
        shutil.rmtree(self.runtime, ignore_errors=True)


class Browser:
    """The real binary (the build's, unless another is named), started on a display with a home
    of its own."""

    def __init__(self, display, home, extra_env=None, binary=BINARY):
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(home.environment())
        os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
        env.update({"DISPLAY": display.name, "GSETTINGS_BACKEND": "memory",
                    "DBUS_SESSION_BUS_ADDRESS": "disabled:", "NO_AT_BRIDGE": "1"})
        env.update(extra_env or {})
        self.display = display
        self.process = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        start_new_session=True)

    def window(self, title="Tarnwick"):
        return wait_for(lambda: (self.display.windows_named(title) or [None])[0], what=f"window '{title}'")

    def wait(self, timeout=15):
        try:
            code = self.process.wait(timeout)
        finally:
            self.kill_leftovers()
        return code

    def kill_leftovers(self):
        # The web and network processes share the browser's session: none may outlive a test.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        if self.process.poll() is None:
            self.process.wait()
