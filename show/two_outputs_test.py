"""The show on two outputs side by side, on either display server, in a sway
session whose outputs can be plugged in and out (testing/sway_session.py: a
sway run inside another): as a Wayland client, and as an X11 client of the
same compositor's Xwayland, where GTK sees one monitor per output. Each case
runs once per display server and asks the same of both: what each output
shows for each WebMonitors value, outputs that come and go during the show,
the pages' processes killed, the key that ends the show with nothing left
behind, the pointer motion the rules let by, and the password prompt. Input comes through the compositor,
as a person's does. Which page each monitor asked for is read from the web
server's log: each page has a colour of its own.

The session and the web server are shared; each case runs a show of its
own, and a case that unplugs the pages' output a session of its own. How
long the show took to cover an output plugged in or to follow one unplugged
is printed at the end."""

import contextlib
import sys
import time
import unittest

import e2e
from exit_rules_test import PASSWORD_ON, PamServices, pam_service
from process_tree import become_subreaper, command_line, kill_web_processes, living_children
from sway_session import SwaySession, wait_until
from web_server import WebServer, html_page

DISPLAY_SERVERS = ("wayland", "x11")
COLOURS = {"/a": (0xCC, 0x33, 0x22), "/b": (0x22, 0x44, 0xCC), "/c": (0x22, 0x88, 0x44)}
BLACK = (0, 0, 0)
# Where colours are read on an output of 800x600: the corners, and points
# clear of the middle, where the pointer starts and the password prompt
# shows.
SAMPLES = ((0, 0), (799, 0), (0, 599), (799, 599), (400, 100), (200, 450))
# A point of the password prompt, which shows in the middle of the output
# the pointer is on, away from the pointer's picture there.
PROMPT_SAMPLE = (300, 300)
# An output plugged in during a show is covered this soon, and the show
# follows one unplugged as soon; the tests wait longer, and print what they
# measured.
FOLLOW_SECONDS = 2

outer = None
session = None
server = None
# (what, seconds) the show took to follow a change of the outputs.
follow_times = []


def setUpModule():
    global outer, session, server
    # Processes a show leaves behind come to this one, to be found.
    become_subreaper()
    outer = SwaySession(outputs=((800, 600),))
    unittest.addModuleCleanup(outer.close)
    session = SwaySession(inside=outer)
    unittest.addModuleCleanup(session.close)
    server = WebServer()
    unittest.addModuleCleanup(server.close)
    for path, colour in COLOURS.items():
        server.page(path, html_page("rgb({}, {}, {})".format(*colour)))
    unittest.addModuleCleanup(print_follow_times)


def print_follow_times():
    if follow_times:
        print("\nThe show followed the outputs in (seconds):", file=sys.stderr)
        for what, seconds in follow_times:
            print(f"  {seconds:5.2f}  {what}", file=sys.stderr)


