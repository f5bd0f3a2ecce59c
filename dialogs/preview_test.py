"""The preview, drawn inside a host's window as a screensaver host asks for
it with /p: a small window of the test's own stands in for the host's
preview area, on a display of the test's own."""

import os
import subprocess
import time
import unittest

import e2e
from x_client import XClient

AREA_X, AREA_Y, AREA_WIDTH, AREA_HEIGHT = 100, 80, 152, 112
RED = 0xFF0000


class PreviewTest(unittest.TestCase):
    def setUp(self):
        self.display = e2e.PrivateDisplay(window_manager=False)
        self.addCleanup(self.display.close)
        self.client = XClient(self.display.name)
        self.addCleanup(self.client.close)
        self.saver = e2e.Saver(name="Night Sky")
        self.addCleanup(self.saver.close)
        self.saver.env["DISPLAY"] = self.display.name

    def start_preview(self, *args):
        return self.saver.start("/p", *args)

    def children_of(self, window):
        out = subprocess.run(["xwininfo", "-children", "-id", str(window)], env=self.display.env,
                             capture_output=True, text=True).stdout
        return [line.strip() for line in out.splitlines() if line.strip().startswith("0x")]

    def screen(self):
        return e2e.Screenshot(self.display.env)

    def wait_for_child(self, host, preview):
        deadline = time.monotonic() + 15
        while not self.children_of(host):
            self.assertIsNone(preview.poll(), "the preview ended early")
            self.assertLess(time.monotonic(), deadline, "no window appeared inside the host's")
            time.sleep(0.1)
        time.sleep(0.5)

    def test_preview_covers_the_host_window_and_ends_with_it(self):
        host = self.client.create_window(AREA_X, AREA_Y, AREA_WIDTH, AREA_HEIGHT, RED)
        preview = self.start_preview(str(host))
        self.wait_for_child(host, preview)
        children = self.children_of(host)
        self.assertEqual(len(children), 1)
        # Placed at the host's origin, reaching 10 pixels past its edges.
        self.assertIn(f"{AREA_WIDTH + 10}x{AREA_HEIGHT + 10}+0+0", children[0])

        screen = self.screen()
        area = [screen.pixel(AREA_X + x, AREA_Y + y) for x in range(AREA_WIDTH) for y in range(AREA_HEIGHT)]
        self.assertNotIn((255, 0, 0), area, "the host's red shows through")
        # The name: white, bold, at the top left; the rest black.
        name_box = [screen.pixel(AREA_X + x, AREA_Y + y) for x in range(8, 100) for y in range(12, 30)]
        self.assertIn((255, 255, 255), name_box)
        self.assertEqual(screen.pixel(AREA_X + AREA_WIDTH - 3, AREA_Y + 50), (0, 0, 0))
        e2e.screenshot("preview", env=self.display.env)

        self.client.destroy_window(host)
        self.assertEqual(e2e.wait_for_exit(preview), 0)

    def test_without_the_powered_by_text_only_the_name_shows(self):
        self.saver.write_settings(e2e.ini_text({"Set": {"HideQuorvelText": 1}}))
        host = self.client.create_window(AREA_X, AREA_Y, AREA_WIDTH, AREA_HEIGHT, RED)
        preview = self.start_preview(str(host))
        self.wait_for_child(host, preview)
        screen = self.screen()
        link_row = [screen.pixel(AREA_X + x, AREA_Y + y) for x in range(36, AREA_WIDTH) for y in range(95, 108)]
        self.assertEqual(set(link_row), {(0, 0, 0)})

        self.saver.write_settings("")
        preview.kill()
        preview.wait()
        preview = self.start_preview(str(host))
        deadline = time.monotonic() + 15
        while True:
            link_row = [self.screen().pixel(AREA_X + x, AREA_Y + y) for x in range(36, AREA_WIDTH)
                        for y in range(95, 108)]
            if set(link_row) != {(0, 0, 0)}:
                break
            self.assertLess(time.monotonic(), deadline, "the powered-by link never showed")
            time.sleep(0.2)

    def test_ids_that_name_no_usable_window_end_at_once(self):
        root = self.client.root
        # Negative numbers name windows no server hands out.
        for argument in ("99999999", str(root), hex(root), "-5", "0xFFFFFFFF"):
            with self.subTest(argument=argument):
                preview = self.start_preview(argument)
                self.assertEqual(e2e.wait_for_exit(preview), 0)

    def test_ids_that_are_not_numbers_give_a_window_of_its_own(self):
        # Decimal ids must fit 32 signed bits.
        for argument in ("4294967295", "99999999999999999999", "0x", "abc"):
            with self.subTest(argument=argument):
                preview = self.start_preview(argument)
                deadline = time.monotonic() + 15
                while not self.display.xdotool("search", "--onlyvisible", "--name", "^OtherPreviewForm$"):
                    self.assertIsNone(preview.poll(), "the preview ended")
                    self.assertLess(time.monotonic(), deadline, "no preview window")
                    time.sleep(0.1)
                preview.kill()
                preview.wait()


if __name__ == "__main__":
    unittest.main()
