// driving.cpp -- the driving model (work in progress)
#include "game/game.h"

void DriveCar() {}
void DrawCar() {}
