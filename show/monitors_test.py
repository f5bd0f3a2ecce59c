"""The show on two monitors side by side, as an X11 program on the Xwayland
of a headless sway (see testing/sway_session.py), where GTK sees one monitor
per output: what each output shows, and which input ends the show there.
Input comes as a person's does, through the compositor: typed keys and a
pointer moved and clicked over the outputs.

Each case runs its own show; the session and the web server are shared."""

import subprocess
import time
import unittest

import e2e
from process_tree import become_subreaper, command_line, living_children
from sway_session import SwaySession, wait_until
from web_server import WebServer, html_page
from x_client import XClient

SHOW = "WebFullscreenForm"
FIRST, SECOND = "HEADLESS-1", "HEADLESS-2"
BLACK = (0, 0, 0)
BLUE = (40, 70, 200)
GREEN = (32, 160, 64)
# The page: blue until the pointer has moved over it twice, then green.
PAGE = html_page("rgb(40, 70, 200)", script="""
  let moves = 0;
  window.addEventListener("mousemove", () => {
    if (++moves >= 2) document.body.style.background = "rgb(32, 160, 64)";
  }, true);
""")
# Where a colour is read, on an output of 800x600: above the middle, where
# the pointer starts, and corners clear of the status bar.
SAMPLES = ((400, 200), (8, 8), (791, 8), (8, 560), (791, 560))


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
    server.page("/page", PAGE)
    # The tests' own X tools (xdotool, for the show's windows) work on
    # the session's Xwayland.
    e2e.use_display(session.display, unittest.addModuleCleanup)


# Inputs: a name and what does it, in the layout of both outputs.
def key(name):
    return f"key {name}", lambda: session.type_keys(name)


def moves(count, pause, start):
    """`count` moves of the pointer to distinct places from `start`,
    `pause` seconds apart."""
    def move():
        for step in range(count):
            if step:
                time.sleep(pause)
            session.move_pointer(start[0] + 17 * step, start[1] + 11 * step)

    where = "first" if start[0] < 800 else "second"
    return f"{count} moves {pause} s apart on the {where} output", move


def click(x, y):
    def press():
        session.move_pointer(x, y)
        session.click()

    return f"a click at {x}, {y}", press


# Mouse movement ends the show only when allowed and when seven moves come
# between two refills of the allowance, which happen every 2 s: sixteen
# moves in about a second are seven or more on one side of any refill.
QUICK_MOVES = moves(16, 0.06, (150, 120))
SLOW_MOVES = moves(3, 0.6, (500, 200))


class MonitorsTest(unittest.TestCase):
    def setUp(self):
        # Each show starts as the first: on the first output, which has the
        # focus (a click on the second gives it to that one).
        session.focus_output(FIRST)
        self.known = living_children()

    def start(self, **settings):
        """A show of PAGE with `settings` in [Set], once the page is on the
        first output."""
        saver = e2e.Saver(settings=e2e.ini_text({"Set": dict(WebInterval=600, WebShowStatus=0, **settings),
                                                 "Web": {server.url("/page"): 1}}), user=session.user)
        self.addCleanup(saver.close)
        session.attach(saver, wayland=False)
        process = saver.start("/s")
        e2e.wait_for_window_named(process, SHOW, timeout=30)
        self.wait_for_colour(FIRST, BLUE, process)
        return process

    def wait_for_colour(self, output, colour, process, samples=SAMPLES[:1]):
        def shows_colour():
            self.assertIsNone(process.poll(), f"the show ended before {output} showed {colour}")
            shot = session.screenshot(output)
            return all(e2e.near(shot.pixel(x, y), colour) for x, y in samples)

        try:
            wait_until(shows_colour, f"{output} showing {colour}", timeout=30)
        except RuntimeError as error:
            session.screenshot(output, save_as=f"monitors-{output}")
            self.fail(str(error))

    def assert_ends_cleanly(self, process, after, timeout=15):
        try:
            code = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.fail(f"the show did not end on {after}")
        self.assertEqual(code, 0, f"exit status after {after}: {process.stderr.read()}")
        # Its helpers (the web engine's processes) go with it.
        try:
            wait_until(lambda: not living_children() - self.known, "the show's helpers ending", timeout=5)
        except RuntimeError:
            left = {pid: command_line(pid) for pid in living_children() - self.known}
            self.fail(f"processes left after {after}: {left}")

    def assert_goes_on(self, process, after):
        # A show that ends does so within a second of the input.
        with self.assertRaises(subprocess.TimeoutExpired, msg=f"the show ended after {after}"):
            process.wait(timeout=1.5)

    def test_the_pages_fill_the_first_output_and_the_show_holds_the_keyboard(self):
        process = self.start()
        self.wait_for_colour(FIRST, BLUE, process, SAMPLES)
        self.assertEqual(e2e.window_geometry(e2e.windows_named(process, SHOW)[0])[:2], (0, 0))
        other = XClient(session.display)
        self.addCleanup(other.close)
        self.assertFalse(other.can_grab_keyboard(), "another X program could take the keyboard")

    def test_a_click_on_the_second_output_ends_the_show(self):
        process = self.start()
        name, send = click(1200, 300)
        send()
        self.assert_ends_cleanly(process, name, timeout=5)

    def test_the_pages_follow_the_primary_monitor_without_loading_again(self):
        process = self.start()
        asked = len(server.paths())
        self.set_primary("XWAYLAND1")
        self.addCleanup(self.set_primary, "XWAYLAND0")
        self.wait_for_colour(SECOND, BLUE, process, SAMPLES)
        self.wait_for_colour(FIRST, BLACK, process, SAMPLES)
        self.assertEqual(server.paths()[asked:], [], "the page was loaded again")
        session.type_keys("a")
        self.assert_ends_cleanly(process, "a key after the primary monitor changed")

    def set_primary(self, monitor):
        """Makes Xwayland's `monitor` the primary one, as a display settings
        program does."""
        subprocess.run(["xrandr", "--output", monitor, "--primary"], env={"DISPLAY": session.display}, check=True,
                       capture_output=True)

    def test_input_ends_the_show_by_the_rules(self):
        # [Set] values; the inputs, in order, that must not end the show (a
        # page that has seen the pointer move turns green); the input that
        # must.
        cases = (
            ({}, [], key("a")),
            ({}, [], key("Escape")),
            ({}, [QUICK_MOVES], click(400, 300)),
            ({"MouseMove": 1}, [SLOW_MOVES], QUICK_MOVES),
        )
        for settings, ignored, ending in cases:
            with self.subTest(settings=settings, ignored=[name for name, _ in ignored], ending=ending[0]):
                process = self.start(**settings)
                for name, send in ignored:
                    send()
                    self.wait_for_colour(FIRST, GREEN, process)
                    self.assert_goes_on(process, name)
                name, send = ending
                send()
                self.assert_ends_cleanly(process, name)


if __name__ == "__main__":
    unittest.main()
