// player_loader_test.cpp -- the module loader: header rules and rejections, patterns and cell
// encodings, instruments and sample forms, loop rules and guards, the file and resource sources.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/player_support.h"

namespace {

using LoaderTest = SongTest;

// Builds small modules in memory, bends single fields of them, loads them and checks the records
// reachable through the global Player, or the failure kind and text when the load is refused.
// Tests start from a two-channel module with one four-row pattern, mostly through the two helpers
// below, and change it before the load. Loaded data belongs to the current song, so a test that
// loads twice has to copy or check the first result before the second load. The last tests go past
// the memory image to temporary files, a pipe, a folder, resources and a cut-off image.
xm::Module Minimal()
{
    xm::Module m;
    m.channels = 2;
    m.AddPattern(4);
    return m;
}

// A module whose one instrument holds the given sample.
xm::Module WithSample(const xm::Sample& s)
{
    xm::Module m = Minimal();
    m.instruments.push_back(xm::SimpleInstrument(s));
    return m;
}

// Dereferences without a check, so it needs a successful load of a module whose first instrument
// has a sample; callers assert the load first.
const SampleBlock& FirstSample() { return *Player.instruments[0].samples[0]; }

struct Rejection {
    const char* what;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*spoil)(xm::Module&);
    const char* why; // what the loader says
};

