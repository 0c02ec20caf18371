// sound.cpp -- numbered sound effects on OpenAL: WAV images from memory, volume, pitch, playback
//
// Each numbered sound is one OpenAL buffer and one source. A sound effect is not placed in
// space: a mono sound is stored as two equal channels and every source plays its channels
// straight to the speakers (AL_SOFT_direct_channels), so each output channel carries the sound
// at its volume. A mono source at the listener would be panned to both sides instead, at about
// 0.6 of its gain on each (4.5 dB under the volume asked for). The device is opened once by
// InitSound; without it (no sound card, no driver) every call still runs, the observer still
// hears about it, and the sounds are simply silent. A WAV image that does not parse leaves its
// number silent as well: the game never looks at a result here.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/common/wavefile.h"
#include "platform/little_endian.h"
#include "platform/posix/quiet.h"
#include "platform/sound.h"
#include "platform/testhooks.h"

// ---------------------------------------------------------------------------------------------
// Constants and state

namespace {

constexpr int SoundSlots = 64; // sound numbers 0..63; the game uses 1..3
// Mixing updates a second asked of the device: a sound restarted on every 60 Hz frame is heard
// restarting on every frame only when the device mixes in updates shorter than a frame, since
// a restart takes effect at the next update. Some implementations keep their own update size
// whatever is asked (OpenAL Soft 1.19 mixes 1024 frames, 21.3 ms at 48 kHz).
constexpr ALCint MixingUpdatesPerSecond = 240;

struct SoundSlot {
    bool loaded = false; // a buffer and a source exist for this number
    ALuint buffer = 0;
    ALuint source = 0;
    int recordedRate = 0; // samples per second of the WAV; SetSoundFrequency is relative to it
    int channels = 0;     // of the WAV (the buffer may hold a mono WAV as two channels)
    int startFrame = 0;   // where a looping start begins: the sound's first zero crossing
    int volume = 100;     // kept without a device too, and applied when the sound loads
};

struct SoundState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool directChannels = false; // AL_SOFT_direct_channels is there
    SoundSlot slots[SoundSlots];
    SoundObserver observer = nullptr;
};

SoundState Sound;

// ---------------------------------------------------------------------------------------------
// Internal helpers

SoundSlot* SlotOf(int number)
{
    if (number < 0 || number >= SoundSlots) return nullptr;
    return &Sound.slots[number];
}

// The slot of `number` when it holds a sound; null for an empty slot or a number out of range.
SoundSlot* LoadedSlotOf(int number)
{
    SoundSlot* slot = SlotOf(number);
    return slot && slot->loaded ? slot : nullptr;
}

void FreeSlot(SoundSlot* slot)
{
    if (slot->loaded) {
        alSourceStop(slot->source);
        alSourcei(slot->source, AL_BUFFER, 0);
        alDeleteSources(1, &slot->source);
        alDeleteBuffers(1, &slot->buffer);
    }
    slot->loaded = false;
    slot->buffer = 0;
    slot->source = 0;
    slot->recordedRate = 0;
    slot->channels = 0;
    slot->startFrame = 0;
}

ALenum FormatOf(int channels, int bits)
{
    if (channels == 1) return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// The frames of a mono image with each sample twice: left and right.
std::vector<std::uint8_t> BothChannels(const std::vector<std::uint8_t>& mono, int bits)
{
    const std::size_t width = static_cast<std::size_t>(bits / 8);
    std::vector<std::uint8_t> stereo;
    stereo.reserve(mono.size() * 2);
    for (std::size_t i = 0; i + width <= mono.size(); i += width) {
        stereo.insert(stereo.end(), mono.begin() + static_cast<long>(i),
                      mono.begin() + static_cast<long>(i + width));
        stereo.insert(stereo.end(), mono.begin() + static_cast<long>(i),
                      mono.begin() + static_cast<long>(i + width));
    }
    return stereo;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Operations

void InitSound()
{
    if (Sound.device) return;
    QuietSoundLibraries();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return;
    const ALCint attributes[] = {ALC_REFRESH, MixingUpdatesPerSecond, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return;
    }
    Sound.device = device;
    Sound.context = context;
    Sound.directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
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

    alGetError();
    ALuint buffer = 0;
    ALuint source = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return;
    // 16-bit samples are little-endian in the file and native-endian for OpenAL; copying into
    // an aligned block also keeps OpenAL from reading an odd address.
    std::vector<std::uint8_t> samples(image.samples, image.samples + image.bytes);
    if (image.bits == 16) {
        for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
            std::uint16_t v = ReadLE16(&samples[i]);
            std::memcpy(&samples[i], &v, 2);
        }
    }
    int channels = image.channels;
    if (channels == 1 && Sound.directChannels) {
        samples = BothChannels(samples, image.bits);
        channels = 2;
    }
    alBufferData(buffer, FormatOf(channels, image.bits), samples.data(),
                 static_cast<ALsizei>(samples.size()), image.rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return;
    }
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return;
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    // Sound effects are not placed in space: they play as recorded, at the listener.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    if (Sound.directChannels) alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcef(source, AL_GAIN, static_cast<float>(slot->volume) / 100.0f);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source);
        alDeleteBuffers(1, &buffer);
        return;
    }
    slot->loaded = true;
    slot->buffer = buffer;
    slot->source = source;
    slot->recordedRate = image.rate;
    slot->channels = image.channels;
    slot->startFrame = static_cast<int>(QuietStartFrame(image));
}

