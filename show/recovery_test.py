"""A page's process that ends or stops answering, driven from outside on a
display of the test's own: the show's web process killed (SIGKILL) while a
page is shown and while it loads, a page whose process is killed again at
once, a page that leaks memory until its limit, a page whose script never
returns. What the show asks for again is read from the loopback web server's
log, what it shows from screenshots."""

import threading
import time
import unittest

from process_tree import kill_web_processes, web_processes
from web_server import Route, WebServer, html_page
from web_show_test import BLUE, GREEN, RED, ShowTestCase, css, near

# The longest a page may be away after its process was killed.
RECOVERY_SECONDS = 2.0


def changing_page(first, later, first_delay=0.0):
    """What a page answers: `first` (a colour) to its first request, after
    `first_delay` seconds, and `later` at once to every other; so that a
    page on screen after the second request is not a frame left over."""
    requests = []

    def respond(request):
        requests.append(request)
        if len(requests) == 1:
            return Route(html_page(css(first)).encode(), "text/html; charset=utf-8", delay=first_delay)
        return Route(html_page(css(later)).encode(), "text/html; charset=utf-8")

    return respond


class RecoveryTest(ShowTestCase):
    def wait_for_colour_since(self, show, colour, since, timeout=20):
        """Seconds from `since` until `colour` was on screen; fails if it
        does not come."""
        shot = show.wait_for_colour(colour, timeout=timeout)
        self.assertTrue(near(shot.centre(), colour), f"{colour} is not shown: {shot.centre()}")
        return time.monotonic() - since

    def colours_until(self, show, colour, timeout=20):
        """The colours in the middle of the screen, one a screenshot, until
        `colour` is there; fails if it does not come."""
        seen, deadline = [], time.monotonic() + timeout
        while not seen or not near(seen[-1], colour):
            self.assertLess(time.monotonic(), deadline, f"{colour} is not shown, only {seen[-5:]}")
            seen.append(show.screenshot().centre())
        return seen

    def test_a_killed_page_process_comes_back_at_once(self):
        # Each case: WebPreload; the entries, "page" being the one that
        # answers red first and green after, "other" a blue one; how long
        # the page's first answer is held back, so that a load is under
        # way; WebInterval; and whether blue, the page out of sight, must
        # never show through before the page comes back.
        cases = [
            ("while the page is shown", 0, ["page"], 0.0, 600, False),
            ("while the page loads", 0, ["page"], 5.0, 600, False),
            ("while the page is shown and the next loads out of sight", 1, ["page", "other"], 0.0, 600, True),
            ("while the first page loads out of sight", 1, ["page", "other"], 5.0, 600, True),
            ("while the next page loads out of sight", 1, ["other", "page"], 5.0, 1, False),
        ]
        for moment, preload, order, delay, interval, out_of_sight_hidden in cases:
            with self.subTest(moment, WebPreload=preload), WebServer() as server:
                urls = {"page": server.answer("/page", changing_page(RED, GREEN, delay)),
                        "other": server.page("/other", html_page(css(BLUE)))}
                with self.show([urls[name] for name in order], WebRandom=0, WebInterval=interval,
                               WebMaxInterval=600, WebPreload=preload) as show:
                    if delay:
                        self.assertTrue(server.wait_for_path("/page"), server.paths())
                    else:
                        show.wait_for_colour(RED)
                        if preload:
                            self.assertTrue(server.wait_for_path("/other"), server.paths())
                    killed_at = kill_web_processes(show.process.pid)
                    self.assertTrue(server.wait_for_path("/page", count=2, timeout=20),
                                    f"the page was not asked for again: {server.paths()}")
                    asked_after = server.times_of("/page")[1] - killed_at
                    seen = self.colours_until(show, GREEN)
                    shown_after = time.monotonic() - killed_at
                    self.assertLess(asked_after, RECOVERY_SECONDS)
                    # The screenshot itself takes a moment.
                    self.assertLess(shown_after, RECOVERY_SECONDS + 0.5)
                    if out_of_sight_hidden:
                        self.assertFalse([colour for colour in seen if near(colour, BLUE)],
                                         f"the page out of sight showed through: {seen}")
                    self.assertIsNone(show.process.poll(), "the show ended")

    def test_a_page_whose_process_is_killed_again_at_once_is_skipped(self):
        # With WebPreload the page is given up out of sight, as it loads.
        for preload in (0, 1):
            with self.subTest(WebPreload=preload), WebServer() as server:
                bad = server.page("/bad", html_page(css(RED)))
                good = server.page("/good", html_page(css(GREEN)))
                after = server.page("/after", html_page(css(BLUE)))
                with self.show([bad, good, after], WebRandom=0, WebInterval=3, WebMaxInterval=600,
                               WebPreload=preload) as show:
                    killer = threading.Thread(target=self.kill_on_request, args=(server, show, "/bad", 2),
                                              daemon=True)
                    killer.start()
                    self.wait_for_colour_since(show, GREEN, time.monotonic(), timeout=30)
                    self.wait_for_colour_since(show, BLUE, time.monotonic(), timeout=30)
                    killer.join(timeout=30)
                    self.assertEqual(server.page_order()[:4], ["/bad", "/bad", "/good", "/after"])
                    # The next round tries it again.
                    self.assertTrue(server.wait_for_path("/bad", count=3, timeout=30), server.paths())
                    self.assertIsNone(show.process.poll(), "the show ended")

    @staticmethod
    def kill_on_request(server, show, path, times):
        for count in range(1, times + 1):
            if not server.wait_for_path(path, count=count, timeout=30):
                return
            kill_web_processes(show.process.pid)

    def test_a_page_that_leaks_memory_to_its_limit_does_not_stop_the_show(self):
        with WebServer() as server:
            # Some 200 MB a second, each byte written so that it is really
            # taken.
            leak = server.page("/leak", html_page(css(RED), "", """
                const kept = [];
                setInterval(() => kept.push(new Uint8Array(20 << 20).fill(1)), 100);"""))
            good = server.page("/good", html_page(css(GREEN)))
            with self.show([leak, good], WebRandom=0, WebInterval=600, WebMaxInterval=600,
                           WebMemoryLimit=300) as show:
                self.assert_comes_back_then_gives_way(server, show, "/leak", ["/leak", "/leak", "/good"])

    def test_a_page_that_stops_answering_while_shown_comes_back_then_is_skipped(self):
        # With WebPreload the next page is asked for out of sight as soon as
        # the stuck one is on screen, and put in its place once it is given
        # up there.
        for preload, order in ((0, ["/stuck", "/stuck", "/good"]), (1, ["/stuck", "/good", "/stuck"])):
            with self.subTest(WebPreload=preload), WebServer() as server:
                stuck = server.page("/stuck", html_page(css(RED), "", """
                    onload = () => setTimeout(() => { for (;;) {} }, 500);"""))
                good = server.page("/good", html_page(css(GREEN)))
                with self.show([stuck, good], WebRandom=0, WebInterval=600, WebMaxInterval=600,
                               WebPreload=preload) as show:
                    self.assert_comes_back_then_gives_way(server, show, "/stuck", order)

    def assert_comes_back_then_gives_way(self, server, show, path, order):
        """The page at `path` is asked for again once its process ended,
        then the show goes on: the next page, green, is on screen, and the
        pages asked for until then were `order`."""
        self.assertTrue(server.wait_for_path(path, count=2, timeout=60), server.paths())
        self.wait_for_colour_since(show, GREEN, time.monotonic(), timeout=60)
        # Only the page's being given up moves the show on from it.
        self.assertEqual(server.page_order()[:len(order)], order)
        self.assertIsNone(show.process.poll(), "the show ended")