def corners_and_middle(size):
    width, height = size
    return ((0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1), (width // 2, height // 3))


class TwoOutputsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pam = cls.enterClassContext(PamServices())

    def outputs(self, of=None):
        """The names of the outputs of `of` (the shared session unless
        given), in sway's order: the pages' output first."""
        return list((of or session).outputs())

    @contextlib.contextmanager
    def show(self, display_server, pages=("/a",), registry=None, pam="deny", on=None, **settings):
        """A show of `pages` with `settings` in [Set], as a client of
        `display_server` in the session `on` (the shared one unless given),
        once the first page is on the first output; ended afterwards if it
        still runs."""
        on = on or session
        values = dict(WebInterval=600, WebMaxInterval=600, WebShowStatus=0, WebRandom=0)
        values.update(settings)
        saver = e2e.Saver(user=on.user, settings=e2e.ini_text({"Set": values,
                                                               "Web": {server.url(page): 1 for page in pages}}))
        try:
            if registry is not None:
                saver.write_registry(registry)
            on.attach(saver, wayland=display_server == "wayland")
            saver.env["WEBSAVER_PAM_SERVICE"] = pam_service(pam)
            first = self.outputs(on)[0]
            on.focus_output(first)
            process = saver.start("/s")
            self.wait_for(process, first, COLOURS[pages[0]], "the page showing", on=on)
            yield process
        finally:
            saver.close()

    def wait_for(self, process, output, colour, what, at=SAMPLES[4:5], on=None, unlike=COLOURS["/a"]):
        """Waits until `output` shows `colour` at the points `at`, or
        anything but `unlike` (the first page) where `colour` is None;
        returns how long that took."""
        on = on or session
        started = time.monotonic()

        def shown():
            if process.poll() is not None:
                self.fail(f"{what}: the show ended ({process.returncode}): {process.stderr.read()}")
            shot = on.screenshot(output)
            if colour is None:
                return not any(e2e.near(shot.pixel(x, y), unlike) for x, y in at)
            return all(e2e.near(shot.pixel(x, y), colour) for x, y in at)

        try:
            wait_until(shown, what, timeout=30)
        except RuntimeError as error:
            on.screenshot(output, save_as="two-outputs-" + self.id().rsplit(".", 1)[-1])
            process.kill()
            self.fail(f"{error}; the show's messages: {process.communicate()[1][-2000:]}")
        return time.monotonic() - started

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

    def assert_follows(self, process, output, colour, what, size=(800, 600), on=None):
        """Waits until `output` shows `colour` all over, and records how long
        that took."""
        seconds = self.wait_for(process, output, colour, what, at=corners_and_middle(size), on=on)
        follow_times.append((self.id().rsplit(".", 1)[-1] + ": " + what, seconds))
        self.assertLessEqual(seconds, FOLLOW_SECONDS * 5, f"{what} took {seconds:.1f} s")

    # WebMonitors; the pages the second output shows (None: black); the
    # pages asked for once both show: the first output's, then the second's.
    MODES = (
        (0, None, ["/a"]),
        (1, "/a", ["/a", "/a"]),
        (2, "/b", ["/a", "/b"]),
    )

    def test_each_output_shows_what_web_monitors_asks_and_a_key_ends_the_show(self):
        for display_server in DISPLAY_SERVERS:
            for mode, second_page, asked in self.MODES:
                known = living_children()
                asked_before = len(server.paths())
                with (self.subTest(display_server=display_server, WebMonitors=mode),
                      self.show(display_server, pages=("/a", "/b"), WebMonitors=mode) as process):
                    first, second = self.outputs()
                    colour = COLOURS[second_page] if second_page else BLACK
                    self.wait_for(process, second, colour, "the second output's page", at=SAMPLES)
                    # A page asked for by mistake would have come by now.
                    time.sleep(1)
                    self.assertEqual(sorted(server.paths()[asked_before:]), asked)
                    pages = session.screenshot(first, save_as=f"two-outputs-{display_server}-{mode}-first")
                    other = session.screenshot(second, save_as=f"two-outputs-{display_server}-{mode}-second")
                    for x, y in SAMPLES:
                        self.assertTrue(e2e.near(pages.pixel(x, y), COLOURS["/a"]), f"the first output at {x}, {y}")
                        self.assertTrue(e2e.near(other.pixel(x, y), colour), f"the second output at {x}, {y}")
                    session.type_keys("a")
                    self.assert_ends_cleanly(process, "a key", known)

    # WebMonitors; the page an output plugged in during the show shows (None:
    # black), which is the only page then asked for: the list has three
    # pages, so in WebMonitors 2 the third output starts at the third.
    PLUGGED_IN = (
        (0, None),
        (1, "/a"),
        (2, "/c"),
    )

    def test_an_output_plugged_in_is_covered_and_the_others_go_on(self):
        for display_server in DISPLAY_SERVERS:
            for mode, page in self.PLUGGED_IN:
                known = living_children()
                with (self.subTest(display_server=display_server, WebMonitors=mode),
                      self.show(display_server, pages=("/a", "/b", "/c"), WebMonitors=mode) as process):
                    second = self.outputs()[1]
                    self.wait_for(process, second, COLOURS["/b"] if mode == 2 else COLOURS["/a"] if mode else BLACK,
                                  "the second output's page")
                    asked_before = len(server.paths())
                    added = session.add_output()
                    try:
                        size = session.outputs()[added][2:]
                        self.assert_follows(process, added, COLOURS[page] if page else BLACK,
                                            f"{display_server}, WebMonitors={mode}: output plugged in covered", size)
                        time.sleep(1)
                        # The first and second outputs' pages were not loaded again.
                        self.assertEqual(server.paths()[asked_before:], [page] if page else [])
                        # The pointer is hidden over it too; one move, which
                        # the rules let by.
                        x, y, width, height = session.outputs()[added]
                        session.move_pointer(x + width // 2, y + height // 3)
                        time.sleep(1)
                        shot = session.screenshot(added, save_as=f"two-outputs-{display_server}-{mode}-plugged-in",
                                                  pointer=True)
                        self.assertTrue(all(e2e.near(shot.pixel(width // 2 + dx, height // 3 + dy),
                                                     COLOURS[page] if page else BLACK)
                                            for dx in range(8) for dy in range(12)), "the pointer shows there")
                        session.type_keys("a")
                        self.assert_ends_cleanly(process, "a key", known)
                    finally:
                        session.remove_output(added)

    # The display server; the output unplugged; whether a key ends the show
    # afterwards, else a click. Sway 1.7 takes the keyboard from Xwayland
    # with the output that had the focus, and gives it back to an X window
    # that covers the screen only when it is clicked: a program's own
    # requests for the focus go unheard.
    UNPLUGGED = (
        ("wayland", "second", True),
        ("wayland", "first", True),
        ("x11", "second", True),
        ("x11", "first", False),
    )

    def test_outputs_unplugged_leave_the_pages_on_those_left(self):
        for display_server, unplugged, by_key in self.UNPLUGGED:
            own = SwaySession(inside=outer)
            known = living_children()
            try:
                with (self.subTest(display_server=display_server, unplugged=unplugged),
                      self.show(display_server, pages=("/a", "/b"), on=own, WebMonitors=2) as process):
                    first, second = self.outputs(own)
                    self.wait_for(process, second, COLOURS["/b"], "the second output's page", on=own)
                    asked_before = len(server.paths())
                    own.remove_output(first if unplugged == "first" else second)
                    left = self.outputs(own)[0]
                    # The pages move to the output left, as they were.
                    self.assert_follows(process, left, COLOURS["/a"], f"{display_server}: the pages on the "
                                        f"output left after the {unplugged} went", on=own)
                    time.sleep(1)
                    self.assertEqual(server.paths()[asked_before:], [], "a page was loaded again")
                    own.screenshot(left, save_as=f"two-outputs-{display_server}-{unplugged}-unplugged")
                    if by_key:
                        own.type_keys("a")
                    else:
                        x, y = own.outputs()[left][:2]
                        own.move_pointer(x + 400, y + 300)
                        own.click()
                    self.assert_ends_cleanly(process, "a key" if by_key else "a click", known)
            finally:
                own.close()

    def test_pages_whose_processes_are_killed_come_back_on_both_outputs(self):
        for display_server in DISPLAY_SERVERS:
            with (self.subTest(display_server=display_server),
                  self.show(display_server, pages=("/a", "/b"), WebMonitors=2) as process):
                first, second = self.outputs()
                self.wait_for(process, second, COLOURS["/b"], "the second output's page")
                asked_before = len(server.paths())
                kill_web_processes(process.pid)
                # Each output's browser asks for its page again, and shows it.
                wait_until(lambda: sorted(server.paths()[asked_before:]) == ["/a", "/b"],
                           f"{display_server}: the pages asked for again", timeout=30)
                self.wait_for(process, first, COLOURS["/a"], f"{display_server}: the first output's page back")
                self.wait_for(process, second, COLOURS["/b"], f"{display_server}: the second output's page back")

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

    # The PAM service's answer, and the output the pointer is on when the
    # key comes: the prompt shows there.
    PROMPTS = (("deny", 0), ("permit", 1))

    def test_the_password_prompt_shows_on_the_pointers_output_and_takes_only_the_right_password(self):
        if not self.pam.available:
            self.fail("needs root, to add the tests' own PAM services to /etc/pam.d")
        for display_server in DISPLAY_SERVERS:
            for pam, pointer_on in self.PROMPTS:
                known = living_children()
                with (self.subTest(display_server=display_server, pam=pam, pointer_on=pointer_on),
                      self.show(display_server, pages=("/a", "/b"), registry=PASSWORD_ON, pam=pam,
                                WebMonitors=2) as process):
                    outputs = self.outputs()
                    pages = {outputs[0]: COLOURS["/a"], outputs[1]: COLOURS["/b"]}
                    self.wait_for(process, outputs[1], pages[outputs[1]], "the second output's page")
                    # The hand on the mouse, over the pages of one output.
                    x, y, _, _ = session.outputs()[outputs[pointer_on]]
                    session.move_pointer(x + 120, y + 110)
                    session.type_keys("a")
                    prompt_output = outputs[pointer_on]
                    other_output = outputs[1 - pointer_on]
                    self.wait_for(process, prompt_output, None, "the password prompt showing", at=(PROMPT_SAMPLE,),
                                  unlike=pages[prompt_output])
                    session.screenshot(prompt_output, save_as=f"two-outputs-{display_server}-prompt-{pam}")
                    self.assertTrue(e2e.near(session.screenshot(other_output).pixel(*PROMPT_SAMPLE),
                                             pages[other_output]), "the prompt shows on the other output too")
                    self.assertIsNone(process.poll(), "the key got past the password")
                    session.type_text("not the password")
                    session.type_keys("Return")
                    if pam == "permit":
                        self.assert_ends_cleanly(process, "the right password", known)
                    else:
                        self.wait_for(process, prompt_output, pages[prompt_output],
                                      "the prompt going after a wrong password", at=(PROMPT_SAMPLE,))
                        self.assert_goes_on(process, "a wrong password")

if __name__ == "__main__":
    unittest.main()
