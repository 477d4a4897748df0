"""Printing leaves no trace, in the real binary: Ctrl+P's print box, printing to a file,
proposes the page's title in the Downloads folder, and the file printed is not noted in the
desktop's list of recent files. The box is GTK's own, driven through AT-SPI as a screen reader
drives it."""

import os
import tempfile
import time
import unittest

from harness import BrowserCase, wait_for

SKY = (0x60, 0x90, 0xE0)
TITLE = "Order 42: tea / cakes"
FILE_NAME = "Order 42_ tea _ cakes.pdf"  # as a download's name is made safe


class PrintToFile(BrowserCase):
    def new_home(self, runtime=None):
        home = super().new_home(runtime)
        self.downloads = home.make_downloads_folder()
        return home

    def start(self, home=None, **browser_args):
        # Started in a folder of its own: GTK's own proposal is a file in the working folder.
        self.started_in = tempfile.mkdtemp(prefix="tarnwick-cwd-")
        self.addCleanup(lambda: os.rmdir(self.started_in) if not os.listdir(self.started_in) else None)
        super().start(home, working_dir=self.started_in, **browser_args)

    def test_print_to_file_proposes_the_title_in_downloads_and_notes_nothing_in_recent_files(self):
        self.go(self.server.markup("/order", f"<title>{TITLE}</title><body style='background:#6090e0'>tea</body>"))
        self.shows(SKY)
        self.display.key(self.window, "ctrl+p")
        box = self.a11y.window("Print", timeout=30)
        printer = next(c for c in self.a11y.find_all(box, self.a11y.pyatspi.ROLE_TABLE_CELL) if c.name == "Print to File")
        self.click_at(*self.a11y.centre(printer))
        file_button = wait_for(lambda: next((b for b in self.a11y.find_all(box, self.a11y.pyatspi.ROLE_PUSH_BUTTON)
                                             if b.name.endswith(".pdf")), None), what="the file proposed")
        # The box shows the path from the home, cut at the start where it is long; the folder is
        # checked by where the file lands.
        self.assertTrue(file_button.name.endswith("/" + FILE_NAME), file_button.name)

        self.a11y.press(self.a11y.button("Print", root=box))
        printed = os.path.join(self.downloads, FILE_NAME)
        wait_for(lambda: os.path.exists(printed) and os.path.getsize(printed) > 0, timeout=30, what="the file printed")
        with open(printed, "rb") as pdf:
            self.assertEqual(pdf.read(5), b"%PDF-")
        time.sleep(3)  # GTK notes the file a moment after the job, and writes the list a moment later
        recent = os.path.join(self.home.path, ".local", "share", "recently-used.xbel")
        if os.path.exists(recent):
            with open(recent) as listed:
                self.assertNotIn("<bookmark ", listed.read(), "the desktop's recent files note the file printed")
        self.assertEqual(os.listdir(self.started_in), [])
        self.assertIsNone(self.browser.process.poll())


if __name__ == "__main__":
    unittest.main()
