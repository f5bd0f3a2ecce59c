"""The show on two outputs side by side, on either display server, in one
headless sway (testing/sway_session.py): as a Wayland client, and as an X11
client of the same compositor's Xwayland, where GTK sees one monitor per
output. Each case runs once per display server and asks the same of both:
the pages on the first output and black over the second, the key that ends
the show with nothing left behind, the pointer motion the rules let by, and
the password prompt. Input comes through the compositor, as a person's does.

The session and the web server are shared; each case runs a show of its
own."""

import contextlib
import time
import unittest

import e2e
from exit_rules_test import PASSWORD_ON, PamServices, pam_service
from process_tree import become_subreaper, command_line, living_children
from sway_session import SwaySession, wait_until
from web_server import WebServer, html_page

DISPLAY_SERVERS = ("wayland", "x11")
PAGES_OUTPUT, OTHER_OUTPUT = "HEADLESS-1", "HEADLESS-2"
PAGE_COLOUR = (0x22, 0x88, 0x44)
BLACK = (0, 0, 0)
# Where colours are read on an output of 800x600: the corners, and points
# clear of the middle, where the pointer starts and the password prompt
# shows.
SAMPLES = ((0, 0), (799, 0), (0, 599), (799, 599), (400, 100), (200, 450))
# A point of the password prompt, which shows in the middle of the pages'
# output, away from the pointer's picture there.
PROMPT_SAMPLE = (300, 300)

session = None
server = None


def setUpModule():
    global session, server
    # Processes a show leaves behind come to this one, to be found.
    become_subreaper()
    session = SwaySession()
    unittest.addModuleCleanup(session.close)
    server = WebServer()
    unittest.addModuleCleanup(server.close)
    server.page("/page", html_page("rgb({}, {}, {})".format(*PAGE_COLOUR)))


class TwoOutputsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pam = cls.enterClassContext(PamServices())

    @contextlib.contextmanager
    def show(self, display_server, registry=None, pam="deny", **settings):
        """A show of the page with `settings` in [Set], as a client of
        `display_server`, once the page is on the pages' output; ended
        afterwards if it still runs."""
        values = dict(WebInterval=600, WebMaxInterval=600, WebShowStatus=0)
        values.update(settings)
        saver = e2e.Saver(user=session.user,
                          settings=e2e.ini_text({"Set": values, "Web": {server.url("/page"): 1}}))
        try:
            if registry is not None:
                saver.write_registry(registry)
            session.attach(saver, wayland=display_server == "wayland")
            saver.env["WEBSAVER_PAM_SERVICE"] = pam_service(pam)
            session.focus_output(PAGES_OUTPUT)
            process = saver.start("/s")
            self.wait_for(process, PAGES_OUTPUT, PAGE_COLOUR, "the page showing")
            yield process
        finally:
            saver.close()

    def wait_for(self, process, output, colour, what, at=SAMPLES[4:5]):
        """Waits until `output` shows `colour` at the points `at`, or
        anything but the page where `colour` is None."""
        def shown():
            if process.poll() is not None:
                self.fail(f"{what}: the show ended ({process.returncode}): {process.stderr.read()}")
            shot = session.screenshot(output)
            if colour is None:
                return not any(e2e.near(shot.pixel(x, y), PAGE_COLOUR) for x, y in at)
            return all(e2e.near(shot.pixel(x, y), colour) for x, y in at)

        try:
            wait_until(shown, what, timeout=30)
        except RuntimeError:
            session.screenshot(output, save_as="two-outputs-" + self.id().rsplit(".", 1)[-1])
            raise

    def assert_goes_on(self, process, after):
        # A show that ends does so within a second of the input.
        time.sleep(1.5)
        self.assertIsNone(process.poll(), f"the show ended after {after}")

    def assert_ends_cleanly(self, process, after, known):
        try:
            code = e2e.wait_for_exit(process, timeout=15)
        except AssertionError:
            self.fail(f"the show did not end on {after}")
        self.assertEqual(code, 0, f"exit status after {after}: {process.stderr.read()}")
        # Its helpers (the web engine's processes) go with it.
        try:
            wait_until(lambda: not living_children() - known, "the show's helpers ending", timeout=10)
        except RuntimeError:
            left = {pid: command_line(pid) for pid in living_children() - known}
            self.fail(f"processes left after {after}: {left}")

    def test_the_show_covers_both_outputs_and_a_key_ends_it(self):
        for display_server in DISPLAY_SERVERS:
            known = living_children()
            with self.subTest(display_server=display_server), self.show(display_server) as process:
                requests = server.paths().count("/page")
                self.assertGreaterEqual(requests, 1)
                pages = session.screenshot(PAGES_OUTPUT, save_as=f"two-outputs-{display_server}-pages")
                other = session.screenshot(OTHER_OUTPUT, save_as=f"two-outputs-{display_server}-other")
                for x, y in SAMPLES:
                    self.assertTrue(e2e.near(pages.pixel(x, y), PAGE_COLOUR), f"the pages' output at {x}, {y}")
                    self.assertEqual(other.pixel(x, y), BLACK, f"the other output at {x}, {y}")
                session.type_keys("a")
                self.assert_ends_cleanly(process, "a key", known)

    # [Set] values; pointer moves (count, seconds apart) over the pages'
    # output; whether the show ends after them. Motion ends the show only
    # when allowed, and when seven moves come between two refills of the
    # allowance, which happen every 2 s.
    MOTIONS = (
        ({"MouseMove": 1}, (3, 0.6), False),
        ({"MouseMove": 1}, (16, 0.06), True),
        ({}, (16, 0.06), False),
    )

    def test_pointer_motion_ends_the_show_by_the_rules(self):
        for display_server in DISPLAY_SERVERS:
            for settings, (count, pause), ends in self.MOTIONS:
                known = living_children()
                with (self.subTest(display_server=display_server, settings=settings, moves=count),
                      self.show(display_server, **settings) as process):
                    for step in range(count):
                        session.move_pointer(150 + 17 * step, 120 + 11 * step)
                        time.sleep(pause)
                    if not ends:
                        self.assert_goes_on(process, f"{count} moves")
                        session.type_keys("a")
                    self.assert_ends_cleanly(process, "the input", known)

    def test_the_password_prompt_refuses_a_wrong_password_and_ends_on_the_right_one(self):
        if not self.pam.available:
            self.fail("needs root, to add the tests' own PAM services to /etc/pam.d")
        for display_server in DISPLAY_SERVERS:
            for pam, ends in (("deny", False), ("permit", True)):
                known = living_children()
                with (self.subTest(display_server=display_server, pam=pam),
                      self.show(display_server, registry=PASSWORD_ON, pam=pam) as process):
                    # The hand on the mouse, over the pages: the prompt
                    # shows on the pointer's monitor where the display server
                    # lets a program know it.
                    session.move_pointer(120, 110)
                    session.type_keys("a")
                    # The prompt in the middle of the pages' output, over the show.
                    self.wait_for(process, PAGES_OUTPUT, None, "the password prompt showing", at=(PROMPT_SAMPLE,))
                    session.screenshot(PAGES_OUTPUT, save_as=f"two-outputs-{display_server}-prompt-{pam}")
                    self.assertIsNone(process.poll(), "the key got past the password")
                    session.type_text("not the password")
                    session.type_keys("Return")
                    if ends:
                        self.assert_ends_cleanly(process, "the right password", known)
                    else:
                        self.wait_for(process, PAGES_OUTPUT, PAGE_COLOUR,
                                      "the prompt going after a wrong password", at=(PROMPT_SAMPLE,))
                        self.assert_goes_on(process, "a wrong password")


if __name__ == "__main__":
    unittest.main()
