"""The pages a user meets where a page cannot be loaded, with the real binary, in a network of
the test's own (harness/network.py): a port where nothing listens, a name no server has, a
server that never accepts the connection, a redirect loop, a connection reset, words typed in
place of an address, and addresses of kinds a browser cannot show. Each page says what happened
in words of its own, read as a screen reader reads the page; Reload tries again.

Needs root (a network namespace); skipped, with the reason, where it is not allowed."""

import shutil
import socket
import tempfile
import unittest

from harness import BrowserCase, wait_for
from harness.faultyserver import REPORT, FaultyServer
from harness import namespaces
from harness.network import DnsServer, UnansweredListener


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class ErrorPages(BrowserCase):
    serves_pages = False  # the faulty server's, inside the namespace
    start_in_setup = False

    @classmethod
    def setUpClass(cls):
        reason = namespaces.unavailable_reason()
        if reason:
            raise unittest.SkipTest(reason)

    def setUp(self):
        # The X server first, outside the namespace: the browser reaches it by its socket file.
        super().setUp()
        scratch = tempfile.mkdtemp(prefix="tarnwick-errors-")
        self.addCleanup(shutil.rmtree, scratch, True)
        try:
            namespaces.isolate(scratch, syn_retries=1)
        except OSError as error:
            self.skipTest(str(error))
        self.dns = DnsServer()
        self.addCleanup(self.dns.close)
        self.server = FaultyServer()
        self.addCleanup(self.server.close)
        self.unanswered = UnansweredListener()
        self.addCleanup(self.unanswered.close)
        self.start()
        self.pyatspi = self.a11y.pyatspi

    def in_page(self, found):
        """What found (a function of a node) finds in the page, walking the tree as a screen
        reader does. The walk starts again where the page's objects go away under it, as they
        do while the page before is replaced."""
        from gi.repository import GLib

        def walk(node):
            for i in range(max(node.childCount, 0)):
                child = node.getChildAtIndex(i)
                if child is None:
                    continue
                result = found(child) or walk(child)
                if result:
                    return result
            return None

        def look():
            self.assertIsNone(self.browser.process.poll(), "the browser has ended")
            try:
                return walk(self.a11y.main_window())
            except GLib.GError:
                return None
        return look

    def heading(self, title):
        wait_for(self.in_page(lambda n: n.getRole() == self.pyatspi.ROLE_HEADING and n.name == title), timeout=30,
                 what=f"the heading '{title}'")

    def page_text(self, title):
        """The text of the paragraphs of the page titled title, as a screen reader reads them."""
        def paragraphs(node):
            if node.getRole() != self.pyatspi.ROLE_DOCUMENT_WEB or node.name != title:
                return None
            texts = []

            def collect(node):
                for i in range(max(node.childCount, 0)):
                    child = node.getChildAtIndex(i)
                    if child is not None:
                        if child.getRole() == self.pyatspi.ROLE_PARAGRAPH:
                            texts.append(self.a11y.text(child))
                        collect(child)
            collect(node)
            return "\n".join(texts)
        return wait_for(self.in_page(paragraphs), what=f"the text of '{title}'")

    def test_each_failure_gets_a_page_saying_what_happened(self):
        refused = free_port()
        rows = [  # what is typed, the page's heading, words the page must hold
            (f"http://127.0.0.1:{refused}/", "Connection refused", "127.0.0.1"),
            ("http://nowhere.test/", "Server not found", "nowhere.test"),
            (f"http://127.0.0.1:{self.unanswered.port}/", "The connection timed out", "127.0.0.1"),
            (self.server.url("/loop"), "This page redirects in a loop", "127.0.0.1"),
            ("ftp://files.example/", "This address cannot be shown", "ftp://files.example/"),
            (self.server.url("/reset"), "The connection was cut off", "127.0.0.1"),
            ("python tutorial", "This is not a web address", "python tutorial"),
            ("about:nothing", "This address cannot be shown", "about:nothing"),
        ]
        for typed, title, named in rows:
            with self.subTest(typed=typed):
                self.go(typed)
                self.heading(title)
                self.assertIn(named, self.page_text(title))
        # Nobody heard the words: no name looked up holds them.
        self.assertFalse([name for name in self.dns.queries if "python" in name or "tutorial" in name],
                         self.dns.queries)

        # Reload tries again: the refused port has a server now.
        self.go(f"http://127.0.0.1:{refused}/")
        self.heading("Connection refused")
        late_server = FaultyServer(port=refused)
        self.addCleanup(late_server.close)
        late_server.markup("/", f"<!DOCTYPE html><title>up</title><h1>Up now</h1>{REPORT}")
        self.press("Reload")
        self.heading("Up now")


if __name__ == "__main__":
    unittest.main()
