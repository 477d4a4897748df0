"""Driving the real Tarnwick binary as a user would: on a display of its own, with an empty
home, looking at the screen and sending real input through the display server (an X server,
or a Wayland compositor, where the browser is driven through AT-SPI). One module a
role, and the test case they make up together; the tests import what they need from here."""

from .accessibility import Accessibility
from .browser import BINARY, Browser
from .case import FILLS_THE_VIEW, BrowserCase
from .display import Display
from .home import Home
from .images import Image, render_text, split_into_lines, text_likeness
from .pages import PAGE, PageServer
from .processes import alive, descendants, mem_available_mib, pss_kib
from .waiting import wait_for
from .wayland import BACKGROUND, Toplevel, WaylandDisplay

__all__ = ["Accessibility", "BINARY", "Browser", "BrowserCase", "Display", "FILLS_THE_VIEW", "Home", "Image", "PAGE",
           "PageServer", "alive", "descendants", "mem_available_mib", "pss_kib", "render_text", "split_into_lines",
           "text_likeness", "wait_for", "BACKGROUND", "Toplevel", "WaylandDisplay"]
