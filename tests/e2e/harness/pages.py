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


def wait_for_client_to_leave(connection, closing):
    """Holds a connection open until the browser closes it, or closing (an Event) is set."""
    while not closing.is_set():
        if select.select([connection], [], [], 0.1)[0]:
            try:
                if not connection.recv(1, socket.MSG_PEEK):
                    return
            except OSError:
                return

class File:
    """A response sent as given: its headers (name, value), its body in pieces of piece bytes with
    pause seconds after each, cut off after cut bytes if given (the announced length stays)."""

    def __init__(self, headers, body, piece=65536, pause=0.0, cut=None):
        self.headers, self.body, self.piece, self.pause, self.cut = headers, body, piece, pause, cut


class PageServer:
    """A web server on loopback in a thread of the test: pages of one solid colour each or of
    markup of their own, files sent at the pace the test sets (each transfer recorded), a log of
    every request's full address, and pages that never answer. Made the browser's proxy, it also
    receives what the browser asks of other hosts, which cannot be reached from a test."""

    def __init__(self):
        self.pages = {}         # address -> colour
        self.scripts = {}       # address -> a script the page runs
        self.markups = {}       # address -> a page's own markup, in place of a coloured page
        self.files = {}         # address -> File
        self.held = set()       # addresses never answered
        self.log = []           # every address asked for, in order
        self.times = []         # when each was asked for (time.monotonic())
        self.dropped = []       # held addresses whose client went away
        self.transfer_log = []  # one dict a file's transfer: address, sent (bytes of the body), left, ended
        self.post_log = []      # every form sent: (address, body), in order
        self.lock = threading.Lock()
        self.closing = threading.Event()
        server = self

        class Handler(BaseHTTPRequestHandler):
            def do_CONNECT(self):
                # No https behind the proxy: the tunnel closes at once, as a host with nothing on
                # port 443 refuses, so that the browser's https first goes to http without delay.
                self.close_connection = True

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
                elif address in server.files:
                    server.send_file(self, address)
                elif address in server.pages or address in server.markups:
                    server.send_page(self, address)
                else:
                    self.send_error(404)

            def do_POST(self):
                # A form sent: noted with what it held, and answered as a GET of its address.
                address = self.path if "://" in self.path else f"http://{self.headers['Host']}{self.path}"
                body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode(errors="replace")
                with server.lock:
                    server.post_log.append((address, body))
                if address in server.pages or address in server.markups:
                    server.send_page(self, address)
                else:
                    self.send_error(404)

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

    def markup(self, path_or_url, html):
        """Serves the given markup; returns the page's address."""
        url = self.url(path_or_url)
        self.markups[url] = html
        return url

    def file(self, path_or_url, body, headers, **sending):
        """Serves body with the given headers (name, value), sent as File's arguments say;
        returns its address."""
        url = self.url(path_or_url)
        self.files[url] = File(headers, body, **sending)
        return url

    def attachment(self, path_or_url, body, name="report.pdf", **sending):
        """Serves body as an attachment named name (see file); returns its address."""
        return self.file(path_or_url, body, [("Content-Type", "application/octet-stream"),
                                             ("Content-Disposition", f'attachment; filename="{name}"')], **sending)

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

    def posts(self, path_or_url):
        """The forms sent to an address so far, in order: what each held."""
        url = self.url(path_or_url)
        with self.lock:
            return [body for address, body in self.post_log if address == url]

    def client_left(self, url):
        with self.lock:
            return url in self.dropped

    def transfers(self, path_or_url):
        """The transfers of a file so far, in order, each a dict: sent (bytes of the body), left
        (the browser left before the end), ended."""
        url = self.url(path_or_url)
        with self.lock:
            return [transfer for transfer in self.transfer_log if transfer["address"] == url]

    def send_page(self, request, address):
        script = self.scripts.get(address)
        if address in self.markups:
            body = self.markups[address].encode()
        else:
            body = PAGE.format(title=address, colour=bytes(self.pages[address]).hex(),
                               script=f"<script>{script}</script>" if script else "").encode()
        request.send_response(200)
        request.send_header("Content-Type", "text/html; charset=utf-8")
        request.send_header("Content-Length", str(len(body)))
        if script:
            # Each visit of a page with a script of its own reaches the server.
            request.send_header("Cache-Control", "no-store")
        # A lasting cookie: a browser that stores anything would write it down.
        request.send_header("Set-Cookie", "visited=1; Max-Age=86400; Path=/")
        request.end_headers()
        request.wfile.write(body)

    def send_file(self, request, address):
        file = self.files[address]
        transfer = {"address": address, "sent": 0, "left": False, "ended": False}
        with self.lock:
            self.transfer_log.append(transfer)
        try:
            request.send_response(200)
            for name, value in file.headers:
                # Header values go out as the bytes given: names in UTF-8, controls and all.
                request._headers_buffer.append(f"{name}: ".encode() + value.encode() + b"\r\n")
            request.send_header("Content-Length", str(len(file.body)))
            request.send_header("Connection", "close")
            request.end_headers()
            end = len(file.body) if file.cut is None else file.cut
            for start in range(0, end, file.piece):
                request.wfile.write(file.body[start:min(end, start + file.piece)])
                request.wfile.flush()
                transfer["sent"] = min(end, start + file.piece)
                if file.pause:
                    time.sleep(file.pause)
            request.close_connection = True
        except (BrokenPipeError, ConnectionResetError):
            transfer["left"] = True
        finally:
            transfer["ended"] = True

    def wait_for_client_to_leave(self, connection):
        wait_for_client_to_leave(connection, self.closing)

    def close(self):
        self.closing.set()
        self.httpd.shutdown()
        self.httpd.server_close()
