"""The headless sway session the Wayland tests run in: its outputs, what X
clients of its Xwayland see, input reaching a window, screenshots, plugging
outputs in and out, and a stop that leaves nothing behind."""

import os
import subprocess
import unittest

from process_tree import stat_fields
from sway_session import SwaySession, wait_until
from x_client import XClient

RED = (255, 0, 0)


def running(pid):
    fields = stat_fields(pid)
    return fields is not None and fields[0] != "Z"


def monitors(session):
    """What xrandr lists of the monitors of the session's Xwayland."""
    return subprocess.run(["xrandr", "--listmonitors"], env={"DISPLAY": session.display}, capture_output=True,
                          text=True, check=True, timeout=20).stdout


class XEvents:
    """The events xev reports for a window of its own, started as an X
    client of `session` and ended by close()."""

    def __init__(self, session):
        self.session = session
        self.process = subprocess.Popen(session.user.command(["xev", "-geometry", "200x200", "-event", "keyboard",
                                                              "-event", "button", "-event", "mouse",
                                                              "-event", "focus"]),
                                        env=session.env, stdout=subprocess.PIPE)
        os.set_blocking(self.process.stdout.fileno(), False)
        self.text = ""
        # xev's window takes the focus when sway maps it.
        self.wait_for("FocusIn")

    def wait_for(self, kind, timeout=20):
        def seen():
            try:
                self.text += os.read(self.process.stdout.fileno(), 65536).decode(errors="replace")
            except BlockingIOError:
                pass
            return kind in self.text

        wait_until(seen, f"xev seeing {kind}", timeout)

    def close(self):
        self.process.kill()
        self.process.wait()
        self.process.stdout.close()


class SessionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = SwaySession()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def test_two_outputs_side_by_side(self):
        self.assertEqual(self.session.outputs(), {"HEADLESS-1": (0, 0, 800, 600), "HEADLESS-2": (800, 0, 800, 600)})
        self.assertEqual(self.session.layout_size(), (1600, 600))

    def test_x_clients_see_one_monitor_per_output(self):
        geometries = [line.split()[2] for line in monitors(self.session).splitlines()[1:]]
        self.assertEqual(geometries, ["800/212x600/159+0+0", "800/212x600/159+800+0"])

    def test_keys_clicks_and_moves_reach_the_focused_window(self):
        events = XEvents(self.session)
        self.addCleanup(events.close)
        for send, event in ((lambda: self.session.type_keys("a"), "keysym 0x61, a"),
                            (lambda: self.session.type_keys("Escape"), "keysym 0xff1b, Escape"),
                            (lambda: self.session.move_pointer(300, 200), "MotionNotify"),
                            (lambda: self.session.click(), "ButtonPress")):
            with self.subTest(event=event):
                send()
                events.wait_for(event)

    def test_a_screenshot_shows_what_each_output_shows(self):
        client = XClient(self.session.display)
        self.addCleanup(client.close)
        window = client.create_window(0, 0, 100, 100, background=0xFF0000)
        self.addCleanup(client.destroy_window, window)
        # Sway tiles the window over the whole of the focused output; the
        # other shows sway's own background.
        def red_first_output():
            shot = self.session.screenshot("HEADLESS-1")
            return shot if shot.centre() == RED else None

        first = wait_until(red_first_output, "the red window shown")
        self.assertEqual((first.width, first.height), (800, 600))
        second = self.session.screenshot("HEADLESS-2", save_as="sway-session-second-output")
        self.assertEqual((second.width, second.height), (800, 600))
        self.assertNotEqual(second.centre(), RED)


class OwnSessionTest(unittest.TestCase):
    """Tests that change or end the session, each with a session of its own."""

    def test_an_output_plugged_in_is_listed_to_sway_and_x_clients(self):
        session = SwaySession()
        self.addCleanup(session.close)
        added = session.add_output()
        self.assertEqual(session.outputs()[added][:2], (1600, 0))
        wait_until(lambda: "+1600+0" in monitors(session), "Xwayland listing the new output")
        self.assertTrue(monitors(session).startswith("Monitors: 3\n"))

    def test_an_output_of_a_session_inside_another_is_unplugged_for_sway_and_x_clients(self):
        outer = SwaySession(outputs=((800, 600),))
        self.addCleanup(outer.close)
        session = SwaySession(inside=outer)
        self.addCleanup(session.close)
        # Beside another such session, whose outputs have the same names.
        other = SwaySession(inside=outer)
        self.addCleanup(other.close)
        self.assertEqual(session.outputs(), {"WL-1": (0, 0, 800, 600), "WL-2": (800, 0, 800, 600)})
        session.remove_output("WL-1")
        self.assertEqual(list(session.outputs()), ["WL-2"])
        wait_until(lambda: monitors(session).startswith("Monitors: 1\n"), "Xwayland unlisting the output")
        self.assertEqual(list(other.outputs()), ["WL-1", "WL-2"])

    def test_close_leaves_no_process_and_no_folder(self):
        session = SwaySession(outputs=((640, 480),))
        self.assertEqual(session.outputs(), {"HEADLESS-1": (0, 0, 640, 480)})
        sway, xwayland, folder = session.compositor.pid, session.xwayland, session.folder
        self.assertTrue(running(xwayland))
        session.close()
        self.assertFalse(running(sway))
        self.assertFalse(running(xwayland))
        self.assertFalse(os.path.exists(folder))


if __name__ == "__main__":
    unittest.main()
