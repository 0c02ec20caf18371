// sound_output_test.cpp -- the sound effects as a player hears them: OpenAL Soft's wave back
// end records the device's output to a file, and each channel must carry the sound at the
// level its volume states
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/little_endian.h"
#include "platform/sound.h"
#include "tests/helpers/wav_image.h"

namespace {

// Whole periods of a sine of `cycles` cycles over `frames` frames, at `peak`, so that the
// sound loops without a seam.
std::vector<int> Sine(int frames, int cycles, int peak)
{
    std::vector<int> s;
    for (int i = 0; i < frames; ++i)
        s.push_back(static_cast<int>(std::lround(peak * std::sin(2 * M_PI * cycles * i / frames))));
    return s;
}

double Rms(const std::vector<double>& x, std::size_t from, std::size_t count)
{
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i)
        sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(count));
}

double Decibels(double ratio) { return 20 * std::log10(ratio); }

// The wave back end's file (WAVE_FORMAT_EXTENSIBLE, 16-bit stereo at 48 kHz), one vector per
// channel, in full scale units.
struct Capture {
    std::vector<double> left, right;
};

Capture ReadCapture(const std::string& path)
{
    Capture c;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        ADD_FAILURE() << "no capture at " << path;
        return c;
    }
    Bytes b;
    std::uint8_t buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    for (std::size_t pos = 12; pos + 8 <= b.size();) {
        std::uint32_t length = ReadLE32(&b[pos + 4]);
        if (std::memcmp(&b[pos], "fmt ", 4) == 0) {
            EXPECT_EQ(ReadLE16(&b[pos + 10]), 2) << "stereo";
            EXPECT_EQ(ReadLE16(&b[pos + 22]), 16) << "16-bit";
        }
        if (std::memcmp(&b[pos], "data", 4) == 0) {
            std::size_t end = std::min<std::size_t>(b.size(), pos + 8 + length);
            for (std::size_t p = pos + 8; p + 4 <= end; p += 4) {
                c.left.push_back(static_cast<std::int16_t>(ReadLE16(&b[p])) / 32768.0);
                c.right.push_back(static_cast<std::int16_t>(ReadLE16(&b[p + 2])) / 32768.0);
            }
        }
        pos += 8 + length + (length & 1);
    }
    return c;
}

