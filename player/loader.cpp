// loader.cpp -- turns an XM module into the song structures: pattern table of unpacked cells,
// instruments with envelopes and note map, samples as signed 16-bit with a guard after the loop.
//
// Bad input either fails the load or plays. Allocations are bounded by what the source can
// still deliver: a pattern whose cells would lie past the end is kept as empty cells, and a
// sample is cut to the samples its remaining bytes can describe, so a small file never makes
// the player reserve more than a few times its own size.
#include <cstring>

#include "player/module.h"

namespace {

constexpr std::uint32_t HeaderBytes = 336;
constexpr std::uint32_t PatternHeaderBytes = 9;
constexpr std::uint32_t InstrumentFirstBytes = 33;
constexpr std::uint32_t InstrumentFullBytes = 241;
constexpr std::uint32_t SampleHeaderBytes = 40;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::uint8_t ReadByte()
{
    std::uint8_t b = 0; // a source that delivers nothing gives 0
    SourceRead(&b, 1);
    return b;
}

bool LoadPattern(PatternEntry& pattern)
{
    std::uint8_t h[PatternHeaderBytes] = {};
    SourceRead(h, PatternHeaderBytes);
    std::uint32_t rows = U16(h + 5);
    std::uint16_t packed = U16(h + 7);
    pattern.rows = rows;
    pattern.cells = nullptr;
    if (packed == 0) return true;
    if (rows < 1 || rows > 256) return false;
    std::uint32_t count = rows * static_cast<std::uint32_t>(Player.channels);
    // Every cell takes at least one byte: cells the source cannot hold would all read as empty.
    if (SourceRemaining() == 0) return true;
    pattern.cells = static_cast<Cell*>(ArenaAlloc(count * sizeof(Cell)));
    if (!pattern.cells) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        Cell& c = pattern.cells[i];
        std::uint8_t first = ReadByte();
        if (first & 0x80) {
            if (first & 0x01) c.note = ReadByte();
            if (first & 0x02) c.instrument = ReadByte();
            if (first & 0x04) c.volume = ReadByte();
            if (first & 0x08) c.effect = ReadByte();
            if (first & 0x10) c.param = ReadByte();
        } else {
            c.note = first;
            c.instrument = ReadByte();
            c.volume = ReadByte();
            c.effect = ReadByte();
            c.param = ReadByte();
        }
        if (c.instrument > Player.instrumentCount) c.instrument = 0;
    }
    return true;
}

void ReadEnvelope(const std::uint8_t* p, EnvelopePoint* points)
{
    for (int i = 0; i < EnvelopePoints; ++i) {
        points[i].x = U16(p + 4 * i);
        std::uint16_t y = U16(p + 4 * i + 2);
        points[i].y = y > 64 ? 64 : y; // the voice's volume arithmetic is sized for 0..64
    }
}

// An envelope of one point holds that point's value from the first tick; one of none is off.
void FixEnvelope(std::uint8_t& count, std::uint8_t& type, EnvelopePoint* points)
{
    if (count > EnvelopePoints) count = EnvelopePoints;
    if (count == 0) type = 0;
    if (count == 1) points[0].x = 0;
}

// Bytes of source data a sample of `length` samples takes.
std::uint64_t DataBytes(const SampleBlock& s, std::uint32_t length)
{
    if (s.packing == 0xAD) return 16 + (std::uint64_t(length) + 1) / 2;
    return s.is16Bit ? 2 * std::uint64_t(length) : length;
}

// The most samples that `bytes` of source data can describe.
std::uint32_t SamplesIn(const SampleBlock& s, std::uint64_t bytes)
{
    std::uint64_t n;
    if (s.packing == 0xAD)
        n = bytes <= 16 ? 0 : 2 * (bytes - 16);
    else
        n = s.is16Bit ? bytes / 2 : bytes;
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
}

void ApplyLoopRules(SampleBlock& s)
{
    if (s.loopStart > s.length) s.loopStart = s.length;
    if (std::uint64_t(s.loopStart) + s.loopLength > s.length) s.loopLength = s.length - s.loopStart;
    if (s.loopType == 0 || s.loopLength == 0) {
        s.loopStart = 0;
        s.loopLength = s.length;
        s.loopType = 0;
    }
}

