// module.h -- the player's inner structures: the loaded song, its channels and voices, and the
// operations the loader, sequencer, effects and mixer offer one another. Not for outside use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/loadfailure.h"

// ---------------------------------------------------------------------------------------------
// Fixed-point formats. Changing these breaks the mixer's arithmetic.

// Sample positions and steps: 32 integer bits over 32 fraction bits, held in one 64-bit word.
using Fixed32_32 = std::int64_t;
constexpr int Fixed32_32FracBits = 32;
static_assert(sizeof(Fixed32_32) == 8, "32.32 positions need 64 bits");
constexpr Fixed32_32 Fixed32_32One = Fixed32_32{1} << Fixed32_32FracBits;

// Envelope accumulators and slopes: 16.16 in a signed 32-bit word.
using Fixed16_16 = std::int32_t;
constexpr int Fixed16_16FracBits = 16;
static_assert(sizeof(Fixed16_16) == 4, "16.16 envelopes are 32-bit words");

constexpr int OutputRate = 48000;
constexpr int MaxChannels = 64;
constexpr int SamplesPerInstrument = 16;
constexpr int EnvelopePoints = 12;
constexpr std::uint32_t MaxSampleLength = 1u << 22; // samples; a longer one fails the load

// ---------------------------------------------------------------------------------------------
// Loaded song

enum LoopType : std::uint8_t { LoopNone = 0, LoopForward = 1, LoopPingPong = 2 };

// Envelope type bits of an instrument.
enum EnvelopeType : std::uint8_t { EnvelopeOn = 1, EnvelopeSustain = 2, EnvelopeLoop = 4 };

struct SampleBlock {
    std::uint32_t length;     // in samples
    std::uint32_t loopStart;  // in samples
    std::uint32_t loopLength; // in samples; the whole length when there is no loop
    std::uint8_t volume;
    std::int8_t finetune;
    std::uint8_t is16Bit;
    std::uint8_t panning;
    std::int8_t relativeNote;
    std::uint8_t packing;
    std::uint8_t loopType; // 0 none, 1 forward, 2 ping-pong, 3 (none at the loop end)
    std::int16_t* data;    // length values, then the guard and two spare values
};

struct EnvelopePoint {
    std::uint16_t x; // ticks
    std::uint16_t y; // 0..64
};

struct InstrumentRecord {
    SampleBlock* samples[SamplesPerInstrument];
    std::uint8_t sampleForNote[96];
    EnvelopePoint volumePoints[EnvelopePoints];
    EnvelopePoint panningPoints[EnvelopePoints];
    std::uint8_t volumeCount, panningCount;
    std::uint8_t volumeSustain, volumeLoopStart, volumeLoopEnd;
    std::uint8_t panningSustain, panningLoopStart, panningLoopEnd;
    std::uint8_t volumeType, panningType; // EnvelopeType bits
    std::uint8_t vibratoType, vibratoSweep, vibratoDepth, vibratoRate;
    std::uint32_t fadeout; // twice the file's value
};

struct Cell {
    std::uint8_t note, instrument, volume, effect, param;
};
static_assert(sizeof(Cell) == 5, "cells are 5 bytes");

// Effect column codes: 0..9, then A..Z as 10..35.
enum EffectCode : std::uint8_t {
    EffectArpeggio = 0,
    EffectPortaUp,
    EffectPortaDown,
    EffectTonePorta,
    EffectVibrato,
    EffectTonePortaSlide, // tone portamento and volume slide
    EffectVibratoSlide,   // vibrato and volume slide
    EffectTremolo,
    EffectSetPanning,
    EffectSampleOffset,
    EffectVolumeSlide,         // A
    EffectPositionJump,        // B
    EffectSetVolume,           // C
    EffectPatternBreak,        // D
    EffectExtended,            // E, its kind in the parameter's high nibble
    EffectSpeedOrTempo,        // F
    EffectGlobalVolume,        // G
    EffectGlobalSlide,         // H
    EffectKeyOff = 20,         // K
    EffectEnvelopePos = 21,    // L
    EffectPanningSlide = 25,   // P
    EffectRetrig = 27,         // R
    EffectTremor = 29,         // T
    EffectExtraFinePorta = 33, // X
    EffectCodes = 36,
};

// Extended effect kinds: the E effect's high nibble.
enum ExtendedCode : std::uint8_t {
    ExtendedFinePortaUp = 0x1,
    ExtendedFinePortaDown,
    ExtendedVibratoWaveform = 0x4,
    ExtendedFinetune,
    ExtendedPatternLoop,
    ExtendedTremoloWaveform,
    ExtendedSetPanning,
    ExtendedRetrigger = 0x9,
    ExtendedFineVolumeUp,
    ExtendedFineVolumeDown,
    ExtendedNoteCut,
    ExtendedNoteDelay,
    ExtendedPatternDelay,
    ExtendedCodes = 16,
};