// Every test here plays through OpenAL Soft's wave back end into a file of its own process.
class SoundOutput : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string base = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                           "/sound_output_" + std::to_string(getpid());
        config = base + ".conf";
        capture = base + ".wav";
        std::FILE* f = std::fopen(config.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(
            f,
            "[general]\ndrivers=wave\nfrequency=48000\nsample-type=int16\nchannels=stereo\n"
            "[wave]\nfile=%s\n",
            capture.c_str());
        std::fclose(f);
        // OpenAL Soft reads its configuration once, on the first call that needs it.
        unsetenv("ALSOFT_DRIVERS");
        setenv("ALSOFT_CONF", config.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        std::remove(config.c_str());
        std::remove(capture.c_str());
    }

    // Plays sound 1 (looping) at `volume` for a quarter of a second and returns all that the
    // device wrote.
    static Capture PlayWhole(const Bytes& wav, int volume)
    {
        InitSound();
        LoadSound(1, wav.data(), wav.size());
        SetSoundVolume(1, volume);
        StartSound(1, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ReleaseAllSounds(); // closing the device completes the file
        return ReadCapture(capture);
    }

    // The same from 40 ms after the sound began (past OpenAL's volume ramp).
    static Capture Play(const Bytes& wav, int volume)
    {
        Capture c = PlayWhole(wav, volume);
        std::size_t start = 0;
        while (start < c.left.size() && std::fabs(c.left[start]) < 0.01 &&
               std::fabs(c.right[start]) < 0.01)
            ++start;
        start += 48000 / 25;
        if (start > c.left.size()) start = c.left.size();
        c.left.erase(c.left.begin(), c.left.begin() + static_cast<long>(start));
        c.right.erase(c.right.begin(), c.right.begin() + static_cast<long>(start));
        return c;
    }

    static std::string config, capture;
};

std::string SoundOutput::config, SoundOutput::capture;

constexpr std::size_t Measured = 48000 / 10; // 100 ms: whole periods of every tone used here

TEST_F(SoundOutput, AMonoEffectReachesBothChannelsAtItsStatedLevel)
{
    // The game's kind of sound: 8-bit mono. 2000 frames at 20000 Hz hold 50 periods of 500 Hz.
    const int peak = 100;
    Bytes wav = PcmWave(1, 8, 20000, Sine(2000, 50, peak));
    const double recorded = peak / 128.0 / std::sqrt(2.0);
    struct Case {
        int volume;
    } cases[] = {{100}, {25}, {60}};
    for (const Case& c : cases) {
        SCOPED_TRACE("volume " + std::to_string(c.volume));
        Capture out = Play(wav, c.volume);
        ASSERT_GE(out.left.size(), Measured) << "the device wrote too little";
        const double stated = recorded * c.volume / 100.0;
        EXPECT_NEAR(Decibels(Rms(out.left, 0, Measured) / stated), 0.0, 0.5) << "left";
        EXPECT_NEAR(Decibels(Rms(out.right, 0, Measured) / stated), 0.0, 0.5) << "right";
    }
}

TEST_F(SoundOutput, AStereoEffectKeepsItsChannelsApart)
{
    // A 16-bit stereo sound with a tone on the left only: the left channel comes out at its
    // level and nothing of it leaks into the right.
    std::vector<int> tone = Sine(2000, 50, 16000), frames;
    for (int s : tone) {
        frames.push_back(s);
        frames.push_back(0);
    }
    Capture out = Play(PcmWave(2, 16, 20000, frames), 50);
    ASSERT_GE(out.left.size(), Measured);
    const double stated = 16000 / 32768.0 / std::sqrt(2.0) * 0.5;
    EXPECT_NEAR(Decibels(Rms(out.left, 0, Measured) / stated), 0.0, 0.5);
    EXPECT_LT(Rms(out.right, 0, Measured), stated / 100) << "the left channel leaks to the right";
}

// A looping sound whose first sample is loud (a tone that begins at its peak) begins at its
// first zero crossing: the step from silence into it is no larger than the steps it takes.
TEST_F(SoundOutput, ALoopingSoundStartsWithoutAStep)
{
    std::vector<int> tone = Sine(2000, 50, 100);
    std::rotate(tone.begin(), tone.begin() + 10, tone.end()); // a quarter period: at the peak
    Capture out = PlayWhole(PcmWave(1, 8, 20000, tone), 50);
    std::size_t start = 0;
    while (start < out.left.size() && std::fabs(out.left[start]) < 8 / 32768.0)
        ++start;
    ASSERT_GT(start, 0u);
    ASSERT_GE(out.left.size(), start + Measured) << "the sound did not play";
    std::vector<double> steps;
    for (std::size_t i = start + 1; i < start + Measured; ++i)
        steps.push_back(std::fabs(out.left[i] - out.left[i - 1]));
    std::sort(steps.begin(), steps.end());
    const double own = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::fabs(out.left[start] - out.left[start - 1]), own)
        << "the sound starts with a step of " << std::fabs(out.left[start]) * 32768 << " against "
        << own * 32768 << " inside it";
}

// A sound still playing when the sounds are released fades out: the last step into silence is
// no larger than the steps it takes, however loud it was.
TEST_F(SoundOutput, ASoundPlayingAtTheReleaseEndsWithoutAStep)
{
    Capture out = PlayWhole(PcmWave(1, 8, 20000, Sine(2000, 50, 120)), 100);
    std::size_t end = out.left.size();
    while (end > 0 && std::fabs(out.left[end - 1]) < 8 / 32768.0)
        --end;
    ASSERT_GT(end, Measured) << "the sound did not play";
    std::vector<double> steps;
    for (std::size_t i = end - Measured; i < end; ++i)
        steps.push_back(std::fabs(out.left[i] - out.left[i - 1]));
    std::sort(steps.begin(), steps.end());
    const double own = steps[steps.size() * 99 / 100];
    const double last = std::fabs(out.left[end - 1]);
    EXPECT_LE(last, own) << "the sound ends with a step of " << last * 32768 << " against "
                         << own * 32768 << " inside it";
}

} // namespace
