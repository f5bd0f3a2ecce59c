"""Files added to a system folder for one program only: the program runs in
a mount namespace of its own where `folder` shows its own entries and the
added ones, and nothing changes for anyone else. For hosts that read only
fixed folders of the system (a settings panel's folder, a folder of
allowed programs), so that a test puts files where a person installs them
without touching the machine's.

    argv = with_files_added("/usr/share/x/config", {"websaver.xml": path}, argv, scratch)
    subprocess.Popen(argv)   # sees /usr/share/x/config/websaver.xml

Needs root (the tests run as root); `argv` may then drop to another user
(UnprivilegedUser.command), whose view stays the same. The added files are
symbolic links, so they must be readable by the program's user.
"""

import os
import shutil

# The tools, and the Debian packages they come in.
TOOLS = {"unshare": "util-linux", "mount": "mount"}


def with_files_added(folder, files, argv, scratch):
    """`argv` made to run seeing `files` (name to the path it links to) in
    `folder`; `scratch` is an empty folder of the caller's, kept until the
    program has ended."""
    for tool, package in TOOLS.items():
        if not shutil.which(tool):
            raise RuntimeError(f"adding files to a folder for one program needs {tool}, from the Debian package "
                               f"{package}")
    os.makedirs(scratch, mode=0o755, exist_ok=True)
    for name, target in files.items():
        os.symlink(target, os.path.join(scratch, name))
    # A read-only overlay: the added files above the folder's own.
    script = 'mount -t overlay overlay -o "lowerdir=$1:$2" "$2"; shift 2; exec "$@"'
    return ["unshare", "--mount", "--propagation", "private", "--", "sh", "-ec", script, "sh", scratch, folder, *argv]
