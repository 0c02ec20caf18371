// compose_music.cpp -- writes the game's music (assets/music.xm): the tune's patterns as text,
// the instruments synthesised here, packed into a 4-channel XM module of exactly 19599 bytes.
//
// Usage: compose_music OUT.xm
//
// The tune is an A-minor arcade racer at 125 BPM, speed 6 (a row is a sixteenth note, a
// pattern four bars): drums on channel 0, an octave bass on 1, arpeggiated chord stabs on 2
// and the lead (or a pad) on 3. The order list plays intro, two verses, two choruses and a
// bridge whose snare fill leads back into the top, so the song loops at its end without a seam.
// Every instrument is an 8-bit delta sample, looped forward over whole waveform cycles or not
// looped at all; there are no envelopes, the shapes are baked into the samples and the
// volume column. The last drum sample (a kick with a cymbal on it) takes whatever bytes the
// rest leave, which lands the file on its exact size with nothing but module structure in it.
// Everything is computed from fixed numbers and a fixed noise seed: the output never changes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tools/shared/output.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Module shape

constexpr std::size_t ModuleBytes = 19599;
constexpr int Channels = 4;
constexpr int Rows = 64;
constexpr int PatternCount = 6;
constexpr int InstrumentCount = 18;
constexpr int Speed = 6;
constexpr int Bpm = 125;
constexpr std::array<std::uint8_t, 11> Orders = {0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5};

// Channels of the arrangement.
constexpr int ChDrums = 0, ChBass = 1, ChArp = 2, ChLead = 3;

// Instrument numbers as the cells name them (1-based). 9..18 are empty: their names carry the
// module's notes, as tracker musicians do.
enum : std::uint8_t { InBass = 1, InLead, InArp, InPad, InKick, InSnare, InHat, InCrashKick };

constexpr double Pi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------
// Patterns

struct Cell {
    std::uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};
using Pattern = std::array<std::array<Cell, Channels>, Rows>;

// "A4", "C#5", "Bb3" -> XM note number (1 = C-0). Tonal samples are tuned so that these names
// sound at their true pitch.
int Note(const std::string& name)
{
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    int semi = semis[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') {
        semi++;
        i++;
    } else if (name[i] == 'b') {
        semi--;
        i++;
    }
    int octave = name[i] - '0';
    return 1 + octave * 12 + semi;
}

std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '|') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

// A melody line, one token a row: a note name starts a note, "-" holds it, "." is an empty
// row, "^" silences the channel (volume 0). A note held past its third row gets a gentle
// vibrato, so long notes sing instead of standing still.
void WriteLine(Pattern& p, int channel, std::uint8_t instrument, const std::string& text,
               std::uint8_t vibrato)
{
    std::vector<std::string> t = Tokens(text);
    if (t.size() != Rows) {
        std::fprintf(stderr, "compose_music: a line has %zu rows, not 64: %s\n", t.size(),
                     text.c_str());
        std::exit(1);
    }
    int held = 0;
    for (int row = 0; row < Rows; row++) {
        Cell& c = p[row][channel];
        const std::string& w = t[row];
        if (w == ".") {
            held = 0;
        } else if (w == "^") {
            c.volume = 0x10;
            held = 0;
        } else if (w == "-") {
            if (held > 0 && ++held >= 3 && vibrato) {
                c.effect = 4;
                c.param = vibrato;
            }
        } else {
            c.note = static_cast<std::uint8_t>(Note(w));
            c.instrument = instrument;
            held = 1;
        }
    }
}

struct Chord {
    const char* root;   // bass root, low octave, e.g. "A2"
    const char* arp;    // chord root for the stabs, e.g. "A3"
    std::uint8_t shape; // arpeggio: 0x37 minor, 0x47 major
};

