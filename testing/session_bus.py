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

from process_tree import command_line, living_children

ACCESSIBILITY_SERVICES = ("at-spi-bus-launcher", "at-spi2-registryd")
PACKAGES = "dbus-daemon at-spi2-core libglib2.0-bin"


class SessionBus:
    """A session bus run by `user` (an UnprivilegedUser), for programs
    whose environment has `address` as DBUS_SESSION_BUS_ADDRESS."""

    def __init__(self, user, wait_until):
        self.user = user
        self.known = living_children()
        self.daemon = subprocess.Popen(user.command(["dbus-daemon", "--session", "--nofork", "--print-address"]),
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.daemon.stdout.readline().strip()
        if not self.address:
            self.close()
            raise RuntimeError(f"dbus-daemon did not start: the session bus needs the Debian packages {PACKAGES}")
        accessibility_bus = self._call("--session", "org.a11y.Bus", "/org/a11y/bus",
                                       "org.a11y.Bus.GetAddress").split("'")[1]
        self._call(f"--address={accessibility_bus}", "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                   "org.freedesktop.DBus.Peer.Ping")
        # Started by the bus, they are handed to the nearest subreaper.
        for service in ACCESSIBILITY_SERVICES:
            wait_until(lambda: any(service in command_line(pid) for pid in self.services()), f"{service} running")

    def _call(self, bus, destination, path, method):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        return subprocess.run(self.user.command(["gdbus", "call", bus, "--dest", destination, "--object-path", path,
                                                 "--method", method]),
                              env=env, capture_output=True, text=True, check=True, timeout=30).stdout

    def services(self):
        """The pids of the bus's services handed to this process: the
        accessibility services, and once their launcher has gone, the
        accessibility bus it ran."""
        return {pid for pid in living_children() - self.known if "at-spi" in command_line(pid)}

    def close(self):
        self.daemon.kill()
        self.daemon.wait()
        self.daemon.stdout.close()
        # The launcher's bus comes to this process when the launcher has
        # gone; a few rounds take down every generation.
        deadline = time.monotonic() + 10
        while (left := self.services()) and time.monotonic() < deadline:
            for pid in left:
                os.kill(pid, signal.SIGKILL)
            time.sleep(0.1)
