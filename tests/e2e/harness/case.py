"""The set-up the tests of the real binary share: a display of the test's own, a page server on
loopback, and the browser started with an empty home, its widgets reached through AT-SPI as a
screen reader reaches them; and what a user does most often in it: type an address, go, wait
for the page on the screen."""

import time
import unittest

from .accessibility import Accessibility
from .browser import Browser
from .display import Display
from .home import Home
from .pages import PageServer
from .waiting import wait_for

# A page of one colour covers the view: some 480 x 320 pixels.
FILLS_THE_VIEW = 50_000


class BrowserCase(unittest.TestCase):
    """Each test gets self.display and, unless the class serves no pages, self.server. start()
    gives it the browser: self.browser, self.home, self.window (the X window, on X11) and, where
    the browser is accessible, self.a11y and self.field (the address field). setUp starts one
    unless the class says otherwise. Everything goes with the test."""

    serves_pages = True     # a PageServer, self.server
    proxied = False         # the server is the browser's proxy: it sees every address asked for
    accessible = True       # the browser joins the test's session bus and shows its widgets to AT-SPI
    start_in_setup = True

    def setUp(self):
        self.display = self.make_display()
        self.addCleanup(self.display.close)
        if self.serves_pages:
            self.server = PageServer()
            self.addCleanup(self.server.close)
        self.browser = None
        if self.start_in_setup:
            self.start()

    def make_display(self):
        return Display()

    def new_home(self, runtime=None):
        """An empty home, removed after the test (runtime: as Home takes it)."""
        home = Home(runtime)
        self.addCleanup(home.remove)
        return home

    def start(self, home=None, **browser_args):
        """A new browser, with a new home unless given one, in place of any running; browser_args
        go to Browser."""
        if self.browser:
            self.browser.kill_leftovers()
        self.home = home or self.new_home()
        if self.proxied:
            browser_args.setdefault("proxy", self.server.address)
        self.browser = Browser(self.display, self.home, accessible=self.accessible, **browser_args)
        self.addCleanup(self.browser.kill_leftovers)
        if self.display.kind == "x11":
            self.window = self.browser.window("Tarnwick")
        self.buttons = {}
        if self.accessible:
            self.a11y = Accessibility(self.browser)
            self.field = self.a11y.address_field()

    def button(self, name):
        """The main window's button of that name, looked up once for each browser."""
        if name not in self.buttons:
            self.buttons[name] = self.a11y.button(name)
        return self.buttons[name]

    def press(self, name):
        self.a11y.press(self.button(name))

    def go(self, url):
        """Puts url in the address field and presses Go, as a screen reader does."""
        self.a11y.set_text(self.field, url)
        self.press("Go")

    def visit(self, path_or_url, colour, script=None):
        """Serves a page of that colour (see PageServer.page), goes there and waits until it is
        shown; returns its address."""
        url = self.server.page(path_or_url, colour, script)
        self.go(url)
        self.shows(colour)
        return url

    def covers(self, colour):
        """Whether a page of that colour fills the view."""
        return self.display.count_colour(colour, self.window) > FILLS_THE_VIEW

    def shows(self, colour, timeout=30):
        wait_for(lambda: self.covers(colour), timeout=timeout, what=f"the page coloured {colour}")

    def focused(self, accessible):
        return accessible.getState().contains(self.a11y.pyatspi.STATE_FOCUSED)

    def click_in_field(self):
        self.display.click(*self.a11y.centre(self.field))
        wait_for(lambda: self.focused(self.field), what="the focus in the address field")

    def type_address(self, text, enter="Return"):
        """Types text into the address field as a user does and presses enter; returns the moment
        it went."""
        self.click_in_field()
        self.display.key(self.window, "ctrl+a")
        self.display.type_text(self.window, text)
        wait_for(lambda: self.a11y.text(self.field) == text, what="the typed address in the field")
        started = time.monotonic()
        self.display.key(self.window, enter)
        return started

    def page_point(self):
        """A point well inside the page: the middle of the window, two thirds down."""
        x, y, width, height = self.a11y.main_window().queryComponent().getExtents(self.a11y.pyatspi.DESKTOP_COORDS)
        return x + width // 2, y + height * 2 // 3

    def click_at(self, x, y, button=1):
        # Away from the pointer's last place first: a move to where it is never ends.
        self.display.xdotool("mousemove", x + 5, y + 5)
        self.display.click(x, y, button)
