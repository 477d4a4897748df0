"""Driving the real Tarnwick binary as a user would: on an X display of its own, with an empty
home, looking at the screen and sending real input through the X server."""

import os
import re
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import warnings
from collections import Counter
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from Xlib import X, display as xdisplay, protocol

BINARY = os.environ.get("TARNWICK_BINARY", "build/tarnwick")


def wait_for(predicate, timeout=20.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError(f"timed out waiting for {what}")


class Display:
    """A fresh Xvfb; nothing else runs on it."""

    def __init__(self, size="1280x1024x24"):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            self.name = ":" + pipe.readline().strip()
        self.x = xdisplay.Display(self.name)

    def close(self):
        self.x.close()
        self.process.terminate()
        self.process.wait()

    def windows_named(self, title):
        found = []

        def walk(window):
            try:
                if window.get_wm_name() == title:
                    found.append(window)
                for child in window.query_tree().children:
                    walk(child)
            except Exception:  # a window may vanish while we look
                pass

        walk(self.x.screen().root)
        return found

    def screenshot(self, window=None):
        """The screen, or only the given window (quicker to take and to look through)."""
        which = hex(window.id) if window else "root"
        return Image.from_ppm(subprocess.run(["import", "-display", self.name, "-window", which, "-depth", "8", "ppm:-"],
                                             check=True, capture_output=True, timeout=60).stdout)

    def count_colour(self, rgb, window=None):
        return self.screenshot(window).count(rgb)

    # Real input through the XTEST extension, as a user's keyboard and mouse give it. There is no
    # window manager: a window gets the keyboard only when we give it the focus.
    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env={**os.environ, "DISPLAY": self.name},
                       check=True, timeout=60)

    def click(self, x, y, button=1):
        # Without --sync: waiting for the pointer to arrive where it already is never ends.
        self.xdotool("mousemove", x, y, "click", button)

    def type_text(self, window, text):
        self.xdotool("windowfocus", "--sync", window.id)
        self.xdotool("type", "--delay", 20, text)

    def key(self, window, *keys):
        self.xdotool("windowfocus", "--sync", window.id)
        self.xdotool("key", *keys)

    def icons(self, window):
        """The images of the window's _NET_WM_ICON in order, each as (width, height, whether
        some of its pixels are not fully opaque)."""
        prop = window.get_full_property(self.x.intern_atom("_NET_WM_ICON"), X.AnyPropertyType)
        values = list(prop.value) if prop else []
        found, i = [], 0
        while i + 2 <= len(values):
            width, height = values[i], values[i + 1]
            pixels = values[i + 2:i + 2 + width * height]
            found.append((width, height, any((p >> 24) & 0xFF != 0xFF for p in pixels)))
            i += 2 + width * height
        return found

    def close_window(self, window):
        """What a window manager's close button does: WM_DELETE_WINDOW."""
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.x.flush()


class Home:
    """An empty home and XDG directories for one run; tells what the program left there."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="tarnwick-home-")
        # The runtime directory is volatile (a tmpfs emptied at logout), not storage: it lies
        # outside the home, as on a desktop. WebKit's sandbox keeps its bookkeeping there.
        self.runtime = tempfile.mkdtemp(prefix="tarnwick-runtime-")

    def environment(self):
        return {
            "HOME": self.path,
            "XDG_CONFIG_HOME": os.path.join(self.path, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.path, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.path, ".local", "share"),
            "XDG_STATE_HOME": os.path.join(self.path, ".local", "state"),
            "XDG_RUNTIME_DIR": self.runtime,
        }

    # Caches that belong to the desktop's libraries, not to the browser, and hold no browsing
    # data: the GL driver's shader cache (any GL program writes it) and GStreamer's list of its
    # plugins (any program that asks GStreamer what it can play writes it).
    DESKTOP_CACHES = (os.path.join(".cache", "mesa_shader_cache") + os.sep,
                      os.path.join(".cache", "gstreamer-1.0") + os.sep)

    def files(self):
        """Every file left in the home, but the desktop's caches."""
        found = []
        for root, _, names in os.walk(self.path):
            for name in names:
                path = os.path.relpath(os.path.join(root, name), self.path)
                if not path.startswith(self.DESKTOP_CACHES):
                    found.append(path)
        return sorted(found)

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)
        shutil.rmtree(self.runtime, ignore_errors=True)


