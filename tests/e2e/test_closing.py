"""Closing the real binary as a user does: the window's close button (WM_DELETE_WINDOW, as a
window manager sends it), File › Exit and the keys. A close request is never lost, whatever the
page did or what is open over the window; a page the user typed into asks before it goes, and so
does a download still running; the program ends, with exit code 0, as soon as the user agrees.

The questions are read and answered through AT-SPI, as a screen reader does; text goes into
pages with real keys, since the engine asks about a page only after the user acted in it."""

import os
import signal
import subprocess
import time
import unittest
from urllib.parse import unquote

from harness import BrowserCase, wait_for

CORAL, MINT, SKY = (0xE0, 0x60, 0x50), (0x60, 0xC0, 0x90), (0x60, 0x90, 0xE0)

# A close request is honoured within this long (the program has ended), or it asks.
HONOURED = 3.0

LEAVE_QUESTION = "Are you sure you want to leave this page?"
DOWNLOAD_QUESTION = "A download is in progress. Cancel it and quit?"

# A page that opens a window by itself as it loads: the pop-up is blocked.
POP_UP = ("<body style='background:#e06050'><script>"
          "addEventListener('load', () => window.open('/elsewhere', '_blank'));</script></body>")

# A page with a field the user types into, which asks before it goes; it tells the server what
# the field holds after each key.
FORM = ("<body style='background:#6090e0'><textarea id=message autofocus style='position:fixed;inset:20%;"
        "background:#6090e0'></textarea><script>"
        "message.oninput = () => fetch('/typed/' + encodeURIComponent(message.value));"
        "addEventListener('beforeunload', e => { if (message.value) { e.preventDefault(); e.returnValue = ''; } });"
        "</script></body>")


class ClosingCase(BrowserCase):
    def ends_within(self, seconds=HONOURED):
        """Waits until the program has ended; returns its exit code, failing if it took longer."""
        started = time.monotonic()
        try:
            code = self.browser.process.wait(seconds + 10)
        except subprocess.TimeoutExpired:
            self.fail(f"the program was still running {seconds + 10:.0f} s after it was asked to close")
        took = time.monotonic() - started
        self.assertLessEqual(took, seconds, f"the program took {took:.2f} s to end")
        self.browser.kill_leftovers()
        return code

    def question(self, text, timeout=20.0):
        """The message box asking text, once it is on the screen."""
        from gi.repository import GLib

        def asking():
            for box in self.boxes():
                try:
                    if text in [self.a11y.text(label) for label in self.a11y.find_all(box, self.a11y.pyatspi.ROLE_LABEL)]:
                        return box
                except GLib.GError:  # a box going as it is read
                    pass
            return None
        return wait_for(asking, timeout=timeout, what=f"the question '{text}'")

    def boxes(self):
        """The message boxes on the screen."""
        from gi.repository import GLib
        found = []
        for _, window in self.a11y.named_windows():
            try:
                if window.getRole() == self.a11y.pyatspi.ROLE_ALERT:
                    found.append(window)
            except GLib.GError:
                pass
        return found

    def answer(self, box, button):
        self.a11y.press(self.a11y.button(button, root=box))

    def visit_markup(self, path, html, colour):
        self.go(self.server.markup(path, html))
        self.shows(colour)


class CloseRequests(ClosingCase):
    start_in_setup = False

    def test_after_a_blocked_pop_up_or_a_killed_process_and_a_new_page_the_close_button_ends_it_within_3_s(self):
        times = []
        for round in range(10):
            with self.subTest(round=round):
                self.start()
                if round % 2 == 0:
                    self.visit_markup(f"/pop-up-{round}", POP_UP, CORAL)
                else:
                    self.visit(f"/first-{round}", MINT)
                    for pid in self.browser.web_processes():
                        try:
                            os.kill(pid, signal.SIGKILL)
                        except ProcessLookupError:  # a sandbox's wrapper, gone with its process
                            pass
                    # The page saying so takes its place; then the user goes on.
                    wait_for(lambda: not self.covers(MINT), what="the page of the ended process to go")
                    self.visit(f"/next-{round}", SKY)
                started = time.monotonic()
                self.display.close_window(self.window)
                self.assertEqual(self.ends_within(), 0)
                times.append(time.monotonic() - started)
        print(f"\nseconds from the close request to the end: {', '.join(f'{t:.2f}' for t in times)}")

    def test_the_close_button_ends_it_with_a_menu_or_a_box_open_the_find_bar_full_screen_or_a_stuck_page(self):
        full_screen_page = ("<body style='background:#60c090'><button id=b style='position:fixed;inset:0;opacity:0'>big</button>"
                            "<script>b.onclick = () => document.documentElement.requestFullscreen();</script></body>")
        stuck = "addEventListener('load', () => setTimeout(() => { for (;;) {} }, 300));"
        link = ("<body style='background:#6090e0'><a href='/file' style='position:fixed;inset:0;font-size:40px'>"
                "the file</a></body>")
        self.server.attachment("/file", bytes(1 << 20), name="report.pdf", pause=0.05)
        states = {
            "the File menu": lambda: self.display.click(*self.a11y.centre(self.a11y.menu_item("File"))),
            "the About box": lambda: self.a11y.press(self.a11y.menu_item("Help", "About")),
            "the save question of a download": lambda: (self.click_at(*self.page_point()),
                                                       self.a11y.window("Save File", timeout=30)),
            "the page's context menu": lambda: self.click_at(*self.page_point(), button=3),
            "the find bar": lambda: self.display.key(self.window, "ctrl+f"),
            "full screen": lambda: self.click_at(*self.page_point()),
            "a stuck page": lambda: None,
        }
        for state, open_it in states.items():
            with self.subTest(state=state):
                self.start()
                if state == "full screen":
                    self.visit_markup("/full", full_screen_page, MINT)
                elif state == "the save question of a download":
                    self.visit_markup("/link", link, SKY)
                elif state == "a stuck page":
                    self.visit("/stuck", CORAL, script=stuck)
                    time.sleep(1.5)  # its script running
                else:
                    self.visit("/page", SKY)
                open_it()
                time.sleep(1.0)  # open, and the window idle again
                self.display.close_window(self.window)
                self.assertEqual(self.ends_within(), 0)


