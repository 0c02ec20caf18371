// sound_test.cpp -- the sound facility against OpenAL's null device: WAV parsing, volume, pitch,
// playback state, the observer, and damaged WAV images that must stay silent
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/testhooks.h"
#include "tests/helpers/wav_image.h"

namespace {

Bytes SimpleWave(unsigned channels, std::uint32_t rate, unsigned bits, std::size_t frames)
{
    Bytes chunks;
    PutChunk(chunks, "fmt ", FormatBody(1, channels, rate, bits));
    PutChunk(chunks, "data", Bytes(frames * channels * bits / 8, 0x80));
    return Riff(chunks);
}

// Every test starts with an open null device and no sounds, and leaves nothing behind.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReleaseAllSounds();
        InitSound();
        ASSERT_TRUE(LoadAndCheck(1, SimpleWave(1, 22050, 8, 100)))
            << "OpenAL's null device did not open (ALSOFT_DRIVERS=null expected)";
    }
    void TearDown() override
    {
        SetSoundObserver(nullptr);
        ReleaseAllSounds();
    }
    static bool LoadAndCheck(int number, const Bytes& wav)
    {
        LoadSound(number, wav.data(), wav.size());
        return QuerySoundState(number, nullptr, nullptr, nullptr, nullptr);
    }
};

TEST_F(SoundTest, PcmFormatsReachOpenALWithTheirRateAndLength)
{
    struct Case {
        unsigned channels, bits;
        std::uint32_t rate;
        std::size_t frames;
    } cases[] = {
        {1, 8, 22883, 1958},
        {1, 16, 44100, 7},
        {2, 8, 8000, 33},
        {2, 16, 48000, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " ch " + std::to_string(c.bits) + " bit");
        ASSERT_TRUE(LoadAndCheck(2, SimpleWave(c.channels, c.rate, c.bits, c.frames)));
        int rate = 0, channels = 0, bits = 0, frames = 0;
        ASSERT_TRUE(QuerySoundFormat(2, &rate, &channels, &bits, &frames));
        EXPECT_EQ(rate, static_cast<int>(c.rate));
        EXPECT_EQ(channels, static_cast<int>(c.channels));
        EXPECT_EQ(bits, static_cast<int>(c.bits));
        EXPECT_EQ(frames, static_cast<int>(c.frames));
    }
}

TEST_F(SoundTest, ChunksBeforeAndAroundTheDataAreWalkedOver)
{
    // A LIST chunk of odd length (padded) before fmt, a fact chunk between fmt and data, and a
    // trailing chunk after the data; the data is 3 frames of 16-bit stereo plus one stray byte
    // that does not make a whole frame.
    Bytes chunks;
    PutChunk(chunks, "LIST", Bytes(5, 'x'));
    PutChunk(chunks, "fmt ", FormatBody(1, 2, 11025, 16));
    PutChunk(chunks, "fact", Bytes(4, 0));
    PutChunk(chunks, "data", Bytes(13, 0));
    PutChunk(chunks, "id3 ", Bytes(10, 0));
    ASSERT_TRUE(LoadAndCheck(2, Riff(chunks)));
    int rate = 0, frames = 0;
    ASSERT_TRUE(QuerySoundFormat(2, &rate, nullptr, nullptr, &frames));
    EXPECT_EQ(rate, 11025);
    EXPECT_EQ(frames, 3);
}