TEST_F(LoaderTest, RejectsMalformedModulesAndReleasesEverything)
{
    // Numeric cases sit just outside a limit where they can: 257 for 256, 65 for 64, 17 for 16, 41
    // for 40. That way a limit moved by one shows up here.
    const Rejection cases[] = {
        {"song length 0", [](xm::Module& m) { m.songLengthOverride = 0; },
         "not a module: song length outside 1..256"},
        {"song length 257", [](xm::Module& m) { m.songLengthOverride = 257; },
         "not a module: song length outside 1..256"},
        {"no patterns", [](xm::Module& m) { m.patternCountOverride = 0; },
         "not a module: no patterns"},
        {"channel count 256 has low byte 0", [](xm::Module& m) { m.channelCountOverride = 256; },
         "not a module: channel count outside 1..64"},
        {"65 channels", [](xm::Module& m) { m.channelCountOverride = 65; },
         "not a module: channel count outside 1..64"},
        {"pattern with data and 0 rows",
         [](xm::Module& m) {
             m.patterns[0].rows = 0;
             // One byte of data is enough to bring the row rule into play, which concerns patterns
             // with data. A pattern without data is covered by its own test below.
             m.patterns[0].raw = {0x80};
         },
         "not a module: a pattern with data has rows outside 1..256"},
        {"pattern with 257 rows",
         [](xm::Module& m) { m.patterns[0] = xm::Pattern(257, m.channels); },
         "not a module: a pattern with data has rows outside 1..256"},
        {"17 samples",
         [](xm::Module& m) {
             m.instruments.push_back(xm::SimpleInstrument(xm::ConstantSample(4, 1)));
             // The module still holds one sample; the count alone is false, so the refusal has to
             // come from the header field.
             m.instruments[0].sampleCountOverride = 17;
         },
         "not a module: an instrument has more than 16 samples"},
        {"sample header of 41 bytes",
         [](xm::Module& m) {
             m.instruments.push_back(xm::SimpleInstrument(xm::ConstantSample(4, 1)));
             m.instruments[0].sampleHeaderSize = 41;
         },
         "not a module: a sample header is longer than 40 bytes"},
        {"sample of 2^22 samples",
         [](xm::Module& m) {
             xm::Sample s = xm::ConstantSample(4, 1, true);
             // 2 << 22 is 8388608 bytes, which at two bytes a value is 4194304 values, the
             // smallest length that is refused.
             s.lengthBytes = 2u << 22;
             m.instruments.push_back(xm::SimpleInstrument(s));
         },
         "not a module: a sample is 4194304 samples long or longer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xm::Module m = Minimal();
        // A title is set so that the empty SongTitle() below shows that nothing of the refused
        // header stays behind.
        m.title = "spoilt";
        c.spoil(m);
        EXPECT_FALSE(Load(m));
        EXPECT_FALSE(SongLoaded());
        EXPECT_STREQ(SongTitle(), "");
        EXPECT_FALSE(ArenaExists());
        EXPECT_EQ(LastLoadFailure(), LoadFailure::NotModule);
        EXPECT_STREQ(LastLoadFailureText(), c.why);
    }
    // and the unspoilt module loads, with nothing left of the last failure
    EXPECT_TRUE(Load(Minimal()));
    EXPECT_EQ(LastLoadFailure(), LoadFailure::None);
    EXPECT_STREQ(LastLoadFailureText(), "");
}

TEST_F(LoaderTest, HeaderFields)
{
    xm::Module m = Minimal();
    // The literal is split because a hex escape takes in as many hex digits as follow: a, b and c
    // would otherwise become part of the escapes before them.
    m.title = "\x01\x02"
              "ab\x1f"
              "c~";
    m.channelCountOverride = 260; // low 8 bits: 4
    m.channels = 4;
    // The pattern from Minimal() was made for two channels, so it is replaced by one with the four
    // that the loader will see.
    m.patterns[0] = xm::Pattern(4, 4);
    m.orders = {0, 3, 0};
    m.restart = 2;
    m.bpm = 0;
    // The builder's tempo is what the player calls speed, the ticks in a row; bpm ends up in
    // samplesPerTick.
    m.tempo = 3;
    m.linear = false;
    ASSERT_TRUE(Load(m));
    // Control bytes are dropped wherever they stand, at the front as well as between letters, and
    // the rest closes up.
    EXPECT_STREQ(SongTitle(), "abc~");
    EXPECT_EQ(Player.channels, 4);
    EXPECT_EQ(Player.songLength, 3);
    EXPECT_EQ(Player.restart, 2);
    EXPECT_EQ(Player.speed, 3);
    // A tick lasts 2.5 / BPM seconds, which at 48000 frames a second is 120000 / BPM frames. The
    // value expected here is the tick length of BPM 1, although the header holds 0.
    EXPECT_EQ(Player.samplesPerTick, 120000u);
    EXPECT_FALSE(Player.linear);
    EXPECT_EQ(Player.globalVolume, 64);
    // the order list names pattern 3 of 1 stored: patterns 1..3 are 64 empty rows
    ASSERT_EQ(Player.patternCount, 4u);
    for (int p = 1; p < 4; ++p) {
        EXPECT_EQ(Player.patterns[p].rows, 64u);
        EXPECT_EQ(Player.patterns[p].cells, nullptr);
    }
    // each channel starts on the first voice of its pair
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Player.channel[c].voice, &Player.voices[2 * c]);

    xm::Module controls = Minimal();
    controls.title = "\x01\x02\x03";
    ASSERT_TRUE(Load(controls));
    EXPECT_STREQ(SongTitle(), "");
}

