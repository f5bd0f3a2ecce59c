"""Tone files for the tests that listen to the show's music."""

import os
import shutil
import subprocess
import tempfile


def make_tone(path, frequency, seconds):
    """A sine tone of `frequency` lasting `seconds`, in the format the file
    name's extension says (.mp3 through lame, others through sox)."""
    if path.endswith(".mp3"):
        wav = path[:-4] + ".wav.tmp"
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "-t", "wav", wav,
                        "synth", str(seconds), "sine", str(frequency), "vol", "0.5"], check=True)
        subprocess.run(["lame", "--quiet", wav, path], check=True)
        os.remove(wav)
    else:
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", path,
                        "synth", str(seconds), "sine", str(frequency), "vol", "0.5"], check=True)


class ToneFolder:
    """A folder of its own holding `tones`, (file name, frequency, seconds)
    each, made once for a test module and removed after it."""

    def __init__(self, prefix, tones):
        self.folder = tempfile.mkdtemp(prefix=prefix)
        for name, frequency, seconds in tones:
            make_tone(self.path(name), frequency, seconds)

    def path(self, name):
        return os.path.join(self.folder, name)

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)
