"""Where the settings dialog reads and saves the settings, for an ordinary
user: beside the program when they may write there, else in their own copy
under $XDG_CONFIG_HOME/websaver/, which the next start reads; system-wide
defaults from $XDG_CONFIG_DIRS; and a save that fails, which the dialog
says, staying open.

The dialog runs as an unprivileged user of the tests' own, since root may
write any file. Like the dialog's other tests, these click and type on a
virtual display of their own.
"""

import os
import time
import unittest

import e2e
from accessible_text import AccessibilityBus
from config_dialog_test import CANCEL, Dialog, box_click_point, sections, values
from unprivileged_user import UnprivilegedUser

# The title of the dialog's message boxes, and the name a screen reader
# gives an error box.
BOX_TITLE = "Web Saver Setting"
ERROR_BOX = "Error"

# A settings file as a builder or an administrator writes it: a comment,
# content sections, keys the program does not know, CR LF line ends.
ORIGINAL = (b"; made for the test\r\n[Transitions]\r\n30=0\r\n"
            b"[Set]\r\nScrName=Places\r\nAuthor=Ann \xe9\r\nWebOffline=0\r\nWebInterval=77\r\nUnknownKey=kept\r\n"
            b"[Web]\r\nhttps://intranet.example/?a**1=1\r\n[Music]\r\nsong.mp3=0\r\n[Custom]\r\nx = y \r\n")


def setUpModule():
    e2e.use_private_display(unittest.addModuleCleanup)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def own_copy(saver):
    """The path of the user's own copy of the saver's settings."""
    return os.path.join(saver.env["XDG_CONFIG_HOME"], "websaver", "Web Show.002")


def box_image(dialog, name):
    """The pixels inside check box `name`, where its mark shows, as on screen
    now; clear of the focus ring, which shows once keys are pressed."""
    x, y = box_click_point(name)
    screen = dialog.screen()
    return [dialog.pixel(screen, (x + dx, y + dy)) for dx in range(-4, 5) for dy in range(-4, 5)]