TEST_F(LoaderTest, CellsInBothEncodings)
{
    xm::Module m = Minimal();
    m.instruments.push_back(xm::SimpleInstrument(xm::ConstantSample(4, 1)));
    m.patterns[0].at(1, 1) = {49, 1, 0x30, 0x0F, 0x07};
    m.patterns[0].at(2, 0) = {0, 0, 0, 0x0A, 0}; // effect without parameter
    m.patterns[0].at(3, 0) = {12, 5, 0, 0, 0};   // instrument above the count of 1
    // Copied after the cells are set, so both patterns hold the same cells and differ in the way
    // they are stored.
    xm::Pattern plain = m.patterns[0];
    plain.plain = true;
    m.patterns.push_back(plain);
    // Both patterns must be in the order list, because the pattern table reaches no further than
    // the orders do.
    m.orders = {0, 1};
    ASSERT_TRUE(Load(m));
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const Cell* cells = Player.patterns[p].cells;
        ASSERT_NE(cells, nullptr);
        // Cells lie row after row, so the index is row * channels + channel: row 1, channel 1 of
        // two channels is cell 3.
        const Cell& a = cells[1 * 2 + 1];
        EXPECT_EQ(a.note, 49);
        EXPECT_EQ(a.instrument, 1);
        EXPECT_EQ(a.volume, 0x30);
        EXPECT_EQ(a.effect, 0x0F);
        EXPECT_EQ(a.param, 0x07);
        EXPECT_EQ(cells[2 * 2].effect, 0x0A);
        EXPECT_EQ(cells[2 * 2].param, 0);
        EXPECT_EQ(cells[3 * 2].note, 12);
        // An instrument number the module does not have becomes 0, while the note in the same cell
        // is kept.
        EXPECT_EQ(cells[3 * 2].instrument, 0);
    }
}

// A null cell pointer stands for rows with nothing in them. The row count must survive on its own,
// as it sets how long the pattern lasts.
TEST_F(LoaderTest, PatternWithoutDataKeepsItsRowCountAsEmptyCells)
{
    xm::Module m = Minimal();
    m.patterns[0].rows = 100;
    m.patterns[0].noData = true;
    ASSERT_TRUE(Load(m));
    EXPECT_EQ(Player.patterns[0].rows, 100u);
    EXPECT_EQ(Player.patterns[0].cells, nullptr);
}

// The guard is the value that interpolation finds after the last loop position. A forward loop
// continues at its start, while a ping-pong loop turns round and meets its last value again.
TEST_F(LoaderTest, EightAndSixteenBitDeltaSamplesWithGuards)
{
    {
        xm::Sample s;
        // As deltas, -20 to 127 is +147, stored as -109, and 127 to -128 is -255, stored as 1. The
        // running sum therefore has to wrap at 8 bits.
        s.data = {10, -20, 127, -128, 5};
        s.loopType = 1;
        s.loopStart = 1;
        s.loopLength = 3; // loop end 4: guard = sample at loop start
        ASSERT_TRUE(Load(WithSample(s)));
        const SampleBlock& b = FirstSample();
        ASSERT_EQ(b.length, 5u);
        // 8-bit values are scaled by 256 to fill the 16-bit range. The last entry is not 5 * 256,
        // because the guard at loop end 4 replaces that value while the length stays 5.
        const int want[] = {10 * 256, -20 * 256, 127 * 256, -128 * 256, -20 * 256};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(b.data[i], want[i]) << i;
    }
    {
        xm::Sample s;
        s.is16Bit = true;
        s.data = {1000, -32768, 32767, 7};
        s.loopType = 2;
        s.loopStart = 0;
        s.loopLength = 3; // ping-pong: guard = sample at loop end - 1
        ASSERT_TRUE(Load(WithSample(s)));
        const SampleBlock& b = FirstSample();
        EXPECT_EQ(b.is16Bit, 1);
        // The stored 7 lies at loop end 3 and gives way to the guard, a repeat of the 32767 before
        // it.
        const int want[] = {1000, -32768, 32767, 32767};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(b.data[i], want[i]) << i;
    }
}

TEST_F(LoaderTest, SixteenBitOddByteLengthsAreHalvedDown)
{
    xm::Sample s;
    s.is16Bit = true;
    s.data = {100, 200, 300};
    s.lengthBytes = 7;     // 3 samples
    // Start and length are halved separately, 3 to 1 and 5 to 2, which puts the loop end at 3.
    // Halving the end in bytes, 3 + 5 = 8, would put it at 4, past the sample.
    s.loopStartBytes = 3;  // 1
    s.loopLengthBytes = 5; // 2
    s.loopType = 1;
    ASSERT_TRUE(Load(WithSample(s)));
    const SampleBlock& b = FirstSample();
    EXPECT_EQ(b.length, 3u);
    EXPECT_EQ(b.loopStart, 1u);
    EXPECT_EQ(b.loopLength, 2u);
    EXPECT_EQ(b.data[3], 200); // guard after loop end 3 = sample at loop start 1
}

