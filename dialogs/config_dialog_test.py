"""The settings dialog, driven as a person would: what it shows where, what
clicks and keys do to it, and what OK, Cancel and Escape leave in the
settings file.

The tests click and type on the whole display, so they run on a virtual
display of their own, without a window manager, and never meet the input of
tests running beside them.
"""

import os
import random
import shutil
import stat
import tempfile
import time
import unittest

import e2e

WIDTH, HEIGHT = 442, 342
TITLE = "Web Saver Setting - "

# The colours the dialog paints.
FACE = (212, 208, 200)
BAND = (96, 96, 96)
STRIP = (128, 128, 128)
STRIP_SHADOW = (88, 88, 88)
FLAT_BORDER = (143, 143, 143)
EDGE = (64, 64, 64)
BUTTON_SHADOW = (128, 128, 128)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
HINT = (255, 255, 225)

# Where things are on the window.
OK = (265, 305, 73, 25)
CANCEL = (349, 305, 73, 25)
SHEET = (33, 119)  # the tab sheets' top left
TABS = {"Options": (35, 93), "Exit Conditions": (93, 185), "Readme": (185, 243)}  # left, right
TAB_TOP, INACTIVE_TAB_TOP, PAGE_TOP = 95, 97, 116
WEBSITE_ROW = (140, 63, 276, 13)
DRAG_POINT = (20, 200)


def on_sheet(x, y):
    return SHEET[0] + x, SHEET[1] + y


# Check boxes and radio buttons by their place on their sheet.
BOXES = {
    "WebOfflineCheck": on_sheet(30, 38),
    "WebNormalizeRadio": on_sheet(285, 37),
    "PlayMusicCheck": on_sheet(22, 131),
    "MouseMoveCheck": on_sheet(38, 32),
    "MousePressCheck": on_sheet(38, 56),
    "KeyboardCheck": on_sheet(38, 80),
    "ShowCursorCheck": on_sheet(30, 115),
    "EscKeyCheck": on_sheet(30, 136),
}
SPIN_TEXT = on_sheet(330, 121)


def box_click_point(name):
    x, y = BOXES[name]
    return x + 6, y + 8


def box_inside(name):
    """A pixel inside the box's square, clear of its mark: white while the box
    is enabled, the face colour while it is disabled."""
    x, y = BOXES[name]
    return x + 3, y + 4


# The 75 keys OK writes, in the order a new file gets them.
SET_KEYS = (
    "StetchImage RandomImage AllowReverseTransition ClearOldImage PlayMusic RandomMusic LoopMusic ImageInterval "
    "BackgroundColor EffectSpeed2 PicturePath MusicPath MouseMove MousePress KeyboardPress ShowCursor OnlyEscKeyExit "
    "FlashRandom FlashMute FlashSize FlashQuality FlashColor FlashStopTime FlashDownloadTime VideoRandom VideoMute "
    "VideoSize VideoDownloadTime VideoShowStatus VideoPreview FlashPreview WebRandom WebImage WebSound WebVideo "
    "WebScript WebActiveX WebOffline WebHideScrollBar WebFlatBorder WebStopPopup WebInterval WebMaxInterval "
    "WebShowStatus RandomPosition ScrName BuildName BuildAuthor BuildWebsite BuildEmail nagText IconFile "
    "ImageEncrypt HideQuorvelText Build_NotCreateIcons Build_DisableSetupPrompt Build_AddPassword Build_AddNagWindow "
    "NoUserSetting Back_Mode_UseColor Back_Image_UseTiled Back_Image_Filename Back_Image_Path MediaPlayerMp3").split()
CAPTION_KEYS = "ForceHide Position X Y FontName FontSize FontColor FontBold FontItalic FontUnderline FontStrikeout".split()


def setUpModule():
    e2e.use_private_display(unittest.addModuleCleanup)


