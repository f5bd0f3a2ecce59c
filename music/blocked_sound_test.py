"""The show's music on a sound device that does not let go. The real program
finds no sound server, so both players play to ALSA's default device, which
the test's own ALSA configuration makes the file plugin piping into a
program of the test's: one that never reads, so that the device's writes
block for ever, or one that saves everything it reads and then lingers, so
that the device's close waits for it for ever. A key still ends the show
within a second, and the next track still plays. MP3 files play through
the decoder module, the others through GStreamer.

Each test has a display of its own, since it ends the show with a key."""

import contextlib
import os
import signal
import subprocess
import tempfile
import time
import unittest

import e2e
from tone_files import ToneFolder
from process_tree import descendants, stat_fields

LOW, HIGH = 440, 880

# What the program at the device's end does with what it is given: it
# notes its process id, then never reads, or reads everything, saves the
# start of it in a recording of its own and lingers. (GStreamer goes on
# with silence after a track, as fast as ALSA's null device takes it, which
# is at once.)
NEVER_READS = """#!/bin/sh
echo $$ >>"$FOLDER/readers"
exec sleep 1000
"""
SAVES_AND_LINGERS = """#!/bin/sh
echo $$ >>"$FOLDER/readers"
head -c 2000000 >"$FOLDER/recording.$$.raw"
cat >/dev/null
exec sleep 1000
"""

# A second of a tone as the device is given it: 16-bit stereo at 44.1 kHz.
SECOND = 44100 * 4


tones = None


def setUpModule():
    global tones
    tones = ToneFolder("websaver-blocked-sound-", [("low.mp3", LOW, 1), ("high.mp3", HIGH, 1), ("low.ogg", LOW, 1),
                                                   ("high.ogg", HIGH, 1), ("long.mp3", LOW, 30),
                                                   ("long.ogg", LOW, 30)])


def tearDownModule():
    tones.remove()


def alive(pid):
    fields = stat_fields(pid)
    return fields is not None and fields[0] != "Z"


def read_ids(path):
    """The process ids noted in `path`, in the order noted."""
    try:
        with open(path) as f:
            return [int(line) for line in f.read().split()]
    except FileNotFoundError:
        return []


def frequency(path):
    """The rough frequency sox finds in half a second of a recording, from
    where its first silence ends, in the first channel."""
    report = subprocess.run(["sox", "-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2", path,
                             "-n", "remix", "1", "silence", "1", "0.01", "1%", "trim", "0", "0.5", "stat"],
                            capture_output=True, text=True, check=True).stderr
    for line in report.splitlines():
        if line.startswith("Rough   frequency:"):
            return int(line.split(":")[1])
    raise AssertionError(f"sox measured no frequency in {path}: {report}")


