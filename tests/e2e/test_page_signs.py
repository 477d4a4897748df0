"""What the browser shows of what is happening, with the real binary: a page loading (a server
that answers late, one that never does), where the link under the pointer goes, the page's
address copied from its menu, a page that came unencrypted, a pop-up blocked, an address for
another program, and the keys given to a page asked for from the address field.

Widgets are read through AT-SPI, as a screen reader reads them, and on the screen; pages come
from a server on loopback (harness/faultyserver.py) and report what they see to it."""

import os
import textwrap
import time
import unittest

from harness import BrowserCase, wait_for
from harness.faultyserver import REPORT, FaultyServer

BAR = (0x35, 0x84, 0xE4)           # the loading bar
BUBBLE = (0xF5, 0xF5, 0xF5)        # the status bubble's background, over white
BACKGROUND = (0xF0, 0xE0, 0xB0)    # the pages'
LOADED = REPORT + "<script>report('loaded', location.pathname)</script>"


def page(body, script=""):
    return (f"<!DOCTYPE html><html><head><title>t</title></head><body style='background: #f0e0b0'>{body}"
            f"{LOADED}<script>{script}</script></body></html>")


class PageSigns(BrowserCase):
    serves_pages = False  # the faulty server's instead
    start_in_setup = False

    def setUp(self):
        super().setUp()
        self.server = FaultyServer()
        self.addCleanup(self.server.close)
        home = self.new_home()
        self.prepare_home(home)
        self.start(home)
        self.pyatspi = self.a11y.pyatspi

    def prepare_home(self, home):
        pass

    def open(self, path, html):
        url = self.server.markup(path, html)
        loaded = len(self.server.reports("loaded"))
        self.go(url)
        wait_for(lambda: len(self.server.reports("loaded")) > loaded, what=f"{path} loaded")
        return url

    def point_at(self, accessible):
        x, y = self.a11y.centre(accessible)
        # Away first: a move to where the pointer is never ends.
        self.display.xdotool("mousemove", x + 40, y + 40)
        self.display.xdotool("mousemove", x, y)

    def in_main_window(self, role, name=None):
        return self.a11y.find_all(self.a11y.main_window(), role, name)

    def extents(self, accessible):
        return tuple(accessible.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS))

    def heard(self, role):
        """What a screen reader hears from widgets of a role (see test_find_zoom.py)."""
        from gi.repository import Atspi
        heard = []

        def hear(event):
            try:
                if event.source.get_role() == role and isinstance(event.any_data, str):
                    heard.append(event.any_data)
            except Exception:
                pass

        listener = Atspi.EventListener.new(hear)
        for event_type in ("object:property-change:accessible-name", "object:text-changed:insert"):
            listener.register(event_type)
            self.addCleanup(listener.deregister, event_type)
        return heard

    def hears(self, heard, text):
        from gi.repository import GLib

        def dispatched():
            while GLib.MainContext.default().iteration(False):
                pass
            return text in heard
        wait_for(dispatched, what=f"'{text}' announced (heard {heard})")

    def menu_items(self):
        """The names of the items of the page's context menu on screen."""
        return [item.name for w in self.a11y.windows() for item in self.a11y.find_all(w, self.pyatspi.ROLE_MENU_ITEM)
                if w.name != "Tarnwick"]

    def context_menu_on(self, accessible):
        self.point_at(accessible)
        self.display.xdotool("click", 3)
        return wait_for(self.menu_items, what="the page's context menu")

    def close_menu(self):
        self.display.key(self.window, "Escape")
        wait_for(lambda: not self.menu_items(), what="the menu to close")


class Loading(PageSigns):
    def loading_bar(self):
        bars = self.in_main_window(self.pyatspi.ROLE_PROGRESS_BAR, "Loading")
        return bars[0] if bars else None

    def bar_pixels(self):
        return self.display.screenshot(self.window).count(BAR)

    def test_a_late_page_shows_it_is_loading_until_it_arrives_and_a_silent_one_until_stop(self):
        go, field = self.button("Go"), self.field
        places = [self.extents(go), self.extents(field)]
        self.server.markup("/late", page("<p>late</p>"))
        asked = time.monotonic()
        self.go(self.server.url("/late"))
        bar = wait_for(self.loading_bar, what="the loading bar, to a screen reader")
        self.assertGreaterEqual(bar.queryValue().currentValue, 0.1)
        wait_for(lambda: self.bar_pixels() > 20, what="the loading bar on the screen")
        self.assertEqual([self.extents(go), self.extents(field)], places, "a control moved")
        wait_for(lambda: self.server.reports("loaded"), timeout=30, what="the late page")
        self.assertGreater(time.monotonic() - asked, FaultyServer.LATE - 0.5)
        wait_for(lambda: not self.loading_bar() and not self.bar_pixels(), what="the bar gone once the page is there")

        self.go(self.server.url("/silent"))
        wait_for(self.loading_bar, what="the loading bar for a server that never answers")
        time.sleep(8)
        self.assertTrue(self.loading_bar() and self.bar_pixels() > 20, "the bar went with nothing loaded")
        self.press("Stop")
        wait_for(lambda: not self.loading_bar() and not self.bar_pixels(), what="the bar gone after Stop")


