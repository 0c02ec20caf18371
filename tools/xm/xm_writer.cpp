// xm_writer.cpp -- writes the XM modules described by xm_writer.h
#include "tools/xm/xm_writer.h"

#include <algorithm>
#include <cstring>

namespace xm {

namespace {

void Put8(std::vector<std::uint8_t>& o, unsigned v) { o.push_back(static_cast<std::uint8_t>(v)); }
void Put16(std::vector<std::uint8_t>& o, unsigned v)
{
    // XM numbers are stored low byte first; Put32 relies on this order for its two halves.
    Put8(o, v & 0xFF);
    Put8(o, (v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& o, std::uint32_t v)
{
    Put16(o, v & 0xFFFF);
    Put16(o, v >> 16);
}
void PutText(std::vector<std::uint8_t>& o, const std::string& s, std::size_t n)
{
    // The field always takes n bytes: longer text is cut and shorter text filled with zeros, so a
    // name that fills its field has no terminator.
    for (std::size_t i = 0; i < n; ++i)
        Put8(o, i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
}

std::uint32_t DataLengthBytes(const Sample& s)
{
    // An ADPCM sample states its own length; it is not worked out from the table and bytes that
    // PutSampleData writes.
    if (s.adpcm) return s.adpcmLength;
    return static_cast<std::uint32_t>(s.data.size()) * (s.is16Bit ? 2u : 1u);
}

void PutSampleData(std::vector<std::uint8_t>& o, const Sample& s)
{
    // ADPCM data is written as it stands, the table before the packed bytes, without the delta
    // coding used below.
    if (s.adpcm) {
        for (auto v : s.adpcmTable)
            Put8(o, static_cast<std::uint8_t>(v));
        for (auto b : s.adpcmBytes)
            Put8(o, b);
        return;
    }
    // PCM is stored as differences from the previous value, starting from 0, and the mask lets
    // them wrap. In 8 bits, 100 then -100 gives 0x64 and 0x38 (-200 modulo 256), which a reader
    // adds back to -100.
    int prev = 0;
    for (int v : s.data) {
        int d = v - prev;
        prev = v;
        if (s.is16Bit)
            Put16(o, static_cast<unsigned>(d) & 0xFFFF);
        else
            Put8(o, static_cast<unsigned>(d) & 0xFF);
    }
}

void PutEnvelopePoints(std::vector<std::uint8_t>& o, const Envelope& e)
{
    // The table has a fixed 48 bytes: missing points become zeros, and points past the twelfth are
    // not written.
    for (int i = 0; i < 12; ++i) {
        auto p = i < static_cast<int>(e.points.size())
                     ? e.points[i]
                     : std::pair<std::uint16_t, std::uint16_t>{0, 0};
        Put16(o, p.first);
        Put16(o, p.second);
    }
}

} // namespace

Event& Pattern::at(int row, int channel)
{
    // Cells are allocated on first use, row by row: with 4 channels, row 2 channel 3 is cell 11.
    // Row and channel must lie inside the pattern, as neither is checked here.
    if (cells.size() != static_cast<std::size_t>(rows * channels))
        cells.resize(static_cast<std::size_t>(rows * channels));
    return cells[static_cast<std::size_t>(row * channels + channel)];
}

Pattern& Module::AddPattern(int rows)
{
    // The pattern gets the module's channel count at the time of the call, so set channels before
    // adding patterns.
    patterns.emplace_back(rows, channels);
    return patterns.back();
}

// Writes the module in file order: header, order table, patterns, then instruments with their
// samples. An override of 0 or more replaces only the count stated in the header; the patterns and
// instruments present are still all written.
std::vector<std::uint8_t> Module::Build() const
{
    std::vector<std::uint8_t> o;
    PutText(o, "Extended Module: ", 17);
    PutText(o, title, 20);
    Put8(o, 0x1A);
    PutText(o, tracker, 20);
    Put16(o, 0x0104);
    // The size includes this field: 4 bytes here, eight 16-bit values and the 256 orders make 276.
    Put32(o, 276); // header size from offset 60
    Put16(o, songLengthOverride >= 0 ? static_cast<unsigned>(songLengthOverride)
                                     : static_cast<unsigned>(orders.size()));
    Put16(o, static_cast<unsigned>(restart));
    Put16(o, channelCountOverride >= 0 ? static_cast<unsigned>(channelCountOverride)
                                       : static_cast<unsigned>(channels));
    Put16(o, patternCountOverride >= 0 ? static_cast<unsigned>(patternCountOverride)
                                       : static_cast<unsigned>(patterns.size()));
    Put16(o, instrumentCountOverride >= 0 ? static_cast<unsigned>(instrumentCountOverride)
                                          : static_cast<unsigned>(instruments.size()));
    Put16(o, linear ? 1 : 0);
    Put16(o, static_cast<unsigned>(tempo));
    Put16(o, static_cast<unsigned>(bpm));
    // The table is always 256 bytes long; orders beyond that are dropped, whatever song length is
    // stated.
    for (int i = 0; i < 256; ++i)
        Put8(o, i < static_cast<int>(orders.size()) ? orders[i] : 0);

    for (const Pattern& p : patterns) {
        std::vector<std::uint8_t> packed;
        // Raw bytes win over the cells and go out unchanged; noData leaves a pattern whose stated
        // data size is 0.
        if (!p.raw.empty()) {
            packed = p.raw;
        } else if (!p.noData) {
            for (int i = 0; i < p.rows * p.channels; ++i) {
                // A pattern whose cells were never touched still yields rows * channels empty
                // events.
                Event e = i < static_cast<int>(p.cells.size()) ? p.cells[i] : Event{};
                bool full = e.note && e.instrument && e.volume && e.effect && e.param;
                // The unmasked form takes five bytes, one fewer than a mask with all five fields.
                // Readers tell the two apart by the top bit of the first byte, so a note written
                // this way must stay below 0x80.
                if (p.plain || (p.compact && full)) {
                    Put8(packed, e.note);
                    Put8(packed, e.instrument);
                    Put8(packed, e.volume);
                    Put8(packed, e.effect);
                    Put8(packed, e.param);
                    continue;
                }
                // Each low bit announces one field that follows, and zero fields are left out.
                // Note 49 with instrument 1 becomes 83 31 01, and an empty event is 80 alone.
                unsigned mask = 0x80 | (e.note ? 1 : 0) | (e.instrument ? 2 : 0) |
                                (e.volume ? 4 : 0) | (e.effect ? 8 : 0) | (e.param ? 16 : 0);
                Put8(packed, mask);
                if (e.note) Put8(packed, e.note);
                if (e.instrument) Put8(packed, e.instrument);
                if (e.volume) Put8(packed, e.volume);
                if (e.effect) Put8(packed, e.effect);
                if (e.param) Put8(packed, e.param);
            }
        }
        // The pattern header is 9 bytes including this length: 4 + 1 + 2 + 2. The packed size has
        // only 16 bits, so it must not exceed 65535.
        Put32(o, 9);
        Put8(o, 0);
        Put16(o, static_cast<unsigned>(p.rows));
        Put16(o, static_cast<unsigned>(packed.size()));
        o.insert(o.end(), packed.begin(), packed.end());
    }

    for (const Instrument& in : instruments) {
        std::size_t start = o.size();
        // A positive count override brings the long header even when there are no samples to write
        // after it.
        bool has = !in.samples.empty() || in.sampleCountOverride > 0;
        // The short header is 4 + 22 + 1 + 2 = 29 bytes. A headerSize other than 0 replaces either
        // default.
        std::uint32_t headerSize = in.headerSize ? in.headerSize : (has ? 263u : 29u);
        Put32(o, headerSize);
        PutText(o, in.name, 22);
        Put8(o, 0);
        Put16(o, in.sampleCountOverride >= 0 ? static_cast<unsigned>(in.sampleCountOverride)
                                             : static_cast<unsigned>(in.samples.size()));
        if (has) {
            Put32(o, in.sampleHeaderSize);
            for (auto n : in.noteMap)
                Put8(o, n);
            PutEnvelopePoints(o, in.volume);
            PutEnvelopePoints(o, in.panning);
            Put8(o, static_cast<unsigned>(in.volume.points.size()));
            Put8(o, static_cast<unsigned>(in.panning.points.size()));
            Put8(o, in.volume.sustain);
            Put8(o, in.volume.loopStart);
            Put8(o, in.volume.loopEnd);
            Put8(o, in.panning.sustain);
            Put8(o, in.panning.loopStart);
            Put8(o, in.panning.loopEnd);
            Put8(o, in.volume.type);
            Put8(o, in.panning.type);
            Put8(o, in.vibratoType);
            Put8(o, in.vibratoSweep);
            Put8(o, in.vibratoDepth);
            Put8(o, in.vibratoRate);
            Put16(o, in.fadeout);
        }
        // pad (or cut) the header to its stated size
        std::size_t want = start + headerSize;
        // A small headerSize cuts off fields already written: 33 keeps the sample header size but
        // drops the note map and everything after it.
        if (o.size() < want)
            o.resize(want, 0);
        else
            o.resize(want);
        if (!has) continue;
        // All sample headers of an instrument come before the first sample's data, hence the two
        // loops.
        for (const Sample& s : in.samples) {
            std::vector<std::uint8_t> h;
            std::uint32_t unit = s.is16Bit ? 2 : 1;
            // 0xFFFFFFFF means no byte value was given, so it is worked out. Loop points count
            // sample values: a loopStart of 100 in a 16-bit sample is written as 200.
            Put32(h, s.lengthBytes != 0xFFFFFFFFu ? s.lengthBytes : DataLengthBytes(s));
            Put32(h, s.loopStartBytes != 0xFFFFFFFFu ? s.loopStartBytes : s.loopStart * unit);
            Put32(h, s.loopLengthBytes != 0xFFFFFFFFu ? s.loopLengthBytes : s.loopLength * unit);
            Put8(h, s.volume);
            Put8(h, static_cast<std::uint8_t>(s.finetune));
            // The low two bits hold the loop type and bit 4 marks 16-bit data, so loop type 2 in
            // 16 bits gives 18.
            Put8(h, (s.loopType & 3) | (s.is16Bit ? 16 : 0));
            Put8(h, s.panning);
            Put8(h, static_cast<std::uint8_t>(s.relativeNote));
            Put8(h, s.adpcm ? 0xAD : 0);
            PutText(h, s.name, 22);
            // The fields come to 40 bytes; a smaller stated size cuts them, a larger one adds no
            // padding.
            h.resize(std::min<std::size_t>(h.size(), in.sampleHeaderSize));
            o.insert(o.end(), h.begin(), h.end());
        }
        for (const Sample& s : in.samples)
            PutSampleData(o, s);
    }
    return o;
}

Instrument SimpleInstrument(Sample sample)
{
    Instrument in;
    in.samples.push_back(std::move(sample));
    // Sends every note to sample 0, the only one.
    in.noteMap.fill(0);
    return in;
}

// The length must not be negative, since it is cast to an unsigned size. Once delta coded, only
// the first stored value can differ from zero: four 8-bit values of 50 become 50, 0, 0, 0.
Sample ConstantSample(int length, int value, bool is16Bit)
{
    Sample s;
    s.data.assign(static_cast<std::size_t>(length), value);
    s.is16Bit = is16Bit;
    return s;
}

} // namespace xm
