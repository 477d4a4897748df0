"""An X display of the test's own (a fresh Xvfb): what it shows, and real input through it."""

import os
import random
import subprocess

from Xlib import X, display as xdisplay, protocol

from .images import Image
from .waiting import wait_for

# The form's client area (Unit1.form): the window is that and the menu bar above it; the address
# field's middle, from the client area's top left corner.
CLIENT_HEIGHT, ADDRESS_FIELD_X, ADDRESS_FIELD_MIDDLE = 366, 300, 11


class Display:
    """A fresh Xvfb; nothing else runs on it."""

    kind = "x11"

    def __init__(self, size="1280x1024x24"):
        # A number drawn from a wide range, not the lowest free one that Xvfb would take: that is
        # the one a server ending beside it has just given up, and whose socket file the ending
        # server removes last, from under the new one (see tests/support/headless).
        for _ in range(20):
            number = random.randrange(1000, 61000)
            read, write = os.pipe()
            self.process = subprocess.Popen(
                ["Xvfb", f":{number}", "-displayfd", str(write), "-screen", "0", size, "-nolisten", "tcp"],
                pass_fds=(write,), stderr=subprocess.DEVNULL)
            os.close(write)
            with os.fdopen(read) as pipe:
                ready = pipe.readline().strip()
            if ready:
                break
            self.process.wait()  # the number was taken: another one
        else:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + ready
        self.x = xdisplay.Display(self.name)

    def environment(self, runtime):
        """What a program needs to show its windows here."""
        return {"DISPLAY": self.name}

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

    def screenshot(self, window=None):
        """The screen, or only the given window (quicker to take and to look through)."""
        which = hex(window.id) if window else "root"
        return Image.from_ppm(subprocess.run(["import", "-display", self.name, "-window", which, "-depth", "8", "ppm:-"],
                                             check=True, capture_output=True, timeout=60).stdout)

    def count_colour(self, rgb, window=None):
        return self.screenshot(window).count(rgb)

    # Real input through the XTEST extension, as a user's keyboard and mouse give it. There is no
    # window manager: a window gets the keyboard only when we give it the focus.
    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env={**os.environ, "DISPLAY": self.name},
                       check=True, timeout=60)

    def type_address(self, window, url):
        """Types url into the main window's address field and presses Enter, as a user does, by
        the field's place alone (for tests that run without a screen reader's bus)."""
        wait_for(lambda: window.get_attributes().map_state == X.IsViewable, what="the window on the screen")
        menu_bar = window.get_geometry().height - CLIENT_HEIGHT
        self.xdotool("windowfocus", "--sync", window.id)
        self.xdotool("mousemove", "--window", window.id, ADDRESS_FIELD_X, menu_bar + ADDRESS_FIELD_MIDDLE, "click", 1)
        self.xdotool("key", "ctrl+a")
        self.xdotool("type", "--delay", 20, url)
        self.xdotool("key", "Return")

    def click(self, x, y, button=1):
        # Without --sync: waiting for the pointer to arrive where it already is never ends.
        self.xdotool("mousemove", x, y, "click", button)

    def type_text(self, window, text):
        self.xdotool("windowfocus", "--sync", window.id)
        self.xdotool("type", "--delay", 20, text)

    def key(self, window, *keys):
        self.xdotool("windowfocus", "--sync", window.id)
        self.xdotool("key", *keys)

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
