#!/usr/bin/env python3
# music_match.py -- compares the music captured from a sound server with a render of the module:
# the stream starts at the capture's first sounding frame (the server may have dropped up to
# SKIP seconds of its start), and from SKIP seconds into the stream for SECONDS every captured
# frame must equal the render's. On a difference it prints where each stretch of the capture
# sits in the render, which shows music lost or played twice. The capture is raw 16-bit stereo
# at 48 kHz, the render a 16-bit stereo WAV at 48 kHz.
# Usage: music_match.py CAPTURE.raw RENDER.wav SECONDS SKIP
import sys

import numpy as np

from pcm import RATE, frames

KEY = 16  # frames that name a place in the render


def places(render):
    index = {}
    raw = render.tobytes()
    for i in range(len(render) - KEY):
        index.setdefault(raw[4 * i:4 * (i + KEY)], []).append(i)
    return index


def stretches(capture, first, index):
    """Lines 'from T s: render frame F' for each run of the capture with one offset."""
    lines, last = [], None
    raw = capture.tobytes()
    for at in range(first, len(capture) - KEY, RATE // 100):
        found = index.get(raw[4 * at:4 * (at + KEY)])
        # The render repeats itself: a run goes on where it can.
        if found is None:
            offset = None
        elif last is not None and at - last in found:
            offset = last
        else:
            offset = at - found[0]
        if offset != last or not lines:
            where = "not in the render" if offset is None else "render frame %d" % (at - offset)
            lines.append("  from %.2f s: %s" % (at / RATE, where))
            last = offset
    return lines


def main():
    capture_path, render_path = sys.argv[1], sys.argv[2]
    seconds, skip = float(sys.argv[3]), float(sys.argv[4])
    capture, render = frames(capture_path), frames(render_path)
    begin, end = int(RATE * skip), int(RATE * (skip + seconds))
    if end + KEY > len(render):
        sys.exit("the render holds %.2f s, wanted %.2f" % (len(render) / RATE, skip + seconds))
    sounding = np.flatnonzero(np.any(capture != 0, axis=1))
    if len(sounding) == 0:
        sys.exit("the capture is silent")
    first = int(sounding[0])
    index = places(render)

    def fail(why):
        print("\n".join(["where the capture sits in the render:"] +
                        stretches(capture, first, index)))
        sys.exit(why)

    # Where render frame 0 sits in the capture: the place of the frames SKIP seconds in, taken
    # among the render's repeats as the one that puts the stream's start at most SKIP seconds
    # before the first frame heard.
    check = first + begin
    found = index.get(capture[check:check + KEY].tobytes(), [])
    zeros = [check - f for f in found if first - begin <= check - f <= first]
    if not zeros:
        fail("%.2f s into the stream the capture is not the render's %.2f s: music lost or "
             "late at its start" % (skip, skip))
    zero = zeros[0]
    if zero + end > len(capture):
        sys.exit("the capture holds %.2f s of the music, wanted %.2f" %
                 ((len(capture) - zero) / RATE, skip + seconds))
    got, want = capture[zero + begin:zero + end], render[begin:end]
    wrong = np.flatnonzero(np.any(got != want, axis=1))
    print("music: the stream starts at %.3f s of the capture, %d frames of its start dropped; "
          "%d of %d frames differ" % (zero / RATE, first - zero, len(wrong), end - begin))
    if len(wrong):
        fail("%d frames differ, the first %.4f s into the stream (%s, wanted %s), the last "
             "%.4f s" % (len(wrong), (begin + wrong[0]) / RATE, got[wrong[0]].tolist(),
                         want[wrong[0]].tolist(), (begin + wrong[-1]) / RATE))


main()
