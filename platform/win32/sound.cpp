// sound.cpp -- numbered sound effects on DirectSound: one secondary buffer per sound, WAV images
// from memory, volume in hundredths of a decibel, playback rate, global focus
//
// A mono buffer at the centre plays on both speakers at its full level, as the Linux edition's
// direct channels do, so each output channel carries the sound at its volume. The device is
// opened once by InitSound; without it (no sound card) every call still runs, the observer
// still hears about it, and the sounds are simply silent. A WAV image that does not parse
// leaves its number silent as well: the game never looks at a result here.
#include "platform/win32/system.h"

#include <mmsystem.h>

#include <dsound.h>
#include <mmreg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/common/wavefile.h"
#include "platform/sound.h"
#include "platform/testhooks.h"

namespace {

constexpr int SoundSlots = 64; // sound numbers 0..63; the game uses 1..3

struct SoundSlot {
    IDirectSoundBuffer* buffer = nullptr;
    int recordedRate = 0; // samples per second of the WAV; SetSoundFrequency is relative to it
    int channels = 0;
    int bits = 0;
    int frames = 0;
    int startFrame = 0; // where a looping start begins: the sound's first zero crossing
    int volume = 100;   // kept without a device too, and applied when the sound loads
};

struct SoundState {
    IDirectSound* device = nullptr;
    SoundSlot slots[SoundSlots];
    SoundObserver observer = nullptr;
};
SoundState Sound;

SoundSlot* SlotOf(int number)
{
    if (number < 0 || number >= SoundSlots) return nullptr;
    return &Sound.slots[number];
}

SoundSlot* LoadedSlotOf(int number)
{
    SoundSlot* slot = SlotOf(number);
    return slot && slot->buffer ? slot : nullptr;
}

void FreeSlot(SoundSlot* slot)
{
    if (slot->buffer) {
        slot->buffer->Stop();
        slot->buffer->Release();
    }
    slot->buffer = nullptr;
    slot->recordedRate = slot->channels = slot->bits = slot->frames = slot->startFrame = 0;
}

// Volume 1..100 is 20 * log10(v / 100) dB, in hundredths; 0 is the quietest DirectSound has
// (-100 dB), which nobody hears.
LONG Attenuation(int volume)
{
    if (volume <= 0) return DSBVOLUME_MIN;
    double hundredths = 2000.0 * std::log10(volume / 100.0);
    return static_cast<LONG>(std::lround(std::max(hundredths, double{DSBVOLUME_MIN})));
}

// The sounds still playing end with a fade, not cut mid-waveform: their volume falls to nothing
// in FadeSteps steps about a millisecond apart before they are released.
constexpr int FadeSteps = 16;

void FadeOutPlayingSounds()
{
    for (int step = 1; step <= FadeSteps; ++step) {
        bool playing = false;
        for (SoundSlot& slot : Sound.slots) {
            DWORD status = 0;
            if (!slot.buffer || FAILED(slot.buffer->GetStatus(&status)) ||
                !(status & DSBSTATUS_PLAYING))
                continue;
            slot.buffer->SetVolume(Attenuation(slot.volume * (FadeSteps - step) / FadeSteps));
            playing = true;
        }
        if (!playing) return;
        Sleep(1);
    }
}

} // namespace

void InitSound()
{
    if (Sound.device) return;
    IDirectSound* device = nullptr;
    if (FAILED(DirectSoundCreate(nullptr, &device, nullptr)) || !device) return;
    // No window is open yet: the desktop serves as the owner, and every buffer asks for global
    // focus, so the sounds keep playing whatever window is in front.
    if (FAILED(device->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY))) {
        device->Release();
        return;
    }
    Sound.device = device;
}

