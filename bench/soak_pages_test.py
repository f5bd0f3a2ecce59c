"""How bench/soak reads the screen: which page fills it, and which request
served the page, checked on a table of readings and on a real show of one of
its pages."""

import time
import unittest

import e2e
from soak_pages import MARKERS, SERIAL_SIDE, TOLERANCE, SoakPages, classify, grid, serial_colour, serial_of
from web_server import WebServer

BLACK, WHITE = (0, 0, 0), (255, 255, 255)


class ReadingTest(unittest.TestCase):
    def test_what_a_grid_of_points_shows(self):
        cases = [
            ("one page's colour everywhere", [MARKERS[3]] * 100, ("painted", 3)),
            ("a page with its box on a few points", [MARKERS[3]] * 92 + [BLACK] * 8, ("painted", 3)),
            ("a page read a little off", [tuple(c + TOLERANCE for c in MARKERS[7])] * 100, ("painted", 7)),
            ("black everywhere", [BLACK] * 100, ("blank", BLACK)),
            ("white with a corner of a page", [WHITE] * 95 + [MARKERS[0]] * 5, ("blank", WHITE)),
            ("two pages, half each", [MARKERS[1]] * 50 + [MARKERS[2]] * 50, ("mixed", None)),
            ("a page half drawn over black", [MARKERS[4]] * 80 + [BLACK] * 20, ("mixed", None)),
        ]
        for name, colours, expected in cases:
            with self.subTest(name):
                self.assertEqual(classify(colours), expected)

    def test_no_two_pages_pass_for_each_other(self):
        for number, marker in enumerate(MARKERS):
            self.assertEqual(classify([marker] * 10), ("painted", number))

    def test_a_request_number_reads_back_within_the_tolerance(self):
        for serial in (1, 2, 255, 4095, 4096 + 17):
            for offset in (-TOLERANCE + 1, 0, TOLERANCE - 1):
                with self.subTest(serial=serial, offset=offset):
                    colour = tuple(channel + offset for channel in serial_colour(serial))
                    self.assertEqual(serial_of(colour), serial % 4096)


class ShowOfAPageTest(unittest.TestCase):
    """The show of the canvas animation, whose box moves all the time."""

    def setUp(self):
        e2e.require_display()
        e2e.use_private_display(self.addCleanup)
        self.server = WebServer()
        self.addCleanup(self.server.close)
        self.pages = SoakPages(self.server)

    def test_a_page_on_screen_is_told_with_the_request_that_served_it(self):
        urls = self.pages.urls()
        saver = e2e.Saver(settings=e2e.ini_text({"Set": {"WebInterval": 60, "WebRandom": 0, "WebShowStatus": 0},
                                                 "Web": {urls[5]: 1, urls[6]: 1}}))
        self.addCleanup(saver.close)
        process = saver.start("/s")
        e2e.wait_for_window(process)
        deadline = time.monotonic() + 30
        while True:
            shot = e2e.Screenshot()
            found = classify([shot.pixel(x, y) for x, y in grid(shot.width, shot.height)])
            if found[0] == "painted" or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        self.assertEqual(found, ("painted", 5))
        served = [serial for _, serial, _ in self.pages.served()]
        self.assertEqual(serial_of(shot.pixel(SERIAL_SIDE // 2, SERIAL_SIDE // 2)), served[-1])


if __name__ == "__main__":
    unittest.main()
