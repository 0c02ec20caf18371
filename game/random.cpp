// random.cpp -- the track generator's random source (work in progress)
#include "game/game.h"

void SeedRandom(std::uint32_t) {}
std::int32_t RandomUpTo(std::int32_t) { return 0; }
void ResetRandom() {}