// Chord stabs: the chord as a fast arpeggio (effect 0xy) on a 3-3-2 rhythm, each stab dying away
// through a volume-column slide, one chord a bar.
void WriteStabs(Pattern& p, const std::array<Chord, 4>& bars)
{
    static const bool hit[16] = {1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    for (int row = 0; row < Rows; row++) {
        const Chord& ch = bars[row / 16];
        Cell& c = p[row][ChArp];
        c.param = ch.shape;
        if (hit[row % 16]) {
            c.note = static_cast<std::uint8_t>(Note(ch.arp));
            c.instrument = InArp;
            c.volume = 0x10 + 40;
        } else {
            c.volume = 0x62; // slide down 2 a tick
        }
    }
}

// Octave bass in eighth notes: low, high, low, high; `drive` plays a galloping variant for the
// choruses (low low high, low low high, low high).
void WriteBass(Pattern& p, const std::array<Chord, 4>& bars, bool drive)
{
    static const int plain[8] = {0, 12, 0, 12, 0, 12, 0, 12};
    static const int gallop[8] = {0, 0, 12, 0, 0, 12, 0, 12};
    for (int bar = 0; bar < 4; bar++) {
        int root = Note(bars[bar].root);
        for (int e = 0; e < 8; e++) {
            Cell& c = p[bar * 16 + e * 2][ChBass];
            c.note = static_cast<std::uint8_t>(root + (drive ? gallop[e] : plain[e]));
            c.instrument = InBass;
            if (e % 2 == 1) c.volume = 0x10 + 48; // off-beats a little softer
        }
    }
}

// Drums, one token a row: K kick, S snare, h hat, s soft snare (ghost), C kick with cymbal,
// "." nothing. Hats fall softer on the sixteenths between the eighths.
void WriteDrums(Pattern& p, const std::string& text)
{
    std::vector<std::string> t = Tokens(text);
    if (t.size() != Rows) {
        std::fprintf(stderr, "compose_music: a drum line has %zu rows, not 64\n", t.size());
        std::exit(1);
    }
    for (int row = 0; row < Rows; row++) {
        Cell& c = p[row][ChDrums];
        char k = t[row][0];
        if (k == '.') continue;
        c.note = static_cast<std::uint8_t>(Note("C4"));
        switch (k) {
        case 'K': c.instrument = InKick; break;
        case 'S': c.instrument = InSnare; break;
        case 's':
            c.instrument = InSnare;
            c.volume = 0x10 + 24;
            break;
        case 'C': c.instrument = InCrashKick; break;
        case 'h':
            c.instrument = InHat;
            if (row % 2 == 1) c.volume = 0x10 + 18;
            break;
        default: std::fprintf(stderr, "compose_music: unknown drum '%c'\n", k); std::exit(1);
        }
    }
}

// The snare fill at the end of the bridge grows louder hit by hit.
void WriteFill(Pattern& p, int fromRow)
{
    for (int row = fromRow; row < Rows; row++) {
        Cell& c = p[row][ChDrums];
        c.note = static_cast<std::uint8_t>(Note("C4"));
        c.instrument = InSnare;
        c.volume = static_cast<std::uint8_t>(0x10 + 24 + (row - fromRow) * 40 / (Rows - fromRow));
    }
}

std::array<Pattern, PatternCount> ComposePatterns()
{
    // The stabs sit an octave under the lead, so the tune stays in front.
    const Chord Am{"A2", "A3", 0x37}, F{"F2", "F3", 0x47}, C{"C3", "C4", 0x47}, G{"G2", "G3", 0x47},
        E{"E2", "E3", 0x47}, Em{"E2", "E3", 0x37}, Dm{"D2", "D3", 0x37};

    const std::string groove =
        "K . h h S . h . K . h K S . h h | K . h h S . h . K . h K S . h h | "
        "K . h h S . h . K . h K S . h h | K . h h S . h . K . h K S s S h";
    const std::string groove1 =
        "C . . . S . h . K . h K S . h h | K . h h S . h . K . h K S . h h | "
        "K . h h S . h . K . h K S . h h | K . h h S . h . K . h K S s S h";
    const std::string halftime =
        "C . h . h . h . S . h . h . h . | K . h . h . h . S . h . h . h . | "
        "K . h . h . h . S . h . h . h . | K . h . h . h . S . . . . . . .";

    // One chord a bar under both the bass and the stabs; drive: the galloping bass.
    struct Section {
        const std::string& drums;
        int fillFrom; // the snare fill from this row on; 0: none
        std::array<Chord, 4> chords;
        bool drive;
        std::uint8_t leadInstrument;
        const char* lead;
        std::uint8_t vibrato;
    };
    const Section sections[PatternCount] = {
        // 0: intro. The full groove under a pad, so the loop back to the top keeps its drive.
        {groove1,
         0,
         {Am, F, C, G},
         false,
         InPad,
         "E5 - - - - - - - - - - - - - - - | F5 - - - - - - - - - - - - - - - | "
         "E5 - - - - - - - - - - - - - - - | D5 - - - - - - - - - - - ^ . . .",
         0x43},
        // 1: verse.
        {groove1,
         0,
         {Am, F, C, G},
         false,
         InLead,
         "A4 - C5 - E5 - - - D5 - C5 - D5 - E5 - | F5 - - - E5 - C5 - A4 - - - - - ^ . | "
         "G4 - C5 - E5 - - - G5 - E5 - C5 - D5 - | D5 - - - - - B4 - G4 - - - B4 - D5 -",
         0x54},
        // 2: second verse, climbing, turning on E to set up the chorus.
        {groove,
         0,
         {Am, F, C, E},
         false,
         InLead,
         "A4 - C5 - E5 - - - D5 - C5 - D5 - E5 - | F5 - - - A5 - G5 - F5 - E5 - C5 - - - | "
         "E5 - G5 - C6 - - - B5 - G5 - E5 - G5 - | G#5 - - - - - - - B5 - G#5 - E5 - D5 -",
         0x54},
        // 3: chorus.
        {groove1,
         0,
         {F, G, Em, Am},
         true,
         InLead,
         "C6 - - - A5 - C6 - - - D6 - C6 - A5 - | B5 - - - G5 - B5 - - - D6 - B5 - G5 - | "
         "E6 - - - D6 - B5 - G5 - - - E5 - G5 - | A5 - - - - - - - - - - - ^ . E5 G5",
         0x54},
        // 4: second chorus, reaching up to F6 and coming home on A.
        {groove,
         0,
         {F, G, Am, Am},
         true,
         InLead,
         "A5 - - - C6 - A5 - F5 - A5 - C6 - F6 - | E6 - - - D6 - B5 - G5 - B5 - D6 - - - | "
         "C6 - - - B5 - A5 - G5 - A5 - B5 - C6 - | A5 - - - - - - - - - - - - - ^ .",
         0x54},
        // 5: bridge. Half-time drums under a rising pad, then a snare fill into the top.
        {halftime,
         56,
         {Dm, F, G, E},
         false,
         InPad,
         "F5 - - - - - - - - - - - - - - - | A5 - - - - - - - - - - - - - - - | "
         "B5 - - - - - - - - - - - - - - - | G#5 - - - - - - - - - - - - - - -",
         0x43},
    };

    std::array<Pattern, PatternCount> pat{};
    for (int n = 0; n < PatternCount; n++) {
        const Section& section = sections[n];
        WriteDrums(pat[n], section.drums);
        if (section.fillFrom) WriteFill(pat[n], section.fillFrom);
        WriteBass(pat[n], section.chords, section.drive);
        WriteStabs(pat[n], section.chords);
        WriteLine(pat[n], ChLead, section.leadInstrument, section.lead, section.vibrato);
    }
    return pat;
}

// Packs a pattern as XM stores it: a cell with all five fields is written plainly (5 bytes),
// any other as a mask byte and the fields it names.
std::vector<std::uint8_t> PackPattern(const Pattern& p)
{
    std::vector<std::uint8_t> out;
    for (const auto& row : p) {
        for (const Cell& c : row) {
            const std::uint8_t f[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
            std::uint8_t mask = 0x80;
            for (int i = 0; i < 5; i++)
                if (f[i]) mask = static_cast<std::uint8_t>(mask | (1 << i));
            if (mask == 0x9F) {
                out.insert(out.end(), f, f + 5);
                continue;
            }
            out.push_back(mask);
            for (int i = 0; i < 5; i++)
                if (f[i]) out.push_back(f[i]);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Samples

// A fixed noise source: the same bytes on every run.
struct Noise {
    std::uint32_t state = 0x2545F491u;
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0; // -1..1
    }
};

std::vector<std::int8_t> Quantise(const std::vector<double>& v, double peak)
{
    std::vector<std::int8_t> out(v.size());
    for (std::size_t i = 0; i < v.size(); i++) {
        double x = std::round(v[i] * peak);
        if (x > 127) x = 127;
        if (x < -127) x = -127;
        out[i] = static_cast<std::int8_t>(x);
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

struct Sample {
    const char* name;
    std::vector<std::int8_t> data;
    std::uint32_t loopStart = 0, loopLength = 0; // loopLength 0: no loop
    std::uint8_t volume = 64;
    std::int8_t finetune = 0;
    std::uint8_t panning = 128;
    std::int8_t relativeNote = 0;
};

// Tonal samples hold 64-sample cycles; a relative note of +12 makes note names true pitches
// (8363 Hz at C-4 would give a 32-sample cycle its pitch). The finetune takes out the last
// few cents between 8363/32 Hz and a true C-4.
constexpr int CycleLen = 64;
constexpr std::int8_t CycleRelNote = 12;
constexpr std::int8_t CycleFinetune = 2;

// A tonal sample: 64-sample cycles, looped from loopStart over one cycle to the end, tuned so
// that note names sound at their true pitch.
Sample TonalSample(const char* name, std::vector<std::int8_t> data, std::uint32_t loopStart,
                   std::uint8_t volume, std::uint8_t panning)
{
    Sample s{name, std::move(data)};
    s.loopStart = loopStart;
    s.loopLength = CycleLen;
    s.volume = volume;
    s.finetune = CycleFinetune;
    s.panning = panning;
    s.relativeNote = CycleRelNote;
    return s;
}

// Bass: a saw whose upper harmonics close down over its first twelve cycles, a pluck without
// an envelope, then its darker last cycle loops.
Sample MakeBass()
{
    std::vector<double> v;
    const int cycles = 12;
    for (int c = 0; c < cycles; c++) {
        double bright = 1.0 - static_cast<double>(c) / (cycles - 1); // 1 .. 0
        std::vector<double> h(14, 0.0);
        for (int k = 1; k < 14; k++) {
            double cutoff = 2.5 + 9.0 * bright;
            h[k] = (1.0 / k) * std::exp(-static_cast<double>(k) / cutoff);
        }
        h[1] += 0.35; // weight in the fundamental for small speakers
        std::vector<double> cyc = Cycle(CycleLen, h);
        double amp = 0.75 + 0.25 * bright;
        for (double x : cyc)
            v.push_back(x * amp);
    }
    return TonalSample("bass", Quantise(v, 110), (cycles - 1) * CycleLen, 58, 128);
}

// Lead: a 30 % pulse, a little brighter on its first cycles.
Sample MakeLead()
{
    std::vector<double> v;
    const int cycles = 6;
    const double duty = 0.3;
    for (int c = 0; c < cycles; c++) {
        double bright = 1.0 - static_cast<double>(c) / (cycles - 1);
        std::vector<double> h(18, 0.0);
        for (int k = 1; k < 18; k++) {
            double sigma = std::exp(-static_cast<double>(k) / (7.0 + 6.0 * bright));
            h[k] = std::sin(Pi * k * duty) / k * sigma;
        }
        // a pulse is a sum of cosines: each sine shifted a quarter turn
        std::vector<double> cyc = Cycle(CycleLen, h, Pi / 2);
        for (double x : cyc)
            v.push_back(x * (0.85 + 0.15 * bright));
    }
    return TonalSample("lead", Quantise(v, 112), (cycles - 1) * CycleLen, 46, 150);
}

// Stabs: a hollow square (odd harmonics), chip-like, which suits the arpeggio.
Sample MakeArp()
{
    std::vector<double> h(14, 0.0);
    for (int k = 1; k < 14; k += 2)
        h[k] = 1.0 / k * std::exp(-static_cast<double>(k) / 9.0);
    return TonalSample("stab", Quantise(Cycle(CycleLen, h), 100), 0, 42, 100);
}

// Pad: a soft, dark saw for the held notes of the intro and the bridge.
Sample MakePad()
{
    std::vector<double> h(8, 0.0);
    for (int k = 1; k < 8; k++)
        h[k] = 1.0 / std::pow(k, 1.6);
    return TonalSample("pad", Quantise(Cycle(CycleLen, h), 105), 0, 40, 156);
}

// Drums are recorded at 16726 Hz (hat 33452 Hz) and played on C-4: relative notes +12 and
// +24 bring them back to their own rate.
constexpr double DrumRate = 16726.0;

// A drum sample, not looped, scaled so that its loudest point reaches `peak`.
Sample DrumSample(const char* name, const std::vector<double>& v, double peak, std::uint8_t volume,
                  std::int8_t relativeNote, std::uint8_t panning = 128)
{
    Sample s{name, Quantise(v, peak / PeakOf(v))};
    s.volume = volume;
    s.panning = panning;
    s.relativeNote = relativeNote;
    return s;
}

std::vector<double> KickWave(int n)
{
    std::vector<double> v(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; i++) {
        double t = i / DrumRate;
        double f = 45.0 + 125.0 * std::exp(-t / 0.030);
        phase += 2 * Pi * f / DrumRate;
        double amp = std::exp(-t / 0.075);
        double click = std::exp(-t / 0.0015) * 0.6;
        v[static_cast<std::size_t>(i)] = std::sin(phase) * amp + click * std::sin(phase * 3);
    }
    return v;
}

Sample MakeKick()
{
    std::vector<double> v = KickWave(2300);
    return DrumSample("kick", v, 124, 64, 12);
}

// Snare: two drum-head tones under high-passed noise.
Sample MakeSnare()
{
    const int n = 2900;
    std::vector<double> v(n);
    Noise noise;
    double last = 0, lowpass = 0;
    for (int i = 0; i < n; i++) {
        double t = i / DrumRate;
        double tone =
            (std::sin(2 * Pi * 185 * t) + 0.6 * std::sin(2 * Pi * 330 * t)) * std::exp(-t / 0.040);
        double raw = noise.Next();
        lowpass += 0.55 * (raw - lowpass);
        double hp = lowpass - last; // soft high-pass of the smoothed noise
        last = lowpass;
        double hiss = (0.55 * lowpass + 1.2 * hp) * std::exp(-t / 0.055);
        v[static_cast<std::size_t>(i)] = 0.7 * tone + hiss;
    }
    return DrumSample("snare", v, 122, 56, 12);
}

// Hat: bright noise, short.
Sample MakeHat()
{
    const double rate = DrumRate * 2;
    const int n = 1500;
    std::vector<double> v(n);
    Noise noise;
    noise.state = 0x9E3779B9u;
    double prev = 0;
    for (int i = 0; i < n; i++) {
        double t = i / rate;
        double raw = noise.Next();
        double hp = raw - prev;
        prev = raw;
        v[static_cast<std::size_t>(i)] = hp * std::exp(-t / 0.012);
    }
    return DrumSample("hat", v, 110, 32, 24, 150);
}

// Kick with a cymbal wash over it, for the first beat of a section. Its length is whatever the
// module's size leaves over.
Sample MakeCrashKick(int n)
{
    std::vector<double> v = KickWave(n);
    Noise noise;
    noise.state = 0x68E31DA4u;
    double prev = 0, ring = 0;
    for (int i = 0; i < n; i++) {
        double t = i / DrumRate;
        double raw = noise.Next();
        double hp = raw - prev;
        prev = raw;
        ring = 0.6 * ring + 0.4 * hp; // a touch darker than the hat
        double fadeOut = std::min(1.0, static_cast<double>(n - i) / 400.0); // ends on silence
        v[static_cast<std::size_t>(i)] += 0.9 * ring * std::exp(-t / 0.28) * fadeOut;
    }
    return DrumSample("kick+cymbal", v, 124, 64, 12);
}

// ---------------------------------------------------------------------------------------------
// Writing

struct Writer {
    std::vector<std::uint8_t> bytes;
    void U8(unsigned v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void U16(unsigned v)
    {
        U8(v & 0xFF);
        U8(v >> 8);
    }
    void U32(std::uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Text(const char* s, std::size_t n, char pad)
    {
        std::size_t len = std::strlen(s);
        for (std::size_t i = 0; i < n; i++)
            U8(static_cast<unsigned char>(i < len ? s[i] : pad));
    }
    void Zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
};

constexpr std::uint32_t XmHeaderSize = 276; // from offset 60 up to the end of the order table
constexpr std::uint32_t InstrumentHeaderSize = 263; // with samples: fields up to the reserved bytes
constexpr std::uint32_t EmptyInstrumentHeaderSize = 29; // size, name, type, sample count
constexpr std::uint32_t SampleHeaderSize = 40;

const char* const EmptyInstrumentNames[InstrumentCount - 8] = {
    "------------------", "frostrally",         "theme for the race", "4 channels 125 bpm",
    "all sounds made by", "compose_music.cpp",  "from sines & noise", "no envelopes used",
    "drive safe on ice",  "------------------",
};

void WriteHeader(Writer& w)
{
    w.Text("Extended Module: ", 17, ' ');
    w.Text("frostrally ice run", 20, '\0');
    w.U8(0x1A);
    w.Text("compose_music", 20, ' ');
    w.U16(0x0104);
    w.U32(XmHeaderSize);
    w.U16(Orders.size());
    w.U16(0); // restart position
    w.U16(Channels);
    w.U16(PatternCount);
    w.U16(InstrumentCount);
    w.U16(1); // linear frequency table
    w.U16(Speed);
    w.U16(Bpm);
    for (std::size_t i = 0; i < 256; i++)
        w.U8(i < Orders.size() ? Orders[i] : 0);
}

void WritePattern(Writer& w, const std::vector<std::uint8_t>& packed)
{
    w.U32(9);
    w.U8(0);
    w.U16(Rows);
    w.U16(static_cast<unsigned>(packed.size()));
    w.bytes.insert(w.bytes.end(), packed.begin(), packed.end());
}

void WriteInstrument(Writer& w, const Sample& s)
{
    w.U32(InstrumentHeaderSize);
    w.Text(s.name, 22, '\0');
    w.U8(0);
    w.U16(1);
    w.U32(SampleHeaderSize);
    w.Zeros(96);      // every note plays sample 0
    w.Zeros(48 + 48); // no volume or panning envelope points
    w.Zeros(14);      // point counts, sustain and loop points, envelope types, auto-vibrato
    w.U16(0);         // fadeout
    w.Zeros(InstrumentHeaderSize - 241); // reserved

    std::uint32_t len = static_cast<std::uint32_t>(s.data.size());
    w.U32(len);
    w.U32(s.loopLength ? s.loopStart : 0);
    w.U32(s.loopLength);
    w.U8(s.volume);
    w.U8(static_cast<std::uint8_t>(s.finetune));
    w.U8(s.loopLength ? 1 : 0); // forward loop or none, 8-bit
    w.U8(s.panning);
    w.U8(static_cast<std::uint8_t>(s.relativeNote));
    w.U8(0);
    w.Text(s.name, 22, '\0');

    std::int8_t prev = 0;
    for (std::int8_t x : s.data) {
        w.U8(static_cast<std::uint8_t>(static_cast<std::int8_t>(x - prev)));
        prev = x;
    }
}

void WriteEmptyInstrument(Writer& w, const char* name)
{
    w.U32(EmptyInstrumentHeaderSize);
    w.Text(name, 22, '\0');
    w.U8(0);
    w.U16(0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: compose_music OUT.xm\n");
        return 2;
    }

    std::array<Pattern, PatternCount> patterns = ComposePatterns();
    std::vector<std::vector<std::uint8_t>> packed;
    for (const Pattern& p : patterns)
        packed.push_back(PackPattern(p));

    std::vector<Sample> samples = {MakeBass(), MakeLead(),  MakeArp(), MakePad(),
                                   MakeKick(), MakeSnare(), MakeHat()};

    // Everything but the last sample's data decides how long that sample may be.
    std::size_t fixed = 60 + XmHeaderSize;
    for (const auto& p : packed)
        fixed += 9 + p.size();
    for (const Sample& s : samples)
        fixed += InstrumentHeaderSize + SampleHeaderSize + s.data.size();
    fixed += InstrumentHeaderSize + SampleHeaderSize; // the kick with cymbal, without its data
    fixed += (InstrumentCount - 8) * EmptyInstrumentHeaderSize;
    if (fixed + 2000 > ModuleBytes) {
        std::fprintf(stderr, "compose_music: %zu bytes before the last sample: too many\n", fixed);
        return 1;
    }
    samples.push_back(MakeCrashKick(static_cast<int>(ModuleBytes - fixed)));

    Writer w;
    WriteHeader(w);
    for (const auto& p : packed)
        WritePattern(w, p);
    for (const Sample& s : samples)
        WriteInstrument(w, s);
    for (const char* name : EmptyInstrumentNames)
        WriteEmptyInstrument(w, name);

    if (w.bytes.size() != ModuleBytes) {
        std::fprintf(stderr, "compose_music: wrote %zu bytes, not %zu\n", w.bytes.size(),
                     ModuleBytes);
        return 1;
    }
    int error = 0;
    if (!WriteWholeFile(argv[1], w.bytes.data(), w.bytes.size(), &error)) {
        std::fprintf(stderr, "compose_music: cannot write %s: %s\n", argv[1], std::strerror(error));
        return 1;
    }
    std::printf("%s: %zu bytes; patterns", argv[1], w.bytes.size());
    for (const auto& p : packed)
        std::printf(" %zu", p.size());
    std::printf("; samples");
    for (const Sample& s : samples)
        std::printf(" %s %zu", s.name, s.data.size());
    std::printf("\n");
    return FinishStdout("compose_music") ? 0 : 1;
}
