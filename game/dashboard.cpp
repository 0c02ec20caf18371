// dashboard.cpp -- progress bar, distance counter and gauges (work in progress)
#include "game/game.h"

void DrawDashboard() {}
