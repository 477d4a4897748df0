"""The binary from the Debian package, unpacked anywhere and started with an empty home, opens on
its start page: nothing it needs lies outside the package (the binary and the web process
extension it finds beside it) and the packages it depends on."""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import BrowserCase, wait_for

GREEN, BLUE, RED = (0x00, 0x80, 0x00), (0x00, 0x00, 0xFF), (0xFF, 0x00, 0x00)


def the_package():
    arch = subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True, text=True).stdout.strip()
    found = glob.glob(os.path.join(os.environ["TARNWICK_DEB_DIR"], f"tarnwick_*_{arch}.deb"))
    if len(found) != 1:
        raise AssertionError(f"expected one package in {os.environ['TARNWICK_DEB_DIR']}, found {found}")
    return found[0]


class UnpackedPackage(BrowserCase):
    serves_pages = False
    accessible = False
    start_in_setup = False

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="tarnwick-deb-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        subprocess.run(["dpkg-deb", "-x", the_package(), self.root], check=True)
        super().setUp()

    def test_the_packaged_binary_alone_shows_the_start_page_and_exits_with_zero(self):
        self.start(binary=os.path.join(self.root, "usr", "bin", "tarnwick"))
        wait_for(lambda: all(self.display.count_colour(c) > 50 for c in (GREEN, BLUE, RED)), what="start page")
        # The icons travel inside the binary too, stripped as it is in the package.
        self.assertEqual(len(self.display.icons(self.window)), 5)
        # The web process extension comes with the package, and the binary finds it there: its
        # pages' process has it loaded.
        wait_for(lambda: any("libtarnwick-web.so" in self.mapped(pid) for pid in self.browser.web_processes()),
                 what="the web process extension in a web process")

        self.display.close_window(self.window)
        self.assertEqual(self.browser.wait(), 0)
        self.assertEqual(self.home.files(), [], "the browser stores nothing")

    @staticmethod
    def mapped(pid):
        try:
            with open(f"/proc/{pid}/maps") as maps:
                return maps.read()
        except OSError:  # gone, or not ours to read
            return ""


if __name__ == "__main__":
    unittest.main()
