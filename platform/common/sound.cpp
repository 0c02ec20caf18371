// sound.cpp -- numbered sound effects (work in progress)
#include "platform/platform.h"

void InitSound() {}
void LoadSound(int, const void*, std::size_t) {}
void SetSoundVolume(int, int) {}
void StartSound(int, bool) {}
void SetSoundFrequency(int, int) {}
void ReleaseAllSounds() {}
void SetSoundObserver(SoundObserver) {}
