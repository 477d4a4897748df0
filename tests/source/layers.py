"""The layer's libraries are its folders, and each may include only what the table below allows.

toolkit/core        GLib and GIO: no GTK, no WebKit, no libsoup
toolkit/widgets     core and GTK: no WebKit
toolkit/web         core, widgets, GTK and WebKitGTK
toolkit/webprocess  core and WebKit's web process extension API: a module loaded into WebKit's
                    web processes, where there is no GTK and no UI-process WebKit; nothing
                    includes it

Nothing in toolkit/ includes the program (main.cpp, Unit1.*) or the tests. The build already
refuses a system header a library is not compiled against; this catches what the compiler
cannot, an include of another folder's header that happens to build. Run as a script it checks
the tree it lies in and prints every include a library may not make; `python3 -m unittest
layers` tests it.
"""
import pathlib
import re
import sys
import unittest

# For each library: the libraries of the layer it may include (itself among them), and the groups
# of system headers (SYSTEM_HEADERS) it may include.
MAY_INCLUDE = {
    "core": ({"core"}, set()),
    "widgets": ({"core", "widgets"}, {"gtk"}),
    "web": ({"core", "widgets", "web"}, {"gtk", "webkit", "javascriptcore", "libsoup"}),
    "webprocess": ({"core", "webprocess"}, {"web extension", "javascriptcore", "libsoup"}),
}
LIBRARIES = list(MAY_INCLUDE)

# System headers by group, the first match counting.
SYSTEM_HEADERS = [
    (re.compile(r"^webkit2/webkit-web-extension\.h$"), "web extension"),
    (re.compile(r"^(gtk|gdk|gdk-pixbuf|pango|cairo|atk|X11)/|^cairo"), "gtk"),
    (re.compile(r"^webkit2/"), "webkit"),
    (re.compile(r"^(JavaScriptCore|jsc)/"), "javascriptcore"),
    (re.compile(r"^libsoup/"), "libsoup"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def library_of_path(path):
    """The library a header of the layer named by its include path belongs to, or None."""
    parts = path.split("/")
    if len(parts) >= 3 and parts[0] == "toolkit" and parts[1] in LIBRARIES:
        return parts[1]
    return None


def violations(root):
    """Every include in root/toolkit that its file's library may not make, as 'file:line: why'."""
    root = pathlib.Path(root)
    found = []
    for library in LIBRARIES:
        libraries, groups = MAY_INCLUDE[library]
        for source in sorted((root / "toolkit" / library).glob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quote, included = match.groups()
                where = f"{source.relative_to(root)}:{number}"
                if quote == '"':
                    target = library_of_path(included)
                    if target is None:
                        found.append(f"{where}: includes {included}, which is not a module of the layer")
                    elif target not in libraries:
                        found.append(f"{where}: {library} includes {included} of {target}, which it may not")
                    continue
                group = next((group for pattern, group in SYSTEM_HEADERS if pattern.search(included)), None)
                if group is not None and group not in groups:
                    allowed = sorted(name for name, (_, system) in MAY_INCLUDE.items() if group in system)
                    found.append(f"{where}: {library} includes <{included}>, which only {', '.join(allowed)} may")
    folders = {p.name for p in (root / "toolkit").iterdir() if p.is_dir()}
    files = {p.name for p in (root / "toolkit").iterdir() if p.is_file()}
    for stray in sorted(folders - set(LIBRARIES)):
        found.append(f"toolkit/{stray}/: a folder that is none of the libraries ({', '.join(LIBRARIES)})")
    for stray in sorted(files):
        found.append(f"toolkit/{stray}: a file outside the libraries' folders")
    return found


class Layers(unittest.TestCase):
    def plant(self, library, line):
        """A tree with one clean module in each library, and line planted in library's module."""
        import tempfile

        temp = tempfile.TemporaryDirectory()
        self.addCleanup(temp.cleanup)
        root = pathlib.Path(temp.name)
        for name in LIBRARIES:
            (root / "toolkit" / name).mkdir(parents=True)
            (root / "toolkit" / name / "m.h").write_text(f'#pragma once\n#include "toolkit/core/set.h"\n')
        module = root / "toolkit" / library / "m.cpp"
        module.write_text(f'#include "toolkit/{library}/m.h"\n{line}\n')
        return root

    def test_a_clean_tree_passes(self):
        allowed = [
            ("web", '#include "toolkit/widgets/forms.h"'),
            ("web", "#include <webkit2/webkit2.h>"),
            ("widgets", "#include <gtk/gtk.h>"),
            ("webprocess", '#include "toolkit/core/trackingparams.h"'),
            ("webprocess", "#include <webkit2/webkit-web-extension.h>"),
            ("webprocess", "#include <libsoup/soup.h>"),
        ]
        for library, line in allowed:
            with self.subTest(line=line, library=library):
                self.assertEqual(violations(self.plant(library, line)), [])

    def test_every_include_a_library_may_not_make_is_found(self):
        cases = [
            ("core", '#include "toolkit/widgets/forms.h"'),
            ("core", '#include "toolkit/web/webbrowser.h"'),
            ("widgets", '#include "toolkit/web/webengine.h"'),
            ("core", "#include <gtk/gtk.h>"),
            ("core", "#  include <gdk/gdkwayland.h>"),
            ("core", "#include <webkit2/webkit2.h>"),
            ("widgets", "#include <webkit2/webkit2.h>"),
            ("widgets", "#include <libsoup/soup.h>"),
            ("web", '#include "Unit1.h"'),
            ("core", '#include "support/page.h"'),
            # The web process extension: core and WebKit's extension API alone, and nobody's.
            ("webprocess", '#include "toolkit/widgets/forms.h"'),
            ("webprocess", '#include "toolkit/web/webengine.h"'),
            ("webprocess", "#include <gtk/gtk.h>"),
            ("webprocess", "#include <webkit2/webkit2.h>"),
            ("web", "#include <webkit2/webkit-web-extension.h>"),
            ("web", '#include "toolkit/webprocess/m.h"'),
            ("core", '#include "toolkit/webprocess/m.h"'),
        ]
        for library, line in cases:
            with self.subTest(line=line, library=library):
                found = violations(self.plant(library, line))
                self.assertEqual(len(found), 1, found)
                self.assertIn(f"toolkit/{library}/m.cpp:2", found[0])

    def test_a_module_outside_the_folders_is_found(self):
        root = self.plant("core", "")
        (root / "toolkit" / "loose.h").write_text("#pragma once\n")
        (root / "toolkit" / "extras").mkdir()
        self.assertEqual(len(violations(root)), 2)


def main():
    root = pathlib.Path(__file__).resolve().parents[2]
    found = violations(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) their library may not make: see tests/source/layers.py")
        return 1
    print("Every module of toolkit/ includes only what its library may.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
