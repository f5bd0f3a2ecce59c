"""The show's background music, heard: the real program plays its Music
list into a PulseAudio server of the test's own, whose null sink takes the
samples at a sound card's pace, and a recorder of that sink tells which
tone sounded when. MP3 files play through the decoder module, the others
through GStreamer.

Each test has a display of its own, since it ends the show with a key."""

import os
import shutil
import time
import unittest

import e2e
from pulse_server import PulseServer, Recording
from tone_files import make_tone, ToneFolder

LOW, HIGH = 440, 880
TONES = (LOW, HIGH)


tones = None


def setUpModule():
    global tones
    tones = ToneFolder("websaver-music-", [("low.mp3", LOW, 2), ("high.ogg", HIGH, 2), ("high.wav", HIGH, 2),
                                           ("long-low.mp3", LOW, 30), ("long-high.ogg", HIGH, 30)])
    with open(tones.path("high.ogg"), "rb") as f:
        ogg = f.read()
    # The Ogg pages that start the stream, then garbage.
    with open(tones.path("corrupt.ogg"), "wb") as f:
        f.write(ogg[:6000] + bytes((i * 37 + 11) % 256 for i in range(len(ogg) - 6000)))
    with open(tones.path("text.ogg"), "w") as f:
        f.write("Not a sound at all.\n" * 100)
    os.mkdir(tones.path("folder.mp3"))


def tearDownModule():
    tones.remove()


class BackgroundMusicTest(unittest.TestCase):
    def setUp(self):
        e2e.use_private_display(self.addCleanup)
        self.saver = e2e.Saver()
        self.addCleanup(self.saver.close)
        self.server = PulseServer(os.path.join(self.saver.root, "pulse"))
        self.addCleanup(self.server.close)
        self.saver.env["PULSE_SERVER"] = self.server.client_env["PULSE_SERVER"]
        self.page = os.path.join(self.saver.root, "page.html")
        with open(self.page, "w", encoding="utf-8") as f:
            f.write('<body style="background:#224466">')

    def show(self, music, **settings):
        """Starts the show with `music` as its Music list (names in the tone
        folder, or addresses) and a recording of what it plays."""
        entries = {}
        for name in music:
            entries[name if "://" in name or name.startswith("/") else tones.path(name)] = 1
        values = {"WebShowStatus": 0, "PlayMusic": 1, "RandomMusic": 0, "LoopMusic": 0}
        values.update(settings)
        self.saver.write_settings(e2e.ini_text({"Set": values, "Web": {self.page: 1}, "Music": entries}))
        self.recording = Recording(self.server, os.path.join(self.saver.root, "recording.raw"))
        self.addCleanup(self.recording.process.kill)
        process = self.saver.start("/s")
        e2e.wait_for_window(process)
        return process

    def end(self, process):
        """Ends the show with a key, as a person would, and stops recording a
        second later. The time the show ended, on the recording's clock."""
        e2e.xdotool("key", "space")
        self.assertEqual(e2e.wait_for_exit(process), 0)
        ended = time.monotonic() - self.recording.started
        time.sleep(1)
        self.recording.stop()
        return ended

    def heard(self):
        return [frequency for frequency, _, _ in self.recording.sequence(TONES)]

    def test_tones_play_in_list_order_each_for_its_length(self):
        for second in ("high.ogg", "high.wav"):
            with self.subTest(second=second):
                process = self.show(["low.mp3", second])
                time.sleep(7)
                self.end(process)
                runs = self.recording.sequence(TONES)
                self.assertEqual([frequency for frequency, _, _ in runs], [LOW, HIGH], runs)
                for frequency, first, last in runs:
                    # Paced like a sound card: two seconds each, one after the other.
                    self.assertAlmostEqual(last - first, 2, delta=0.5, msg=runs)
                # The MPEG player notices the end on its once-a-second timer,
                # and GStreamer's first file may wait for its plugin
                # registry: a pause, but no long one.
                self.assertLess(runs[1][1] - runs[0][2], 2.5, runs)

    def test_looping_plays_the_list_again(self):
        process = self.show(["low.mp3", "high.ogg"], LoopMusic=1)
        time.sleep(10)
        self.end(process)
        self.assertEqual(self.heard()[:4], [LOW, HIGH, LOW, HIGH])

    def test_a_file_gone_when_its_turn_comes_ends_the_music_there(self):
        # The settings leave out files missing at the start; this one goes
        # while the show runs.
        gone = os.path.join(self.saver.root, "gone.mp3")
        shutil.copy(tones.path("low.mp3"), gone)
        process = self.show(["low.mp3", gone, "high.ogg"])
        os.remove(gone)
        time.sleep(6)
        self.end(process)
        self.assertEqual(self.heard(), [LOW])

    def test_closing_the_show_stops_the_sound(self):
        for track in ("long-low.mp3", "long-high.ogg"):
            with self.subTest(track=track):
                process = self.show([track])
                time.sleep(3)
                ended = self.end(process)
                runs = self.recording.sequence(TONES)
                self.assertEqual(len(runs), 1, runs)
                self.assertLess(runs[0][2], ended + 0.3, runs)

    def test_what_cannot_be_played_ends_the_music_and_the_show_goes_on(self):
        # A folder's entry ends in "/", or the settings would leave it out.
        for bad in ("text.ogg", "folder.mp3/", "http://127.0.0.1:9/song.mp3", "corrupt.ogg"):
            with self.subTest(bad=bad):
                process = self.show([bad, "low.mp3"])
                time.sleep(4)
                self.assertIsNone(process.poll())
                self.end(process)
                self.assertEqual(self.heard(), [], bad)

    def test_a_file_deleted_while_it_plays_ends_quietly(self):
        doomed = os.path.join(self.saver.root, "doomed.ogg")
        make_tone(doomed, HIGH, 3)
        process = self.show([doomed, "low.mp3"])
        time.sleep(1)
        os.remove(doomed)
        time.sleep(6)
        self.assertIsNone(process.poll())
        self.end(process)
        # What was open plays to its end; the next track follows.
        self.assertEqual(self.heard(), [HIGH, LOW])


if __name__ == "__main__":
    unittest.main()
