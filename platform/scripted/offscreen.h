// offscreen.h -- the scripted window's drawing surface: a window nobody sees, with a real OpenGL
// compatibility context (SDL's offscreen driver on Linux, a hidden window on Windows)
#pragma once

#include <string>

#include "platform/window.h"

// What the surface's functions call when they fail: the scripted window keeps the reason
// (ScriptVideoFailure) and, unless told to be quiet, prints it as one line.
void OffscreenFailed(const std::string& why);

// Opens the surface, width x height pixels, double-buffered, 8 bits per colour and a 16-bit
// depth buffer. False, with OffscreenFailed called, when it cannot.
bool OpenOffscreen(const char* title, int width, int height);
void CloseOffscreen();
// The system's handle of the open surface, nullptr when none is open.
void* OffscreenHandle();
// Makes a context on the open surface current: false, with OffscreenFailed called, when none
// can be had.
bool CreateOffscreenContext();
void DeleteOffscreenContext();
void* OffscreenGLFunction(const char* name);
void SwapOffscreen();
// Takes at most one pending event of the surface without waiting.
AppEvent PollOffscreenEvent();
