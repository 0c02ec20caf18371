#!/usr/bin/python3
# effects_report.py -- measures the sound effects as a player hears them, from a capture of
# OpenAL Soft's wave output: loudness (LUFS), level against the stated volume, how each restart
# joins, how much of the power sits on the restart rate's harmonics, and a spectrogram.
#
#   tools/effects_report.py CAPTURE.wav [--sound NAME:WAV:FIRST:LAST]... [--volume 25]
#                           [--spectrograms FOLDER]
#
# The capture: ALSOFT_CONF pointing at a file with "[general] drivers=wave frequency=48000
# sample-type=int16" and "[wave] file=CAPTURE.wav", then `replay --scenery N --keys FILE
# --realtime` with a script that holds a sound's condition; `replay --events` names the frames
# (FIRST to LAST) on which it restarts the sound. To hear an effect alone, build the replay from
# a scratch copy of the tree whose engine.wav holds silence. Race frames are 1/60 s apart; the
# first --sound's FIRST frame is found as the capture's first sound.
#
# OpenAL Soft mixes in updates of 1024 frames and starts a restarted source at the next one, so
# while the condition holds the player hears the first 1024 frames again and again: the joins
# fall on that grid. A join is clean when its step is no larger than the sound's own steps.
import argparse
import os
import struct
import subprocess
import sys
import zlib

import numpy as np

RATE = 48000
UPDATE = 1024  # frames of one OpenAL Soft mixing update
FRAME = RATE / 60.0  # frames of one race frame


