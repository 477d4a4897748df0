"""The real binary opens on its start page and ends cleanly."""

import os
import subprocess
import unittest

from harness import BINARY, BrowserCase, wait_for

GREEN, BLUE, RED = (0x00, 0x80, 0x00), (0x00, 0x00, 0xFF), (0xFF, 0x00, 0x00)


class StartUp(BrowserCase):
    serves_pages = False
    accessible = False
    start_in_setup = False

    def test_window_shows_the_start_page_and_closing_it_exits_with_zero(self):
        self.start()
        # The three coloured lines of the start page are painted.
        wait_for(lambda: all(self.display.count_colour(c) > 50 for c in (GREEN, BLUE, RED)), what="start page")

        self.display.close_window(self.window)
        self.assertEqual(self.browser.wait(), 0)
        self.assertEqual(self.home.files(), [], "the browser stores nothing")

    def test_without_a_display_the_error_goes_to_standard_error_and_the_exit_code_is_zero(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["HOME"] = self.new_home().path
        result = subprocess.run([BINARY], env=env, capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 0)
        self.assertIn("Cannot open the display.", result.stderr)


if __name__ == "__main__":
    unittest.main()
