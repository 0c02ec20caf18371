#!/usr/bin/env python3
# effect_level.py -- the level of the sound effects in a capture against the level the Linux
# edition gives them: in each recording the effects start at its first sounding frame, and the
# RMS level of both channels from FROM to TO seconds after that must agree within DB decibels.
# A recording is raw 16-bit stereo at 48 kHz (.raw) or a WAV of 16-bit stereo at 48 kHz.
# Usage: effect_level.py WINDOWS LINUX FROM TO DB
import math
import sys

import numpy as np

from pcm import RATE, frames


def level(path, start, stop):
    f = frames(path)
    sounding = np.flatnonzero(np.any(np.abs(f.astype(np.int32)) > 1, axis=1))
    if len(sounding) == 0:
        sys.exit(f"{path}: silent")
    first = int(sounding[0])
    piece = f[first + int(start * RATE):first + int(stop * RATE)].astype(np.float64)
    if len(piece) < int((stop - start) * RATE):
        sys.exit(f"{path}: {(len(f) - first) / RATE:.2f} s after the first sound, wanted {stop}")
    rms = math.sqrt(np.mean(piece ** 2))
    if rms == 0:
        sys.exit(f"{path}: silent from {start} to {stop} s")
    return first / RATE, 20 * math.log10(rms / 32768)


def main():
    windows, linux = sys.argv[1], sys.argv[2]
    start, stop, tolerance = (float(v) for v in sys.argv[3:6])
    (w_at, w_db), (l_at, l_db) = level(windows, start, stop), level(linux, start, stop)
    print("effects from %.2f to %.2f s after their start: %.2f dBFS (start at %.2f s), Linux "
          "%.2f dBFS (start at %.2f s)" % (start, stop, w_db, w_at, l_db, l_at))
    if abs(w_db - l_db) > tolerance:
        sys.exit("%.2f dB apart, more than %.1f" % (w_db - l_db, tolerance))


main()
