#!/usr/bin/python3
# speed.py -- whole-process rendering speed of xmrender beside the peer players that are
# installed (48 kHz, linear interpolation, WAV to a file): seconds of audio per CPU second of
# each program, runs interleaved so that a busy machine slows all of them alike, and per
# module and overall the median ratio of ours to each peer over the interleaved pairs.
#   speed.py XMRENDER [--pairs N] [--seconds S] MODULE.xm...
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile


def commands(xmrender, module, out, seconds):
    yield "ours", [xmrender, module, out, "--seconds", str(seconds)]
    if shutil.which("xmp"):
        yield "xmp", ["xmp", "--norc", "-q", "-f", "48000", "-i", "linear", "-t", str(seconds),
                      "-o", out, module]
    if shutil.which("openmpt123"):
        yield "openmpt123", ["openmpt123", "-q", "--batch", "--force", "--samplerate", "48000",
                             "--filter", "2", "--no-float", "--end-time", str(seconds), "-o",
                             out, module]


def speed(command, out):
    """Seconds of audio per CPU second (user and system) of one run."""
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        raise RuntimeError(f"{command[0]} failed on {command[-1]}")
    audio = (os.path.getsize(out) - 44) / 4 / 48000.0
    return audio / (usage.ru_utime + usage.ru_stime)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("xmrender")
    parser.add_argument("modules", nargs="+")
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=60)
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    ratios = {}
    try:
        for module in args.modules:
            out = os.path.join(scratch, "out.wav")
            runs = {}
            for _ in range(args.pairs):
                for name, command in commands(args.xmrender, module, out, args.seconds):
                    runs.setdefault(name, []).append(speed(command, out))
            line = f"{os.path.basename(module):24}"
            for name, speeds in runs.items():
                line += f" {name} {statistics.median(speeds):7.1f}"
            for name, speeds in runs.items():
                if name == "ours":
                    continue
                pair = [o / p for o, p in zip(runs["ours"], speeds)]
                ratios.setdefault(name, []).extend(pair)
                line += f"  ours/{name} {statistics.median(pair):5.2f}x"
            print(line, flush=True)
    finally:
        shutil.rmtree(scratch)
    for name, pair in ratios.items():
        print(f"median of {len(pair)} interleaved pairs, ours/{name}: "
              f"{statistics.median(pair):.2f}x")


if __name__ == "__main__":
    main()
