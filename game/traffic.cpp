// traffic.cpp -- the two traffic cars (work in progress)
#include "game/game.h"

void MoveTraffic() {}
