#!/usr/bin/env python3
# make_sounds.py -- synthesises the three sound effects of the game into assets/ as 8-bit mono WAVs
#
#   python3 tools/sounds/make_sounds.py [output folder, default: assets/ beside tools/]
#
# engine.wav   22883 Hz, 1958 samples: a rough four-cylinder rally engine that loops seamlessly
# skid.wav      6982 Hz,  878 samples: a tyre squeal that stays one squeal when restarted
# offroad.wav   8287 Hz, 1248 samples: gravel rattling against the car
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


# The game restarts skid and off-road on every frame their condition holds, and a restart is
# heard at the next mixing update of the sound device: every 1/60 s where restarts land on the
# frame, every 1024/48000 s (21.3 ms) under OpenAL Soft, whose updates are 1024 frames. So the
# player hears the sound's first 16.7 or 21.3 ms over and over, joined end to start. Both sounds
# are designed to join cleanly at both points.
FRAME_JOIN = 1.0 / 60.0
UPDATE_JOIN = 1024.0 / 48000.0


def scale(samples, peak):
    """Scaled so that the loudest point reaches `peak`, without moving the zero line: the
    openings below rely on being exactly zero where they join."""
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def skid():
    # A rubber squeal: a tone at 1500 Hz with its octave. 1/1500 s divides both 1/60 s and
    # 1024/48000 s, so the opening played again and again is one steady squeal with no seam;
    # its pitch swings 1500 +- 70 Hz once in the first 1/60 s and comes back there in phase, a
    # waver of the rubber that repeats the same way at either restart rate. Played through, the
    # squeal slides down to 1.2 kHz with a slower waver and some hiss, and fades.
    rate, n = 6982, 878
    noise = Noise(0x0051D0)
    hiss = highpass(one_pole_lowpass([noise.uniform() for _ in range(n)], 3000, rate), 1100, rate)
    swing = 70.0
    out = []
    phase, last_t = 2 * math.pi * 1500 * UPDATE_JOIN, UPDATE_JOIN  # 32 whole turns at the join
    for i in range(n):
        t = i / rate
        if t <= UPDATE_JOIN:
            # 1500 Hz plus a swing of the frequency that integrates to nothing over the first
            # 1/60 s, and none from there to the update's end.
            opening = 2 * math.pi * 1500 * t
            if t < FRAME_JOIN:
                opening += swing * FRAME_JOIN * (1 - math.cos(2 * math.pi * t / FRAME_JOIN))
            # The octave turned so that the wave crosses zero gently where it joins, and a
            # resampler's straight lines between the samples stay short there.
            tone = math.sin(opening) - 0.3 * math.sin(2 * opening)
            out.append(tone)
            continue
        # The tail: the tone glides down, phase continuous from the join.
        late = t - UPDATE_JOIN
        f = 1500 - 300 * min(1.0, late / 0.08) + 60 * math.sin(2 * math.pi * 19 * late)
        phase += 2 * math.pi * f * (t - last_t)
        last_t = t
        grow = min(1.0, late / 0.03)
        tone = math.sin(phase) - 0.3 * math.sin(2 * phase)
        out.append(tone + 0.5 * grow * hiss[i])
    env = envelope(n, rate, 0.0, 0.045)
    return rate, scale([e * s for e, s in zip(env, out)], 0.72)


def offroad():
    # Gravel: stones cracking against the car, one after another at uneven gaps, over grit.
    # The opening holds a dense run of hits in the kHz band, where stones are heard, and none of
    # the rumble, which would hum at the restart rate. It is silent for a moment at its start,
    # at 1/60 s and at 1024/48000 s: wherever a restart cuts it, it joins on silence, and the
    # repeat sounds as stones still rattling. Played through, the rumble of loose ground comes
    # in under the stones and the sound fades.
    rate, n = 8287, 1248
    noise = Noise(0x6A7E1)
    grit = highpass([noise.uniform() for _ in range(n)], 900, rate)
    rumble = one_pole_lowpass([noise.uniform() for _ in range(n)], 260, rate)
    rumble = highpass(one_pole_lowpass(rumble, 320, rate), 70, rate)
    rumble = normalise(rumble, 1.0)
    out = [0.0] * n
    # Stones, in seconds: the opening's run at uneven gaps, then more at random gaps.
    opening = [0.0, 0.0019, 0.0032, 0.0056, 0.0070, 0.0094, 0.0106, 0.0129, 0.0146, 0.0174,
               0.0196]
    hits = list(opening)
    t = 0.0225
    while t < n / rate:
        hits.append(t)
        t += 0.0014 + 0.0040 * abs(noise.uniform())
    for h, when in enumerate(hits):
        start = int(round(when * rate))
        first = h < len(opening)
        size = 0.75 + 0.25 * abs(noise.uniform()) if first else 0.35 + 0.6 * abs(noise.uniform())
        decay = 0.00045 + 0.00035 * abs(noise.uniform())
        pitch = 1400 + 1800 * abs(noise.uniform())
        for k in range(min(40, n - start)):
            tk = k / rate
            ring = math.sin(2 * math.pi * pitch * tk) * math.exp(-tk / decay)
            out[start + k] += size * math.exp(-tk / decay) * (grit[(start * 7 + k) % n] + ring)
    mixed = []
    for i in range(n):
        t = i / rate
        swell = 0.0 if t < 0.030 else min(1.0, (t - 0.030) / 0.030)
        mixed.append(0.12 * grit[i] + out[i] + 0.8 * swell * rumble[i])
    # Saturated, as a close, hard sound is: every stone cracks at nearly full strength, which
    # makes the rattle as loud as the squeal.
    mixed = soft_clip(scale(mixed, 1.0), 3.0)
    # Silence at the joins: a half cosine down to zero over 0.4 ms on each side of them.
    gap = 0.0004
    env = envelope(n, rate, gap, 0.030)
    for i in range(n):
        t = i / rate
        for join in (FRAME_JOIN, UPDATE_JOIN):
            d = abs(t - join)
            if d < gap:
                env[i] *= 0.5 - 0.5 * math.cos(math.pi * d / gap)
    return rate, scale([e * s for e, s in zip(env, mixed)], 0.96)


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
