"""Pages shown once they are ready (WebPreload), driven from outside on a
display of its own: what reaches the screen frame by frame (the centre of
the screen read back from the X server across page changes), what the page
taken off screen still does (from the test web server's log), and where the
keys go."""

import os
import subprocess
import unittest

from web_server import WebServer, html_page
from web_show_test import BLUE, GREEN, RED, ShowTestCase, css, near

# What a page draws while its content is still to come.
LOADING_GREY = (128, 128, 128)


class CentreTrace:
    """Every colour the centre of the screen of `display` shows, frame by
    frame, read back from the X server by the benchmarks' tracer
    (bench/centre_trace.cc) from now until stop()."""

    def __init__(self, display):
        tool = os.environ.get("WEBSAVER_CENTRE_TRACE")
        if not tool or not os.access(tool, os.X_OK):
            raise RuntimeError("WEBSAVER_CENTRE_TRACE must name the built centre_trace tool")
        self.process = subprocess.Popen([tool], env=display.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)

    def stop(self):
        """The colours seen, in order, each as (milliseconds, (r, g, b)), and
        how many times the screen was read."""
        out, err = self.process.communicate(timeout=30)
        lines = out.split("\n")
        reads = [line for line in lines if line.startswith("reads=")]
        if self.process.returncode != 0 or not reads:
            raise AssertionError(f"the centre trace failed ({self.process.returncode}): {err}")
        changes = []
        for line in lines:
            if line and not line.startswith("reads="):
                when, colour = line.split()
                changes.append((float(when), tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))))
        return changes, int(reads[0].split()[0].partition("=")[2])


class ReadyPagesTest(ShowTestCase):
    """Pages shown once ready (WebPreload): the next page loads out of sight
    and takes the place of the one on screen in one frame."""

    PAGES = (("/red", RED), ("/green", GREEN), ("/blue", BLUE))

    @staticmethod
    def scripted_page(colour):
        """A page that shows grey while it loads, and its colour once its
        script has drawn it, a second and a half after the page loaded."""
        return html_page(css(LOADING_GREY), "", f"""
            onload = () => setTimeout(() => document.body.style.background = '{css(colour)}', 1500)""")

    def test_only_the_pages_final_colours_are_ever_on_screen(self):
        finals = [colour for _, colour in self.PAGES]
        for preload in (0, 1):
            with self.subTest(WebPreload=preload), WebServer() as server:
                urls = [server.page(path, self.scripted_page(colour)) for path, colour in self.PAGES]
                # The pointer away from the centre, before the show, which a
                # move would end.
                self.display.xdotool("mousemove", "0", "0")
                with self.show(urls, WebRandom=0, WebInterval=3, WebMaxInterval=15, WebPreload=preload):
                    trace = CentreTrace(self.display)
                    # Six pages asked for: five changes on screen at least.
                    server.wait_for_pages(7, timeout=60)
                    changes, reads = trace.stop()
                self.assertGreater(reads, 1000)
                colours = [colour for _, colour in changes]
                first_final = next((i for i, c in enumerate(colours) if any(near(c, f) for f in finals)), None)
                self.assertIsNotNone(first_final, f"no page showed: {changes}")
                shown = colours[first_final:]
                # Each change from one page's colour to another's.
                changes_of_page = sum(1 for a, b in zip(shown, shown[1:])
                                      if any(near(a, f) for f in finals) and any(near(b, f) for f in finals)
                                      and not near(a, b))
                greys = sum(1 for a, b in zip(shown, shown[1:]) if near(b, LOADING_GREY) and not near(a, b))
                if preload:
                    strangers = [(when, c) for when, c in changes[first_final:]
                                 if not any(near(c, f) for f in finals)]
                    self.assertEqual(strangers, [], f"colours other than the pages' on screen: {changes}")
                    self.assertGreaterEqual(changes_of_page, 4, changes)
                else:
                    # Today's rotation: every page's loading state shows.
                    self.assertGreaterEqual(greys, 4, changes)

    def test_the_page_taken_off_screen_runs_no_more(self):
        with WebServer() as server:
            server.route("/poll", "", "text/plain")
            polling = server.page("/polling", html_page(css(RED), "", "setInterval(() => fetch('/poll'), 100)"))
            # The page after the next one answers slowly: the page before it
            # would have all that time to go on out of sight.
            second = server.page("/second", html_page(css(GREEN)))
            slow = server.page("/slow", html_page(css(BLUE)), delay=1.5)
            with self.show([polling, second, slow], WebRandom=0, WebInterval=2, WebPreload=1):
                self.assertTrue(server.wait_for_path("/polling", count=2, timeout=40), server.paths())
            requests = server.requests()
        # The page that polls was put on screen when the second was asked
        # for, and taken off when the slow one was asked for; it is asked
        # for again out of sight one change later.
        shown = next(when for when, path in requests if path == "/second")
        taken_off = next(when for when, path in requests if path == "/slow")
        again = [when for when, path in requests if path == "/polling"][1]
        polls = [when for when, path in requests if path == "/poll"]
        self.assertTrue(any(shown < when < taken_off for when in polls), f"the page never polled: {requests}")
        late = [round(when - taken_off, 2) for when in polls if taken_off + 0.3 < when < again]
        self.assertEqual(late, [], f"polls after the page was taken off screen: {requests}")


    def test_the_page_put_on_screen_has_the_keys(self):
        with WebServer() as server:
            script = "addEventListener('keydown', () => fetch('/key' + location.pathname), true)"
            server.route("/key/one", "", "text/plain")
            server.route("/key/two", "", "text/plain")
            one = server.page("/one", html_page(css(RED), "", script))
            two = server.page("/two", html_page(css(GREEN), "", script))
            # Keys but Escape go to the page.
            with self.show([one, two], WebRandom=0, WebInterval=3, WebPreload=1, OnlyEscKeyExit=1) as show:
                # The first page asked for again: the second is on screen.
                self.assertTrue(server.wait_for_path("/one", count=2, timeout=40), server.paths())
                show.press_key("a")
                self.assertTrue(server.wait_for_path("/key/two", timeout=10), server.paths())
            self.assertNotIn("/key/one", server.paths())


if __name__ == "__main__":
    unittest.main()
