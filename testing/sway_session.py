"""A Wayland session of the tests' own: the sway compositor, headless, with
two outputs side by side, Xwayland and a session bus (testing/session_bus.py),
run as the tests' ordinary user (sway refuses to run as root).

    session = SwaySession()               # two outputs of 800x600, side by side
    session.add_output()                  # a third plugged in: its name
    unpluggable = SwaySession(inside=session)  # outputs that can also go:
    unpluggable.remove_output("WL-2")     # each is a window of `session`
    saver = e2e.Saver(user=session.user)
    session.attach(saver)                 # the saver's program starts as a Wayland client
    session.attach(saver, wayland=False)  # ... or as an X11 client of Xwayland
    session.type_keys("a")                # a key pressed on the focused window
    session.move_pointer(100, 100)        # the pointer moved in the layout
    session.screenshot("HEADLESS-1")      # an e2e.Screenshot of one output
    session.close()                       # sway, Xwayland, the bus and helpers ended

`session.display` is Xwayland's display, which the tests' own user (root)
may use too, so X tools (xdotool, xwininfo, xrandr) work there as on Xvfb.
"""

import json
import os
import subprocess

import e2e
from compositor_session import CompositorSession, wait_until
from process_tree import stat_fields
from session_bus import SessionBus
from wayland_pointer import VirtualPointer

# The tools, and the Debian packages they come in.
TOOLS = {"sway": "sway", "swaymsg": "sway", "Xwayland": "xwayland", "grim": "grim", "xhost": "x11-xserver-utils"}

OUTPUT_SIZE = (800, 600)


def keyboard_program():
    """The tests' keyboard, built beside the program."""
    path = os.path.join(os.path.dirname(e2e.binary()), "wayland_keyboard")
    if not os.access(path, os.X_OK):
        raise RuntimeError(f"the sway session types with {path}: build the target wayland_keyboard")
    return path


def config_text(outputs, output_prefix="HEADLESS"):
    """Sway's configuration: `outputs`, a list of (width, height), laid left
    to right, named `output_prefix`-1, -2, ...; Xwayland on; no bar, no
    wallpaper helper, no borders."""
    lines = []
    x = 0
    for number, (width, height) in enumerate(outputs, start=1):
        lines.append(f"output {output_prefix}-{number} mode {width}x{height} position {x} 0 scale 1")
        x += width
    lines += ["xwayland enable", "swaybg_command -", "default_border none", "default_floating_border none",
              "focus_follows_mouse no"]
    return "\n".join(lines) + "\n"


