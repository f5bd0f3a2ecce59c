"""The program on a Wayland compositor, driven from outside, in a headless
sway (testing/sway_session.py): what only a Wayland show does (the pointer
hidden over its surfaces, the closing message, starting from an idle
daemon), the settings dialog and the preview. What the show does on either
display server is in two_outputs_test.py."""

import contextlib
import os
import shlex
import shutil
import signal
import time
import unittest

import e2e
from process_tree import become_subreaper, stat_fields
from sway_session import SwaySession, wait_until
from web_server import WebServer, html_page

PAGE_COLOUR = (0x22, 0x88, 0x44)
PAGES_OUTPUT = "HEADLESS-1"
# Where the page's colour is read on the pages' output: away from the
# pointer's way.
SAMPLE = (40, 40)


def setUpModule():
    # Processes the show leaves behind come to this one, to be found.
    become_subreaper()


class WaylandTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = SwaySession()
        cls.addClassCleanup(cls.session.close)

    @contextlib.contextmanager
    def saver(self, **settings):
        """A saver of the session's user showing one page of PAGE_COLOUR
        with `settings` in [Set], its program started as a Wayland client,
        and the server that logs the page's requests; whatever the saver
        still runs is ended afterwards."""
        with WebServer() as server:
            server.page("/page", html_page("rgb({}, {}, {})".format(*PAGE_COLOUR)))
            values = dict(WebInterval=600, WebMaxInterval=600, WebShowStatus=0)
            values.update(settings)
            settings_text = e2e.ini_text({"Set": values, "Web": {server.url("/page"): 1}})
            saver = e2e.Saver(user=self.session.user, settings=settings_text)
            try:
                self.session.attach(saver)
                yield saver, server
            finally:
                saver.close()

    @contextlib.contextmanager
    def show(self, **settings):
        """A running show, once its page is on the pages' output."""
        with self.saver(**settings) as (saver, _):
            process = saver.start("/s")
            self.wait_for_sample(process, PAGE_COLOUR, "the page did not show")
            yield process

    def wait_for_sample(self, process, colour, message):
        def shown():
            if process.poll() is not None:
                self.fail(f"{message}: the show ended ({process.returncode}): {process.stderr.read()}")
            return e2e.near(self.session.screenshot(PAGES_OUTPUT).pixel(*SAMPLE), colour)

        try:
            wait_until(shown, message, timeout=30)
        except RuntimeError:
            self.session.screenshot(PAGES_OUTPUT, save_as="wayland-" + self.id().rsplit(".", 1)[-1])
            raise

    def assert_show_ends(self, process, after):
        try:
            code = e2e.wait_for_exit(process, timeout=15)
        except AssertionError:
            self.fail(f"the show did not end on {after}")
        self.assertEqual(code, 0, f"exit status after {after}: {process.stderr.read()}")


class WaylandShowTest(WaylandTestCase):
    def test_the_pointer_is_hidden_over_the_show_unless_shown(self):
        for settings, hidden in (({}, True), ({"ShowCursor": 1}, False)):
            with self.subTest(settings=settings, hidden=hidden), self.show(**settings) as process:
                # One move, which the rules let by; the pointer's picture lies
                # below and right of where it points.
                x, y = 300, 400
                self.session.move_pointer(x, y)

                def pointer_drawn():
                    shot = self.session.screenshot(PAGES_OUTPUT)
                    return any(not e2e.near(shot.pixel(x + dx, y + dy), PAGE_COLOUR)
                               for dx in range(0, 8) for dy in range(0, 12))

                if hidden:
                    time.sleep(1)
                    self.assertFalse(pointer_drawn(), "the pointer shows over the show")
                else:
                    wait_until(pointer_drawn, "the pointer showing")
                self.session.screenshot(PAGES_OUTPUT, save_as=f"wayland-pointer-{'hidden' if hidden else 'shown'}")
                self.assertIsNone(process.poll(), "the move ended the show")

    def test_the_closing_message_shows_after_the_show_and_return_dismisses_it(self):
        with self.show(nagText="Thank you for watching") as process:
            self.session.type_keys("a")

            def message_shown():
                shot = self.session.screenshot(PAGES_OUTPUT)
                # The box's light face in the middle, where the page was.
                return all(channel > 200 for channel in shot.pixel(340, 290))

            wait_until(message_shown, "the closing message showing")
            self.session.screenshot(PAGES_OUTPUT, save_as="wayland-closing-message")
            self.assertIsNone(process.poll(), "the show ended before the closing message was answered")
            self.session.type_keys("Return")
            self.assert_show_ends(process, "Return on the closing message")


def processes_running(program):
    """The pids of the processes running `program` (their first argument)."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    argv = f.read().split(b"\0")
            except OSError:
                continue
            fields = stat_fields(int(entry))
            if argv[0] == program.encode() and fields and fields[0] != "Z":
                found.append(int(entry))
    return found


class IdleDaemonTest(WaylandTestCase):
    def test_swayidle_starts_the_show_and_a_key_ends_it(self):
        if not shutil.which("swayidle"):
            self.fail("starting the show when idle needs swayidle, from the Debian package swayidle")
        with self.saver() as (saver, server):
            # The line the manual gives, with a timeout of one second.
            daemon = saver.start_command(["swayidle", "timeout", "1", f"{shlex.quote(saver.program)} /s"])
            # The show is swayidle's grandchild: it is ended here if the test fails.
            self.addCleanup(lambda: [os.kill(pid, signal.SIGKILL) for pid in processes_running(saver.program)])
            wait_until(lambda: e2e.near(self.session.screenshot(PAGES_OUTPUT).pixel(*SAMPLE), PAGE_COLOUR),
                       "the show started by swayidle", timeout=30)
            self.session.type_keys("a")
            wait_until(lambda: not processes_running(saver.program), "the show ending on a key", timeout=15)
            self.assertIsNone(daemon.poll(), "swayidle ended with the show")


class WaylandDialogsTest(WaylandTestCase):
    def test_the_settings_dialog_opens_as_a_window(self):
        saver, _ = self.enterContext(self.saver())
        process = saver.start("/c")

        def window_of_process():
            pending = [self.session.swaymsg(kind="get_tree")]
            while pending:
                node = pending.pop()
                if node.get("pid") == process.pid and node.get("type") in ("con", "floating_con"):
                    return node
                pending += node.get("nodes", []) + node.get("floating_nodes", [])
            if process.poll() is not None:
                self.fail(f"the dialog ended ({process.returncode}): {process.stderr.read()}")
            return None

        window = wait_until(window_of_process, "the settings dialog's window", timeout=30)
        self.assertIsNotNone(window.get("app_id"), "the dialog is not a Wayland window")

    def test_the_preview_says_it_needs_an_x11_window(self):
        saver, _ = self.enterContext(self.saver())
        process = saver.start("/p", "1234")
        self.assertEqual(e2e.wait_for_exit(process, timeout=30), 0)
        said = process.stderr.read().splitlines()
        self.assertEqual(len(said), 1, said)
        self.assertIn("X11", said[0])


if __name__ == "__main__":
    unittest.main()
