#!/usr/bin/python3
# music_report.py -- measures a module as it is heard: renders it with xmrender (whole and with
# groups of instruments alone) and prints its peak, loudness per band, left/right correlation,
# the balance of left and right under 150 Hz, the level of the drums against the lead, each
# instrument's level in the lead's band (250 Hz to 2.5 kHz) against the lead's and where it sits
# between left and right, clicks where sounds end, and the loop seam.
#
#   tools/music_report.py BUILD/tools/xmrender assets/music.xm [--spectrogram OUT.png]
#
# Instruments are told apart by their names: kick, snare, hat and kick+cymbal are the drums;
# lead and pad the tune's top line. A group is heard alone by rendering a copy of the module in
# which every other sample's data is silence (the cells stay, so the timing is the same).
import argparse
import os
import struct
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 48000
DRUMS = ("kick", "snare", "hat", "kick+cymbal")
LEAD = ("lead", "pad")
BANDS = ((20, 150), (150, 500), (500, 2500), (2500, 8000), (8000, 20000))
MID = (250, 2500)  # where the tune sits


def parse(module):
    """The module's header fields, note triggers per instrument over the order list, and where
    each instrument's sample data lies: [(name, offset, length)]."""
    d = module
    u16 = lambda at: struct.unpack_from("<H", d, at)[0]
    u32 = lambda at: struct.unpack_from("<I", d, at)[0]
    header = 60 + u32(60)
    song = dict(length=u16(64), restart=u16(66), channels=u16(68), patterns=u16(70),
                instruments=u16(72), tempo=u16(76), bpm=u16(78))
    orders = list(d[80:80 + song["length"]])
    at = header
    patterns = []
    for _ in range(song["patterns"]):
        rows, size = u16(at + 5), u16(at + 7)
        cell, end = at + u32(at), at + u32(at) + size
        notes = []
        while cell < end:
            first = d[cell]
            f = [0] * 5
            if first & 0x80:
                cell += 1
                for i in range(5):
                    if first & (1 << i):
                        f[i] = d[cell]
                        cell += 1
            else:
                f = list(d[cell:cell + 5])
                cell += 5
            notes.append(f)
        patterns.append((rows, notes))
        at = end
    samples = []
    for _ in range(song["instruments"]):
        size, name, count = u32(at), d[at + 4:at + 26], u16(at + 27)
        name = name.split(b"\0")[0].decode("latin-1")
        at += size
        lengths = []
        for _ in range(count):
            lengths.append(u32(at))
            song.setdefault("panning", {})[name] = d[at + 15]
            at += 40
        for n in lengths:
            samples.append((name, at, n))
            at += n
        if not count:
            samples.append((name, at, 0))
    triggers = {}
    song["pan commands"] = 0  # 8xx, E8x, Px, Lx, Rx, Pxy: any of them moves an instrument
    for o in orders:
        for f in patterns[o][1]:
            if 0 < f[0] < 97 and f[1]:
                name = samples[f[1] - 1][0]
                triggers[name] = triggers.get(name, 0) + 1
            if f[3] in (8, 25) or (f[3] == 14 and f[4] >> 4 == 8) or f[2] >> 4 in (0xC, 0xD, 0xE):
                song["pan commands"] += 1
    rows = sum(patterns[o][0] for o in orders)
    song["seconds"] = rows * song["tempo"] * 2.5 / song["bpm"]
    return song, triggers, samples


def alone(module, samples, keep):
    """The module with every sample not named in `keep` turned to silence."""
    d = bytearray(module)
    for name, offset, length in samples:
        if name not in keep:
            d[offset:offset + length] = bytes(length)  # delta 0 all along: silence
    return bytes(d)


def render(xmrender, module, seconds, work, tag, trace=None):
    xm = os.path.join(work, tag + ".xm")
    wav = os.path.join(work, tag + ".wav")
    with open(xm, "wb") as f:
        f.write(module)
    command = [xmrender, xm, wav, "--seconds", "%.3f" % seconds]
    if trace:
        command += ["--trace", trace]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    with wave.open(wav) as w:
        frames = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
    return frames.reshape(-1, 2).astype(np.float64), wav


def db(x):
    return 10 * np.log10(max(x, 1e-20))


def rms_db(x):
    return db(np.mean(x * x)) - db(32768.0 ** 2)


def band_levels(x):
    """Power per band of both channels, in dB against the whole."""
    spectrum = np.abs(np.fft.rfft(x, axis=0)) ** 2
    power = spectrum.sum(axis=1)
    freq = np.fft.rfftfreq(len(x), 1 / RATE)
    total = power.sum()
    return [(lo, hi, db(power[(freq >= lo) & (freq < hi)].sum() / total)) for lo, hi in BANDS]


def band_power(x, lo, hi):
    """Mean power of both channels in [lo, hi) Hz, in dBFS."""
    spectrum = (np.abs(np.fft.rfft(x, axis=0)) ** 2).sum(axis=1)
    freq = np.fft.rfftfreq(len(x), 1 / RATE)
    return db(spectrum[(freq >= lo) & (freq < hi)].sum() * 2 / len(x) ** 2 / 2) - db(32768.0 ** 2)


def left_less_right(x, below=None):
    """Left against right in dB, over the whole band or under `below` Hz."""
    if below:
        spectrum = np.abs(np.fft.rfft(x, axis=0)) ** 2
        keep = np.fft.rfftfreq(len(x), 1 / RATE) < below
        return db(spectrum[keep, 0].sum()) - db(spectrum[keep, 1].sum())
    return db(np.mean(x[:, 0] ** 2)) - db(np.mean(x[:, 1] ** 2))


