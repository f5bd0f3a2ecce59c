"""The show ends on time, from anything, with nothing left behind: a stop
at any moment of the start (SIGTERM, a key), a stop while the password
prompt or the closing message is up, and a window manager's close request,
with and without a password. Each ending must leave the process gone within
a second with status 0, none of the processes it started alive, no GTK
assertion in its output, and the next show starting as usual.

The shows play music into a PulseAudio server of the module's own, with the
pages offline (WebOffline), so that the start has all its parts: the web
process, the offline filter and the decoder module's playback thread.
WEBSAVER_BIN may name a build with AddressSanitizer; any report of it fails.

Each test class has a display of its own, since the tests press keys."""

import ctypes
import ctypes.util
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import e2e
from process_tree import become_subreaper, command_line, living_children
from pulse_server import PulseServer

SHOW = "WebFullscreenForm"
PROMPT = "websaver"
MESSAGE = "Information"
PAGE_COLOUR = (0x22, 0x44, 0x66)
PASSWORD_ON = "[Control Panel\\desktop]\nScreenSaveUsePassword=dword:00000001\n"
# The functional deadline is one second; the margin is for a loaded machine
# and a sanitizer build.
DEADLINE = 1.0
MARGIN = 0.5

music_folder = None
pulse = None


def setUpModule():
    global music_folder, pulse
    # Processes the show leaves behind come to this one, to be found.
    become_subreaper()
    music_folder = tempfile.mkdtemp(prefix="websaver-ending-")
    wav = os.path.join(music_folder, "tone.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "30", "sine", "440",
                    "vol", "0.3"], check=True)
    subprocess.run(["lame", "--quiet", wav, os.path.join(music_folder, "tone.mp3")], check=True)
    subprocess.run(["sox", wav, os.path.join(music_folder, "tone.ogg")], check=True)
    os.remove(wav)
    pulse = PulseServer(os.path.join(music_folder, "pulse"))


def tearDownModule():
    pulse.close()
    shutil.rmtree(music_folder, ignore_errors=True)


class XWindowCloser:
    """Asks a window to close as a window manager does: WM_DELETE_WINDOW."""

    class _ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    def __init__(self, display_name):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XInternAtom.restype = ctypes.c_ulong
        self.x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                        ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display_name}")

    def close_window(self, window):
        event = self._ClientMessage()
        event.type = 33  # ClientMessage
        event.window = window
        event.message_type = self.x11.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = self.x11.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        event.data[1] = 0  # CurrentTime
        self.x11.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.x11.XSync(self.display, 0)

    def close(self):
        self.x11.XCloseDisplay(self.display)


class EndingTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = e2e.PrivateDisplay(window_manager=False)
        cls.addClassCleanup(cls.display.close)

    def setUp(self):
        self.saver = e2e.Saver()
        self.addCleanup(self.saver.close)
        self.saver.env["DISPLAY"] = self.display.name
        self.saver.env["PULSE_SERVER"] = pulse.client_env["PULSE_SERVER"]
        self.page = os.path.join(self.saver.root, "page.html")
        with open(self.page, "w", encoding="utf-8") as f:
            f.write('<body style="background:#224466">')
        self.known = living_children()

    def write_settings(self, **settings):
        values = {"WebShowStatus": 0, "WebOffline": 1, "WebInterval": 600, "PlayMusic": 1, "LoopMusic": 1,
                  "RandomMusic": 0}
        values.update(settings)
        music = {os.path.join(music_folder, "tone.mp3"): 1, os.path.join(music_folder, "tone.ogg"): 1}
        self.saver.write_settings(e2e.ini_text({"Set": values, "Web": {self.page: 1}, "Music": music}))

    def start(self, registry="", **settings):
        self.write_settings(**settings)
        self.saver.write_registry(registry)
        return self.saver.start("/s")

    def windows(self, process, name):
        out = self.display.xdotool("search", "--onlyvisible", "--pid", str(process.pid))
        windows = [int(w) for w in out.split()] if out else []
        return [w for w in windows if self.display.xdotool("getwindowname", str(w)) == name]

    def wait_for_window(self, process, name, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            windows = self.windows(process, name)
            if windows:
                return windows[0]
            if process.poll() is not None:
                self.fail(f"the program ended ({process.returncode}) without a window \"{name}\": "
                          f"{process.stderr.read()}")
            self.assertLess(time.monotonic(), deadline, f"no window \"{name}\" appeared")
            time.sleep(0.05)

    def wait_for_page(self, process):
        deadline = time.monotonic() + 30
        while e2e.Screenshot(self.display.env).centre() != PAGE_COLOUR:
            self.assertIsNone(process.poll(), "the show ended before its page showed")
            self.assertLess(time.monotonic(), deadline, "the page did not show")
            time.sleep(0.2)

    def assert_ends_on_time(self, process, since, what):
        """The process ends within the deadline counted from `since`, with
        status 0, clean output, and nothing of it left running."""
        try:
            code = process.wait(timeout=max(0.0, since + DEADLINE + MARGIN - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.fail(f"the program did not end within {DEADLINE + MARGIN} s of {what}")
        took = time.monotonic() - since
        errors = process.stderr.read()
        self.assertEqual(code, 0, f"exit status after {what}: {errors}")
        for word in ("assertion", "CRITICAL", "AddressSanitizer"):
            self.assertNotIn(word, errors, f"after {what}")
        # What the show started and left comes to this process, which
        # checks at once: the show's deadline includes its helpers.
        strays = {pid: command_line(pid) for pid in living_children() - self.known}
        self.assertEqual(strays, {}, f"processes left {took:.2f} s after {what}")
        return took


def catches(process, signal_number):
    """Whether `process` has a handler of its own for `signal_number`."""
    try:
        with open(f"/proc/{process.pid}/status") as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return bool(int(line.split()[1], 16) >> (signal_number - 1) & 1)
    except OSError:
        pass
    return False


class StartRaceTest(EndingTestCase):
    # Seconds from the moment the program takes SIGTERM (it cannot before
    # the system has loaded its libraries, a fifth of a second or so, less
    # than that on a quick machine and more under AddressSanitizer) to the
    # SIGTERM; then seconds after the window shows at which a key comes.
    # One saver for all, so each show is also the one after the previous.
    SIGTERM_AT = (0.0, 0.1, 0.2, 0.4, 0.7, 1.0, 1.5, 2.5)
    KEY_AFTER_WINDOW = (0.0, 0.2, 0.5, 1.5)

    def test_sigterm_at_each_moment_of_the_start(self):
        for delay in self.SIGTERM_AT:
            with self.subTest(sigterm_at=delay):
                process = self.start()
                deadline = time.monotonic() + 10
                while not catches(process, signal.SIGTERM):
                    self.assertIsNone(process.poll(), "the program ended at once")
                    self.assertLess(time.monotonic(), deadline, "the program never took SIGTERM")
                    time.sleep(0.002)
                time.sleep(delay)
                sent = time.monotonic()
                process.send_signal(signal.SIGTERM)
                self.assert_ends_on_time(process, sent, f"SIGTERM {delay} s after the program took it")
        self.assert_next_show_runs()

    def test_key_at_each_moment_from_the_window(self):
        for delay in self.KEY_AFTER_WINDOW:
            with self.subTest(key_after_window=delay):
                process = self.start()
                self.wait_for_window(process, SHOW)
                time.sleep(delay)
                pressed = time.monotonic()
                self.display.xdotool("key", "space")
                self.assert_ends_on_time(process, pressed, f"a key {delay} s after the window showed")
        self.assert_next_show_runs()

    def assert_next_show_runs(self):
        process = self.start()
        self.wait_for_window(process, SHOW)
        self.wait_for_page(process)
        pressed = time.monotonic()
        self.display.xdotool("key", "space")
        self.assert_ends_on_time(process, pressed, "a key on the next show")


class PromptAndMessageTest(EndingTestCase):
    def test_sigterm_takes_down_what_is_up(self):
        # The window that is up when SIGTERM comes, and what puts it up.
        cases = (
            (PROMPT, {"registry": PASSWORD_ON}),
            (MESSAGE, {"nagText": "Goodbye.$$Until next time."}),
        )
        for window, settings in cases:
            with self.subTest(up=window):
                process = self.start(**settings)
                self.wait_for_window(process, SHOW)
                self.wait_for_page(process)
                self.display.xdotool("key", "space")
                self.wait_for_window(process, window)
                sent = time.monotonic()
                process.send_signal(signal.SIGTERM)
                self.assert_ends_on_time(process, sent, f"SIGTERM with the window \"{window}\" up")


class CloseRequestTest(EndingTestCase):
    def setUp(self):
        super().setUp()
        self.closer = XWindowCloser(self.display.name)
        self.addCleanup(self.closer.close)

    def test_without_a_password_a_close_request_ends_the_show(self):
        process = self.start()
        window = self.wait_for_window(process, SHOW)
        self.wait_for_page(process)
        asked = time.monotonic()
        self.closer.close_window(window)
        self.assert_ends_on_time(process, asked, "a close request")

    def test_with_a_password_a_close_request_asks_for_it(self):
        process = self.start(registry=PASSWORD_ON)
        window = self.wait_for_window(process, SHOW)
        self.wait_for_page(process)
        self.closer.close_window(window)
        self.wait_for_window(process, PROMPT)
        # A second request while the prompt is up changes nothing.
        self.closer.close_window(window)
        time.sleep(1)
        self.assertIsNone(process.poll(), "the close request got past the password")
        self.assertTrue(self.windows(process, SHOW), "the show went away")
        self.assertEqual(len(self.windows(process, PROMPT)), 1)
        self.display.xdotool("key", "Escape")
        deadline = time.monotonic() + 10
        while self.windows(process, PROMPT):
            self.assertLess(time.monotonic(), deadline, "the cancelled prompt stayed")
            time.sleep(0.1)
        self.assertIsNone(process.poll(), "a cancelled prompt ended the show")
        sent = time.monotonic()
        process.send_signal(signal.SIGTERM)
        self.assert_ends_on_time(process, sent, "SIGTERM after the prompt")


if __name__ == "__main__":
    unittest.main()
