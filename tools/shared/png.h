// png.h -- a small PNG writer for screenshots (8-bit RGB, uncompressed deflate blocks), and
// the check that there is GL to draw them with
#pragma once

#include <cstdint>

// Writes the width x height picture `rgba` (4 bytes a pixel, top row first; alpha is dropped)
// to `path` as an RGB PNG, through a temporary file that a failure removes. False when the file
// cannot be written, with *error (when given) set to the reason's errno.
bool WritePng(const char* path, int width, int height, const std::uint8_t* rgba,
              int* error = nullptr);

// True when the display the picture is drawn on has a GL context. Otherwise says "TOOL: no
// OpenGL for the picture: REASON" (the scripted back end's, kept quiet there) and false: a
// picture drawn without one would be all black.
bool CanDrawPicture(const char* tool);
