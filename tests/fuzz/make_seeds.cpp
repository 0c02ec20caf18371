// make_seeds.cpp -- writes the fuzz corpus seeds: small modules that between them reach every
// cell encoding, sample form, loop type, envelope and effect of the player.
//   clang++ -std=c++20 -I../.. make_seeds.cpp ../../tools/xm/xm_writer.cpp -o /tmp/make_seeds
//   /tmp/make_seeds corpus regressions
#include <cstdio>
#include <string>

#include "tools/xm/xm_writer.h"

namespace {

void Write(const std::string& dir, const char* name, const xm::Module& m)
{
    auto bytes = m.Build();
    std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

xm::Sample Saw(int n, bool is16, int loopType)
{
    xm::Sample s;
    for (int i = 0; i < n; ++i)
        s.data.push_back(is16 ? (i * 4000) % 60000 - 30000 : (i * 17) % 250 - 125);
    s.is16Bit = is16;
    s.loopType = static_cast<std::uint8_t>(loopType);
    s.loopStart = static_cast<std::uint32_t>(n / 4);
    s.loopLength = static_cast<std::uint32_t>(n / 2);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dir = argc > 1 ? argv[1] : ".";
    {
        // every effect type on its own row, with all three sample forms
        xm::Module m;
        m.channels = 2;
        m.orders = {0, 1};
        auto& p = m.AddPattern(40);
        for (int e = 0; e < 36; ++e) {
            p.at(e, 0) = {xm::NoteOf(4, e % 12), 1, static_cast<std::uint8_t>(0x10 + e),
                          static_cast<std::uint8_t>(e), static_cast<std::uint8_t>(0x31 + e)};
            p.at(e, 1) = {xm::NoteOf(3, 0), 2, static_cast<std::uint8_t>(0x60 + e * 4), 14,
                          static_cast<std::uint8_t>((e % 16) << 4 | 2)};
        }
        auto& q = m.AddPattern(8);
        q.plain = true;
        q.at(0, 0) = {xm::KeyOff, 0, 0, 0, 0};
        q.at(1, 1) = {xm::NoteOf(5, 0), 3, 0xF3, 0, 0};
        m.instruments.push_back(xm::SimpleInstrument(Saw(300, false, 1)));
        m.instruments.push_back(xm::SimpleInstrument(Saw(301, true, 2)));
        xm::Sample a;
        a.adpcm = true;
        a.adpcmLength = 33;
        for (int i = 0; i < 16; ++i)
            a.adpcmTable[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(i * 9 - 70);
        for (int i = 0; i < 17; ++i)
            a.adpcmBytes.push_back(static_cast<std::uint8_t>(i * 37));
        m.instruments.push_back(xm::SimpleInstrument(a));
        Write(dir, "effects.xm", m);
    }
    {
        // envelopes with sustain and loop, auto-vibrato, fadeout, Amiga periods
        xm::Module m;
        m.channels = 1;
        m.linear = false;
        auto& p = m.AddPattern(16);
        p.at(0, 0) = {xm::NoteOf(4, 0), 1, 0, 0, 0};
        p.at(8, 0) = {xm::KeyOff, 0, 0, 21, 4};
        auto in = xm::SimpleInstrument(Saw(200, false, 2));
        in.volume.points = {{0, 64}, {4, 10}, {8, 50}, {12, 0}};
        in.volume.type = 7;
        in.volume.sustain = 1;
        in.volume.loopStart = 1;
        in.volume.loopEnd = 2;
        in.panning.points = {{0, 0}, {6, 64}};
        in.panning.type = 1;
        in.vibratoDepth = 8;
        in.vibratoRate = 40;
        in.vibratoSweep = 3;
        in.fadeout = 4000;
        m.instruments.push_back(in);
        Write(dir, "envelopes.xm", m);
    }
    {
        // orders beyond the stored patterns, a pattern without data, short headers
        xm::Module m;
        m.channels = 3;
        m.orders = {0, 5, 1, 0};
        m.restart = 2;
        m.AddPattern(4).at(0, 0) = {xm::NoteOf(2, 0), 1, 0, 13, 0x12};
        auto& p = m.AddPattern(100);
        p.noData = true;
        auto in = xm::SimpleInstrument(Saw(64, true, 1));
        in.sampleHeaderSize = 17;
        m.instruments.push_back(in);
        m.instruments.push_back(xm::Instrument{});
        Write(dir, "layout.xm", m);
    }
    {
        // four channels playing a short tune with slides, for the renderer's trace checks
        xm::Module m;
        m.channels = 4;
        m.orders = {0, 1, 0};
        for (int n = 0; n < 2; ++n) {
            auto& p = m.AddPattern(16);
            for (int r = 0; r < 16; r += 2)
                for (int c = 0; c < 4; ++c)
                    p.at(r, c) = {xm::NoteOf(3 + c % 2, (r + 3 * c + n) % 12),
                                  static_cast<std::uint8_t>(1 + c % 2),
                                  static_cast<std::uint8_t>(0x30 + r),
                                  static_cast<std::uint8_t>(r % 3 ? 0x0A : 0x04), 0x23};
        }
        m.instruments.push_back(xm::SimpleInstrument(Saw(400, false, 1)));
        m.instruments.push_back(xm::SimpleInstrument(Saw(300, true, 2)));
        Write(dir, "fourchan.xm", m);
    }
    if (argc < 3) return 0;
    std::string reg = argv[2];
    {
        // a backward ping-pong voice landing exactly on loop start 0 once turned one unit
        // before the sample's first value
        xm::Module m;
        m.channels = 1;
        m.AddPattern(8).at(0, 0) = {xm::NoteOf(6, 0), 1, 0, 0, 0};
        xm::Sample s = Saw(8, false, 2);
        s.loopStart = 0;
        s.loopLength = 8;
        m.instruments.push_back(xm::SimpleInstrument(s));
        Write(reg, "pingpong_start_zero.xm", m);
    }
    {
        // envelope x values going backwards, y values far above 64, loop points past the count
        xm::Module m;
        m.channels = 1;
        m.AddPattern(64).at(0, 0) = {xm::NoteOf(4, 0), 1, 0, 0x15, 0xFF};
        auto in = xm::SimpleInstrument(Saw(100, false, 1));
        in.volume.points = {{0, 64}, {50, 60000}, {10, 3}, {5, 64}};
        in.volume.type = 7;
        in.volume.loopStart = 11;
        in.volume.loopEnd = 3;
        in.volume.sustain = 200;
        in.panning.points = {{9, 65535}, {1, 0}};
        in.panning.type = 7;
        m.instruments.push_back(in);
        Write(reg, "envelope_backwards.xm", m);
    }
    {
        // breaks and loop rows beyond the pattern, slides without end, claims beyond the file
        xm::Module m;
        m.channels = 2;
        m.tempo = 1;
        m.orders = {0, 1};
        auto& p = m.AddPattern(200);
        p.at(150, 0) = {0, 0, 0, 0x0E, 0x60};
        p.at(151, 0) = {0, 0, 0, 0x0D, 0x99};
        auto& q = m.AddPattern(4);
        q.at(0, 0) = {0, 0, 0, 0x0E, 0x63};
        q.at(0, 1) = {xm::NoteOf(7, 11), 1, 0xE5, 0x02, 0xFF};
        q.at(1, 1) = {xm::NoteOf(0, 0), 1, 0xDF, 0x0E, 0x1F};
        xm::Sample s = Saw(40, true, 1);
        s.lengthBytes = 0x7FFFFE;
        s.loopStartBytes = 0xFFFFFFF0u;
        s.loopLengthBytes = 0xFFFFFFF0u;
        m.instruments.push_back(xm::SimpleInstrument(s));
        m.instrumentCountOverride = 200;
        Write(reg, "rows_and_claims.xm", m);
    }
    {
        // the most channels at the highest tempo, every channel playing: thousands of ticks a
        // block, which once made one input run for seconds
        xm::Module m;
        m.channels = 64;
        m.bpm = 64791;
        m.tempo = 31;
        auto& p = m.AddPattern(64);
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 64; ++c)
                p.at(r, c) = {xm::NoteOf(1 + c % 7, r % 12), 1, 0, 0x04, 0x8F};
        m.instruments.push_back(xm::SimpleInstrument(Saw(5000, true, 2)));
        Write(reg, "channels_and_tempo.xm", m);
    }
    return 0;
}
