// roadside.cpp -- the sprites beside and over the road (work in progress)
#include "game/game.h"

void DrawRoadsideObjects(float, std::int32_t, float, float, std::int32_t, float) {}
