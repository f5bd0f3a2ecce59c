"""The twenty pages of bench/soak, served from a loopback server, and how to
tell them on screen.

Every page fills the screen with a marker colour of its own, so a screenshot
shows which page is fully painted; whatever else a page draws (images, a
canvas, many elements) stays inside a box of at most BOX pixels at the
bottom right corner. A square of SERIAL_SIDE pixels at the top left corner
shows the number of the request that served the page, so a page loaded
again after its web process was killed is told from the last frame of the
dead one, which looks the same otherwise.

Some pages are heavy on purpose: four images of 4096 x 4096 pixels, a
photograph of noise of 12 MiB, a canvas animation, 20,000 elements, frames,
local storage filled up, an image that takes two seconds to come (its page
paints at once but finishes loading late), and a page that leaks memory for
as long as it is shown.
"""

import colorsys
import os
import struct
import threading
import time
import zlib

from web_server import Route

PAGE_COUNT = 20
SERIAL_SIDE = 32
BOX = (200, 150)  # width, height of the corner box of a page's content
# How far a channel read back may be from the colour the page asked for.
TOLERANCE = 8


def _marker(number):
    """Page `number`'s colour: hues spread around the circle, in two
    brightnesses, so that no two are within TOLERANCE of each other and none
    is black, white or grey."""
    hue = (number * 7 % PAGE_COUNT) / PAGE_COUNT
    red, green, blue = colorsys.hsv_to_rgb(hue, 0.75, 0.8 if number % 2 else 0.55)
    return round(red * 255), round(green * 255), round(blue * 255)


MARKERS = [_marker(number) for number in range(PAGE_COUNT)]


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def serial_colour(serial):
    """The colour that shows request `serial`: four bits of it in each
    channel, each in the middle of a band of 16 values, so that it reads
    back the same within TOLERANCE. Counts past 4095 wrap."""
    bits = serial % 4096
    return tuple((bits >> shift & 15) * 16 + 8 for shift in (8, 4, 0))


