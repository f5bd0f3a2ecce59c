"""Settings files made on Windows, played by the real program: their file
entries name drive letters and backslashes, which the show resolves by the
name after them beside the program; and folders of shortcuts play in the
shortcuts' name order, whatever order the file system keeps them in.

Each test has a display of its own, since it ends the show with a key."""

import array
import os
import shutil
import time
import unittest

import e2e
from pulse_server import PulseServer, Recording
from tone_files import ToneFolder
from web_server import WebServer, html_page

LOW = 440

tones = None


def setUpModule():
    global tones
    tones = ToneFolder("websaver-windows-", [("low.mp3", LOW, 2)])


def tearDownModule():
    tones.remove()


def heard_so_far(recording):
    """The tones recorded until now, as Recording.sequence gives them, while
    the recorder keeps running."""
    with open(recording.path, "rb") as f:
        data = f.read()
    recording.samples = array.array("h")
    recording.samples.frombytes(data[: len(data) // 2 * 2])
    return recording.sequence((LOW,))


class WindowsMadeFilesTest(unittest.TestCase):
    def setUp(self):
        e2e.use_private_display(self.addCleanup)
        self.saver = e2e.Saver()
        self.addCleanup(self.saver.close)

    def end(self, process):
        """Ends the show with a key, as a person would."""
        window = e2e.wait_for_window(process)
        e2e.xdotool("windowfocus", "--sync", str(window))
        e2e.xdotool("key", "space")
        self.assertEqual(e2e.wait_for_exit(process), 0, process.stderr.read())

    def test_music_named_by_a_windows_path_plays_from_beside_the_program(self):
        server = PulseServer(os.path.join(self.saver.root, "pulse"))
        self.addCleanup(server.close)
        self.saver.env["PULSE_SERVER"] = server.client_env["PULSE_SERVER"]
        shutil.copy(tones.path("low.mp3"), os.path.join(self.saver.folder, "low.mp3"))
        page = os.path.join(self.saver.root, "page.html")
        with open(page, "w", encoding="utf-8") as f:
            f.write('<body style="background:#224466">')
        for entry in ("C:\\Users\\x\\Music\\low.mp3", "\\\\server\\music\\low.mp3"):
            with self.subTest(entry=entry):
                self.saver.write_settings(e2e.ini_text({
                    "Set": {"WebShowStatus": 0, "PlayMusic": 1, "RandomMusic": 0, "LoopMusic": 0},
                    "Web": {page: 1},
                    "Music": {entry: 1},
                }))
                recording = Recording(server, os.path.join(self.saver.root, "recording.raw"))
                self.addCleanup(recording.process.kill)
                process = self.saver.start("/s")
                e2e.wait_for_window(process)
                # The two-second tone, heard for at least one second.
                deadline = time.monotonic() + 20
                heard = []
                while time.monotonic() < deadline:
                    heard = heard_so_far(recording)
                    if heard and heard[0][2] - heard[0][1] >= 1:
                        break
                    time.sleep(0.2)
                self.end(process)
                recording.stop()
                self.assertTrue(heard and heard[0][2] - heard[0][1] >= 1, heard)
                self.assertEqual([frequency for frequency, _, _ in recording.sequence((LOW,))], [LOW])

    def test_a_folder_of_shortcuts_plays_in_name_order(self):
        names = ["b", "10", "C", "a", "9", "_x"]
        expected = ["/10", "/9", "/_x", "/a", "/b", "/C"]
        links = os.path.join(self.saver.root, "links")
        os.mkdir(links)
        with WebServer() as server:
            for name in names:
                server.page("/" + name, html_page("rgb(40, 70, 200)", name))
                with open(os.path.join(links, name + ".url"), "w", encoding="utf-8") as f:
                    f.write(f"[InternetShortcut]\r\nURL={server.url('/' + name)}\r\n")
            self.assertNotEqual([path[1:] + ".url" for path in expected], os.listdir(links),
                                "the folder happens to list its files in name order")
            self.saver.write_settings(e2e.ini_text({
                "Set": {"WebShowStatus": 0, "WebRandom": 0, "WebInterval": 0},
                "Web": {links + "/": 1},
            }))
            process = self.saver.start("/s")
            pages = server.wait_for_pages(len(expected) + 1, timeout=40)
            self.end(process)
        # After the last, the first again.
        self.assertEqual([path for _, path in pages], expected + expected[:1])


if __name__ == "__main__":
    unittest.main()
