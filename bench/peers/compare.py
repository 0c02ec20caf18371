#!/usr/bin/python3
# compare.py -- renders modules with xmrender and with the two peer players installed from the
# distribution (48 kHz, linear interpolation) and compares their loudness envelopes: per module
# the mean dB distance between each pair of renderings, and whether ours agrees with the peers
# as well as the peers agree with each other.
#   compare.py XMRENDER OUTDIR MODULE.xm...
import os
import shutil
import subprocess
import sys
import wave

import numpy as np

WINDOW = 2400  # frames: 50 ms
FLOOR_DB = -80.0  # quieter windows count as this level


def read_wav(path):
    with wave.open(path, "rb") as w:
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
    return data.reshape(-1, w.getnchannels())


def envelope(frames):
    mono = frames.mean(axis=1) / 32768.0
    n = len(mono) // WINDOW
    rms = np.sqrt((mono[:n * WINDOW].reshape(n, WINDOW) ** 2).mean(axis=1))
    return np.maximum(20 * np.log10(np.maximum(rms, 1e-9)), FLOOR_DB)


def distance(a, b):
    """Mean absolute dB difference after matching overall gain, over the windows either hears."""
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    heard = (a > FLOOR_DB + 1) | (b > FLOOR_DB + 1)
    if not heard.any():
        return 0.0
    both = (a > FLOOR_DB + 20) & (b > FLOOR_DB + 20)
    offset = np.median((a - b)[both]) if both.any() else 0.0
    return float(np.abs(np.maximum(a - offset, FLOOR_DB) - b)[heard].mean())


def render(xmrender, module, outdir):
    name = os.path.splitext(os.path.basename(module))[0]
    paths = {k: os.path.join(outdir, f"{name}.{k}.wav") for k in ("ours", "xmp", "openmpt")}
    # The peers' renderings do not change from run to run: kept in OUTDIR and reused.
    if not os.path.exists(paths["xmp"]):
        subprocess.run(["xmp", "--norc", "-q", "-f", "48000", "-i", "linear", "-o",
                        paths["xmp"], module], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    if not os.path.exists(paths["openmpt"]):
        copy = os.path.join(outdir, f"{name}.xm")
        shutil.copyfile(module, copy)
        subprocess.run(["openmpt123", "--render", "-q", "--force", "--samplerate", "48000",
                        "--filter", "2", "--no-float", "--output-type", "wav", copy],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.replace(copy + ".wav", paths["openmpt"])
        os.remove(copy)
    seconds = len(read_wav(paths["xmp"])) / 48000.0
    subprocess.run([xmrender, module, paths["ours"], "--seconds", f"{seconds:.3f}"], check=True,
                   stdout=subprocess.DEVNULL)
    return {k: envelope(read_wav(p)) for k, p in paths.items()}


def main():
    xmrender, outdir, modules = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(outdir, exist_ok=True)
    agree = 0
    print(f"{'module':24} {'ours-xmp':>9} {'ours-mpt':>9} {'xmp-mpt':>9}  agrees")
    for module in modules:
        e = render(xmrender, module, outdir)
        ox, om, xm = (distance(e["ours"], e["xmp"]), distance(e["ours"], e["openmpt"]),
                      distance(e["xmp"], e["openmpt"]))
        # As well as the peers agree with each other: neither of our distances exceeds the
        # peers' own by more than a tenth (and a hair, for peers that are nearly identical).
        ok = max(ox, om) <= 1.1 * xm + 0.02
        agree += ok
        print(f"{os.path.basename(module):24} {ox:9.2f} {om:9.2f} {xm:9.2f}  {'yes' if ok else 'no'}")
    print(f"{agree} of {len(modules)} modules agree with the peers as well as they agree with "
          f"each other")


if __name__ == "__main__":
    main()
