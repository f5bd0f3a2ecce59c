"""The settings dialog's "Pages & Music" tab, driven as a person would: what
adding, moving, switching off and removing entries leave in the settings
file on OK and on Cancel, what the tab refuses and greys, what choosing what
the other monitors show and switching pages shown when ready leave there,
and the way from a show without settings to a show of a page added here.

The tests click and type on the whole display, so they run on a virtual
display of their own, without a window manager.
"""

import os
import time
import unittest

import e2e
from accessible_text import AccessibilityBus
from config_dialog_test import CANCEL, FACE, OK, TAB_TOP, TABS, Dialog, on_sheet, sections
from web_server import WebServer, html_page

# The tab, right of "Readme".
CONTENT_TAB = (287, 106)
# On the tab's sheet: the switch between the lists and, right of it, the
# choice of what the other monitors show; each list's rows (the check box of
# row i at ROW_CHECK + ROW_HEIGHT * i), the address box, "Add", the column
# of buttons and the small text at the bottom.
WEB_RADIO, MUSIC_RADIO = on_sheet(14, 11), on_sheet(110, 11)
MONITORS = on_sheet(325, 11)
ROW_CHECK, ROW_TEXT_X, ROW_HEIGHT = on_sheet(15, 33), on_sheet(120, 0)[0], 19
ADDRESS, ADD = on_sheet(120, 139), on_sheet(275, 139)
def list_button(slot):
    """The button in `slot` of a list's column of buttons, from the top."""
    return on_sheet(345, 33 + 26 * slot)


REMOVE, UP, DOWN, ADD_FILES = (list_button(slot) for slot in range(4))
NOTE = (on_sheet(6, 155), on_sheet(211, 169))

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


def saver_with_bus(test, settings):
    """A saver with `settings`, and an accessibility bus in its
    environment, both closed when `test` ends."""
    saver = e2e.Saver(settings=settings)
    test.addCleanup(saver.close)
    bus = AccessibilityBus(saver.env)
    test.addCleanup(bus.close)
    return saver, bus


