#!/usr/bin/python3
"""Builds the Tarnwick Debian package with CPack and checks what is inside it.

  check_package.py --deb-dir D --version V --source-dir S --cpack C --cpack-config F --build
      runs CPack into D (emptied first)
  check_package.py --deb-dir D --version V --source-dir S [TestClass ...]
      runs the checks below on the package found in D

V is the project version from CMake: everything that shows a version must agree with it.
Standard library only; the tools it calls come from dpkg, desktop-file-utils, appstream
and lintian.
"""

import argparse
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib

APP_ID = "example.halverd.Tarnwick"
ICON_SIZES = (16, 24, 32, 48, 256)
HOMEPAGE = "http://www.halverd.example/"

ARGS = None
ROOT = None  # the package unpacked by setUpModule


def run(*cmd, check=True):
    return subprocess.run(cmd, check=check, text=True, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)


def debian_arch():
    return run("dpkg", "--print-architecture").stdout.strip()


def deb_path():
    return os.path.join(ARGS.deb_dir, f"tarnwick_{ARGS.version}_{debian_arch()}.deb")


def build_package():
    shutil.rmtree(ARGS.deb_dir, ignore_errors=True)
    os.makedirs(ARGS.deb_dir)
    result = run(ARGS.cpack, "-G", "DEB", "-B", ARGS.deb_dir, "--config", ARGS.cpack_config,
                 check=False)
    print(result.stdout)
    if result.returncode != 0:
        return result.returncode
    if not os.path.isfile(deb_path()):
        print(f"expected {deb_path()}; the directory holds {sorted(os.listdir(ARGS.deb_dir))}")
        return 1
    return 0


def control_fields():
    """The package's control paragraph as a dict; continuation lines kept with newlines."""
    fields, key = {}, None
    for line in run("dpkg-deb", "-f", deb_path()).stdout.splitlines():
        if line[:1] in (" ", "\t") and key:
            fields[key] += "\n" + line
        elif ":" in line:
            key, value = line.split(":", 1)
            fields[key] = value.strip()
    return fields


def read_desktop_entry(path):
    entry, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]":
                key, value = line.split("=", 1)
                entry[key] = value
    return entry


def png_header(path):
    """(width, height, bit depth, colour type) from the IHDR chunk, which must come first."""
    with open(path, "rb") as f:
        data = f.read(8 + 8 + 13 + 4)
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    length, kind = struct.unpack(">I4s", data[8:16])
    if kind != b"IHDR" or length != 13:
        raise ValueError(f"{path}: first chunk is {kind!r}, length {length}")
    body = data[16:29]
    (crc,) = struct.unpack(">I", data[29:33])
    if zlib.crc32(kind + body) != crc:
        raise ValueError(f"{path}: IHDR checksum is wrong")
    width, height, depth, colour = struct.unpack(">IIBB", body[:10])
    return width, height, depth, colour


