"""The real binary on a Wayland desktop: weston, started by the test, where GTK draws the
window's frame itself. What differs from a bare X server is checked here: the frame (nothing
of the page past it), the window's identity (the desktop entry's id), dialogs that belong to
the window although none is active, full screen, downloads, a stuck and a crashed page, a
socket named by an absolute path, and a compositor that scales by 2.

The compositor's headless back end has no seat: no window is ever active, and nothing can be
typed or clicked. The browser is driven through AT-SPI actions (a page's buttons included), and
what it shows is read from the compositor's screenshots and scene graph. What needs a real key
or click (Escape leaving full screen, a page's print() after a click) is tested on X11, in
process, where GTK and WebKit do the same on both."""

import os
import re
import signal
import unittest

from harness import BrowserCase, WaylandDisplay, wait_for

CORAL, MINT, SKY = (0xE0, 0x60, 0x50), (0x60, 0xC0, 0x90), (0x60, 0x90, 0xE0)
APP_ID = "example.halverd.Tarnwick"
START_GREEN = (0x00, 0x80, 0x00)
# The same deadline as on X11 (see test_stuck_pages.py).
DEADLINE = 5.0
FULL_SCREEN_PAGE = """<!DOCTYPE html><body style="background:#e06050">
<div id=v style="background:#60c090;width:200px;height:120px">
<button onclick="v.requestFullscreen()">Enter full screen</button>
<button onclick="document.exitFullscreen()">Leave full screen</button></div></body>"""


class WaylandCase(BrowserCase):
    proxied = True
    start_in_setup = False
    scale = 1

    def make_display(self):
        return WaylandDisplay(scale=self.scale, size=(1024 * self.scale, 768 * self.scale))

    def start(self, home=None, **browser_args):
        """The browser on the compositor; by default it shares its runtime directory, as on a
        desktop."""
        super().start(home or self.new_home(runtime=self.display.runtime), **browser_args)

    def frame(self):
        """The main window as the compositor has it."""
        return self.display.window(self.browser.process.pid, "Tarnwick")

    def covered(self, colour):
        """How many device pixels of the main window's frame show the colour."""
        box = tuple(edge * self.scale for edge in self.frame().opaque)
        return self.display.screenshot().crop(box).count(colour)

    def covers(self, colour):
        # A page covers the view: some 480 x 340 logical pixels.
        return self.covered(colour) > 100_000 * self.scale ** 2