// Volume column commands: the high nibble (0x1..0x5 set the volume).
enum VolumeCommand : std::uint8_t {
    VolumeSlideDown = 0x6,
    VolumeSlideUp = 0x7,
    VolumeFineDown = 0x8,
    VolumeFineUp = 0x9,
    VolumeVibratoSpeed = 0xA,
    VolumeVibratoDepth = 0xB,
    VolumeSetPanning = 0xC,
    VolumePanningLeft = 0xD,
    VolumePanningRight = 0xE,
    VolumeTonePorta = 0xF,
};

struct PatternEntry {
    std::uint32_t rows;
    Cell* cells; // rows x channels, row-major; null: every cell is empty
};

// ---------------------------------------------------------------------------------------------
// Channels and voices

enum UpdateFlags : std::uint8_t {
    FlagPitch = 1,
    FlagVolume = 2,
    FlagPanning = 4,
    FlagTrigger = 8,
};

struct Voice {
    SampleBlock* sample; // null when idle
    Fixed32_32 position;
    Fixed32_32 step;
    int direction; // +1 forward, -1 backward
    std::uint32_t startOffset;
    std::int32_t volume;       // V: 8160 at full volume
    std::int32_t finalPanning; // 0..255
    std::int32_t targetRight, targetLeft;
    std::int32_t lastRight, lastLeft;       // the targets the running ramp aims at
    std::int32_t currentRight, currentLeft; // 1/64 of a target unit
    std::int32_t deltaRight, deltaLeft;
    std::uint16_t rampFrames;
};

struct EnvelopeState {
    std::int32_t position;
    std::int32_t index;
    Fixed16_16 slope;
    Fixed16_16 accumulator;
    std::int32_t value;
    bool finished;
};

struct ChannelState {
    std::uint8_t flags;
    std::uint8_t note;       // 0..95
    std::uint8_t instrument; // cell value - 1
    std::uint8_t noteIndex;  // note + relative note, 8 bits
    Voice* voice;            // the current one of the pair
    Cell cell;               // the row's cell, for the later ticks
    std::int32_t period, notePeriod, targetPeriod;
    std::int32_t savedPeriod, savedVolume, savedPanning; // before the row, for note delay
    std::int32_t volume, volumeOffset, periodOffset, panning;
    EnvelopeState volumeEnv, panningEnv;
    std::int32_t autoVibratoCounter, autoVibratoPhase;
    bool released;
    std::int32_t fadeout; // 0..65536
    std::uint32_t offsetMemory;
    std::int32_t loopRow, loopCounter;
    std::uint8_t previousEffect;
    // Effect memories
    std::uint8_t portaMemory, tonePortaSpeed, volumeSlideMemory, panningSlideMemory;
    std::uint8_t finePortaUp, finePortaDown, extraFineUp, extraFineDown;
    std::int32_t fineVolumeMemory;
    std::uint8_t retrigVolume, retrigInterval;
    std::uint8_t tremorOn, tremorOff, tremorCounter;
    std::uint8_t vibratoPhase, vibratoSpeed, vibratoDepth;
    std::uint8_t tremoloPhase, tremoloSpeed, tremoloDepth;
    std::uint8_t waveControl; // vibrato waveform low nibble, tremolo high nibble
};

struct PlayerState {
    int order, row, tick, speed;
    // Where the next row comes from, set by the song's own course (the next row, a position
    // jump, a pattern break or loop): -1 keeps the order or row. A SetModuleOrder request
    // arrives apart from these, in Shared.orderRequest (song.h), and overrides them.
    int nextOrder, nextRow;
    std::uint32_t samplesPerTick, samplesLeft;
    int patternDelay;
    int globalVolume;
    std::uint8_t globalSlideMemory;
    int songLength, restart, channels, instrumentCount;
    bool linear;
    std::uint8_t orderTable[256];
    std::uint32_t patternCount; // entries of the pattern table
    PatternEntry* patterns;
    InstrumentRecord* instruments;
    ChannelState* channel;
    Voice* voices;           // two per channel
    bool jumpThisRow;        // a B came in an earlier channel of the row being read
    bool endPending;         // play-once: the last row is playing; stop at the next row
    bool ended;              // play-once: ran off the end
    std::uint64_t tickSteps; // counted from 0, for the trace
};

// The song being played: shared by the loader that fills it, the sequencer and effects that
// move it, the mixer and trace that read it, so it is the one global record of the player.
extern PlayerState Player;

// ---------------------------------------------------------------------------------------------
// Arena (arena.cpp): one per song, zero-filled, released as a whole

