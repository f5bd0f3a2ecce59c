"""The show run by the real screensaver hosts, each started as its users
start it: XScreenSaver, xsecurelock and the MATE screensaver on the two
monitors of a headless sway's Xwayland (testing/sway_session.py), and
XScreenSaver's settings window with the show in its preview area. Hosts and
program run as the tests' ordinary user; the program is the one `cmake
--install` lays out (testing/staged_install.py), found on $PATH, showing a
page of the tests' web server from the user's own settings file, with music
into the tests' sound server.

Each case logs the user in afresh (a new home and folders); the session, the
servers and the installed files are shared. How long each host's stopping
took to end every process of the show is printed."""

import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

import e2e
from accessible_text import AccessibilityBus
from exit_rules_test import PamServices, pam_service
from folder_overlay import with_files_added
from process_tree import become_subreaper, descendants, stat_fields
from pulse_server import PulseServer
from session_bus import SessionBus
from staged_install import StagedInstall
from sway_session import SwaySession, wait_until
from web_server import WebServer, html_page

SHOW = "WebFullscreenForm"
OUTPUTS = ("HEADLESS-1", "HEADLESS-2")
BLUE = (40, 70, 200)
PAGE = html_page("rgb(40, 70, 200)")
# Where the page's colour is read, from the edges of the area it fills: the
# middle and near each corner.
INSET = 6
# Two shows starting side by side on a busy machine take their time.
START_TIMEOUT = 90
# The program is gone within a second of a host's stopping it; the deadline
# here is generous, and the time taken is printed.
END_TIMEOUT = 10

# The hosts' tools, and the Debian packages they come in.
TOOLS = {
    "xscreensaver": "xscreensaver", "xscreensaver-command": "xscreensaver", "xscreensaver-settings": "xscreensaver",
    "xsecurelock": "xsecurelock", "mate-screensaver": "mate-screensaver",
    "mate-screensaver-command": "mate-screensaver", "gsettings": "libglib2.0-bin", "dbus-daemon": "dbus-daemon",
    "/usr/libexec/dconf-service": "dconf-service", "sox": "sox",
}
# Where the hosts read what a person installs for them: XScreenSaver's
# settings panels; the MATE screensaver's own programs, the only folder of
# the system it runs themes from that it owns (it takes no program from
# $PATH).
XSCREENSAVER_PANELS = "/usr/share/xscreensaver/config"
MATE_THEME_PROGRAMS = "/usr/lib/mate-screensaver/mate-screensaver"

# The user's ~/.xscreensaver: the program's line in the list of savers, and
# that saver alone chosen (mode one, its place in the list counted from 0).
XSCREENSAVER_FILE = """\
mode:		one
selected:	0
programs:								      \\
		"Websaver"  websaver --root				    \\n\\

"""

session = None
server = None
pulse = None
install = None
tone = None


def setUpModule():
    global session, server, pulse, install, tone
    for tool, package in TOOLS.items():
        if not shutil.which(tool) and not os.access(tool, os.X_OK):
            raise RuntimeError(f"these tests need {tool}, from the Debian package {package}")
    for folder, package in ((XSCREENSAVER_PANELS, "xscreensaver-data"), (MATE_THEME_PROGRAMS, "mate-screensaver")):
        if not os.path.isdir(folder):
            raise RuntimeError(f"these tests need {folder}, from the Debian package {package}")
    # Processes a host leaves behind come to this one, to be found.
    become_subreaper()
    install = StagedInstall()
    unittest.addModuleCleanup(install.close)
    shared = tempfile.mkdtemp(prefix="websaver-hosts-shared-")
    unittest.addModuleCleanup(shutil.rmtree, shared, ignore_errors=True)
    os.chmod(shared, 0o755)
    tone = os.path.join(shared, "tone.wav")
    subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", tone, "synth", "120", "sine", "440", "vol", "0.3"],
                   check=True, timeout=60)
    os.chmod(tone, 0o644)
    pulse = PulseServer(os.path.join(shared, "pulse"))
    unittest.addModuleCleanup(pulse.close)
    server = WebServer()
    unittest.addModuleCleanup(server.close)
    server.page("/page", PAGE)
    session = SwaySession()
    unittest.addModuleCleanup(session.close)
    # The tests' own X tools (xdotool, xwininfo) work on the session's Xwayland.
    e2e.use_display(session.display, unittest.addModuleCleanup)


