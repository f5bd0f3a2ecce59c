"""Signing in to a website for a saver, as a person does it: on the settings
dialog's "Pages & Music" tab, "Sign in…" opens the selected page in a window
of its own; the person signs in there, and the show, a new process, then
shows the page signed in. "Forget sign-ins" undoes it. Pages come from a
loopback web server whose page is red to a visitor and green once signed in.

The tests click and type on the whole display, so they run on a virtual
display of their own, without a window manager.
"""

import os
import sqlite3
import time
import unittest

import e2e
from config_dialog_test import Dialog
from content_tab_test import ContentTab, list_button, near, row_text
from saved_files import MARKER, SAVED_PREFIX, files_under, saved_files
from web_server import WebServer, html_page

RED, GREEN = (200, 30, 30), (32, 160, 64)
SAVER, OTHER_SAVER = "Web Show", "Other Show"
SIGN_IN_TITLE = "Sign in - " + SAVER
FORGET_TITLE = "Forget sign-ins"

# On the dialog's "Pages & Music" tab: the Web list's buttons below Remove,
# Up and Down.
SIGN_IN_BUTTON, FORGET_BUTTON = list_button(3), list_button(4)
# On the sign-in window, from its top left: its Close button, a point of
# the page's sign-in box, and one of the page below the box.
CLOSE_BUTTON_FROM_RIGHT = (40, 20)
SIGN_IN_BOX = (400, 120)
PAGE_BELOW_BOX_FROM_BOTTOM = (400, 60)

# Red with a sign-in box at its top; sending the form (Enter) signs in.
SIGNED_OUT = html_page("rgb(200, 30, 30)", """
    <form method='post'>
      <input name='user' autocomplete='off'
             style='position: fixed; left: 40px; top: 40px; width: 600px; height: 80px; font-size: 30px'>
    </form>""")
SIGNED_IN = html_page("rgb(32, 160, 64)")


def setUpModule():
    e2e.use_private_display(unittest.addModuleCleanup)


def settings_text(*entries):
    return e2e.ini_text({"Set": {"WebInterval": 600, "WebRandom": 0}, "Web": {entry: 1 for entry in entries}})


def wait_for(condition, what, timeout=20):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} did not happen in time")
        time.sleep(0.1)


def wait_for_colour(point, colour, what, timeout=20):
    """Waits until the screen shows `colour` at `point`."""
    shot = []

    def shows():
        shot[:] = [e2e.Screenshot(os.environ).pixel(*point)]
        return near(shot[0], colour)

    try:
        wait_for(shows, f"{what}: {colour}", timeout)
    except AssertionError as error:
        raise AssertionError(f"{error}; the screen showed {shot[0]}") from None


def cookies_kept(saver, name=SAVER):
    """The cookies the saver `name` keeps, as websites' names and values."""
    path = os.path.join(saver.env["XDG_DATA_HOME"], "websaver", name, "cookies.sqlite")
    if not os.path.exists(path):
        return []
    with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
        return db.execute("SELECT name, value FROM moz_cookies").fetchall()


