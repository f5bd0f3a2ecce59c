"""What every Wayland session of the tests' own has around its compositor:
the tests' ordinary user to run it (compositors refuse root, and a show run
by root would not meet what a person's meets), a folder with that user's
home, config and runtime folders, the compositor's log, its socket, and a
stop that leaves nothing behind. testing/sway_session.py and
testing/weston_session.py build on it.

    class SomeSession(CompositorSession):
        def __init__(self):
            super().__init__("some", {"some-compositor": "its-package"})
            with self.closed_on_failure():
                self.start_compositor(["some-compositor", "--headless"])
"""

import contextlib
import os
import shutil
import subprocess
import tempfile
import time

from unprivileged_user import UnprivilegedUser

# Variables of the tests' environment that would point the compositor or
# its clients at another display server.
DISPLAY_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SWAYSOCK", "XAUTHORITY")


def wait_until(condition, what, timeout=20):
    """The first true value of `condition()`; fails naming `what` if none
    comes within `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise RuntimeError(f"the test session: {what} did not happen in {timeout} s")


class CompositorSession:
    """The setting of the compositor `name`, which needs `tools` (a dict of
    program to the Debian package it comes in), run by `user` (an
    UnprivilegedUser, made when not given). Nothing runs until
    start_compositor()."""

    def __init__(self, name, tools, user=None):
        for tool, package in tools.items():
            if not shutil.which(tool):
                raise RuntimeError(f"the {name} session needs {tool}, from the Debian package {package}")
        self.name = name
        self.user = user or UnprivilegedUser()
        self.compositor = None
        self.folder = tempfile.mkdtemp(prefix=f"websaver-{name}-")
        os.chmod(self.folder, 0o755)
        base = {variable: value for variable, value in os.environ.items() if variable not in DISPLAY_VARIABLES}
        self.env = self.user.environment(os.path.join(self.folder, "user"), base)
        self.runtime = self.env["XDG_RUNTIME_DIR"]
        self.log = open(os.path.join(self.folder, f"{name}.log"), "w", encoding="utf-8")

    @contextlib.contextmanager
    def closed_on_failure(self):
        """Closes the session when the block fails, for a start that went
        half way."""
        try:
            yield
        except BaseException:
            self.close()
            raise

    def start_compositor(self, argv, extra_env=None):
        """Starts the compositor `argv` as the session's user, with
        `extra_env` added to the session's environment, and waits for its
        Wayland socket, which WAYLAND_DISPLAY then names as a path."""
        self.compositor = subprocess.Popen(self.user.command(argv), env=dict(self.env, **(extra_env or {})),
                                           cwd=self.folder, stdin=subprocess.DEVNULL, stdout=self.log,
                                           stderr=subprocess.STDOUT)
        self.wayland_display = os.path.join(self.runtime, self.wait_for_socket("wayland-", ".lock"))
        self.env["WAYLAND_DISPLAY"] = self.wayland_display

    def wait_for_socket(self, prefix, not_suffix):
        """The name of the first file in the runtime folder that starts with
        `prefix` and does not end with `not_suffix`, once there is one."""

        def found():
            for name in os.listdir(self.runtime):
                if name.startswith(prefix) and not (not_suffix and name.endswith(not_suffix)):
                    return name
            if self.compositor.poll() is not None:
                raise RuntimeError(f"{self.name} ended ({self.compositor.returncode}): {self.log_text()}")
            return None

        return wait_until(found, f"the socket {prefix}* appearing")

    def log_text(self):
        """The end of what the compositor and the session's helpers said."""
        with open(self.log.name, encoding="utf-8", errors="replace") as f:
            return f.read()[-4000:]

    def run_as_user(self, argv, input=None, timeout=20, cwd=None):
        """Runs `argv` as the session's user, in the session; its standard
        output, as bytes. Fails when it fails."""
        result = subprocess.run(self.user.command(argv), env=self.env, input=input, capture_output=True,
                                timeout=timeout, cwd=cwd)
        if result.returncode != 0:
            raise RuntimeError(f"{argv[0]} failed ({result.returncode}): {result.stderr.decode(errors='replace')}")
        return result.stdout

    def environment(self):
        """What a program of this session has in its environment: the
        Wayland display, as a path (so the program may keep a runtime folder
        of its own)."""
        return {"WAYLAND_DISPLAY": self.wayland_display}

    def attach(self, saver, **options):
        """Makes `saver` (an e2e.Saver of this session's user) start its
        program in this session: see environment(), which takes `options`."""
        for name in DISPLAY_VARIABLES:
            saver.env.pop(name, None)
        saver.env.update(self.environment(**options))

    def close(self):
        """Ends the compositor, waiting for it, and removes the session's
        folder."""
        if self.compositor and self.compositor.poll() is None:
            self.compositor.terminate()
            try:
                self.compositor.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.compositor.kill()
                self.compositor.wait()
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)
