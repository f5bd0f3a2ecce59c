"""What a page may not do to the machine the show runs on: save a file, or
cover the desktop with windows. The program is driven from outside on a
display of the test's own, with pages from a loopback web server."""

import os
import time
import unittest

import e2e
from process_tree import web_processes
from saved_files import MARKER, SAVED_PREFIX, files_under, saved_files
from web_server import WebServer, html_page
from web_show_test import ShowTestCase

GREEN = "rgb(32, 160, 64)"


def saving_page(name, href):
    """A page that saves the file at `href` as `name` by script, as soon as
    it has loaded, and then asks for /clicked."""
    return html_page(GREEN, f"<a id='save' download='{SAVED_PREFIX}{name}'>file</a>", f"""
        onload = () => {{
          const link = document.getElementById('save');
          link.href = {href};
          link.click();
          fetch('/clicked');
        }}""")


# A page that opens a window of its own on each click, and reports which of
# the windows it opened are still open ("1") or closed ("0"), oldest first.
POPUP_OPENER = html_page("rgb(40, 70, 200)", """
    <div style='position: fixed; left: 0; top: 0; width: 100%; height: 100%'
         onclick="opened.push(window.open('/popup?' + opened.length))"></div>""", """
    const opened = [];
    let reported = '';
    setInterval(() => {
      const state = opened.map(w => w.closed ? '0' : '1').join('');
      if (state !== reported) fetch('/open?' + (reported = state));
    }, 100);
    onload = () => fetch('/loaded');""")


class DownloadTest(ShowTestCase):
    def test_nothing_a_page_offers_is_saved_and_the_rotation_goes_on(self):
        with WebServer() as server:
            server.route("/linked-file", MARKER, "text/plain")
            server.route("/clicked", "", "text/plain")
            # Each entry of the list: a page, or what a navigation to it
            # would save.
            entries = [
                server.page("/good", html_page(GREEN)),
                server.route("/attachment", MARKER, "text/plain",
                             headers=(("Content-Disposition", f'attachment; filename="{SAVED_PREFIX}attachment.txt"'),)),
                server.route("/octet-stream", MARKER, "application/octet-stream"),
                server.route("/attached-page", html_page(GREEN, MARKER),
                             headers=(("Content-Disposition", f'attachment; filename="{SAVED_PREFIX}page.html"'),)),
                server.page("/saving-link", saving_page("by-link.txt", "'/linked-file'")),
                server.page("/saving-blob", saving_page(
                    "blob.txt", f"URL.createObjectURL(new Blob(['{MARKER}'], {{type: 'text/plain'}}))")),
            ]
            with self.show(entries, WebRandom=0, WebInterval=1, WebMaxInterval=3) as show:
                # The show runs in the saver's folder, beside its home and
                # XDG folders: every place a download could be put.
                root = os.readlink(f"/proc/{show.process.pid}/cwd")
                self.assertTrue(server.wait_for_path("/clicked", count=4, timeout=90),
                                f"the saving pages were not shown twice: {server.paths()}")
                for path in ("/good", "/attachment", "/octet-stream", "/attached-page", "/saving-link",
                             "/saving-blob"):
                    self.assertGreaterEqual(server.paths().count(path), 2, f"the rotation stopped: {server.paths()}")
                self.assertIsNone(show.process.poll(), "the show ended")
                show.press_key()
                self.assertEqual(e2e.wait_for_exit(show.process), 0)
                self.assertEqual(saved_files(root), [], f"all files: {sorted(files_under(root))}")


class PopUpLimitTest(ShowTestCase):
    def test_a_page_keeps_at_most_three_windows_open_and_the_oldest_closes(self):
        with WebServer() as server:
            server.route("/open", "", "text/plain")
            server.route("/loaded", "", "text/plain")
            server.page("/popup", html_page("rgb(200, 30, 30)"))
            url = server.page("/opener", POPUP_OPENER)
            # With MousePress off, clicks reach the page and end nothing.
            with self.show([url], WebInterval=600, WebStopPopup=0, MousePress=0) as show:
                self.assertTrue(server.wait_for_path("/loaded", timeout=20), server.paths())
                processes = web_processes(show.process.pid)
                # Each case: the number of windows opened so far, and which
                # of them are still open, oldest first.
                for opened, expected in ((1, "1"), (2, "11"), (3, "111"), (4, "0111"), (5, "00111")):
                    show.click(400, 300)
                    self.assertTrue(server.wait_for_path(f"/popup?{opened - 1}", timeout=20),
                                    f"window {opened} did not open: {server.paths()}")
                    self.assertTrue(server.wait_for_path(f"/open?{expected}", timeout=20),
                                    f"after {opened} windows: {server.paths()}")
                    self.assertTrue(self.wait_for_window_count(show, 1 + expected.count("1")),
                                    f"after {opened} windows: {show.windows()}")
                # The windows' pages run in their opener's process.
                self.assertLessEqual(len(web_processes(show.process.pid)), len(processes))
                self.assertIsNone(show.process.poll(), "the show ended")

    @staticmethod
    def wait_for_window_count(show, count, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if len(show.windows()) == count:
                return True
            time.sleep(0.1)
        return False


if __name__ == "__main__":
    unittest.main()
