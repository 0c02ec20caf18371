// xm_writer.h -- builds XM modules in code: the game's music (compose_music) and the small
// modules of the player's tests, fuzz seeds and benchmarks. Header, patterns (packed or plain
// cells), instruments with envelopes and samples.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace xm {

struct Event {
    std::uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};

struct Pattern {
    int rows = 64;
    int channels = 4;
    std::vector<Event> cells;      // rows x channels; sized on first use
    bool noData = false;           // written with packed size 0
    bool plain = false;            // cells written as five plain bytes instead of masked
    bool compact = false;          // a cell with all five fields plain, one byte under masked
    std::vector<std::uint8_t> raw; // when not empty: written as the packed data, cells ignored

    Pattern() = default;
    Pattern(int rowCount, int channelCount) : rows(rowCount), channels(channelCount) {}
    Event& at(int row, int channel);
};

struct Envelope {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> points; // (x ticks, y 0..64)
    std::uint8_t sustain = 0, loopStart = 0, loopEnd = 0;
    std::uint8_t type = 0; // bit 0 on, bit 1 sustain, bit 2 loop
};

struct Sample {
    std::string name = "sample";
    std::vector<int> data; // sample values (8-bit: -128..127, 16-bit: -32768..32767)
    bool is16Bit = false;
    std::uint8_t loopType = 0;                   // 0 none, 1 forward, 2 ping-pong
    std::uint32_t loopStart = 0, loopLength = 0; // in samples
    std::uint8_t volume = 64;
    std::int8_t finetune = 0;
    std::uint8_t panning = 128;
    std::int8_t relativeNote = 0;
    // Overrides for malformed headers: byte values written as they are (0xFFFFFFFF: computed)
    std::uint32_t lengthBytes = 0xFFFFFFFFu, loopStartBytes = 0xFFFFFFFFu,
                  loopLengthBytes = 0xFFFFFFFFu;
    // 4-bit ADPCM: the delta table and the packed nibble data written as they are
    bool adpcm = false;
    std::array<std::int8_t, 16> adpcmTable{};
    std::vector<std::uint8_t> adpcmBytes;
    std::uint32_t adpcmLength = 0; // the sample length in the header
};

struct Instrument {
    std::string name = "instrument";
    std::vector<Sample> samples;
    std::array<std::uint8_t, 96> noteMap{}; // sample number per note
    Envelope volume, panning;
    std::uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    std::uint16_t fadeout = 0;
    std::uint32_t headerSize = 0; // 0: 263 with samples, 29 without
    std::uint32_t sampleHeaderSize = 40;
    int sampleCountOverride = -1; // written instead of samples.size() when >= 0
};

struct Module {
    std::string title = "test";
    std::string tracker = "xm_writer"; // 20 bytes, padded with zeros
    int channels = 4;
    bool linear = true;
    int tempo = 6;
    int bpm = 125;
    int restart = 0;
    std::vector<std::uint8_t> orders = {0};
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
    // Overrides for malformed headers (-1: computed from the fields above)
    int songLengthOverride = -1, patternCountOverride = -1, channelCountOverride = -1;
    int instrumentCountOverride = -1;

    Pattern& AddPattern(int rows = 64);
    std::vector<std::uint8_t> Build() const;
};

// One instrument with one sample, mapped to every note.
Instrument SimpleInstrument(Sample sample);
// A sample of `length` values all at `value`.
Sample ConstantSample(int length, int value, bool is16Bit = false);

// Note numbers as the cells carry them: 1 is C-0; NoteIndex(4, 0) is C-4 (note 49).
constexpr std::uint8_t NoteOf(int octave, int semitone)
{
    return static_cast<std::uint8_t>(1 + 12 * octave + semitone);
}
constexpr std::uint8_t KeyOff = 97;

} // namespace xm