TEST_F(LoaderTest, LoopRules)
{
    struct Case {
        const char* what;
        std::uint8_t type;
        std::uint32_t start, length;
        std::uint32_t wantStart, wantLength;
        std::uint8_t wantType;
    };
    // The sample has 10 values. A loop from 6 of length 10 would end at 16, so its length becomes
    // 10 - 6 = 4. Where no loop remains, the range becomes the whole sample, 0 and 10, with type
    // 0.
    const Case cases[] = {
        {"inside", 1, 2, 5, 2, 5, 1},
        {"past the end is cut there", 1, 6, 10, 6, 4, 1},
        {"ping-pong past the end", 2, 3, 100, 3, 7, 2},
        {"start beyond the end: no loop", 1, 12, 3, 0, 10, 0},
        {"length 0 is no loop", 1, 4, 0, 0, 10, 0},
        {"type 0 ignores the loop fields", 0, 4, 3, 0, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xm::Sample s = xm::ConstantSample(10, 3);
        s.loopType = c.type;
        s.loopStart = c.start;
        s.loopLength = c.length;
        ASSERT_TRUE(Load(WithSample(s)));
        const SampleBlock& b = FirstSample();
        EXPECT_EQ(b.loopStart, c.wantStart);
        EXPECT_EQ(b.loopLength, c.wantLength);
        EXPECT_EQ(b.loopType, c.wantType);
    }
}

TEST_F(LoaderTest, AdpcmSamplesDecodeThroughTheDeltaTable)
{
    xm::Sample s;
    s.adpcm = true;
    s.adpcmLength = 5; // 3 bytes, 6 values: one more than the length
    for (int i = 0; i < 16; ++i)
        s.adpcmTable[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(i);
    // A large step used twice in a row pushes the accumulator out of the 8-bit range, which the
    // small entries would not do.
    s.adpcmTable[15] = 100;
    // low nibble first: +1, +2 | +15(100), +15(100) wraps past 127 | +0, +3
    s.adpcmBytes = {0x21, 0xFF, 0x30};
    ASSERT_TRUE(Load(WithSample(s)));
    const SampleBlock& b = FirstSample();
    ASSERT_EQ(b.length, 5u);
    // accumulator: 1, 3, 103, 203 (-53 as 8 bits), -53, -50
    const int want[] = {1 * 256, 3 * 256, 103 * 256, -53 * 256, -53 * 256, -50 * 256};
    // Runs one past the length of 5: the sixth value comes from the high nibble of the last byte
    // and lands in the slot after the sample's end.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.data[i], want[i]) << i;
}

TEST_F(LoaderTest, InstrumentLayouts)
{
    xm::Module m = Minimal();
    // a 29-byte header without samples, then a normal instrument: the skip winds back the 33
    // bytes that were read of the first
    m.instruments.push_back(xm::Instrument{});
    xm::Sample s;
    s.data = {7, 8, 9};
    s.volume = 33;
    s.finetune = -5;
    s.panning = 200;
    s.relativeNote = -12;
    xm::Instrument in = xm::SimpleInstrument(s);
    in.fadeout = 300;
    in.volume.points = {{7, 40}};
    in.volume.type = 1; // one point only: stays on, held from the first tick
    in.panning.points = {{0, 10}, {5, 300}};
    in.panning.type = 1;
    m.instruments.push_back(in);
    // a short sample header: the fields past its 14 bytes read as 0
    xm::Instrument shortHeader = xm::SimpleInstrument(s);
    // 14 bytes cover the three 4-byte length and loop fields, the volume and the finetune. Loop
    // type, panning and relative note lie beyond them, so the panning of 200 and relative note of
    // -12 set above must not come through.
    shortHeader.sampleHeaderSize = 14;
    shortHeader.volume.type = 1; // no point: switched off
    m.instruments.push_back(shortHeader);
    ASSERT_TRUE(Load(m));

    const InstrumentRecord& empty = Player.instruments[0];
    EXPECT_EQ(empty.samples[0], nullptr);
    EXPECT_EQ(empty.fadeout, 0u);

    const InstrumentRecord& full = Player.instruments[1];
    ASSERT_NE(full.samples[0], nullptr);
    EXPECT_EQ(full.samples[1], nullptr);
    const SampleBlock& b = *full.samples[0];
    EXPECT_EQ(b.length, 3u);
    // The right value here also shows that the reader found this instrument's data after stepping
    // over the empty instrument before it.
    EXPECT_EQ(b.data[2], 9 * 256);
    EXPECT_EQ(b.volume, 33);
    EXPECT_EQ(b.finetune, -5);
    EXPECT_EQ(b.panning, 200);
    EXPECT_EQ(b.relativeNote, -12);
    EXPECT_EQ(full.fadeout, 600u); // doubled
    EXPECT_EQ(full.volumeType, 1);
    EXPECT_EQ(full.volumeCount, 1);
    // The point was stored at tick 7; moved to 0, it gives the envelope a value from the start.
    EXPECT_EQ(full.volumePoints[0].x, 0);
    EXPECT_EQ(full.volumePoints[0].y, 40);
    EXPECT_EQ(Player.instruments[2].volumeType, 0);
    EXPECT_EQ(full.panningType, 1);
    EXPECT_EQ(full.panningPoints[1].y, 64); // envelope values are held to 0..64

    const SampleBlock& c = *Player.instruments[2].samples[0];
    EXPECT_EQ(c.length, 3u);
    EXPECT_EQ(c.volume, 33);
    EXPECT_EQ(c.finetune, -5);
    EXPECT_EQ(c.loopType, 0);
    EXPECT_EQ(c.panning, 0);
    EXPECT_EQ(c.relativeNote, 0);
}

TEST_F(LoaderTest, ClaimsBeyondTheSourceAllocateOnlyWhatItHolds)
{
    // A tiny file that claims a sample of almost 2^22 samples and thousands of long patterns:
    // the sample is cut to the 6 bytes that are there and the patterns past the end stay empty.
    xm::Sample s;
    s.data = {1, 2, 3, 4, 5, 6};
    // 4194303 is one below the length that is refused as malformed, so the load has to go on and
    // meet the end of the data.
    s.lengthBytes = (1u << 22) - 1;
    s.loopType = 1;
    s.loopStart = 2;
    s.loopLength = 1000;
    xm::Module m = WithSample(s);
    ASSERT_TRUE(Load(m));
    const SampleBlock& b = FirstSample();
    EXPECT_EQ(b.length, 6u);
    EXPECT_EQ(b.loopStart, 2u);
    // The loop is cut against the shortened sample and not the claimed length: 6 - 2 = 4.
    EXPECT_EQ(b.loopLength, 4u);
    EXPECT_EQ(b.data[5], 6 * 256);

    xm::Module many = Minimal();
    many.patternCountOverride = 60000;
    many.patterns[0] = xm::Pattern(256, 2);
    many.patterns[0].at(255, 1).note = 1; // keep its data non-empty
    // The highest order is 2, which makes a table of three patterns, 0 to 2. Pattern 1 is not
    // played but keeps its place so that the numbers still work as indexes.
    many.orders = {0, 2};
    ASSERT_TRUE(Load(many));
    EXPECT_LT(bytes.size(), 1000u);
    // The table holds the patterns the orders play, not the 60000 the header declares.
    ASSERT_EQ(Player.patternCount, 3u);
    EXPECT_NE(Player.patterns[0].cells, nullptr);
    EXPECT_EQ(Player.patterns[2].cells, nullptr);
    // A pattern record contains a pointer, so a table of 60000 would go well past 64 KB.
    EXPECT_LT(ArenaReserved(), 64u << 10);
}

TEST_F(LoaderTest, ReservesInProportionToTheFile)
{
    struct Case {
        const char* what;
        std::uint32_t sampleBytes;
        int patterns;
    };
    const Case cases[] = {
        {"tiny", 16, 1},
        {"a 16-bit sample of 2 MB", 2u << 20, 1},
        {"an 8-bit sample of 1 MB", 1u << 20, 1},
        {"200 full patterns", 64, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xm::Module m;
        m.channels = 8;
        // The loop below adds one order for each pattern, so the list has to start out empty.
        m.orders.clear();
        for (int p = 0; p < c.patterns; ++p) {
            xm::Pattern& pattern = m.AddPattern(64);
            // A note in each row gives the patterns real cell data to store, so the estimate of
            // five bytes a cell is put to use.
            for (int row = 0; row < 64; ++row)
                pattern.at(row, p % 8).note = static_cast<std::uint8_t>(1 + row);
            m.orders.push_back(static_cast<std::uint8_t>(p));
        }
        // True for the 2 MB case alone, as 1 MB is not above the limit. ConstantSample counts
        // values, so the byte count is halved for 16 bits.
        bool wide = c.sampleBytes > (1u << 20);
        m.instruments.push_back(xm::SimpleInstrument(
            xm::ConstantSample(wide ? c.sampleBytes / 2 : c.sampleBytes, 3, wide)));
        ASSERT_TRUE(Load(m));
        // Fixed records of a few kilobytes, five bytes a cell, two bytes a sample value, and
        // the arena's chunks at most twice what they hold.
        std::size_t held = 2 * c.sampleBytes + 5 * 64 * 8 * std::size_t(c.patterns);
        // In the tiny case held is 32 + 2560 = 2592 bytes, which gives a limit of 5184 + 32768 =
        // 37952.
        EXPECT_LT(ArenaReserved(), 2 * held + (32u << 10)) << bytes.size();
    }
}

TEST_F(LoaderTest, FileSourceReadsTheSameModuleAsMemory)
{
    // a 16-bit sample of 9000 values puts the data across several 8192-byte cache blocks, with
    // a header that ends at an odd offset
    xm::Sample s;
    s.is16Bit = true;
    // Neighbouring values differ widely, so a cache block that is skipped, repeated or shifted
    // changes the result. The products stay below 2^31.
    for (int i = 0; i < 9000; ++i)
        s.data.push_back((i * 7919) % 65536 - 32768);
    xm::Module m = WithSample(s);
    m.instruments[0].samples.push_back(xm::ConstantSample(5001, -3));
    m.instruments[0].noteMap[10] = 1;
    m.title = "from a file";
    auto image = m.Build();
    char path[] = "/tmp/player_loader_test_XXXXXX";
    // mkstemp writes the final name into path, which is why path is a writable array and not a
    // pointer to a literal.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, image.data(), static_cast<unsigned>(image.size())),
              static_cast<ssize_t>(image.size()));
    close(fd);

    // The size is given as 0 and the load must still succeed, so a file's length does not come
    // from this argument.
    ASSERT_TRUE(LoadSong(path, 0, SourceFile));
    // Copied now because the load from memory below replaces the song. The extra value is the slot
    // after the sample's end.
    std::vector<std::int16_t> fromFile(FirstSample().data, FirstSample().data + 9001);
    std::vector<std::int16_t> second(Player.instruments[0].samples[1]->data,
                                     Player.instruments[0].samples[1]->data + 5001);
    EXPECT_STREQ(SongTitle(), "from a file");
    unlink(path);

    ASSERT_TRUE(Load(m));
    ASSERT_EQ(FirstSample().length, 9000u);
    for (int i = 0; i < 9000; ++i)
        ASSERT_EQ(fromFile[static_cast<std::size_t>(i)],
                  static_cast<std::int16_t>((i * 7919) % 65536 - 32768))
            << i;
    EXPECT_EQ(Player.instruments[0].samples[1]->length, 5001u);
    for (int i = 0; i < 5001; ++i)
        ASSERT_EQ(second[static_cast<std::size_t>(i)], -3 * 256) << i;
}

// Windows has no named pipes in the file system and no mkdtemp: the Linux edition covers it.
#ifndef _WIN32
TEST_F(LoaderTest, SourcesThatCannotBeOpenedOrReadFailTheLoadAndSaySo)
{
    char folder[] = "/tmp/player_loader_test_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string fifo = std::string(folder) + "/fifo";
    std::string empty = std::string(folder) + "/empty.xm";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::FILE* f = std::fopen(empty.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // A writer that keeps the pipe open, so that opening it for reading does not block.
    int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);

    // What source points to depends on kind: a path, a resource name or number, or the address of
    // an image in memory.
    struct Case {
        const void* source;
        SourceKind kind;
        LoadFailure failure;
        const char* text;
    };
    // The path pointers come from folder, fifo and empty, which must stay unchanged while the
    // table is in use. The folder and the pipe fail at reading and not at opening, and the empty
    // file gets as far as the header check.
    const Case cases[] = {
        {"/nonexistent/dir/song.xm", SourceFile, LoadFailure::CannotOpen, "cannot open"},
        {"no_such_resource.xm", SourceResource, LoadFailure::CannotOpen, "cannot open"},
        {reinterpret_cast<const void*>(std::uintptr_t{60000}), SourceResource,
         LoadFailure::CannotOpen, "cannot open"},
        {nullptr, SourceMemory, LoadFailure::CannotOpen, "cannot open"},
        {folder, SourceFile, LoadFailure::CannotRead,
         "cannot read: not a file that can be sought and read"},
        {fifo.c_str(), SourceFile, LoadFailure::CannotRead,
         "cannot read: not a file that can be sought and read"},
        {empty.c_str(), SourceFile, LoadFailure::NotModule,
         "not a module: too short for a module header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The size is not 0, so the null memory source is refused for its pointer and not for
        // being empty.
        EXPECT_FALSE(LoadSong(c.source, 100, c.kind));
        EXPECT_FALSE(SongLoaded());
        EXPECT_EQ(LastLoadFailure(), c.failure);
        EXPECT_STREQ(LastLoadFailureText(), c.text);
    }
    // The writer is held until the loop is over because the pipe case depends on it. rmdir removes
    // only an empty folder, so both entries go first.
    close(writer);
    unlink(fifo.c_str());
    unlink(empty.c_str());
    rmdir(folder);
    // the built-in module is found by name
    EXPECT_TRUE(LoadSong("music.xm", 0, SourceResource));
    EXPECT_TRUE(SongLoaded());
    EXPECT_EQ(LastLoadFailure(), LoadFailure::None);
}
#endif

TEST_F(LoaderTest, TruncatedModuleLoadsWithWhatItHas)
{
    xm::Sample s = xm::ConstantSample(400, 20);
    auto image = WithSample(s).Build();
    // Sample data comes last in the image, so the cut takes 300 of its 400 bytes and leaves the
    // headers and the pattern whole.
    image.resize(image.size() - 300); // 100 sample bytes remain
    ASSERT_TRUE(LoadSong(image.data(), static_cast<std::uint32_t>(image.size()), SourceMemory));
    EXPECT_EQ(FirstSample().length, 100u);
    // The last value that remains is still decoded in full, 20 * 256 = 5120; the cut shortens the
    // sample without spoiling its tail.
    EXPECT_EQ(FirstSample().data[99], 20 * 256);
}

} // namespace
