"""Privacy within a session, through the real binary on real sockets: trackers blocked from the
first page on, tracking parameters dropped and Global Privacy Control sent (the web process
extension, found where the build puts it), a site's cookies kept from its frames under other
sites, and http addresses tried over https first, falling back to http where the host has no
https: at once where port 443 refuses, after WebKit's 3 seconds where it never answers.

The browser runs in namespaces of the test's own (harness/namespaces.py): every name resolves,
from the hosts file, to an address on loopback; a server answers http on port 80 of every
address and https on 127.0.0.1:443, with the test certificate (tests/support/certs/names.pem),
which stands in for the system's list of authorities; 127.0.0.3:443 refuses, and 127.0.0.4:443
accepts and never says a word. Needs root; skipped, with the reason, without."""

import os
import shutil
import socket
import ssl
import tempfile
import threading
import unittest
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

from harness import Browser, Display, Home, wait_for
from harness import namespaces

CERTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "certs")
HOSTS = {"a.test": "127.0.0.1", "b.test": "127.0.0.1", "sb.scorecardresearch.com": "127.0.0.1",
         "nohttps.test": "127.0.0.3", "stalltls.test": "127.0.0.4"}

PAGES = {
    # A page with a tracker of the shipped list (EasyPrivacy: ||scorecardresearch.com^$third-party).
    ("a.test", "/tracked"): ("", """<script src="https://sb.scorecardresearch.com/beacon.js"></script>
<img src="https://sb.scorecardresearch.com/p?c1=2">
<script>fetch("/report?" + new URLSearchParams({tracker: typeof window.COMSCORE, own: "ran"}))</script>"""),
    ("sb.scorecardresearch.com", "/beacon.js"): ("", "window.COMSCORE = {};"),
    ("a.test", "/landing"): ("", "<p>landing</p>"),
    ("b.test", "/set"): ("http=1; SameSite=None; Secure; Max-Age=600", "<p>set</p>"),
    ("b.test", "/read"): ("", "<p>read</p>"),
    ("a.test", "/top"): ("", '<iframe src="https://b.test/read"></iframe>'),
    ("b.test", "/page"): ("", "<p>b.test</p>"),
    ("nohttps.test", "/page"): ("", "<p>nohttps.test</p>"),
    ("stalltls.test", "/page"): ("", "<p>stalltls.test</p>"),
}


class Servers:
    """http on port 80 of every address, https on 127.0.0.1:443, with a log of every request as
    (scheme, host, path with query, headers)."""

    def __init__(self):
        self.log = []
        self.lock = threading.Lock()
        servers = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                scheme = "https" if isinstance(self.connection, ssl.SSLSocket) else "http"
                host = (self.headers["Host"] or "").split(":")[0]
                with servers.lock:
                    servers.log.append((scheme, host, self.path, dict(self.headers)))
                cookie, body = PAGES.get((host, urlsplit(self.path).path), ("", None))
                if body is None:
                    body = ""
                    self.send_response(404)
                else:
                    self.send_response(200)
                kind = "text/javascript" if self.path.endswith(".js") else "text/html; charset=utf-8"
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body.encode())))
                if cookie:
                    self.send_header("Set-Cookie", cookie)
                self.end_headers()
                self.wfile.write(body.encode())

            def log_message(self, *args):
                pass

        class Server(ThreadingHTTPServer):
            daemon_threads = True

        self.plain = Server(("0.0.0.0", 80), Handler)
        self.secure = Server(("127.0.0.1", 443), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(CERTS, "names.pem"), os.path.join(CERTS, "names.key"))
        self.secure.socket = context.wrap_socket(self.secure.socket, server_side=True)
        # Accepts and never answers: an https that is not there, for WebKit's timer to find out.
        self.silent = socket.create_server(("127.0.0.4", 443))
        for server in (self.plain, self.secure):
            threading.Thread(target=server.serve_forever, daemon=True).start()

    def requests(self, scheme=None, host=None, path=None):
        with self.lock:
            return [entry for entry in self.log if (scheme is None or entry[0] == scheme)
                    and (host is None or entry[1] == host) and (path is None or entry[2].startswith(path))]

    def close(self):
        for server in (self.plain, self.secure):
            server.shutdown()
            server.server_close()
        self.silent.close()