def read_capture(path):
    """16-bit stereo PCM out of a RIFF WAVE file (plain or WAVE_FORMAT_EXTENSIBLE)."""
    d = open(path, "rb").read()
    if d[:4] != b"RIFF" or d[8:12] != b"WAVE":
        sys.exit("effects_report: %s is not a WAVE file" % path)
    at, channels, bits = 12, 0, 0
    while at + 8 <= len(d):
        tag, size = d[at:at + 4], struct.unpack_from("<I", d, at + 4)[0]
        body = d[at + 8:at + 8 + size]
        if tag == b"fmt ":
            channels, rate, bits = (struct.unpack_from("<H", body, 2)[0],
                                    struct.unpack_from("<I", body, 4)[0],
                                    struct.unpack_from("<H", body, 14)[0])
            if rate != RATE or bits != 16 or channels != 2:
                sys.exit("effects_report: %s is not 48 kHz 16-bit stereo" % path)
        elif tag == b"data":
            x = np.frombuffer(body[:len(body) // 4 * 4], dtype="<i2").reshape(-1, 2)
            return x.astype(np.float64)
        at += 8 + size + (size & 1)
    sys.exit("effects_report: %s holds no data" % path)


def read_sample(path):
    """An 8-bit mono sound of the game: rate and values centred on 0 (-128..127)."""
    d = open(path, "rb").read()
    rate = struct.unpack_from("<I", d, 24)[0]
    return rate, np.frombuffer(d[44:], dtype=np.uint8).astype(np.float64) - 128


def biquad(x, b, a):
    """One second-order section, both channels at once."""
    y = np.zeros_like(x)
    x1 = x2 = y1 = y2 = np.zeros(x.shape[1])
    for n in range(len(x)):
        v = b[0] * x[n] + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2
        x2, x1, y2, y1 = x1, x[n], y1, v
        y[n] = v
    return y


def lufs(x):
    """Integrated loudness: K-weighting at 48 kHz, 400 ms blocks overlapping by 75 %, an
    absolute gate at -70 LUFS and a relative one 10 LU under the blocks that pass it."""
    y = biquad(x / 32768.0, (1.53512485958697, -2.69169618940638, 1.19839281085285),
               (1.0, -1.69065929318241, 0.73248077421585))
    y = biquad(y, (1.0, -2.0, 1.0), (1.0, -1.99004745483398, 0.99007225036621))
    block, hop = int(0.4 * RATE), int(0.1 * RATE)
    powers = np.array([np.mean(y[s:s + block] ** 2, axis=0).sum()
                       for s in range(0, len(y) - block + 1, hop)])
    if not len(powers):
        return float("-inf")
    loud = lambda p: -0.691 + 10 * np.log10(np.mean(p)) if len(p) else float("-inf")
    powers = powers[powers > 10 ** ((-70 + 0.691) / 10)]
    if not len(powers):
        return float("-inf")
    return loud(powers[powers > 10 ** ((loud(powers) - 10 + 0.691) / 10)])


def db(x):
    return 10 * np.log10(max(x, 1e-20))


def comb_share(x, period):
    """The share of the power that lies on the harmonics of 1/period (within a bin either side
    of each): a sound repeated every `period` frames has all of it there."""
    spectrum = (np.abs(np.fft.rfft(x - x.mean(axis=0), axis=0)) ** 2).sum(axis=1)
    bins = np.arange(len(spectrum)) * RATE / (2 * (len(spectrum) - 1))
    step = RATE / period
    off = np.abs(bins / step - np.round(bins / step)) * step
    width = RATE / (2 * (len(spectrum) - 1))
    return spectrum[(off <= width * 1.01) & (bins > step / 2)].sum() / spectrum.sum()


def close_up(x, path, size=64, hop=8, top=8000, height=256):
    """A spectrogram with a window short enough (64 frames, 1.3 ms) to show single hits and
    the joins: time to the right, 0 Hz at the bottom, -60..0 dBFS from black through red to
    yellow and white. Written as a PNG with the standard library."""
    window = np.hanning(size)
    starts = range(0, len(x) - size, hop)
    padded = 2048  # zero padding: a smoother picture, not a finer resolution
    rows = int(padded * top / RATE)
    picture = np.zeros((height, len(starts), 3), dtype=np.uint8)
    for column, s in enumerate(starts):
        spectrum = np.abs(np.fft.rfft(x[s:s + size] * window, padded))[:rows]
        level = 20 * np.log10(np.maximum(spectrum * 2 / window.sum() / 32768, 1e-6))
        v = np.clip((level + 60) / 60, 0, 1)
        v = np.interp(np.linspace(0, rows - 1, height), np.arange(rows), v)[::-1]
        picture[:, column, 0] = np.clip(v * 3, 0, 1) * 255
        picture[:, column, 1] = np.clip(v * 3 - 1, 0, 1) * 255
        picture[:, column, 2] = np.clip(v * 3 - 2, 0, 1) * 255
    raw = b"".join(b"\0" + picture[r].tobytes() for r in range(height))
    chunk = lambda tag, body: (struct.pack(">I", len(body)) + tag + body +
                               struct.pack(">I", zlib.crc32(tag + body)))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", len(starts), height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def lines_holding(x, period, share=0.9):
    """How many harmonics of 1/period hold `share` of the power: a sound repeated every period
    frames is all harmonics; a few strong ones are one held tone, many a buzz."""
    spectrum = (np.abs(np.fft.rfft(x - x.mean(axis=0), axis=0)) ** 2).sum(axis=1)
    bins = np.arange(len(spectrum)) * RATE / (2 * (len(spectrum) - 1))
    harmonic = np.round(bins / (RATE / period)).astype(int)
    power = np.bincount(harmonic, weights=spectrum)[1:]
    ordered = np.sort(power)[::-1]
    return int(np.searchsorted(np.cumsum(ordered), share * ordered.sum()) + 1)


def report(name, x, start, end, sample, volume, spectrograms, capture):
    window = x[start:end]
    onset = start
    joins = np.arange(onset + UPDATE, end, UPDATE)
    steps = np.abs(np.diff(window, axis=0)).max(axis=1)
    at_join = steps[joins - onset - 1]
    inside = np.delete(steps, joins - onset - 1)
    # The bend: how far the first value after a join lies from the straight line through the
    # two before it (a break of the slope clicks too, even where the values meet).
    bends = np.abs(np.diff(window, n=2, axis=0)).max(axis=1)
    bend_at_join = bends[joins - onset - 2]
    bend_inside = np.delete(bends, joins - onset - 2)
    rms = db(np.mean(window ** 2)) - db(32768.0 ** 2)
    print("%s: frames %d..%d of the capture (%.2f s)" % (name, start, end, (end - start) / RATE))
    print("  loudness %.1f LUFS, RMS %.1f dBFS, peak %.1f dBFS"
          % (lufs(window), rms, 20 * np.log10(max(np.abs(window).max(), 1) / 32768)))
    print("  restart steps (%d joins): median %d, largest %d; the sound's own steps: 99th "
          "percentile %d, median %d"
          % (len(joins), np.median(at_join), at_join.max(), np.percentile(inside, 99),
             np.median(inside)))
    print("  bends at the joins: median %d, largest %d; the sound's own: 99th percentile %d"
          % (np.median(bend_at_join), bend_at_join.max(), np.percentile(bend_inside, 99)))
    print("  power on the harmonics of the 1024-frame update (46.875 Hz): %.1f %%; of the "
          "60 Hz frame rate: %.1f %%" % (100 * comb_share(window, UPDATE),
                                          100 * comb_share(window, FRAME)))
    print("  90 %% of the power lies on %d harmonics of 46.875 Hz" % lines_holding(window, UPDATE))
    if sample:
        # What the opening should give at the stated volume: the sample's first 1024 frames'
        # worth as recorded, and as a linear resampler (OpenAL Soft's default) makes them at
        # 48 kHz, which takes some of the top off a sound recorded at a low rate.
        rate, values = sample
        heard = values[:int(round(UPDATE * rate / RATE))]
        at = np.arange(UPDATE) * rate / RATE
        resampled = np.interp(at, np.arange(len(values)), values)
        gain = db((256 * volume / 100.0) ** 2) - db(32768.0 ** 2)
        stated, linear = db(np.mean(heard ** 2)) + gain, db(np.mean(resampled ** 2)) + gain
        print("  at volume %g the opening as recorded gives %.1f dBFS, linearly resampled "
              "%.1f dBFS: the capture is %+.2f dB and %+.2f dB from them"
              % (volume, stated, linear, rms - stated, rms - linear))
    if spectrograms:
        os.makedirs(spectrograms, exist_ok=True)
        png = os.path.join(spectrograms, "%s.png" % name)
        subprocess.run(["sox", capture, "-n", "trim", "%ds" % start, "%ds" % (end - start),
                        "remix", "-", "rate", "16k", "spectrogram", "-x", "1200", "-y", "513",
                        "-z", "80", "-t", "%s (%s)" % (name, os.path.basename(capture)), "-o",
                        png], check=True)
        print("  spectrogram: %s" % png)
        png = os.path.join(spectrograms, "%s-close.png" % name)
        close_up(window[:6 * UPDATE].mean(axis=1), png)
        print("  close up (first six updates, 1.3 ms window, 0-8 kHz): %s" % png)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("capture")
    ap.add_argument("--sound", action="append", default=[],
                    help="NAME:WAV:FIRST:LAST, the race frames on which the sound restarts "
                         "(WAV may be empty)")
    ap.add_argument("--volume", type=float, default=25)
    ap.add_argument("--spectrograms", help="folder for a spectrogram PNG of each sound")
    args = ap.parse_args()
    x = read_capture(args.capture)
    sounds = []
    for s in args.sound:
        name, wav, first, last = s.split(":")
        sounds.append((name, read_sample(wav) if wav else None, int(first), int(last)))
    if not sounds:
        print("%s: %.2f s, loudness %.1f LUFS" % (args.capture, len(x) / RATE, lufs(x)))
        return 0
    # A restart lands on the first update after its frame: each sound's window starts with the
    # first update that holds sound near its first frame, placed by the first sound's onset.
    loud = np.nonzero(np.abs(x).max(axis=1) > 64)[0]  # over the dither
    if not len(loud):
        sys.exit("effects_report: the capture is silent")
    origin = loud[0] - sounds[0][2] * FRAME
    for name, sample, first, last in sounds:
        near = loud[loud >= origin + (first - 2) * FRAME]
        if not len(near):
            sys.exit("effects_report: no sound near frame %d" % first)
        start = near[0] // UPDATE * UPDATE
        end = min(start + int((last + 1 - first) * FRAME) // UPDATE * UPDATE,
                  len(x) // UPDATE * UPDATE)
        report(name, x, start, end, sample, args.volume, args.spectrograms, args.capture)
    return 0


if __name__ == "__main__":
    sys.exit(main())
