"""A user drives the real binary: types addresses, presses the buttons, chooses the menu items.

Widgets are found and read through AT-SPI, as a screen reader finds them; pages come from a
server on loopback that is also the browser's proxy, so it sees every address the browser asks
for, the home page's too. What a page shows is checked on the screen: each page has a colour of
its own."""

import unittest

from harness import FILLS_THE_VIEW, BrowserCase, split_into_lines, text_likeness, wait_for

CORAL, MINT, SKY, SAND = (0xE0, 0x60, 0x50), (0x60, 0xC0, 0x90), (0x60, 0x90, 0xE0), (0xE0, 0xC8, 0x70)
PAGE_COLOURS = (CORAL, MINT, SKY, SAND)
# The start page's three lines of text.
START_COLOURS = ((0x00, 0x80, 0x00), (0x00, 0x00, 0xFF), (0xFF, 0x00, 0x00))

HOME_PAGE = "http://www.halverd.example/"
ALERT = "今のブラウザの表示ページで右クリックを禁止しました。リロードで設定は消えます。"
# text_likeness of the message drawn as it should be is about 1.0 here; drawn as empty boxes
# (no Japanese font), about 0.05.
LIKE_THE_TEXT = 0.8


class BrowserTest(BrowserCase):
    proxied = True

    def covers(self, colour):
        """Whether the page of that colour fills the view, and no other page shows."""
        screen = self.display.screenshot()
        return screen.count(colour) > FILLS_THE_VIEW and \
            not any(screen.count(other) for other in PAGE_COLOURS if other != colour)


class Navigation(BrowserTest):
    def test_an_address_typed_and_entered_is_loaded_and_shown(self):
        port = self.server.address.rsplit(":", 1)[1]
        cases = [  # what the user types, the address asked for, the page's colour
            (f"http://127.0.0.1:{port}/typed", f"http://127.0.0.1:{port}/typed", CORAL),
            (f"127.0.0.1:{port}/no-scheme", f"http://127.0.0.1:{port}/no-scheme", MINT),
            (f"localhost:{port}/host-and-port", f"http://localhost:{port}/host-and-port", SKY),
        ]
        for typed, url, colour in cases:
            with self.subTest(typed=typed):
                self.server.page(url, colour)
                self.type_address(typed)
                wait_for(lambda: self.server.requests(url), what=f"a request for {url}")
                self.shows(colour)

    def test_go_reload_back_and_forward(self):
        self.visit("/first", CORAL)
        second = self.visit("/second", MINT)

        self.press("Reload")
        wait_for(lambda: len(self.server.requests(second)) == 2, what="the page asked for again")
        self.shows(MINT)

        self.press("<<")
        self.shows(CORAL)
        self.press(">>")
        self.shows(MINT)

    def test_stop_abandons_a_page_that_does_not_answer(self):
        shown = self.visit("/shown", CORAL)
        silent = self.server.hold("/silent")
        self.go(silent)
        wait_for(lambda: self.server.requests(silent), what="the request for the silent page")

        self.press("Stop")
        wait_for(lambda: self.server.client_left(silent), what="the browser to give up the request")
        # The page shown is still the current one: reloading asks for it, not for the silent one.
        self.press("Reload")
        wait_for(lambda: len(self.server.requests(shown)) == 2, what="the shown page asked for again")
        self.shows(CORAL)
        self.assertEqual(self.server.requests(silent), [silent])

    def test_home_asks_for_the_makers_page_and_shows_it(self):
        self.server.page(HOME_PAGE, SAND)
        self.visit("/elsewhere", CORAL)

        self.press("Home")
        wait_for(lambda: self.server.requests(HOME_PAGE), what="a request for the home page")
        self.shows(SAND)


