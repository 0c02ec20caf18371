// loader.cpp -- turns an XM module into the song structures: pattern table of unpacked cells,
// instruments with envelopes and note map, samples as signed 16-bit with a guard after the loop.
//
// Bad input either fails the load, with the reason recorded, or plays. What a module makes the
// player reserve follows what it declares and what its bytes can hold:
// - fixed records for its channels (at most 64) and instruments (at most 255, with their
//   sample headers), and a pattern table with an entry for each pattern the order list plays
//   (at most 256; the patterns after the highest one played are read past and dropped);
// - cells, only while the source has bytes left: every cell takes at least one byte, so cells
//   need at most five bytes for each byte of pattern data, plus the one pattern that runs past
//   the end (at most 256 rows of 64 channels);
// - samples cut to what the bytes left can describe: at most four bytes for each byte of
//   sample data (packed samples hold two values a byte).
#include <cstring>

#include "platform/little_endian.h"
#include "player/module.h"

namespace {

constexpr std::uint32_t HeaderBytes = 336;
constexpr std::uint32_t PatternHeaderBytes = 9;
constexpr std::uint32_t InstrumentFirstBytes = 33;
constexpr std::uint32_t InstrumentFullBytes = 241;
constexpr std::uint32_t SampleHeaderBytes = 40;
constexpr std::uint32_t PackTableBytes = 16;
// A sample stored as 4-bit indices into a table of 16 deltas, two values a byte.
constexpr std::uint8_t PackedNibbles = 0xAD;

std::uint8_t ReadByte()
{
    std::uint8_t b = 0; // a source that delivers nothing gives 0
    SourceRead(&b, 1);
    return b;
}

bool Reject(const char* why) { return FailLoad(LoadFailure::NotModule, why); }
bool OutOfMemory() { return FailLoad(LoadFailure::OutOfMemory, nullptr); }

Cell ReadCell()
{
    Cell c{};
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
    return c;
}

// Reads one pattern into kept, or only reads past it when kept is null (no order plays it).
bool LoadPattern(PatternEntry* kept)
{
    std::uint8_t h[PatternHeaderBytes] = {};
    SourceRead(h, PatternHeaderBytes);
    PatternEntry pattern = {ReadLE16(h + 5), nullptr};
    std::uint16_t packed = ReadLE16(h + 7);
    if (packed != 0 && (pattern.rows < 1 || pattern.rows > 256))
        return Reject("a pattern with data has rows outside 1..256");
    // Every cell takes at least one byte: cells the source cannot hold would all read as empty.
    if (packed != 0 && SourceRemaining() != 0) {
        std::uint32_t count = pattern.rows * static_cast<std::uint32_t>(Player.channels);
        if (kept) {
            pattern.cells = static_cast<Cell*>(ArenaAlloc(count * sizeof(Cell)));
            if (!pattern.cells) return OutOfMemory();
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            Cell c = ReadCell();
            if (pattern.cells) pattern.cells[i] = c;
        }
    }
    if (kept) *kept = pattern;
    return true;
}

// The pattern table: the file's patterns that an order plays, and 64 empty rows for any that
// an order names and the file does not have.
bool LoadPatterns(int patternCount)
{
    for (int p = 0; p < patternCount; ++p) {
        bool played = static_cast<std::uint32_t>(p) < Player.patternCount;
        if (!LoadPattern(played ? &Player.patterns[p] : nullptr)) return false;
    }
    for (std::uint32_t p = static_cast<std::uint32_t>(patternCount); p < Player.patternCount; ++p)
        Player.patterns[p] = PatternEntry{64, nullptr};
    return true;
}

void ReadEnvelope(const std::uint8_t* p, EnvelopePoint* points)
{
    for (int i = 0; i < EnvelopePoints; ++i) {
        points[i].x = ReadLE16(p + 4 * i);
        std::uint16_t y = ReadLE16(p + 4 * i + 2);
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

// The volume and panning envelopes from the instrument header h.
void SetUpEnvelopes(InstrumentRecord& inst, const std::uint8_t* h)
{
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
    FixEnvelope(inst.volumeCount, inst.volumeType, inst.volumePoints);
    FixEnvelope(inst.panningCount, inst.panningType, inst.panningPoints);
}

// The rest of an instrument header h whose first bytes are read.
void ReadInstrumentHeader(InstrumentRecord& inst, std::uint8_t* h)
{
    SourceRead(h + InstrumentFirstBytes, InstrumentFullBytes - InstrumentFirstBytes);
    std::memcpy(inst.sampleForNote, h + 33, 96);
    SetUpEnvelopes(inst, h);
    inst.vibratoType = h[235];
    inst.vibratoSweep = h[236];
    inst.vibratoDepth = h[237];
    inst.vibratoRate = h[238];
    inst.fadeout = 2u * ReadLE16(h + 239);
}

// Bytes of source data a sample of `length` samples takes.
std::uint64_t DataBytes(const SampleBlock& s, std::uint32_t length)
{
    if (s.packing == PackedNibbles) return PackTableBytes + (std::uint64_t(length) + 1) / 2;
    return s.is16Bit ? 2 * std::uint64_t(length) : length;
}

// The most samples that `bytes` of source data can describe.
std::uint32_t SamplesIn(const SampleBlock& s, std::uint64_t bytes)
{
    std::uint64_t n;
    if (s.packing == PackedNibbles)
        n = bytes <= PackTableBytes ? 0 : 2 * (bytes - PackTableBytes);
    else
        n = s.is16Bit ? bytes / 2 : bytes;
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
}

bool ReadSampleHeader(SampleBlock& s, std::uint32_t headerSize)
{
    std::uint8_t sh[SampleHeaderBytes] = {}; // fields a short header leaves out read as 0
    SourceRead(sh, headerSize);
    s.length = ReadLE32(sh);
    s.loopStart = ReadLE32(sh + 4);
    s.loopLength = ReadLE32(sh + 8);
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
    return s.length < MaxSampleLength || Reject("a sample is 4194304 samples long or longer");
}

void ApplyLoopRules(SampleBlock& s)
{
    if (s.loopStart > s.length) s.loopStart = s.length;
    if (std::uint64_t(s.loopStart) + s.loopLength > s.length) s.loopLength = s.length - s.loopStart;
    if (s.loopType == LoopNone || s.loopLength == 0) {
        s.loopStart = 0;
        s.loopLength = s.length;
        s.loopType = LoopNone;
    }
}

// The data follows the headers, sample after sample: each is cut to what is left of it.
void FitSamplesToSource(SampleBlock* headers, int count)
{
    std::uint64_t remaining = SourceRemaining();
    for (int i = 0; i < count; ++i) {
        SampleBlock& s = headers[i];
        std::uint32_t fits = SamplesIn(s, remaining);
        if (s.length > fits) s.length = fits;
        std::uint64_t used = DataBytes(s, s.length);
        remaining = used < remaining ? remaining - used : 0;
        ApplyLoopRules(s);
    }
}

// Each sample block with room for its values, the guard and two spare values.
bool AllocateSamples(InstrumentRecord& inst, const SampleBlock* headers, int count)
{
    for (int i = 0; i < count; ++i) {
        SampleBlock* block = static_cast<SampleBlock*>(
            ArenaAlloc(sizeof(SampleBlock) + 2 * std::size_t(headers[i].length) + 6));
        if (!block) return OutOfMemory();
        *block = headers[i];
        block->data = reinterpret_cast<std::int16_t*>(block + 1);
        inst.samples[i] = block;
    }
    return true;
}

void DecodePacked(SampleBlock& s)
{
    std::int16_t* d = s.data;
    std::int8_t table[PackTableBytes] = {};
    SourceRead(table, PackTableBytes);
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
}

// 8-bit or 16-bit deltas, summed into 16-bit values.
void DecodeDeltas(SampleBlock& s)
{
    std::int16_t* d = s.data;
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

void DecodeSamples(InstrumentRecord& inst, int count)
{
    for (int i = 0; i < count; ++i) {
        SampleBlock& s = *inst.samples[i];
        if (s.length > 0) {
            if (s.packing == PackedNibbles)
                DecodePacked(s);
            else
                DecodeDeltas(s);
        } else if (s.packing == PackedNibbles && s.length == 0) {
            std::int8_t table[PackTableBytes];
            SourceRead(table, PackTableBytes); // an empty packed sample still has its table
        }
        if (s.length > 0) PlaceGuard(s);
    }
}

bool LoadInstrument(InstrumentRecord& inst)
{
    std::uint64_t start = SourcePosition();
    std::uint8_t h[InstrumentFullBytes] = {};
    SourceRead(h, InstrumentFirstBytes);
    std::uint32_t headerSize = ReadLE32(h);
    int sampleCount = h[27];
    std::uint32_t sampleHeaderSize = ReadLE32(h + 29);
    if (sampleCount > 0) {
        if (sampleCount > SamplesPerInstrument)
            return Reject("an instrument has more than 16 samples");
        if (sampleHeaderSize > SampleHeaderBytes)
            return Reject("a sample header is longer than 40 bytes");
        ReadInstrumentHeader(inst, h);
    }
    SourceSeek(static_cast<std::int64_t>(start + headerSize), SeekAbsolute);
    if (sampleCount == 0) return true;

    SampleBlock headers[SamplesPerInstrument] = {};
    for (int i = 0; i < sampleCount; ++i)
        if (!ReadSampleHeader(headers[i], sampleHeaderSize)) return false;
    FitSamplesToSource(headers, sampleCount);
    if (!AllocateSamples(inst, headers, sampleCount)) return false;
    DecodeSamples(inst, sampleCount);
    return true;
}

void ReadTitle(const std::uint8_t* h, char title[24])
{
    std::memset(title, 0, 24);
    for (int i = 0, n = 0; i < 20; ++i) {
        std::uint8_t c = h[17 + i];
        if (c >= 0x20 && c <= 0x7F) title[n++] = static_cast<char>(c);
    }
}

// The song's fields from the header h, after the checks that reject it.
bool ReadSongHeader(const std::uint8_t* h, std::uint64_t size)
{
    int songLength = ReadLE16(h + 64);
    if (songLength < 1 || songLength > 256)
        return Reject(size < 66 ? "too short for a module header" : "song length outside 1..256");
    if (ReadLE16(h + 70) < 1) return Reject("no patterns");
    int channels = h[68];
    if (channels == 0 || channels > MaxChannels) return Reject("channel count outside 1..64");
    int highest = 0;
    for (int i = 0; i < songLength; ++i)
        if (h[80 + i] > highest) highest = h[80 + i];

    Player.songLength = songLength;
    Player.restart = ReadLE16(h + 66);
    Player.channels = channels;
    Player.instrumentCount = h[72];
    Player.linear = (ReadLE16(h + 74) & 1) != 0;
    std::memcpy(Player.orderTable, h + 80, 256);
    Player.patternCount = static_cast<std::uint32_t>(highest + 1);
    Player.samplesPerTick = SamplesPerTickFor(ReadLE16(h + 78));
    Player.globalVolume = 64;
    Player.speed = ReadLE16(h + 76);
    Player.nextOrder = 0; // the song starts at its first order's first row
    Player.nextRow = 0;
    return true;
}

// Voices, channels, pattern table and instruments in one block, voices paired per channel.
bool AllocateSong()
{
    std::size_t voiceBytes = sizeof(Voice) * 2 * std::size_t(Player.channels);
    std::size_t channelBytes = sizeof(ChannelState) * std::size_t(Player.channels);
    std::size_t patternBytes = sizeof(PatternEntry) * Player.patternCount;
    std::size_t instrumentBytes = sizeof(InstrumentRecord) * std::size_t(Player.instrumentCount);
    char* block =
        static_cast<char*>(ArenaAlloc(voiceBytes + channelBytes + patternBytes + instrumentBytes));
    if (!block) return OutOfMemory();
    Player.voices = reinterpret_cast<Voice*>(block);
    Player.channel = reinterpret_cast<ChannelState*>(block + voiceBytes);
    Player.patterns = reinterpret_cast<PatternEntry*>(block + voiceBytes + channelBytes);
    Player.instruments =
        reinterpret_cast<InstrumentRecord*>(block + voiceBytes + channelBytes + patternBytes);
    for (int c = 0; c < Player.channels; ++c) {
        Player.channel[c].voice = &Player.voices[2 * c];
        Player.voices[2 * c].direction = 1;
        Player.voices[2 * c + 1].direction = 1;
    }
    return true;
}

} // namespace

bool LoadModule(char title[24])
{
    std::uint64_t size = SourceRemaining();
    std::uint8_t h[HeaderBytes] = {};
    SourceRead(h, HeaderBytes);
    SourceSeek(60 + static_cast<std::int64_t>(ReadLE32(h + 60)), SeekAbsolute);
    ReadTitle(h, title);
    if (!ReadSongHeader(h, size) || !AllocateSong() || !LoadPatterns(ReadLE16(h + 70)))
        return false;
    for (int i = 0; i < Player.instrumentCount; ++i)
        if (!LoadInstrument(Player.instruments[i])) return false;
    if (SourceFailed()) return FailLoad(LoadFailure::CannotRead, "a read failed");
    return true;
}
