// playback_module.h -- small XM modules built in code for the playback tests: one instrument
// with one 8-bit sample, a few channels, patterns given cell by cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    std::vector<std::int8_t> sample;  // 8-bit values (stored delta-coded)
    std::uint32_t loopStart = 0, loopLength = 0; // forward loop when loopLength > 0
    std::uint8_t volume = 64, panning = 128;

    ModuleCell& Cell(int pattern, int row, int channel)
    {
        ModulePattern& p = patterns[static_cast<std::size_t>(pattern)];
        p.cells.resize(static_cast<std::size_t>(p.rows * channels));
        return p.cells[static_cast<std::size_t>(row * channels + channel)];
    }

    std::vector<std::uint8_t> Build() const
    {
        std::vector<std::uint8_t> b;
        auto u8 = [&](unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); };
        auto u16 = [&](unsigned v) { u8(v & 0xFF); u8(v >> 8); };
        auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
        auto text = [&](const std::string& s, std::size_t n) {
            for (std::size_t i = 0; i < n; i++) u8(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
        };
        text("Extended Module: ", 17);
        text(title, 20);
        u8(0x1A);
        text("playback test", 20);
        u16(0x0104);
        u32(276);
        u16(static_cast<unsigned>(orders.size()));
        u16(static_cast<unsigned>(restart));
        u16(static_cast<unsigned>(channels));
        u16(static_cast<unsigned>(patterns.size()));
        u16(1); // one instrument
        u16(1); // linear frequency table
        u16(static_cast<unsigned>(speed));
        u16(static_cast<unsigned>(bpm));
        for (std::size_t i = 0; i < 256; i++) u8(i < orders.size() ? orders[i] : 0);
        for (const ModulePattern& p : patterns) {
            std::vector<std::uint8_t> packed;
            for (int i = 0; i < p.rows * channels; i++) {
                ModuleCell c = static_cast<std::size_t>(i) < p.cells.size() ? p.cells[static_cast<std::size_t>(i)] : ModuleCell{};
                packed.push_back(0x9F); // every field follows
                for (std::uint8_t v : {c.note, c.instrument, c.volume, c.effect, c.param}) packed.push_back(v);
            }
            u32(9);
            u8(0);
            u16(static_cast<unsigned>(p.rows));
            u16(static_cast<unsigned>(packed.size()));
            b.insert(b.end(), packed.begin(), packed.end());
        }
        u32(263);
        text("instrument", 22);
        u8(0);
        u16(1);
        u32(40);
        for (int i = 0; i < 263 - 33; i++) u8(0); // note map, envelopes, vibrato, fadeout, reserved
        u32(static_cast<std::uint32_t>(sample.size()));
        u32(loopStart);
        u32(loopLength);
        u8(volume);
        u8(0);
        u8(loopLength ? 1 : 0);
        u8(panning);
        u8(0);
        u8(0);
        text("sample", 22);
        std::int8_t prev = 0;
        for (std::int8_t v : sample) {
            u8(static_cast<std::uint8_t>(static_cast<std::int8_t>(v - prev)));
            prev = v;
        }
        return b;
    }
};

// A C-4 on row 0 of a 64-row pattern that loops for ever: a looping square wave of +-100.
inline TestModule SquareModule()
{
    TestModule m;
    for (int i = 0; i < 64; i++) m.sample.push_back(static_cast<std::int8_t>(i < 32 ? 100 : -100));
    m.loopLength = 64;
    m.Cell(0, 0, 0) = {49, 1, 0, 0, 0};
    return m;
}
