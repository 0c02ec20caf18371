// scripted_waveout_tsan_test.cpp -- the scripted wave output under the music player's own mixer
// thread: a device that takes bytes far faster than the mixer renders still captures exactly
// the music a straight offline rendering gives; nothing is captured without a loop; the
// capture is written as a 48 kHz 16-bit stereo WAV.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/little_endian.h"
#include "platform/scripted/script.h"
#include "platform/waveout.h"
#include "platform/window.h"
#include "player/player.h"
#include "player/song.h"
#include "tests/helpers/builtin_music.h"

namespace {

// The first `blocks` blocks of the song, rendered on this thread with no device at all.
std::vector<std::int16_t> RenderOffline(const Music& m, int blocks)
{
    std::vector<std::int16_t> out;
    // As the player plays it: looping, not paused, full volume.
    Shared.playOnce.store(0);
    Shared.paused.store(0);
    Shared.masterVolume.store(32768);
    EXPECT_TRUE(LoadSong(m.data, static_cast<std::uint32_t>(m.size), SourceMemory));
    RewindRing();
    for (int b = 0; b < blocks; b++) {
        int at = NextRingBlock();
        EXPECT_TRUE(MixBlock());
        out.insert(out.end(), OutputBlock(at), OutputBlock(at) + 2 * BlockFrames);
    }
    ReleaseSong();
    RewindRing();
    return out;
}

TEST(ScriptedWaveOut, CaptureEqualsTheOfflineRenderingWhileTheMixerLags)
{
    Music m = BuiltInMusic();
    ASSERT_NE(m.data, nullptr);
    // 90 frames of 3200 bytes: about four and a half laps of the ring.
    constexpr int Frames = 90;
    constexpr std::size_t Samples = Frames * ScriptWaveBytesPerFrame / 2;
    std::vector<std::int16_t> expected =
        RenderOffline(m, static_cast<int>(Samples / (BlockFrames * 2)) + 1);
    expected.resize(Samples);

    ScriptClearCapturedAudio();
    ScriptCaptureAudio(true);
    ASSERT_NE(PlayModule(m.data, static_cast<std::uint32_t>(m.size), ModuleInMemory), 0);
    // As fast as the loop goes: the mixer renders a block only every few milliseconds, so
    // after the first lap the device keeps running into blocks not yet rendered again.
    for (int f = 0; f < Frames; f++)
        ScriptAdvanceWaveOut();
    StopModule();
    ScriptCaptureAudio(false);

    const std::vector<std::int16_t>& got = ScriptCapturedAudio();
    ASSERT_EQ(got.size(), Samples);
    std::size_t wrong = 0, first = Samples;
    for (std::size_t i = 0; i < Samples; i++) {
        if (got[i] != expected[i]) {
            wrong++;
            if (first == Samples) first = i;
        }
    }
    EXPECT_EQ(wrong, 0u) << "first differing sample " << first << " (byte " << first * 2
                         << " of the stream)";
}

TEST(ScriptedWaveOut, NothingIsCapturedWithoutAPlayingLoop)
{
    Music m = BuiltInMusic();
    ScriptClearCapturedAudio();
    ScriptCaptureAudio(true);
    ScriptAdvanceWaveOut(); // no music yet
    EXPECT_TRUE(ScriptCapturedAudio().empty());
    ASSERT_NE(PlayModule(m.data, static_cast<std::uint32_t>(m.size), ModuleInMemory), 0);
    ScriptAdvanceWaveOut();
    StopModule();
    ScriptAdvanceWaveOut(); // stopped: the ring is no longer read
    EXPECT_EQ(ScriptCapturedAudio().size(), ScriptWaveBytesPerFrame / 2);
    ScriptCaptureAudio(false);
}

std::uint32_t LE(const std::vector<unsigned char>& b, std::size_t at, int bytes)
{
    return bytes == 2 ? ReadLE16(b.data() + at) : ReadLE32(b.data() + at);
}

// The device finds the blocks behind its play position by masking: it takes only a power of two.
TEST(ScriptedWaveOut, TakesTheBlockSizeItCanPlay)
{
    static std::uint8_t ring[16384];
    const struct {
        std::uint32_t blockBytes;
        bool taken;
    } cases[] = {{4096, true}, {2048, true}, {16384, true}, {3000, false}, {0, false}};
    ASSERT_TRUE(OpenWaveOut());
    for (const auto& c : cases)
        EXPECT_EQ(WriteWaveLoop(ring, sizeof ring, c.blockBytes), c.taken) << c.blockBytes;
    CloseWaveOut();
}

// Presenting a frame plays one frame's bytes, while the device is open and only then.
TEST(ScriptedWaveOut, PlaysInStepWithThePresentedFrames)
{
    static std::uint8_t ring[16384];
    ASSERT_TRUE(OpenWaveOut());
    ASSERT_TRUE(WriteWaveLoop(ring, sizeof ring, 4096));
    PresentFrame();
    PresentFrame();
    EXPECT_EQ(WaveOutPosition(), 2 * ScriptWaveBytesPerFrame);
    CloseWaveOut();
    PresentFrame(); // closed: nothing plays and nothing is read
    ASSERT_TRUE(OpenWaveOut());
    ASSERT_TRUE(WriteWaveLoop(ring, sizeof ring, 4096));
    EXPECT_EQ(WaveOutPosition(), 0u);
    PresentFrame();
    EXPECT_EQ(WaveOutPosition(), ScriptWaveBytesPerFrame);
    CloseWaveOut();
}

TEST(ScriptedWaveOut, WritesTheCaptureAsPcmWav)
{
    Music m = BuiltInMusic();
    ScriptClearCapturedAudio();
    ScriptCaptureAudio(true);
    ASSERT_NE(PlayModule(m.data, static_cast<std::uint32_t>(m.size), ModuleInMemory), 0);
    ScriptAdvanceWaveOut();
    ScriptAdvanceWaveOut();
    StopModule();
    ScriptCaptureAudio(false);
    const std::vector<std::int16_t>& got = ScriptCapturedAudio();
    ASSERT_EQ(got.size(), ScriptWaveBytesPerFrame);

    std::string path = testing::TempDir() + "capture.wav";
    ASSERT_TRUE(ScriptWriteCapturedWav(path.c_str()));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<unsigned char> b(1 << 16);
    b.resize(std::fread(b.data(), 1, b.size(), f));
    std::fclose(f);
    std::remove(path.c_str());

    const std::uint32_t data = 2 * ScriptWaveBytesPerFrame;
    ASSERT_EQ(b.size(), 44 + data);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    EXPECT_EQ(LE(b, 4, 4), 36 + data);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(LE(b, 16, 4), 16u);     // fmt chunk size
    EXPECT_EQ(LE(b, 20, 2), 1u);      // PCM
    EXPECT_EQ(LE(b, 22, 2), 2u);      // stereo
    EXPECT_EQ(LE(b, 24, 4), 48000u);  // frames a second
    EXPECT_EQ(LE(b, 28, 4), 192000u); // bytes a second
    EXPECT_EQ(LE(b, 32, 2), 4u);      // bytes a frame
    EXPECT_EQ(LE(b, 34, 2), 16u);     // bits a sample
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    EXPECT_EQ(LE(b, 40, 4), data);
    // The samples follow little-endian, in play order.
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, got.size() / 2, got.size() - 1})
        EXPECT_EQ(static_cast<std::int16_t>(LE(b, 44 + 2 * i, 2)), got[i]) << "sample " << i;
}

} // namespace
