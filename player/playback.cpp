// playback.cpp -- starting, stopping and steering the music (work in progress)
#include "player/player.h"

int PlayModule(const void*, std::uint32_t, std::uint32_t) { return 0; }
void StopModule() {}
void PauseModule() {}
void ResumeModule() {}
void SetModuleVolume(int) {}
std::uint32_t GetModuleLevels() { return 0; }
std::uint32_t GetModulePosition() { return 0; }
std::uint32_t GetModuleTime() { return 0; }
const char* GetModuleTitle() { return ""; }
void SetModuleOrder(std::uint16_t) {}
