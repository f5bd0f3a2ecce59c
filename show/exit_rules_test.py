"""Which input ends the show, what input reaches the page, the password
prompt and the closing message: the program driven from outside.

These tests press keys, click and move the pointer on the whole display, so
they run on a virtual display of their own, without a window manager, and
never meet the input of tests running beside them.
"""

import contextlib
import os
import time
import unittest

import e2e
from accessible_text import AccessibilityBus

SHOW = "WebFullscreenForm"
PROMPT = "websaver"
MESSAGE = "Information"

# A page that shows, in its colour, which input it has seen: blue until
# then, red after a button press, green after the key "a", magenta after any
# other key.
BLUE = (0, 0, 255)
RED = (255, 0, 0)
GREEN = (0, 255, 0)
MAGENTA = (255, 0, 255)
PAGE = """<!DOCTYPE html>
<html><head><style>html, body { margin: 0; height: 100%; background: rgb(0, 0, 255); }</style></head>
<body><script>
  function paint(colour) { document.body.style.background = colour; }
  window.addEventListener("mousedown", () => paint("rgb(255, 0, 0)"), true);
  window.addEventListener("keydown", (event) => paint(event.key === "a" ? "rgb(0, 255, 0)" : "rgb(255, 0, 255)"), true);
</script></body></html>
"""
# Where the page's colour is read: away from the middle, where the prompt
# and the closing message sit.
SAMPLE = (40, 40)

# Inputs, as xdotool commands.
LEFT_CLICK = ("click", "1")
MIDDLE_CLICK = ("click", "2")
RIGHT_CLICK = ("click", "3")
WHEEL = ("click", "4", "click", "5", "click", "6", "click", "7")
KEY_A = ("key", "a")
SPACE = ("key", "space")
RETURN = ("key", "Return")
ESCAPE = ("key", "Escape")
ALT_ESCAPE = ("key", "alt+Escape")
ALT_A = ("key", "alt+a")


def pointer_moves(count, pause, start):
    """`count` moves of the pointer to distinct places, `pause` seconds apart."""
    x, y = start
    command = []
    for step in range(count):
        if step:
            command += ["sleep", str(pause)]
        command += ["mousemove", str(x + 17 * step), str(y + 11 * step)]
    return tuple(command)


# Mouse movement ends the show only when seven moves come between two
# refills of the allowance, which happen every 2 s: sixteen moves in about a
# second are seven or more on one side of any refill; three moves are never
# enough.
MANY_QUICK_MOVES = pointer_moves(16, 0.06, (150, 120))
FEW_SLOW_MOVES = pointer_moves(3, 0.6, (600, 200))

NAMES = {
    LEFT_CLICK: "left click", MIDDLE_CLICK: "middle click", RIGHT_CLICK: "right click", WHEEL: "wheel",
    KEY_A: "key a", SPACE: "space", RETURN: "Return", ESCAPE: "Escape", ALT_ESCAPE: "Alt+Escape",
    ALT_A: "Alt+a", MANY_QUICK_MOVES: "16 quick pointer moves", FEW_SLOW_MOVES: "3 slow pointer moves",
}

PASSWORD_ON = "[Control Panel\\desktop]\nScreenSaveUsePassword=dword:00000001\n"


def setUpModule():
    e2e.use_private_display(unittest.addModuleCleanup)


def send(command):
    code, out = e2e.xdotool(*command)
    if code != 0:
        raise RuntimeError(f"xdotool {' '.join(command)} failed: {out}")


def close_enough(colour, expected):
    return all(abs(a - b) <= 8 for a, b in zip(colour, expected))


# PAM services of these tests' own, written into /etc/pam.d while they run.
PAM_STACKS = {
    "deny": "auth required pam_deny.so\naccount required pam_deny.so\n",
    "permit": "auth required pam_permit.so\naccount required pam_permit.so\n",
    # A module that does not exist: PAM cannot check the password at all.
    "broken": "auth required pam_websaver_test_missing.so\naccount required pam_permit.so\n",
    # The password is right, but the account may not be used now.
    "refused": ("auth required pam_permit.so\naccount required pam_echo.so Your account has expired\n"
                "account required pam_deny.so\n"),
    # A module has something to say; the password is wrong.
    "notice": ("auth optional pam_echo.so Place your finger on the reader\nauth required pam_deny.so\n"
               "account required pam_permit.so\n"),
}


