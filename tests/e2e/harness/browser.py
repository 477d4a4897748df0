"""The real binary, started as a user would start it, and the processes it runs."""

import os
import signal
import subprocess
import tempfile

from .processes import descendants, alive, pss_kib
from .waiting import wait_for

BINARY = os.environ.get("TARNWICK_BINARY", "build/tarnwick")


class Browser:
    """The real binary (the build's, unless another is named), started on a display with a home
    of its own."""

    PROXY_VARIABLES = ("http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "no_proxy")

    def __init__(self, display, home, extra_env=None, accessible=False, proxy=None, binary=BINARY, launcher=(),
                 output_dir=None, working_dir=None):
        """accessible: the browser joins the session bus of the test (run it under dbus-run-session)
        and shows its widgets to AT-SPI. proxy: the address of the HTTP proxy it must use for
        every web address; without one it uses none, whatever the test's environment says.
        launcher: a command that starts the binary, put before it. output_dir: where the file that
        takes its output lies (by default the system's temporary folder). working_dir: the folder it
        starts in (by default the test's)."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("XDG_") and k.lower() not in self.PROXY_VARIABLES
               and k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(home.environment())
        os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
        env.update(display.environment(env["XDG_RUNTIME_DIR"]))
        env["GSETTINGS_BACKEND"] = "memory"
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
        self.output = tempfile.TemporaryFile(dir=output_dir)
        self.process = subprocess.Popen([*launcher, binary], env=env, stdout=self.output, stderr=subprocess.STDOUT,
                                        cwd=working_dir, start_new_session=True)

    def log(self):
        """What the browser has written to its standard output and error so far."""
        # A file description of its own: the browser writes at the shared one's offset.
        with open(f"/proc/self/fd/{self.output.fileno()}", "rb") as output:
            return output.read().decode(errors="replace")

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