class SettingsPlacesTest(unittest.TestCase):
    def setUp(self):
        self.user = UnprivilegedUser()

    def assert_keeps_every_other_line(self, original, saved, changed):
        """`saved` holds every line of `original` in its section, but the
        keys named in `changed`."""
        before, after = sections(original), sections(saved)
        for section, lines in before.items():
            kept = [line for line in lines if line.split(b"=")[0].decode() not in changed]
            self.assertEqual([line for line in after[section] if line in kept], kept, section)

    def test_ok_saves_where_the_user_may_write(self):
        def give_the_folder_to_the_user(saver):
            self.user.own(saver.folder, 0o755)
            self.user.own(saver.program + ".002", 0o644)

        for folder, prepare in (("the tests' own", None), ("the user's", give_the_folder_to_the_user)):
            with self.subTest(saver_folder=folder):
                dialog = Dialog(self, ORIGINAL, user=self.user, prepare=prepare)
                dialog.click(box_click_point("WebOfflineCheck"))
                dialog.keys("Return")
                dialog.ended()
                beside, copy = read(dialog.path), read(own_copy(dialog.saver))
                if prepare:
                    self.assertIsNone(copy, "a copy of the user's own was made")
                    saved = beside
                else:
                    self.assertEqual(beside, ORIGINAL, "the file beside the program changed")
                    saved = copy
                    self.assertIsNotNone(saved, "OK wrote no file of the user's own")
                self.assertEqual(values(saved)["WebOffline"], "1")
                self.assertEqual(values(saved)["WebInterval"], "77")
                self.assertTrue(saved.startswith(b"; made for the test\r\n[Transitions]\r\n30=0\r\n[Set]\r\n"))
                self.assert_keeps_every_other_line(ORIGINAL, saved, {"WebOffline"})
                self.assertEqual(sorted(os.listdir(dialog.saver.folder)), ["Web Show", "Web Show.002"])

                # The next start reads what was saved: OK without a change
                # writes it back as it is.
                dialog.open()
                dialog.keys("Return")
                dialog.ended()
                self.assertEqual(read(own_copy(dialog.saver)) if not prepare else read(dialog.path), saved)
                if not prepare:
                    self.assertEqual(read(dialog.path), ORIGINAL)

    def test_system_wide_defaults_are_read_and_the_save_goes_to_the_users_own_copy(self):
        def deploy(saver):
            site = os.path.join(saver.root, "site")
            os.makedirs(os.path.join(site, "websaver"))
            for folder in (site, os.path.join(site, "websaver")):
                os.chmod(folder, 0o755)
            with open(os.path.join(site, "websaver", "Web Show.002"), "wb") as f:
                f.write(ORIGINAL)
            saver.env["XDG_CONFIG_DIRS"] = f"relative/ignored:{site}:/etc/xdg"

        dialog = Dialog(self, new_file=True, user=self.user, prepare=deploy)
        self.assertEqual(e2e.window_name(dialog.window), "Web Saver Setting - Places")
        dialog.click(box_click_point("WebOfflineCheck"))
        dialog.keys("Return")
        dialog.ended()
        self.assertIsNone(read(dialog.path), "a file beside the program was made")
        self.assertEqual(read(os.path.join(dialog.saver.root, "site", "websaver", "Web Show.002")), ORIGINAL)
        saved = read(own_copy(dialog.saver))
        self.assertIsNotNone(saved, "OK wrote no file of the user's own")
        self.assertEqual((values(saved)["WebOffline"], values(saved)["WebInterval"]), ("1", "77"))
        self.assert_keeps_every_other_line(ORIGINAL, saved, {"WebOffline"})
        config = os.stat(os.path.dirname(own_copy(dialog.saver)))
        self.assertEqual((config.st_uid, config.st_mode & 0o777), (self.user.uid, 0o700))

    def test_a_failed_save_is_said_and_the_dialog_stays_as_it_was(self):
        buses = []

        def forbid_every_place(saver):
            os.chmod(saver.env["XDG_CONFIG_HOME"], 0o500)
            buses.append(AccessibilityBus(saver.env, self.user))
            self.addCleanup(buses[0].close)

        dialog = Dialog(self, ORIGINAL, user=self.user, prepare=forbid_every_place)
        unchanged = box_image(dialog, "WebOfflineCheck")
        dialog.click(box_click_point("WebOfflineCheck"))
        changed = box_image(dialog, "WebOfflineCheck")
        self.assertNotEqual(changed, unchanged, "the click changed nothing")
        dialog.keys("Return")

        box = e2e.wait_for_window_named(dialog.process, BOX_TITLE, timeout=30)
        said = f"Unable to write to {own_copy(dialog.saver)}\n\nPermission denied"
        deadline = time.monotonic() + 30
        while said not in (texts := buses[0].texts(dialog.process.pid, ERROR_BOX)):
            self.assertLess(time.monotonic(), deadline, f"the box says {texts}")
            time.sleep(0.2)
        self.assertIsNone(dialog.process.poll(), "the dialog closed")

        dialog.send("windowfocus", "--sync", str(box))
        dialog.send("key", "Return")
        deadline = time.monotonic() + 15
        while e2e.windows_named(dialog.process, BOX_TITLE):
            self.assertLess(time.monotonic(), deadline, "the box stayed")
            time.sleep(0.1)
        dialog.still_open()
        self.assertEqual(box_image(dialog, "WebOfflineCheck"), changed, "the change is gone")

        dialog.click((CANCEL[0] + 36, CANCEL[1] + 12))
        self.assertEqual(dialog.ended(), ORIGINAL)
        self.assertEqual(sorted(os.listdir(dialog.saver.folder)), ["Web Show", "Web Show.002"])
        self.assertEqual(os.listdir(dialog.saver.env["XDG_CONFIG_HOME"]), [])


if __name__ == "__main__":
    unittest.main()
