"""`cmake --install` of the tests' build, staged with DESTDIR into a folder of
the caller's own, as a package is built: every file lands under that folder
as it would under the prefix, and the installed program runs from there.

    install = StagedInstall()
    install.path("bin", "websaver")   # the installed program
    install.close()                   # the folder removed

The build folder is named by $WEBSAVER_BUILD_DIR. The staged files may be
read by any user, so that the tests' ordinary user can run them too.
"""

import os
import shutil
import subprocess
import tempfile

PREFIX = "/opt/websaver"


def build_folder():
    path = os.environ.get("WEBSAVER_BUILD_DIR")
    if not path or not os.path.isfile(os.path.join(path, "cmake_install.cmake")):
        raise RuntimeError("WEBSAVER_BUILD_DIR must name a configured and built build folder")
    return path


class StagedInstall:
    def __init__(self):
        self.destdir = tempfile.mkdtemp(prefix="websaver-install-")
        os.chmod(self.destdir, 0o755)
        result = subprocess.run(["cmake", "--install", build_folder(), "--prefix", PREFIX],
                                env=dict(os.environ, DESTDIR=self.destdir), capture_output=True, text=True,
                                timeout=120)
        if result.returncode != 0:
            self.close()
            raise RuntimeError(f"cmake --install failed:\n{result.stdout}{result.stderr}")
        self.prefix = self.destdir + PREFIX
        self.program = self.path("bin", "websaver")

    def path(self, *parts):
        """Where the file `parts` under the prefix was installed."""
        return os.path.join(self.prefix, *parts)

    def close(self):
        shutil.rmtree(self.destdir, ignore_errors=True)
