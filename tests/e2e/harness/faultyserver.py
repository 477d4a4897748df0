"""A web server on loopback whose pages behave as servers do on a bad day: one answers late, one
never, one redirects in a loop, one resets the connection; the others are markup of the test's
own, which can report what the page sees to /report?<what>=<value>."""

import socket
import struct
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

from .pages import wait_for_client_to_leave

# A script for pages that report: report('key', 'x') asks for /report?key=x.
REPORT = "<script>function report(what, value) { fetch('/report?' + what + '=' + encodeURIComponent(value)); }</script>"


class FaultyServer:
    """Serves markup at the paths given (markup()), and at fixed paths:
    /late        answers after LATE seconds;
    /silent      accepts the request and never answers (until the browser goes away);
    /redirect    redirects to /landing;
    /loop        redirects to itself;
    /reset       resets the connection without an answer.
    Every request's path is logged, in order."""

    LATE = 6.0

    def __init__(self, port=0):
        self.markups = {}
        self.log = []
        self.lock = threading.Lock()
        self.closing = threading.Event()
        server = self

        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                with server.lock:
                    server.log.append(self.path)
                path = urlsplit(self.path).path
                if path == "/report":
                    self.answer(204, b"")
                elif path == "/late":
                    time.sleep(server.LATE)
                    self.answer(200, server.markups.get(path, "<p>late</p>").encode())
                elif path == "/silent":
                    server.wait_for_client_to_leave(self.connection)
                    self.close_connection = True
                elif path in ("/redirect", "/loop"):
                    self.send_response(302)
                    self.send_header("Location", "/landing" if path == "/redirect" else "/loop")
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                elif path == "/reset":
                    self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                    self.connection.close()
                    self.close_connection = True
                elif path in server.markups:
                    self.answer(200, server.markups[path].encode())
                else:
                    self.answer(404, b"<p>not here</p>")

            def answer(self, status, body):
                self.send_response(status)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.address = f"http://127.0.0.1:{self.port}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def url(self, path):
        return self.address + path

    def markup(self, path, html):
        """Serves html at path; returns its address."""
        self.markups[path] = html
        return self.url(path)

    def requests(self, path=None):
        with self.lock:
            return [p for p in self.log if path is None or urlsplit(p).path == path]

    def reports(self, what):
        """The values pages have reported of one kind, in order."""
        return [value for p in self.requests("/report") for value in parse_qs(urlsplit(p).query).get(what, [])]

    def wait_for_client_to_leave(self, connection):
        wait_for_client_to_leave(connection, self.closing)

    def close(self):
        self.closing.set()
        self.httpd.shutdown()
        self.httpd.server_close()
