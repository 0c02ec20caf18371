#!/usr/bin/env python3
# make_sounds.py -- synthesises the three sound effects of the game into assets/ as 8-bit mono WAVs
#
#   python3 tools/sounds/make_sounds.py [output folder, default: assets/ beside tools/]
#
# engine.wav   22883 Hz, 1958 samples: a rough four-cylinder rally engine that loops seamlessly
# skid.wav      6982 Hz,  878 samples: a short tyre squeal that chatters when restarted
# offroad.wav   8287 Hz, 1248 samples: gravel rattling under the tyres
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


def soft_clip(samples, drive):
    """tanh saturation: rounds the peaks off and thickens the sound, as an exhaust does."""
    top = math.tanh(drive)
    return [math.tanh(drive * s) / top for s in samples]


def highpass(samples, cutoff, rate, circular=False):
    """What the gentle low-pass takes away: keeps a sound clear of rumble below `cutoff`."""
    low = one_pole_lowpass(samples, cutoff, rate, circular)
    return [s - l for s, l in zip(samples, low)]


def engine():
    # The loop holds 12 firings, three full cycles of a four-cylinder four-stroke engine, so
    # every partial is a whole number of periods in the 1958 samples and the loop joins
    # without a seam. At the recorded rate the firing rate is 12 * 22883 / 1958 = 140 Hz; the
    # game plays it from 8000 Hz (49 Hz, a fast idle) to 45500 Hz (279 Hz, near the limiter).
    # Each firing is a sharp exhaust pulse that rings through the pipe's resonances, so the
    # note is a dense row of harmonics rather than a hum: heard even at idle on a small
    # speaker, where the firing rate itself is too low to come through.
    rate, n, firings = 22883, 1958, 12
    noise = Noise(0x5EED1234)
    # The four cylinders differ in strength, timing and tone: partials at half and quarter
    # orders of the firing rate, the lumpy, rough character of a small tuned engine.
    cylinder_gain = [1.0, 0.78, 0.92, 0.70]
    cylinder_tone = [1.0, 1.06, 0.95, 1.03]
    cylinder_lag = [0.0, 0.035, -0.02, 0.05]  # in firings
    # Pipe resonances: frequency at the recorded rate, decay, strength, phase.
    resonances = [(420, 0.0045, 0.55, 0.0), (760, 0.0030, 1.0, 0.9), (1350, 0.0018, 0.8, 2.1),
                  (2300, 0.0011, 0.55, 0.4), (3900, 0.0006, 0.35, 1.3)]
    pulses = []
    for j in range(firings):
        c = j % 4
        bursts = [noise.uniform() for _ in range(160)]
        # Half a firing in, so that the loop point falls between two pulses.
        start = (j + 0.5 + cylinder_lag[c]) * n / firings
        pulses.append((start, cylinder_gain[c], cylinder_tone[c], bursts))
    out = []
    for i in range(n):
        s = 0.0
        for start, gain, tone, bursts in pulses:
            # Circular distance back to the pulse: pulses near the end ring on into the start.
            d = (i - start) % n
            t = d / rate
            ring = 0.0
            for f, decay, strength, phase in resonances:
                ring += strength * math.exp(-t / decay) * math.sin(2 * math.pi * f * tone * t + phase)
            # The blast itself: a click at the opening of the exhaust valve.
            blast = math.exp(-t / 0.00035) * (1.0 - 2.0 * t / 0.0005 if t < 0.0005 else -math.exp(-t / 0.0012))
            # Combustion noise: a burst of rough noise, loudest just after the blast.
            k = int(d)
            burst = bursts[k] * math.exp(-t / 0.0025) if k < len(bursts) else 0.0
            s += gain * (ring + 0.9 * blast + 0.55 * burst)
        # Some body under the pulses: the firing rate and its octave.
        phase = 2 * math.pi * firings * i / n
        s += 0.25 * math.sin(phase) + 0.15 * math.sin(2 * phase + 0.4)
        out.append(s)
    out = highpass(out, 60, rate, circular=True)  # nothing below the firing rate's half order
    out = one_pole_lowpass(out, 7000, rate, circular=True)
    out = soft_clip(normalise(out, 1.0), 2.5)
    return rate, normalise(out, 0.92)


