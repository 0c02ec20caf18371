// display.cpp -- opening the display, the frame cycle and closing (work in progress)
#include "engine/engine.h"

EngineState Engine;
void InitEngine() {}
int OpenDisplay(int, int, const char*) { return 0; }
void SetClearColor(float, float, float, float) {}
void ClearScreen() {}
void Begin2D() {}
void FlipBuffers() {}
void CloseDisplay() {}
void ReadFramePixels(int, int, int, int, std::uint8_t*) {}