class BlockedSoundTest(unittest.TestCase):
    def setUp(self):
        e2e.use_private_display(self.addCleanup)
        self.saver = e2e.Saver()
        self.addCleanup(self.saver.close)
        self.folders = []
        self.addCleanup(self.end_readers)
        self.saver.env["PULSE_SERVER"] = "unix:" + os.path.join(self.saver.root, "no-server")
        self.page = os.path.join(self.saver.root, "page.html")
        with open(self.page, "w", encoding="utf-8") as f:
            f.write('<body style="background:#224466">')

    def end_readers(self):
        for folder in self.folders:
            for pid in read_ids(os.path.join(folder, "readers")):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass

    @contextlib.contextmanager
    def show(self, music, reader):
        """Runs the show with `music` (names in the tone folder) and ALSA's
        default device piping into `reader`, with a folder of its own;
        yields the process once the show is on screen."""
        self.folder = tempfile.mkdtemp(dir=self.saver.root, prefix="device-")
        self.folders.append(self.folder)
        program = os.path.join(self.folder, "reader")
        with open(program, "w") as f:
            f.write(reader.replace("$FOLDER", self.folder))
        os.chmod(program, 0o755)
        configuration = os.path.join(self.folder, "asound.conf")
        # Whatever format a player chooses, the program is given 16-bit
        # stereo at 44.1 kHz.
        with open(configuration, "w") as f:
            f.write('pcm.!default {\n  type plug\n  slave {\n    pcm {\n      type file\n'
                    f'      slave.pcm {{ type null }}\n      file "|exec {program}"\n      format raw\n    }}\n'
                    '    format S16_LE\n    rate 44100\n    channels 2\n  }\n}\n')
        self.saver.env["ALSA_CONFIG_PATH"] = configuration
        values = {"WebShowStatus": 0, "PlayMusic": 1, "RandomMusic": 0, "LoopMusic": 0}
        entries = {tones.path(name): 1 for name in music}
        self.saver.write_settings(e2e.ini_text({"Set": values, "Web": {self.page: 1}, "Music": entries}))
        process = self.saver.start("/s")
        try:
            e2e.wait_for_window(process)
            yield process
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

    def wait_for(self, process, what, holds, timeout=20):
        deadline = time.monotonic() + timeout
        while not holds():
            self.assertIsNone(process.poll(), f"the show ended before {what}")
            if time.monotonic() > deadline:
                self.fail(f"no {what} within {timeout} s")
            time.sleep(0.05)

    def blocked_in_the_device(self, process):
        """Whether a thread of `process` is blocked writing into the pipe of
        one of the device's readers."""
        try:
            pipes = {os.readlink(f"/proc/{pid}/fd/0") for pid in read_ids(os.path.join(self.folder, "readers"))}
            for task in os.listdir(f"/proc/{process.pid}/task"):
                with open(f"/proc/{process.pid}/task/{task}/syscall") as f:
                    call = f.read().split()
                # write(2), and the descriptor it writes to.
                if call[0] == "1" and os.readlink(f"/proc/{process.pid}/fd/{int(call[1], 16)}") in pipes:
                    return True
        except OSError:
            pass  # a process or thread that just ended
        return False

    def assert_a_key_ends_it(self, process):
        """A key ends the show within a second, with status 0 and no process
        of its own left (the device's programs are the test's)."""
        readers = read_ids(os.path.join(self.folder, "readers"))
        helpers = [pid for pid in descendants(process.pid)
                   if pid not in readers and not set(readers) & set(self.ancestors(pid))]
        began = time.monotonic()
        e2e.xdotool("key", "space")
        self.assertEqual(e2e.wait_for_exit(process), 0)
        self.assertLess(time.monotonic() - began, 1.25, "the show took longer than a second to end")
        deadline = time.monotonic() + 1
        while any(alive(pid) for pid in helpers) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual([pid for pid in helpers if alive(pid)], [], "processes of the show were left behind")

    @staticmethod
    def ancestors(pid):
        found = []
        while (fields := stat_fields(pid)) and int(fields[1]) > 1:
            pid = int(fields[1])
            found.append(pid)
        return found

    def test_a_key_ends_the_show_while_the_device_takes_nothing(self):
        for track in ("long.mp3", "long.ogg"):
            with self.subTest(track=track), self.show([track], NEVER_READS) as process:
                self.wait_for(process, "write blocked in the device", lambda: self.blocked_in_the_device(process))
                self.assert_a_key_ends_it(process)

    def test_the_next_track_plays_while_the_last_device_is_closing(self):
        for tracks in (["low.mp3", "high.mp3"], ["low.ogg", "high.ogg"]):
            with self.subTest(tracks=tracks), self.show(tracks, SAVES_AND_LINGERS) as process:
                # The first device, which the second track's replaces, never
                # ends closing: its reader never ends.
                readers = os.path.join(self.folder, "readers")
                recording = lambda pid: os.path.join(self.folder, f"recording.{pid}.raw")

                def second_track_recorded():
                    pids = read_ids(readers)
                    return len(pids) >= 2 and os.path.exists(recording(pids[1])) and \
                        os.path.getsize(recording(pids[1])) >= SECOND

                self.wait_for(process, "second track", second_track_recorded)
                heard = [frequency(recording(pid)) for pid in read_ids(readers)]
                self.assertEqual(len(heard), 2, heard)
                for got, wanted in zip(heard, (LOW, HIGH)):
                    self.assertAlmostEqual(got, wanted, delta=wanted * 0.03, msg=heard)
                self.assert_a_key_ends_it(process)


if __name__ == "__main__":
    unittest.main()