void DecodeSampleData(SampleBlock& s)
{
    std::int16_t* d = s.data;
    if (s.packing == 0xAD) {
        std::int8_t table[16] = {};
        SourceRead(table, 16);
        std::uint32_t bytes = (s.length + 1) / 2;
        // The packed bytes sit at the very end of the block's data room and are decoded in place:
        // value 2i+1 ends at byte 4i+3, which stays below packed byte i + 1 for every i.
        std::size_t room = 2 * std::size_t(s.length) + 6;
        std::uint8_t* packed = reinterpret_cast<std::uint8_t*>(d) + room - bytes;
        SourceRead(packed, bytes);
        std::uint8_t acc = 0;
        for (std::uint32_t i = 0; i < bytes; ++i) {
            std::uint8_t b = packed[i];
            acc = static_cast<std::uint8_t>(acc + table[b & 15]);
            std::int16_t lo = static_cast<std::int16_t>(static_cast<std::int8_t>(acc) * 256);
            acc = static_cast<std::uint8_t>(acc + table[b >> 4]);
            std::int16_t hi = static_cast<std::int16_t>(static_cast<std::int8_t>(acc) * 256);
            d[2 * i] = lo;
            d[2 * i + 1] = hi;
        }
        return;
    }
    if (s.is16Bit) {
        SourceRead(d, 2 * s.length);
        // stored little-endian, as is this machine
    } else {
        std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(d) + s.length;
        SourceRead(bytes, s.length);
        for (std::uint32_t i = 0; i < s.length; ++i)
            d[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[i] << 8));
    }
    std::uint16_t prev = 0;
    for (std::uint32_t i = 0; i < s.length; ++i) {
        prev = static_cast<std::uint16_t>(prev + static_cast<std::uint16_t>(d[i]));
        d[i] = static_cast<std::int16_t>(prev);
    }
}

void PlaceGuard(SampleBlock& s)
{
    std::uint32_t end = s.loopStart + s.loopLength;
    if (s.loopType == LoopForward)
        s.data[end] = s.data[s.loopStart];
    else if (s.loopType == LoopPingPong)
        s.data[end] = s.data[end - 1];
}

bool LoadInstrument(InstrumentRecord& inst)
{
    std::uint64_t start = SourcePosition();
    std::uint8_t h[InstrumentFullBytes] = {};
    SourceRead(h, InstrumentFirstBytes);
    std::uint32_t headerSize = U32(h);
    int sampleCount = h[27];
    std::uint32_t sampleHeaderSize = U32(h + 29);
    if (sampleCount > 0) {
        if (sampleCount > SamplesPerInstrument || sampleHeaderSize > SampleHeaderBytes)
            return false;
        SourceRead(h + InstrumentFirstBytes, InstrumentFullBytes - InstrumentFirstBytes);
        std::memcpy(inst.sampleForNote, h + 33, 96);
        ReadEnvelope(h + 129, inst.volumePoints);
        ReadEnvelope(h + 177, inst.panningPoints);
        inst.volumeCount = h[225];
        inst.panningCount = h[226];
        inst.volumeSustain = h[227];
        inst.volumeLoopStart = h[228];
        inst.volumeLoopEnd = h[229];
        inst.panningSustain = h[230];
        inst.panningLoopStart = h[231];
        inst.panningLoopEnd = h[232];
        inst.volumeType = h[233];
        inst.panningType = h[234];
        inst.vibratoType = h[235];
        inst.vibratoSweep = h[236];
        inst.vibratoDepth = h[237];
        inst.vibratoRate = h[238];
        inst.fadeout = 2u * U16(h + 239);
        FixEnvelope(inst.volumeCount, inst.volumeType, inst.volumePoints);
        FixEnvelope(inst.panningCount, inst.panningType, inst.panningPoints);
    }
    SourceSeek(static_cast<std::int64_t>(start + headerSize), SeekAbsolute);
    if (sampleCount == 0) return true;

    SampleBlock headers[SamplesPerInstrument] = {};
    for (int i = 0; i < sampleCount; ++i) {
        std::uint8_t sh[SampleHeaderBytes] = {}; // fields a short header leaves out read as 0
        SourceRead(sh, sampleHeaderSize);
        SampleBlock& s = headers[i];
        s.length = U32(sh);
        s.loopStart = U32(sh + 4);
        s.loopLength = U32(sh + 8);
        s.volume = sh[12];
        s.finetune = static_cast<std::int8_t>(sh[13]);
        s.is16Bit = (sh[14] >> 4) & 1;
        s.loopType = sh[14] & 3;
        s.panning = sh[15];
        s.relativeNote = static_cast<std::int8_t>(sh[16]);
        s.packing = sh[17];
        if (s.is16Bit) {
            s.length /= 2;
            s.loopStart /= 2;
            s.loopLength /= 2;
        }
        if (s.length >= MaxSampleLength) return false;
    }
    // The data follows the headers, sample after sample: each is cut to what is left of it.
    std::uint64_t remaining = SourceRemaining();
    for (int i = 0; i < sampleCount; ++i) {
        SampleBlock& s = headers[i];
        std::uint32_t fits = SamplesIn(s, remaining);
        if (s.length > fits) s.length = fits;
        std::uint64_t used = DataBytes(s, s.length);
        remaining = used < remaining ? remaining - used : 0;
        ApplyLoopRules(s);
    }
    for (int i = 0; i < sampleCount; ++i) {
        SampleBlock* block = static_cast<SampleBlock*>(
            ArenaAlloc(sizeof(SampleBlock) + 2 * std::size_t(headers[i].length) + 6));
        if (!block) return false;
        *block = headers[i];
        block->data = reinterpret_cast<std::int16_t*>(block + 1);
        inst.samples[i] = block;
    }
    for (int i = 0; i < sampleCount; ++i) {
        SampleBlock& s = *inst.samples[i];
        if (DataBytes(headers[i], headers[i].length) > 0 && s.length > 0)
            DecodeSampleData(s);
        else if (s.packing == 0xAD && s.length == 0) {
            std::int8_t table[16];
            SourceRead(table, 16);
        }
        if (s.length > 0) PlaceGuard(s);
    }
    return true;
}

} // namespace

