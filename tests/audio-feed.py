#!/usr/bin/env python3
"""Feeds a 440 Hz tone into a PulseAudio pipe source at real-time pace.

The pipe is kept small and writes that do not fit are dropped, so the source
never holds more than a few milliseconds of old sound, as a microphone would.
"""
import fcntl
import math
import os
import struct
import sys
import time

F_SETPIPE_SZ = 1031
CHUNK_MS = 20


def main():
    path, rate = sys.argv[1], int(sys.argv[2])
    fd = os.open(path, os.O_RDWR | os.O_NONBLOCK)
    try:
        fcntl.fcntl(fd, F_SETPIPE_SZ, 4096)
    except OSError:
        pass
    frames = rate * CHUNK_MS // 1000
    period = [struct.pack('<h', int(8000 * math.sin(2 * math.pi * 440 * i / rate))) for i in range(rate)]
    start = time.monotonic()
    sent = 0
    while True:
        due = int((time.monotonic() - start) * rate)
        while sent + frames <= due:
            chunk = b''.join(period[(sent + i) % rate] for i in range(frames))
            try:
                os.write(fd, chunk)
            except BlockingIOError:
                pass
            sent += frames
        time.sleep(CHUNK_MS / 2000)


if __name__ == '__main__':
    main()
