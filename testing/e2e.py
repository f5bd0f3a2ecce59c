"""Drives the real websaver program from outside, as a person would: on an X
display (Xvfb in the test run), finding its windows, pressing keys.

Each Saver gets its own home, runtime, config, data and cache folders, so
tests never meet a real user's saver, sign-ins or cache, or each other's
single-instance lock.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time

from unprivileged_user import USER_FOLDERS


def binary():
    path = os.environ.get("WEBSAVER_BIN")
    if not path or not os.access(path, os.X_OK):
        raise RuntimeError("WEBSAVER_BIN must name the built websaver program")
    return path


def require_display():
    if not os.environ.get("DISPLAY"):
        raise RuntimeError("these tests need an X display: run them through scripts/run-tests")


def xdotool(*args, timeout=10):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=timeout)
    return result.returncode, result.stdout.strip()


def screen_size():
    code, out = xdotool("getdisplaygeometry")
    width, height = out.split()
    return int(width), int(height)


def ini_text(sections):
    """The text of an INI file holding `sections`, a dict of section name to a
    dict of key to value, in the order given."""
    lines = []
    for section, values in sections.items():
        lines.append(f"[{section}]")
        lines.extend(f"{key}={value}" for key, value in values.items())
    return "\n".join(lines) + "\n"


class Saver:
    """A saver named `name`: a symbolic link to the program, with its
    settings file beside it. Run by `user` (an UnprivilegedUser) when one is
    given, else by the tests' own user; the saver's folder and its settings
    file belong to the tests' user either way."""

    def __init__(self, name="Web Show", settings="", user=None):
        self.root = tempfile.mkdtemp(prefix="websaver-e2e-")
        self.folder = os.path.join(self.root, "savers")
        os.makedirs(self.folder)
        self.program = os.path.join(self.folder, name)
        os.symlink(binary(), self.program)
        self.write_settings(settings)
        self.user = user
        if user:
            for folder in (self.root, self.folder):
                os.chmod(folder, 0o755)
            self.env = user.environment(self.root)
        else:
            self.env = dict(os.environ)
            for variable, sub in USER_FOLDERS:
                self.env[variable] = os.path.join(self.root, sub)
                os.makedirs(self.env[variable], mode=0o700)
        self.processes = []

    def write_settings(self, text):
        """Replaces the saver's settings file."""
        with open(self.program + ".002", "w", encoding="utf-8") as f:
            f.write(text)

    def write_registry(self, text):
        """Writes the file that stands in for the user's registry."""
        folder = os.path.join(self.env["XDG_CONFIG_HOME"], "tamsoria")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "registry.ini"), "w", encoding="utf-8") as f:
            f.write(text)

    def add_saver(self, name, settings=""):
        """Another saver, named `name`, beside this one: with the same home
        and folders, as a user's second saver has them. Returns its program,
        for start()."""
        program = os.path.join(self.folder, name)
        os.symlink(binary(), program)
        with open(program + ".002", "w", encoding="utf-8") as f:
            f.write(settings)
        return program

    def start(self, *args, program=None):
        """Starts this saver's program, or `program` (from add_saver), with
        `args`."""
        return self.start_command([program or self.program, *args])

    def start_command(self, command):
        """Starts `command` as this saver's program is started: by its user,
        in its environment and folder; close() ends it."""
        if self.user:
            command = self.user.command(command)
        process = subprocess.Popen(command, env=self.env, cwd=self.root,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.processes.append(process)
        return process

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
            process.communicate()
        shutil.rmtree(self.root, ignore_errors=True)


def visible_windows(process):
    code, out = xdotool("search", "--onlyvisible", "--pid", str(process.pid))
    return [int(w) for w in out.split()] if code == 0 and out else []


def wait_for_window(process, timeout=15):
    """The first visible window of `process`; fails if none shows in time."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        windows = visible_windows(process)
        if windows:
            return windows[0]
        if process.poll() is not None:
            raise AssertionError(f"the program ended ({process.returncode}) without a window: "
                                 f"{process.stderr.read()}")
        time.sleep(0.1)
    raise AssertionError("no window appeared")


def windows_named(process, name):
    """The visible windows of `process` whose title is exactly `name`."""
    return [window for window in visible_windows(process) if window_name(window) == name]


def wait_for_window_named(process, name, timeout=15):
    """The first visible window of `process` titled `name`; fails if none
    shows in time or the process ends."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        windows = windows_named(process, name)
        if windows:
            return windows[0]
        if process.poll() is not None:
            raise AssertionError(f"the program ended ({process.returncode}) without a window \"{name}\"")
        time.sleep(0.1)
    raise AssertionError(f"no window \"{name}\" appeared")


def window_geometry(window):
    """(x, y, width, height) of a window, from xwininfo."""
    out = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True, check=True).stdout
    values = {}
    for line in out.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def child_windows(window):
    """The windows directly inside `window`, as (id, name), from xwininfo;
    the name is None for a window without one."""
    out = subprocess.run(["xwininfo", "-children", "-id", str(window)], capture_output=True, text=True,
                         check=True).stdout
    return [(int(found[1], 16), found[2]) for found in re.finditer(r'^\s+(0x[0-9a-fA-F]+) (?:"(.*?)"|\()', out, re.M)]


