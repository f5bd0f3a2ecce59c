"""The include check run on small trees made for it: one deliberate breach
of each rule fails it, naming the file; what ui/ and platform/ include, and
what core/ includes of its own, passes."""

import os
import subprocess
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-core-includes")

# (file, its include line, whether the check passes)
CASES = [
    ("show/show_window.h", "#include <gtk/gtk.h>", False),
    ("dialogs/config_dialog_model.cc", "#include <glib.h>", False),
    ("settings/settings_file.cc", "#include <X11/Xlib.h>", False),
    ("music/music_module.cc", "#include <gst/gst.h>", False),
    ("app/unix_options.cc", "#include <wayland-client.h>", False),
    ("core/web_links.cc", '#include "settings/ini_syntax.h"', False),
    ("core/web_links.cc", '#include "core/ignoring_case.h"', True),
    ("ui/web_fullscreen_form.cc", "#include <gtk/gtk.h>", True),
    ("platform/x11/host_window-x11.cc", "#include <X11/Xlib.h>", True),
    ("app/main.cc", "#include <gtk/gtk.h>", True),
]


def run_check(path, line):
    with tempfile.TemporaryDirectory(prefix="websaver-includes-") as root:
        os.makedirs(os.path.join(root, os.path.dirname(path)))
        with open(os.path.join(root, path), "w") as f:
            f.write(line + "\n")
        return subprocess.run([CHECK, root], capture_output=True, text=True, timeout=60)


class CheckCoreIncludesTest(unittest.TestCase):
    def test_each_breach_fails_and_names_its_file(self):
        for path, line, passes in CASES:
            with self.subTest(path=path, line=line):
                result = run_check(path, line)
                if passes:
                    self.assertEqual(result.returncode, 0, result.stdout)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertIn(path, result.stdout)


if __name__ == "__main__":
    unittest.main()
