// flow.cpp -- the main routine: start-up, menu, race, shutdown (work in progress)
#include "game/game.h"

void (*RaceFrameObserver)(int) = nullptr;
int RunGame(int, char**) { return 0; }
void StartUp() {}
void MenuFrame() {}
bool MenuDone() { return true; }
void SetUpScenery() {}
void StartRace() {}
void RaceFrame() {}
void ShutDown() {}
