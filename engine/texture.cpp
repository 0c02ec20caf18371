// texture.cpp -- textures from images (work in progress)
#include "engine/engine.h"

TextureHandle MakeTexture(std::uint32_t, int, int) { return 0; }
