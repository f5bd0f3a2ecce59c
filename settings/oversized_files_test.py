"""Settings and registry files far larger than any the builder writes: the
program reads none past 64 MiB, takes such a file as an unreadable one (the
defaults), and the show appears within a few seconds all the same, ends on a
key, and leaves the file as it was."""

import os
import time
import unittest

import e2e

LIMIT = 64 * 1024 * 1024
# What "a few seconds" is for the show to appear, with room for a slow machine.
APPEARS_WITHIN = 10


def make_file(path, size, sparse):
    """A file of `size` bytes: a hole taking no disk space, or random bytes."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        if sparse:
            f.truncate(size)
        else:
            f.write(os.urandom(size))


class OversizedFilesTest(unittest.TestCase):
    def setUp(self):
        # Key presses go to a display of the test's own.
        e2e.use_private_display(self.addCleanup)

    def test_the_show_appears_whatever_size_its_files_claim(self):
        cases = [
            ("settings", 3 << 30, True),
            ("settings", LIMIT, False),
            ("settings", LIMIT + 1, False),
            ("registry", 3 << 30, True),
        ]
        for which, size, sparse in cases:
            with self.subTest(file=which, size=size, sparse=sparse):
                saver = e2e.Saver()
                self.addCleanup(saver.close)
                path = (saver.program + ".002" if which == "settings" else
                        os.path.join(saver.env["XDG_CONFIG_HOME"], "tamsoria", "registry.ini"))
                make_file(path, size, sparse)
                before = os.stat(path)

                started = time.monotonic()
                show = saver.start("/s")
                window = e2e.wait_for_window(show, timeout=APPEARS_WITHIN)
                self.assertLess(time.monotonic() - started, APPEARS_WITHIN)
                e2e.xdotool("windowfocus", "--sync", str(window))
                e2e.xdotool("key", "space")
                self.assertEqual(e2e.wait_for_exit(show), 0, show.stderr.read())

                after = os.stat(path)
                self.assertEqual((after.st_size, after.st_mtime_ns, after.st_ino),
                                 (before.st_size, before.st_mtime_ns, before.st_ino))
                saver.close()


if __name__ == "__main__":
    unittest.main()