class SwaySession(CompositorSession):
    """A headless sway with `outputs` (a list of (width, height)), run by
    `user` (an UnprivilegedUser, made when not given). With `inside`, another
    SwaySession, the sway runs as a client of that one instead, by its user,
    each output a window there, named WL-1, WL-2, ...: such an output can be
    unplugged (remove_output), which a headless one of sway 1.7 cannot
    ("output HEADLESS-2 disable" fails to commit)."""

    def __init__(self, outputs=(OUTPUT_SIZE, OUTPUT_SIZE), user=None, inside=None):
        self.inside = inside
        self.xwayland = None
        self.pointer = None
        self.keyboard = None
        self.bus = None
        super().__init__("sway", TOOLS, inside.user if inside else user)
        with self.closed_on_failure():
            self._start(outputs)

    def _start(self, outputs):
        config = os.path.join(self.folder, "config")
        with open(config, "w", encoding="utf-8") as f:
            f.write(config_text(outputs, "WL" if self.inside else "HEADLESS"))
        if self.inside:
            # Its outputs' windows keep the size of their output's mode.
            self.inside.swaymsg("for_window", '[app_id="wlroots"]', "floating", "enable")
            backend = dict(WLR_BACKENDS="wayland", WLR_WL_OUTPUTS=str(len(outputs)),
                           WAYLAND_DISPLAY=self.inside.wayland_display)
        else:
            backend = dict(WLR_BACKENDS="headless", WLR_HEADLESS_OUTPUTS=str(len(outputs)))
        self.start_compositor(["sway", "--config", config],
                              dict(backend, WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1"))
        self.env["SWAYSOCK"] = os.path.join(self.runtime, self.wait_for_socket("sway-ipc.", ""))
        wait_until(lambda: self._listed_outputs() == len(outputs), f"{len(outputs)} outputs listed")
        self.display = self._find_display()
        self.env["DISPLAY"] = self.display
        # Xwayland lets in only the user who runs it; the tests' own X tools
        # run as root. Asking also starts Xwayland, which sway starts only
        # when a first X client comes.
        self.run_as_user(["xhost", "+si:localuser:root"])
        self.xwayland = wait_until(self._xwayland_pid, "Xwayland started")
        self.pointer = VirtualPointer(self.wayland_display, self.layout_size())
        # A keyboard that stays: a program learns of a keyboard only once the
        # seat has one, and keys typed by a keyboard that comes and goes with
        # them could arrive before the program has asked for it.
        self.keyboard = subprocess.Popen(self.user.command([keyboard_program(), "--hold"]), env=self.env,
                                         stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        wait_until(lambda: "keyboard" in self.seat_devices(), "the held keyboard listed")
        self.bus = SessionBus(self.user)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address

    def _listed_outputs(self):
        """How many outputs sway lists; 0 while it does not answer yet."""
        try:
            return len(self.outputs())
        except RuntimeError:
            return 0

    def _find_display(self):
        """Xwayland's display, as sway hands it to the programs it starts."""
        answer = os.path.join(self.runtime, "display")
        self.swaymsg("exec", f"printf %s \"$DISPLAY\" > {answer}.part && mv {answer}.part {answer}")
        wait_until(lambda: os.path.exists(answer), "sway telling its X display")
        with open(answer, encoding="utf-8") as f:
            display = f.read()
        if not display:
            raise RuntimeError(f"sway started no Xwayland: {self.log_text()}")
        return display

    def _xwayland_pid(self):
        """The Xwayland serving this session's display: sway starts it
        detached, so it is found by its display, which is unique while it
        runs."""
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    argv = f.read().split(b"\0")
            except OSError:
                continue
            if (len(argv) > 1 and os.path.basename(argv[0]) == b"Xwayland" and argv[1] == self.display.encode()
                    and os.stat(f"/proc/{entry}").st_uid == self.user.uid):
                return int(entry)
        return None

    def swaymsg(self, *command, kind=None):
        """What sway answers to `command` (or to the message type `kind`,
        e.g. "get_outputs"), as parsed JSON."""
        argv = ["swaymsg", "--raw"] + (["--type", kind] if kind else []) + list(command)
        return json.loads(self.run_as_user(argv))

    def outputs(self):
        """The active outputs: name to (x, y, width, height) in the layout."""
        found = {}
        for output in self.swaymsg(kind="get_outputs"):
            if output.get("active"):
                rect = output["rect"]
                found[output["name"]] = (rect["x"], rect["y"], rect["width"], rect["height"])
        return found

    def seat_devices(self):
        """The types of the seat's input devices ("keyboard", "pointer")."""
        return [device["type"] for seat in self.swaymsg(kind="get_seats") for device in seat["devices"]]

    def layout_size(self):
        """The width and height of the box holding every active output."""
        rects = self.outputs().values()
        return (max(x + width for x, y, width, height in rects), max(y + height for x, y, width, height in rects))

    def focus_output(self, name):
        """Gives the focus to the output `name`, where new windows then go."""
        self.swaymsg("focus", "output", name)

    def add_output(self):
        """Plugs in another output; its name, once sway lists it."""
        before = set(self.outputs())
        self.swaymsg("create_output")
        added = wait_until(lambda: set(self.outputs()) - before, "a new output listed")
        self.pointer.size = self.layout_size()
        return added.pop()

    def remove_output(self, name):
        """Unplugs the output `name` of a session run inside another, by
        closing its window there; returns once sway no longer lists it."""
        if not self.inside:
            raise RuntimeError("only a sway session run inside another can unplug an output")
        self.inside.swaymsg(f'[pid={self.compositor.pid} title="^wlroots - {name}$"]', "kill")
        wait_until(lambda: name not in self.outputs(), f"the output {name} gone")
        self.pointer.size = self.layout_size()

    def environment(self, wayland=True):
        """What a program of this session has in its environment: the
        session bus, the Wayland display as a path (so the program may keep
        a runtime folder of its own) and Xwayland's display; without
        `wayland`, only the X display, so a toolkit chooses X11.
        attach(saver, wayland=False) passes `wayland` on."""
        env = {"DISPLAY": self.display, "DBUS_SESSION_BUS_ADDRESS": self.bus.address}
        if wayland:
            env.update(super().environment())
        return env

    def type_keys(self, *keys):
        """Presses and releases the named keys (xkb names: "a", "Escape",
        "Return") one after another, on whatever window has the focus, with
        a US keyboard's keymap (testing/wayland_keyboard.cc)."""
        self.run_as_user([keyboard_program(), *keys])

    def type_text(self, text):
        """Types `text`, small letters and spaces, as type_keys does."""
        self.type_keys(*("space" if character == " " else character for character in text))

    def move_pointer(self, x, y):
        """Moves the pointer to (x, y) in the layout, as a mouse would."""
        self.pointer.move_to(x, y)

    def click(self, button=VirtualPointer.LEFT):
        self.pointer.click(button)

    def screenshot(self, output, save_as=None, pointer=False):
        """The picture on `output` now, as an e2e.Screenshot; also saved as
        `save_as`.png where e2e.screenshot saves, when given. With `pointer`,
        the pointer's picture is drawn in, as a person sees it: a session run
        inside another leaves it out otherwise, since the outer session
        draws it."""
        ppm = self.run_as_user(["grim", *(["-c"] if pointer else []), "-t", "ppm", "-o", output, "-"])
        if save_as:
            subprocess.run(["convert", "ppm:-", e2e.screenshot_path(save_as)], input=ppm, check=True, timeout=30)
        return e2e.Screenshot(ppm=ppm)

    def close(self):
        """Ends sway and the Xwayland it started, waiting for both."""
        if self.keyboard:
            self.keyboard.kill()
            self.keyboard.wait()
        if self.pointer:
            self.pointer.close()
        if self.bus:
            self.bus.close()
        super().close()
        if self.xwayland:
            # Xwayland ends by itself when its compositor goes.
            try:
                wait_until(lambda: (stat_fields(self.xwayland) or ["Z"])[0] == "Z", "Xwayland ending", timeout=10)
            except RuntimeError:
                os.kill(self.xwayland, 9)