class Menus(BrowserTest):
    def choose_with_the_mouse(self, *path):
        """Opens each menu of the path by a click on its label, then clicks the item."""
        for depth in range(1, len(path) + 1):
            entry = self.a11y.menu_item(*path[:depth])
            wait_for(lambda: self.a11y.showing(entry), what=f"'{path[depth - 1]}' on screen")
            self.display.click(*self.a11y.centre(entry))

    def message_box(self):
        return wait_for(lambda: next((w for w in self.a11y.windows()
                                      if w.getRole() in (self.a11y.pyatspi.ROLE_ALERT, self.a11y.pyatspi.ROLE_DIALOG)),
                                     None), what="a message box")

    def test_set_page_html_source_brings_back_the_start_page(self):
        self.visit("/page", CORAL)
        self.a11y.press(self.a11y.menu_item("Edit", "Set Page HTML Source"))

        def start_page():
            screen = self.display.screenshot()
            return all(screen.count(c) > 50 for c in START_COLOURS) and not screen.count(CORAL)
        wait_for(start_page, what="the start page")

    def test_about_shows_the_name_and_the_home_page_with_one_ok_button(self):
        self.choose_with_the_mouse("Help", "About")
        box = self.message_box()
        labels = self.a11y.find_all(box, self.a11y.pyatspi.ROLE_LABEL)
        lines = "\n".join(self.a11y.text(label) for label in labels).splitlines()
        self.assertEqual(lines, ["Tarnwick", HOME_PAGE])
        buttons = self.a11y.find_all(box, self.a11y.pyatspi.ROLE_PUSH_BUTTON)
        self.assertEqual([b.name for b in buttons], ["OK"])

        self.display.click(*self.a11y.centre(buttons[0]))
        wait_for(lambda: not self.a11y.showing(box), what="the box to close")
        self.assertEqual(self.a11y.window_names(), ["Tarnwick"])
        self.assertIsNone(self.browser.process.poll())

    def test_about_chosen_by_a_screen_reader_can_be_read_by_it(self):
        # The box's modal loop must not run inside the accessibility bridge's handling of the
        # "choose" request: the bridge would answer nothing more until the box closed, and the
        # screen reader that opened the box could not read it.
        self.a11y.press(self.a11y.menu_item("Help", "About"))
        box = wait_for(lambda: next((w for name, w in self.a11y.named_windows() if name != "Tarnwick"), None),
                       timeout=10, what="the box, through AT-SPI")
        self.assertEqual([b.name for b in self.a11y.find_all(box, self.a11y.pyatspi.ROLE_PUSH_BUTTON)], ["OK"])

    def alert_on_screen(self, view):
        """WebKit's own script alert as drawn in the view: a light box over a darkened page, with
        a title, the message in one or more lines and a Close button, each line of text an image."""
        screen = self.display.screenshot()
        left, top, right, bottom = view
        veil = screen.pixel(left + 1, bottom - 2)
        if screen.count(SKY) or not all(v < s for v, s in zip(veil, SKY)):
            return None
        # The veil halves the page's brightness: only the box is light.
        box = screen.bounds(lambda rgb: sum(rgb) > 3 * 160, view)
        if box is None:
            return None
        # Clear of the rounded corners: rows with any dark ink are lines of text.
        inner = (box[0] + 10, box[1] + 2, box[2] - 10, box[3] - 2)
        dark = [y for y in range(inner[1], inner[3])
                if any(screen.luminance(x, y) < 128 for x in range(inner[0], inner[2]))]
        lines, run = [], []
        for y in dark:
            if run and y != run[-1] + 1:
                lines.append(run)
                run = []
            run.append(y)
        lines.append(run)
        if len(lines) < 3:  # still being drawn
            return None
        images = [screen.crop((inner[0], rows[0] - 1, inner[2], rows[-1] + 2)) for rows in lines]
        return {"box": box, "title": images[0], "message": images[1:-1], "button": images[-1],
                "button at": ((box[0] + box[2]) // 2, (lines[-1][0] + lines[-1][-1]) // 2)}

    def test_disable_right_click_shows_the_message_legibly_in_the_page(self):
        url = self.visit("/page", SKY)
        view = self.display.screenshot().bounds(lambda rgb: rgb == SKY)
        item = self.a11y.menu_item("Edit", "Disable Browser Right Click")  # no AT-SPI while the alert is open

        self.a11y.press(item)
        alert = wait_for(lambda: self.alert_on_screen(view), timeout=30, what="the alert")
        left, top, right, bottom = alert["box"]
        self.assertGreater((right - left, bottom - top), (200, 60), "a box of text")
        self.assertGreater(text_likeness(alert["title"], f"JavaScript - {url}", "Sans Bold 10"), LIKE_THE_TEXT)
        # Letters of a font without Japanese glyphs, drawn as boxes, would not match.
        for part, likeness in split_into_lines(alert["message"], ALERT, "Sans 10"):
            self.assertGreater(likeness, LIKE_THE_TEXT, f"'{part}' is not shown as it should be")
        self.assertGreater(text_likeness(alert["button"], "Close", "Sans 10"), LIKE_THE_TEXT)

        self.display.click(*alert["button at"])
        self.shows(SKY)


class Quitting(BrowserTest):
    def test_file_exit_and_the_close_button_end_with_zero_and_leave_nothing_behind(self):
        ways = [
            ("File > Exit", lambda: self.a11y.press(self.a11y.menu_item("File", "Exit"))),
            ("the window's close button", lambda: self.display.close_window(self.window)),
        ]
        for number, (how, quit) in enumerate(ways):
            with self.subTest(how=how):
                if number:
                    self.start()
                # The page sets a cookie and writes local storage.
                self.visit(f"/visited-{number}", CORAL)
                quit()
                self.assertEqual(self.browser.wait(), 0)
                self.assertEqual(self.home.files(), [])


if __name__ == "__main__":
    unittest.main()