class SignInTest(unittest.TestCase):
    def open_dialog(self, urls, saver=None):
        """The dialog of a new saver with `urls`, or of `saver`, on the Web
        list with its first entry selected."""
        dialog = Dialog(self, settings_text(*urls), saver=saver)
        ContentTab(dialog)
        dialog.click(row_text(0))
        return dialog

    def open_sign_in(self, dialog):
        """Clicks "Sign in…" on `dialog`; returns the window it opens."""
        dialog.click(SIGN_IN_BUTTON)
        window = e2e.wait_for_window_named(dialog.process, SIGN_IN_TITLE)
        return window, e2e.window_geometry(window)

    def sign_in(self, dialog):
        """Signs in on the page the dialog's first Web entry names, and
        closes the sign-in window."""
        window, (x, y, width, height) = self.open_sign_in(dialog)
        below_box = (x + PAGE_BELOW_BOX_FROM_BOTTOM[0], y + height - PAGE_BELOW_BOX_FROM_BOTTOM[1])
        wait_for_colour(below_box, RED, "the page to visitors")
        dialog.send("windowfocus", "--sync", str(window))
        dialog.send("mousemove", str(x + SIGN_IN_BOX[0]), str(y + SIGN_IN_BOX[1]), "click", "1")
        dialog.send("type", "--delay", "50", "someone")
        dialog.send("key", "Return")
        wait_for_colour(below_box, GREEN, "the page signed in")
        dialog.send("mousemove", str(x + width - CLOSE_BUTTON_FROM_RIGHT[0]), str(y + CLOSE_BUTTON_FROM_RIGHT[1]),
                    "click", "1")
        wait_for(lambda: not e2e.windows_named(dialog.process, SIGN_IN_TITLE), "closing the sign-in window")

    def forget(self, dialog):
        dialog.click(FORGET_BUTTON)
        question = e2e.wait_for_window_named(dialog.process, FORGET_TITLE)
        dialog.send("windowfocus", "--sync", str(question))
        dialog.send("key", "alt+f")
        wait_for(lambda: not e2e.windows_named(dialog.process, FORGET_TITLE), "answering the question")

    def cancel(self, dialog):
        dialog.keys("alt+c")
        self.assertEqual(e2e.wait_for_exit(dialog.process, timeout=15), 0)

    def assert_show_colour(self, saver, colour, program=None):
        """Runs a show of `saver` (or of its `program`) until its page shows
        `colour`, then ends it with a key."""
        show = saver.start("/s", program=program)
        window = e2e.wait_for_window(show, timeout=30)
        width, height = e2e.screen_size()
        wait_for_colour((width // 2, height // 2), colour, f"the show of {program or saver.program}")
        e2e.xdotool("windowfocus", "--sync", str(window))
        e2e.xdotool("key", "space")
        self.assertEqual(e2e.wait_for_exit(show, timeout=15), 0)

    def test_a_sign_in_holds_for_later_shows_until_forgotten(self):
        with WebServer() as server:
            url = server.signed_in_route("/board", SIGNED_IN, SIGNED_OUT)
            dialog = self.open_dialog([url])
            self.sign_in(dialog)
            self.cancel(dialog)
            self.assertEqual(cookies_kept(dialog.saver), [("session", "yes")])
            self.assert_show_colour(dialog.saver, GREEN)

            dialog = self.open_dialog([url], saver=dialog.saver)
            self.forget(dialog)
            wait_for(lambda: not cookies_kept(dialog.saver), "forgetting the cookie")
            self.cancel(dialog)
            self.assert_show_colour(dialog.saver, RED)

    def test_each_saver_keeps_its_own_sign_ins(self):
        with WebServer() as server:
            url = server.signed_in_route("/board", SIGNED_IN, SIGNED_OUT)
            dialog = self.open_dialog([url])
            other = dialog.saver.add_saver(OTHER_SAVER, settings_text(url))
            self.sign_in(dialog)
            self.cancel(dialog)
            self.assert_show_colour(dialog.saver, RED, program=other)
            self.assert_show_colour(dialog.saver, GREEN)

    def test_a_login_window_a_page_opens_works_and_answers_its_opener(self):
        with WebServer() as server:
            # As a site's login through another site goes: a click opens the
            # other site's page in a window of its own, which tells the page
            # that opened it, and closes.
            server.page("/login-window", html_page("rgb(40, 70, 200)", "", """
                onload = () => { opener.postMessage('signed in', '*'); setTimeout(close, 300); }"""))
            url = server.page("/start", html_page("rgb(200, 30, 30)", """
                <div style='position: fixed; left: 0; top: 0; width: 100%; height: 100%'
                     onclick="open('/login-window', 'login', 'width=400,height=300')"></div>""", """
                onmessage = (message) => { document.body.style.background = 'rgb(32, 160, 64)'; };"""))
            dialog = self.open_dialog([url])
            window, (x, y, width, height) = self.open_sign_in(dialog)
            page = (x + width // 2, y + height - 60)
            wait_for_colour(page, RED, "the page")
            dialog.send("mousemove", str(page[0]), str(page[1]), "click", "1")
            self.assertTrue(server.wait_for_path("/login-window"), server.paths())
            wait_for_colour(page, GREEN, "the answer of the login window")
            wait_for(lambda: len(e2e.visible_windows(dialog.process)) == 2, "the login window to close itself")

    def test_nothing_a_page_offers_in_the_sign_in_window_is_saved_and_the_dialog_closes_it(self):
        with WebServer() as server:
            server.route("/file", MARKER, "text/plain",
                         headers=(("Content-Disposition", f'attachment; filename="{SAVED_PREFIX}file.txt"'),))
            server.route("/clicked", "", "text/plain")
            # Saves as soon as it has loaded, by a link a script clicks, as a
            # person's click on it would.
            url = server.page("/offers", html_page("rgb(200, 30, 30)", f"""
                <a id='attachment' href='/file'>attachment</a>
                <a id='named' href='/file?named' download='{SAVED_PREFIX}named.txt'>named</a>""", """
                onload = () => {
                  document.getElementById('attachment').click();
                  setTimeout(() => { document.getElementById('named').click(); fetch('/clicked'); }, 300);
                }"""))
            dialog = self.open_dialog([url])
            window, (x, y, width, height) = self.open_sign_in(dialog)
            self.assertTrue(server.wait_for_path("/clicked"), server.paths())
            self.assertTrue(server.wait_for_path("/file"), server.paths())
            wait_for_colour((x + width // 2, y + height - 60), RED, "the page, still there")
            self.assertEqual(saved_files(dialog.saver.root), [],
                             f"all files: {sorted(files_under(dialog.saver.root))}")
            self.cancel(dialog)


if __name__ == "__main__":
    unittest.main()
