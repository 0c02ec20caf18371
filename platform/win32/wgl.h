// wgl.h -- what the game's window and the scripted window do alike on WGL: the pixel format of
// every drawable and the look-up of GL functions
#pragma once

#include "platform/win32/system.h"

// Gives the device context the program's drawable: double-buffered, 32-bit colour, a 16-bit
// depth buffer. False when no such format is offered.
bool SetDrawablePixelFormat(HDC dc);
// The address of a GL function of the current context, nullptr when it has none.
void* WglFunction(const char* name);