class NoPileUpTest(ShowTestCase):
    def test_pages_of_other_sites_leave_no_processes_behind(self):
        # With pages loaded out of sight too: the second view holds no more.
        for preload in (0, 1):
            with self.subTest(WebPreload=preload), WebServer() as server:
                # Two sites on the same server: the loopback address and its
                # name.
                first = server.page("/a", html_page(css(RED)))
                second = server.page("/b", html_page(css(GREEN))).replace("127.0.0.1", "localhost")
                with self.show([first, second], WebRandom=0, WebInterval=0, WebMaxInterval=5,
                               WebPreload=preload) as show:
                    self.assertEqual(len(server.wait_for_pages(6, timeout=30)), 6, server.paths())
                    # The most processes over the next pages, and over the
                    # many after them.
                    settled = most = 0
                    while len(server.page_requests()) < 40 and show.process.poll() is None:
                        count = len(web_processes(show.process.pid))
                        if len(server.page_requests()) < 12:
                            settled = max(settled, count)
                        most = max(most, count)
                        time.sleep(0.1)
                    self.assertGreaterEqual(len(server.page_requests()), 40, server.paths())
                    # A process may be started ahead for the next page;
                    # nothing grows with the pages shown.
                    self.assertLessEqual(most, settled + 1, f"{settled} processes grew to {most}")

if __name__ == "__main__":
    unittest.main()
