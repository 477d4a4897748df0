"""The window's command keys, pressed as a user presses them (real keys through the X server),
wherever the focus is: in the page or in the address field.

Pages come from a loopback server that is also the browser's proxy, so it sees every address
asked for: a reload is a second request, Home a request for the maker's page, a stop a request
the browser gives up. Each page tells the server which keys reached it, so a key the browser
keeps is seen never to reach the page, and one it does not use seen to reach it unchanged. The
address field's focus and selection, the print box and the menus are read through AT-SPI."""

import subprocess
import unittest
from urllib.parse import unquote

from Xlib import X

from harness import BrowserCase, wait_for

CORAL, MINT, SKY = (0xE0, 0x60, 0x50), (0x60, 0xC0, 0x90), (0x60, 0x90, 0xE0)
HOME_PAGE = "http://www.halverd.example/"

# Every key that reaches the page is reported to the server as /key/<modifiers><key>, and every
# click as /click/<number> once the page has the focus.
REPORT_KEYS = ("addEventListener('keydown', e => fetch('/key/' + encodeURIComponent("
               "(e.ctrlKey ? 'ctrl+' : '') + (e.altKey ? 'alt+' : '') + (e.shiftKey ? 'shift+' : '') + e.key)));"
               "let clicks = 0;"
               "addEventListener('mousedown', () => {"
               "  const report = () => fetch('/click/' + ++clicks);"
               "  if (document.hasFocus()) report(); else addEventListener('focus', report, {once: true});"
               "});")


class KeysTest(BrowserCase):
    proxied = True
    layout = None  # the keyboard layouts of the display, if not the server's own

    def start(self):
        if self.layout:
            subprocess.run(["setxkbmap", "-display", self.display.name, "-layout", self.layout], check=True, timeout=60)
        super().start()

    def page(self, path, colour):
        return self.server.page(path, colour, script=REPORT_KEYS)

    def visit(self, path, colour):
        return super().visit(path, colour, script=REPORT_KEYS)

    def click_in_page(self):
        """Clicks the page, and waits until the page has seen the click and has the focus: WebKit
        can tell the page of the focus after the click, and a key before that is lost.

        Under load WebKitGTK 2.50 has also been seen to lose the first key typed into the page
        right after the focus came there from the address field or from the print box: the view
        gets the key, the page never does. The tests type letters into the page only where the
        focus came from elsewhere; the window's own keys are taken before the view sees them."""
        x, y = self.page_point()
        # Each click a little away from the last: clicks in one place are a double click.
        self.clicks = getattr(self, "clicks", 0) + 1
        y += 12 * (self.clicks % 3)
        seen = self.clicks_reported()
        self.click_at(x, y)
        wait_for(lambda: self.clicks_reported() > seen, what="the click in the page, with the focus")
        wait_for(lambda: not self.focused(self.field), what="the focus in the page")

    def clicks_reported(self):
        return sum(1 for request in self.server.requests() if "/click/" in request)

    # Where the focus is before a key: each key is tried from each.
    def places(self):
        return (("page", self.click_in_page), ("address field", self.click_in_field))

    def key(self, *keys):
        self.display.key(self.window, *keys)

    def selection(self):
        text = self.field.queryText()
        if text.getNSelections() == 0:
            return None
        return text.getSelection(0)

    def keys_reported(self):
        """The keys the pages have reported, in order, but the modifiers pressed alone."""
        keys = [unquote(r.split("/key/", 1)[1]) for r in self.server.requests() if "/key/" in r]
        return [k for k in keys if k.rsplit("+", 1)[-1] not in ("Control", "Alt", "Shift")]

    def reached_page(self, key):
        try:
            wait_for(lambda: key in self.keys_reported(), what=f"{key} in the page")
        except AssertionError as failure:
            raise AssertionError(f"{failure}; the page saw {self.keys_reported()}") from None


class HistoryAndReload(KeysTest):
    def test_back_forward_reload_and_home_keys_from_the_page_and_the_address_field(self):
        self.page(HOME_PAGE, SKY)
        self.visit("/first", CORAL)
        second = self.visit("/second", MINT)
        for place, focus in self.places():
            with self.subTest(place=place):
                focus()
                self.key("alt+Left")
                self.shows(CORAL)
                self.key("alt+Right")
                self.shows(MINT)

                asked = len(self.server.requests(second))
                self.key("F5")
                wait_for(lambda: len(self.server.requests(second)) == asked + 1, what="the page asked for again")
                self.key("ctrl+r")
                wait_for(lambda: len(self.server.requests(second)) == asked + 2, what="the page asked for once more")
                self.shows(MINT)

                homes = len(self.server.requests(HOME_PAGE))
                self.key("alt+Home")
                wait_for(lambda: len(self.server.requests(HOME_PAGE)) == homes + 1, what="the home page asked for")
                self.shows(SKY)
                self.key("alt+Left")
                self.shows(MINT)
        # None of them reached the page.
        self.assertEqual(self.keys_reported(), [])

    def test_the_mouse_back_and_forward_buttons_over_the_page(self):
        self.visit("/first", CORAL)
        self.visit("/second", MINT)
        x, y = self.page_point()
        self.display.xdotool("mousemove", x + 5, y + 5)
        self.display.click(x, y, 8)
        self.shows(CORAL)
        self.display.click(x, y, 9)
        self.shows(MINT)