void ArenaCreate();                  // releases any arena before
void* ArenaAlloc(std::size_t bytes); // null when out of memory
void ArenaRelease();
bool ArenaExists();
std::size_t ArenaReserved(); // bytes taken from the system by the arena, headers included

// ---------------------------------------------------------------------------------------------
// Module sources (source.cpp)

enum SeekMode { SeekAbsolute, SeekRelative };
// kind: SourceKind. Starts a new load's failure record and fills it when the source fails.
bool SourceOpen(const void* source, std::uint32_t size, int kind);
void SourceRead(void* destination, std::uint32_t count);
void SourceSeek(std::int64_t offset, SeekMode mode);
std::uint64_t SourcePosition();
// What the source can still deliver from its position: exact for memory and resources, the
// rest of the file for files.
std::uint64_t SourceRemaining();
void SourceClose();
bool SourceFailed(); // a read failed since the source was opened (not a read past the end)

// ---------------------------------------------------------------------------------------------
// Loader (loader.cpp): fills Player from the open source; false when the module is rejected,
// with the reason recorded (loadfailure.h). The title goes to title (20 characters at most,
// then zeros).
bool LoadModule(char title[24]);

// ---------------------------------------------------------------------------------------------
// Load failure (loadfailure.cpp)

// Records why the load under way failed; LoadFailure::None starts a new load. why is a static
// text or null. Returns false, for the caller to return.
bool FailLoad(LoadFailure failure, const char* why);

// ---------------------------------------------------------------------------------------------
// Periods (periods.cpp)

std::int32_t NotePeriod(int noteIndex, int finetune); // in the song's table
std::int32_t AmigaPeriod(int k);
// Frequency in Hz for a period and offset, in the song's table.
std::uint32_t PeriodFrequency(std::int32_t period, std::int32_t offset);
Fixed32_32 FrequencyStep(std::uint32_t frequency);
std::uint32_t SamplesPerTickFor(int bpm);

// ---------------------------------------------------------------------------------------------
// Mixer (mixer.cpp)

void UpdateVoice(ChannelState& ch, SampleBlock* sample);
// Adds at most BlockFrames frames of every active voice (left, right, ...) into 32-bit partial
// sums (zero where they start), which spill into mix (there the true sums are mix + partial)
// when they could overflow: true when anything went to mix. FoldPartial adds count partial
// values into mix.
bool MixVoicesInto(std::int32_t* partial, std::int64_t* mix, int count);
void FoldPartial(std::int64_t* mix, const std::int32_t* partial, int count);
// The inner loop the mixer runs: the best the processor offers (the default), or one pinned.
// Every path gives the same bytes. False, with the path unchanged, when the processor lacks it
// or while a mixer thread runs (MixerThreadRuns, song.h).
enum MixPath { MixPathBest, MixPathPortable, MixPathAvx2, MixPathAvx512 };
bool SelectMixPath(MixPath path);
// The mix (count values, left and right alternating) into 16-bit output: rounded division by
// 8160, clamped to +-32767, scaled by master (0..32768) >> 15. The magnitudes are added to
// sum[0] (left) and sum[1] (right).
void ConvertMix(const std::int64_t* mix, std::int16_t* out, int count, std::uint32_t master,
                std::uint32_t sum[2]);
// The same from 32-bit sums.
void ConvertPartial(const std::int32_t* mix, std::int16_t* out, int count, std::uint32_t master,
                    std::uint32_t sum[2]);

// ---------------------------------------------------------------------------------------------
// Sequencer (sequencer.cpp)

void TickStep();
void StepEnvelope(EnvelopeState& env, const EnvelopePoint* points, int count, int sustain,
                  int loopStart, int loopEnd, int type, bool released);
SampleBlock* ChannelSample(const ChannelState& ch); // an empty sample when there is none
bool IsEmptySample(const SampleBlock* sample);      // the one ChannelSample gives for none
const InstrumentRecord* ChannelInstrument(const ChannelState& ch);

// ---------------------------------------------------------------------------------------------
// Effects (effects.cpp)

void EffectFirstTick(ChannelState& ch, SampleBlock* sample);
void EffectLaterTick(ChannelState& ch, SampleBlock* sample);
void VolumeColumnFirstTick(ChannelState& ch);
void VolumeColumnLaterTick(ChannelState& ch);
// The phase resets of a trigger with instrument, shared with the delayed trigger.
void ResetWavePhases(ChannelState& ch);
// Periods from slides that nothing else bounds are held far beyond any audible pitch (they
// play at 40 Hz there anyway), so that hours of sliding never overflow.
std::int32_t BoundPeriod(std::int64_t period);
std::int32_t BoundPanning(std::int64_t panning);