def skid():
    # A rubber squeal: a bright tone that wobbles as the tyre sticks and slips, with hiss. The
    # game restarts it on every frame the car slides, so only its first 17 ms are heard, over
    # and over: they already squeal at full strength, and the tyre chatters in them three
    # times at uneven gaps, so that the repeat sounds like a judder of the rubber rather than a
    # hum at the frame rate. Played through, the squeal goes on and fades.
    rate, n = 6982, 878
    noise = Noise(0x0051D0)
    hiss = one_pole_lowpass([noise.uniform() for _ in range(n)], 3000, rate)
    hiss = highpass(hiss, 1100, rate)  # band 1100..3000 Hz
    env = envelope(n, rate, 0.0004, 0.040)
    # Stick-slip: moments when the tread grips and the squeal chokes for a moment.
    grips = [0.0035, 0.0081, 0.0139, 0.0215, 0.0262, 0.0341, 0.0452, 0.0520, 0.0633, 0.0700,
             0.0815, 0.0890, 0.1000]
    out = []
    phase = 0.0
    drift = 0.0
    for i in range(n):
        t = i / rate
        drift += 0.03 * (noise.uniform() - drift)
        f = 1180 + 140 * math.sin(2 * math.pi * 23 * t + 1.0) + 260 * drift - 250 * t
        phase += 2 * math.pi * f / rate
        choke = 1.0
        for g in grips:
            choke -= 0.75 * math.exp(-((t - g) / 0.0009) ** 2)
        tone = math.sin(phase) + 0.5 * math.sin(2 * phase + 0.5) + 0.2 * math.sin(3 * phase + 1.1)
        out.append(env[i] * (max(choke, 0.1) * tone + 0.7 * hiss[i]))
    out = highpass(out, 400, rate)
    return rate, normalise(out, 0.9)


def offroad():
    # Gravel: stones cracking and rattling under the tyres, over a rumble of loose ground. The
    # game restarts it on every frame the car is off the road, so its first 17 ms are what is
    # heard most: they hold four or five stone hits of different sizes at uneven gaps over
    # grit, without the low rumble, which would turn into a hum at the frame rate. Played
    # through, the rumble comes in under the stones and the sound fades.
    rate, n = 8287, 1248
    noise = Noise(0x6A7E1)
    grit = highpass([noise.uniform() for _ in range(n)], 900, rate)
    rumble = one_pole_lowpass([noise.uniform() for _ in range(n)], 260, rate)
    rumble = highpass(one_pole_lowpass(rumble, 320, rate), 70, rate)
    rumble = normalise(rumble, 1.0)
    out = [0.0] * n
    # Stones: short bursts of band noise, each with a ring of its own, at uneven moments.
    hits = [0, 24, 41, 77, 108]  # samples: the opening's uneven rattle
    t = 130
    while t < n:
        hits.append(t)
        t += 14 + int(46 * abs(noise.uniform()))
    for h, start in enumerate(hits):
        size = 0.35 + 0.65 * abs(noise.uniform()) if h else 1.0
        decay = 0.0005 + 0.0012 * abs(noise.uniform())
        pitch = 1400 + 1800 * abs(noise.uniform())
        for k in range(min(120, n - start)):
            tk = k / rate
            ring = math.sin(2 * math.pi * pitch * tk) * math.exp(-tk / (decay * 0.7))
            out[start + k] += size * math.exp(-tk / decay) * (grit[(start * 7 + k) % n] + 0.8 * ring)
    env = envelope(n, rate, 0.0003, 0.030)
    mixed = []
    for i in range(n):
        t = i / rate
        swell = 0.0 if t < 0.020 else min(1.0, (t - 0.020) / 0.030)
        mixed.append(env[i] * (0.25 * grit[i] + 1.6 * out[i] + 0.7 * swell * rumble[i]))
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
