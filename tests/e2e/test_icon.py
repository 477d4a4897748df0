"""The real binary's window carries the program's icon in every size, straight from the binary."""

import unittest

from harness import BrowserCase, wait_for

SIZES = (16, 24, 32, 48, 256)


class WindowIcon(BrowserCase):
    serves_pages = False
    accessible = False

    def test_the_window_offers_every_size_of_the_icon_with_its_transparency(self):
        icons = wait_for(lambda: self.display.icons(self.window), what="_NET_WM_ICON")
        self.assertEqual([(w, h) for w, h, _ in icons], [(s, s) for s in SIZES])
        for width, _, translucent in icons:
            self.assertTrue(translucent, f"the {width}px icon lost its transparency")

        self.display.close_window(self.window)
        self.assertEqual(self.browser.wait(), 0)


if __name__ == "__main__":
    unittest.main()
