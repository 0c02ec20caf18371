// waveout.cpp -- the looping wave output on an SDL audio device (work in progress)
#include "platform/platform.h"

bool OpenWaveOut() { return false; }
bool WriteWaveLoop(const void*, std::uint32_t) { return false; }
std::uint32_t WaveOutPosition() { return 0; }
void ResetWaveOut() {}
void CloseWaveOut() {}