class StopAndThePagesKeys(KeysTest):
    def test_escape_stops_a_load_in_progress_from_the_page_and_the_address_field(self):
        self.visit("/shown", CORAL)
        for number, (place, focus) in enumerate(self.places()):
            with self.subTest(place=place):
                silent = self.server.hold(f"/silent-{number}")
                focus()
                self.go(silent)
                wait_for(lambda: self.server.requests(silent), what="the request for the silent page")
                self.key("Escape")
                wait_for(lambda: self.server.client_left(silent), what="the browser to give up the request")
                self.shows(CORAL)
        # Escape stopped the loads: the page never saw it.
        self.assertNotIn("Escape", self.keys_reported())

    def test_keys_the_browser_does_not_use_reach_the_page_unchanged_and_its_own_never_do(self):
        self.visit("/page", CORAL)
        self.click_in_page()
        # Nothing loads: Escape is the page's.
        for key, reported in (("Escape", "Escape"), ("x", "x"), ("ctrl+b", "ctrl+b"), ("F2", "F2"),
                              ("alt+Up", "alt+ArrowUp"), ("shift+Left", "shift+ArrowLeft")):
            with self.subTest(key=key):
                self.key(key)
                self.reached_page(reported)
        # A page cannot take the window's keys: Ctrl+L, Alt+D and F6 put the focus in the field
        # without the page seeing them. (The page seeing the click after each is the mark that
        # it would have seen the key by then.)
        for key in ("ctrl+l", "alt+d", "F6"):
            with self.subTest(key=key):
                self.click_in_page()
                self.key(key)
                wait_for(lambda: self.focused(self.field), what="the focus in the address field")
        self.click_in_page()
        reported = self.keys_reported()
        for key in ("ctrl+l", "alt+d", "F6"):
            self.assertNotIn(key, reported)


class AddressField(KeysTest):
    def test_ctrl_l_alt_d_and_f6_put_the_focus_in_the_field_with_all_its_text_selected(self):
        url = self.visit("/page", CORAL)
        for key in ("ctrl+l", "alt+d", "F6"):
            for place, focus in self.places():
                with self.subTest(key=key, place=place):
                    focus()
                    if place == "address field":
                        self.key("End")  # nothing selected, the cursor at the end
                        wait_for(lambda: self.selection() is None, what="no selection")
                    self.key(key)
                    wait_for(lambda: self.focused(self.field) and self.selection() == (0, len(url)),
                             what="the whole address selected in the focused field")

    def test_the_keys_work_with_caps_lock_and_num_lock_on(self):
        url = self.visit("/page", CORAL)
        self.click_in_page()
        self.key("Caps_Lock", "Num_Lock")
        self.key("ctrl+l")
        wait_for(lambda: self.focused(self.field) and self.selection() == (0, len(url)),
                 what="the whole address selected in the focused field")
        asked = len(self.server.requests(url))
        self.key("ctrl+r")
        wait_for(lambda: len(self.server.requests(url)) == asked + 1, what="the page asked for again")

    def test_editing_keys_edit_and_never_navigate_and_enter_with_or_without_shift_or_ctrl_navigates(self):
        self.visit("/start", CORAL)
        # An address of the server's: were a key to navigate, the server would see it.
        typed = self.server.address.split("://")[1] + "/edit-abcdef"
        self.click_in_field()
        self.key("ctrl+a")
        self.display.type_text(self.window, typed)
        base = typed[:-len("abcdef")]
        # Each key, then what the field holds after it (GTK 3's field has no undo: Ctrl+Z keeps it;
        # Up and Down move the focus, as GTK's one-line fields do).
        steps = [("Home", "abcdef"), ("End", "abcdef"), ("BackSpace", "abcde"), ("Left", "abcde"), ("Left", "abcde"),
                 ("BackSpace", "abde"), ("Right", "abde"), ("Delete", "abd"), ("ctrl+z", "abd")]
        for key, tail in steps:
            with self.subTest(key=key):
                self.key(key)
                wait_for(lambda: self.a11y.text(self.field) == base + tail, what=f"'{tail}' after {key}")
        self.key("ctrl+a")
        wait_for(lambda: self.selection() == (0, len(base) + 3), what="the whole text selected")
        self.key("Delete")
        wait_for(lambda: self.a11y.text(self.field) == "", what="the field emptied")
        self.assertTrue(self.focused(self.field))

        for number, enter in enumerate(("Return", "shift+Return", "ctrl+Return", "KP_Enter")):
            with self.subTest(key=enter):
                url = self.page(f"/entered-{number}", (MINT, SKY)[number % 2])
                self.click_in_field()
                self.key("ctrl+a")
                self.display.type_text(self.window, url)
                wait_for(lambda: self.a11y.text(self.field) == url, what="the typed address in the field")
                self.key(enter)
                wait_for(lambda: self.server.requests(url), what=f"a request for {url}")
        self.assertEqual([r for r in self.server.requests() if "/edit-" in r], [], "an editing key navigated")

    def test_no_menu_item_shows_a_shortcut(self):
        paths = [("File",), ("File", "Exit"), ("Edit",), ("Edit", "Set Page HTML Source"),
                 ("Edit", "Disable Browser Right Click"), ("Help",), ("Help", "About")]
        for path in paths:
            with self.subTest(item=path):
                item = self.a11y.menu_item(*path)
                action = item.queryAction()
                bindings = [action.getKeyBinding(i) for i in range(action.nActions)]
                # ATK's form is "mnemonic;sequence;accelerator": each part empty.
                self.assertTrue(all(b.replace(";", "") == "" for b in bindings), f"{path}: {bindings}")