def serial_of(rgb):
    """The request number (modulo 4096) a serial square of colour `rgb`
    shows."""
    red, green, blue = (channel // 16 for channel in rgb)
    return red << 8 | green << 4 | blue


def png(width, height, row):
    """A PNG image of `height` copies of `row` (width x 3 bytes of RGB)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + row(y) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


# What each heavy page adds inside its box, and the script it runs; the
# other pages are plain. Sizes are chosen to be felt: a decoded 4096 x 4096
# image takes 64 MiB.
_IMAGES = "".join("<img src='/large%d.png' width=48 height=48>" % n for n in range(4))
_CANVAS_SCRIPT = """
const canvas = document.getElementById('canvas'), context = canvas.getContext('2d');
function frame(now) {
  context.fillStyle = '#202020'; context.fillRect(0, 0, 200, 150);
  for (let i = 0; i < 40; ++i) {
    context.fillStyle = 'hsl(' + (i * 9 + now / 10) % 360 + ',80%,50%)';
    context.beginPath();
    context.arc(100 + 80 * Math.cos(now / 500 + i), 75 + 60 * Math.sin(now / 700 + i * 2), 8, 0, 7);
    context.fill();
  }
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);"""
# 4 MiB more every 100 ms, touched so that it is really taken, and
# elements that are never put in the page: kept for as long as the page is.
_LEAK_SCRIPT = """
window.kept = [];
setInterval(() => {
  window.kept.push(new Uint8Array(4 << 20).fill(7));
  for (let i = 0; i < 500; ++i) window.kept.push(document.createElement('div'));
}, 100);"""
_STORAGE_SCRIPT = """
try {
  const chunk = 'x'.repeat(256 << 10);
  for (let i = 0; i < 40; ++i) localStorage.setItem('soak' + (Date.now() + i), chunk);
} catch (full) {
  localStorage.clear();
}"""
_DOM = "<div style='font-size:2px'>" + "<span>soak </span>" * 20000 + "</div>"
_FRAMES = "".join("<iframe width=60 height=60 style='border:0' srcdoc=\"<body style='background:#303030'>"
                  "frame %d</body>\"></iframe>" % n for n in range(3))
_TEXT = ("<div style='animation: spin 2s linear infinite; font-size: 9px'>" + "soak text " * 400 + "</div>"
         "<style>@keyframes spin { to { transform: rotate(360deg) } }</style>")

HEAVY = {
    1: ("four images of 4096 x 4096 pixels", _IMAGES, ""),
    3: ("a photograph of noise of 12 MiB", "<img src='/noise.png' width=200 height=150>", ""),
    5: ("a canvas animation", "<canvas id=canvas width=200 height=150></canvas>", _CANVAS_SCRIPT),
    8: ("a page that leaks memory", "leaking", _LEAK_SCRIPT),
    11: ("20,000 elements", _DOM, ""),
    13: ("three frames", _FRAMES, ""),
    15: ("a CSS animation over text", _TEXT, ""),
    17: ("local storage filled up", "storage", _STORAGE_SCRIPT),
    19: ("an image that takes 2 s to come", "<img src='/slow.png' width=200 height=150>", ""),
}


def page_html(number, serial):
    _, content, script = HEAVY.get(number, ("", "", ""))
    return ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>Soak page %d</title><style>"
            "html,body{margin:0;height:100%%;overflow:hidden;background:%s}"
            "#serial{position:fixed;left:0;top:0;width:%dpx;height:%dpx;background:%s}"
            "#box{position:fixed;right:0;bottom:0;width:%dpx;height:%dpx;overflow:hidden;color:#fff}"
            "</style></head><body><div id=serial></div><div id=box>%s</div><script>%s</script></body></html>"
            % (number, hex_colour(MARKERS[number]), SERIAL_SIDE, SERIAL_SIDE, hex_colour(serial_colour(serial)),
               BOX[0], BOX[1], content, script)).encode()


class SoakPages:
    """Serves the pages on `server` (a testing/web_server.WebServer) and
    numbers each request of a page."""

    def __init__(self, server):
        self.server = server
        self._lock = threading.Lock()
        self._served = []  # (time.monotonic(), serial, page number)
        for number in range(PAGE_COUNT):
            server.answer("/soak%02d.html" % number, self._responder(number))
        solid = bytes(MARKERS[1]) * 4096
        large = png(4096, 4096, lambda y: solid)
        for n in range(4):
            server.route("/large%d.png" % n, large, "image/png")
        server.route("/noise.png", png(2048, 2048, lambda y: os.urandom(2048 * 3)), "image/png")
        # Slow to come, not to paint: a page comes back after its process was
        # killed as soon as its own answer does.
        server.route("/slow.png", png(200, 150, lambda y: b"\x80" * 600), "image/png", delay=2.0)

    def urls(self):
        return [self.server.url("/soak%02d.html" % number) for number in range(PAGE_COUNT)]

    def _responder(self, number):
        def respond(request):
            with self._lock:
                serial = len(self._served) + 1
                self._served.append((time.monotonic(), serial, number))
            return Route(page_html(number, serial), "text/html; charset=utf-8")

        return respond

    def served(self):
        with self._lock:
            return list(self._served)

    def serials_since(self, when):
        """The serials (modulo 4096) of the pages served after `when`."""
        with self._lock:
            return {serial % 4096 for at, serial, _ in self._served if at > when}


def near(colour, expected):
    return all(abs(a - b) <= TOLERANCE for a, b in zip(colour, expected))


def marker_of(colour):
    """The number of the page whose marker `colour` is, or None."""
    return next((number for number, marker in enumerate(MARKERS) if near(colour, marker)), None)


def grid(width, height, columns=16, rows=12):
    """Points spread evenly over a screen of `width` x `height`, at the
    middle of each cell; none falls in the serial square."""
    return [((2 * column + 1) * width // (2 * columns), (2 * row + 1) * height // (2 * rows))
            for row in range(rows) for column in range(columns)]


# A page is fully painted when its marker shows at this share of the grid at
# least: its corner box covers under 4% of a screen of 1024 x 768.
PAINTED_SHARE = 0.9


def classify(colours):
    """What the colours read at grid() show: ("painted", page number) when
    one page's marker fills the screen, ("blank", colour) when one colour
    that is no page's does, else ("mixed", None)."""
    needed = PAINTED_SHARE * len(colours)
    counts = {}
    for colour in colours:
        number = marker_of(colour)
        counts[number] = counts.get(number, 0) + 1
    for number, count in counts.items():
        if number is not None and count >= needed:
            return "painted", number
    for colour in colours:
        if sum(1 for other in colours if near(other, colour)) >= needed:
            return "blank", colour
    return "mixed", None
