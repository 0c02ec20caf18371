// sound.cpp -- the silent sound facility: for the programs that never play a sound effect. Every
// call is taken and the observer still hears about it, but no device is opened and no sound
// ever loads, so the queries find nothing.
#include "platform/sound.h"
#include "platform/testhooks.h"

static SoundObserver Observer = nullptr;

void InitSound() {}
void LoadSound(int, const void*, std::size_t) {}
void SetSoundVolume(int, int) {}

void StartSound(int number, bool looping)
{
    if (Observer) Observer("start", number, looping ? 1 : 0);
}

void SetSoundFrequency(int number, int hz)
{
    if (Observer) Observer("frequency", number, hz);
}

void ReleaseAllSounds() {}
void SetSoundObserver(SoundObserver observer) { Observer = observer; }
bool QuerySoundState(int, float*, float*, bool*, bool*) { return false; }
bool QuerySoundFormat(int, int*, int*, int*, int*) { return false; }
bool QuerySoundPosition(int, float*) { return false; }
