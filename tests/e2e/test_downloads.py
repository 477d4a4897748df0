"""Downloads, as a user meets them in the real binary: a page offers a file, GTK's save dialog
asks where (driven through AT-SPI, as a screen reader would, or with the mouse), a window of
its own shows the download, and the home folder holds what the user chose and nothing else.

Pages and files come from a server on loopback that records, for each transfer, how much of
the body went out and whether the browser left before the end."""

import os
import time
import unittest

from harness import BrowserCase, wait_for

SAVE_DIALOG = "Save File"


def content(size):
    return bytes((i * 7 + i // 251) & 0xFF for i in range(size))


# A link over the whole page, so that a click anywhere in the view follows it; its colour tells
# when the page is on the screen.
LINK_COLOUR = (0x5A, 0x8D, 0x3C)
LINK_PAGE = ('<body style="background:#5a8d3c"><a href="{}" style="position:fixed;inset:0;font-size:40px">'
             'the file</a></body>')


class DownloadTest(BrowserCase):
    def new_home(self, runtime=None):
        home = super().new_home(runtime)
        self.downloads = home.make_downloads_folder()
        return home

    def click_in_page(self, button=1):
        self.click_at(*self.page_point(), button)

    def open_link_page(self, target):
        url = self.server.markup("/page", LINK_PAGE.format(target))
        self.go(url)
        wait_for(lambda: self.display.count_colour(LINK_COLOUR) > 20_000, timeout=30, what="the page on the screen")

    def windows_named(self, name):
        return [w for shown, w in self.a11y.named_windows() if shown == name]

    def save_dialog(self):
        return self.a11y.window(SAVE_DIALOG, timeout=30)

    def name_field(self, dialog):
        return self.a11y.find(dialog, self.a11y.pyatspi.ROLE_TEXT)

    def answer(self, dialog, button):
        self.a11y.press(self.a11y.button(button, root=dialog))
        wait_for(lambda: not self.windows_named(SAVE_DIALOG), what="the save dialog to close")

    def progress_window(self, name):
        return self.a11y.window(f"{name} \u2013 Download")

    def status(self, window):
        labels = [self.a11y.text(label) for label in self.a11y.find_all(window, self.a11y.pyatspi.ROLE_LABEL)]
        return next((text for text in labels if text.startswith(("Done", "Failed", "Cancelled"))), labels[-1] if labels else "")

    def wait_for_status(self, window, start):
        return wait_for(lambda: (lambda s: s if s.startswith(start) else None)(self.status(window)),
                        timeout=30, what=f"the status '{start}…'")

    def stored(self):
        """What the run left in the home, the desktop's caches and the test's own set-up aside.
        GTK's file chooser creates the desktop's list of recent files when there is none; it may
        stay, but must list nothing of this run."""
        files = [f for f in self.home.files() if f != os.path.join(".config", "user-dirs.dirs")]
        recent = os.path.join(".local", "share", "recently-used.xbel")
        if recent in files:
            with open(os.path.join(self.home.path, recent)) as listed:
                self.assertNotIn("<bookmark ", listed.read(), "the desktop's recent files note a download")
            files.remove(recent)
        return files


class Asking(DownloadTest):
    def test_an_attachment_after_a_click_is_saved_where_accepted_with_its_exact_bytes(self):
        body = content(300_000)
        self.server.attachment("/file", body, pause=0.02, piece=32768)
        self.open_link_page("/file")
        self.click_in_page()
        dialog = self.save_dialog()
        self.assertEqual(self.a11y.text(self.name_field(dialog)), "report.pdf")
        self.assertEqual(os.listdir(self.downloads), [], "written before the user answered")

        self.answer(dialog, "Save")  # the folder proposed: the desktop's Downloads
        window = self.progress_window("report.pdf")
        self.assertRegex(self.wait_for_status(window, "Done"), r"^Done: 300\.0\skB saved\.$")
        with open(os.path.join(self.downloads, "report.pdf"), "rb") as saved:
            self.assertEqual(saved.read(), body)
        self.assertEqual(self.stored(), [os.path.join("Downloads", "report.pdf")])

    def test_cancel_writes_nothing_and_stops_the_transfer(self):
        self.server.attachment("/file", content(8 << 20), pause=0.02)
        self.open_link_page("/file")
        self.click_in_page()
        self.answer(self.save_dialog(), "Cancel")
        wait_for(lambda: all(t["ended"] for t in self.server.transfers("/file")), what="the transfer to end")
        self.assertTrue(self.server.transfers("/file")[0]["left"])
        self.assertEqual(self.stored(), [])
        self.assertEqual(self.a11y.window_names(), ["Tarnwick"])

    def test_a_page_that_starts_twenty_downloads_by_itself_gets_one_question(self):
        frames = "".join(f'<iframe src="/file{i}"></iframe>' for i in range(20))
        for i in range(20):
            self.server.attachment(f"/file{i}", content(4 << 20), name=f"file{i}.bin", pause=0.02)
        self.go(self.server.markup("/page", frames))
        dialog = self.save_dialog()
        stopped = lambda: sum(1 for i in range(20) for t in self.server.transfers(f"/file{i}")
                              if t["ended"] and t["left"])
        wait_for(lambda: stopped() == 19, timeout=60, what="nineteen transfers stopped")
        self.assertEqual(len(self.windows_named(SAVE_DIALOG)), 1)

        self.answer(dialog, "Cancel")
        wait_for(lambda: stopped() == 20, what="the last transfer stopped")
        time.sleep(1)
        self.assertEqual(self.windows_named(SAVE_DIALOG), [])
        self.assertEqual(self.stored(), [])

    def test_the_name_a_server_proposes_is_offered_as_a_plain_safe_name(self):
        cases = [  # Content-Disposition's file name, the name offered
            ("../x", "x"),
            ("../../.bashrc", "bashrc"),
            (".profile", "profile"),
            ("a/b", "b"),
            ("a\x01b\x1fc\x7fd.txt", "a_b_c_d.txt"),
            ("invoice\u202efdp.exe", "invoice_fdp.exe"),
            ("n" * 300 + ".pdf", "n" * 196 + ".pdf"),
            ("", "download"),
            ("...", "download"),
        ]
        for i, (proposed, offered) in enumerate(cases):
            with self.subTest(proposed=proposed[:40]):
                path = f"/get/{i}/"  # nothing to name the file after in the address either
                self.server.attachment(path, b"x" * 100, name=proposed)
                self.go(self.server.markup(f"/page{i}", f"<script>location.href = '{path}'</script>"))
                dialog = self.save_dialog()
                self.assertEqual(self.a11y.text(self.name_field(dialog)), offered)
                self.answer(dialog, "Cancel")
        self.assertEqual(self.stored(), [])

    def test_the_context_menus_download_item_asks_first(self):
        self.server.file("/notes.txt", b"some notes\n", [("Content-Type", "text/plain")])
        self.open_link_page("/notes.txt")
        self.click_in_page(button=3)
        item = wait_for(lambda: next((i for w in self.a11y.windows()
                                      for i in self.a11y.find_all(w, self.a11y.pyatspi.ROLE_MENU_ITEM,
                                                                  "Download Linked File")), None),
                        what="the context menu's download item")
        self.a11y.press(item)
        dialog = self.save_dialog()
        self.assertEqual(self.a11y.text(self.name_field(dialog)), "notes.txt")
        self.assertEqual(os.listdir(self.downloads), [])
        self.answer(dialog, "Cancel")
        self.assertEqual(self.stored(), [])


class Ending(DownloadTest):
    def start_slow_download(self, **sending):
        self.server.attachment("/file", content(8 << 20), piece=32768, pause=0.05, **sending)
        self.open_link_page("/file")
        self.click_in_page()
        self.answer(self.save_dialog(), "Save")
        return self.progress_window("report.pdf")

    def test_a_download_cut_off_by_the_server_fails_and_leaves_no_file(self):
        window = self.start_slow_download(cut=1 << 20)
        self.assertRegex(self.wait_for_status(window, "Failed"),
                         r"^Failed: the connection ended after 1\.0\sMB of 8\.4\sMB\.$")
        self.assertEqual(os.listdir(self.downloads), [])
        self.assertEqual(self.stored(), [])

    def test_exit_during_a_download_leaves_no_file(self):
        self.start_slow_download()
        wait_for(lambda: os.listdir(self.downloads), what="the download to arrive")
        self.display.close_window(self.window)
        # Closing asks first while a download runs (test_closing.py has the question's own tests).
        question = self.a11y.window("Question", timeout=20)
        self.a11y.press(self.a11y.button("Yes", root=question))
        self.assertEqual(self.browser.process.wait(15), 0)
        # The engine's network process removes what it was writing once the program is gone.
        wait_for(lambda: not os.listdir(self.downloads), timeout=10, what="the partial file to go")
        self.assertEqual(self.stored(), [])
        wait_for(lambda: self.server.transfers("/file")[0]["ended"], what="the transfer to end")
        self.assertTrue(self.server.transfers("/file")[0]["left"])


if __name__ == "__main__":
    unittest.main()