def ended(pid):
    return (stat_fields(pid) or ["Z"])[0] == "Z"


def program_of(pid):
    """The program file process `pid` runs, or None once it has ended."""
    try:
        return None if ended(pid) else os.readlink(f"/proc/{pid}/exe")
    except OSError:
        return None


def shows():
    """The living processes of the installed program, leaving out a copy
    that one of them has forked to start a helper."""
    program = os.path.realpath(install.program)
    running = [int(entry) for entry in os.listdir("/proc") if entry.isdigit() and program_of(int(entry)) == program]
    return [pid for pid in running if int((stat_fields(pid) or [0, 0])[1]) not in running]


def arguments(pid):
    """The command line of process `pid`, program first."""
    with open(f"/proc/{pid}/cmdline", "rb") as f:
        return f.read().decode(errors="replace").split("\0")[:-1]


def host_window(pid):
    """The window the host gave the show of process `pid`: its -window-id,
    else its $XSCREENSAVER_WINDOW."""
    argv = arguments(pid)
    for option, value in zip(argv, argv[1:]):
        if option in ("-window-id", "--window-id"):
            return int(value, 0)
    with open(f"/proc/{pid}/environ", "rb") as f:
        variables = dict(item.split("=", 1) for item in f.read().decode(errors="replace").split("\0") if "=" in item)
    return int(variables["XSCREENSAVER_WINDOW"], 0)


