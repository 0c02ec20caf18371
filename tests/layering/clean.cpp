// clean.cpp -- a probe that includes what a game source may: the dependency check lets it pass
#include "engine/engine.h"
#include "game/game.h"
#include "platform/keyboard.h"
#include "player/player.h"

int Probe() { return QueryKey(KeyReturn); }