TEST_F(SoundTest, DamagedWavImagesLeaveTheSoundSilent)
{
    const Bytes fmt8 = FormatBody(1, 1, 8000, 8);
    auto with = [](std::initializer_list<std::pair<const char*, Bytes>> list) {
        Bytes chunks;
        for (const auto& [id, body] : list)
            PutChunk(chunks, id, body);
        return Riff(chunks);
    };
    Bytes good = SimpleWave(1, 8000, 8, 16);

    struct Case {
        const char* what;
        Bytes wav;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"header only, cut short", Bytes(good.begin(), good.begin() + 10)});
    {
        Bytes b = good;
        b[0] = 'X';
        cases.push_back({"not RIFF", b});
    }
    {
        Bytes b = good;
        std::memcpy(&b[8], "AVI ", 4);
        cases.push_back({"not WAVE", b});
    }
    cases.push_back({"no fmt chunk", with({{"data", Bytes(16, 0x80)}})});
    cases.push_back({"no data chunk", with({{"fmt ", fmt8}})});
    cases.push_back({"empty data", with({{"fmt ", fmt8}, {"data", {}}})});
    cases.push_back({"fmt too short", with({{"fmt ", Bytes(fmt8.begin(), fmt8.begin() + 14)},
                                            {"data", Bytes(16, 0x80)}})});
    cases.push_back(
        {"IEEE float", with({{"fmt ", FormatBody(3, 1, 8000, 32)}, {"data", Bytes(16, 0)}})});
    cases.push_back(
        {"24-bit", with({{"fmt ", FormatBody(1, 1, 8000, 24)}, {"data", Bytes(18, 0)}})});
    cases.push_back(
        {"no channels", with({{"fmt ", FormatBody(1, 0, 8000, 8)}, {"data", Bytes(16, 0)}})});
    cases.push_back(
        {"six channels", with({{"fmt ", FormatBody(1, 6, 8000, 8)}, {"data", Bytes(18, 0)}})});
    cases.push_back({"rate 0", with({{"fmt ", FormatBody(1, 1, 0, 8)}, {"data", Bytes(16, 0)}})});
    {
        Bytes f = fmt8;
        f[12] = 2; // block align 2 for 8-bit mono
        cases.push_back({"block align disagrees", with({{"fmt ", f}, {"data", Bytes(16, 0)}})});
    }
    {
        Bytes b = good;
        b.resize(b.size() - 4); // the data chunk claims 16 bytes, 12 are there
        cases.push_back({"data runs past the end", b});
    }
    {
        Bytes b = good;
        std::memcpy(&b[40], "\xff\xff\xff\xff", 4); // data length 4 GiB - 1
        cases.push_back({"data length near 2^32", b});
    }
    {
        Bytes b = good;
        std::memcpy(&b[16], "\xf0\xff\xff\xff", 4); // fmt length wraps a 32-bit position
        cases.push_back({"fmt length near 2^32", b});
    }
    {
        Bytes b = good;
        b[4] = 4 + 24; // "WAVE" and the fmt chunk: the data chunk lies behind the RIFF end
        b[5] = b[6] = b[7] = 0;
        cases.push_back({"RIFF length ends before the data", b});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(LoadAndCheck(2, good));
        // An exact-size copy, so that a read past the end is a read past the allocation.
        auto* copy = new std::uint8_t[c.wav.size() + 1];
        if (!c.wav.empty()) std::memcpy(copy, c.wav.data(), c.wav.size());
        LoadSound(2, c.wav.empty() ? nullptr : copy, c.wav.size());
        delete[] copy;
        EXPECT_FALSE(QuerySoundState(2, nullptr, nullptr, nullptr, nullptr))
            << "a damaged WAV must replace the sound with silence";
        StartSound(2, true); // and playing it does nothing
        SetSoundFrequency(2, 10000);
    }
}