def ok_adds_to_set(test, dialog, line, saved):
    """Clicks OK, and checks that the file is `saved` with `line` added to
    its [Set] section, and nothing else changed; returns the file."""
    dialog.click((OK[0] + 36, OK[1] + 12))
    data = dialog.ended()
    test.assertIn(line, sections(data)["Set"])
    test.assertEqual(data.replace(line + b"\r\n", b"", 1), saved)
    return data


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

    def monitors_choice(self, bus):
        """What the choice of the other monitors shows, as a screen reader
        reads it."""
        return self.find(bus, "combo box")["name"]

    def choose_monitors(self, bus, choice):
        """Opens the choice of the other monitors with a click and clicks
        `choice` in the list that drops down."""
        self.dialog.click(MONITORS)
        x, y, width, height = self.find(bus, "menu item", choice)["screen"]
        self.dialog.send("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
        self.find(bus, "combo box", choice)

    def find(self, bus, role, name=None, timeout=15):
        """The first thing of `role` (and `name`, when given) that shows in the
        dialog, once it shows."""
        dialog = self.dialog
        title = e2e.window_name(dialog.window)
        deadline = time.monotonic() + timeout
        while True:
            showing = bus.showing(dialog.process.pid, title)
            for node in showing:
                if node["role"] == role and name in (None, node["name"]):
                    return node
            dialog.test.assertLess(time.monotonic(), deadline,
                                   f"no {role} {name or ''} shows: {[(n['role'], n['name']) for n in showing]}")
            time.sleep(0.2)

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


class OtherMonitorsTest(unittest.TestCase):
    SETTINGS = "; kept as it is\r\n[Set]\r\nWebInterval=7\r\n  UnknownKey = kept  \r\n[Web]\r\nhttp://a.example/=1\r\n"

    def test_ok_writes_only_a_changed_choice_and_cancel_nothing(self):
        saver, bus = saver_with_bus(self, self.SETTINGS)

        # Shown as read; OK without a change writes the other keys only.
        dialog = Dialog(self, saver=saver)
        self.assertEqual(ContentTab(dialog).monitors_choice(bus), "Black")
        dialog.click((OK[0] + 36, OK[1] + 12))
        saved = dialog.ended()
        self.assertNotIn(b"WebMonitors", saved)

        dialog.open()
        tab = ContentTab(dialog)
        tab.choose_monitors(bus, "Pages of their own")
        e2e.screenshot("config-dialog-other-monitors", window=dialog.window, env=os.environ)
        data = ok_adds_to_set(self, dialog, b"WebMonitors=2", saved)

        dialog.open()
        tab = ContentTab(dialog)
        self.assertEqual(tab.monitors_choice(bus), "Pages of their own")
        tab.choose_monitors(bus, "The same pages")
        dialog.click((CANCEL[0] + 36, CANCEL[1] + 12))
        self.assertEqual(dialog.ended(), data)


class ShownWhenReadyTest(unittest.TestCase):
    SETTINGS = OtherMonitorsTest.SETTINGS
    CAPTION = "Show each page when ready"

    def check_box(self, tab, bus):
        return tab.find(bus, "check box", self.CAPTION)

    def test_ok_writes_only_a_changed_switch_and_cancel_nothing(self):
        saver, bus = saver_with_bus(self, self.SETTINGS)

        dialog = Dialog(self, saver=saver)
        tab = ContentTab(dialog)
        box = self.check_box(tab, bus)
        self.assertFalse(box["checked"])
        # Below the lists, beside the small text, on the tab's sheet.
        self.assertEqual(box["place"][1], on_sheet(0, 153)[1])
        dialog.click((OK[0] + 36, OK[1] + 12))
        saved = dialog.ended()
        self.assertNotIn(b"WebPreload", saved)

        dialog.open()
        tab = ContentTab(dialog)
        x, y, width, height = self.check_box(tab, bus)["screen"]
        dialog.send("mousemove", str(x + 8), str(y + height // 2), "click", "1")
        e2e.screenshot("config-dialog-shown-when-ready", window=dialog.window, env=os.environ)
        data = ok_adds_to_set(self, dialog, b"WebPreload=1", saved)

        dialog.open()
        tab = ContentTab(dialog)
        box = self.check_box(tab, bus)
        self.assertTrue(box["checked"])
        x, y, width, height = box["screen"]
        dialog.send("mousemove", str(x + 8), str(y + height // 2), "click", "1")
        dialog.click((CANCEL[0] + 36, CANCEL[1] + 12))
        self.assertEqual(dialog.ended(), data)


def in_group(group, x, y, width, height):
    return group[0] + x, group[1] + y, width, height


# Every control of the first two tabs, where the dialog's layout puts it on
# its sheet (left, top, width, height), as a screen reader finds it.
PAGE_ACTIONS, DISPLAY_SEQUENCE, EXIT_GROUP = (14, 11), (268, 11), (18, 11)
OPTIONS_SHEET = [
    ("panel", "Page Actions", (*PAGE_ACTIONS, 241, 86)),
    ("panel", "Display Sequence", (*DISPLAY_SEQUENCE, 107, 86)),
    ("check box", "Force Offline", in_group(PAGE_ACTIONS, 16, 27, 133, 17)),
    ("check box", "Hide Scrollbar", in_group(PAGE_ACTIONS, 16, 54, 133, 17)),
    ("check box", "Flat Border", in_group(PAGE_ACTIONS, 116, 26, 99, 17)),
    ("check box", "Stop Popup Window", in_group(PAGE_ACTIONS, 116, 53, 121, 17)),
    ("radio button", "Normalize", in_group(DISPLAY_SEQUENCE, 17, 26, 73, 17)),
    ("radio button", "Shuffle", in_group(DISPLAY_SEQUENCE, 17, 50, 57, 17)),
    ("check box", "Show Explorer Status Bar", (22, 111, 145, 17)),
    ("check box", "Play background music", (22, 131, 149, 17)),
    ("filler", "", (319, 111, 53, 20)),  # the spin box's frame
]
EXIT_CONDITIONS_SHEET = [
    ("panel", "Saver Exit Conditions", (*EXIT_GROUP, 255, 96)),
    ("check box", "Mouse Move Event", in_group(EXIT_GROUP, 20, 21, 181, 17)),
    ("check box", "Mouse Button Press", in_group(EXIT_GROUP, 20, 45, 173, 17)),
    ("check box", "Keyboard Button Press", in_group(EXIT_GROUP, 20, 69, 173, 17)),
    ("check box", "Show mouse cursor & Ignore mouse events", (30, 115, 257, 17)),
    ("check box", "Exit only when press ESC key ", (30, 136, 257, 17)),
]
# Inside a tab, its caption: 7 pixels from each side of the tab, 3 below the
# top of the current tab and 5 below that of the others.
CAPTION_INSET, CURRENT_CAPTION_TOP, OTHER_CAPTION_TOP = 7, 98, 100


class OtherTabsTest(unittest.TestCase):
    """The first three tabs and every control on the first two stay where
    they were; the new tab only adds itself to the right of the strip. What
    a screen reader finds is each control's real place, whatever the fonts
    and colours, so a moved or resized control shows here even where it
    would paint the same pixels."""

    def test_every_control_of_the_first_tabs_is_where_the_layout_puts_it(self):
        saver, bus = saver_with_bus(self, "[Music]\nhttp://radio.example/a.mp3\n")
        dialog = Dialog(self, saver=saver)
        title = e2e.window_name(dialog.window)
        for tab, sheet in (("Options", OPTIONS_SHEET), ("Exit Conditions", EXIT_CONDITIONS_SHEET)):
            with self.subTest(tab=tab):
                left, right = TABS[tab]
                dialog.click(((left + right) // 2, 106))
                found = {(node["role"], node["name"]): tuple(node["place"])
                         for node in bus.showing(dialog.process.pid, title)}
                for role, name, (x, y, width, height) in sheet:
                    self.assertEqual(found.get((role, name)), (*on_sheet(x, y), width, height), name)
                for caption, (left, right) in TABS.items():
                    top = CURRENT_CAPTION_TOP if caption == tab else OTHER_CAPTION_TOP
                    self.assertEqual(found.get(("page tab", caption)),
                                     (left + CAPTION_INSET, top, right - left - 2 * CAPTION_INSET, 13), caption)
                # The new tab starts where "Readme" ends.
                content_tab = found.get(("page tab", "Pages & Music"))
                self.assertEqual(content_tab[:2], (TABS["Readme"][1] + CAPTION_INSET, OTHER_CAPTION_TOP))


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