def elf_section_names(path):
    """Names of an ELF64 little-endian file's sections."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        raise ValueError(f"{path}: not a 64-bit little-endian ELF file")
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)

    def section(i):
        # sh_name, sh_type, sh_flags, sh_addr, sh_offset, sh_size
        return struct.unpack_from("<IIQQQQ", data, shoff + i * shentsize)

    strtab_off = section(shstrndx)[4]
    names = []
    for i in range(shnum):
        start = strtab_off + section(i)[0]
        names.append(data[start:data.index(b"\0", start)].decode())
    return names


def setUpModule():
    global ROOT
    if not os.path.isfile(deb_path()):
        raise unittest.SkipTest(f"no package at {deb_path()}: the data.package.build test makes it")
    ROOT = tempfile.mkdtemp(prefix="tarnwick-deb-")
    run("dpkg-deb", "-x", deb_path(), ROOT)


def tearDownModule():
    if ROOT:
        shutil.rmtree(ROOT, ignore_errors=True)


def packaged(rel):
    return os.path.join(ROOT, rel)


class Control(unittest.TestCase):
    def test_fields(self):
        fields = control_fields()
        expected = {
            "Package": "tarnwick",
            "Version": ARGS.version,
            "Architecture": debian_arch(),
            "Section": "web",
            "Priority": "optional",
            "Homepage": HOMEPAGE,
        }
        for key, value in expected.items():
            with self.subTest(field=key):
                self.assertEqual(fields.get(key), value)
        self.assertRegex(fields.get("Maintainer", ""), r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$")
        synopsis, _, extended = fields.get("Description", "").partition("\n")
        self.assertTrue(synopsis and len(synopsis) <= 80, synopsis)
        self.assertGreater(len(extended.splitlines()), 1, "no extended description")

    def test_depends_on_libraries_and_font(self):
        # Library entries prove dpkg-shlibdeps ran on the real binary; the font is added by hand.
        depends = control_fields().get("Depends", "")
        names = {re.split(r"[\s(]", alt.strip())[0]
                 for clause in depends.split(",") for alt in clause.split("|")}
        for name in ("libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "fonts-ipafont-gothic"):
            with self.subTest(package=name):
                self.assertIn(name, names, depends)


    def test_recommends_what_a_desktop_user_needs_of_the_web_engine(self):
        # mp4/H.264 and AAC need the libav decoders, which WebKit only recommends.
        recommends = {name.strip() for name in control_fields().get("Recommends", "").split(",")}
        for name in ("gstreamer1.0-libav", "gstreamer1.0-plugins-bad", "gstreamer1.0-gl", "libgl1-mesa-dri",
                     "xdg-desktop-portal-gtk"):
            with self.subTest(package=name):
                self.assertIn(name, recommends)


class Contents(unittest.TestCase):
    EXPECTED = {
        "usr/bin/tarnwick": 0o755,
        # The web process extension: WebKit loads it into its web processes from this folder.
        "usr/lib/tarnwick/web-extensions/libtarnwick-web.so": 0o644,
        f"usr/share/applications/{APP_ID}.desktop": 0o644,
        f"usr/share/metainfo/{APP_ID}.metainfo.xml": 0o644,
        f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg": 0o644,
        "usr/share/man/man1/tarnwick.1.gz": 0o644,
        "usr/share/doc/tarnwick/copyright": 0o644,
        "usr/share/doc/tarnwick/changelog.gz": 0o644,
        **{f"usr/share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png": 0o644 for n in ICON_SIZES},
    }

    def listing(self):
        """{path: (mode string, owner)} from the package's data archive."""
        entries = {}
        for line in run("dpkg-deb", "-c", deb_path()).stdout.splitlines():
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            entries[path.removeprefix("./").rstrip("/")] = (mode, owner)
        return entries

    def test_files_and_permissions(self):
        entries = self.listing()
        files = {p for p, (mode, _) in entries.items() if mode.startswith("-")}
        self.assertEqual(files, set(self.EXPECTED))
        for path, (mode, owner) in entries.items():
            with self.subTest(path=path):
                self.assertEqual(owner, "root/root")
                if mode.startswith("d"):
                    self.assertEqual(mode, "drwxr-xr-x")
                else:
                    # -rwxr-xr-x or -rw-r--r--; an "s" here would be setuid or setgid.
                    want = "-rwxr-xr-x" if self.EXPECTED.get(path) == 0o755 else "-rw-r--r--"
                    self.assertEqual(mode, want)

    def test_binary_is_stripped(self):
        names = elf_section_names(packaged("usr/bin/tarnwick"))
        self.assertIn(".text", names)
        self.assertNotIn(".symtab", names)
        self.assertFalse([n for n in names if n.startswith(".debug")], names)

    def test_copyright_is_machine_readable_mit(self):
        with open(packaged("usr/share/doc/tarnwick/copyright"), encoding="utf-8") as f:
            paragraphs = [p for p in f.read().split("\n\n") if p.strip()]
        header = paragraphs[0]
        self.assertRegex(header, r"^Format: https://www\.debian\.org/doc/packaging-manuals/copyright-format/1\.0/")
        self.assertIn("\nUpstream-Name: Tarnwick", header)
        files = [p for p in paragraphs if p.startswith("Files:")]
        self.assertRegex(files[0], r"(?m)^Files: \*$")
        self.assertRegex(files[0], r"(?m)^License: MIT$")
        # The data the program holds from others, each under its own licence, with its text.
        licences = {re.search(r"(?m)^License: (.+)$", p).group(1) for p in files[1:]}
        self.assertEqual(licences, {"CC-BY-SA-3.0+", "MPL-2.0"})
        for licence in licences:
            self.assertTrue(any(p.startswith(f"License: {licence}\n") for p in paragraphs), licence)
        # The MIT text itself, in a stand-alone License paragraph.
        self.assertTrue(any(p.startswith("License: MIT\n") and "Permission is hereby granted" in p
                            for p in paragraphs))


