"""The .deb that CPack builds from this build tree, unpacked with dpkg-deb into a temporary root:
the files it installs, its desktop entry and AppStream metadata, and the unpacked program run
with a throw-away home until its onboarding window shows."""

import configparser
import glob
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

import harness
from harness import X, Xvfb, Home, dark, near, wait_for

IDENTIFIER = "com.mareloworks.kivo"
VERSION = os.environ.get("KIVO_VERSION", "")
BINARY = "usr/bin/kivo-desktop"
DESKTOP = f"usr/share/applications/{IDENTIFIER}.desktop"
METAINFO = f"usr/share/metainfo/{IDENTIFIER}.metainfo.xml"
ICONS = {f"usr/share/icons/hicolor/{size}/apps/{IDENTIFIER}.png": (pixels, pixels)
         for size, pixels in (("32x32", 32), ("128x128", 128), ("256x256", 256))}
SVG_ICON = f"usr/share/icons/hicolor/scalable/apps/{IDENTIFIER}.svg"
ONBOARDING_INNER = (540, 700)
CARD = near("#fffdf9", 4)


def run(*args, timeout=240):
    """Runs a tool and returns its standard output; fails with everything it printed."""
    result = subprocess.run(list(args), capture_output=True, text=True, timeout=timeout)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} ended with {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
    return result.stdout


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not VERSION:
            raise AssertionError("KIVO_VERSION is not set")
        cls.work = tempfile.mkdtemp(prefix="kivo-package-")
        cls.addClassCleanup(shutil.rmtree, cls.work, ignore_errors=True)
        # Packaging into a directory of our own leaves the build tree as it was.
        out = os.path.join(cls.work, "out")
        run(os.environ["KIVO_CPACK"], "--config", os.environ["KIVO_CPACK_CONFIG"], "-G", "DEB",
            "-B", out)
        debs = glob.glob(os.path.join(out, "*.deb"))
        if len(debs) != 1:
            raise AssertionError(f"expected one .deb from cpack, found {debs}")
        cls.deb = debs[0]
        cls.root = os.path.join(cls.work, "root")
        run("dpkg-deb", "-x", cls.deb, cls.root)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def test_the_package_installs_the_program_its_icons_and_metadata(self):
        fields = run("dpkg-deb", "--field", self.deb, "Package", "Version")
        self.assertEqual(fields.splitlines(), ["Package: kivo-desktop", f"Version: {VERSION}"])
        self.assertTrue(os.access(self.path(BINARY), os.X_OK), BINARY)
        for relative in (DESKTOP, METAINFO, SVG_ICON):
            self.assertTrue(os.path.isfile(self.path(relative)), relative)
        for relative, size in ICONS.items():
            self.assertEqual(png_size(self.path(relative)), size, relative)

    def test_the_desktop_entry_and_metainfo_are_valid_and_agree_with_the_package(self):
        # desktop-file-validate exits with 0 on mere warnings: any output is a finding too.
        self.assertEqual(run("desktop-file-validate", self.path(DESKTOP)), "")
        run("appstreamcli", "validate", "--no-net", "--pedantic", self.path(METAINFO))
        # The tree as a whole: the metainfo's launchable names a desktop entry that is there.
        run("appstreamcli", "validate-tree", "--no-net", "--pedantic", self.root)

        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(self.path(DESKTOP), encoding="utf-8")
        desktop = entry["Desktop Entry"]
        self.assertEqual(os.path.join("usr/bin", desktop["Exec"].split()[0]), BINARY)
        self.assertEqual(desktop["Icon"], IDENTIFIER)

        component = ET.parse(self.path(METAINFO)).getroot()
        self.assertEqual(component.findtext("id"), IDENTIFIER)
        self.assertEqual(component.findtext("launchable"), os.path.basename(DESKTOP))
        self.assertEqual([r.get("version") for r in component.iter("release")], [VERSION])

    def test_the_unpacked_program_opens_its_onboarding_window_and_ends_when_it_closes(self):
        xvfb = Xvfb()
        self.addCleanup(xvfb.close)
        x = X(xvfb.display)
        home = Home()
        self.addCleanup(home.remove)
        # The harness starts whichever binary it is given: here the unpacked one.
        harness.BINARY = self.path(BINARY)
        app = harness.App(home, xvfb.display)
        self.addCleanup(app.kill)

        wid = x.wait_window("KIVO", timeout=60)

        def painted():
            image = x.image(wid)
            top = image.first_row(dark)
            if top is not None and image.fraction(CARD, top) > 0.1:
                return image, top
            return None

        try:
            image, page_top = wait_for(painted, 60, "the connection page in the window")
        except AssertionError:
            x.screenshot(wid, "DebianPackage.not-painted")
            raise
        self.assertEqual((image.width, image.height - page_top), ONBOARDING_INNER)
        self.assertEqual(x.named_toplevels(), ["KIVO"])

        x.close_window(wid)
        self.assertEqual(app.wait(30), 0, app.stderr())
        self.assertTrue(os.path.isdir(home.app_config_dir))


if __name__ == "__main__":
    unittest.main(verbosity=2)
