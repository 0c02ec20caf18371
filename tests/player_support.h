// player_support.h -- what the player tests share: loading a module built in code, stepping
// the sequencer tick by tick, and capturing the per-tick trace.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "player/module.h"
#include "player/song.h"
#include "player/trace.h"
#include "tests/helpers/mix_voices.h"
#include "tools/xm/xm_writer.h"

// One trace line, by field name.
struct TraceLine {
    long long T, order, row, tick, channel, note, instrument, period, periodOffset, volume,
        volumeOffset, panning, envVolume, envPanning, fadeout, released, voiceVolume, finalPanning,
        targetLeft, targetRight, stepInt, stepFrac, voice, startOffset;
};

class SongTest : public testing::Test {
protected:
    void SetUp() override
    {
        Shared.masterVolume.store(32768);
        Shared.paused.store(0);
        Shared.playOnce.store(0);
        RewindRing();
    }
    void TearDown() override
    {
        SetTraceFile(nullptr);
        ReleaseSong();
        Shared.playOnce.store(0);
    }
    bool Load(const xm::Module& m)
    {
        bytes = m.Build();
        return LoadSong(bytes.data(), static_cast<std::uint32_t>(bytes.size()), SourceMemory);
    }
    // Runs n tick steps and returns the trace lines they wrote.
    std::vector<TraceLine> Trace(int n)
    {
        std::FILE* f = std::tmpfile(); // a memory stream is POSIX only
        SetTraceFile(f);
        for (int i = 0; i < n; ++i)
            TickStep();
        SetTraceFile(nullptr);
        std::string text;
        std::rewind(f);
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            text.append(chunk, got);
        std::fclose(f);
        std::vector<TraceLine> lines;
        std::istringstream in(text);
        TraceLine t{};
        while (in >> t.T >> t.order >> t.row >> t.tick >> t.channel >> t.note >> t.instrument >>
               t.period >> t.periodOffset >> t.volume >> t.volumeOffset >> t.panning >>
               t.envVolume >> t.envPanning >> t.fadeout >> t.released >> t.voiceVolume >>
               t.finalPanning >> t.targetLeft >> t.targetRight >> t.stepInt >> t.stepFrac >>
               t.voice >> t.startOffset)
            lines.push_back(t);
        return lines;
    }
    // The lines of one channel.
    static std::vector<TraceLine> Channel(const std::vector<TraceLine>& all, int c)
    {
        std::vector<TraceLine> out;
        for (const auto& t : all)
            if (t.channel == c) out.push_back(t);
        return out;
    }
    ChannelState& Ch(int c) { return Player.channel[c]; }

    std::vector<std::uint8_t> bytes;
};

// A module of `channels` channels with one pattern of `rows` rows, one instrument with a long
// looped 8-bit sample at a constant value, speed `speed`.
inline xm::Module OneInstrumentModule(int channels = 1, int rows = 16, int speed = 6)
{
    xm::Module m;
    m.channels = channels;
    m.tempo = speed;
    m.AddPattern(rows);
    xm::Sample s = xm::ConstantSample(1000, 64);
    s.loopType = 1;
    s.loopStart = 0;
    s.loopLength = 1000;
    m.instruments.push_back(xm::SimpleInstrument(s));
    return m;
}
