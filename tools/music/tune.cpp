// tune.cpp -- the game's tune: its patterns written from text lines, one table of sections, and
// the order list.
//
// An A-minor arcade racer at 125 BPM, speed 6: drums on channel 0, an octave bass on 1,
// arpeggiated chord stabs on 2 and the lead (or a pad) on 3. The order list plays intro, two
// verses, two choruses and a bridge whose snare fill leads back into the top, so the song loops
// at its end without a seam.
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

// A melody line, one token a row: a note name starts a note, "-" holds it, "." is an empty
// row, "^" silences the channel (volume 0). A note held past its third row gets a gentle
// vibrato, so long notes sing instead of standing still.
void WriteLine(xm::Pattern& p, int channel, std::uint8_t instrument, const std::string& text,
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
        xm::Event& c = p.at(row, channel);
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
void WriteStabs(xm::Pattern& p, const std::array<Chord, 4>& bars)
{
    static const bool hit[16] = {1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    for (int row = 0; row < Rows; row++) {
        const Chord& ch = bars[row / 16];
        xm::Event& c = p.at(row, ChArp);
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
void WriteBass(xm::Pattern& p, const std::array<Chord, 4>& bars, bool drive)
{
    static const int plain[8] = {0, 12, 0, 12, 0, 12, 0, 12};
    static const int gallop[8] = {0, 0, 12, 0, 0, 12, 0, 12};
    for (int bar = 0; bar < 4; bar++) {
        int root = Note(bars[bar].root);
        for (int e = 0; e < 8; e++) {
            xm::Event& c = p.at(bar * 16 + e * 2, ChBass);
            c.note = static_cast<std::uint8_t>(root + (drive ? gallop[e] : plain[e]));
            c.instrument = InBass;
            if (e % 2 == 1) c.volume = 0x10 + 48; // off-beats a little softer
        }
    }
}

// Drums, one token a row: K kick, S snare, h hat, s soft snare (ghost), C kick with cymbal,
// "." nothing. Hats fall softer on the sixteenths between the eighths.
void WriteDrums(xm::Pattern& p, const std::string& text)
{
    std::vector<std::string> t = Tokens(text);
    if (t.size() != Rows) {
        std::fprintf(stderr, "compose_music: a drum line has %zu rows, not 64\n", t.size());
        std::exit(1);
    }
    for (int row = 0; row < Rows; row++) {
        xm::Event& c = p.at(row, ChDrums);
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
void WriteFill(xm::Pattern& p, int fromRow)
{
    for (int row = fromRow; row < Rows; row++) {
        xm::Event& c = p.at(row, ChDrums);
        c.note = static_cast<std::uint8_t>(Note("C4"));
        c.instrument = InSnare;
        c.volume = static_cast<std::uint8_t>(0x10 + 24 + (row - fromRow) * 40 / (Rows - fromRow));
    }
}

} // namespace

std::vector<xm::Pattern> ComposePatterns()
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

    std::vector<xm::Pattern> pat(PatternCount, xm::Pattern(Rows, Channels));
    for (int n = 0; n < PatternCount; n++) {
        pat[n].compact = true;
        const Section& section = sections[n];
        WriteDrums(pat[n], section.drums);
        if (section.fillFrom) WriteFill(pat[n], section.fillFrom);
        WriteBass(pat[n], section.chords, section.drive);
        WriteStabs(pat[n], section.chords);
        WriteLine(pat[n], ChLead, section.leadInstrument, section.lead, section.vibrato);
    }
    return pat;
}

std::vector<std::uint8_t> Orders() { return {0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5}; }

} // namespace music