class PrivacyWithinASession(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reason = namespaces.unavailable_reason()
        if reason:
            raise unittest.SkipTest(reason)

    def setUp(self):
        # The X server first, outside the namespaces: its socket is a file the browser reaches.
        self.display = Display()
        self.addCleanup(self.display.close)
        self.scratch = tempfile.mkdtemp(prefix="tarnwick-privacy-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        runtime = os.path.join(self.scratch, "runtime")
        os.mkdir(runtime, 0o700)
        try:
            namespaces.isolate(self.scratch, HOSTS, authority=os.path.join(CERTS, "names.pem"))
            namespaces.tmpfs(runtime)  # the session's folder is in memory, as on a desktop
        except OSError as error:
            self.skipTest(f"cannot make namespaces here: {error}")
        self.servers = Servers()
        self.addCleanup(self.servers.close)
        self.home = Home(runtime=runtime)
        self.addCleanup(self.home.remove)

    def test_a_session_is_private_within_itself(self):
        browser = Browser(self.display, self.home, output_dir=self.scratch)
        self.addCleanup(browser.kill_leftovers)
        window = browser.window()
        requests = self.servers.requests

        with self.subTest("a tracker is never asked for, from the first page on, and the page works"):
            # Typed as soon as the window shows, before the tracker filter may be in place.
            self.go(window, "https://a.test/tracked")
            report = wait_for(lambda: requests("https", "a.test", "/report"), what="the page's report")
            self.assertEqual(parse_qs(urlsplit(report[0][2]).query), {"tracker": ["undefined"], "own": ["ran"]})
            self.assertEqual(requests(host="sb.scorecardresearch.com"), [])

        with self.subTest("tracking parameters are dropped, Global Privacy Control sent"):
            self.go(window, "https://a.test/landing?fbclid=1&a=2&gclid=3#frag")
            landing = wait_for(lambda: requests("https", "a.test", "/landing"), what="the landing page")
            self.assertEqual(landing[0][2], "/landing?a=2")
            self.assertEqual(landing[0][3].get("Sec-GPC"), "1")

        with self.subTest("a site's cookie is not sent to its frame under another site"):
            self.go(window, "https://b.test/set")
            wait_for(lambda: requests("https", "b.test", "/set"), what="the cookie set")
            self.go(window, "https://b.test/read")
            first_party = wait_for(lambda: requests("https", "b.test", "/read"), what="b.test read as itself")
            self.assertEqual(first_party[0][3].get("Cookie"), "http=1")  # it was kept
            self.go(window, "https://a.test/top")
            framed = wait_for(lambda: requests("https", "b.test", "/read")[1:], what="b.test framed by a.test")
            self.assertIsNone(framed[0][3].get("Cookie"))

        with self.subTest("an http address goes over https where the host has it"):
            self.go(window, "http://b.test/page")
            wait_for(lambda: requests("https", "b.test", "/page"), what="b.test's page over https")
            self.assertEqual(requests("http", "b.test"), [])

        with self.subTest("where port 443 refuses, over http at once"):
            self.go(window, "http://nohttps.test/page")
            wait_for(lambda: requests("http", "nohttps.test", "/page"), what="nohttps.test's page over http")

        with self.subTest("where port 443 never answers, over http once WebKit gives up"):
            self.go(window, "http://stalltls.test/page")
            wait_for(lambda: requests("http", "stalltls.test", "/page"), timeout=30,
                     what="stalltls.test's page over http")

        self.display.close_window(window)
        code = browser.process.wait(30)
        print("\nThe browser's output:\n" + browser.log())
        self.assertEqual(code, 0)

    def go(self, window, url):
        self.display.type_address(window, url)


if __name__ == "__main__":
    unittest.main()
