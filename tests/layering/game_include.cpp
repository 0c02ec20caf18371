// game_include.cpp -- a probe that uses the game: no platform source may
#include "game/game.h"

int Probe() { return static_cast<int>(sizeof(GameState)); }
