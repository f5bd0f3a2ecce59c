"""Pages shown once they are ready (WebPreload), driven from outside on a
display of its own: what reaches the screen frame by frame (the centre of
the screen read back from the X server every 2 ms across page changes), what the page
taken off screen still does (from the test web server's log), and where the
keys go."""

import contextlib
import os
import re
import subprocess
import unittest

import e2e
from web_server import WebServer, html_page
from web_show_test import BLUE, GREEN, RED, ShowTestCase, css, near, settings_text

# What a page draws while its content is still to come.
LOADING_GREY = (128, 128, 128)


@contextlib.contextmanager
def traced_show(display, entries, **settings):
    """A show of `entries` on `display`, started by the benchmarks' probe
    (bench/first_paint_probe.cc), which reads the centre of the screen back
    from the X server from the first time it shows the loading grey. Yields
    a function that ends the show and returns every colour the centre
    showed from then on, in order, each as (time, (r, g, b)), or (time,
    None) for a read whose pixels differed."""
    probe = os.environ.get("WEBSAVER_FIRST_PAINT_PROBE")
    if not probe or not os.access(probe, os.X_OK):
        raise RuntimeError("WEBSAVER_FIRST_PAINT_PROBE must name the built first_paint_probe tool")
    saver = e2e.Saver(settings=settings_text(entries, settings))
    saver.env["DISPLAY"] = display.name
    grey = "".join(f"{channel:02X}" for channel in LOADING_GREY)
    # The probe reads until its standard input closes.
    process = subprocess.Popen([probe, "--color", grey, "--tolerance", "8", "--timeout", "60", "--trace", "--",
                                saver.program, "/s"], env=saver.env, cwd=saver.root, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    saver.processes.append(process)

    def stop():
        out, err = process.communicate(timeout=30)
        if process.returncode != 0:
            raise AssertionError(f"the probe failed ({process.returncode}): {err[-2000:]}")
        changes = []
        for line in out.splitlines():
            match = re.match(r"at=([0-9.]+) color=(\S+)$", line)
            if match:
                colour = match[2]
                changes.append((float(match[1]), None if colour == "mixed" else
                                tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))))
        return changes

    try:
        yield stop
    finally:
        saver.close()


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

        def is_final(colour):
            return colour is not None and any(near(colour, final) for final in finals)

        for preload in (0, 1):
            with self.subTest(WebPreload=preload), WebServer() as server:
                urls = [server.page(path, self.scripted_page(colour)) for path, colour in self.PAGES]
                # The pointer away from the centre, before the show, which a
                # move would end.
                self.display.xdotool("mousemove", "0", "0")
                with traced_show(self.display, urls, WebRandom=0, WebInterval=3, WebMaxInterval=15,
                                 WebPreload=preload) as stop:
                    # Six pages asked for: five changes on screen at least.
                    server.wait_for_pages(7, timeout=60)
                    changes = stop()
                colours = [colour for _, colour in changes]
                first_final = next((i for i, c in enumerate(colours) if is_final(c)), None)
                self.assertIsNotNone(first_final, f"no page showed: {changes}")
                shown = colours[first_final:]
                # Each change from one page's colour to another's.
                changes_of_page = sum(1 for a, b in zip(shown, shown[1:])
                                      if is_final(a) and is_final(b) and not near(a, b))
                greys = sum(1 for a, b in zip(shown, shown[1:])
                            if b is not None and near(b, LOADING_GREY) and (a is None or not near(a, b)))
                if preload:
                    strangers = [(when, c) for when, c in changes[first_final:] if not is_final(c)]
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
