"""Web pages for the browser from a server on loopback, in a thread of the test."""

import select
import socket
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


PAGE = """<!DOCTYPE html>
<html><head><title>{title}</title></head>
<body style="background: #{colour}"><script>localStorage.setItem("visited", location.href)</script>{script}</body></html>
"""


class PageServer:
    """A web server on loopback in a thread of the test: pages of one solid colour each, a log
    of every request's full address, and pages that never answer. Made the browser's proxy, it
    also receives what the browser asks of other hosts, which cannot be reached from a test."""

    def __init__(self):
        self.pages = {}         # address -> colour
        self.scripts = {}       # address -> a script the page runs
        self.markups = {}       # address -> a page's own markup, in place of a coloured page
        self.files = {}         # address -> (body, file name): attachments
        self.held = set()       # addresses never answered
        self.log = []           # every address asked for, in order
        self.times = []         # when each was asked for (time.monotonic())
        self.dropped = []       # held addresses whose client went away
        self.lock = threading.Lock()
        self.closing = threading.Event()
        server = self

        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                # A proxy is asked for the full address, a server for the path only.
                address = self.path if "://" in self.path else f"http://{self.headers['Host']}{self.path}"
                with server.lock:
                    server.log.append(address)
                    server.times.append(time.monotonic())
                if address in server.held:
                    server.wait_for_client_to_leave(self.connection)
                    with server.lock:
                        server.dropped.append(address)
                    self.close_connection = True
                    return
                if address in server.files:
                    body, name = server.files[address]
                    self.send_response(200)
                    self.send_header("Content-Type", "application/octet-stream")
                    self.send_header("Content-Disposition", f'attachment; filename="{name}"')
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                    return
                colour = server.pages.get(address)
                markup = server.markups.get(address)
                if colour is None and markup is None:
                    self.send_error(404)
                    return
                script = server.scripts.get(address)
                body = (markup or PAGE.format(title=address, colour=bytes(colour).hex(),
                                              script=f"<script>{script}</script>" if script else "")).encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                if script:
                    # Each visit of a page with a script of its own reaches the server.
                    self.send_header("Cache-Control", "no-store")
                # A lasting cookie: a browser that stores anything would write it down.
                self.send_header("Set-Cookie", "visited=1; Max-Age=86400; Path=/")
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.address = "http://127.0.0.1:%d" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path_or_url):
        return path_or_url if "://" in path_or_url else self.address + path_or_url

    def page(self, path_or_url, colour, script=None):
        """Serves a page of that background colour, running script if given (such a page is
        never taken from a cache); returns its address."""
        url = self.url(path_or_url)
        self.pages[url] = colour
        if script:
            self.scripts[url] = script
        return url

    def file(self, path_or_url, body, name):
        """Serves body as an attachment named name; returns its address."""
        url = self.url(path_or_url)
        self.files[url] = (body, name)
        return url

    def markup(self, path_or_url, html):
        """Serves the given markup; returns the page's address."""
        url = self.url(path_or_url)
        self.markups[url] = html
        return url

    def hold(self, path_or_url):
        """Answers requests for this address never; returns it."""
        url = self.url(path_or_url)
        self.held.add(url)
        return url

    def requests(self, url=None):
        with self.lock:
            return [u for u in self.log if url is None or u == url]

    def first_request_after(self, url, since):
        """When url was first asked for at or after the monotonic time since, or None."""
        with self.lock:
            return next((t for u, t in zip(self.log, self.times) if u == url and t >= since), None)

    def client_left(self, url):
        with self.lock:
            return url in self.dropped

    def wait_for_client_to_leave(self, connection):
        while not self.closing.is_set():
            if select.select([connection], [], [], 0.1)[0]:
                try:
                    if not connection.recv(1, socket.MSG_PEEK):
                        return
                except OSError:
                    return

    def close(self):
        self.closing.set()
        self.httpd.shutdown()
        self.httpd.server_close()
