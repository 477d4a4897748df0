"""An empty home and runtime directory for one run of the browser, and what it left there."""

import os
import shutil
import tempfile


class Home:
    """An empty home and XDG directories for one run; tells what the program left there."""

    def __init__(self, runtime=None):
        """runtime: a runtime directory to share (a Wayland compositor's, as on a desktop), which
        stays when the home goes; by default one of its own."""
        self.path = tempfile.mkdtemp(prefix="tarnwick-home-")
        # The runtime directory is volatile (a tmpfs emptied at logout), not storage: it lies
        # outside the home, as on a desktop. WebKit's sandbox keeps its bookkeeping there.
        self.own_runtime = runtime is None
        self.runtime = runtime or tempfile.mkdtemp(prefix="tarnwick-runtime-")

    def make_downloads_folder(self):
        """The desktop's Downloads folder, as xdg-user-dirs sets it up; returns its path."""
        downloads = os.path.join(self.path, "Downloads")
        os.makedirs(downloads)
        config = os.path.join(self.path, ".config")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "user-dirs.dirs"), "w") as dirs:
            dirs.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
        return downloads

    def environment(self):
        return {
            "HOME": self.path,
            "XDG_CONFIG_HOME": os.path.join(self.path, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.path, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.path, ".local", "share"),
            "XDG_STATE_HOME": os.path.join(self.path, ".local", "state"),
            "XDG_RUNTIME_DIR": self.runtime,
        }

    # The cache that belongs to the desktop's libraries, not to the browser, and holds no
    # browsing data: GStreamer's list of its plugins (any program that asks GStreamer what it can
    # play writes it). The GL drivers' shader caches are off: a page's shaders would land there.
    DESKTOP_CACHES = (os.path.join(".cache", "gstreamer-1.0") + os.sep,)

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
        if self.own_runtime:
            shutil.rmtree(self.runtime, ignore_errors=True)
