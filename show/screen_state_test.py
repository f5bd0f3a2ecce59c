"""While a show runs, nothing else may blank the screen or take the input:
the X server's own screen saver is held off and the show holds keyboard and
pointer. Each test has a display of its own, since it changes the server's
screen-saver timeout.

The show holds off the blanking by its timeout alone, which leaves display
power management (DPMS) to run; the virtual display has no DPMS to watch, so
what is checked is that the timeout, and only it, is held and put back."""

import os
import re
import signal
import subprocess
import time
import unittest

import e2e
from x_client import SCREEN_SAVER_ON, XClient

PAGE_COLOUR = (0x11, 0x77, 0x33)
WHITE = (255, 255, 255)

class ScreenStateTest(unittest.TestCase):
    def setUp(self):
        self.display = e2e.PrivateDisplay(window_manager=False)
        self.addCleanup(self.display.close)
        self.client = XClient(self.display.name)
        self.addCleanup(self.client.close)
        page = os.path.join(self._saver_root(), "page.html")
        with open(page, "w", encoding="utf-8") as f:
            f.write('<body style="background:#117733">')  # PAGE_COLOUR
        self.saver.write_settings(e2e.ini_text({"Set": {"WebShowStatus": 0}, "Web": {page: 1}}))

    def _saver_root(self):
        self.saver = e2e.Saver()
        self.addCleanup(self.saver.close)
        self.saver.env["DISPLAY"] = self.display.name
        return self.saver.root

    def blanking(self):
        """The server's screen-saver timeout and cycle, in seconds."""
        out = subprocess.run(["xset", "q"], env=self.display.env, capture_output=True, text=True, check=True).stdout
        match = re.search(r"timeout:\s+(\d+)\s+cycle:\s+(\d+)", out)
        return int(match[1]), int(match[2])

    def test_the_servers_screen_saver_waits_while_the_show_runs(self):
        # How the show ends; each must put the server's settings back.
        endings = {
            "key": lambda show: self.display.xdotool("key", "space"),
            "SIGTERM": lambda show: show.send_signal(signal.SIGTERM),
        }
        for name, end in endings.items():
            with self.subTest(ending=name):
                subprocess.run(["xset", "s", "1", "7"], env=self.display.env, check=True)
                show = self.saver.start("/s")
                deadline = time.monotonic() + 15
                while self.blanking()[0] != 0:
                    self.assertIsNone(show.poll())
                    self.assertLess(time.monotonic(), deadline, "the blanking was not held off")
                    time.sleep(0.1)
                self.assertEqual(self.blanking(), (0, 7))
                # Twice the server's own timeout: what is checked is that
                # nothing happens, so there is no event to wait for.
                time.sleep(2)
                self.assertIsNone(show.poll())
                self.assertNotEqual(self.client.screen_saver_state(), SCREEN_SAVER_ON)

                end(show)
                self.assertEqual(e2e.wait_for_exit(show), 0)
                self.assertEqual(self.blanking(), (1, 7))
                # Once the show is over, the server's own saver starts again.
                deadline = time.monotonic() + 10
                while self.client.screen_saver_state() != SCREEN_SAVER_ON and time.monotonic() < deadline:
                    time.sleep(0.2)
                self.assertEqual(self.client.screen_saver_state(), SCREEN_SAVER_ON)
                self.display.xdotool("mousemove", "5", "5")

    def wait_until_the_show_holds_the_keyboard(self, show):
        deadline = time.monotonic() + 15
        while self.client.can_grab_keyboard() and time.monotonic() < deadline:
            self.assertIsNone(show.poll())
            time.sleep(0.1)
        self.assertFalse(self.client.can_grab_keyboard())

    def test_no_other_program_takes_the_keyboard_during_the_show(self):
        self.assertTrue(self.client.can_grab_keyboard())
        show = self.saver.start("/s")
        self.wait_until_the_show_holds_the_keyboard(show)
        self.display.xdotool("key", "space")
        self.assertEqual(e2e.wait_for_exit(show), 0)
        self.assertTrue(self.client.can_grab_keyboard())

    def test_the_show_takes_the_keyboard_once_another_program_lets_go(self):
        self.assertTrue(self.client.grab_keyboard())
        show = self.saver.start("/s")
        deadline = time.monotonic() + 15
        while not self.display.xdotool("search", "--onlyvisible", "--pid", str(show.pid)):
            self.assertLess(time.monotonic(), deadline, "no window appeared")
            time.sleep(0.1)
        time.sleep(0.5)
        self.client.ungrab_keyboard()
        self.wait_until_the_show_holds_the_keyboard(show)

    def test_a_window_another_program_opens_stays_under_the_show(self):
        # Without a window manager, and with one, which stacks the windows
        # it manages as it pleases.
        for window_manager in (False, True):
            with self.subTest(window_manager=window_manager):
                display = e2e.PrivateDisplay(window_manager=window_manager)
                self.addCleanup(display.close)
                self.saver.env["DISPLAY"] = display.name
                client = XClient(display.name)
                self.addCleanup(client.close)
                show = self.saver.start("/s")

                def shows(colour, x=512, y=384):
                    self.assertIsNone(show.poll(), "the show ended")
                    return e2e.Screenshot(env=display.env).pixel(x, y) == colour

                wait_until(lambda: shows(PAGE_COLOUR), "the page showing")
                # A white window over the middle of the screen, opened by
                # another program once the show is up; a window manager
                # puts it where it likes: it is found by its colour.
                client.create_window(312, 234, 400, 300, background=0xFFFFFF)
                wait_until(lambda: not any(colour == WHITE for colour in e2e.Screenshot(env=display.env).row(384, 8)),
                           "the show over the other program's window")
                wait_until(lambda: shows(PAGE_COLOUR), "the page showing again")
                display.xdotool("key", "space")
                self.assertEqual(e2e.wait_for_exit(show), 0)


def wait_until(condition, what, timeout=15):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} did not happen in {timeout} s")
        time.sleep(0.1)


if __name__ == "__main__":
    unittest.main()
