"""The session bus of a user's desktop, run as that user, with the desktop's
accessibility services already running on it.

Programs of a session without a bus start one of their own (for an X
display, through dbus-launch), and the first program on a bus starts its
accessibility services: either way processes come up during a test that
outlive the program and pass for what it left behind. A bus started here,
with its services, before the programs under test, keeps each test's
processes its own."""

import os
import signal
import subprocess
import time

from process_tree import stat_fields

PACKAGES = "dbus-daemon at-spi2-core libglib2.0-bin"


class SessionBus:
    """A session bus run by `user` (an UnprivilegedUser), for programs
    whose environment has `address` as DBUS_SESSION_BUS_ADDRESS. The bus,
    and so the services it starts, run in `env` (this process's when not
    given): the environment of the session whose bus it is."""

    def __init__(self, user, env=None):
        self.user = user
        self.accessibility_bus = None
        self.daemon = subprocess.Popen(user.command(["dbus-daemon", "--session", "--nofork", "--print-address"]),
                                       env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.daemon.stdout.readline().strip()
        if not self.address:
            self.close()
            raise RuntimeError(f"dbus-daemon did not start: the session bus needs the Debian packages {PACKAGES}")
        # Each call returns once the bus has started the service it asks.
        self.accessibility_bus = self._call("--session", "org.a11y.Bus", "/org/a11y/bus",
                                       "org.a11y.Bus.GetAddress").split("'")[1]
        self._call(f"--address={self.accessibility_bus}", "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                   "org.freedesktop.DBus.Peer.Ping")

    def _call(self, bus, destination, path, method):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        return subprocess.run(self.user.command(["gdbus", "call", bus, "--dest", destination, "--object-path", path,
                                                 "--method", method]),
                              env=env, capture_output=True, text=True, check=True, timeout=30).stdout

    def services(self):
        """The pids of the services the bus started, and of what they
        started in turn: the processes started with this bus named in their
        environment, wherever they have been handed since."""
        markers = {f"DBUS_STARTER_ADDRESS={address}".encode()
                   for address in (self.address, self.accessibility_bus) if address}
        found = set()
        for entry in os.listdir("/proc"):
            if entry.isdigit() and int(entry) != self.daemon.pid:
                try:
                    with open(f"/proc/{entry}/environ", "rb") as f:
                        environment = f.read().split(b"\0")
                except OSError:
                    continue
                if markers.intersection(environment) and (stat_fields(int(entry)) or ["Z"])[0] != "Z":
                    found.add(int(entry))
        return found

    def close(self):
        self.daemon.kill()
        self.daemon.wait()
        self.daemon.stdout.close()
        deadline = time.monotonic() + 10
        while (left := self.services()) and time.monotonic() < deadline:
            for pid in left:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            time.sleep(0.1)
