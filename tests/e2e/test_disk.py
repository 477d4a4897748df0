"""One browsing session through every kind of data a page can leave, watched the way a privacy
review watches a browser: nothing derived from browsing may reach the disk, not even a file
deleted later, and no connection may leave that the pages did not ask for.

The session runs in namespaces of the test's own: a network namespace with loopback alone, where
every name resolves to loopback (the hosts file says localhost, a small DNS server on loopback
answers every other name and logs it) and the page server listens on port 80; a mount namespace
where the runtime directory is a fresh tmpfs; and a PID namespace whose first process is the disk
watcher (harness/diskwatch.py), so that it tells the browser's writes from those of anything else
on the machine. The pages use cookies, localStorage, IndexedDB (a record and a Blob),
CacheStorage, a service worker, WebGL with constants of the session's own, an mp4 and a webm
video, a large image, a form and dns-prefetch/preconnect/prefetch links; each page reports to
the server whether its part worked. Every page carries a string of the session's own, which
no file on disk may hold afterwards, nor the shader's constants, nor bytes of the media or image.

Needs root (fanotify and namespaces); skipped, with the reason, where they are not allowed.

The webm clip (tests/data/clip-vp8.webm, 2 s of 64x48 at 10 frames a second, 5.4 KB) was made once with
  gst-launch-1.0 videotestsrc num-buffers=20 pattern=ball ! video/x-raw,width=64,height=48,framerate=10/1 !
    vp8enc ! webmmux ! filesink location=clip-vp8.webm
(gstreamer1.0-tools from Debian, installed only for that)."""

import os
import random
import shutil
import socket
import struct
import tempfile
import threading
import unittest
import uuid
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

from harness import BrowserCase, wait_for
from harness import namespaces
from harness.diskwatch import DiskWatch, unavailable_reason
from harness.network import DnsServer

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


def noise_png(width, height):
    """A PNG of random pixels, stored rather than compressed: its bytes are the picture's own."""
    rows = b"".join(b"\0" + os.urandom(width * 3) for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 0)) + chunk(b"IEND", b""))


def middle(data, size=32):
    start = len(data) // 2
    return data[start:start + size]


class Listener:
    """Logs every connection to a port where nothing is served (https: nothing the pages ask for)."""

    def __init__(self, port):
        self.socket = socket.create_server(("127.0.0.1", port))
        self.connections = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, peer = self.socket.accept()
            except OSError:
                return
            self.connections.append(peer)
            connection.close()

    def close(self):
        self.socket.close()


STORAGE_PAGE = """<!DOCTYPE html><html><head><title>storage</title>{icon}</head><body><p>{session}</p>
<script>{report}
(async () => {{
  await step("cookie", async () => {{
    document.cookie = `page=${{S}}; max-age=86400; path=/`;
    if (!document.cookie.includes("page=" + S) || !document.cookie.includes("server=" + S)) throw new Error(document.cookie);
  }});
  await step("localStorage", async () => {{
    localStorage.setItem("session", S);
    if (localStorage.getItem("session") !== S) throw new Error("not kept");
  }});
  const db = await new Promise((ok, fail) => {{
    const open = indexedDB.open("session-" + S, 1);
    open.onupgradeneeded = () => open.result.createObjectStore("things");
    open.onsuccess = () => ok(open.result);
    open.onerror = () => fail(open.error);
  }}).catch(e => e);
  const put = (key, value) => new Promise((ok, fail) => {{
    const t = db.transaction("things", "readwrite");
    t.objectStore("things").put(value, key);
    t.oncomplete = ok;
    t.onerror = t.onabort = () => fail(t.error);
  }});
  const get = key => new Promise((ok, fail) => {{
    const r = db.transaction("things").objectStore("things").get(key);
    r.onsuccess = () => ok(r.result);
    r.onerror = () => fail(r.error);
  }});
  await step("indexedDB record", async () => {{
    await put("record", {{text: S}});
    if ((await get("record")).text !== S) throw new Error("read back wrong");
  }});
  await step("indexedDB Blob", async () => {{
    await put("blob", new Blob(["blob-" + S], {{type: "text/plain"}}));
    const text = await (await get("blob")).text();
    if (text !== "blob-" + S) throw new Error("read back as " + text);
  }});
  await step("CacheStorage", async () => {{
    const cache = await caches.open("session");
    await cache.put("/cached", new Response("cached-" + S));
    const text = await (await cache.match("/cached")).text();
    if (text !== "cached-" + S) throw new Error("read back as " + text);
  }});
  await step("service worker", async () => {{
    await navigator.serviceWorker.register("/worker.js");
    const registration = await navigator.serviceWorker.ready;
    if (!registration.active) throw new Error("not active");
  }});
  location.href = "/media";
}})();
</script></body></html>"""

