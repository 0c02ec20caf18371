// compose_music.cpp -- writes the game's music (assets/music.xm): the tune and the instruments
// of tools/music/, packed into a 4-channel XM module of exactly 19599 bytes.
//
// Usage: compose_music OUT.xm
//
// Eight instruments carry samples; the ten after them are empty and their names carry the
// module's notes, as tracker musicians do. The last drum sample (a kick with a cymbal on it)
// takes whatever bytes the rest leave, which lands the file on its exact size with nothing but
// module structure in it. The output never changes from run to run.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/music/music.h"
#include "tools/shared/output.h"
#include "tools/xm/xm_writer.h"

namespace {

constexpr std::size_t ModuleBytes = 19599;
constexpr std::size_t ShortestCrashKick = 2000;

const char* const EmptyInstrumentNames[] = {
    "------------------", "frostrally",         "theme for the race", "4 channels 125 bpm",
    "all sounds made by", "compose_music.cpp",  "from sines & noise", "no envelopes used",
    "drive safe on ice",  "------------------",
};

xm::Module Compose()
{
    xm::Module m;
    m.title = "frostrally ice run";
    m.tracker = "compose_music";
    m.tracker.resize(20, ' ');
    m.channels = music::Channels;
    m.linear = true;
    m.tempo = music::Speed;
    m.bpm = music::Bpm;
    m.restart = 0;
    m.orders = music::Orders();
    m.patterns = music::ComposePatterns();
    m.instruments = music::SampledInstruments();
    m.instruments.push_back(music::CrashKick(0)); // its length comes last
    for (const char* name : EmptyInstrumentNames) {
        xm::Instrument empty;
        empty.name = name;
        m.instruments.push_back(empty);
    }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    StartTool("compose_music");
    if (argc != 2) {
        std::fprintf(stderr, "usage: compose_music OUT.xm\n");
        return 2;
    }

    // Everything but the last sample's data decides how long that sample may be.
    xm::Module m = Compose();
    std::size_t fixed = m.Build().size();
    if (fixed + ShortestCrashKick > ModuleBytes) {
        std::fprintf(stderr, "compose_music: %zu bytes before the last sample: too many\n", fixed);
        return 1;
    }
    m.instruments[music::InCrashKick - 1] = music::CrashKick(static_cast<int>(ModuleBytes - fixed));
    std::vector<std::uint8_t> bytes = m.Build();

    if (bytes.size() != ModuleBytes) {
        std::fprintf(stderr, "compose_music: wrote %zu bytes, not %zu\n", bytes.size(),
                     ModuleBytes);
        return 1;
    }
    int error = 0;
    if (!WriteWholeFile(argv[1], bytes.data(), bytes.size(), &error)) {
        std::fprintf(stderr, "compose_music: cannot write %s: %s\n", argv[1], std::strerror(error));
        return 1;
    }
    std::fprintf(stderr, "%s: %zu bytes; samples", argv[1], bytes.size());
    for (int i = 0; i < music::InCrashKick; i++)
        std::fprintf(stderr, " %s %zu", m.instruments[i].name.c_str(),
                     m.instruments[i].samples[0].data.size());
    std::fprintf(stderr, "\n");
    return 0;
}
