// sound.h -- numbered sound effects
#pragma once

#include <cstddef>

// Opens the sound device. Without one, every sound is silent and the game runs on.
void InitSound();
// Loads a PCM RIFF WAVE image from memory as sound `number`. A WAV that does not load leaves a
// silent sound.
void LoadSound(int number, const void* wav, std::size_t size);
// Volume 0..100, linear in amplitude (v plays at 20*log10(v/100) dB); clamped.
void SetSoundVolume(int number, int volume);
// Stops, rewinds and plays the sound once or looping; a looping sound begins at its first zero
// crossing, so that it starts without a click.
void StartSound(int number, bool looping);
// Plays the sound at hz samples per second (relative to its recorded rate).
void SetSoundFrequency(int number, int hz);
// Releases every sound and the device.
void ReleaseAllSounds();