def abrupt_ends(x, jump=100, quiet=2, after=48, edge=4, before=64):
    """Places where a sound heard alone stops short: silence (nothing over `quiet` for `after`
    frames) that follows, within `edge` frames, a level of at least `jump` and at least a quarter
    of the level of the `before` frames ahead of it. The mixer's own fade when a note is cut
    (64 frames) does not count; a sample that ends away from zero does."""
    level = np.abs(x).max(axis=1)
    loud = level > quiet
    count = 0
    for n in np.nonzero(loud[:-1] & ~loud[1:])[0] + 1:
        if n < before or n + after > len(level) or loud[n:n + after].any():
            continue
        step = level[n - edge:n].max()
        if step >= jump and step >= level[n - before:n].max() / 4:
            count += 1
    return count


def vibrato_depths(trace, channels):
    """The widest pitch offset under a semitone on each channel, in cents: how far the vibrato
    swings (arpeggio steps are whole semitones and do not count). The linear table has 64 period
    units to the semitone."""
    widest = [0] * channels
    with open(trace) as f:
        for line in f:
            field = line.split()
            channel, offset = int(field[4]), abs(int(field[8]))
            if offset < 64:
                widest[channel] = max(widest[channel], offset)
    return [w * 100 / 64 for w in widest]


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("xmrender")
    ap.add_argument("module")
    ap.add_argument("--spectrogram", help="write a spectrogram of the song (sox) to this PNG")
    args = ap.parse_args()
    module = open(args.module, "rb").read()
    song, triggers, samples = parse(module)
    end = int(round(song["seconds"] * RATE))
    names = sorted({n for n, _, length in samples if length})

    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "mix.trace")
        mix, wav = render(args.xmrender, module, song["seconds"] + 8, work, "mix", trace)
        waver = vibrato_depths(trace, song["channels"])
        if args.spectrogram:
            subprocess.run(["sox", wav, "-n", "trim", "0", "%.3f" % song["seconds"], "remix", "-",
                            "spectrogram", "-x", "1600", "-y", "513", "-z", "90",
                            "-t", os.path.basename(args.module), "-o", args.spectrogram],
                           check=True)
        drums, _ = render(args.xmrender, alone(module, samples, DRUMS), song["seconds"], work, "d")
        lead, _ = render(args.xmrender, alone(module, samples, LEAD), song["seconds"], work, "l")
        ends, mid, side, high = {}, {}, {}, {}
        for name in names:
            solo, _ = render(args.xmrender, alone(module, samples, (name,)), song["seconds"], work,
                             "solo")
            ends[name] = abrupt_ends(solo[:end])
            mid[name] = band_power(solo[:end], *MID)
            side[name] = left_less_right(solo[:end])
            high[name] = band_power(solo[:end], *BANDS[-1])

    x = mix[:end]
    peak = np.abs(x).max()
    print("module: %s, %d bytes, %d orders, %.2f s a loop" % (args.module, len(module),
                                                              song["length"], song["seconds"]))
    print("peak: %.2f dBFS" % (20 * np.log10(max(peak, 1) / 32768)))
    print("loudness: %.2f dBFS RMS" % rms_db(x))
    for lo, hi, level in band_levels(x):
        print("band %5d-%5d Hz: %6.2f dB of the total" % (lo, hi, level))
    print("band  8000-20000 Hz: %.2f %% of the power" % (100 * 10 ** (band_levels(x)[-1][2] / 10)))
    print("left/right correlation: %.3f" % np.corrcoef(x[:, 0], x[:, 1])[0, 1])
    print("left against right: %+.2f dB; under 150 Hz %+.2f dB" % (left_less_right(x),
                                                                   left_less_right(x, 150)))
    print("panning (128 the middle) of each sample: %s; pan commands in the cells: %d"
          % (", ".join("%s %d" % (n, p) for n, p in sorted(song["panning"].items())),
             song["pan commands"]))
    whole = band_power(x, 0, RATE)
    for name in names:
        print("%-12s %d-%d Hz: %6.2f dBFS, %+6.2f dB against the lead; left against right "
              "%+6.2f dB; 8-20 kHz %.2f %% of the mix's power"
              % (name, MID[0], MID[1], mid[name], mid[name] - mid.get("lead", 0), side[name],
                 100 * 10 ** ((high[name] - whole) / 10)))
    print("drums against lead: %+.2f dB (drums %.2f, lead %.2f dBFS RMS)"
          % (rms_db(drums[:end]) - rms_db(lead[:end]), rms_db(drums[:end]), rms_db(lead[:end])))
    total = 0
    for name in names:
        total += ends[name]
        print("clicks at sound ends, %-12s %3d of %3d notes a loop"
              % (name + ":", ends[name], triggers.get(name, 0)))
    print("clicks at sound ends: %d" % total)
    print("largest pitch waver (vibrato) per channel: %s cents"
          % ", ".join("%.0f" % c for c in waver))

    # The seam: the song goes on at its restart as it began, without a jump or a drop.
    seam = x[-RATE:], mix[end:end + RATE]
    around = np.abs(np.diff(mix[end - 240:end + 240], axis=0)).max()
    typical = np.percentile(np.abs(np.diff(x, axis=0)), 99.9)
    start = x[:4 * RATE].ravel()
    again = mix[end:end + 4 * RATE].ravel()
    print("loop seam: level %.2f dB before, %.2f dB after; largest step %d (99.9%% of the "
          "song's steps are under %d); the next 4 s against the first 4 s: correlation %.3f"
          % (rms_db(seam[0]), rms_db(seam[1]), around, typical,
             np.corrcoef(start, again)[0, 1]))


if __name__ == "__main__":
    sys.exit(main())
