// track.cpp -- the track generator (work in progress)
#include "game/game.h"

void GenerateTrack(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
