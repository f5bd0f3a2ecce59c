"""The settings dialog's "Pages & Music" tab, driven as a person would: what
adding, moving, switching off and removing entries leave in the settings
file on OK and on Cancel, what the tab refuses and greys, and the way from a
show without settings to a show of a page added here.

The tests click and type on the whole display, so they run on a virtual
display of their own, without a window manager.
"""

import os
import time
import unittest

import e2e
from config_dialog_test import CANCEL, FACE, OK, TAB_TOP, Dialog, on_sheet
from web_server import WebServer, html_page

# The tab, right of "Readme".
CONTENT_TAB = (287, 106)
# On the tab's sheet: the switch between the lists, each list's rows (the
# check box of row i at ROW_CHECK + ROW_HEIGHT * i), the address box, "Add",
# the column of buttons and the small text at the bottom.
WEB_RADIO, MUSIC_RADIO = on_sheet(14, 11), on_sheet(110, 11)
ROW_CHECK, ROW_TEXT_X, ROW_HEIGHT = on_sheet(15, 33), on_sheet(120, 0)[0], 19
ADDRESS, ADD = on_sheet(120, 139), on_sheet(275, 139)
REMOVE, UP, DOWN, ADD_FILES = (on_sheet(345, 33 + 26 * slot) for slot in range(4))
NOTE = (on_sheet(6, 155), on_sheet(383, 169))

NO_SETTINGS_COLOUR = (28, 40, 51)
PAGE_COLOUR = (32, 160, 64)


def setUpModule():
    e2e.use_private_display(unittest.addModuleCleanup)


def row_check(row):
    return ROW_CHECK[0], ROW_CHECK[1] + ROW_HEIGHT * row


def row_text(row):
    return ROW_TEXT_X, ROW_CHECK[1] + ROW_HEIGHT * row


