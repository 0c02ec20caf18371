// instruments.cpp -- the music's instruments, synthesised from sines and a fixed noise seed.
//
// Every instrument is an 8-bit delta sample, looped forward over whole waveform cycles or not
// looped at all; there are no envelopes, the shapes are baked into the samples (and the tune's
// volume column). Everything is computed from fixed numbers: the samples never change.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/music/music.h"

namespace music {

namespace {

constexpr double Pi = 3.14159265358979323846;

// A fixed noise source: the same bytes on every run.
struct Noise {
    std::uint32_t state = 0x2545F491u;
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0; // -1..1
    }
};

std::vector<int> Quantise(const std::vector<double>& v, double peak)
{
    std::vector<int> out(v.size());
    for (std::size_t i = 0; i < v.size(); i++) {
        double x = std::round(v[i] * peak);
        if (x > 127) x = 127;
        if (x < -127) x = -127;
        out[i] = static_cast<int>(x);
    }
    return out;
}

double PeakOf(const std::vector<double>& v)
{
    double m = 1e-9;
    for (double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

// One waveform cycle of `len` samples from harmonic amplitudes (index 1 = fundamental),
// each shifted by phaseShift, normalised to -1..1. Sums of sines are band-limited, so high notes do not alias harshly.
std::vector<double> Cycle(int len, const std::vector<double>& harmonics, double phaseShift = 0)
{
    std::vector<double> v(static_cast<std::size_t>(len));
    for (int i = 0; i < len; i++) {
        double t = static_cast<double>(i) / len;
        double s = 0;
        for (std::size_t k = 1; k < harmonics.size(); k++)
            s += harmonics[k] * std::sin(2 * Pi * static_cast<double>(k) * t + phaseShift);
        v[static_cast<std::size_t>(i)] = s;
    }
    double m = PeakOf(v);
    for (double& x : v)
        x /= m;
    return v;
}

// Tonal samples hold 64-sample cycles; a relative note of +12 makes note names true pitches
// (8363 Hz at C-4 would give a 32-sample cycle its pitch). The finetune takes out the last
// few cents between 8363/32 Hz and a true C-4.
constexpr int CycleLen = 64;
constexpr std::int8_t CycleRelNote = 12;
constexpr std::int8_t CycleFinetune = 2;

// A tonal sample: 64-sample cycles, looped from loopStart over one cycle to the end, tuned so
// that note names sound at their true pitch.
xm::Sample TonalSample(const char* name, std::vector<int> data, std::uint32_t loopStart,
                       std::uint8_t volume, std::uint8_t panning)
{
    xm::Sample s;
    s.name = name;
    s.data = std::move(data);
    s.loopType = 1;
    s.loopStart = loopStart;
    s.loopLength = CycleLen;
    s.volume = volume;
    s.finetune = CycleFinetune;
    s.panning = panning;
    s.relativeNote = CycleRelNote;
    return s;
}

// Bass: a saw whose upper harmonics close down over its first twelve cycles, a pluck without
// an envelope, then its last cycle, still with an edge to it, loops.
xm::Sample MakeBass()
{
    std::vector<double> v;
    const int cycles = 12;
    for (int c = 0; c < cycles; c++) {
        double bright = 1.0 - static_cast<double>(c) / (cycles - 1); // 1 .. 0
        std::vector<double> h(20, 0.0);
        for (int k = 1; k < 20; k++) {
            double cutoff = 2.5 + 7.0 * bright;
            h[k] = (1.0 / k) * std::exp(-static_cast<double>(k) / cutoff);
        }
        h[1] += 0.35; // weight in the fundamental for small speakers
        std::vector<double> cyc = Cycle(CycleLen, h);
        double amp = 0.75 + 0.25 * bright;
        for (double x : cyc)
            v.push_back(x * amp);
    }
    return TonalSample("bass", Quantise(v, 110), (cycles - 1) * CycleLen, 36, 128);
}

// Lead: a 25 % pulse, bright and reedy, brightest on its first cycles. Sixteen harmonics: the
// tune's top note (F-6) keeps them all under half the mixing rate.
xm::Sample MakeLead()
{
    std::vector<double> v;
    const int cycles = 6;
    const double duty = 0.25;
    for (int c = 0; c < cycles; c++) {
        double bright = 1.0 - static_cast<double>(c) / (cycles - 1);
        std::vector<double> h(17, 0.0);
        for (int k = 1; k < 17; k++) {
            double sigma = std::exp(-static_cast<double>(k) / (24.0 + 16.0 * bright));
            h[k] = std::sin(Pi * k * duty) / k * sigma;
        }
        // a pulse is a sum of cosines: each sine shifted a quarter turn
        std::vector<double> cyc = Cycle(CycleLen, h, Pi / 2);
        for (double x : cyc)
            v.push_back(x * (0.85 + 0.15 * bright));
    }
    return TonalSample("lead", Quantise(v, 112), (cycles - 1) * CycleLen, 54, 184);
}

// Stabs: a hollow square (odd harmonics), chip-like, which suits the arpeggio.
xm::Sample MakeArp()
{
    std::vector<double> h(26, 0.0);
    for (int k = 1; k < 26; k += 2)
        h[k] = std::pow(k, -0.75);
    return TonalSample("stab", Quantise(Cycle(CycleLen, h), 100), 0, 26, 64);
}

// Pad: a soft saw for the held notes of the intro and the bridge.
xm::Sample MakePad()
{
    std::vector<double> h(14, 0.0);
    for (int k = 1; k < 14; k++)
        h[k] = 1.0 / std::pow(k, 1.3);
    return TonalSample("pad", Quantise(Cycle(CycleLen, h), 105), 0, 36, 184);
}

// Drums are recorded at 16726 Hz (snare and hat 33452 Hz, so that their noise reaches up to
// 16 kHz) and played on C-4: relative notes +12 and +24 bring them back to their own rate.
constexpr double DrumRate = 16726.0;

// A drum sample, not looped, scaled so that its loudest point reaches `peak`. Its last eighth
// fades out on a half cosine, so it ends on zero whatever the wave was doing there.
xm::Sample DrumSample(const char* name, std::vector<double> v, double peak, std::uint8_t volume,
                      std::int8_t relativeNote, std::uint8_t panning)
{
    std::size_t fade = v.size() / 8;
    for (std::size_t i = 0; i < fade; i++)
        v[v.size() - 1 - i] *=
            0.5 - 0.5 * std::cos(Pi * static_cast<double>(i) / static_cast<double>(fade));
    xm::Sample s;
    s.name = name;
    s.data = Quantise(v, peak / PeakOf(v));
    s.volume = volume;
    s.panning = panning;
    s.relativeNote = relativeNote;
    return s;
}

// The kick: a sine falling from 190 to 48 Hz with a bright click on its front, driven into a
// soft clip so its body stays near full for its first 45 ms.
std::vector<double> KickWave(int n)
{
    std::vector<double> v(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; i++) {
        double t = i / DrumRate;
        double f = 48.0 + 142.0 * std::exp(-t / 0.022);
        phase += 2 * Pi * f / DrumRate;
        double amp = std::exp(-t / 0.065);
        double click = std::exp(-t / 0.0012) * 0.8;
        double x = std::sin(phase) * amp + click * std::sin(phase * 5);
        v[static_cast<std::size_t>(i)] = std::tanh(3.0 * x);
    }
    return v;
}

xm::Sample MakeKick() { return DrumSample("kick", KickWave(2600), 126, 64, 12, 128); }

// High-passed noise: each value less a share of the one before (0: white, 1: the difference).
std::vector<double> BrightNoise(Noise noise, int n, double tilt)
{
    std::vector<double> v(static_cast<std::size_t>(n));
    double prev = 0;
    for (double& x : v) {
        double raw = noise.Next();
        x = raw - tilt * prev;
        prev = raw;
    }
    return v;
}

// Snare: two drum-head tones under a crack of bright noise that rings on a little longer.
xm::Sample MakeSnare()
{
    const double rate = DrumRate * 2;
    const int n = 3600;
    std::vector<double> hiss = BrightNoise(Noise{}, n, 0.9);
    std::vector<double> v(n);
    for (int i = 0; i < n; i++) {
        double t = i / rate;
        double tone =
            (std::sin(2 * Pi * 190 * t) + 0.6 * std::sin(2 * Pi * 340 * t)) * std::exp(-t / 0.035);
        double crack = 0.9 * std::exp(-t / 0.004) + std::exp(-t / 0.050);
        v[static_cast<std::size_t>(i)] = std::tanh(1.6 * (0.8 * tone + hiss[i] * crack));
    }
    return DrumSample("snare", v, 124, 64, 24, 96);
}

// Hat: bright noise with a metallic edge (a few square waves at clashing pitches), short.
xm::Sample MakeHat()
{
    const double rate = DrumRate * 2;
    const int n = 1500;
    std::vector<double> hiss = BrightNoise(Noise{0x9E3779B9u}, n, 1.0);
    const double metal[4] = {3920, 5410, 7030, 8210};
    std::vector<double> v(n);
    for (int i = 0; i < n; i++) {
        double t = i / rate;
        double ring = 0;
        for (double f : metal)
            ring += std::sin(2 * Pi * f * t) > 0 ? 0.12 : -0.12;
        v[static_cast<std::size_t>(i)] = (hiss[i] + ring) * std::exp(-t / 0.030);
    }
    return DrumSample("hat", v, 120, 64, 24, 184);
}

// Kick with a cymbal wash over it, for the first beat of a section. Its length is whatever the
// module's size leaves over.
xm::Sample MakeCrashKick(int n)
{
    std::vector<double> v = KickWave(n);
    std::vector<double> hiss = BrightNoise(Noise{0x68E31DA4u}, n, 0.85);
    for (int i = 0; i < n; i++) {
        double t = i / DrumRate;
        v[static_cast<std::size_t>(i)] += 0.8 * hiss[i] * std::exp(-t / 0.25);
    }
    return DrumSample("kick+cymbal", v, 126, 64, 12, 144);
}

// An instrument of one sample, named after it.
xm::Instrument InstrumentOf(xm::Sample s)
{
    std::string name = s.name;
    xm::Instrument in = xm::SimpleInstrument(std::move(s));
    in.name = name;
    return in;
}

} // namespace

std::vector<xm::Instrument> SampledInstruments()
{
    return {InstrumentOf(MakeBass()), InstrumentOf(MakeLead()), InstrumentOf(MakeArp()),
            InstrumentOf(MakePad()),  InstrumentOf(MakeKick()), InstrumentOf(MakeSnare()),
            InstrumentOf(MakeHat())};
}

xm::Instrument CrashKick(int length) { return InstrumentOf(MakeCrashKick(length)); }

} // namespace music