class Browser:
    """The real binary (the build's, unless another is named), started on a display with a home
    of its own."""

    PROXY_VARIABLES = ("http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "no_proxy")

    def __init__(self, display, home, extra_env=None, accessible=False, proxy=None, binary=BINARY):
        """accessible: the browser joins the session bus of the test (run it under dbus-run-session)
        and shows its widgets to AT-SPI. proxy: the address of the HTTP proxy it must use for
        every web address; without one it uses none, whatever the test's environment says."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("XDG_") and k.lower() not in self.PROXY_VARIABLES}
        env.update(home.environment())
        os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
        env.update({"DISPLAY": display.name, "GSETTINGS_BACKEND": "memory"})
        if accessible:
            if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
                raise RuntimeError("AT-SPI needs a session bus: run the test under dbus-run-session")
            env.pop("NO_AT_BRIDGE", None)
        else:
            env.update({"DBUS_SESSION_BUS_ADDRESS": "disabled:", "NO_AT_BRIDGE": "1"})
        if proxy:
            # GIO's libproxy resolver reads the environment; the GNOME one, chosen on a GNOME
            # desktop, would read the (empty) in-memory settings and ignore it.
            env.update({"http_proxy": proxy, "GIO_USE_PROXY_RESOLVER": "libproxy"})
        env.update(extra_env or {})
        self.display = display
        # A file, not a pipe: nobody reads the output while the browser runs, and a full pipe
        # would stop it.
        self.output = tempfile.TemporaryFile()
        self.process = subprocess.Popen([binary], env=env, stdout=self.output, stderr=subprocess.STDOUT,
                                        start_new_session=True)

    def processes(self):
        """The browser and every process below it (WebKit's, the sandbox's), as {pid: command}."""
        tree = descendants(self.process.pid)
        if alive(self.process.pid):
            tree[self.process.pid] = "browser"
        return tree

    def web_processes(self):
        """WebKit's web processes of this browser, with the sandbox processes around them."""
        return {pid for pid, command in self.processes().items() if "WebKitWebProcess" in command}

    def memory_mib(self):
        """The proportional memory of the whole tree: the browser, WebKit's processes, the sandbox."""
        return sum(pss_kib(pid) for pid in self.processes()) / 1024

    def window(self, title="Tarnwick"):
        return wait_for(lambda: (self.display.windows_named(title) or [None])[0], what=f"window '{title}'")

    def wait(self, timeout=15):
        try:
            code = self.process.wait(timeout)
        finally:
            self.kill_leftovers()
        return code

    def kill_leftovers(self):
        # The web and network processes share the browser's session: none may outlive a test.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        if self.process.poll() is None:
            self.process.wait()
        self.output.close()


def descendants(pid):
    """The live processes below pid, as {pid: command line}."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            if fields[0] == "Z":
                continue
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                command = cmdline.read().replace(b"\0", b" ").decode(errors="replace")
        except OSError:  # gone meanwhile
            continue
        children.setdefault(int(fields[1]), []).append((int(entry), command))
    found, todo = {}, [pid]
    while todo:
        for child, command in children.get(todo.pop(), []):
            found[child] = command
            todo.append(child)
    return found


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def pss_kib(pid):
    """The proportional set size of a process (its share of the memory it maps), or 0 if gone."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def mem_available_mib():
    with open("/proc/meminfo") as meminfo:
        for line in meminfo:
            if line.startswith("MemAvailable:"):
                return int(line.split()[1]) // 1024
    return 0


class Image:
    """RGB pixels, 8 bits a channel."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @classmethod
    def from_ppm(cls, ppm):
        # A binary PPM as ImageMagick writes it: "P6\n<width> <height>\n255\n" and the pixels,
        # which begin right after the one white space that ends the header.
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        assert header, "not an 8-bit PPM"
        return cls(int(header[1]), int(header[2]), ppm[header.end():])

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def count(self, rgb):
        return sum(1 for m in re.finditer(re.escape(bytes(rgb)), self.data) if m.start() % 3 == 0)

    def bounds(self, wanted, box=None):
        """The smallest (left, top, right, bottom) box, right and bottom exclusive, holding every
        pixel of box (all of the image by default) for which wanted(rgb) is true; None if none is."""
        left, top, right, bottom = box or (0, 0, self.width, self.height)
        xs, ys = [], []
        for y in range(top, bottom):
            for x in range(left, right):
                if wanted(self.pixel(x, y)):
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None

    def crop(self, box):
        left, top, right, bottom = box
        rows = [self.data[3 * (y * self.width + left):3 * (y * self.width + right)] for y in range(top, bottom)]
        return Image(right - left, bottom - top, b"".join(rows))

    def luminance(self, x, y):
        r, g, b = self.pixel(x, y)
        return (r + g + b) / 3

    def ink(self):
        """Where text is drawn: pixels nearer the darkest than the most common shade, as a set of
        (x, y) from the top left of the ink's own bounding box."""
        shades = [self.luminance(x, y) for y in range(self.height) for x in range(self.width)]
        paper = Counter(shades).most_common(1)[0][0]
        cut = (paper + min(shades)) / 2
        dots = {(i % self.width, i // self.width) for i, shade in enumerate(shades) if shade < cut}
        if not dots:
            return dots
        left, top = min(x for x, _ in dots), min(y for _, y in dots)
        return {(x - left, y - top) for x, y in dots}


def text_likeness(shown, text, font):
    """How alike the ink of an image of one line of text is to the same text drawn by Pango in
    the given font: the share of ink the two have in common (1.0: the same pixels). Letters
    drawn as empty boxes, in another font or another order come out far below a true match."""
    drawn = render_text(text, font).ink()
    ink = shown.ink()
    return len(ink & drawn) / len(ink | drawn) if ink or drawn else 1.0


def render_text(text, font):
    # GTK on a bare X server draws text at 96 dpi with medium hinting and grey antialiasing.
    with tempfile.TemporaryDirectory() as work:
        png = os.path.join(work, "text.png")
        subprocess.run(["pango-view", "--no-display", f"--font={font}", "--dpi=96", "--hinting=medium",
                        "--antialias=gray", "--margin=4", "--text", text, "--output", png],
                       check=True, capture_output=True, timeout=60)
        return Image.from_ppm(subprocess.run(["convert", png, "-depth", "8", "ppm:-"],
                                             check=True, capture_output=True, timeout=60).stdout)


def split_into_lines(lines, text, font):
    """Matches images of the lines of a wrapped text to the text: returns, line by line, the part
    of the text it shows best and how alike the two are (see text_likeness)."""
    def width(image):
        return max((x for x, _ in image.ink()), default=-1) + 1

    found, start = [], 0
    for line in lines:
        if start == len(text):
            found.append(("", 0.0))  # a line more than the text has
            continue
        # The longest part drawn no wider than the line, give or take a pixel or two.
        room, low, high = width(line) + 2, start + 1, len(text)
        while low < high:
            middle = (low + high + 1) // 2
            if width(render_text(text[start:middle], font)) <= room:
                low = middle
            else:
                high = middle - 1
        found.append((text[start:low], text_likeness(line, text[start:low], font)))
        start = low
    if start < len(text):
        found.append((text[start:], 0.0))  # shown nowhere
    return found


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
                colour = server.pages.get(address)
                if colour is None:
                    self.send_error(404)
                    return
                script = server.scripts.get(address)
                body = PAGE.format(title=address, colour=bytes(colour).hex(),
                                   script=f"<script>{script}</script>" if script else "").encode()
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


class Accessibility:
    """The browser's widgets as a screen reader sees them, through AT-SPI.

    While a page's script dialog is open the web process waits on it, and any question about the
    web view then waits too: look up what a test needs before such a dialog opens."""

    def __init__(self, browser):
        # pyatspi calls what its own library has deprecated: nothing a test can change.
        warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
        warnings.filterwarnings("ignore", category=ImportWarning)
        import pyatspi
        from gi.repository import Atspi
        # A question nobody answers fails after this long, rather than after the default 25 s.
        Atspi.set_timeout(8000, 15000)
        self.pyatspi = pyatspi
        self.pid = browser.process.pid
        self.app = wait_for(self.find_application, what="the browser on the accessibility bus")

    def find_application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:  # an application that is going away
                pass
        return None

    def windows(self):
        """The application's windows that are on screen."""
        found = []
        for i in range(max(self.app.childCount, 0)):
            window = self.app.getChildAtIndex(i)
            if window is not None and window.getState().contains(self.pyatspi.STATE_SHOWING):
                found.append(window)
        return found

    def main_window(self):
        return wait_for(lambda: next((w for w in self.windows() if w.name == "Tarnwick"), None), what="the main window")

    def find_all(self, root, role, name=None):
        """Every showing descendant of root with this role (and name), in tree order. Web pages
        are not searched: the widgets are outside them."""
        found = []

        def walk(node):
            for i in range(max(node.childCount, 0)):
                child = node.getChildAtIndex(i)
                if child is None:
                    continue
                child_role = child.getRole()
                if child_role == self.pyatspi.ROLE_DOCUMENT_WEB:
                    continue
                if child_role == role and (name is None or child.name == name) \
                        and child.getState().contains(self.pyatspi.STATE_SHOWING):
                    found.append(child)
                walk(child)

        walk(root)
        return found

    def find(self, root, role, name=None):
        return wait_for(lambda: (self.find_all(root, role, name) or [None])[0],
                        what=f"{self.pyatspi.Role(role)} '{name}'")

    def button(self, name, root=None):
        return self.find(root or self.main_window(), self.pyatspi.ROLE_PUSH_BUTTON, name)

    def address_field(self):
        return self.find(self.main_window(), self.pyatspi.ROLE_TEXT)

    def menu_item(self, *path):
        """The item at the end of a path of labels from the menu bar: ("Help", "About")."""
        node = self.find(self.main_window(), self.pyatspi.ROLE_MENU_BAR)
        for depth, label in enumerate(path):
            roles = (self.pyatspi.ROLE_MENU,) if depth < len(path) - 1 else \
                (self.pyatspi.ROLE_MENU, self.pyatspi.ROLE_MENU_ITEM)
            node = wait_for(lambda: next((c for c in (node.getChildAtIndex(i) for i in range(node.childCount))
                                          if c is not None and c.getRole() in roles and c.name == label), None),
                            what=f"menu entry '{label}'")
        return node

    @staticmethod
    def press(accessible):
        """What a screen reader does to press a button or choose a menu item."""
        accessible.queryAction().doAction(0)

    @staticmethod
    def text(accessible):
        return accessible.queryText().getText(0, -1)

    @staticmethod
    def set_text(accessible, text):
        accessible.queryEditableText().setTextContents(text)

    def centre(self, accessible):
        x, y, width, height = accessible.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return x + width // 2, y + height // 2

    def showing(self, accessible):
        try:
            return accessible.getState().contains(self.pyatspi.STATE_SHOWING)
        except Exception:  # gone
            return False
