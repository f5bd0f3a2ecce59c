"""A PulseAudio server of a test's (or a benchmark's) own, with one null
sink, and a recorder of what plays into it.

The null sink takes samples at the pace of its sample rate, as a sound card
does, and throws them away; its monitor hands the same samples to a
recorder. The server is reachable only through a socket in its folder, set
in `client_env` as PULSE_SERVER. Run as root, pulseaudio warns that it wants
--system, which would need a system user and the system's folders; a server
for a few clients runs without them."""

import array
import math
import os
import subprocess
import time

SINK = "speakers"


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class PulseServer:
    def __init__(self, folder):
        os.makedirs(folder)
        for sub in ("home", "run"):
            os.makedirs(os.path.join(folder, sub), mode=0o700)
        self.socket = os.path.join(folder, "native")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.path.join(folder, "home"),
            "XDG_RUNTIME_DIR": os.path.join(folder, "run"),
            "LANG": "C.UTF-8",
        }
        self.log_path = os.path.join(folder, "pulseaudio.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                 "--log-target=stderr", "--load=module-null-sink sink_name=%s" % SINK,
                 "--load=module-native-protocol-unix socket=%s auth-anonymous=1" % self.socket],
                env=self.env, stdout=subprocess.DEVNULL, stderr=log)
        self.client_env = dict(self.env, PULSE_SERVER="unix:%s" % self.socket)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and self.process.poll() is None:
            if subprocess.run(["pactl", "info"], env=self.client_env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.2)
        stop(self.process)
        with open(self.log_path, errors="replace") as log:
            raise RuntimeError("pulseaudio did not start: " + log.read()[-500:])

    def streams(self):
        """How many streams play into the server's sink now."""
        done = subprocess.run(["pactl", "list", "short", "sink-inputs"], env=self.client_env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return len(done.stdout.decode().split("\n")) - 1 if done.returncode == 0 else 0

    def close(self):
        stop(self.process)


class Recording:
    """Records what plays into the server's sink, mono at RATE, from when it
    is made until stop(); then tells which tone sounded when."""

    RATE = 8000
    WINDOW_SECONDS = 0.1

    def __init__(self, server, path):
        self.path = path
        self.started = time.monotonic()
        with open(path, "wb") as out:
            self.process = subprocess.Popen(
                ["parec", "--device=%s.monitor" % SINK, "--rate=%d" % self.RATE, "--channels=1",
                 "--format=s16le", "--latency-msec=20", "--raw"],
                env=server.client_env, stdout=out, stderr=subprocess.DEVNULL)

    def stop(self):
        stop(self.process)
        samples = array.array("h")
        with open(self.path, "rb") as f:
            data = f.read()
        samples.frombytes(data[: len(data) // 2 * 2])
        self.samples = samples

    def tones(self, frequencies, threshold=0.05):
        """For each window of WINDOW_SECONDS, the one of `frequencies` (in Hz)
        that sounds in it, or None for quiet: a list of (seconds since the
        recording started, frequency or None)."""
        size = int(self.RATE * self.WINDOW_SECONDS)
        result = []
        for start in range(0, len(self.samples) - size + 1, size):
            window = self.samples[start:start + size]
            levels = {frequency: self._level(window, frequency) for frequency in frequencies}
            loudest = max(levels, key=levels.get)
            result.append((start / self.RATE, loudest if levels[loudest] >= threshold else None))
        return result

    def sequence(self, frequencies, shortest=0.3):
        """The tones heard, in order, as (frequency, first second, last second),
        leaving out sounds shorter than `shortest` seconds."""
        runs = []
        for second, frequency in self.tones(frequencies):
            if runs and runs[-1][0] == frequency and second - runs[-1][2] <= self.WINDOW_SECONDS * 1.5:
                runs[-1][2] = second
            else:
                runs.append([frequency, second, second])
        return [(f, first, last) for f, first, last in runs
                if f is not None and last - first + self.WINDOW_SECONDS >= shortest]

    def _level(self, window, frequency):
        # Goertzel's algorithm: the amplitude of one frequency, where 1.0 is
        # a full-scale sine.
        coefficient = 2 * math.cos(2 * math.pi * frequency / self.RATE)
        previous = before = 0.0
        for sample in window:
            previous, before = sample + coefficient * previous - before, previous
        power = previous * previous + before * before - coefficient * previous * before
        return 2 * math.sqrt(max(power, 0.0)) / len(window) / 32768
