"""Finding what a browser saved to disk: everything a test's pages offer for
saving holds MARKER and has a name beginning with SAVED_PREFIX, so a saved
copy is found whatever name and place it was given."""

import os

MARKER = "websaver-saved-this-7f3c9b"
SAVED_PREFIX = "saved-"


def files_under(folder):
    return {os.path.join(parent, name) for parent, _, names in os.walk(folder) for name in names}


def holds_marker(path):
    try:
        with open(path, "rb") as f:
            return MARKER.encode() in f.read()
    except OSError:
        return False


def saved_files(folder):
    """The files under `folder` that look saved from a test's page: by name,
    by WebKit's name for a download under way, or by content."""
    return sorted(path for path in files_under(folder)
                  if os.path.basename(path).startswith(SAVED_PREFIX) or ".wkdownload" in path
                  or holds_marker(path))