class OnTheDesktop(WaylandCase):
    def page_within_the_frame(self):
        self.visit("/coral", CORAL)
        frame = self.frame()
        shot = self.display.screenshot()
        s = self.scale
        # The title bar's width, in a row of it clear of its rounded corners.
        row = (frame.opaque[1] + 10) * s
        title = [x for x in range(frame.position[0] * s, frame.position[2] * s) if sum(shot.pixel(x, row)) > 3 * 180]
        page = shot.bounds(lambda rgb: rgb == CORAL, tuple(edge * s for edge in frame.position))
        self.assertIsNotNone(page)
        left, top, right, bottom = page
        # The view's rectangle reaches a few units past the client area, which cuts it off at
        # the frame: right up to the edge, and not a pixel past it.
        self.assertGreaterEqual(left, min(title))
        self.assertLessEqual(right, max(title) + 1)
        self.assertGreaterEqual(right, max(title) + 1 - s)
        self.assertLessEqual(bottom, frame.opaque[3] * s)
        self.assertGreaterEqual(bottom, frame.opaque[3] * s - s)

    def test_a_page_of_one_colour_stays_within_the_title_bars_width_and_the_windows_height(self):
        self.start()
        self.page_within_the_frame()

    def test_the_window_and_its_boxes_carry_the_desktop_entrys_id_and_about_belongs_to_the_window(self):
        self.start(extra_env={"WAYLAND_DEBUG": "client"})  # the Wayland requests it sends, in its output
        self.assertEqual(self.frame().app_id, APP_ID)
        self.a11y.press(self.a11y.menu_item("Help", "About"))
        box = wait_for(lambda: next((w for name, w in self.a11y.named_windows() if name != "Tarnwick"), None),
                       what="the About box")
        on_screen = self.display.window(self.browser.process.pid, box.name)
        self.assertEqual(on_screen.app_id, APP_ID)
        self.assertEqual(self.a11y.find_all(box, self.a11y.pyatspi.ROLE_PUSH_BUTTON)[0].name, "OK")
        # No window is active here, so a box taken from the active window had none to belong to.
        self.assertEqual(self.parent_of(box.name), "Tarnwick")
        self.a11y.press(self.a11y.button("OK", root=box))
        wait_for(lambda: len(self.display.toplevels(self.browser.process.pid)) == 1, what="the box to close")
        self.assertIsNone(self.browser.process.poll())

    def parent_of(self, title):
        """The title of the window the browser made the parent of the window titled so, from the
        Wayland requests it sent (WAYLAND_DEBUG)."""
        log = self.browser.log()
        titles = dict(re.findall(r"xdg_toplevel@(\d+)\.set_title\(\"([^\"]*)\"\)", log))
        toplevel = next(number for number, shown in titles.items() if shown == title)
        parents = re.findall(rf"xdg_toplevel@{toplevel}\.set_parent\(xdg_toplevel@(\d+)\)", log)
        return titles.get(parents[-1]) if parents else None

    def test_full_screen_covers_the_screen_with_the_notice_and_leaving_puts_the_window_back(self):
        self.start()
        self.go(self.server.markup("/full", FULL_SCREEN_PAGE))
        self.shows(CORAL)
        before = self.frame()

        self.a11y.press(self.a11y.find_in_page(self.a11y.pyatspi.ROLE_PUSH_BUTTON, "Enter full screen"))
        width, height = 1024 * self.scale, 768 * self.scale

        def whole_screen():
            shot = self.display.screenshot()
            corners = [shot.pixel(x, y) for x in (0, width - 1) for y in (0, height - 1)]
            return all(c == MINT for c in corners) and shot.count(MINT) > width * height * 9 // 10 and shot
        shot = wait_for(whole_screen, what="the element over the whole screen")
        # The notice: light text on a dark box at the top centre, over the element.
        box = shot.bounds(lambda rgb: sum(rgb) < 3 * 60, (width // 4, 0, width * 3 // 4, 120 * self.scale))
        self.assertIsNotNone(box, "no notice on how to leave")
        self.assertIsNotNone(shot.bounds(lambda rgb: sum(rgb) > 3 * 200, box), "a notice without text")

        self.a11y.press(self.a11y.find_in_page(self.a11y.pyatspi.ROLE_PUSH_BUTTON, "Leave full screen"))
        wait_for(lambda: self.frame().opaque == before.opaque, what="the window back in its place")
        self.shows(CORAL)
        self.page_within_the_frame()

    def test_a_stuck_page_gives_way_to_the_next_address_at_once(self):
        self.start()
        field, go = self.a11y.address_field(), self.a11y.button("Go")  # no AT-SPI into a stuck page
        now_stuck = self.server.url("/now-stuck")
        # Once shown, the page says so to the server and takes its process for good.
        stuck = self.server.page("/stuck", CORAL, "addEventListener('load', () => setTimeout(() => "
                                                  "{ fetch('/now-stuck'); for (;;) {} }, 300))")
        self.go(stuck)
        self.shows(CORAL)
        wait_for(lambda: self.server.requests(now_stuck), what="the page to take its process")
        after = self.server.page("/after", MINT)
        self.a11y.set_text(field, after)
        self.a11y.press(go)
        wait_for(lambda: self.server.requests(after), timeout=DEADLINE, what="the next address asked for")
        self.shows(MINT)

    def test_a_crashed_page_gives_way_to_a_page_saying_so(self):
        self.start()
        self.visit("/shown", SKY)
        for pid in self.browser.web_processes():
            os.kill(pid, signal.SIGKILL)
        wait_for(lambda: self.document_named("This page stopped working"), what="the crash page")

    def document_named(self, name):
        from gi.repository import GLib
        try:
            return self.a11y.find_in_page(self.a11y.pyatspi.ROLE_DOCUMENT_WEB, name, timeout=0.5)
        except GLib.GError:  # AT-SPI's answer for the document of the process that has gone
            return False
        except AssertionError:  # not there yet
            return False

    def test_a_download_is_asked_for_shown_in_its_window_over_the_main_window_and_its_folder_offered(self):
        self.start(extra_env={"WAYLAND_DEBUG": "client"})
        body = bytes(range(256)) * 400
        self.server.attachment("/report.pdf", body, name="report.pdf")
        self.go(self.server.page("/offer", CORAL, "location.href = '/report.pdf'"))
        dialog = self.a11y.window("Save File", timeout=30)
        self.a11y.press(self.a11y.button("Save", root=dialog))
        progress = wait_for(lambda: next((w for name, w in self.a11y.named_windows() if name.endswith("Download")),
                                         None),
                            what="the download's window")
        labels = lambda: [self.a11y.text(label) for label in self.a11y.find_all(progress, self.a11y.pyatspi.ROLE_LABEL)]
        wait_for(lambda: any(text.startswith("Done") for text in labels()), what="the download done")
        with open(os.path.join(self.home.path, "report.pdf"), "rb") as saved:
            self.assertEqual(saved.read(), body)
        for title in ("Save File", progress.name):
            self.assertEqual(self.parent_of(title), "Tarnwick", title)
        self.assertEqual(self.display.window(self.browser.process.pid, progress.name).app_id, APP_ID)

        # With no file manager here, the window says it cannot open the folder; the point is that
        # it answers, as on X11.
        self.a11y.press(self.a11y.button("Open Folder", root=progress))
        wait_for(lambda: any("Cannot open the folder" in text for text in labels()) or
                 len(self.display.toplevels()) > len(self.display.toplevels(self.browser.process.pid)),
                 what="an answer to Open Folder")
        self.a11y.press(self.a11y.button("Close", root=progress))
        wait_for(lambda: len(self.display.toplevels(self.browser.process.pid)) == 1, what="the window to close")

    def test_file_exit_ends_with_zero_and_leaves_nothing(self):
        self.start()
        self.visit("/visited", CORAL)
        self.a11y.press(self.a11y.menu_item("File", "Exit"))
        self.assertEqual(self.browser.wait(), 0)
        self.assertEqual(self.home.files(), [])


class ScaledByTwo(WaylandCase):
    scale = 2

    def test_the_page_stays_within_the_frame_and_is_drawn_at_twice_the_resolution(self):
        self.start()
        OnTheDesktop.page_within_the_frame(self)
        self.a11y.press(self.a11y.menu_item("Edit", "Set Page HTML Source"))
        # The start page's green line, drawn at the finer resolution: about twice as tall as at
        # scale 1, where it is some 20 pixels.
        wait_for(lambda: self.covered(START_GREEN) > 0, what="the start page")
        shot = self.display.screenshot()
        green = shot.bounds(lambda rgb: rgb == START_GREEN, tuple(edge * 2 for edge in self.frame().opaque))
        self.assertGreater(green[3] - green[1], 30)


class SocketElsewhere(WaylandCase):
    def test_a_socket_named_by_its_full_path_works_with_pages_sandboxed(self):
        self.start(home=self.new_home())  # a runtime directory of its own: WAYLAND_DISPLAY is the socket's path
        self.assertTrue(self.browser_env_display().startswith("/"))
        self.visit("/page", CORAL)
        self.assertTrue(any("bwrap" in command for command in self.browser.processes().values()),
                        "pages run outside the sandbox")

    def browser_env_display(self):
        with open(f"/proc/{self.browser.process.pid}/environ", "rb") as environ:
            variables = dict(v.split(b"=", 1) for v in environ.read().split(b"\0") if b"=" in v)
        return variables[b"WAYLAND_DISPLAY"].decode()

    def test_without_a_private_runtime_directory_pages_run_unsandboxed_and_it_says_why(self):
        home = self.new_home()
        shared = os.path.join(home.path, "runtime")  # open to other users: not the user's own
        os.makedirs(shared)
        os.chmod(shared, 0o755)
        self.start(home=home, extra_env={"XDG_RUNTIME_DIR": shared})
        self.visit("/page", CORAL)
        self.assertIn("Pages run outside the sandbox", self.browser.log())


if __name__ == "__main__":
    unittest.main()
