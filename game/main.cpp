// main.cpp -- the game's entry point
#include "game/game.h"

int main(int argc, char** argv) { return RunGame(argc, argv); }
