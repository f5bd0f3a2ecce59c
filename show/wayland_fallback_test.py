"""The show on a Wayland compositor without layer-shell, as on GNOME: weston
with two outputs side by side (testing/weston_session.py), where the show
asks for an ordinary full-screen window on each output. What a person sees
there, and the input that ends the show, typed and moved through weston."""

import contextlib
import subprocess
import time
import unittest

import e2e
from compositor_session import wait_until
from process_tree import become_subreaper, living_children
from web_server import WebServer, html_page
from weston_session import WestonSession

PAGE_COLOUR = (0x22, 0x88, 0x44)
BLACK = (0, 0, 0)


def setUpModule():
    # Processes a show leaves behind come to this one, to be found.
    become_subreaper()


def samples(output):
    """Points of `output` (x, y, width, height) in the layout: its middle
    and its corners, the top ones where weston's panel is."""
    x, y, width, height = output
    return ((x + width // 2, y + height // 2), (x, y), (x + width - 1, y), (x, y + height - 1),
            (x + width - 1, y + height - 1))


class FallbackShowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WestonSession()
        cls.addClassCleanup(cls.session.close)
        cls.server = cls.enterClassContext(WebServer())
        cls.server.page("/page", html_page("rgb({}, {}, {})".format(*PAGE_COLOUR)))

    def setUp(self):
        self.known = living_children()

    @contextlib.contextmanager
    def show(self, **settings):
        """A show of the page with `settings` in [Set], started as a Wayland
        client of the session, once the page is on the first output."""
        values = dict(WebInterval=600, WebMaxInterval=600, WebShowStatus=0, **settings)
        saver = e2e.Saver(user=self.session.user,
                          settings=e2e.ini_text({"Set": values, "Web": {self.server.url("/page"): 1}}))
        try:
            self.session.attach(saver)
            process = saver.start("/s")
            middle = samples(self.session.outputs[0])[0]

            def page_shown():
                if process.poll() is not None:
                    self.fail(f"the show ended ({process.returncode}): {process.stderr.read()}")
                return e2e.near(self.session.screenshot().pixel(*middle), PAGE_COLOUR)

            try:
                wait_until(page_shown, "the page showing", timeout=30)
            except RuntimeError as error:
                self.session.screenshot(save_as="wayland-fallback-" + self.id().rsplit(".", 1)[-1])
                self.fail(str(error))
            yield process
        finally:
            saver.close()

    def assert_ends_cleanly(self, process, after):
        try:
            code = process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.fail(f"the show did not end on {after}")
        said = process.stderr.read()
        self.assertEqual(code, 0, f"exit status after {after}: {said}")
        # Nothing in the log of a person's session about the missing layer-shell.
        self.assertEqual(said, "", f"the show's messages after {after}")
        try:
            wait_until(lambda: not living_children() - self.known, "the show's helpers ending", timeout=5)
        except RuntimeError:
            self.fail(f"processes left after {after}: {living_children() - self.known}")

    def test_the_page_covers_the_first_output_and_black_the_second(self):
        with self.show() as process:
            first, second = self.session.outputs
            # Taken twice, a few seconds apart: the show holds, and weston
            # does not raise its panels over it. What is checked is that
            # nothing happens, so there is no event to wait for.
            for shot_number in range(2):
                if shot_number:
                    time.sleep(2)
                shot = self.session.screenshot(save_as=f"wayland-fallback-show-{shot_number}")
                for x, y in samples(first):
                    self.assertTrue(e2e.near(shot.pixel(x, y), PAGE_COLOUR), f"the first output at {x}, {y}")
                for x, y in samples(second):
                    self.assertEqual(shot.pixel(x, y), BLACK, f"the second output at {x}, {y}")
            self.assertIsNone(process.poll(), "the show ended by itself")

    def test_input_through_the_compositor_ends_the_show(self):
        second = self.session.outputs[1]
        middle_of_second = samples(second)[0]

        def quick_moves():
            # Sixteen moves in about a second are seven or more between two
            # refills of the allowance, which come every 2 s.
            for step in range(16):
                self.session.move_pointer(100 + 17 * step, 80 + 11 * step)
                time.sleep(0.06)

        def click_on_second_output():
            self.session.move_pointer(*middle_of_second)
            self.session.click()

        # [Set] values, and the input that ends the show.
        cases = (
            ({}, "a key", lambda: self.session.type_keys("a")),
            ({}, "a click on the black output", click_on_second_output),
            ({"MouseMove": 1}, "quick pointer moves", quick_moves),
        )
        for settings, name, send in cases:
            with self.subTest(ending=name), self.show(**settings) as process:
                send()
                self.assert_ends_cleanly(process, name)
                # The desktop, with its panel, shows again.
                wait_until(lambda: not e2e.near(self.session.screenshot().pixel(*samples(self.session.outputs[0])[0]),
                                                PAGE_COLOUR), "the page going")


if __name__ == "__main__":
    unittest.main()