class StatusBubble(PageSigns):
    TARGET = "http://www.bank.example@login.other.example/account?from=mail"

    def bubble(self, name=None):
        found = [b for b in self.in_main_window(self.pyatspi.ROLE_STATUS_BAR) if name is None or b.name == name]
        return found[0] if found else None

    def test_the_bubble_shows_the_full_target_of_the_hovered_link_and_moves_away_from_the_pointer(self):
        self.open("/links", page(f"""
            <p style="margin: 60px"><a href="{self.TARGET}" style="font-size: 20px">www.bank.example</a></p>
            <p style="position: fixed; left: 2px; bottom: 2px; margin: 0">
              <a href="http://corner.example/" style="font-size: 20px">corner</a></p>"""))
        link = self.a11y.find_in_page(self.pyatspi.ROLE_LINK, "www.bank.example")
        self.point_at(link)
        bubble = wait_for(lambda: self.bubble(self.TARGET), what="the bubble with the link's target, to a screen reader")
        # On the screen: a light box with text at the view's bottom left corner.
        x, y, width, height = self.extents(bubble)
        window = self.extents(self.a11y.main_window())
        self.assertLess(x - window[0], 20)
        self.assertGreater(y + height, window[1] + window[3] - 20)
        shot = self.display.screenshot().crop((x, y, x + width, y + height))
        self.assertGreater(shot.count(BUBBLE), width * height // 3, "the bubble's box")
        self.assertGreater(len(shot.ink()), 50, "the bubble's text")

        self.display.xdotool("mousemove", window[0] + window[2] * 3 // 4, window[1] + window[3] // 2)
        wait_for(lambda: not self.bubble(), what="the bubble gone with the pointer off the link")

        # A link under the bubble's place: the bubble goes to the other corner.
        self.point_at(self.a11y.find_in_page(self.pyatspi.ROLE_LINK, "corner"))
        wait_for(lambda: self.bubble("http://corner.example/")
                 and self.extents(self.bubble())[0] > window[0] + window[2] // 2,
                 what="the bubble in the bottom right corner")


class WhereAmI(PageSigns):
    def test_copy_page_address_copies_the_address_after_redirects_and_no_item_opens_a_window(self):
        self.server.markup("/landing", page("<p><a href='/elsewhere'>a link</a></p>"))
        self.go(self.server.url("/redirect"))
        wait_for(lambda: self.server.reports("loaded") == ["/landing"], what="the page redirected to")

        items = self.context_menu_on(self.a11y.find_in_page(self.pyatspi.ROLE_LINK, "a link"))
        self.assertFalse([i for i in items if "New Window" in i], items)
        self.assertIn("Copy Page Address", items)
        item = next(i for w in self.a11y.windows() for i in self.a11y.find_all(w, self.pyatspi.ROLE_MENU_ITEM)
                    if i.name == "Copy Page Address")
        self.a11y.press(item)
        wait_for(lambda: not self.menu_items(), what="the menu to close")

        # Pasted into the address field, as a user would.
        self.click_in_field()
        self.display.key(self.window, "ctrl+a", "ctrl+v")
        wait_for(lambda: self.a11y.text(self.field) == self.server.url("/landing"),
                 what=f"the page's address pasted (the field has {self.a11y.text(self.field)!r})")

    def test_a_page_that_came_unencrypted_says_so_and_its_password_field_gets_a_notice(self):
        # The start page came over no network: neither secure nor not.
        self.assertFalse(self.in_main_window(self.pyatspi.ROLE_LABEL, "Not secure"))
        self.assertFalse(self.in_main_window(self.pyatspi.ROLE_LABEL, "Secure"))
        self.open("/login", page("<p><input type=password aria-label=Password></p>"))
        wait_for(lambda: self.in_main_window(self.pyatspi.ROLE_LABEL, "Not secure"), what="the badge saying so")
        heard = self.heard(self.pyatspi.ROLE_NOTIFICATION)
        field = self.a11y.find_in_page(self.pyatspi.ROLE_PASSWORD_TEXT, "Password")
        x, y = self.a11y.centre(field)
        self.display.click(x, y)
        self.hears(heard, "Not secure: what you type here is sent unencrypted")


class Popups(PageSigns):
    def test_a_pop_up_without_a_click_is_blocked_with_a_notice(self):
        heard = self.heard(self.pyatspi.ROLE_NOTIFICATION)
        self.open("/opener", page("<p>opens</p>", "setTimeout(() => window.open('/popup'), 300)"))
        self.hears(heard, "Pop-up blocked")
        self.assertEqual(self.server.requests("/popup"), [])


class OtherPrograms(PageSigns):
    ADDRESS = "mailto:someone@example.org"

    def prepare_home(self, home):
        # A mail program of the home's own: it notes each address it is started with.
        self.record = os.path.join(home.path, "mail-program-started")
        applications = os.path.join(home.path, ".local", "share", "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "tarnwick-test-mail.desktop"), "w") as entry:
            entry.write(textwrap.dedent(f"""\
                [Desktop Entry]
                Type=Application
                Name=Test Mail
                Exec=sh -c 'echo "$1" >> {self.record}' sh %u
                MimeType=x-scheme-handler/mailto;
                """))
        os.makedirs(os.path.join(home.path, ".config"))
        with open(os.path.join(home.path, ".config", "mimeapps.list"), "w") as defaults:
            defaults.write("[Default Applications]\nx-scheme-handler/mailto=tarnwick-test-mail.desktop\n")

    def question(self):
        def find():
            for window in self.a11y.windows():
                labels = [self.a11y.text(label) for label in self.a11y.find_all(window, self.pyatspi.ROLE_LABEL)]
                if any(label.startswith("Open with Test Mail?") for label in labels):
                    return window, labels
            return None
        return wait_for(find, what="the question")

    def answer(self, box, button):
        self.a11y.press(self.a11y.button(button, root=box))
        wait_for(lambda: not self.a11y.showing(box), what="the box to close")

    def test_a_mailto_link_leaves_the_page_where_it_was_and_starts_the_program_only_on_yes(self):
        self.open("/mail", page(f"<p><a href='{self.ADDRESS}'>write to us</a></p>"))
        link = self.a11y.find_in_page(self.pyatspi.ROLE_LINK, "write to us")
        for answer, started in (("No", False), ("Yes", True)):
            with self.subTest(answer=answer):
                self.point_at(link)
                self.display.xdotool("click", 1)
                box, labels = self.question()
                self.assertIn(self.ADDRESS, "\n".join(labels))
                self.assertFalse(os.path.exists(self.record), "the program started before the answer")
                self.answer(box, answer)
                if started:
                    wait_for(lambda: os.path.exists(self.record), what="the mail program")
                    with open(self.record) as record:
                        self.assertEqual(record.read().strip(), self.ADDRESS)
                else:
                    time.sleep(1)
                    self.assertFalse(os.path.exists(self.record))
                # The page stayed: still the same document, its link still there.
                self.assertEqual(self.server.reports("loaded"), ["/mail"])
                self.a11y.find_in_page(self.pyatspi.ROLE_LINK, "write to us")


class Keys(PageSigns):
    LONG = page("<div style='height: 6000px'>long</div>", "addEventListener('scroll', () => report('scroll', scrollY))")

    def test_page_down_after_enter_scrolls_the_new_page(self):
        url = self.server.markup("/long", self.LONG)
        self.type_address(url)
        wait_for(lambda: self.server.reports("loaded"), what="the page")
        self.display.key(self.window, "Next")
        wait_for(lambda: any(float(y) > 100 for y in self.server.reports("scroll")), what="the page scrolled")

    def test_the_focus_stays_where_the_user_put_it_while_the_page_loaded(self):
        self.server.markup("/late", self.LONG)
        self.type_address(self.server.url("/late"))
        wait_for(lambda: self.server.requests("/late"), what="the request")
        self.display.key(self.window, "ctrl+f")
        find = self.a11y.find(self.a11y.main_window(), self.pyatspi.ROLE_TEXT, "Find in page")
        wait_for(lambda: find.getState().contains(self.pyatspi.STATE_FOCUSED), what="the find field focused")
        wait_for(lambda: self.server.reports("loaded"), timeout=30, what="the late page")
        time.sleep(1)
        self.assertTrue(find.getState().contains(self.pyatspi.STATE_FOCUSED), "the focus was taken from the user")


if __name__ == "__main__":
    unittest.main()
