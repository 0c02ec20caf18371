// slice.cpp -- one slice of the road (work in progress)
#include "game/game.h"

void DrawRoadSlice(float, std::int32_t, float, float, std::int32_t, std::int32_t, std::int32_t, bool) {}
