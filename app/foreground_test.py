"""After a show, the window that was in front when it started is in front
again, on a display with a window manager."""

import subprocess
import time
import unittest

import e2e


class ForegroundTest(unittest.TestCase):
    def setUp(self):
        self.display = e2e.PrivateDisplay()
        self.addCleanup(self.display.close)
        self.saver = e2e.Saver()
        self.saver.env["DISPLAY"] = self.display.name
        self.addCleanup(self.saver.close)
        self.clients = []
        self.addCleanup(self.close_clients)

    def close_clients(self):
        for client in self.clients:
            client.kill()
            client.wait()

    def open_window(self, name):
        client = subprocess.Popen(["xmessage", "-name", name, name], env=self.display.env)
        self.clients.append(client)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            found = self.display.xdotool("search", "--onlyvisible", "--classname", name)
            if found:
                return found.split()[0]
            time.sleep(0.1)
        raise AssertionError(f"window {name} did not appear")

    def wait_until_active(self, window):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.display.xdotool("getactivewindow") == window:
                return
            time.sleep(0.1)
        self.fail(f"window {window} is not active; {self.display.xdotool('getactivewindow')} is")

    def test_the_window_in_front_at_the_start_comes_back(self):
        before = self.open_window("before")
        during = self.open_window("during")
        self.display.xdotool("windowactivate", before)
        self.wait_until_active(before)

        show = self.saver.start("/s")
        show_window = None
        deadline = time.monotonic() + 15
        while not show_window and time.monotonic() < deadline:
            show_window = self.display.xdotool("search", "--onlyvisible", "--pid", str(show.pid))
            time.sleep(0.1)
        self.assertTrue(show_window, "the show did not appear")
        # Another window comes to the front while the show runs; it is not
        # the one to restore.
        self.display.xdotool("windowactivate", during)
        self.wait_until_active(during)

        self.display.xdotool("mousemove", "500", "400", "click", "1")
        self.assertEqual(e2e.wait_for_exit(show), 0)
        self.wait_until_active(before)


if __name__ == "__main__":
    unittest.main()
