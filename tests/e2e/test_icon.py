"""The real binary's window carries the program's icon in every size, straight from the binary."""

import unittest

from harness import Browser, Display, Home, wait_for

SIZES = (16, 24, 32, 48, 256)


class WindowIcon(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.home = Home()
        self.addCleanup(self.display.close)
        self.addCleanup(self.home.remove)

    def test_the_window_offers_every_size_of_the_icon_with_its_transparency(self):
        browser = Browser(self.display, self.home)
        self.addCleanup(browser.kill_leftovers)
        window = browser.window("Tarnwick")
        icons = wait_for(lambda: self.display.icons(window), what="_NET_WM_ICON")
        self.assertEqual([(w, h) for w, h, _ in icons], [(s, s) for s in SIZES])
        for width, _, translucent in icons:
            self.assertTrue(translucent, f"the {width}px icon lost its transparency")

        self.display.close_window(window)
        self.assertEqual(browser.wait(), 0)


if __name__ == "__main__":
    unittest.main()
