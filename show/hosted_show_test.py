"""The show as a screensaver host runs it: inside a window the host gives
it (here a window of a stand-in host, another X client of the test's own),
following that window's size, leaving input and grabs to the host, ending
on SIGTERM or with the window, one show per window; and the page a show
without settings runs.

Each test has a display of its own, without a window manager."""

import os
import signal
import subprocess
import time
import unittest

import e2e
from process_tree import become_subreaper, descendants, living_children
from pulse_server import PulseServer
from x_client import XClient

PAGE_COLOUR = (0x11, 0x77, 0x33)
RED = 0xFF0000
HOST = (60, 40, 400, 300)  # x, y, width, height
# The background of the page a show without settings runs.
NO_SETTINGS_COLOUR = (0x1C, 0x28, 0x33)


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(") ")[1][0] != "Z"
    except OSError:
        return False


def setUpModule():
    # Processes a show leaves behind come to this one, to be found.
    become_subreaper()


class HostedShowTest(unittest.TestCase):
    def setUp(self):
        self.display = e2e.PrivateDisplay(window_manager=False)
        self.addCleanup(self.display.close)
        self.client = XClient(self.display.name)
        self.addCleanup(self.client.close)
        self.saver = e2e.Saver()
        self.addCleanup(self.saver.close)
        self.saver.env["DISPLAY"] = self.display.name
        self.saver.env.pop("XSCREENSAVER_WINDOW", None)
        page = os.path.join(self.saver.root, "page.html")
        with open(page, "w", encoding="utf-8") as f:
            f.write('<body style="background:#117733">')
        self.saver.write_settings(e2e.ini_text({"Set": {"WebShowStatus": 0}, "Web": {page: 1}}))

    def host(self, x=HOST[0], y=HOST[1], width=HOST[2], height=HOST[3]):
        return self.client.create_window(x, y, width, height, RED)

    def start(self, *args, xscreensaver_window=None):
        env = dict(self.saver.env)
        if xscreensaver_window is not None:
            env["XSCREENSAVER_WINDOW"] = xscreensaver_window
        saved, self.saver.env = self.saver.env, env
        try:
            return self.saver.start(*args)
        finally:
            self.saver.env = saved

    def screen(self):
        return e2e.Screenshot(self.display.env)

    def wait_for_colour(self, show, point, colour, timeout=20):
        deadline = time.monotonic() + timeout
        while self.screen().pixel(*point) != colour:
            self.assertIsNone(show.poll(), "the show ended: " + (show.stderr.read() if show.poll() else ""))
            self.assertLess(time.monotonic(), deadline, f"{colour} did not show at {point}")
            time.sleep(0.2)

    def wait_for_page(self, show, x=HOST[0], y=HOST[1], width=HOST[2], height=HOST[3]):
        self.wait_for_colour(show, (x + width // 2, y + height // 2), PAGE_COLOUR)
        screen = self.screen()
        inside = [screen.pixel(x + dx, y + dy) for dx in range(0, width, 7) for dy in range(0, height, 7)]
        self.assertNotIn((255, 0, 0), inside, "the host's window shows through")

    def assert_ends_with_its_helpers(self, show, stop):
        helpers = descendants(show.pid)
        self.assertTrue(helpers, "no WebKit helper process")
        stop()
        e2e.wait_for_exit(show, timeout=1.5)
        deadline = time.monotonic() + 1.5
        while any(alive(pid) for pid in helpers) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual([pid for pid in helpers if alive(pid)], [], "helper processes were left behind")

    def test_each_way_a_host_names_its_window(self):
        ways = [
            ("-window-id in hex", lambda window: (("-window-id", hex(window)), None)),
            ("--window-id in decimal", lambda window: (("--window-id", str(window)), None)),
            ("-root with the variable in decimal", lambda window: (("-root",), str(window))),
            ("--root with the variable in hex", lambda window: (("--root",), hex(window))),
            ("the variable alone", lambda window: ((), hex(window))),
        ]
        for name, way in ways:
            with self.subTest(way=name):
                window = self.host()
                args, variable = way(window)
                show = self.start(*args, xscreensaver_window=variable)
                self.wait_for_page(show)
                self.assert_ends_with_its_helpers(show, lambda: show.send_signal(signal.SIGTERM))
                self.client.destroy_window(window)

    def test_input_and_grabs_are_left_to_the_host(self):
        show = self.start("-window-id", hex(self.host()))
        self.wait_for_page(show)
        # Another client may grab, as the host does; keys, clicks and motion
        # do not end the show.
        self.assertTrue(self.client.can_grab_keyboard())
        self.display.xdotool("mousemove", str(HOST[0] + 10), str(HOST[1] + 10))
        self.display.xdotool("mousemove", str(HOST[0] + 200), str(HOST[1] + 150))
        self.display.xdotool("click", "1")
        self.display.xdotool("key", "space")
        time.sleep(1.5)
        self.assertIsNone(show.poll())
        self.assertTrue(self.client.can_grab_keyboard())

    def test_the_show_follows_its_window_and_ends_with_it(self):
        window = self.host()
        show = self.start("-window-id", hex(window))
        self.wait_for_page(show)
        self.client.resize_window(window, 700, 500)
        self.wait_for_colour(show, (HOST[0] + 650, HOST[1] + 450), PAGE_COLOUR)
        self.wait_for_page(show, width=700, height=500)
        self.assert_ends_with_its_helpers(show, lambda: self.client.destroy_window(window))
        self.assertEqual(show.returncode, 0)

    def test_two_windows_two_shows_one_music(self):
        server = PulseServer(os.path.join(self.saver.root, "pulse"))
        self.addCleanup(server.close)
        track = os.path.join(self.saver.root, "tone.wav")
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", track, "synth", "30", "sine", "440", "vol", "0.3"],
                       check=True)
        page = os.path.join(self.saver.root, "page.html")
        self.saver.write_settings(e2e.ini_text({"Set": {"WebShowStatus": 0, "PlayMusic": 1},
                                                "Web": {page: 1}, "Music": {track: 1}}))
        self.saver.env["PULSE_SERVER"] = server.client_env["PULSE_SERVER"]
        left, right = self.host(10, 10, 300, 300), self.host(400, 10, 300, 300)
        shows = [self.start("-window-id", hex(left)), self.start("-window-id", hex(right))]
        self.wait_for_page(shows[0], 10, 10, 300, 300)
        self.wait_for_page(shows[1], 400, 10, 300, 300)
        time.sleep(3)
        self.assertEqual(server.streams(), 1, "not exactly one show plays the music")
        for show in shows:
            self.assertIsNone(show.poll())
            show.send_signal(signal.SIGTERM)
            self.assertEqual(e2e.wait_for_exit(show, timeout=1.5), 0)
        time.sleep(0.5)
        self.assertEqual(server.streams(), 0, "the music went on")

    def test_no_page_makes_the_session_hold_off_idleness(self):
        # WebKit asks the session's screen saver to wait while a page is
        # full-screen; a host would take that for activity and show the desktop.
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(bus.kill)
        self.saver.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        calls = os.path.join(self.saver.root, "calls.log")
        with open(calls, "w") as log:
            monitor = subprocess.Popen(["dbus-monitor", "--address", self.saver.env["DBUS_SESSION_BUS_ADDRESS"],
                                        "type='method_call'"], stdout=log, stderr=subprocess.DEVNULL)
        self.addCleanup(monitor.kill)
        page = os.path.join(self.saver.root, "full.html")
        with open(page, "w", encoding="utf-8") as f:
            f.write('<body style="background:#117733" '
                    'onclick="document.body.style.background=\'#0000ff\';document.documentElement.requestFullscreen()">')
        self.saver.write_settings(e2e.ini_text({"Set": {"WebShowStatus": 0, "WebScript": 1}, "Web": {page: 1}}))
        show = self.start("-window-id", hex(self.host()))
        self.wait_for_page(show)
        # The host leaves the pointer to the page here, so a click reaches it;
        # the page turns blue and asks to go full-screen.
        self.display.xdotool("mousemove", str(HOST[0] + 100), str(HOST[1] + 100))
        self.display.xdotool("click", "1")
        time.sleep(2)
        self.assertEqual(self.screen().pixel(HOST[0] + 50, HOST[1] + 50), (0, 0, 255), "the click missed the page")
        self.assertIsNone(show.poll())
        show.send_signal(signal.SIGTERM)
        e2e.wait_for_exit(show)
        with open(calls) as log:
            text = log.read()
        self.assertNotIn("Inhibit", text)

    def test_a_window_that_is_not_there_ends_the_show_at_once(self):
        show = self.start("-window-id", "0x7ffffff0")
        self.assertEqual(e2e.wait_for_exit(show), 0)
        self.assertIn("no window", show.stderr.read())

    def test_a_window_destroyed_at_any_moment_of_the_start_ends_the_show(self):
        # Seconds from the start to the host's destroying its window: before
        # the show looks for it, while it settles in, once the page shows.
        for delay in (0.0, 0.05, 0.15, 0.3, 0.6, 1.0, 2.0):
            with self.subTest(destroyed_after=delay):
                known = living_children()
                window = self.host()
                show = self.start("-window-id", hex(window))
                time.sleep(delay)
                self.client.destroy_window(window)
                try:
                    code = show.wait(timeout=1.5)
                except subprocess.TimeoutExpired:
                    self.fail("the show did not end within 1.5 s of its window's going")
                self.assertEqual(code, 0, show.stderr.read())
                self.assertEqual(living_children() - known, set(), "processes left behind")

    def test_a_show_without_settings_says_where_they_belong(self):
        os.remove(self.saver.program + ".002")
        show = self.start("-window-id", hex(self.host()))
        self.wait_for_colour(show, (HOST[0] + 5, HOST[1] + 5), NO_SETTINGS_COLOUR)
        e2e.screenshot("hosted-show-without-settings", env=self.display.env)
        show.send_signal(signal.SIGTERM)
        self.assertEqual(e2e.wait_for_exit(show), 0)


if __name__ == "__main__":
    unittest.main()
