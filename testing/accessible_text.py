"""What a person sees written in a program's window, read as a screen reader
reads it: through the accessibility bus (AT-SPI) of a session bus of the
test's own. Exact text, whatever the fonts.

The reading runs under the system's own Python, for which Debian packages
the GObject bindings (python3-gi, gir1.2-atspi-2.0); run as a program, this
file prints what shows in a window (role, name, places) as JSON:
    /usr/bin/python3 accessible_text.py PID TITLE
or, with --bus-address, the address of the session's accessibility bus.
"""

import json
import os
import subprocess
import sys

SYSTEM_PYTHON = "/usr/bin/python3"
PACKAGES = "dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0"


class AccessibilityBus:
    """A session bus for a program about to be started with `env` (changed in
    place), on which its toolkit offers what its windows show. The
    accessibility bus and registry it starts end with it. For a program run
    by `user` (an UnprivilegedUser), the bus and the reading run as that user
    too, as a session bus takes its own user's programs only.

    The program and the reading are given the accessibility bus's address
    outright: left to find it, they would take first the one a root-window
    property of the display names, which an earlier program on the same
    display may have left pointing at a bus long gone."""

    def __init__(self, env, user=None):
        self.as_user = user.command if user else (lambda argv: argv)
        check = subprocess.run([SYSTEM_PYTHON, "-c", "import gi; gi.require_version('Atspi', '2.0')"],
                               capture_output=True, text=True)
        if check.returncode != 0:
            raise RuntimeError(f"reading what a window shows needs the Debian packages {PACKAGES}: "
                               f"{check.stderr.strip()}")
        env.pop("NO_AT_BRIDGE", None)
        self.bus = subprocess.Popen(self.as_user(["dbus-daemon", "--session", "--nofork", "--print-address"]), env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = self.bus.stdout.readline().strip()
        if not address:
            self.close()
            raise RuntimeError("dbus-daemon did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        accessibility = subprocess.run(self.as_user([SYSTEM_PYTHON, os.path.abspath(__file__), "--bus-address"]),
                                       env=env, capture_output=True, text=True, timeout=60)
        if accessibility.returncode != 0 or not accessibility.stdout.strip():
            self.close()
            raise RuntimeError(f"the accessibility bus did not start: {accessibility.stderr.strip()}")
        env["AT_SPI_BUS_ADDRESS"] = accessibility.stdout.strip()
        self.env = dict(env)

    def texts(self, pid, title):
        """The texts of the labels showing in the window titled `title` of
        process `pid`; empty while there is no such window."""
        return [node["name"] for node in self.showing(pid, title) if node["role"] == "label"]

    def showing(self, pid, title):
        """What shows in the window titled `title` of process `pid`, in tree
        order: each thing's role ("label", "check box", "page tab"...), name,
        place in its window (x, y, width, height) and place on the screen
        ("screen"; for what shows in a window of its own, such as an open
        drop-down list, the one that tells where to click)."""
        result = subprocess.run(self.as_user([SYSTEM_PYTHON, os.path.abspath(__file__), str(pid), title]),
                                env=self.env, capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise RuntimeError(f"cannot read the window \"{title}\": {result.stderr.strip()}")
        return json.loads(result.stdout)

    def close(self):
        self.bus.kill()
        self.bus.wait()
        self.bus.stdout.close()


def _showing(pid, title):
    import gi  # pylint: disable=import-outside-toplevel
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi  # pylint: disable=import-outside-toplevel

    found = []

    def collect(node):
        if node.get_state_set().contains(Atspi.StateType.SHOWING):
            place = node.get_extents(Atspi.CoordType.WINDOW)
            screen = node.get_extents(Atspi.CoordType.SCREEN)
            found.append({"role": node.get_role_name(), "name": node.get_name(),
                          "checked": node.get_state_set().contains(Atspi.StateType.CHECKED),
                          "place": [place.x, place.y, place.width, place.height],
                          "screen": [screen.x, screen.y, screen.width, screen.height]})
        for index in range(node.get_child_count()):
            collect(node.get_child_at_index(index))

    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is None or application.get_process_id() != pid:
            continue
        for window_index in range(application.get_child_count()):
            window = application.get_child_at_index(window_index)
            if window is not None and window.get_name() == title:
                collect(window)
    return found


def _bus_address():
    """The accessibility bus's address, as the session bus's launcher of it
    gives it (starting it first)."""
    from gi.repository import Gio, GLib  # pylint: disable=import-outside-toplevel

    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                              GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 30000, None)
    return reply.unpack()[0]


if __name__ == "__main__":
    if sys.argv[1:] == ["--bus-address"]:
        print(_bus_address())
    else:
        print(json.dumps(_showing(int(sys.argv[1]), sys.argv[2])))
