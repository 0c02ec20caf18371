// engine_include.cpp -- a probe that uses the engine: a game source may, a player source may not
#include "engine/engine.h"

int Probe() { return Engine.displayWidth; }