bool LoadModule(char title[24])
{
    std::uint8_t h[HeaderBytes] = {};
    SourceRead(h, HeaderBytes);
    SourceSeek(60 + static_cast<std::int64_t>(U32(h + 60)), SeekAbsolute);

    std::memset(title, 0, 24);
    for (int i = 0, n = 0; i < 20; ++i) {
        std::uint8_t c = h[17 + i];
        if (c >= 0x20 && c <= 0x7F) title[n++] = static_cast<char>(c);
    }

    int songLength = U16(h + 64);
    int patternCount = U16(h + 70);
    if (songLength < 1 || songLength > 256 || patternCount < 1) return false;
    int highest = 0;
    for (int i = 0; i < songLength; ++i)
        if (h[80 + i] > highest) highest = h[80 + i];
    std::uint32_t tableSize =
        static_cast<std::uint32_t>(patternCount > highest + 1 ? patternCount : highest + 1);
    int channels = h[68];
    if (channels == 0 || channels > MaxChannels) return false;

    Player.songLength = songLength;
    Player.restart = U16(h + 66);
    Player.channels = channels;
    Player.instrumentCount = h[72];
    Player.linear = (U16(h + 74) & 1) != 0;
    std::memcpy(Player.orderTable, h + 80, 256);
    Player.patternCount = tableSize;

    std::size_t voiceBytes = sizeof(Voice) * 2 * std::size_t(channels);
    std::size_t channelBytes = sizeof(ChannelState) * std::size_t(channels);
    std::size_t patternBytes = sizeof(PatternEntry) * tableSize;
    std::size_t instrumentBytes = sizeof(InstrumentRecord) * std::size_t(Player.instrumentCount);
    char* block =
        static_cast<char*>(ArenaAlloc(voiceBytes + channelBytes + patternBytes + instrumentBytes));
    if (!block) return false;
    Player.voices = reinterpret_cast<Voice*>(block);
    Player.channel = reinterpret_cast<ChannelState*>(block + voiceBytes);
    Player.patterns = reinterpret_cast<PatternEntry*>(block + voiceBytes + channelBytes);
    Player.instruments =
        reinterpret_cast<InstrumentRecord*>(block + voiceBytes + channelBytes + patternBytes);
    for (int c = 0; c < channels; ++c) {
        Player.channel[c].voice = &Player.voices[2 * c];
        Player.voices[2 * c].direction = 1;
        Player.voices[2 * c + 1].direction = 1;
    }

    Player.samplesPerTick = SamplesPerTickFor(U16(h + 78));
    Player.globalVolume = 64;
    Player.speed = U16(h + 76);

    for (int p = 0; p < patternCount; ++p)
        if (!LoadPattern(Player.patterns[p])) return false;
    for (std::uint32_t p = static_cast<std::uint32_t>(patternCount); p < tableSize; ++p) {
        Player.patterns[p].rows = 64;
        Player.patterns[p].cells = nullptr;
    }

    Player.samplesLeft = 0;
    Player.tick = 0;
    Player.patternDelay = 0;
    Player.order = 0;
    Player.row = 0;

    for (int i = 0; i < Player.instrumentCount; ++i)
        if (!LoadInstrument(Player.instruments[i])) return false;
    return true;
}
