// sprite.cpp -- sprites and primitives (work in progress)
#include "engine/engine.h"

void DrawSprite(TextureHandle, float, float, float, float, int, float, float, float, float) {}
void DrawBox(int, int, int, int, float, float, float, float) {}
void DrawPoint(int, int, float, float, float, float, float) {}
void DrawLine(int, int, int, int, float, float, float, float, float) {}
void PushMatrix() {}
void Translate(float, float, float) {}
void Rotate(float) {}
void PopMatrix() {}