def near(colour, expected, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class ContentTab:
    """The tab of `dialog`, opened by a click on it."""

    def __init__(self, dialog):
        self.dialog = dialog
        dialog.click(CONTENT_TAB)

    def add_address(self, address, by="Return"):
        self.dialog.click(ADDRESS)
        self.dialog.send("type", "--delay", "20", address)
        if by == "Return":
            self.dialog.keys("Return")
        else:
            self.dialog.click(ADD)

    def add_music_file(self, path):
        """Adds `path` through the file chooser, typing it as a person would."""
        dialog = self.dialog
        dialog.click(MUSIC_RADIO)
        dialog.click(ADD_FILES)
        chooser = e2e.wait_for_window_named(dialog.process, "Add Music", timeout=20)
        dialog.send("windowfocus", "--sync", str(chooser))
        dialog.send("key", "ctrl+l")
        time.sleep(0.3)
        dialog.send("type", "--delay", "20", path)
        time.sleep(0.3)
        dialog.send("key", "Return")
        deadline = time.monotonic() + 15
        while e2e.windows_named(dialog.process, "Add Music"):
            dialog.test.assertLess(time.monotonic(), deadline, "the file chooser stayed open")
            time.sleep(0.1)
        time.sleep(0.3)

    def note_colours(self):
        screen = self.dialog.screen()
        (left, top), (right, bottom) = NOTE
        return {self.dialog.pixel(screen, (x, y)) for x in range(left, right) for y in range(top, bottom)}

    def row_colours(self, row):
        screen = self.dialog.screen()
        x, y = row_text(row)
        return {self.dialog.pixel(screen, (x + dx, y + dy)) for dx in range(-90, 150) for dy in range(-6, 7)}


class ContentTabTest(unittest.TestCase):
    SETTINGS = (b"; kept as it is\r\n[Set]\r\nWebInterval=7\r\n"
                b"[Web]\r\n; my pages\r\nhttp://old.example/=yes\r\n\r\n"
                b"[Music]\r\n[Other]\r\n  odd = line \r\n[Web]\r\nhttp://later.example/=1\r\n")

    def edit(self, dialog):
        """Adds two addresses and a music file, moves the second address up
        and switches the first entry off."""
        tab = ContentTab(dialog)
        tab.add_address("http://one.example/?a=1", by="Return")
        tab.add_address("https://two.example/", by="click")
        dialog.click(row_text(2))
        dialog.click(UP)
        dialog.click(row_check(0))
        song = os.path.join(dialog.saver.root, "music", "a tune.mp3")
        os.makedirs(os.path.dirname(song))
        with open(song, "wb") as f:
            f.write(b"ID3")
        tab.add_music_file(song)
        return tab, song

    def test_ok_writes_the_lists_in_place_and_cancel_writes_nothing(self):
        for how in ("OK", "Cancel"):
            with self.subTest(how=how):
                dialog = Dialog(self, self.SETTINGS)
                tab, song = self.edit(dialog)
                if how == "Cancel":
                    dialog.click((CANCEL[0] + 36, CANCEL[1] + 12))
                    self.assertEqual(dialog.ended(), self.SETTINGS)
                    continue
                dialog.click(WEB_RADIO)
                e2e.screenshot("config-dialog-pages-and-music", window=dialog.window, env=os.environ)
                dialog.click((OK[0] + 36, OK[1] + 12))
                data = dialog.ended()
                web_and_music = (b"[Web]\r\n; my pages\r\nhttp://old.example/=0\r\nhttps://two.example/=1\r\n"
                                 b"http://one.example/?a**1=1\r\n\r\n"
                                 b"[Music]\r\n" + song.encode() + b"=1\r\n[Other]\r\n")
                self.assertIn(web_and_music, data)
                self.assertTrue(data.startswith(b"; kept as it is\r\n[Set]\r\n"))
                self.assertTrue(data.endswith(b"[Other]\r\n  odd = line \r\n[Web]\r\nhttp://later.example/=1\r\n"
                                              b"\r\n[Caption]\r\n" + data.split(b"[Caption]\r\n")[1]))

    def test_remove_and_down(self):
        dialog = Dialog(self, "[Web]\nhttp://a.example/\nhttp://b.example/=0\nhttp://c.example/=1\n")
        ContentTab(dialog)
        dialog.click(row_text(0))
        dialog.click(DOWN)
        dialog.click(row_text(2))
        dialog.click(REMOVE)
        # Enter would press "Remove", which has the focus.
        dialog.click((OK[0] + 36, OK[1] + 12))
        # A moved entry keeps its switch's text, here none.
        self.assertIn(b"[Web]\nhttp://b.example/=0\nhttp://a.example/=\n\n[Set]", dialog.ended())

    def test_what_the_file_cannot_hold_is_refused_and_what_the_show_skips_is_grey(self):
        dialog = Dialog(self, "[Web]\nhttp://a.example/=1\n")
        tab = ContentTab(dialog)
        self.assertFalse(any(r > 120 and g < 60 and b < 60 for r, g, b in tab.note_colours()), "a problem shown")
        for refused in ("[Set]", "a*=b"):
            with self.subTest(refused=refused):
                tab.add_address(refused)
                self.assertTrue(any(r > 120 and g < 60 and b < 60 for r, g, b in tab.note_colours()),
                                "no problem shown")
                dialog.keys("ctrl+a", "BackSpace")
        # Typed without its scheme: kept, and grey, since the show skips it.
        tab.add_address("example.com")
        self.assertNotIn((0, 0, 0), tab.row_colours(1))
        self.assertIn((0, 0, 0), tab.row_colours(0))
        dialog.click((OK[0] + 36, OK[1] + 12))
        self.assertTrue(dialog.ended().startswith(b"[Web]\nhttp://a.example/=1\nexample.com=1\n"))

    def test_the_tab_hides_with_the_option_tabs(self):
        dialog = Dialog(self, "[Set]\nNoUserSetting=1\n")
        screen = dialog.screen()
        self.assertEqual(dialog.pixel(screen, (CONTENT_TAB[0], TAB_TOP + 2)), FACE)
        self.assertEqual(dialog.pixel(screen, (60, TAB_TOP + 2)), FACE)


class FromNoSettingsToAShowTest(unittest.TestCase):
    def test_the_advice_leads_to_a_show_of_the_page_added(self):
        saver = e2e.Saver()
        self.addCleanup(saver.close)
        os.remove(saver.program + ".002")
        server = WebServer()
        self.addCleanup(server.close)
        url = server.page("/page", html_page("rgb({}, {}, {})".format(*PAGE_COLOUR)))

        # The show says there are no settings, and how to make them.
        show = saver.start("/s")
        self.wait_for_centre(show, NO_SETTINGS_COLOUR)
        show.terminate()
        self.assertEqual(e2e.wait_for_exit(show), 0)

        dialog = Dialog(self, saver=saver)
        ContentTab(dialog).add_address(url)
        dialog.click((OK[0] + 36, OK[1] + 12))
        dialog.ended()

        show = saver.start("/s")
        self.assertTrue(server.wait_for_path("/page", timeout=30), server.paths())
        self.wait_for_centre(show, PAGE_COLOUR)
        show.terminate()
        self.assertEqual(e2e.wait_for_exit(show), 0)

    def wait_for_centre(self, process, colour, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            centre = e2e.Screenshot(os.environ).centre()
            if near(centre, colour):
                return
            self.assertIsNone(process.poll(), "the show ended")
            self.assertLess(time.monotonic(), deadline, f"the screen's centre is {centre}, not {colour}")
            time.sleep(0.2)


if __name__ == "__main__":
    unittest.main()
