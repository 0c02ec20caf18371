// playback_module.h -- small XM modules built in code for the playback tests: one instrument
// with one 8-bit sample, a few channels, patterns given cell by cell, written by xm_writer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/xm/xm_writer.h"

struct ModuleCell {
    std::uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};

struct ModulePattern {
    int rows = 64;
    std::vector<ModuleCell> cells; // rows x channels, row-major; empty cells when short
};

struct TestModule {
    std::string title = "test";
    int channels = 1;
    int speed = 6;
    int bpm = 125;
    int restart = 0;
    std::vector<std::uint8_t> orders{0};
    std::vector<ModulePattern> patterns{ModulePattern{}};
    std::vector<std::int8_t> sample;             // 8-bit values (stored delta-coded)
    std::uint32_t loopStart = 0, loopLength = 0; // forward loop when loopLength > 0
    std::uint8_t volume = 64, panning = 128;

    ModuleCell& Cell(int pattern, int row, int channel)
    {
        ModulePattern& p = patterns[static_cast<std::size_t>(pattern)];
        p.cells.resize(static_cast<std::size_t>(p.rows * channels));
        return p.cells[static_cast<std::size_t>(row * channels + channel)];
    }

    // The module's bytes, written by the player tests' XM writer.
    std::vector<std::uint8_t> Build() const
    {
        xm::Module m;
        m.title = title;
        m.channels = channels;
        m.tempo = speed;
        m.bpm = bpm;
        m.restart = restart;
        m.orders = orders;
        for (const ModulePattern& p : patterns) {
            xm::Pattern& out = m.AddPattern(p.rows);
            // A pattern shortened after its cells were set keeps only the rows it has.
            std::size_t cells =
                std::min(p.cells.size(), static_cast<std::size_t>(p.rows * channels));
            for (std::size_t i = 0; i < cells; i++) {
                const ModuleCell& c = p.cells[i];
                out.at(static_cast<int>(i) / channels, static_cast<int>(i) % channels) = {
                    c.note, c.instrument, c.volume, c.effect, c.param};
            }
        }
        xm::Sample smp;
        smp.data.assign(sample.begin(), sample.end());
        smp.loopType = loopLength ? 1 : 0;
        smp.loopStart = loopStart;
        smp.loopLength = loopLength;
        smp.volume = volume;
        smp.panning = panning;
        m.instruments.push_back(xm::SimpleInstrument(smp));
        return m.Build();
    }
};

// A C-4 on row 0 of a 64-row pattern that loops for ever: a looping square wave of +-100.
inline TestModule SquareModule()
{
    TestModule m;
    for (int i = 0; i < 64; i++)
        m.sample.push_back(static_cast<std::int8_t>(i < 32 ? 100 : -100));
    m.loopLength = 64;
    m.Cell(0, 0, 0) = {49, 1, 0, 0, 0};
    return m;
}