void SetSoundVolume(int number, int volume)
{
    SoundSlot* slot = SlotOf(number);
    if (!slot) return;
    if (volume < 0) volume = 0;
    if (volume > 100) volume = 100;
    slot->volume = volume;
    // OpenAL's gain is linear in amplitude, as the volume scale is: 25 is a quarter, -12 dB.
    if (slot->loaded) alSourcef(slot->source, AL_GAIN, static_cast<float>(volume) / 100.0f);
}

void StartSound(int number, bool looping)
{
    if (Sound.observer) Sound.observer("start", number, looping ? 1 : 0);
    SoundSlot* slot = LoadedSlotOf(number);
    if (!slot) return;
    alSourceStop(slot->source);
    alSourceRewind(slot->source);
    alSourcei(slot->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    // A looping sound (the engine) begins at its first zero crossing rather than with a step
    // from silence to its first sample; its loops then run over the whole sound.
    if (looping) alSourcei(slot->source, AL_SAMPLE_OFFSET, slot->startFrame);
    alSourcePlay(slot->source);
}

void SetSoundFrequency(int number, int hz)
{
    if (Sound.observer) Sound.observer("frequency", number, hz);
    SoundSlot* slot = LoadedSlotOf(number);
    if (!slot || slot->recordedRate <= 0) return;
    // A rate of zero or less has no meaning; the sound keeps the pitch it has.
    if (hz <= 0) return;
    alSourcef(slot->source, AL_PITCH,
              static_cast<float>(static_cast<double>(hz) / slot->recordedRate));
}

// The sounds still playing end with a fade, not cut mid-waveform: their gain goes to zero,
// which the device ramps to in the update that takes the change, and they are released once
// it has mixed two more updates (the one under way and the ramp), seen by a playing source's
// offset moving twice; bounded, for a device that has stopped.
static void FadeOutPlayingSounds()
{
    ALuint watched = 0;
    for (SoundSlot& slot : Sound.slots) {
        if (!slot.loaded) continue;
        ALint state = 0;
        alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) continue;
        alSourcef(slot.source, AL_GAIN, 0.0f);
        ALint looping = 0;
        alGetSourcei(slot.source, AL_LOOPING, &looping);
        if (!watched || looping) watched = slot.source; // a looping one plays on meanwhile
    }
    if (!watched) return;
    ALint last = -1;
    alGetSourcei(watched, AL_SAMPLE_OFFSET, &last);
    int moves = 0;
    for (int waited = 0; waited < 100 && moves < 2; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ALint now = 0, state = 0;
        alGetSourcei(watched, AL_SAMPLE_OFFSET, &now);
        alGetSourcei(watched, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) break;
        if (now != last) ++moves;
        last = now;
    }
}

void ReleaseAllSounds()
{
    if (Sound.context) FadeOutPlayingSounds();
    for (SoundSlot& slot : Sound.slots) {
        FreeSlot(&slot);
        slot.volume = 100;
    }
    if (Sound.context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(Sound.context);
    }
    if (Sound.device) alcCloseDevice(Sound.device);
    Sound.context = nullptr;
    Sound.device = nullptr;
}

void SetSoundObserver(SoundObserver observer) { Sound.observer = observer; }

// Stores value where out points, unless out is null.
template <class T, class V>
void Put(T* out, V value)
{
    if (out) *out = static_cast<T>(value);
}

bool QuerySoundState(int number, float* gain, float* pitch, bool* playing, bool* looping)
{
    SoundSlot* slot = LoadedSlotOf(number);
    if (!slot) return false;
    ALfloat g = 0.0f, p = 0.0f;
    ALint state = 0, loop = 0;
    alGetSourcef(slot->source, AL_GAIN, &g);
    alGetSourcef(slot->source, AL_PITCH, &p);
    alGetSourcei(slot->source, AL_SOURCE_STATE, &state);
    alGetSourcei(slot->source, AL_LOOPING, &loop);
    Put(gain, g);
    Put(pitch, p);
    Put(playing, state == AL_PLAYING);
    Put(looping, loop == AL_TRUE);
    return true;
}

bool QuerySoundFormat(int number, int* rate, int* channels, int* bits, int* frames)
{
    SoundSlot* slot = LoadedSlotOf(number);
    if (!slot) return false;
    ALint r = 0, c = 0, b = 0, s = 0;
    alGetBufferi(slot->buffer, AL_FREQUENCY, &r);
    alGetBufferi(slot->buffer, AL_CHANNELS, &c);
    alGetBufferi(slot->buffer, AL_BITS, &b);
    alGetBufferi(slot->buffer, AL_SIZE, &s);
    Put(rate, r);
    Put(channels, slot->channels);
    Put(bits, b);
    Put(frames, (c > 0 && b > 0) ? s / (c * b / 8) : 0);
    return true;
}

bool QuerySoundPosition(int number, float* seconds)
{
    SoundSlot* slot = LoadedSlotOf(number);
    if (!slot) return false;
    ALfloat s = 0.0f;
    alGetSourcef(slot->source, AL_SEC_OFFSET, &s);
    Put(seconds, s);
    return true;
}