WORKER = """const S = "{session}";
self.addEventListener("install", e => e.waitUntil(caches.open("worker").then(c => c.put("/kept", new Response("worker-" + S)))));
self.addEventListener("fetch", () => {{}});
"""

MEDIA_PAGE = """<!DOCTYPE html><html><head><title>media</title>{icon}
<link rel="dns-prefetch" href="//dns-prefetch.test">
<link rel="preconnect" href="http://preconnect.test">
<link rel="prefetch" href="http://prefetch.test/next">
</head><body><p>{session}</p>
<a href="http://linked.test/">a link</a>
<canvas id="canvas" width="16" height="16"></canvas>
<video id="mp4" muted autoplay src="/clip.mp4"></video>
<video id="webm" muted autoplay src="/clip.webm"></video>
<img id="image" src="/large.png">
<img id="named" src="http://asked.test/pixel.png">
<script>{report}
const played = video => new Promise((ok, fail) => {{
  const check = () => {{ if (video.currentTime > 0 || video.ended) ok(); }};
  video.addEventListener("timeupdate", check);
  video.addEventListener("ended", check);
  video.addEventListener("error", () => fail(new Error("media error " + (video.error && video.error.code))));
  check();
}});
(async () => {{
  await step("WebGL", async () => {{
    const gl = document.getElementById("canvas").getContext("webgl");
    if (!gl) throw new Error("no context");
    const shader = (type, source) => {{
      const s = gl.createShader(type);
      gl.shaderSource(s, source);
      gl.compileShader(s);
      if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
      return s;
    }};
    const program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
      "attribute vec2 p; void main() {{ gl_Position = vec4(p, 0.0, 1.0); }}"));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
      "precision highp float; void main() {{ gl_FragColor = vec4({constants}, 1.0); }}"));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    const pixel = new Uint8Array(4);
    gl.readPixels(8, 8, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    const expected = [{constants}].map(c => Math.round(c * 255));
    if (expected.some((c, i) => Math.abs(c - pixel[i]) > 1)) throw new Error("drew " + pixel);
  }});
  await step("mp4 video", () => played(document.getElementById("mp4")));
  await step("webm video", () => played(document.getElementById("webm")));
  await step("large image", () => new Promise((ok, fail) => {{
    const image = document.getElementById("image");
    const done = () => image.naturalWidth === {image_width} ? ok() : fail(new Error("width " + image.naturalWidth));
    if (image.complete) done(); else {{ image.onload = done; image.onerror = () => fail(new Error("not loaded")); }}
  }}));
  await step("a host by name", () => new Promise((ok, fail) => {{
    const image = document.getElementById("named");
    const done = () => image.naturalWidth === 16 ? ok() : fail(new Error("width " + image.naturalWidth));
    if (image.complete) done(); else {{ image.onload = done; image.onerror = () => fail(new Error("not loaded")); }}
  }}));
  location.href = "/form";
}})();
</script></body></html>"""

FORM_PAGE = """<!DOCTYPE html><html><head><title>form</title>{icon}</head><body>
<form method="post" action="/submitted"><input name="name" autocomplete="on"><input name="password" type="password"></form>
<script>
const form = document.forms[0];
form.name.value = "form-{session}";
form.password.value = "password-{session}";
form.submit();
</script></body></html>"""

SUBMITTED_PAGE = """<!DOCTYPE html><html><head><title>submitted</title>{icon}</head><body>
<script>fetch("/report?what=done&ok=1");</script></body></html>"""

REPORT_SCRIPT = """const S = "{session}";
const report = (what, ok, detail) => fetch("/report?" + new URLSearchParams({{what, ok: ok ? 1 : 0, detail: detail || ""}}));
const step = async (what, run) => {{ try {{ await run(); await report(what, true); }} catch (e) {{ await report(what, false, String(e)); }} }};"""


