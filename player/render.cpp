// render.cpp -- the loaded song rendered block by block into the output ring (work in progress)
#include "player/song.h"

PlayerShared Shared;
std::int16_t OutputRing[RingBytes / 2];
int BlockIndex;
bool LoadSong(const void*, std::uint32_t, SourceKind) { return false; }
void ReleaseSong() {}
bool SongLoaded() { return false; }
const char* SongTitle() { return ""; }
bool MixBlock() { return true; }