def is_viewable(window):
    """Whether `window` and every window it is inside are mapped."""
    out = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True, check=True).stdout
    return "Map State: IsViewable" in out


def window_name(window):
    code, out = xdotool("getwindowname", str(window))
    return out


def pixel(x, y):
    """The colour on screen at (x, y), as (red, green, blue) from 0 to 255."""
    out = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True, timeout=30).stdout
    match = re.search(r"#([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})", out)
    if not match:
        raise RuntimeError(f"cannot read the pixel at {x}, {y}: {out!r}")
    return tuple(int(part, 16) for part in match.groups())


def screenshot_path(name):
    """Where a picture called `name` is kept for a person to look at:
    `name`.png in $WEBSAVER_SCREENSHOTS, else in a folder of the system's
    temporary folder."""
    folder = os.environ.get("WEBSAVER_SCREENSHOTS") or os.path.join(tempfile.gettempdir(), "websaver-screenshots")
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, name + ".png")


def screenshot(name, window="root", env=None):
    """Saves a picture of `window` (the whole screen by default) as `name`
    (see screenshot_path) for a person to look at; returns its path. `env`
    chooses the display."""
    path = screenshot_path(name)
    subprocess.run(["import", "-window", str(window), path], env=env, capture_output=True, check=True, timeout=30)
    return path


class Screenshot:
    """The whole X display of `env` as RGB pixels, or the picture `ppm` (the
    bytes of a binary PPM file) when given."""

    def __init__(self, env=None, ppm=None):
        data = ppm if ppm is not None else subprocess.run(
            ["import", "-window", "root", "-depth", "8", "ppm:-"], env=env, capture_output=True, check=True,
            timeout=30).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        self.width, self.height = int(header[1]), int(header[2])
        self.pixels = data[header.end():]

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.pixels[at:at + 3])

    def row(self, y, step=16):
        return [self.pixel(x, y) for x in range(0, self.width, step)]

    def centre(self):
        return self.pixel(self.width // 2, self.height // 2)


def near(colour, expected, tolerance=8):
    """Whether `colour` is `expected` within `tolerance` in each channel, as
    a page's colour comes back after scaling and blending."""
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def wait_for_exit(process, timeout=10):
    """The exit status; fails if the process is still running after `timeout`."""
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError("the program did not end") from None


def use_private_display(add_cleanup, window_manager=False):
    """Points $DISPLAY at a display of its own until `add_cleanup`'s
    cleanups run: for test modules that press keys, grab input or read the
    whole screen, so tests running side by side never meet."""
    display = PrivateDisplay(window_manager=window_manager)
    add_cleanup(display.close)
    use_display(display.name, add_cleanup)


def use_display(name, add_cleanup):
    """Points $DISPLAY at the display `name` until `add_cleanup`'s cleanups
    run."""
    previous = os.environ.get("DISPLAY")
    os.environ["DISPLAY"] = name

    def restore():
        if previous is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = previous

    add_cleanup(restore)


class PrivateDisplay:
    """A virtual display of a test's own, with the openbox window manager
    unless `window_manager` is false, for tests that change what the whole
    display does (focus, stacking, grabs) or send it input."""

    def __init__(self, window_manager=True):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        if not number:
            self.xvfb.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.env = dict(os.environ, DISPLAY=self.name)
        self.window_manager = None
        if not window_manager:
            return
        self.window_manager = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                 capture_output=True, text=True).stdout
            if "window id" in out:
                return
            time.sleep(0.1)
        self.close()
        raise RuntimeError("openbox did not start")

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=10)
        return result.stdout.strip()

    def close(self):
        for process in (self.window_manager, self.xvfb):
            if process:
                process.kill()
                process.wait()
