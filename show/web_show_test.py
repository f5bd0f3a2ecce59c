"""The show, driven from outside on a display of its own: which pages it
loads, in what order and when (from the test web server's log), what reaches
the screen (from screenshots), and that no page can stop it or open windows
it should not. The rotation runs with pages shown as they load and with
pages shown once they are ready (WebPreload)."""

import contextlib
import itertools
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import e2e
from web_server import WebServer, html_page, unreachable_url

RED, GREEN, BLUE, YELLOW = (200, 30, 30), (32, 160, 64), (40, 70, 200), (230, 200, 20)
STATUS_BAR_HEIGHT = 19


def css(colour):
    return "rgb({}, {}, {})".format(*colour)


def settings_text(entries, settings):
    lines = ["[Set]"] + [f"{key}={value}" for key, value in settings.items()] + ["[Web]"]
    # In a key, "**" stands for "=".
    lines += [entry.replace("=", "**") + "=1" for entry in entries]
    return "\n".join(lines) + "\n"


def near(colour, expected, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class Show:
    """A running show on a PrivateDisplay."""

    def __init__(self, display, process):
        self.display = display
        self.process = process

    def windows(self):
        """The show's visible windows, but for tooltips: WebKit shows a
        page's tooltips in windows of their own."""
        out = self.display.xdotool("search", "--onlyvisible", "--pid", str(self.process.pid))
        return [window for window in out.split() if not self.is_tooltip(window)]

    def is_tooltip(self, window):
        kind = subprocess.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"], env=self.display.env,
                              capture_output=True, text=True).stdout
        return "_NET_WM_WINDOW_TYPE_TOOLTIP" in kind

    def wait_for_window(self, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            windows = self.windows()
            if windows:
                return windows[0]
            if self.process.poll() is not None:
                raise AssertionError(f"the show ended ({self.process.returncode}) without a window: "
                                     f"{self.process.stderr.read()}")
            time.sleep(0.1)
        raise AssertionError("the show's window did not appear")

    def wait_for_windows(self, count, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if len(self.windows()) >= count:
                return True
            time.sleep(0.1)
        return False

    def screenshot(self):
        return e2e.Screenshot(self.display.env)

    def wait_for_colour(self, colour, timeout=20):
        """A screenshot with `colour` in the middle of the screen; fails if
        none comes in time."""
        deadline = time.monotonic() + timeout
        while True:
            shot = self.screenshot()
            if near(shot.centre(), colour) or time.monotonic() > deadline:
                return shot
            time.sleep(0.2)

    def press_key(self, key="space"):
        window = self.wait_for_window()
        self.display.xdotool("windowactivate", window)
        self.display.xdotool("windowfocus", "--sync", window)
        self.display.xdotool("key", key)

    def click(self, x, y):
        self.display.xdotool("mousemove", str(x), str(y), "click", "1")


class ShowTestCase(unittest.TestCase):
    def setUp(self):
        # A display of the test's own: screenshots, clicks and key presses
        # meet no other test's windows.
        self.display = e2e.PrivateDisplay()
        self.addCleanup(self.display.close)

    @contextlib.contextmanager
    def show(self, entries, **settings):
        saver = e2e.Saver(settings=settings_text(entries, settings))
        saver.env["DISPLAY"] = self.display.name
        try:
            show = Show(self.display, saver.start("/s"))
            show.wait_for_window()
            yield show
        finally:
            saver.close()


class RotationTest(ShowTestCase):
    def serve_pages(self, server):
        for path, colour in (("/a", RED), ("/b", GREEN), ("/c", BLUE)):
            server.page(path, html_page(css(colour)))

    def test_list_order_continues_after_the_first_equal_entry(self):
        cases = [
            # The third entry equals the first in all but letter case, so
            # after it comes the second again, and the fourth never.
            (["http://{h}/a", "http://{h}/b?x=1", "HTTP://{h}/a", "http://{h}/c"],
             ["/a", "/b?x=1", "/a", "/b?x=1", "/a", "/b?x=1", "/a", "/b?x=1"]),
            (["http://{h}/a", "http://{h}/b", "http://{h}/c"], ["/a", "/b", "/c", "/a", "/b", "/c", "/a"]),
            (["http://{h}/a"], ["/a", "/a", "/a"]),
        ]
        for (entries, expected), preload in itertools.product(cases, (0, 1)):
            with self.subTest(entries=entries, WebPreload=preload), WebServer() as server:
                self.serve_pages(server)
                host = f"127.0.0.1:{server.port}"
                with self.show([e.format(h=host) for e in entries], WebRandom=0, WebInterval=0, WebPreload=preload):
                    pages = server.wait_for_pages(len(expected), timeout=30)
                self.assertEqual([path for _, path in pages], expected)

    def test_random_order_never_shows_the_same_entry_twice_in_a_row(self):
        cases = [(["/a", "/b"], 10), (["/a", "/b", "/c"], 20), (["/a", "/a", "/b"], 10), (["/a"], 4)]
        for (paths, count), preload in itertools.product(cases, (0, 1)):
            with self.subTest(paths=paths, WebPreload=preload), WebServer() as server:
                self.serve_pages(server)
                with self.show([server.url(p) for p in paths], WebRandom=1, WebInterval=0, WebPreload=preload):
                    order = [path for _, path in server.wait_for_pages(count, timeout=40)]
                self.assertEqual(len(order), count, order)
                self.assertEqual(set(order), set(paths), order)
                if len(set(paths)) > 1:
                    repeats = [i for i in range(1, count) if order[i] == order[i - 1]]
                    self.assertEqual(repeats, [], order)
                if len(set(paths)) > 2:
                    # A random order keeps to the list's cycle 19 times in a
                    # row once in half a million runs.
                    cycle = [paths[(paths.index(order[0]) + i) % len(paths)] for i in range(count)]
                    self.assertNotEqual(order, cycle)

    def test_a_page_stays_its_interval_after_loading_or_its_longest_load(self):
        # Each case: the page, the settings, and the expected time from one
        # request to the next, with pages shown as they load and with pages
        # shown once ready. The show counts in tenths of a second and starts
        # the next page on the tick after the time is up. Shown once ready,
        # the next page is asked for when a page goes on screen, and loads
        # while that one's time runs.
        cases = [
            ("done at once", {}, dict(WebInterval=1), 1.1, 1.1),
            ("done at once", {}, dict(WebInterval=2), 2.1, 2.1),
            ("done after a second", dict(delay=1.0), dict(WebInterval=1), 2.1, 1.1),
            ("done after two seconds", dict(delay=2.0), dict(WebInterval=1), 3.1, 2.1),
            ("done at once, longest load shorter", {}, dict(WebInterval=3, WebMaxInterval=1), 3.1, 3.1),
            ("never done", dict(never_finish=True), dict(WebInterval=3, WebMaxInterval=2), 2.1, 3.1),
        ]
        for (name, page, settings, gap_as_loading, gap_when_ready), preload in itertools.product(cases, (0, 1)):
            gap = gap_when_ready if preload else gap_as_loading
            with self.subTest(page=name, WebPreload=preload, **settings), WebServer() as server:
                url = server.page("/page", html_page(css(GREEN)), **page)
                with self.show([url], **{"WebRandom": 0, "WebMaxInterval": 15, "WebPreload": preload, **settings}):
                    times = [when for when, _ in server.wait_for_pages(4, timeout=4 * gap + 20)]
                self.assertEqual(len(times), 4)
                gaps = [round(b - a, 2) for a, b in zip(times, times[1:])]
                # The first page may take longer to show, while the browser
                # starts; it may not take less. Shown once ready, the first
                # gap is the first page's load instead.
                if not preload:
                    self.assertGreater(gaps[0], gap - 0.6, f"gaps {gaps}")
                for measured in gaps[1:]:
                    self.assertAlmostEqual(measured, gap, delta=0.6, msg=f"gaps {gaps}")


class PageSettingsTest(ShowTestCase):
    def test_scripts_and_images_run_and_load_only_when_switched_on(self):
        cases = [
            (dict(WebScript=1), "/from-script", True),
            (dict(WebScript=0), "/from-script", False),
            (dict(WebImage=1), "/image.png", True),
            (dict(WebImage=0), "/image.png", False),
        ]
        for settings, path, requested in cases:
            with self.subTest(**settings), WebServer() as server:
                server.image("/image.png")
                server.route("/style.css", "body { color: white }", "text/css")
                server.route("/from-script", "", "text/plain")
                url = server.page("/page", html_page(
                    css(BLUE), "<img src='/image.png'><link rel='stylesheet' href='/style.css'>",
                    "fetch('/from-script')"))
                with self.show([url], WebInterval=30, **settings):
                    # The stylesheet comes whatever the settings: the page is
                    # being read.
                    self.assertTrue(server.wait_for_path("/style.css", timeout=20), server.paths())
                    self.assertEqual(server.wait_for_path(path, timeout=10 if requested else 2), requested,
                                     server.paths())

    def test_offline_loads_nothing_from_the_network_but_local_pages_show(self):
        folder = tempfile.mkdtemp(prefix="websaver-pages-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        cases = [(1, "file"), (1, "data"), (0, "file")]
        for offline, kind in cases:
            with self.subTest(WebOffline=offline, page=kind), WebServer() as server:
                server.image("/image.png")
                online = server.page("/online", html_page(css(RED)))
                body = html_page(css(YELLOW), f"<img src='{server.url('/image.png')}'>")
                if kind == "file":
                    local = os.path.join(folder, "local page.html")
                    with open(local, "w", encoding="utf-8") as f:
                        f.write(body)
                else:
                    local = "data:text/html," + body.replace("'", '"').replace("#", "%23")
                with self.show([online, local], WebRandom=0, WebInterval=2, WebMaxInterval=2,
                               WebOffline=offline) as show:
                    shot = show.wait_for_colour(YELLOW)
                    self.assertTrue(near(shot.centre(), YELLOW), f"the local page is not shown: {shot.centre()}")
                    if offline:
                        time.sleep(1)
                        self.assertEqual(server.paths(), [])
                    else:
                        self.assertTrue(server.wait_for_path("/online", timeout=10), server.paths())
                        self.assertTrue(server.wait_for_path("/image.png", timeout=10), server.paths())

    def test_the_page_fills_the_screen_above_the_status_bar(self):
        link_box = "position: fixed; left: 40%; top: 40%; width: 20%; height: 20%"
        for status in (1, 0):
            with self.subTest(WebShowStatus=status), WebServer() as server:
                url = server.page("/page", html_page(
                    css(GREEN), f"<a href='http://127.0.0.1:9/elsewhere' style='{link_box}'></a>"))
                # The mouse away from the link until the status bar was seen.
                self.display.xdotool("mousemove", "5", "5")
                with self.show([url], WebInterval=30, WebShowStatus=status, ShowCursor=1) as show:
                    shot = show.wait_for_colour(GREEN)
                    self.assertTrue(near(shot.centre(), GREEN), f"the page is not shown: {shot.centre()}")
                    bottom = shot.height - 1
                    if not status:
                        for y in (bottom - STATUS_BAR_HEIGHT, bottom):
                            self.assertTrue(all(near(p, GREEN) for p in shot.row(y)), f"row {y}")
                        continue
                    self.assertTrue(all(near(p, GREEN) for p in shot.row(bottom - STATUS_BAR_HEIGHT)))
                    for y in range(bottom - STATUS_BAR_HEIGHT + 1, bottom + 1):
                        self.assertFalse(any(near(p, GREEN) for p in shot.row(y)), f"row {y}")
                    # The bar shows the title; over the link, the link's
                    # address instead.
                    title_bar = self.status_bar(shot)
                    self.assertGreater(len(set(title_bar)), 1, "the status bar shows nothing")
                    self.display.xdotool("mousemove", str(shot.width // 2), str(shot.height // 2))
                    deadline = time.monotonic() + 5
                    while self.status_bar(show.screenshot()) == title_bar and time.monotonic() < deadline:
                        time.sleep(0.2)
                    self.assertNotEqual(self.status_bar(show.screenshot()), title_bar,
                                        "the status bar did not change over the link")

    @staticmethod
    def status_bar(shot):
        return [shot.pixel(x, y) for y in range(shot.height - STATUS_BAR_HEIGHT, shot.height)
                for x in range(0, shot.width // 2, 2)]


class PopUpTest(ShowTestCase):
    COVER = "position: fixed; left: 0; top: 0; width: 100%; height: 100%; display: block"

    def test_a_new_window_opens_only_when_pop_ups_are_allowed(self):
        link = f"<a href='/target' target='_blank' style='{self.COVER}'>new window</a>"
        button = f"<div onclick=\"window.open('/target')\" style='{self.COVER}'>new window</div>"
        # A click on the label asks for a file chooser; closing it unanswered
        # cancels the choice, which the page reports.
        chooser = (f"<label for='file' style='{self.COVER}'>choose a file</label><input type='file' id='file'>"
                   "<script>file.oncancel = () => fetch('/chooser-closed')</script>")
        # Each case: the page, WebStopPopup, whether a window of its own opens,
        # and what the page then requests.
        cases = [
            ("link to a new window", link, 1, False, None),
            ("link to a new window", link, 0, True, "/target"),
            ("script opening a window on a click", button, 1, False, None),
            ("script opening a window on a click", button, 0, True, "/target"),
            ("file chooser", chooser, 0, False, "/chooser-closed"),
        ]
        for name, body, stop, opens, request in cases:
            with self.subTest(page=name, WebStopPopup=stop), WebServer() as server:
                for path in ("/loaded", "/chooser-closed"):
                    server.route(path, "", "text/plain")
                server.page("/target", html_page(css(RED)))
                url = server.page("/page", html_page(css(BLUE), body, "onload = () => fetch('/loaded')"))
                # The mouse is left to the page, so the click reaches it.
                with self.show([url], WebInterval=60, WebStopPopup=stop, ShowCursor=1) as show:
                    self.assertTrue(server.wait_for_path("/loaded", timeout=20), server.paths())
                    time.sleep(0.5)
                    show.click(400, 300)
                    if request:
                        self.assertTrue(server.wait_for_path(request, timeout=10), server.paths())
                    if opens:
                        self.assertTrue(show.wait_for_windows(2), show.windows())
                    else:
                        self.assertFalse(show.wait_for_windows(2, timeout=3), show.windows())
                        self.assertNotIn("/target", server.paths())
                    self.assertIsNone(show.process.poll(), "a click with the mouse left to the page ended the show")


class BadPageTest(ShowTestCase):
    def test_no_page_stops_the_rotation_or_opens_a_window(self):
        def page(body="", script=""):
            return lambda server: server.page("/bad", html_page(css(RED), body, script))

        # Each case: what the show is given, and extra settings.
        cases = [
            ("unreachable host", lambda server: unreachable_url(), {}),
            ("certificate no one vouches for", lambda server: server.tls_error_url(), {}),
            ("page that never finishes", lambda server: server.never_finish("/bad"), {}),
            ("not an address at all", lambda server: "not an address at all", {}),
            ("script spinning while the page loads", page(script="while (true) {}"), {}),
            ("script spinning once the page loaded",
             page(script="onload = () => setTimeout(() => { while (true) {} }, 0)"), {}),
            ("alert in a loop", page(script="for (;;) alert('again')"), {}),
            ("window.open in a loop", page(script="for (;;) window.open('/bad')"), {}),
            ("window.open in a loop, pop-ups allowed", page(script="for (;;) window.open('/bad')"),
             dict(WebStopPopup=0)),
            ("asks before it is left",
             page(script="onbeforeunload = e => { e.preventDefault(); return e.returnValue = 'stay' }"), {}),
            ("asks for a password", lambda server: server.page(
                "/bad", html_page(css(RED)), status=401, headers=(("WWW-Authenticate", 'Basic realm="x"'),)), {}),
            ("asks for permissions", page(script="""
                try { navigator.geolocation.getCurrentPosition(() => {}, () => {}) } catch (e) {}
                try { Notification.requestPermission() } catch (e) {}
                try { navigator.mediaDevices.getUserMedia({video: true}).catch(() => {}) } catch (e) {}"""), {}),
        ]
        for (name, bad, settings), preload in itertools.product(cases, (0, 1)):
            with self.subTest(page=name, WebPreload=preload), WebServer() as server:
                good = server.page("/good", html_page(css(GREEN)))
                entries = [good, bad(server)]
                with self.show(entries, WebRandom=0, WebInterval=0, WebMaxInterval=2, WebPreload=preload,
                               **settings) as show:
                    most_windows = []
                    deadline = time.monotonic() + 30
                    while time.monotonic() < deadline and len(server.times_of("/good")) < 3:
                        most_windows = max(most_windows, show.windows(), key=len)
                        time.sleep(0.2)
                    self.assertGreaterEqual(len(server.times_of("/good")), 3,
                                            f"the rotation stopped: {server.paths()}")
                    self.assertEqual(len(most_windows), 1, most_windows)
                    show.press_key()
                    self.assertEqual(e2e.wait_for_exit(show.process), 0)

    def test_page_dialogs_are_closed_at_once(self):
        with WebServer() as server:
            for after in ("alert", "confirm", "prompt"):
                server.route(f"/after/{after}", "", "text/plain")
            url = server.page("/page", html_page(css(YELLOW), "", """
                alert('a'); fetch('/after/alert');
                confirm('c'); fetch('/after/confirm');
                prompt('p', 'x'); fetch('/after/prompt');"""))
            with self.show([url], WebInterval=30) as show:
                for after in ("alert", "confirm", "prompt"):
                    self.assertTrue(server.wait_for_path(f"/after/{after}", timeout=20),
                                    f"the page still waits on its {after}: {server.paths()}")
                shot = show.wait_for_colour(YELLOW, timeout=5)
                self.assertTrue(near(shot.centre(), YELLOW), f"something covers the page: {shot.centre()}")
                self.assertEqual(len(show.windows()), 1, show.windows())


if __name__ == "__main__":
    unittest.main()
