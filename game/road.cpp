// road.cpp -- the road projection (work in progress)
#include "game/game.h"

std::int32_t walkSegment;
void (*SliceObserver)(float, std::int32_t, float, float, std::int32_t, std::int32_t, std::int32_t, bool) = nullptr;

void DrawRoad() {}
