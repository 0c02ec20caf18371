#!/usr/bin/env python3
# make_sounds.py -- synthesises the three sound effects of the game into assets/ as 8-bit mono WAVs
#
#   python3 tools/sounds/make_sounds.py [output folder, default: assets/ beside tools/]
#
# engine.wav   22883 Hz, 1958 samples: a small four-cylinder rally engine that loops seamlessly
# skid.wav      6982 Hz,  878 samples: a short tyre squeal
# offroad.wav   8287 Hz, 1248 samples: gravel rumbling under the tyres
#
# Only the standard library is used, and every random number comes from a fixed-seed generator
# of our own, so running it again writes the same bytes.
import math
import os
import sys
import wave


class Noise:
    """xorshift32: the same numbers on every run and every Python."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def uniform(self):
        """-1 .. 1"""
        return self.next() / 2147483648.0 - 1.0


def one_pole_lowpass(samples, cutoff, rate, circular=False):
    """A gentle low-pass. Circular: run twice round the buffer, so that the end flows into the
    start and a looping sound has no seam."""
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff / rate)
    y = 0.0
    out = [0.0] * len(samples)
    for _ in range(2 if circular else 1):
        for i, s in enumerate(samples):
            y += a * (s - y)
            out[i] = y
    return out


def normalise(samples, peak):
    mean = sum(samples) / len(samples)
    centred = [s - mean for s in samples]
    top = max(abs(s) for s in centred) or 1.0
    return [s * peak / top for s in centred]


def envelope(n, rate, attack, release):
    """Rises over `attack` seconds, falls to silence over the last `release` seconds, so that
    a sound played once starts and ends without a click."""
    out = []
    for i in range(n):
        t = i / rate
        rest = (n - 1 - i) / rate
        g = 1.0
        if t < attack:
            g = 0.5 - 0.5 * math.cos(math.pi * t / attack)
        if rest < release:
            g = min(g, 0.5 - 0.5 * math.cos(math.pi * rest / release))
        out.append(g)
    return out


def write_wav(path, rate, samples):
    """8-bit PCM is unsigned, with silence at 128."""
    data = bytes(max(0, min(255, int(round(128.0 + 127.0 * s)))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(rate)
        w.writeframes(data)


def engine():
    # The loop holds 12 firings, three full cycles of a four-cylinder four-stroke engine, so
    # every partial is a whole number of periods in the 1958 samples and the loop joins
    # without a seam. At the recorded rate the firing rate is 12 * 22883 / 1958 = 140 Hz; the
    # game plays it from 8000 Hz (49 Hz, a fast idle) to 45500 Hz (279 Hz, near the limiter).
    rate, n, firings = 22883, 1958, 12
    noise = Noise(0x5EED1234)
    # Each firing is an exhaust pulse ringing in the pipe: two damped resonances and a burst
    # of combustion noise. The four cylinders differ a little, which gives the hum its lumpy,
    # small-engine character (partials at half and quarter orders of the firing rate).
    cylinder_gain = [1.0, 0.82, 0.93, 0.76]
    cylinder_tone = [1.0, 1.04, 0.97, 1.02]
    pulses = []
    for j in range(firings):
        bursts = [noise.uniform() for _ in range(96)]
        # Half a firing in, so that the loop point falls between two pulses.
        pulses.append(((j + 0.5) * n / firings, cylinder_gain[j % 4], cylinder_tone[j % 4], bursts))
    out = []
    for i in range(n):
        s = 0.0
        for start, gain, tone, bursts in pulses:
            # Circular distance back to the pulse: pulses near the end ring on into the start.
            d = (i - start) % n
            t = d / rate
            ring = (math.exp(-t / 0.0030) * math.sin(2 * math.pi * 310 * tone * t) +
                    0.55 * math.exp(-t / 0.0014) * math.sin(2 * math.pi * 980 * tone * t + 0.7) +
                    0.25 * math.exp(-t / 0.0007) * math.sin(2 * math.pi * 2350 * t + 1.9))
            k = int(d)
            burst = bursts[k] * math.exp(-t / 0.0012) if k < len(bursts) else 0.0
            s += gain * (ring + 0.35 * burst)
        # The body of the sound: the firing rate and its octave, steady under the pulses.
        phase = 2 * math.pi * firings * i / n
        s += 0.45 * math.sin(phase) + 0.2 * math.sin(2 * phase + 0.4)
        out.append(s)
    out = one_pole_lowpass(out, 5200, rate, circular=True)
    return rate, normalise(out, 0.92)


def skid():
    # A rubber squeal: a bright tone that wobbles as the tyre sticks and slips, with hiss. It
    # speaks at once, because the game restarts it on every frame the car slides.
    rate, n = 6982, 878
    noise = Noise(0x0051D0)
    hiss = one_pole_lowpass([noise.uniform() for _ in range(n)], 2600, rate)
    hiss = [h - l for h, l in zip(hiss, one_pole_lowpass(hiss, 900, rate))]  # band 900..2600 Hz
    env = envelope(n, rate, 0.004, 0.030)
    out = []
    phase = 0.0
    drift = 0.0
    for i in range(n):
        t = i / rate
        drift += 0.02 * (noise.uniform() - drift)
        f = 1020 + 55 * math.sin(2 * math.pi * 17 * t) + 300 * drift + 160 * t
        phase += 2 * math.pi * f / rate
        stick = 0.75 + 0.25 * math.sin(2 * math.pi * 71 * t + 0.3 * math.sin(2 * math.pi * 9 * t))
        tone = math.sin(phase) + 0.45 * math.sin(2 * phase + 0.5) + 0.18 * math.sin(3 * phase)
        out.append(env[i] * (stick * tone + 0.9 * hiss[i]))
    return rate, normalise(out, 0.9)


def offroad():
    # Gravel: a low rumble of the tyres on loose ground with stones cracking and rattling.
    rate, n = 8287, 1248
    noise = Noise(0x6A7E1)
    rumble = one_pole_lowpass([noise.uniform() for _ in range(n)], 140, rate)
    rumble = one_pole_lowpass(rumble, 220, rate)
    rumble = normalise(rumble, 1.0)
    out = [0.0] * n
    # Stones: short bursts of band noise at random moments, of random size.
    stones = []
    t = 0
    while t < n:
        stones.append((t, 0.25 + 0.75 * abs(noise.uniform()), 0.0006 + 0.0012 * abs(noise.uniform())))
        t += 12 + int(40 * abs(noise.uniform()))
    grit = [noise.uniform() for _ in range(n)]
    grit = [g - l for g, l in zip(grit, one_pole_lowpass(grit, 1200, rate))]
    for start, size, decay in stones:
        for k in range(min(160, n - start)):
            out[start + k] += size * math.exp(-(k / rate) / decay) * grit[start + k]
    env = envelope(n, rate, 0.004, 0.025)
    thump = [math.sin(2 * math.pi * 64 * i / rate) * (0.6 + 0.4 * math.sin(2 * math.pi * 13 * i / rate))
             for i in range(n)]
    mixed = [env[i] * (0.9 * rumble[i] + 1.8 * out[i] + 0.3 * thump[i]) for i in range(n)]
    return rate, normalise(mixed, 0.9)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets")
    os.makedirs(folder, exist_ok=True)
    for name, make in (("engine.wav", engine), ("skid.wav", skid), ("offroad.wav", offroad)):
        rate, samples = make()
        write_wav(os.path.join(folder, name), rate, samples)
        print(f"{name}: {rate} Hz, {len(samples)} samples")


if __name__ == "__main__":
    main()