def pam_service(kind):
    return f"websaver-test-{kind}-{os.getpid()}"


class PamServices:
    """Writes the services of PAM_STACKS on entry and removes them on exit.
    `available` is false when that is not allowed (not root)."""

    def __enter__(self):
        self.paths = []
        self.available = os.geteuid() == 0 and os.access("/etc/pam.d", os.W_OK)
        if self.available:
            for kind, stack in PAM_STACKS.items():
                path = os.path.join("/etc/pam.d", pam_service(kind))
                with open(path, "w", encoding="utf-8") as f:
                    f.write(stack)
                self.paths.append(path)
        return self

    def __exit__(self, *exc):
        for path in self.paths:
            with contextlib.suppress(FileNotFoundError):
                os.remove(path)


class ShowTestCase(unittest.TestCase):
    pam = None

    @classmethod
    def setUpClass(cls):
        cls.pam = cls.enterClassContext(PamServices())

    def require_pam(self):
        if not self.pam.available:
            self.fail("needs root, to add the tests' own PAM services to /etc/pam.d")
        with open(e2e.binary(), "rb") as f:
            if b"WEBSAVER_PAM_SERVICE" not in f.read():
                self.fail("the program does not take the tests' PAM services: "
                          "configure the build with -DWEBSAVER_TEST_HOOKS=ON, as scripts/run-tests does")

    @contextlib.contextmanager
    def show(self, registry=None, pam=None, accessible=False, **settings):
        """Starts a saver showing PAGE with `settings` in [Set], waits until
        the page is on screen, and yields the process; ends it afterwards.
        With `accessible`, self.bus reads what its windows show."""
        saver = e2e.Saver()
        self.bus = None
        try:
            if accessible:
                self.bus = AccessibilityBus(saver.env)
            page = os.path.join(saver.root, "input.html")
            with open(page, "w", encoding="utf-8") as f:
                f.write(PAGE)
            # One page that stays, and no status bar over it.
            values = dict(WebInterval=600, WebMaxInterval=600, WebShowStatus=0)
            values.update(settings)
            saver.write_settings(e2e.ini_text({"Set": values, "Web": {page: 1}}))
            if registry is not None:
                saver.write_registry(registry)
            saver.env["WEBSAVER_PAM_SERVICE"] = pam_service(pam or "deny")
            process = saver.start("/s")
            e2e.wait_for_window_named(process, SHOW, timeout=30)
            self.wait_for_colour(BLUE, "the page did not show")
            yield process
        finally:
            if self.bus:
                self.bus.close()
            saver.close()

    def wait_for_colour(self, expected, message, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            colour = e2e.pixel(*SAMPLE)
            if close_enough(colour, expected):
                return
            if time.monotonic() > deadline:
                self.fail(f"{message}: the page is {colour}, not {expected}")
            time.sleep(0.2)

    def assert_show_goes_on(self, process, after):
        time.sleep(1.5)
        self.assertIsNone(process.poll(), f"the show ended after {after}")
        self.assertTrue(e2e.windows_named(process, SHOW), f"the show window went away after {after}")

    def assert_show_ends(self, process, after):
        try:
            code = e2e.wait_for_exit(process, timeout=15)
        except AssertionError:
            self.fail(f"the show did not end on {after}")
        self.assertEqual(code, 0, f"exit status after {after}")

    def wait_for_prompt(self, process, after):
        try:
            return e2e.wait_for_window_named(process, PROMPT, timeout=15)
        except AssertionError as error:
            self.fail(f"no password prompt after {after}: {error}")

    def wait_until_prompt_gone(self, process, after):
        deadline = time.monotonic() + 15
        while e2e.windows_named(process, PROMPT):
            if time.monotonic() > deadline:
                self.fail(f"the password prompt stayed after {after}")
            time.sleep(0.1)


class ExitRulesTest(ShowTestCase):
    # [Set] values; the inputs that must not end the show; the inputs that
    # each must (one show per input).
    MATRIX = (
        ({}, (MIDDLE_CLICK, WHEEL, MANY_QUICK_MOVES), (LEFT_CLICK, KEY_A)),
        ({"KeyboardPress": 0}, (KEY_A, SPACE, ESCAPE, ALT_ESCAPE, MIDDLE_CLICK, WHEEL, MANY_QUICK_MOVES),
         (RIGHT_CLICK,)),
        ({"MousePress": 0}, (LEFT_CLICK, RIGHT_CLICK, MIDDLE_CLICK, WHEEL, MANY_QUICK_MOVES), (SPACE,)),
        # The cursor shown leaves the mouse to the page, whatever the mouse
        # settings say; a key still ends the show.
        ({"ShowCursor": 1, "KeyboardPress": 0, "MouseMove": 1},
         (LEFT_CLICK, RIGHT_CLICK, MIDDLE_CLICK, WHEEL, MANY_QUICK_MOVES), (RETURN,)),
        ({"OnlyEscKeyExit": 1, "MouseMove": 1},
         (KEY_A, SPACE, RETURN, ALT_A, LEFT_CLICK, RIGHT_CLICK, MIDDLE_CLICK, WHEEL, MANY_QUICK_MOVES),
         (ESCAPE, ALT_ESCAPE)),
        ({"MouseMove": 1}, (MIDDLE_CLICK, WHEEL, FEW_SLOW_MOVES), (MANY_QUICK_MOVES,)),
    )

    def test_each_setting_ends_the_show_on_its_inputs_only(self):
        for settings, ignored, ending in self.MATRIX:
            for end in ending:
                with self.subTest(settings=settings, end=NAMES[end]), self.show(**settings) as process:
                    for command in ignored:
                        send(command)
                        time.sleep(0.2)
                    self.assert_show_goes_on(process, ", ".join(NAMES[command] for command in ignored))
                    send(end)
                    self.assert_show_ends(process, NAMES[end])


class PageInputTest(ShowTestCase):
    def test_with_the_cursor_shown_a_click_reaches_the_page(self):
        with self.show(ShowCursor=1) as process:
            send(LEFT_CLICK)
            self.wait_for_colour(RED, "the click did not reach the page", timeout=10)
            self.assert_show_goes_on(process, NAMES[LEFT_CLICK])

    def test_a_refused_click_never_reaches_the_page_and_a_refused_key_does(self):
        self.require_pam()
        with self.show(registry=PASSWORD_ON, pam="deny") as process:
            send(LEFT_CLICK)
            self.wait_for_prompt(process, NAMES[LEFT_CLICK])
            send(ESCAPE)
            self.wait_until_prompt_gone(process, NAMES[ESCAPE])
            time.sleep(1)
            colour = e2e.pixel(*SAMPLE)
            self.assertFalse(close_enough(colour, RED), "the click that asked for the password reached the page")
            self.assertFalse(close_enough(colour, MAGENTA), "the Escape that cancelled the prompt reached the page")
            self.assertTrue(close_enough(colour, BLUE), f"the page changed to {colour}")

            send(KEY_A)
            self.wait_for_prompt(process, NAMES[KEY_A])
            send(ESCAPE)
            self.wait_until_prompt_gone(process, NAMES[ESCAPE])
            self.wait_for_colour(GREEN, "the key that asked for the password did not reach the page", timeout=10)
            self.assert_show_goes_on(process, "a cancelled password prompt")


TYPED = ("type", "--delay", "40", "not the password")


class PasswordTest(ShowTestCase):
    # PAM service; then per exit attempt: the input that asks for the
    # password (None: the prompt is still up), the answer, and what follows:
    # "show goes on", "show ends" or "prompt stays" (saying SAYS[service]).
    PROMPTS = (
        ("deny", ((KEY_A, (TYPED, RETURN), "show goes on"), (LEFT_CLICK, (ESCAPE,), "show goes on"),
                  (RIGHT_CLICK, (TYPED, RETURN), "show goes on"))),
        ("permit", ((SPACE, (TYPED, RETURN), "show ends"),)),
        ("broken", ((KEY_A, (TYPED, RETURN), "prompt stays"), (None, (ESCAPE,), "show goes on"))),
        ("refused", ((KEY_A, (TYPED, RETURN), "prompt stays"), (None, (ESCAPE,), "show goes on"))),
        ("notice", ((LEFT_CLICK, (TYPED, RETURN), "prompt stays"), (None, (ESCAPE,), "show goes on"))),
    )
    # What the prompt that stays says: PAM's own words, and what came of the
    # check.
    SAYS = {
        "broken": ("The password could not be checked",),
        "refused": ("Your account has expired", "this account may not be used now"),
        "notice": ("Place your finger on the reader", "The password is wrong."),
    }

    def test_the_prompt_decides_whether_the_show_ends(self):
        self.require_pam()
        for pam, attempts in self.PROMPTS:
            with self.subTest(pam=pam), self.show(registry=PASSWORD_ON, pam=pam, accessible=True) as process:
                for trigger, answer, outcome in attempts:
                    step = (f"{NAMES[trigger] if trigger else 'the prompt'} answered by "
                            f"{' and '.join('typing' if command == TYPED else NAMES[command] for command in answer)}")
                    if trigger:
                        send(trigger)
                        prompt = self.wait_for_prompt(process, NAMES[trigger])
                        self.assertTrue(e2e.windows_named(process, SHOW), "the show went away under the prompt")
                    for command in answer:
                        send(command)
                    if outcome == "show ends":
                        self.assert_show_ends(process, step)
                    elif outcome == "show goes on":
                        self.wait_until_prompt_gone(process, step)
                        self.assert_show_goes_on(process, step)
                    else:
                        self.wait_for_prompt_to_say(process, self.SAYS[pam], step)
                        self.assertIsNone(process.poll(), f"the show ended after {step}")
                        self.assertIn(prompt, e2e.windows_named(process, PROMPT),
                                      f"the prompt went away after {step}")
                        e2e.screenshot(f"password-prompt-{pam}", prompt)

    def wait_for_prompt_to_say(self, process, fragments, after):
        deadline = time.monotonic() + 15
        while True:
            said = "\n".join(self.bus.texts(process.pid, PROMPT))
            if all(fragment in said for fragment in fragments):
                return
            if time.monotonic() > deadline:
                self.fail(f"after {after} the prompt says {said!r}, not all of {fragments}")
            time.sleep(0.2)

    def test_without_a_password_number_the_show_ends_at_once(self):
        # The PAM service given refuses every password, so a prompt would keep
        # the show running.
        registries = (
            None,
            "[Control Panel\\desktop]\nWallpaper=\n",
            "[Control Panel\\desktop]\nScreenSaveUsePassword=dword:00000000\n",
            "[Control Panel\\desktop]\nScreenSaveUsePassword=1\n",
        )
        for registry in registries:
            with self.subTest(registry=registry), self.show(registry=registry, pam="deny") as process:
                send(KEY_A)
                deadline = time.monotonic() + 15
                while process.poll() is None and time.monotonic() < deadline:
                    self.assertFalse(e2e.windows_named(process, PROMPT), "a password prompt came up")
                    time.sleep(0.1)
                self.assert_show_ends(process, NAMES[KEY_A])


class ClosingMessageTest(ShowTestCase):
    def test_the_closing_message_follows_the_show(self):
        with self.show(nagText="First line$$Second line") as process:
            send(KEY_A)
            message = e2e.wait_for_window_named(process, MESSAGE)
            self.assertIsNone(process.poll())
            self.assertFalse(e2e.windows_named(process, SHOW), "the show window is still up behind the message")
            e2e.screenshot("closing-message", message)
            send(RETURN)
            self.assert_show_ends(process, "Return on the closing message")


if __name__ == "__main__":
    unittest.main()