class PrintBox(KeysTest):
    def print_boxes(self):
        return [w for name, w in self.a11y.named_windows() if name == "Print"]

    def print_box_on_screen(self):
        return any(w.get_attributes().map_state == X.IsViewable for w in self.display.windows_named("Print"))

    def test_ctrl_p_opens_one_print_box_over_the_window_from_the_page_and_the_address_field(self):
        self.visit("/page", CORAL)
        for place, focus in self.places():
            with self.subTest(place=place):
                focus()
                self.key("ctrl+p", "ctrl+p")
                box = wait_for(lambda: (self.print_boxes() or [None])[0], timeout=30, what="the print box")
                self.assertEqual(len(self.print_boxes()), 1)
                self.a11y.press(self.a11y.button("Cancel", root=box))
                wait_for(lambda: not self.print_boxes() and not self.print_box_on_screen(),
                         what="the print box to close")
                # The window takes its keys again (both presses have been handled by then), and
                # no second box came.
                self.click_in_page()
                self.key("F6")
                wait_for(lambda: self.focused(self.field), what="the focus in the address field")
                self.assertEqual(self.print_boxes(), [])
        self.assertIsNone(self.browser.process.poll())


class Exit(KeysTest):
    def test_ctrl_q_and_ctrl_w_end_the_program_as_file_exit_does(self):
        for number, (key, place) in enumerate((("ctrl+q", "page"), ("ctrl+w", "address field"))):
            with self.subTest(key=key, place=place):
                if number:
                    self.start()
                self.visit(f"/visited-{number}", CORAL)
                dict(self.places())[place]()
                self.key(key)
                self.assertEqual(self.browser.wait(), 0)
                self.assertEqual(self.home.files(), [])


class OtherLayouts(KeysTest):
    # Russian first: its letters are what the keys give, with the US layout as the second group.
    layout = "ru,us"

    def test_the_letter_keys_work_by_their_place_on_a_cyrillic_layout(self):
        url = self.visit("/page", CORAL)
        self.click_in_page()
        # The key of L gives д here, and that of R к. Without Ctrl the letter is the page's, as it is.
        self.key("Cyrillic_de")
        self.reached_page("д")
        self.key("ctrl+Cyrillic_de")
        wait_for(lambda: self.focused(self.field) and self.selection() == (0, len(url)),
                 what="the whole address selected in the focused field")
        asked = len(self.server.requests(url))
        self.key("ctrl+Cyrillic_ka")
        wait_for(lambda: len(self.server.requests(url)) == asked + 1, what="the page asked for again")
        self.shows(CORAL)

    def test_the_find_keys_work_by_their_place_on_a_cyrillic_layout(self):
        words = ("<!DOCTYPE html><body style='background: #e06050'><p>tarn one tarn two tarn three</p>"
                 f"<script>{REPORT_KEYS}</script></body>")
        self.go(self.server.markup("/words", words))
        self.shows(CORAL)
        self.click_in_page()
        # The key of F gives а here, and that of G п.
        self.key("ctrl+Cyrillic_a")
        roles = self.a11y.pyatspi
        field = self.a11y.find(self.a11y.main_window(), roles.ROLE_TEXT, "Find in page")
        wait_for(lambda: self.focused(field), what="the focus in the find field")
        self.a11y.set_text(field, "tarn")

        def count():
            return self.a11y.find(self.a11y.main_window(), roles.ROLE_STATUS_BAR).name

        wait_for(lambda: count() == "1 of 3", what=f"the first of three matches (the count says {count()!r})")
        for key, expected in (("ctrl+Cyrillic_pe", "2 of 3"), ("ctrl+shift+Cyrillic_PE", "1 of 3")):
            with self.subTest(key=key):
                self.key(key)
                wait_for(lambda: count() == expected, what=f"{expected} after {key} (the count says {count()!r})")
        self.assertEqual(self.keys_reported(), [])


if __name__ == "__main__":
    unittest.main()