class Icons(unittest.TestCase):
    def test_png_sizes_are_32_bit_rgba(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                path = packaged(f"usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png")
                # 8 bits per channel, colour type 6 (truecolour with alpha).
                self.assertEqual(png_header(path), (size, size, 8, 6))

    def test_scalable_icon_is_svg(self):
        root = ET.parse(packaged(f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg")).getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(root.get("viewBox"), "0 0 256 256")


class Validators(unittest.TestCase):
    def test_desktop_entry(self):
        path = packaged(f"usr/share/applications/{APP_ID}.desktop")
        result = run("desktop-file-validate", path, check=False)
        self.assertEqual((result.returncode, result.stdout), (0, ""))
        entry = read_desktop_entry(path)
        # The program reads no arguments, so no field codes and no MIME types to open.
        self.assertEqual(entry.get("Exec"), "tarnwick")
        self.assertNotIn("MimeType", entry)
        self.assertEqual(entry.get("Icon"), APP_ID)
        self.assertEqual(entry.get("StartupWMClass"), "tarnwick")
        self.assertTrue(os.path.isfile(packaged("usr/bin/" + entry["Exec"])))

    def test_metainfo(self):
        path = packaged(f"usr/share/metainfo/{APP_ID}.metainfo.xml")
        result = run("appstreamcli", "validate", "--no-net", path, check=False)
        print(result.stdout)
        self.assertEqual(result.returncode, 0, result.stdout)
        # Infos and pedantic notes (plain http home page, upper case in the id) are expected;
        # warnings and errors are not.
        self.assertFalse(re.findall(r"(?m)^[WE]: .*", result.stdout))
        root = ET.parse(path).getroot()
        self.assertEqual(root.findtext("id"), APP_ID)
        self.assertEqual(root.find("launchable").text, f"{APP_ID}.desktop")
        self.assertTrue(os.path.isfile(packaged(f"usr/share/applications/{APP_ID}.desktop")))


class Lintian(unittest.TestCase):
    def test_no_errors_or_warnings(self):
        result = run("lintian", "--info", "--display-info", deb_path(), check=False)
        print(result.stdout)
        tags = re.findall(r"(?m)^[EW]: tarnwick.*", result.stdout)
        self.assertEqual(tags, [], result.stdout)


class Version(unittest.TestCase):
    """Everything that shows a version says the project version."""

    def test_all_agree(self):
        shown = {"package": control_fields()["Version"]}

        root = ET.parse(packaged(f"usr/share/metainfo/{APP_ID}.metainfo.xml")).getroot()
        releases = root.findall("releases/release")
        self.assertTrue(releases)
        shown["metainfo release"] = releases[0].get("version")  # newest comes first

        with gzip.open(packaged("usr/share/man/man1/tarnwick.1.gz"), "rt") as f:
            th = next(line for line in f if line.startswith(".TH "))
        match = re.search(r'"Tarnwick ([^"]+)"', th)
        shown["man page"] = match and match.group(1)

        with gzip.open(packaged("usr/share/doc/tarnwick/changelog.gz"), "rt") as f:
            match = re.match(r"tarnwick \(([^)]+)\)", f.readline())
        shown["changelog"] = match and match.group(1)

        self.assertEqual(shown, dict.fromkeys(shown, ARGS.version))

    def test_sources_do_not_write_the_version(self):
        # Files under data/ get the version from CMake; a literal copy would go stale.
        literal = re.compile(r"(?<![\w.])" + re.escape(ARGS.version) + r"(?![\w.])")
        found = []
        for top, dirs, files in os.walk(ARGS.source_dir):
            for name in files:
                if name.endswith((".png", ".md")):
                    continue
                path = os.path.join(top, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        if not line.startswith("<?xml") and literal.search(line):
                            found.append(f"{path}:{number}: {line.strip()}")
        self.assertEqual(found, [])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--deb-dir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--cpack")
    parser.add_argument("--cpack-config")
    parser.add_argument("--build", action="store_true")
    ARGS, rest = parser.parse_known_args()
    if ARGS.build:
        if not (ARGS.cpack and ARGS.cpack_config):
            parser.error("--build needs --cpack and --cpack-config")
        return build_package()
    program = unittest.main(argv=[sys.argv[0], "-v"] + rest, exit=False)
    result = program.result
    return 0 if result.wasSuccessful() and result.testsRun else 1


if __name__ == "__main__":
    sys.exit(main())