def sections(data):
    """The settings file's lines (bytes, without line ends) by section, in
    order; lines before the first section under None."""
    result = {None: []}
    current = None
    for line in data.split(b"\n"):
        line = line.rstrip(b"\r")
        if line.startswith(b"[") and line.endswith(b"]"):
            current = line[1:-1].decode("latin-1")
            result[current] = []
        elif line:
            result[current].append(line)
    return result


def values(data, section="Set"):
    return dict(line.decode("latin-1").split("=", 1) for line in sections(data)[section] if b"=" in line)


class Dialog:
    """A saver with `settings` (bytes or text) and its dialog, opened with /c
    by `user` (see e2e.Saver); `prepare`, when given, is called with the
    saver just before the dialog opens."""

    def __init__(self, test, settings=b"", readme=None, new_file=False, env=None, saver=None, user=None,
                 prepare=None):
        """`saver`, when given, is a saver the test holds, with its settings
        file as it is."""
        self.test = test
        self.saver = saver or e2e.Saver(user=user)
        self.path = self.saver.program + ".002"
        if not saver:
            test.addCleanup(self.saver.close)
            if new_file:
                os.remove(self.path)
            else:
                with open(self.path, "wb") as f:
                    f.write(settings if isinstance(settings, bytes) else settings.encode("utf-8"))
        if readme is not None:
            builder = os.path.join(self.saver.root, "builder")
            os.makedirs(builder)
            with open(os.path.join(builder, "readme.txt"), "wb") as f:
                f.write(readme)
            self.saver.write_registry(f"[Software\\Tamsoria\\Web Show]\n@={builder}\n")
        if env:
            self.saver.env.update(env)
        if prepare:
            prepare(self.saver)
        self.open()

    def open(self):
        """Opens the dialog, again once it has ended."""
        self.before = self.file_bytes()
        self.process = self.saver.start("/c")
        self.window = e2e.wait_for_window(self.process, timeout=30)
        self.x, self.y, self.width, self.height = e2e.window_geometry(self.window)
        self.wait_until_painted()

    def wait_until_painted(self):
        deadline = time.monotonic() + 15
        while True:
            screen = self.screen()
            if screen.pixel(self.x + 300, self.y + 14) == STRIP and screen.pixel(self.x + 5, self.y + 170) == BAND:
                return
            self.test.assertLess(time.monotonic(), deadline, "the dialog was not painted")
            time.sleep(0.1)

    def file_bytes(self):
        try:
            with open(self.path, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def screen(self):
        return e2e.Screenshot(os.environ)

    def pixel(self, screen, point):
        return screen.pixel(self.x + point[0], self.y + point[1])

    def send(self, *command):
        code, out = e2e.xdotool(*command)
        self.test.assertEqual(code, 0, f"xdotool {' '.join(command)}: {out}")

    def click(self, point):
        self.send("mousemove", str(self.x + point[0]), str(self.y + point[1]), "click", "1")
        time.sleep(0.3)

    def keys(self, *keys):
        self.send("windowfocus", "--sync", str(self.window))
        for key in keys:
            self.send("key", key)
            time.sleep(0.15)
        time.sleep(0.2)

    def ended(self):
        self.test.assertEqual(e2e.wait_for_exit(self.process, timeout=15), 0)
        return self.file_bytes()

    def still_open(self):
        time.sleep(1)
        self.test.assertIsNone(self.process.poll(), "the dialog closed")
        self.test.assertEqual(e2e.visible_windows(self.process)[:1], [self.window])


class ConfigDialogTest(unittest.TestCase):
    def assert_colour(self, dialog, screen, point, colour, what):
        self.assertEqual(dialog.pixel(screen, point), colour, f"{what} at {point}")

    def test_window_is_borderless_centred_and_titled_with_the_name(self):
        dialog = Dialog(self, e2e.ini_text({"Set": {"ScrName": "My Web Show"}}))
        self.assertEqual((dialog.width, dialog.height), (WIDTH, HEIGHT))
        screen_width, screen_height = e2e.screen_size()
        self.assertAlmostEqual(dialog.x, (screen_width - WIDTH) // 2, delta=1)
        self.assertAlmostEqual(dialog.y, (screen_height - HEIGHT) // 2, delta=1)
        self.assertEqual(e2e.window_name(dialog.window), TITLE + "My Web Show")

    def test_without_a_name_the_default_name_shows(self):
        dialog = Dialog(self, new_file=True)
        self.assertEqual(e2e.window_name(dialog.window), TITLE + "Screensaver Setting")

    def test_backdrop_buttons_and_tabs_are_where_the_layout_puts_them(self):
        dialog = Dialog(self)
        screen = dialog.screen()
        e2e.screenshot("config-dialog", env=os.environ)
        checks = [
            # The title strip, the band and the face.
            ((300, 14), STRIP, "title strip"), ((21, 7), STRIP, "title strip's corner"),
            ((300, 21), STRIP_SHADOW, "title strip's shadow"), ((300, 22), FACE, "below the title strip"),
            ((19, 14), FACE, "left of the title strip"), ((436, 14), FACE, "right of the title strip"),
            ((5, 170), BAND, "left band"), ((20, 200), FACE, "face"),
            # Shape1: its outline and hatch.
            ((30, 50), BLACK, "Shape1's left"), ((425, 50), BLACK, "Shape1's right"),
            ((100, 33), BLACK, "Shape1's top"), ((100, 83), BLACK, "Shape1's bottom"),
            ((32, 40), WHITE, "Shape1's hatch"), ((33, 40), FACE, "between the hatch lines"),
            # OK, the default button, with its dark frame; Cancel, raised.
            ((265, 305), BLACK, "OK's top left"), ((337, 329), BLACK, "OK's bottom right"),
            ((266, 306), WHITE, "OK's highlight"), ((264, 317), FACE, "left of OK"), ((338, 317), FACE, "right of OK"),
            ((265, 304), FACE, "above OK"), ((265, 330), FACE, "below OK"),
            ((349, 305), WHITE, "Cancel's top left"), ((421, 329), EDGE, "Cancel's bottom right"),
            ((420, 328), BUTTON_SHADOW, "Cancel's shadow"), ((355, 310), FACE, "Cancel's face"),
            ((348, 317), FACE, "left of Cancel"), ((422, 317), FACE, "right of Cancel"),
            # The tab strip: "Options" in front, joined to its page.
            ((60, TAB_TOP), FLAT_BORDER, "the current tab's top"), ((60, PAGE_TOP), FACE, "below the current tab"),
            ((139, TAB_TOP), FACE, "above the second tab"), ((139, INACTIVE_TAB_TOP), FLAT_BORDER, "second tab's top"),
            ((139, PAGE_TOP), FLAT_BORDER, "the page's top below the second tab"),
            ((300, PAGE_TOP), FLAT_BORDER, "the page's top"), ((300, PAGE_TOP - 1), FACE, "beside the tabs"),
            ((29, 200), FLAT_BORDER, "the page's left"), ((28, 200), FACE, "left of the page"),
            ((425, 200), FLAT_BORDER, "the page's right"), ((200, 295), FLAT_BORDER, "the page's bottom"),
        ]
        for point, colour, what in checks:
            self.assert_colour(dialog, screen, point, colour, what)
        # The caption on the strip and "- Powered by" below the page.
        caption = {dialog.pixel(screen, (x, y)) for x in range(44, 230) for y in range(8, 21)}
        self.assertIn(BLACK, caption)
        powered = {dialog.pixel(screen, (x, y)) for x in range(33, 95) for y in range(308, 321)}
        self.assertGreater(len(powered - {FACE}), 0)

    def test_hide_quorvel_text_hides_the_makers_texts(self):
        dialog = Dialog(self, e2e.ini_text({"Set": {"HideQuorvelText": 1}}))
        screen = dialog.screen()
        caption = {dialog.pixel(screen, (x, y)) for x in range(44, 230) for y in range(8, 21)}
        self.assertEqual(caption, {STRIP})
        foot = {dialog.pixel(screen, (x, y)) for x in range(33, 260) for y in range(306, 324)}
        self.assertEqual(foot, {FACE})

    def test_tabs_switch_by_click(self):
        dialog = Dialog(self)
        for tab, (left, right) in TABS.items():
            with self.subTest(tab=tab):
                middle = (left + right) // 2
                dialog.click((middle, 106))
                screen = dialog.screen()
                self.assert_colour(dialog, screen, (middle, TAB_TOP), FLAT_BORDER, f"{tab}'s top")
                self.assert_colour(dialog, screen, (middle, PAGE_TOP), FACE, f"below {tab}")
                for other, (other_left, other_right) in TABS.items():
                    if other != tab:
                        self.assert_colour(dialog, screen, ((other_left + other_right) // 2, TAB_TOP), FACE,
                                           f"above {other}")

    def test_a_new_file_gets_its_75_keys_in_order(self):
        dialog = Dialog(self, new_file=True)
        self.assertIsNone(dialog.before)
        dialog.keys("Return")
        data = dialog.ended()
        self.assertIsNotNone(data, "OK wrote no file")
        found = sections(data)
        self.assertEqual(list(found), [None, "Set", "Caption"])
        self.assertEqual([line.split(b"=")[0].decode() for line in found["Set"]], SET_KEYS)
        self.assertEqual([line.split(b"=")[0].decode() for line in found["Caption"]], CAPTION_KEYS)
        self.assertEqual(values(data)["WebInterval"], "10")
        self.assertEqual(values(data)["ScrName"], "Screensaver Setting")

    def test_ok_keeps_content_and_the_author_rows_byte_for_byte(self):
        settings = (b"; made by the builder\r\n[Transitions]\r\n30=0\r\n31=1\r\n"
                    b"[Set]\r\nAuthor=<b>Ann</b> & \xe9\r\nWebsite=HTTP://ann.example/\xe9?a=1&b=2\r\n"
                    b"ScrEmail=ann@ann.example\r\nWebInterval=0x1E\r\nPlayMusic=0\r\nUnknownKey=kept\r\n"
                    b"Back_Image_Filename=C:\\x\\sky.jpg\r\n"
                    b"[Web]\r\nhttp://example.com/?a**1=1\r\n/nowhere/page.html=0\r\n"
                    b"[Music]\r\nhttp://example.com/song.mp3\r\n[Pictures]\r\nsky.jpg\r\n")
        dialog = Dialog(self, settings)
        dialog.keys("Return")
        data = dialog.ended()
        before, after = sections(settings), sections(data)
        for section in (None, "Transitions", "Web", "Music", "Pictures"):
            self.assertEqual(after[section], before[section], section)
        # A drive letter's name goes back as it was read.
        for line in before["Set"][:3] + [b"UnknownKey=kept", b"Back_Image_Filename=C:\\x\\sky.jpg"]:
            self.assertIn(line, after["Set"])
        written = values(data)
        self.assertEqual(written["WebInterval"], "30")
        self.assertEqual(written["PlayMusic"], "0")

    def test_cancel_and_escape_leave_the_file_as_it_was(self):
        settings = b"[Set]\r\nWebInterval=0\r\nPlayMusic=0\r\n[Web]\r\nhttp://example.com/\r\n"
        for how in ("Cancel", "alt+c"):
            with self.subTest(how=how):
                dialog = Dialog(self, settings)
                dialog.click(box_click_point("WebOfflineCheck"))
                dialog.keys("Escape")
                dialog.still_open()
                if how == "Cancel":
                    dialog.click((CANCEL[0] + 36, CANCEL[1] + 12))
                else:
                    dialog.keys(how)
                self.assertEqual(dialog.ended(), settings)
                self.assertEqual(sorted(os.listdir(dialog.saver.folder)), ["Web Show", "Web Show.002"])

    def test_access_key_and_ok_button_write(self):
        for how in ("alt+o", "click"):
            with self.subTest(how=how):
                dialog = Dialog(self, "[Set]\nWebOffline=0\n")
                dialog.click(box_click_point("WebOfflineCheck"))
                if how == "click":
                    dialog.click((OK[0] + 36, OK[1] + 12))
                else:
                    dialog.keys(how)
                self.assertEqual(values(dialog.ended())["WebOffline"], "1")

    def test_clicks_on_boxes_are_stored(self):
        dialog = Dialog(self, new_file=True)
        dialog.click(box_click_point("WebOfflineCheck"))
        dialog.click(box_click_point("WebNormalizeRadio"))
        dialog.click((139, 106))  # "Exit Conditions"
        dialog.click(box_click_point("MouseMoveCheck"))
        dialog.keys("Return")
        written = values(dialog.ended())
        self.assertEqual((written["WebOffline"], written["WebRandom"], written["MouseMove"]), ("1", "0", "1"))
        self.assertEqual((written["MousePress"], written["KeyboardPress"], written["OnlyEscKeyExit"]), ("1", "1", "0"))

    def test_the_escape_box_disables_the_input_boxes_and_they_keep_their_state(self):
        dialog = Dialog(self, "[Set]\nMouseMove=0\nMousePress=1\n")
        dialog.click((139, 106))
        inputs = ("MouseMoveCheck", "MousePressCheck", "KeyboardCheck")
        screen = dialog.screen()
        for box in inputs:
            self.assert_colour(dialog, screen, box_inside(box), WHITE, f"{box} enabled")
        dialog.click(box_click_point("EscKeyCheck"))
        screen = dialog.screen()
        for box in inputs:
            self.assert_colour(dialog, screen, box_inside(box), FACE, f"{box} disabled")
        self.assert_colour(dialog, screen, box_inside("ShowCursorCheck"), WHITE, "the cursor box")
        # A disabled box takes no click.
        dialog.click(box_click_point("MouseMoveCheck"))
        dialog.click(box_click_point("ShowCursorCheck"))
        dialog.click(box_click_point("EscKeyCheck"))
        screen = dialog.screen()
        for box in inputs:
            self.assert_colour(dialog, screen, box_inside(box), FACE, f"{box} still disabled by the cursor box")
        dialog.keys("Return")
        written = values(dialog.ended())
        self.assertEqual([written[key] for key in ("MouseMove", "MousePress", "KeyboardPress", "ShowCursor",
                                                   "OnlyEscKeyExit")], ["0", "1", "1", "1", "0"])

    def test_keyboard_order(self):
        # From the tabs: into the page, the selected one of the radio
        # buttons first, then "Force Offline".
        dialog = Dialog(self, new_file=True)
        dialog.keys("Tab", "Tab", "space", "Return")
        written = values(dialog.ended())
        self.assertEqual((written["WebOffline"], written["WebRandom"]), ("1", "1"))
        # On the other tab: the group's three boxes, then the cursor box.
        dialog = Dialog(self, new_file=True)
        dialog.keys("Right", "Tab", "space", "Tab", "Tab", "Tab", "space", "Return")
        written = values(dialog.ended())
        self.assertEqual((written["MouseMove"], written["ShowCursor"]), ("1", "1"))
        # The page control, then OK, then Cancel, and round again: Enter
        # presses the push button that has the focus.
        dialog = Dialog(self, "[Set]\nWebOffline=0\n")
        dialog.keys("shift+Tab", "Return")
        self.assertEqual(dialog.ended(), dialog.before)
        dialog = Dialog(self, "[Set]\nWebOffline=0\n")
        dialog.keys("shift+Tab", "shift+Tab", "Return")
        self.assertNotEqual(dialog.ended(), dialog.before)

    def test_interval_text(self):
        cases = [("25", "25"), ("abc", "1"), ("", "1"), ("0", "1"), ("20000", "10000"), ("0x1E", "30")]
        for text, stored in cases:
            with self.subTest(text=text):
                dialog = Dialog(self, new_file=True)
                dialog.click(SPIN_TEXT)
                dialog.keys("ctrl+a", "BackSpace", *text, "Return")
                self.assertEqual(values(dialog.ended())["WebInterval"], stored)

    def test_stored_interval_is_pulled_into_range(self):
        for stored, written in (("0", "1"), ("-5", "1"), ("99999", "10000"), ("77", "77")):
            with self.subTest(stored=stored):
                dialog = Dialog(self, f"[Set]\nWebInterval={stored}\n")
                dialog.keys("Return")
                self.assertEqual(values(dialog.ended())["WebInterval"], written)

    def test_music_box_shows_only_with_music(self):
        # Hidden, the box still keeps the value read.
        dialog = Dialog(self, "[Set]\nPlayMusic=0\n")
        self.assert_colour(dialog, dialog.screen(), box_inside("PlayMusicCheck"), FACE, "no music box")
        dialog.keys("Return")
        self.assertEqual(values(dialog.ended())["PlayMusic"], "0")

        dialog = Dialog(self, "[Set]\nPlayMusic=0\n[Music]\nhttp://example.com/song.mp3\n")
        self.assert_colour(dialog, dialog.screen(), box_inside("PlayMusicCheck"), WHITE, "the music box")
        dialog.click(box_click_point("PlayMusicCheck"))
        dialog.keys("Return")
        self.assertEqual(values(dialog.ended())["PlayMusic"], "1")

    def test_no_user_setting_leaves_the_readme_only(self):
        dialog = Dialog(self, "[Set]\nNoUserSetting=1\n", readme=b"Read me first.\r\n")
        screen = dialog.screen()
        # The one tab left is the read-me's, where the first tab would be.
        self.assert_colour(dialog, screen, (60, TAB_TOP), FLAT_BORDER, "the read-me's tab")
        self.assert_colour(dialog, screen, (139, INACTIVE_TAB_TOP), FACE, "no second tab")
        text = {dialog.pixel(screen, on_sheet(x, y)) for x in range(2, 100) for y in range(0, 14)}
        self.assertIn(BLACK, text)

        dialog = Dialog(self, "[Set]\nNoUserSetting=1\nWebInterval=0\n")
        screen = dialog.screen()
        self.assert_colour(dialog, screen, (60, TAB_TOP), FACE, "no tab")
        self.assert_colour(dialog, screen, (60, INACTIVE_TAB_TOP), FACE, "no tab")
        dialog.keys("Return")
        self.assertEqual(values(dialog.ended())["WebInterval"], "1")

    def test_drag_by_the_backdrop_moves_the_window(self):
        dialog = Dialog(self)
        start_x, start_y = dialog.x + DRAG_POINT[0], dialog.y + DRAG_POINT[1]
        dialog.send("mousemove", str(start_x), str(start_y), "mousedown", "1")
        for step in range(1, 6):
            dialog.send("mousemove", str(start_x + 20 * step), str(start_y + 10 * step))
            time.sleep(0.05)
        dialog.send("mouseup", "1")
        time.sleep(0.5)
        x, y, width, height = e2e.window_geometry(dialog.window)
        self.assertEqual((x, y, width, height), (dialog.x + 100, dialog.y + 50, WIDTH, HEIGHT))
        # A press on a label does not drag.
        dialog.x, dialog.y = x, y
        dialog.send("mousemove", str(x + 100), str(y + 14), "mousedown", "1", "mousemove", str(x + 150),
                    str(y + 30), "mouseup", "1")
        time.sleep(0.5)
        self.assertEqual(e2e.window_geometry(dialog.window)[:2], (x, y))

    def test_web_address_hint_shows_at_once(self):
        dialog = Dialog(self, "[Set]\nWebsite=https://ann.example/a/long/path\n")
        self.assertEqual(len(e2e.visible_windows(dialog.process)), 1)
        pointer = (WEBSITE_ROW[0] + WEBSITE_ROW[2] - 10, WEBSITE_ROW[1] + 6)
        dialog.send("mousemove", str(dialog.x + pointer[0]), str(dialog.y + pointer[1]))
        shown_at = time.monotonic()
        deadline = shown_at + 3
        while len(e2e.visible_windows(dialog.process)) < 2:
            self.assertLess(time.monotonic(), deadline, "no hint showed")
            time.sleep(0.02)
        # GTK's own tooltips take half a second at the least.
        self.assertLess(time.monotonic() - shown_at, 0.45)
        time.sleep(0.2)
        self.assertEqual(e2e.pixel(dialog.x + pointer[0] + 1, dialog.y + pointer[1] + 21), HINT)
        dialog.send("mousemove", str(dialog.x + DRAG_POINT[0]), str(dialog.y + DRAG_POINT[1]))
        time.sleep(0.5)
        self.assertEqual(len(e2e.visible_windows(dialog.process)), 1)

    def test_links_open_web_and_mail_addresses_only(self):
        cases = [
            ("[Set]\nWebsite=https://ann.example/path?a=1\n", "https://ann.example/path?a=1"),
            ("[Set]\nScrEmail=ann@ann.example\n", "mailto:ann@ann.example"),
            ("[Set]\nScrEmail=ann@ann.example?attach=/etc/passwd\n", "mailto:ann@ann.example"),
            ("[Set]\nWebsite=javascript:alert(1)\n", None),
            ("[Set]\nWebsite=/usr/bin/xterm\n", None),
        ]
        for settings, opened in cases:
            with self.subTest(settings=settings):
                log, env = self.fake_browser()
                dialog = Dialog(self, settings, env=env)
                dialog.click((WEBSITE_ROW[0] + WEBSITE_ROW[2] - 8, WEBSITE_ROW[1] + 6))
                deadline = time.monotonic() + (10 if opened else 2)
                while time.monotonic() < deadline and not os.path.exists(log):
                    time.sleep(0.1)
                if opened:
                    self.assertTrue(os.path.exists(log), "nothing was opened")
                    time.sleep(0.2)
                    with open(log, encoding="utf-8") as f:
                        self.assertEqual(f.read().splitlines(), [opened])
                else:
                    self.assertFalse(os.path.exists(log), "something was opened")
                dialog.still_open()

    def fake_browser(self):
        """Makes the desktop's handler of web, mail and script links a script
        that notes what it was given; returns the file it writes and the
        environment that makes it the handler."""
        root = tempfile.mkdtemp(prefix="websaver-e2e-")
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        data, config = os.path.join(root, "data"), os.path.join(root, "config")
        os.makedirs(os.path.join(data, "applications"))
        os.makedirs(config)
        log = os.path.join(root, "opened")
        script = os.path.join(root, "fake-browser")
        with open(script, "w", encoding="utf-8") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{log}"\n')
        os.chmod(script, stat.S_IRWXU)
        schemes = ("http", "https", "mailto", "javascript", "file")
        with open(os.path.join(data, "applications", "websaver-test-browser.desktop"), "w", encoding="utf-8") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Test browser\nNoDisplay=true\n"
                    f"Exec={script} %u\nMimeType=" + "".join(f"x-scheme-handler/{s};" for s in schemes) + "\n")
        with open(os.path.join(config, "mimeapps.list"), "w", encoding="utf-8") as f:
            f.write("[Default Applications]\n" +
                    "".join(f"x-scheme-handler/{s}=websaver-test-browser.desktop\n" for s in schemes))
        env = {"XDG_DATA_HOME": data, "XDG_DATA_DIRS": f"{data}:/usr/local/share:/usr/share",
               "XDG_CONFIG_DIRS": config, "XDG_CURRENT_DESKTOP": "",
               # No session bus, and none started for the test.
               "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus"}
        return log, env

    def test_long_texts_are_cut_to_their_boxes(self):
        rows = {"Author": "A" * 5000, "Website": "http://" + "w" * 5000, "ScrEmail": "e" * 5000}
        dialog = Dialog(self, e2e.ini_text({"Set": rows}))
        self.assertEqual(dialog.width, WIDTH)
        self.assertEqual(dialog.height, HEIGHT)
        screen = dialog.screen()
        # Left of the web address row and of the author row, only the
        # backdrop and Shape1's hatch show.
        website_left = {dialog.pixel(screen, (x, y)) for x in range(31, 140) for y in range(63, 77)}
        self.assertLessEqual(website_left, {FACE, WHITE})
        author_left = {dialog.pixel(screen, (x, y)) for x in range(180, 272) for y in range(48, 61)}
        self.assertLessEqual(author_left, {FACE, WHITE})
        row_texts = {dialog.pixel(screen, (x, y)) for x in range(272, 416) for y in range(48, 76)}
        self.assertGreater(len(row_texts - {FACE, WHITE}), 2)

        dialog = Dialog(self, e2e.ini_text({"Set": {"ScrName": "W" * 5000}}))
        self.assertEqual((dialog.width, dialog.height), (WIDTH, HEIGHT))
        screen = dialog.screen()
        right_of_shape = {dialog.pixel(screen, (x, y)) for x in range(427, 440) for y in range(30, 90)}
        self.assertEqual(right_of_shape, {FACE})
        self.assertEqual(e2e.window_name(dialog.window), TITLE + "W" * 5000)

    def test_markup_and_other_encodings_show_as_plain_text(self):
        cases = [
            (b"<b>bold</b> &amp; <i>", "<b>bold</b> &amp; <i>"),
            (b"caf\xe9 \x93quoted\x94", "caf\u00e9 \u201cquoted\u201d"),
            (b"caf\xc3\xa9", "caf\u00e9"),
            (b"\xff\xfe\x00\x01 tab\there", "\u00ff\u00fe"),
        ]
        for name, title in cases:
            with self.subTest(name=name):
                dialog = Dialog(self, b"[Set]\r\nScrName=" + name + b"\r\nAuthor=" + name + b"\r\nWebsite=" + name +
                                b"\r\n")
                self.assertEqual((dialog.width, dialog.height), (WIDTH, HEIGHT))
                self.assertTrue(e2e.window_name(dialog.window).startswith(TITLE + title))
                dialog.keys("Return")
                data = dialog.ended()
                self.assertIn(b"\r\nAuthor=" + name + b"\r\n", data)
                self.assertIn(b"\r\nWebsite=" + name + b"\r\n", data)

    def test_huge_or_binary_readme_is_shown_in_part_without_delay(self):
        generator = random.Random(7)
        readmes = {
            "10 MB": (b"A line of the read-me.\r\n" * 440000)[:10 * 1024 * 1024],
            "binary": bytes(generator.randrange(256) for _ in range(200000)),
            "binary without NUL": bytes(generator.randrange(1, 256) for _ in range(200000)),
        }
        for name, readme in readmes.items():
            with self.subTest(readme=name):
                started = time.monotonic()
                dialog = Dialog(self, readme=readme)
                self.assertLess(time.monotonic() - started, 20)
                dialog.click((214, 106))
                screen = dialog.screen()
                self.assertEqual((dialog.width, dialog.height), e2e.window_geometry(dialog.window)[2:])
                self.assert_colour(dialog, screen, (OK[0], OK[1]), BLACK, "OK's top left")
                self.assert_colour(dialog, screen, (CANCEL[0], CANCEL[1]), WHITE, "Cancel's top left")
                self.assert_colour(dialog, screen, (200, 295), FLAT_BORDER, "the page's bottom")
                dialog.keys("Return")
                self.assertIsNotNone(dialog.ended())


if __name__ == "__main__":
    unittest.main()
