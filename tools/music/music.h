// music.h -- the game's music in two halves: the tune (patterns and order list, tune.cpp) and
// the instruments synthesised for it (instruments.cpp); compose_music packs both into a module.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/xm/xm_writer.h"

namespace music {

constexpr int Channels = 4;
constexpr int Rows = 64; // a row is a sixteenth note, a pattern four bars
constexpr int PatternCount = 6;
constexpr int Speed = 6;
constexpr int Bpm = 125;

// Instrument numbers as the cells name them (1-based), in the order SampledInstruments gives
// them; the kick with cymbal comes last.
enum : std::uint8_t { InBass = 1, InLead, InArp, InPad, InKick, InSnare, InHat, InCrashKick };

// The order list and its six patterns.
std::vector<std::uint8_t> Orders();
std::vector<xm::Pattern> ComposePatterns();

// Instruments InBass..InHat, each one sample under its own name.
std::vector<xm::Instrument> SampledInstruments();
// The kick with a cymbal wash over it, `length` samples long.
xm::Instrument CrashKick(int length);

} // namespace music