TEST_F(SoundTest, VolumeIsLinearGainAndClamped)
{
    struct Case {
        int volume;
        float gain;
    } cases[] = {{25, 0.25f}, {100, 1.0f}, {0, 0.0f}, {1, 0.01f}, {-7, 0.0f}, {250, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        SetSoundVolume(1, c.volume);
        float gain = -1;
        ASSERT_TRUE(QuerySoundState(1, &gain, nullptr, nullptr, nullptr));
        EXPECT_FLOAT_EQ(gain, c.gain);
    }
}

TEST_F(SoundTest, VolumeSetBeforeLoadingApplies)
{
    SetSoundVolume(3, 40);
    ASSERT_TRUE(LoadAndCheck(3, SimpleWave(1, 8287, 8, 1248)));
    float gain = -1;
    ASSERT_TRUE(QuerySoundState(3, &gain, nullptr, nullptr, nullptr));
    EXPECT_FLOAT_EQ(gain, 0.4f);
}

TEST_F(SoundTest, FrequencyIsRelativeToTheRecordedRate)
{
    ASSERT_TRUE(LoadAndCheck(1, SimpleWave(1, 22883, 8, 1958)));
    struct Case {
        int hz;
        float pitch;
    } cases[] = {
        {22883, 1.0f},
        {45766, 2.0f},
        {8000, 8000.0f / 22883.0f},   // the engine at a standstill
        {45500, 45500.0f / 22883.0f}, // and at top speed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        SetSoundFrequency(1, c.hz);
        float pitch = -1;
        ASSERT_TRUE(QuerySoundState(1, nullptr, &pitch, nullptr, nullptr));
        EXPECT_FLOAT_EQ(pitch, c.pitch);
    }
    // A rate of 0 or below has no meaning and leaves the pitch as it was.
    SetSoundFrequency(1, 0);
    SetSoundFrequency(1, -5);
    float pitch = -1;
    ASSERT_TRUE(QuerySoundState(1, nullptr, &pitch, nullptr, nullptr));
    EXPECT_FLOAT_EQ(pitch, 45500.0f / 22883.0f);
}

TEST_F(SoundTest, StartPlaysOnceOrLoopingAndRestartsFromTheBeginning)
{
    // One second of sound, so that it is still playing when it is checked.
    ASSERT_TRUE(LoadAndCheck(1, SimpleWave(1, 8000, 8, 8000)));
    bool playing = false, looping = true;
    ASSERT_TRUE(QuerySoundState(1, nullptr, nullptr, &playing, &looping));
    EXPECT_FALSE(playing) << "loading does not start a sound";

    StartSound(1, true);
    ASSERT_TRUE(QuerySoundState(1, nullptr, nullptr, &playing, &looping));
    EXPECT_TRUE(playing);
    EXPECT_TRUE(looping);

    StartSound(1, false);
    ASSERT_TRUE(QuerySoundState(1, nullptr, nullptr, &playing, &looping));
    EXPECT_TRUE(playing);
    EXPECT_FALSE(looping);

    // Let it play a while, then start it again: it is back near its first sample.
    SleepMilliseconds(300);
    float seconds = -1;
    ASSERT_TRUE(QuerySoundPosition(1, &seconds));
    ASSERT_GT(seconds, 0.2f) << "the null device plays in real time";
    StartSound(1, false);
    ASSERT_TRUE(QuerySoundPosition(1, &seconds));
    EXPECT_LT(seconds, 0.1f);
}

TEST_F(SoundTest, ReloadingANumberReplacesItsSound)
{
    ASSERT_TRUE(LoadAndCheck(1, SimpleWave(1, 8000, 8, 8000)));
    SetSoundVolume(1, 25);
    StartSound(1, true);
    ASSERT_TRUE(LoadAndCheck(1, SimpleWave(1, 6982, 8, 878)));
    int rate = 0, frames = 0;
    ASSERT_TRUE(QuerySoundFormat(1, &rate, nullptr, nullptr, &frames));
    EXPECT_EQ(rate, 6982);
    EXPECT_EQ(frames, 878);
    float gain = 0;
    bool playing = true;
    ASSERT_TRUE(QuerySoundState(1, &gain, nullptr, &playing, nullptr));
    EXPECT_FLOAT_EQ(gain, 0.25f) << "the number keeps its volume";
    EXPECT_FALSE(playing);
}

// What the observer was told.
std::vector<std::string> Calls;
void Record(const char* call, int number, int value)
{
    Calls.push_back(std::string(call) + " " + std::to_string(number) + " " + std::to_string(value));
}

TEST(SoundWithoutDevice, CallsAreHarmlessSilentAndStillObserved)
{
    ReleaseAllSounds(); // no device from here on
    Calls.clear();
    SetSoundObserver(Record);
    Bytes wav = SimpleWave(1, 22883, 8, 1958);
    LoadSound(1, wav.data(), wav.size());
    SetSoundVolume(1, 25);
    StartSound(1, true);
    SetSoundFrequency(1, 8000);
    StartSound(2, false);
    StartSound(70, false); // outside the numbers the facility keeps
    SetSoundFrequency(-1, 100);
    EXPECT_FALSE(QuerySoundState(1, nullptr, nullptr, nullptr, nullptr));
    ReleaseAllSounds();
    ReleaseAllSounds(); // twice is harmless
    SetSoundObserver(nullptr);
    StartSound(1, true); // not observed any more
    const std::vector<std::string> expected = {"start 1 1", "frequency 1 8000", "start 2 0",
                                               "start 70 0", "frequency -1 100"};
    EXPECT_EQ(Calls, expected);
}

} // namespace
