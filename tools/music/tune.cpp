// tune.cpp -- the game's tune: its patterns written from text lines, one table of sections, and
// the order list.
//
// An A-minor arcade racer at 125 BPM, speed 6: drums on channel 0, an octave bass on 1,
// arpeggiated chord stabs on 2 and the lead (or a pad) on 3. Every section has a drum groove of
// its own ending in a fill, and its own bass figure and stab rhythm. The order list plays intro,
// two verses, two choruses and a bridge whose snare roll leads back into the top, so the song
// loops at its end without a seam.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/music/music.h"

namespace music {

namespace {

// Channels of the arrangement.
constexpr int ChDrums = 0, ChBass = 1, ChArp = 2, ChLead = 3;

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

// Vibrato (effect 4, speed and depth) on notes held past their third row. The player's vibrato
// swings the pitch by about depth / 32 of a semitone each way: the lead's depth 10 sings at
// 30 cents and 4.7 Hz, the pad's 6 drifts at 18 cents and 2.3 Hz.
constexpr std::uint8_t LeadVibrato = 0x6A, PadVibrato = 0x36;

// Fails the run with a message when a line does not have one token a row.
std::vector<std::string> RowTokens(const std::string& text)
{
    std::vector<std::string> t = Tokens(text);
    if (t.size() != Rows) {
        std::fprintf(stderr, "compose_music: a line has %zu rows, not 64: %s\n", t.size(),
                     text.c_str());
        std::exit(1);
    }
    return t;
}

// A melody line, one token a row: a note name starts a note, "-" holds it, "." is an empty
// row, "^" silences the channel (volume 0). A held note sings with its instrument's vibrato
// from its third row on.
void WriteLine(xm::Pattern& p, int channel, std::uint8_t instrument, const std::string& text)
{
    std::vector<std::string> t = RowTokens(text);
    std::uint8_t vibrato = instrument == InLead ? LeadVibrato : PadVibrato;
    int held = 0;
    for (int row = 0; row < Rows; row++) {
        xm::Event& c = p.at(row, channel);
        const std::string& w = t[row];
        if (w == ".") {
            held = 0;
        } else if (w == "^") {
            c.volume = 0x10;
            held = 0;
        } else if (w == "-") {
            if (held > 0 && ++held >= 3) {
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

// Chord stabs: the chord as a fast arpeggio (effect 0xy), one chord a bar, a stab on every "x"
// of the bar's rhythm (16 rows), each dying away through a volume-column slide.
void WriteStabs(xm::Pattern& p, const std::array<Chord, 4>& bars, const char* rhythm)
{
    for (int row = 0; row < Rows; row++) {
        const Chord& ch = bars[row / 16];
        xm::Event& c = p.at(row, ChArp);
        c.param = ch.shape;
        if (rhythm[row % 16] == 'x') {
            c.note = static_cast<std::uint8_t>(Note(ch.arp));
            c.instrument = InArp;
            c.volume = 0x10 + 40;
        } else {
            c.volume = 0x62; // slide down 2 a tick
        }
    }
}

// The bass in eighth notes, eight steps a bar: 0 the chord's root, 12 its octave, -1 holds.
// The roots sit in the middle, which keeps the low end balanced; the octaves lean left, across
// from the lead, so the bass line moves in the stereo field.
using BassFigure = std::array<int, 8>;
constexpr std::uint8_t BassOctavePanning = 64;
constexpr BassFigure Octaves = {0, 12, 0, 12, 0, 12, 0, 12};
constexpr BassFigure Gallop = {0, 0, 12, 0, 0, 12, 0, 12};
constexpr BassFigure Dotted = {0, -1, -1, 0, -1, -1, 12, -1}; // 3-3-2, under the stabs

void WriteBass(xm::Pattern& p, const std::array<Chord, 4>& bars, const BassFigure& figure)
{
    for (int bar = 0; bar < 4; bar++) {
        int root = Note(bars[bar].root);
        for (int e = 0; e < 8; e++) {
            if (figure[e] < 0) continue;
            xm::Event& c = p.at(bar * 16 + e * 2, ChBass);
            c.note = static_cast<std::uint8_t>(root + figure[e]);
            c.instrument = InBass; // the sample's own panning: the middle
            if (figure[e] == 12) {
                c.effect = 8; // set panning
                c.param = BassOctavePanning;
            }
            if (e % 2 == 1) c.volume = 0x10 + 48; // off-beats a little softer
        }
    }
}

// Drums, one token a row: K kick, C kick with cymbal, S snare, s ghost snare, h hat (softer on
// the sixteenths between the eighths), H accented hat, r a snare roll growing louder up to the
// end of its run of r, "." nothing.
void WriteDrums(xm::Pattern& p, const std::string& text)
{
    std::vector<std::string> t = RowTokens(text);
    for (int row = 0; row < Rows; row++) {
        xm::Event& c = p.at(row, ChDrums);
        char k = t[row][0];
        if (k == '.') continue;
        c.note = static_cast<std::uint8_t>(Note("C4"));
        switch (k) {
        case 'K': c.instrument = InKick; break;
        case 'C': c.instrument = InCrashKick; break;
        case 'S': c.instrument = InSnare; break;
        case 's':
            c.instrument = InSnare;
            c.volume = 0x10 + 22;
            break;
        case 'h':
            c.instrument = InHat;
            if (row % 2 == 1) c.volume = 0x10 + 32;
            break;
        case 'H': c.instrument = InHat; break;
        case 'r': {
            int from = row, to = row;
            while (from > 0 && t[from - 1][0] == 'r')
                from--;
            while (to + 1 < Rows && t[to + 1][0] == 'r')
                to++;
            c.instrument = InSnare;
            c.volume = static_cast<std::uint8_t>(0x10 + 20 + (row - from) * 44 / (to - from + 1));
            break;
        }
        default: std::fprintf(stderr, "compose_music: unknown drum '%c'\n", k); std::exit(1);
        }
    }
}

} // namespace

std::vector<xm::Pattern> ComposePatterns()
{
    // The stabs sit an octave under the lead, so the tune stays in front.
    const Chord Am{"A2", "A3", 0x37}, F{"F2", "F3", 0x47}, C{"C3", "C4", 0x47}, G{"G2", "G3", 0x47},
        E{"E2", "E3", 0x47}, Em{"E2", "E3", 0x37}, Dm{"D2", "D3", 0x37};

    // One groove a section, each bar four ending in a fill that leads into the next.
    const char* intro = "C . h . K . h . K . h . K . h h | K . h . K . h . K . h . K . S . | "
                        "K . h . K . h . K . h . K . h h | K . h . K . h . K . S s S . S S";
    const char* verse = "C . h h S . h . K . h K S . h h | K . h h S . h . K . h K S . h h | "
                        "K . h h S . h . K . h K S . h h | K . h h S . h . K . h K S s S h";
    const char* verse2 = "C . h h S . h K . h K . S . h s | K . h h S . h K . h K . S . h s | "
                         "K . h h S . h K . h K . S . h s | K . h K S . h K S . S . S S S S";
    const char* chorus = "C . h H S . h H K . h H S . h K | K . h H S . h H K . h H S . h K | "
                         "K . h H S . h H K . h H S . h K | K . h H S . h H K K S . S s S S";
    const char* chorus2 = "C . h H S . h H K . h H S . h K | K . h H S . h H K . h H S K S . | "
                          "C . h H S . h H K . h H S . h K | K . h H S . h H K . r r r r r r";
    const char* bridge = "C . h . h . h . S . h . h . h . | K . h . h . h . S . h . h K h . | "
                         "K . h . h . h . S . h . h . h . | K . h . h . h . r r r r r r r r";

    // Stab rhythms, one bar of 16 rows.
    const char* threeThreeTwo = "x..x..x.x..x..x.";
    const char* offbeats = "..x...x...x...x.";
    const char* onTheOne = "x.......x.......";

    struct Section {
        const char* drums;
        std::array<Chord, 4> chords; // one a bar, under the bass and the stabs
        const BassFigure& bass;
        const char* stabs;
        std::uint8_t leadInstrument;
        const char* lead;
    };
    const Section sections[PatternCount] = {
        // 0: intro. Four on the floor under a pad over a falling Am-G-F-E, so the loop back to
        // the top keeps its drive.
        {intro,
         {Am, G, F, E},
         Dotted,
         threeThreeTwo,
         InPad,
         "E5 - - - - - - - - - - - - - - - | F5 - - - - - - - - - - - - - - - | "
         "E5 - - - - - - - - - - - - - - - | D5 - - - - - - - - - - - ^ . . ."},
        // 1: verse.
        {verse,
         {Am, F, C, G},
         Octaves,
         threeThreeTwo,
         InLead,
         "A4 - C5 - E5 - - - D5 - C5 - D5 - E5 - | F5 - - - E5 - C5 - A4 - - - - - ^ . | "
         "G4 - C5 - E5 - - - G5 - E5 - C5 - D5 - | D5 - - - - - B4 - G4 - - - B4 - D5 -"},
        // 2: second verse: the verse's opening line heard anew over F-Dm-Am, climbing, turning
        // on E to set up the chorus.
        {verse2,
         {F, Dm, Am, E},
         Octaves,
         threeThreeTwo,
         InLead,
         "A4 - C5 - E5 - - - D5 - C5 - D5 - E5 - | F5 - - - A5 - G5 - F5 - E5 - C5 - - - | "
         "E5 - G5 - C6 - - - B5 - G5 - E5 - G5 - | G#5 - - - - - - - B5 - G#5 - E5 - D5 -"},
        // 3: chorus.
        {chorus,
         {F, G, Em, Am},
         Gallop,
         offbeats,
         InLead,
         "C6 - - - A5 - C6 - - - D6 - C6 - A5 - | B5 - - - G5 - B5 - - - D6 - B5 - G5 - | "
         "E6 - - - D6 - B5 - G5 - - - E5 - G5 - | A5 - - - - - - - - - - - ^ . E5 G5"},
        // 4: second chorus, reaching up to F6 and coming home on A.
        {chorus2,
         {F, G, Am, Am},
         Gallop,
         offbeats,
         InLead,
         "A5 - - - C6 - A5 - F5 - A5 - C6 - F6 - | E6 - - - D6 - B5 - G5 - B5 - D6 - - - | "
         "C6 - - - B5 - A5 - G5 - A5 - B5 - C6 - | A5 - - - - - - - - - - - - - ^ ."},
        // 5: bridge. Half-time drums under a rising pad, then a snare roll into the top.
        {bridge,
         {Dm, F, G, E},
         Dotted,
         onTheOne,
         InPad,
         "F5 - - - - - - - - - - - - - - - | A5 - - - - - - - - - - - - - - - | "
         "B5 - - - - - - - - - - - - - - - | G#5 - - - - - - - - - - - - - - -"},
    };

    std::vector<xm::Pattern> pat(PatternCount, xm::Pattern(Rows, Channels));
    for (int n = 0; n < PatternCount; n++) {
        const Section& section = sections[n];
        pat[n].compact = true;
        WriteDrums(pat[n], section.drums);
        WriteBass(pat[n], section.chords, section.bass);
        WriteStabs(pat[n], section.chords, section.stabs);
        WriteLine(pat[n], ChLead, section.leadInstrument, section.lead);
    }
    return pat;
}

std::vector<std::uint8_t> Orders() { return {0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5}; }

} // namespace music
