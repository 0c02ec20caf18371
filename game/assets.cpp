// assets.cpp -- the built-in pictures and sounds become textures, font 1 and sounds 1 to 3 (work in progress)
#include "game/game.h"

TextureHandle SkyTexture, PostTexture, ChevronRightTexture, ChevronLeftTexture, KeepRightTexture,
    KeepLeftTexture, StartTexture, GoalTexture, NeedleTexture, DialTexture;
TextureHandle TreeTextures[3][4];
TextureHandle GroundTextures[4];
TextureHandle CarTextures[13];

void LoadAssets() {}
