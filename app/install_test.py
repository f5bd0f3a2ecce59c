"""`cmake --install` of the build, staged into a folder of the test's own with
DESTDIR: every file lands where the screensaver hosts, man and PAM look for
it, and the installed program runs from there with its decoder module beside
it."""

import configparser
import os
import re
import subprocess
import time
import unittest
import xml.etree.ElementTree as ElementTree
from unittest import mock

import e2e
from staged_install import StagedInstall

SOURCE_FOLDER = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def setting_keys():
    """(section, name) of every key of the settings file, from the program's
    own key table."""
    with open(os.path.join(SOURCE_FOLDER, "settings", "settings_file.cc"), encoding="utf-8") as f:
        return re.findall(r'WEBSAVER_(?:READ_ONLY_)?KEY\("(\w+)",\s*(\w+)\)', f.read())


def desktop_entry(path):
    """The [Desktop Entry] group of a desktop file, its keys in their own case."""
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return parser["Desktop Entry"]


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.install = StagedInstall()
        cls.addClassCleanup(cls.install.close)
        cls.destdir = cls.install.destdir
        cls.program = cls.install.program

    def installed(self, *parts):
        return self.install.path(*parts)

    def test_every_file_lands_in_its_place(self):
        for path in (
                self.installed("bin", "websaver"),
                self.installed("bin", "mpegdll.so"),
                self.installed("share", "man", "man1", "websaver.1"),
                self.installed("share", "xscreensaver", "config", "websaver.xml"),
                self.installed("share", "applications", "screensavers", "websaver.desktop"),
                self.installed("share", "applications", "websaver-settings.desktop"),
                # PAM reads /etc/pam.d only, whatever the prefix.
                os.path.join(self.destdir, "etc", "pam.d", "websaver"),
        ):
            with self.subTest(path=path):
                self.assertTrue(os.path.isfile(path), f"{path} is not installed")
        self.assertTrue(os.access(self.program, os.X_OK))

    def test_the_program_finds_its_decoder_module_beside_it(self):
        self.assertEqual(os.path.dirname(self.installed("bin", "mpegdll.so")), os.path.dirname(self.program))
        dynamic = subprocess.run(["readelf", "-d", self.program], capture_output=True, text=True, check=True).stdout
        runpath = re.search(r"\(RUNPATH\)\s+Library runpath: \[(.*)\]", dynamic)
        self.assertIsNotNone(runpath, dynamic)
        # Exactly the program's folder: an empty entry would search the current folder.
        self.assertEqual(runpath[1].split(":"), ["$ORIGIN"])
        libraries = subprocess.run(["ldd", self.program], capture_output=True, text=True, check=True).stdout
        self.assertNotIn("not found", libraries)

    def test_the_installed_program_lets_nobody_choose_its_password_check(self):
        # Only a program built for the tests reads $WEBSAVER_PAM_SERVICE, and
        # a build for the tests installs a second program, built without it.
        with open(self.program, "rb") as f:
            self.assertNotIn(b"WEBSAVER_PAM_SERVICE", f.read())

    def test_the_desktop_entries_start_the_program(self):
        saver = desktop_entry(self.installed("share", "applications", "screensavers", "websaver.desktop"))
        self.assertEqual(saver["Type"], "Application")
        self.assertTrue(saver["Name"] and saver["Comment"])
        self.assertEqual(saver["Exec"], "websaver -root")
        self.assertEqual(saver["TryExec"], "websaver")
        self.assertIn("Screensaver", saver["Categories"].split(";"))

        settings = desktop_entry(self.installed("share", "applications", "websaver-settings.desktop"))
        self.assertEqual(settings["Type"], "Application")
        self.assertTrue(settings["Name"])
        self.assertEqual(settings["Exec"], "websaver /c")

    def test_the_xscreensaver_panel_runs_the_program_in_its_window(self):
        panel = ElementTree.parse(self.installed("share", "xscreensaver", "config", "websaver.xml")).getroot()
        self.assertEqual(panel.tag, "screensaver")
        self.assertEqual(panel.get("name"), "websaver")
        self.assertEqual(panel.get("_label"), "Websaver")
        self.assertIn("--root", panel.find("command").get("arg").split())
        self.assertTrue(panel.findtext("_description").strip())

    def test_the_manual_names_every_setting(self):
        keys = setting_keys()
        self.assertGreater(len(keys), 70, "the key table of settings/settings_file.cc was not found")
        with open(self.installed("share", "man", "man1", "websaver.1"), encoding="utf-8") as f:
            manual = f.read()
        for section, name in keys:
            with self.subTest(key=name):
                self.assertRegex(manual, rf"\b{re.escape(name)}\b")
            with self.subTest(section=section):
                self.assertIn(f"[{section}]", manual)

    def test_the_installed_program_shows_and_ends_on_a_key(self):
        e2e.use_private_display(self.addCleanup)
        with mock.patch.dict(os.environ, WEBSAVER_BIN=self.program):
            saver = e2e.Saver()
        self.addCleanup(saver.close)
        page = os.path.join(saver.folder, "page.html")
        with open(page, "w", encoding="utf-8") as f:
            f.write("<!doctype html><title>installed</title><body style='background:#123456'>")
        saver.write_settings(e2e.ini_text({"Web": {page: 1}}))
        self.assertEqual(os.path.realpath(saver.program), os.path.realpath(self.program))

        show = saver.start("/s")
        window = e2e.wait_for_window(show)
        self.wait_for_centre_colour((0x12, 0x34, 0x56))
        e2e.xdotool("windowfocus", "--sync", str(window))
        e2e.xdotool("key", "space")
        self.assertEqual(e2e.wait_for_exit(show), 0)

    def wait_for_centre_colour(self, colour, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if e2e.Screenshot(None).centre() == colour:
                return
            time.sleep(0.2)
        self.fail(f"the page never showed: the screen's centre is {e2e.Screenshot(None).centre()}")


if __name__ == "__main__":
    unittest.main()
