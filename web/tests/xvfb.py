"""An X server of the test's own (Xvfb) on a free display.

Xvfb picks the display number itself (-displayfd) and writes it in two
writes, the number and then a newline. A reader that stops after the first
closes the pipe under the second, and the server ends ("Cannot write display
number"), leaving the display naming no server, or later another test's.
So the whole line is read, and the server must still run and be the process
that answers on the display's socket; otherwise another is started.
"""

import os
import select
import socket
import struct
import subprocess
import time


def _line(fd, seconds):
    """The pipe's text up to its newline ("" when it ends first or times out)."""
    text = b""
    deadline = time.monotonic() + seconds
    while b"\n" not in text and len(text) < 16:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return ""
        part = os.read(fd, 16)
        if not part:
            return ""
        text += part
    return text.decode(errors="replace").split("\n")[0]


def _answers(display, pid):
    """Whether process pid answers on the display's socket."""
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.connect("/tmp/.X11-unix/X%d" % display)
            peer, _, _ = struct.unpack("3i", s.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, 12))
            return peer == pid
    except OSError:
        return False


def start(screen="1024x768x24", attempts=5):
    """(the server's Popen, its DISPLAY value such as ":3"), or None when none starts."""
    for _ in range(attempts):
        read_fd, write_fd = os.pipe()
        try:
            server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen, "-nolisten", "tcp"],
                                      pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except OSError:
            os.close(read_fd)
            os.close(write_fd)
            return None
        os.close(write_fd)
        number = _line(read_fd, 30)
        os.close(read_fd)
        if number.isdigit() and server.poll() is None and _answers(int(number), server.pid):
            return server, ":" + number
        stop(server)
    return None


def stop(server):
    """Ends the server and waits for it."""
    server.terminate()
    try:
        server.wait(10)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()
