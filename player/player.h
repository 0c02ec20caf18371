// player.h -- the module player's face to the program: play, stop, pause, volume, position.
// Loads an XM module, mixes it in software and streams 48 kHz 16-bit stereo to the wave output
// from a thread of its own.
#pragma once

#include <cstdint>

enum ModuleFlags : std::uint32_t {
    ModuleInMemory = 1, // source is a module image in memory, size bytes long
    ModuleFromFile = 2, // (without ModuleInMemory) source is a file name
    // neither: source is the name of a built-in resource (or its number, cast to a pointer)
    ModulePlayOnce = 8, // stop at the end of the song instead of restarting it
    ModulePaused = 16,  // start paused
};

// Non-zero when the music is playing, 0 when starting failed. A null source only stops.
int PlayModule(const void* source, std::uint32_t size, std::uint32_t flags);
void StopModule();
void PauseModule();
void ResumeModule();
void SetModuleVolume(int level);   // 0..25
std::uint32_t GetModuleLevels();   // (left << 16) | right, each 0..32767
std::uint32_t GetModulePosition(); // (order << 16) | row
std::uint32_t GetModuleTime();     // milliseconds
const char* GetModuleTitle();
void SetModuleOrder(std::uint16_t order);