class Pages:
    """The session's pages on port 80, with a log of every connection and request and each
    page's report."""

    def __init__(self, session, constants):
        self.session = session
        self.connections, self.requests, self.reports, self.posted = [], [], {}, b""
        with open(os.path.join(DATA, "clip-h264.mp4"), "rb") as mp4, open(os.path.join(DATA, "clip-vp8.webm"), "rb") as webm:
            self.mp4, self.webm = mp4.read(), webm.read()
        self.image_width = 640
        self.image = noise_png(self.image_width, 480)
        self.icon = noise_png(16, 16)
        fill = {"session": session, "icon": '<link rel="icon" href="/icon.png">', "image_width": self.image_width,
                "constants": ", ".join(constants)}
        fill["report"] = REPORT_SCRIPT.format(**fill)
        html = "text/html; charset=utf-8"
        self.content = {
            "/storage": (html, STORAGE_PAGE.format(**fill).encode()),
            "/worker.js": ("text/javascript", WORKER.format(**fill).encode()),
            "/media": (html, MEDIA_PAGE.format(**fill).encode()),
            "/form": (html, FORM_PAGE.format(**fill).encode()),
            "/clip.mp4": ("video/mp4", self.mp4),
            "/clip.webm": ("video/webm", self.webm),
            "/large.png": ("image/png", self.image),
            "/icon.png": ("image/png", self.icon),
            "/pixel.png": ("image/png", self.icon),
        }
        self.submitted = (html, SUBMITTED_PAGE.format(**fill).encode())
        pages = self

        class Server(ThreadingHTTPServer):
            daemon_threads = True

            def verify_request(self, request, client_address):
                pages.connections.append(client_address)
                return True

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                pages.requests.append((self.headers["Host"], self.path))
                address = urlsplit(self.path)
                if address.path == "/report":
                    query = parse_qs(address.query)
                    pages.reports[query["what"][0]] = (query["ok"][0] == "1", query.get("detail", [""])[0])
                    return self.answer("text/plain", b"")
                if address.path not in pages.content:
                    return self.send_error(404)
                self.answer(*pages.content[address.path])

            def do_POST(self):
                pages.requests.append((self.headers["Host"], self.path))
                pages.posted += self.rfile.read(int(self.headers.get("Content-Length", 0)))
                self.answer(*pages.submitted)

            def answer(self, kind, body):
                # Media is asked for by ranges; the whole file is a valid answer to each.
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Set-Cookie", f"server={pages.session}; Max-Age=86400; Path=/")
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = Server(("127.0.0.1", 80), Handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class DiskAvoidance(BrowserCase):
    serves_pages = False
    accessible = False
    start_in_setup = False

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("fanotify and namespaces need root (CI runs this test as root)")
        reason = unavailable_reason()
        if reason:
            raise unittest.SkipTest(reason)

    def setUp(self):
        # The X server first, outside the namespaces: its own files are not the browser's.
        super().setUp()
        self.scratch = tempfile.mkdtemp(prefix="tarnwick-disk-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.runtime = os.path.join(self.scratch, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.isolate()

    def isolate(self):
        """Moves the test into namespaces of its own, with the runtime folder in memory; they end
        with its process."""
        try:
            namespaces.isolate(self.scratch)
        except OSError as error:
            self.skipTest(f"cannot make namespaces here: {error}")
        namespaces.tmpfs(self.runtime)
        self.addCleanup(namespaces.libc.umount2, self.runtime.encode(), namespaces.MNT_DETACH)

    def test_a_session_leaves_nothing_of_itself_on_disk_and_asks_for_nothing_unasked(self):
        session = uuid.uuid4().hex
        rng = random.Random(session)
        constants = [f"{rng.uniform(0.1, 0.9):.7f}" for _ in range(3)]
        pages = Pages(session, constants)
        self.addCleanup(pages.close)
        markers = {"session text": session.encode(), "session text (UTF-16)": session.encode("utf-16-le"),
                   "mp4 video": middle(pages.mp4), "webm video": middle(pages.webm),
                   "large image": middle(pages.image)}
        markers.update({f"shader constant {c}": struct.pack("<f", float(c)) for c in constants})

        # The watcher is the first process of a PID namespace, which the browser is started into.
        watch = DiskWatch(markers, also=[self.runtime])
        self.addCleanup(watch.kill)
        dns = DnsServer(every_name=True)
        self.addCleanup(dns.close)
        https = Listener(443)
        self.addCleanup(https.close)

        home = self.new_home(runtime=self.runtime)
        # As on a desktop where any GStreamer program has run (in a home with no ~/.cache, the
        # sandboxed web process writes no registry at all).
        os.makedirs(os.path.join(home.path, ".cache", "gstreamer-1.0"))
        # Its output goes to memory too: the file is the test's, not the browser's.
        self.start(home, launcher=watch.launcher(), output_dir=self.runtime)
        browser, window = self.browser, self.window
        self.go(window, "http://localhost/storage")
        wait_for(lambda: "done" in pages.reports, timeout=90,
                 what=f"the pages to report done (so far: {pages.reports}, requests: {pages.requests})")
        self.display.close_window(window)
        code = browser.process.wait(30)
        log = browser.log()
        browser.kill_leftovers()
        report = watch.stop()
        print("\nThe browser's output:\n" + log)
        self.assertEqual(code, 0)

        self.print_writes(report, home)
        on_disk = [w for w in report["writes"] if not w["path"].startswith(self.runtime + os.sep)]
        with self.subTest("every page worked"):
            failed = {what: detail for what, (ok, detail) in pages.reports.items() if not ok}
            self.assertEqual(failed, {})
            expected = {"cookie", "localStorage", "indexedDB record", "indexedDB Blob", "CacheStorage",
                        "service worker", "WebGL", "mp4 video", "webm video", "large image", "a host by name",
                        "done"}
            self.assertEqual(set(pages.reports), expected)
            self.assertIn(f"form-{session}".encode(), pages.posted)
        with self.subTest("no connection the pages did not ask for"):
            # The one name a page asked for was looked up and reached (so lookups and requests
            # are seen), and no other: not those of the prefetch and preconnect links, nor any
            # the browser would ask of its own.
            self.assertEqual(set(dns.queries), {"asked.test"})
            self.assertEqual(https.connections, [])
            self.assertEqual({host for host, _ in pages.requests}, {"localhost", "asked.test"})
            self.assertEqual({path for host, path in pages.requests if host == "asked.test"}, {"/pixel.png"})
        with self.subTest("the whole disk was watched"):
            self.assertFalse(report["overflow"])
            self.assertIn("/", report["marked"])
        with self.subTest("nothing of the session in any file written, deleted or not"):
            self.assertEqual({w["path"]: w["markers"] for w in on_disk if w["markers"]}, {})
        with self.subTest("nothing on disk but the desktop's plugin registry"):
            allowed = os.path.join(home.path, ".cache", "gstreamer-1.0", "registry.")
            self.assertEqual([w["path"] for w in on_disk if not w["path"].startswith(allowed)], [])
        with self.subTest("no HTTP cache in memory"):
            # The engine's disk cache (its folder WebKitCache) would grow with every page in the
            # session's folder, which is memory; the pages' stores are all there should be.
            self.assertEqual([w["path"] for w in report["writes"] if "/WebKitCache/" in w["path"]], [])
        with self.subTest("the home holds nothing of the session"):
            self.assertEqual(self.files_holding(home.path, markers), {})
            # Folders and empty files too, which the watcher (it sees writes) does not.
            entries = {os.path.relpath(os.path.join(folder, name), home.path)
                       for folder, folders, names in os.walk(home.path) for name in folders + names}
            registry = {entry for entry in entries if entry.startswith(".cache/gstreamer-1.0/registry.")}
            self.assertEqual(entries - registry, {".cache", ".cache/gstreamer-1.0"})
        with self.subTest("the runtime directory is left as it was found"):
            self.assertEqual(self.leftovers(), [])

    def go(self, window, url):
        self.display.type_address(window, url)

    def print_writes(self, report, home):
        print("Files in the home after the session:",
              ", ".join(os.path.relpath(os.path.join(folder, name), home.path)
                        for folder, _, names in os.walk(home.path) for name in names) or "none")
        print("\nFile systems watched:", ", ".join(report["marked"]))
        if report["unmarked"]:
            print("Not watched:", "; ".join(report["unmarked"]))
        in_memory = self.runtime + os.sep
        for title, memory in (("on disk", False), (f"in memory (the runtime directory {self.runtime})", True)):
            print(f"Every file the browser's processes wrote {title}:")
            for write in report["writes"]:
                if write["path"].startswith(in_memory) == memory:
                    print(f"  {write['path']}  by {', '.join(write['processes'])}"
                          + (f"  holds: {', '.join(write['markers'])}" if write["markers"] else ""))

    @staticmethod
    def files_holding(root, markers):
        found = {}
        for folder, _, names in os.walk(root):
            for name in names:
                path = os.path.join(folder, name)
                if os.path.islink(path):
                    continue
                with open(path, "rb") as file:
                    content = file.read()
                hits = [marker for marker, value in markers.items() if value in content]
                if hits:
                    found[path] = hits
        return found

    def leftovers(self):
        left = [name for name in os.listdir(self.runtime) if name.startswith("tarnwick-")]
        sandbox = os.path.join(self.runtime, ".flatpak")
        if os.path.isdir(sandbox):
            left += [os.path.join(".flatpak", name) for name in os.listdir(sandbox)]
        return left


if __name__ == "__main__":
    unittest.main()
