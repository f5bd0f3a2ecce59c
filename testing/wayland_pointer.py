"""A mouse for a Wayland compositor that has none: a client of the
compositor's virtual-pointer protocol (zwlr_virtual_pointer_manager_v1, as
wlroots compositors offer it), speaking the Wayland wire format itself.

While it is connected the compositor counts it as a pointer device of its
seat, so programs, Xwayland's among them, get a pointer; moves and clicks
reach them as a real mouse's do.

    pointer = VirtualPointer("/run/user/1000/wayland-1", (1600, 600))
    pointer.move_to(100, 200)   # in the layout of all outputs
    pointer.click()
    pointer.close()
"""

import socket
import struct
import time

DISPLAY_ID = 1
# Requests: wl_display.sync and get_registry, wl_registry.bind, the
# manager's create_virtual_pointer, the pointer's motion_absolute, button,
# frame and destroy.
SYNC, GET_REGISTRY = 0, 1
BIND = 0
CREATE_VIRTUAL_POINTER = 0
MOTION_ABSOLUTE, BUTTON, FRAME, DESTROY = 1, 2, 4, 8
# Events: wl_display.error, wl_registry.global, wl_callback.done.
ERROR = 0
GLOBAL = 0
DONE = 0

MANAGER = "zwlr_virtual_pointer_manager_v1"
SEAT = "wl_seat"


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


def _read_string(data, at):
    (length,) = struct.unpack_from("=I", data, at)
    text = data[at + 4:at + 4 + length - 1].decode()
    return text, at + 4 + length + (-length % 4)


class VirtualPointer:
    """A pointer device of the compositor listening at the socket `path`,
    moving over a layout of `size` (width, height)."""

    LEFT, RIGHT, MIDDLE = 0x110, 0x111, 0x112  # Linux button codes

    def __init__(self, path, size, timeout=10):
        self.size = size
        self.timeout = timeout
        self.next_id = DISPLAY_ID + 1
        self.events = b""
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.settimeout(timeout)
        self.socket.connect(path)
        self.registry = self._new_id()
        self._send(DISPLAY_ID, GET_REGISTRY, struct.pack("=I", self.registry))
        globals_seen = {}
        self._roundtrip(lambda sender, opcode, body: self._note_global(globals_seen, sender, opcode, body))
        for interface in (MANAGER, SEAT):
            if interface not in globals_seen:
                raise RuntimeError(f"the compositor offers no {interface}")
        manager = self._bind(*globals_seen[MANAGER], MANAGER)
        seat = self._bind(*globals_seen[SEAT], SEAT)
        self.pointer = self._new_id()
        self._send(manager, CREATE_VIRTUAL_POINTER, struct.pack("=II", seat, self.pointer))
        self._roundtrip()

    def move_to(self, x, y):
        """Moves the pointer to (x, y) in the layout."""
        width, height = self.size
        self._send(self.pointer, MOTION_ABSOLUTE, struct.pack("=IIIII", self._time(), x, y, width, height))
        self._send(self.pointer, FRAME)
        self._roundtrip()

    def click(self, button=LEFT):
        """Presses and releases `button`."""
        for state in (1, 0):
            self._send(self.pointer, BUTTON, struct.pack("=III", self._time(), button, state))
            self._send(self.pointer, FRAME)
        self._roundtrip()

    def close(self):
        try:
            self._send(self.pointer, DESTROY)
            self._roundtrip()
        except (OSError, RuntimeError):
            pass  # The compositor has gone already.
        self.socket.close()

    def _time(self):
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def _new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def _bind(self, name, version, interface):
        new = self._new_id()
        self._send(self.registry, BIND, struct.pack("=I", name) + _string(interface)
                   + struct.pack("=II", min(version, 1), new))
        return new

    def _note_global(self, found, sender, opcode, body):
        if sender == self.registry and opcode == GLOBAL:
            (name,) = struct.unpack_from("=I", body)
            interface, at = _read_string(body, 4)
            (version,) = struct.unpack_from("=I", body, at)
            found.setdefault(interface, (name, version))

    def _send(self, sender, opcode, body=b""):
        self.socket.sendall(struct.pack("=II", sender, (8 + len(body)) << 16 | opcode) + body)

    def _roundtrip(self, on_event=None):
        """Waits until the compositor has handled every request sent so far,
        passing the events it sends meanwhile to `on_event`."""
        callback = self._new_id()
        self._send(DISPLAY_ID, SYNC, struct.pack("=I", callback))
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            while len(self.events) >= 8:
                sender, word = struct.unpack_from("=II", self.events)
                size, opcode = word >> 16, word & 0xFFFF
                if len(self.events) < size:
                    break
                body, self.events = self.events[8:size], self.events[size:]
                if sender == DISPLAY_ID and opcode == ERROR:
                    message, _ = _read_string(body, 8)
                    raise RuntimeError(f"the compositor refused the virtual pointer: {message}")
                if sender == callback and opcode == DONE:
                    return
                if on_event:
                    on_event(sender, opcode, body)
            data = self.socket.recv(65536)
            if not data:
                raise RuntimeError("the compositor closed the connection")
            self.events += data
        raise RuntimeError("the compositor did not answer")