def samples(x, y, width, height, output):
    """Where the page's colour is read in the area (x, y, width, height) of
    the layout, in the coordinates of `output` (the part it shows)."""
    left, top, output_width, output_height = session.outputs()[output]
    x, y = max(x, left) - left, max(y, top) - top
    width = min(width, output_width - x)
    height = min(height, output_height - y)
    right, bottom = x + width - 1 - INSET, y + height - 1 - INSET
    return ((x + width // 2, y + height // 2), (x + INSET, y + INSET), (right, y + INSET), (x + INSET, bottom),
            (right, bottom))


def show_window(pid):
    """The show's window of process `pid` inside the window its host gave
    it, once it shows there; else None."""
    try:
        inside = e2e.child_windows(host_window(pid))
    except (OSError, subprocess.CalledProcessError):
        return None
    return next((window for window, name in inside if name == SHOW and e2e.is_viewable(window)), None)


class Login:
    """The tests' user logged in afresh on the session's X display: a home
    and folders of its own, a session bus, the installed program on $PATH,
    the saver's settings in the user's own settings file (a page of the web
    server, and music), sound to the tests' sound server. What it starts
    ends with close(), with whatever that left behind."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="websaver-hosts-")
        os.chmod(self.folder, 0o755)
        base = {"PATH": os.path.dirname(install.program) + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
                "LANG": "C.UTF-8", "DISPLAY": session.display, "PULSE_SERVER": pulse.client_env["PULSE_SERVER"]}
        self.user = session.user
        self.env = self.user.environment(os.path.join(self.folder, "user"), base)
        # The user's own folders where they are when no variable names them,
        # as in most sessions, and as some hosts start a saver: with a short
        # environment of their own.
        for variable in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            del self.env[variable]
        self.started = []
        # What ends on close() once the processes started here have, last
        # first.
        self.closing = []
        self.bus = SessionBus(self.user, self.env)
        self.closing.append(self.bus.close)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
        settings = e2e.ini_text({"Set": {"WebInterval": 600, "WebShowStatus": 0, "PlayMusic": 1},
                                 "Web": {server.url("/page"): 1}, "Music": {tone: 1}})
        self.write(os.path.join(self.env["HOME"], ".config", "websaver", "websaver.002"), settings)

    def write(self, path, text):
        """Writes the user's file `path`, making the folders it needs."""
        folder = os.path.dirname(path)
        if not os.path.isdir(folder):
            self.make_folder(folder)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        self.user.own(path, 0o600)

    def make_folder(self, folder):
        """Makes the user's folder `folder`, and those above it."""
        parent = os.path.dirname(folder)
        if not os.path.isdir(parent):
            self.make_folder(parent)
        os.mkdir(folder)
        self.user.own(folder, 0o700)

    def command(self, argv, added_files=None):
        """`argv` as the user runs it; with `added_files`, (folder, {name:
        target}), seeing those files in that folder (folder_overlay)."""
        argv = self.user.command(argv)
        if added_files:
            folder, files = added_files
            scratch = tempfile.mkdtemp(prefix="added-", dir=self.folder)
            argv = with_files_added(folder, files, argv, os.path.join(scratch, "files"))
        return argv

    def run(self, argv, timeout=30):
        """Runs `argv` as the user; its standard output. Fails when it fails."""
        result = subprocess.run(self.command(argv), env=self.env, capture_output=True, text=True, timeout=timeout)
        if result.returncode != 0:
            raise AssertionError(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    def succeeds(self, argv):
        return subprocess.run(self.command(argv), env=self.env, capture_output=True, timeout=30).returncode == 0

    def start(self, argv, added_files=None, env=None):
        """Starts `argv` as the user, with `env` added to the login's; its
        output goes to log(process)."""
        with open(os.path.join(self.folder, f"{os.path.basename(argv[0])}-{len(self.started)}.log"), "w") as log:
            process = subprocess.Popen(self.command(argv, added_files), env=dict(self.env, **(env or {})),
                                       stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        process.log = log.name
        self.started.append(process)
        return process

    @staticmethod
    def log(process):
        with open(process.log, encoding="utf-8", errors="replace") as f:
            return f.read()

    def running(self):
        """The processes started in this login, whoever started them: those
        with its home in their environment."""
        home = f"HOME={self.env['HOME']}".encode()
        found = []
        for entry in os.listdir("/proc"):
            try:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if home in f.read().split(b"\0") and not ended(int(entry)):
                        found.append(int(entry))
            except (OSError, ValueError):
                continue
        return found

    def close(self):
        for process in reversed(self.started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        for close in reversed(self.closing):
            close()
        # What those left behind: a host's helpers, the buses' services.
        try:
            wait_until(lambda: not self.running(), "the login's processes ending", timeout=10)
        except RuntimeError:
            for pid in self.running():
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, 9)
        shutil.rmtree(self.folder, ignore_errors=True)


# The hosts, each set up for a login as its users set it up, then asked to
# start the show and to stop it.

class XScreenSaver:
    """The daemon, with the program's line in ~/.xscreensaver and that saver
    chosen, asked by xscreensaver-command."""

    name = "XScreenSaver"

    def __init__(self, login):
        self.login = login
        login.write(os.path.join(login.env["HOME"], ".xscreensaver"), XSCREENSAVER_FILE)
        self.daemon = login.start(["xscreensaver", "--no-splash"])
        wait_until(lambda: login.succeeds(["xscreensaver-command", "-time"]), "the XScreenSaver daemon answering")

    def start_show(self):
        self.login.run(["xscreensaver-command", "-activate"])

    def stop_show(self):
        self.login.run(["xscreensaver-command", "-deactivate"])

    def assert_after_stop(self, test):
        test.assertIsNone(self.daemon.poll(), self.login.log(self.daemon))


class XSecureLock:
    """The locker with $XSECURELOCK_SAVER naming the program, ended by a
    password typed at its prompt, which a PAM service of the tests' takes
    whatever it is."""

    name = "xsecurelock"

    def __init__(self, login):
        self.login = login
        self.locker = None

    def start_show(self):
        # Xwayland shows no composite overlay window, where xsecurelock puts
        # its windows by default: they go on the root window instead.
        self.locker = self.login.start(["xsecurelock"], env={
            "XSECURELOCK_SAVER": install.program, "XSECURELOCK_PAM_SERVICE": pam_service("permit"),
            "XSECURELOCK_NO_COMPOSITE": "1", "XSECURELOCK_DISCARD_FIRST_KEYPRESS": "0"})

    def stop_show(self):
        # The password typed; the first key brings the prompt and, as set
        # above, is part of the password.
        session.type_keys("x", "Return")

    def assert_after_stop(self, test):
        # Unlocked.
        test.assertEqual(self.locker.wait(timeout=END_TIMEOUT), 0, self.login.log(self.locker))


class MateScreensaver:
    """The daemon on a session bus, with the theme chosen by gsettings and
    the program linked into the MATE screensaver's folder of programs,
    asked by mate-screensaver-command."""

    name = "MATE screensaver"

    def __init__(self, login):
        self.login = login
        # It starts a saver with a short environment of its own, without
        # $PULSE_SERVER or $XDG_RUNTIME_DIR: the program then finds the sound
        # server in the login's runtime folder, /run/user/UID, where the
        # login manager makes it and the user's sound server listens. The
        # tests' user gets one, with the tests' sound server there (one an
        # earlier run left goes first).
        runtime = f"/run/user/{login.user.uid}"
        shutil.rmtree(runtime, ignore_errors=True)
        os.makedirs(os.path.join(runtime, "pulse"))
        login.closing.append(lambda: shutil.rmtree(runtime))
        for folder in (runtime, os.path.join(runtime, "pulse")):
            login.user.own(folder, 0o700)
        os.symlink(pulse.socket, os.path.join(runtime, "pulse", "native"))
        # A MATE session's: the desktop's name, and where its menus, the
        # screensaver's themes among them, are read.
        login.env["XDG_CURRENT_DESKTOP"] = "MATE"
        login.env["XDG_DATA_DIRS"] = install.path("share") + ":/usr/local/share:/usr/share"
        for key, value in (("mode", "single"), ("themes", "['screensavers-websaver']"), ("lock-enabled", "false")):
            login.run(["gsettings", "set", "org.mate.screensaver", key, value])
        if login.run(["gsettings", "get", "org.mate.screensaver", "mode"]).strip() != "'single'":
            raise RuntimeError("gsettings keeps no setting: it needs the Debian package dconf-gsettings-backend")
        self.daemon = login.start(["mate-screensaver"],
                                  added_files=(MATE_THEME_PROGRAMS, {"websaver": install.program}))
        wait_until(lambda: login.succeeds(["mate-screensaver-command", "--query"]),
                   "the MATE screensaver answering")

    def start_show(self):
        self.login.run(["mate-screensaver-command", "--activate"])

    def stop_show(self):
        self.login.run(["mate-screensaver-command", "--deactivate"])

    def assert_after_stop(self, test):
        test.assertIsNone(self.daemon.poll(), self.login.log(self.daemon))


class RealHostsTest(unittest.TestCase):
    pam = None

    @classmethod
    def setUpClass(cls):
        cls.pam = cls.enterClassContext(PamServices())
        if not cls.pam.available:
            raise RuntimeError("these tests need root, to add the tests' own PAM services to /etc/pam.d")

    @contextlib.contextmanager
    def login(self):
        login = Login()
        try:
            yield login
        finally:
            login.close()

    def wait_for_shows(self, count, started_by):
        """The `count` shows, once each shows its window inside its host's;
        fails when more come, or fewer within START_TIMEOUT."""
        def mapped():
            found = shows()
            self.assertLessEqual(len(found), count, f"{started_by} started more than {count} shows")
            return found if len(found) == count and all(show_window(pid) for pid in found) else None

        try:
            return wait_until(mapped, f"{count} shows with their windows", timeout=START_TIMEOUT)
        except RuntimeError as error:
            self.fail(f"{started_by}: {error}; shows running: {shows()}")

    def wait_for_page(self, output, places):
        """Waits until `output` shows the page at every one of `places` (in
        the output's own coordinates)."""
        def shows_page():
            shot = session.screenshot(output)
            return all(shot.pixel(x, y) == BLUE for x, y in places)

        try:
            wait_until(shows_page, f"{output} showing the page", timeout=START_TIMEOUT)
        except RuntimeError as error:
            session.screenshot(output, save_as=f"real-hosts-{output}")
            self.fail(str(error))

    def assert_one_music(self):
        """One stream plays, and no other joins it for a while."""
        try:
            wait_until(lambda: pulse.streams() >= 1, "the music playing", timeout=START_TIMEOUT)
        except RuntimeError as error:
            self.fail(str(error))
        watched_until = time.monotonic() + 3
        while time.monotonic() < watched_until:
            self.assertEqual(pulse.streams(), 1, "not exactly one show plays the music")
            time.sleep(0.2)

    def assert_ends(self, processes, stop, what):
        """Calls `stop`, then waits until every one of `processes` has
        ended; prints how long that took from the call."""
        stopped = time.monotonic()
        stop()
        try:
            wait_until(lambda: all(ended(pid) for pid in processes), "every process of the show ending",
                       timeout=END_TIMEOUT)
        except RuntimeError:
            self.fail(f"processes of the show left after {what}: {[pid for pid in processes if not ended(pid)]}")
        elapsed = time.monotonic() - stopped
        print(f"\n  {what}: every process of the show ended in {elapsed:.2f} s", file=sys.stderr)
        self.assertEqual(shows(), [])

    def test_each_host_runs_one_show_per_monitor_and_stops_them(self):
        outputs = session.outputs()
        for host_type in (XScreenSaver, XSecureLock, MateScreensaver):
            with self.subTest(host=host_type.name), self.login() as login:
                host = host_type(login)
                requested = len(server.requests())
                host.start_show()
                pids = self.wait_for_shows(len(OUTPUTS), host.name)
                # Each show draws inside the host's window of a monitor of its own.
                areas = [e2e.window_geometry(host_window(pid)) for pid in pids]
                self.assertEqual(sorted(areas), sorted(outputs[name] for name in OUTPUTS))
                for name in OUTPUTS:
                    self.wait_for_page(name, samples(*outputs[name], name))
                self.assertGreaterEqual(server.paths()[requested:].count("/page"), len(OUTPUTS))
                self.assert_one_music()
                processes = pids + [helper for pid in pids for helper in descendants(pid)]
                self.assert_ends(processes, host.stop_show, f"{host.name} stopping the show")
                self.assertEqual(pulse.streams(), 0, "the music goes on")
                host.assert_after_stop(self)

    # XScreenSaver's settings window previews the chosen saver in an area of
    # its own, starting it with --window-id, and ends it when the person
    # chooses another saver or closes the window. Each way to switch away
    # makes ready and returns what does it.

    def choose_another_saver(self, settings, bus):
        title = e2e.window_name(self.settings_window(settings))
        cells = [node for node in bus.showing(settings.pid, title)
                 if node["role"] == "table cell" and node["name"] != "Websaver" and node["place"][0] >= 0]
        self.assertTrue(cells, "no other saver in the list")
        x, y, width, height = cells[0]["place"]
        left, top = e2e.window_geometry(self.settings_window(settings))[:2]
        session.move_pointer(left + x + width // 2, top + y + height // 2)
        return session.click

    def close_settings(self, settings, bus):
        # As the window's close button does.
        return lambda: session.swaymsg(f"[pid={settings.pid}]", "kill")

    def settings_window(self, settings):
        code, out = e2e.xdotool("search", "--all", "--onlyvisible", "--pid", str(settings.pid), "--name",
                                "^XScreenSaver: ")
        self.assertEqual(code, 0, "the settings window is not there")
        return int(out.split()[0])

    def test_the_preview_in_xscreensavers_settings_window(self):
        panel = ElementTree.parse(install.path("share", "xscreensaver", "config", "websaver.xml")).getroot()
        description = " ".join(panel.findtext("_description").split())
        for switch, switch_away in (("another saver chosen", self.choose_another_saver),
                                    ("the window closed", self.close_settings)):
            with self.subTest(switched_away_by=switch), self.login() as login:
                bus = AccessibilityBus(login.env, login.user)
                login.closing.append(bus.close)
                XScreenSaver(login)
                # The saver's panel where the package puts it; --debug tells
                # what the window makes of it.
                settings = login.start(["xscreensaver-settings", "--debug"], added_files=(
                    XSCREENSAVER_PANELS, {"websaver.xml": install.path("share", "xscreensaver", "config",
                                                                       "websaver.xml")}))
                [pid] = self.wait_for_shows(1, "the settings window")
                self.assertIn("--window-id", arguments(pid))
                self.wait_for_page(OUTPUTS[0], samples(*e2e.window_geometry(host_window(pid)), OUTPUTS[0]))

                # The panel read without a complaint: its description shows,
                # and the preview runs the program as the panel says.
                log = Login.log(settings)
                self.assertIn(f"reading {XSCREENSAVER_PANELS}/websaver.xml", log)
                self.assertEqual([line for line in log.splitlines() if "websaver.xml:" in line], [])
                self.assertIn('preview "websaver --root"', log)
                title = e2e.window_name(self.settings_window(settings))
                self.assertIn(description, [" ".join(text.split()) for text in bus.texts(settings.pid, title)])

                processes = [pid] + descendants(pid)
                self.assert_ends(processes, switch_away(settings, bus), f"the preview, {switch}")


if __name__ == "__main__":
    unittest.main()