void LoadSound(int number, const void* wav, std::size_t size)
{
    SoundSlot* slot = SlotOf(number);
    if (!slot) return;
    // Loading replaces what the number held, so a WAV that fails leaves it silent rather than
    // playing the previous sound.
    FreeSlot(slot);
    WaveImage image;
    if (!ParseWave(wav, size, &image) || !Sound.device) return;
    if (image.rate < DSBFREQUENCY_MIN || image.rate > DSBFREQUENCY_MAX) return;

    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(image.channels);
    format.nSamplesPerSec = static_cast<DWORD>(image.rate);
    format.wBitsPerSample = static_cast<WORD>(image.bits);
    format.nBlockAlign = static_cast<WORD>(image.channels * image.bits / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | DSBCAPS_GLOBALFOCUS |
                   DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_STATIC;
    desc.dwBufferBytes = static_cast<DWORD>(image.bytes);
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(Sound.device->CreateSoundBuffer(&desc, &buffer, nullptr)) || !buffer) return;
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    if (FAILED(buffer->Lock(0, desc.dwBufferBytes, &part1, &bytes1, &part2, &bytes2, 0))) {
        buffer->Release();
        return;
    }
    // WAV samples are little-endian, as Windows' are.
    std::memcpy(part1, image.samples, bytes1);
    if (part2) std::memcpy(part2, image.samples + bytes1, bytes2);
    buffer->Unlock(part1, bytes1, part2, bytes2);
    buffer->SetVolume(Attenuation(slot->volume));
    slot->buffer = buffer;
    slot->recordedRate = image.rate;
    slot->channels = image.channels;
    slot->bits = image.bits;
    slot->frames = static_cast<int>(image.bytes / format.nBlockAlign);
    slot->startFrame = static_cast<int>(QuietStartFrame(image));
}

void SetSoundVolume(int number, int volume)
{
    SoundSlot* slot = SlotOf(number);
    if (!slot) return;
    slot->volume = std::clamp(volume, 0, 100);
    if (slot->buffer) slot->buffer->SetVolume(Attenuation(slot->volume));
}

void StartSound(int number, bool looping)
{
    if (Sound.observer) Sound.observer("start", number, looping ? 1 : 0);
    SoundSlot* slot = LoadedSlotOf(number);
    if (!slot) return;
    slot->buffer->Stop();
    // A looping sound (the engine) begins at its first zero crossing rather than with a step
    // from silence to its first sample; its loops then run over the whole buffer.
    const int start = looping ? slot->startFrame : 0;
    slot->buffer->SetCurrentPosition(static_cast<DWORD>(start * slot->channels * slot->bits / 8));
    slot->buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0);
}

void SetSoundFrequency(int number, int hz)
{
    if (Sound.observer) Sound.observer("frequency", number, hz);
    SoundSlot* slot = LoadedSlotOf(number);
    // A rate of zero or less has no meaning; the sound keeps the pitch it has. DirectSound plays
    // between 100 Hz and 200 kHz.
    if (!slot || hz <= 0) return;
    slot->buffer->SetFrequency(
        static_cast<DWORD>(std::clamp(hz, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX)));
}

void ReleaseAllSounds()
{
    FadeOutPlayingSounds();
    for (SoundSlot& slot : Sound.slots) {
        FreeSlot(&slot);
        slot.volume = 100;
    }
    if (Sound.device) Sound.device->Release();
    Sound.device = nullptr;
}

void SetSoundObserver(SoundObserver observer) { Sound.observer = observer; }

template <class T, class V>
static void Put(T* out, V value)
{
    if (out) *out = static_cast<T>(value);
}

bool QuerySoundState(int number, float* gain, float* pitch, bool* playing, bool* looping)
{
    SoundSlot* slot = LoadedSlotOf(number);
    if (!slot) return false;
    LONG volume = DSBVOLUME_MIN;
    DWORD frequency = 0, status = 0;
    slot->buffer->GetVolume(&volume);
    slot->buffer->GetFrequency(&frequency);
    slot->buffer->GetStatus(&status);
    // The buffer holds the volume in whole hundredths of a decibel: when that is the volume's
    // own rounding, its gain is the volume's, else what the buffer's attenuation comes to.
    if (volume == Attenuation(slot->volume))
        Put(gain, slot->volume / 100.0);
    else
        Put(gain, volume <= DSBVOLUME_MIN ? 0.0 : std::pow(10.0, volume / 2000.0));
    Put(pitch, static_cast<double>(frequency) / slot->recordedRate);
    Put(playing, (status & DSBSTATUS_PLAYING) != 0);
    Put(looping, (status & DSBSTATUS_LOOPING) != 0);
    return true;
}

bool QuerySoundFormat(int number, int* rate, int* channels, int* bits, int* frames)
{
    SoundSlot* slot = LoadedSlotOf(number);
    if (!slot) return false;
    Put(rate, slot->recordedRate);
    Put(channels, slot->channels);
    Put(bits, slot->bits);
    Put(frames, slot->frames);
    return true;
}

bool QuerySoundPosition(int number, float* seconds)
{
    SoundSlot* slot = LoadedSlotOf(number);
    if (!slot) return false;
    DWORD play = 0;
    slot->buffer->GetCurrentPosition(&play, nullptr);
    const int frameBytes = slot->channels * slot->bits / 8;
    Put(seconds, static_cast<double>(play / frameBytes) / slot->recordedRate);
    return true;
}
