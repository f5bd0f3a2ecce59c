"""The program started with each screensaver command line, on a display."""

import os
import unittest

import e2e


class RunModesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        e2e.require_display()

    def setUp(self):
        self.saver = e2e.Saver()
        self.addCleanup(self.saver.close)

    def assert_show_covers_the_screen_and_ends_on_a_key(self, *arguments):
        show = self.saver.start(*arguments)
        window = e2e.wait_for_window(show)
        width, height = e2e.screen_size()
        self.assertEqual(e2e.window_geometry(window), (0, 0, width, height))
        e2e.xdotool("windowfocus", "--sync", str(window))
        e2e.xdotool("key", "space")
        self.assertEqual(e2e.wait_for_exit(show), 0)

    def test_show_covers_the_screen_and_ends_on_a_key(self):
        # A capital H is a switch letter, never the help.
        for switch in ("/s", "-H"):
            with self.subTest(switch=switch):
                self.assert_show_covers_the_screen_and_ends_on_a_key(switch)

    def test_configure_modes_open_the_dialog(self):
        for args in ([], ["/c"], ["-C"], ["/c:1234"], ["/p"], ["/a"], [""]):
            with self.subTest(args=args):
                dialog = self.saver.start(*args)
                window = e2e.wait_for_window(dialog)
                self.assertEqual(e2e.window_name(window), "Web Saver Setting - Screensaver Setting")
                x, y, width, height = e2e.window_geometry(window)
                self.assertEqual((width, height), (442, 342))
                screen_width, screen_height = e2e.screen_size()
                self.assertAlmostEqual(x, (screen_width - 442) // 2, delta=1)
                self.assertAlmostEqual(y, (screen_height - 342) // 2, delta=1)
                dialog.kill()
                dialog.wait()

    def test_cancel_closes_the_dialog(self):
        dialog = self.saver.start("/c")
        window = e2e.wait_for_window(dialog)
        x, y, _, _ = e2e.window_geometry(window)
        e2e.xdotool("mousemove", str(x + 349 + 36), str(y + 305 + 12), "click", "1")
        self.assertEqual(e2e.wait_for_exit(dialog), 0)

    def test_preview_opens_a_window(self):
        preview = self.saver.start("/p", "abc")
        window = e2e.wait_for_window(preview)
        self.assertEqual(e2e.window_name(window), "OtherPreviewForm")

    def test_password_mode_ends_without_a_window(self):
        for args in (["/a", "1234"], ["/a", "abc"], ["/a", "0"]):
            with self.subTest(args=args):
                change = self.saver.start(*args)
                self.assertEqual(e2e.wait_for_exit(change), 0)

    def test_a_second_instance_ends_at_once_while_the_first_runs(self):
        first = self.saver.start("/c")
        e2e.wait_for_window(first)
        for args in (["/s"], ["/c"], ["/p", "1234"], [], ["/a", "1234"]):
            with self.subTest(args=args):
                second = self.saver.start(*args)
                self.assertEqual(e2e.wait_for_exit(second), 0)
                self.assertEqual(e2e.visible_windows(second), [])
        self.assertIsNone(first.poll(), "the first instance must keep running")
        first.kill()
        first.wait()
        # Once the first has ended, the lock is free again.
        again = self.saver.start("/c")
        e2e.wait_for_window(again)

    def test_no_display_is_a_clear_error(self):
        env = dict(self.saver.env)
        del env["DISPLAY"]
        self.saver.env = env
        show = self.saver.start("/s")
        self.assertEqual(e2e.wait_for_exit(show), 1)
        self.assertIn("cannot open the display", show.stderr.read())

    def test_help_version_and_unknown_options_answer_without_a_window(self):
        # Without a display and beside a running show: they need neither.
        show = self.saver.start("/s")
        e2e.wait_for_window(show)
        env = dict(self.saver.env)
        del env["DISPLAY"]
        self.saver.env = env
        cases = [
            (["--help"], 0, "Usage: ", "stdout"),
            (["-h"], 0, "Usage: ", "stdout"),
            (["-help"], 0, "Usage: ", "stdout"),
            (["--version"], 0, "websaver 1.0.0\n", "stdout"),
            (["-v"], 0, "websaver 1.0.0\n", "stdout"),
            (["-version"], 0, "websaver 1.0.0\n", "stdout"),
            (["--fullscreen"], 2, "unknown option --fullscreen", "stderr"),
            (["--window-id", "nowhere"], 2, "not the id of an X window: nowhere", "stderr"),
            (["--display-server=mir", "/s"], 2, "not a display server: mir", "stderr"),
        ]
        for arguments, status, text, stream in cases:
            with self.subTest(arguments=arguments):
                process = self.saver.start(*arguments)
                out, err = process.communicate(timeout=10)
                self.assertEqual(process.returncode, status)
                self.assertIn(text, out if stream == "stdout" else err)
                if status == 2:
                    self.assertIn("Usage: ", err)
                    self.assertEqual(out, "")
        self.assertIsNone(show.poll())

    def test_wayland_asked_for_without_a_compositor_fails_in_one_line(self):
        for arguments in (["--display-server=wayland", "/s"], ["/c", "--display-server", "wayland"]):
            with self.subTest(arguments=arguments):
                process = self.saver.start(*arguments)
                out, err = process.communicate(timeout=10)
                self.assertEqual(process.returncode, 1)
                self.assertEqual(out, "")
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertIn("cannot open the Wayland display", err)

    def test_the_show_runs_on_x11_when_asked_or_when_the_sessions_wayland_does_not_open(self):
        # A Wayland display named by the session that is not there.
        self.saver.env = dict(self.saver.env, WAYLAND_DISPLAY="websaver-no-such-wayland-display")
        for arguments in (["/s"], ["--display-server=x11", "/s"], ["/s", "-display-server", "x11"]):
            with self.subTest(arguments=arguments):
                self.assert_show_covers_the_screen_and_ends_on_a_key(*arguments)


if __name__ == "__main__":
    unittest.main()
