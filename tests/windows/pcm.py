# pcm.py -- reading the recordings the Windows stage compares: raw 16-bit stereo at 48 kHz as a
# sound server records it, or a WAV file of 16-bit stereo at 48 kHz (any format tag: OpenAL
# Soft's wave output writes the extensible one).
import sys

import numpy as np

RATE = 48000


def frames(path):
    """The file's frames as an array of [left, right] int16 pairs."""
    data = open(path, "rb").read()
    if not path.endswith(".wav"):
        return np.frombuffer(data[:len(data) // 4 * 4], "<i2").reshape(-1, 2)
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    at, fmt = 12, None
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], int.from_bytes(data[at + 4:at + 8], "little")
        body = data[at + 8:at + 8 + size]
        if kind == b"fmt ":
            fmt = (int.from_bytes(body[2:4], "little"), int.from_bytes(body[4:8], "little"),
                   int.from_bytes(body[14:16], "little"))
        elif kind == b"data":
            if fmt != (2, RATE, 16):
                sys.exit(f"{path}: channels, rate and bits {fmt}, wanted (2, {RATE}, 16)")
            return np.frombuffer(body[:len(body) // 4 * 4], "<i2").reshape(-1, 2)
        at += 8 + size + (size & 1)
    sys.exit(f"{path}: no data chunk")
