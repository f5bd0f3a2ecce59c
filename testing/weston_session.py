"""A Wayland session of the tests' own on weston, a compositor that offers no
layer-shell (as GNOME's does not), run as the tests' ordinary user with its
desktop shell (a panel on each output).

Its outputs are windows of weston's X11 backend on a virtual X display of
the session's own, side by side; keys and pointer moves sent to that display
with xdotool reach weston as a real keyboard's and mouse's do, and weston
hands them to its Wayland clients. The X display is the outputs' and
nobody else's: the programs of the session see only the Wayland display.

    session = WestonSession()           # two outputs of 480x360, side by side
    saver = e2e.Saver(user=session.user)
    session.attach(saver)               # the saver's program starts as a Wayland client
    session.type_keys("a")              # a key pressed on the focused window
    session.move_pointer(100, 100)      # the pointer moved in the layout
    session.click()                     # and a click there
    session.screenshot()                # an e2e.Screenshot of every output, laid out
    session.close()                     # weston, its helpers and the X display ended
"""

import os
import shutil
import subprocess

import e2e
from compositor_session import CompositorSession, wait_until

# The tools, and the Debian packages they come in.
TOOLS = {"weston": "weston", "weston-screenshooter": "weston", "Xvfb": "xvfb", "xdotool": "xdotool",
         "convert": "imagemagick"}

OUTPUT_SIZE = (480, 360)


class WestonSession(CompositorSession):
    """Weston with `count` outputs of `size` (width, height), laid left to
    right, run by `user` (an UnprivilegedUser, made when not given)."""

    def __init__(self, count=2, size=OUTPUT_SIZE, user=None):
        self.x_display = None
        super().__init__("weston", TOOLS, user)
        width, height = size
        # The rectangles of the outputs in the layout, left to right.
        self.outputs = [(number * width, 0, width, height) for number in range(count)]
        with self.closed_on_failure():
            self._start(count, size)

    def _start(self, count, size):
        width, height = size
        self.x_display = e2e.PrivateDisplay(window_manager=False)
        # --debug offers the screenshooter; --idle-time=0 keeps the outputs
        # from going to sleep, after which no screenshot comes.
        self.start_compositor(["weston", "--backend=x11-backend.so", "--use-pixman", f"--output-count={count}",
                               f"--width={width}", f"--height={height}", "--no-config", "--idle-time=0", "--debug"],
                              {"DISPLAY": self.x_display.name})
        # Weston opens its outputs' windows on top of one another; laid out
        # as weston lays out its outputs, a point of the X screen is the
        # same point of the layout.
        windows = wait_until(lambda: self._output_windows(count), f"the windows of {count} outputs")
        for window, (x, y, _, _) in zip(windows, self.outputs):
            self.x_display.xdotool("windowmove", "--sync", window, str(x), str(y))
        # Keys go to the X window with the input focus, and from there to
        # weston's seat.
        self.x_display.xdotool("windowfocus", "--sync", windows[0])
        self.shots = os.path.join(self.folder, "screenshots")
        os.mkdir(self.shots)
        self.user.own(self.shots, 0o755)

    def _output_windows(self, count):
        """The outputs' X windows, in the order of the outputs, once there
        are `count`: weston makes them one after the other, and X gives
        each window a higher number than the one before."""
        if self.compositor.poll() is not None:
            raise RuntimeError(f"weston ended ({self.compositor.returncode}): {self.log_text()}")
        windows = sorted(int(window) for window in self.x_display.xdotool("search", "--class",
                                                                           "^Weston Compositor$").split())
        return [str(window) for window in windows] if len(windows) == count else None

    def type_keys(self, *keys):
        """Presses and releases the named keys (X keysym names: "a",
        "Escape", "Return") one after another, on whatever window has the
        focus."""
        self.x_display.xdotool("key", "--delay", "200", *keys)

    def move_pointer(self, x, y):
        """Moves the pointer to (x, y) in the layout, as a mouse would."""
        self.x_display.xdotool("mousemove", "--sync", str(x), str(y))

    def click(self, button=1):
        """Presses and releases a mouse button (1 is the left) where the
        pointer is."""
        self.x_display.xdotool("click", str(button))

    def screenshot(self, save_as=None):
        """The picture on every output now, laid out as the outputs are, as
        an e2e.Screenshot; also saved as `save_as`.png where e2e.screenshot
        saves, when given. Weston draws a frame for it."""
        for name in os.listdir(self.shots):
            os.remove(os.path.join(self.shots, name))
        self.run_as_user(["weston-screenshooter"], cwd=self.shots)
        (name,) = os.listdir(self.shots)
        picture = os.path.join(self.shots, name)
        if save_as:
            shutil.copyfile(picture, e2e.screenshot_path(save_as))
        ppm = subprocess.run(["convert", picture, "-depth", "8", "ppm:-"], capture_output=True, check=True,
                             timeout=30).stdout
        return e2e.Screenshot(ppm=ppm)

    def close(self):
        """Ends weston and its X display, waiting for both."""
        super().close()
        if self.x_display:
            self.x_display.close()
