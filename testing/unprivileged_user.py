"""Runs programs as an ordinary user, for tests of what a person without
root's rights meets: files and folders they may not write, and their own
home, config and runtime folders. The tests run as root, which ignores file
permissions; the user they run things as is made once, on first use, and kept.

    user = UnprivilegedUser()
    env = user.environment(folder)   # its own HOME, XDG_CONFIG_HOME, ... in `folder`
    subprocess.Popen(user.command(["websaver", "/c"]), env=env)

The display in $DISPLAY is passed on: Xvfb asks for no authorisation, so any
local user may use it.
"""

import os
import pwd
import shutil
import subprocess

NAME = "websaver-test"

# The variables naming a user's own folders, and the folder each gets in
# environment().
USER_FOLDERS = (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime"))

# The tools, and the Debian packages they come in.
TOOLS = {"useradd": "passwd", "setpriv": "util-linux"}


class UnprivilegedUser:
    """The ordinary user `name`, made when it is missing."""

    def __init__(self, name=NAME):
        if os.geteuid() != 0:
            raise RuntimeError("running programs as another user needs root: run the tests as root")
        for tool, package in TOOLS.items():
            if not shutil.which(tool):
                raise RuntimeError(f"running programs as another user needs {tool}, from the Debian package {package}")
        try:
            entry = pwd.getpwnam(name)
        except KeyError:
            made = subprocess.run(["useradd", "--system", "--create-home", "--user-group", "--shell",
                                   "/usr/sbin/nologin", name], capture_output=True, text=True)
            try:
                # Tests running side by side may both have tried.
                entry = pwd.getpwnam(name)
            except KeyError:
                raise RuntimeError(f"cannot make the user {name}: {made.stderr.strip()}") from None
        self.name = name
        self.uid = entry.pw_uid
        self.gid = entry.pw_gid

    def command(self, argv):
        """`argv` made to run as this user, with its groups, in the
        environment it is started with."""
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--init-groups", "--", *argv]

    def own(self, path, mode):
        """Gives `path` to this user, with permissions `mode`."""
        os.chown(path, self.uid, self.gid)
        os.chmod(path, mode)

    def environment(self, folder, base=None):
        """The environment of `base` (this process's by default) with this
        user's own folders (USER_FOLDERS), made in `folder` and open to this
        user alone. `folder` and the folders above it must let the user in."""
        env = dict(os.environ if base is None else base)
        # The tests' own session bus takes no other user's programs.
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        for variable, sub in USER_FOLDERS:
            path = os.path.join(folder, sub)
            os.makedirs(path, exist_ok=True)
            self.own(path, 0o700)
            env[variable] = path
        env.update(USER=self.name, LOGNAME=self.name)
        return env