class LeavingAPage(ClosingCase):
    def type_into_page(self, text):
        self.visit_markup("/form", FORM, SKY)
        self.click_at(*self.page_point())
        self.display.type_text(self.window, text)
        wait_for(lambda: self.field_holds(text), what="the text in the page")

    def field_holds(self, text):
        """Whether the page's field held text after the last key it reported."""
        typed = [unquote(r.split("/typed/", 1)[1]) for r in self.server.requests() if "/typed/" in r]
        return bool(typed) and typed[-1] == text

    def test_a_page_typed_into_asks_on_the_close_button_and_ctrl_q_esc_stays_and_leaving_ends_with_zero(self):
        self.type_into_page("half a message")

        self.display.close_window(self.window)
        box = self.question(LEAVE_QUESTION)
        self.display.key(box_window(self), "Escape")
        wait_for(lambda: not self.boxes(), what="the question to go")
        time.sleep(1)
        self.assertIsNone(self.browser.process.poll(), "the program ended although the user stayed")
        # The page is as it was: one more key, and it holds all of the text.
        self.click_at(*self.page_point())
        self.display.key(self.window, "End", "exclam")
        wait_for(lambda: self.field_holds("half a message!"), what="the text kept, and one more key")

        self.display.key(self.window, "ctrl+q")
        box = self.question(LEAVE_QUESTION)
        self.assertEqual(len(self.boxes()), 1, "one question at a time")
        self.display.close_window(self.window)  # asked again while the question is out
        time.sleep(1)
        self.assertEqual(len(self.boxes()), 1, "one question at a time")
        self.answer(box, "Yes")
        self.assertEqual(self.ends_within(), 0)

    def test_a_page_the_user_never_acted_in_goes_without_a_question(self):
        self.visit_markup("/form", FORM.replace("if (message.value)", "if (true)"), SKY)
        self.display.close_window(self.window)
        self.assertEqual(self.ends_within(), 0)


def box_window(case):
    """The X window of the box on the screen (the one window named Confirm)."""
    return wait_for(lambda: (case.display.windows_named("Confirm") or [None])[0], what="the box's window")


class RunningDownload(ClosingCase):
    def new_home(self, runtime=None):
        home = super().new_home(runtime)
        self.downloads = home.make_downloads_folder()
        return home

    def test_the_close_button_asks_cancel_keeps_it_running_and_yes_ends_the_program_leaving_nothing(self):
        body = bytes(range(256)) * (16 << 10)  # 4 MiB, sent slowly: some twenty seconds
        self.server.attachment("/file", body, name="slow.bin", piece=8192, pause=0.04)
        link = ("<body style='background:#60c090'><a href='/file' style='position:fixed;inset:0;font-size:40px'>"
                "the file</a></body>")
        self.visit_markup("/page", link, MINT)
        self.click_at(*self.page_point())
        save = self.a11y.window("Save File", timeout=30)
        self.answer(save, "Save")
        self.a11y.window("slow.bin \u2013 Download")

        self.display.close_window(self.window)
        box = self.question(DOWNLOAD_QUESTION)
        self.answer(box, "Cancel")
        wait_for(lambda: not self.boxes(), what="the question to go")
        sent = self.server.transfers("/file")[0]["sent"]
        wait_for(lambda: self.server.transfers("/file")[0]["sent"] > sent, what="the download to go on")
        self.assertIsNone(self.browser.process.poll())

        self.display.close_window(self.window)
        self.answer(self.question(DOWNLOAD_QUESTION), "Yes")
        self.assertEqual(self.ends_within(), 0)
        # The server learns that the browser has gone at its next write.
        wait_for(lambda: self.server.transfers("/file")[0]["left"] or self.server.transfers("/file")[0]["ended"],
                 what="the server to see the transfer end")
        self.assertEqual(os.listdir(self.downloads), [], "the cancelled download left a file")


if __name__ == "__main__":
    unittest.main()
