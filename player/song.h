// song.h -- the loaded song and its rendering into the output ring: what playback control
// (playback.cpp) drives, and the words the mixer thread shares with the caller's thread.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int RingBlocks = 16;
constexpr int BlockFrames = 1024;           // stereo frames per block, about 21.3 ms
constexpr int BlockBytes = BlockFrames * 4; // 16-bit left, 16-bit right
constexpr int RingBytes = RingBlocks * BlockBytes;
static_assert(RingBytes == 65536, "the ring is 16 blocks of 4096 bytes");

constexpr std::uint32_t NoOrderRequest = 0xFFFFFFFFu;

// Every word that both threads touch. Each is a lock-free atomic, read and written relaxed:
// a reader sees either the old or the new value, as with single aligned words.
struct PlayerShared {
    std::atomic<std::uint32_t> stopRequest{0}; // non-zero asks the mixer thread to end
    std::atomic<std::uint32_t> playOnce{0};    // end playback at the end of the song
    std::atomic<std::uint32_t> paused{0};      // blocks are silence, the song does not move
    std::atomic<std::int32_t> masterVolume{0}; // 0..32768; 0 means never set
    // A SetModuleOrder request for the next row, (order << 16) | row, in one word so that the
    // sequencer takes it whole; NoOrderRequest when there is none.
    std::atomic<std::uint32_t> orderRequest{NoOrderRequest};
    std::atomic<std::uint32_t> heardIndex{0};              // the ring block the device is playing
    std::atomic<std::uint32_t> timeMs{0};                  // time counter in milliseconds
    std::atomic<std::uint32_t> levels[RingBlocks] = {};    // (left << 16) | right
    std::atomic<std::uint32_t> positions[RingBlocks] = {}; // (order << 16) | row
};
extern PlayerShared Shared;

// The output ring, RingBytes long: left, right, left, right, ...
const std::int16_t* OutputRing();
const std::int16_t* OutputBlock(int block); // its block `block` (0..RingBlocks-1)
int NextRingBlock();                        // the ring block MixBlock renders next
void RewindRing();                          // the next block rendered is block 0
// The music's end: from ring byte `at` (a frame's start) on, FadeFrames frames fall to silence
// along a straight line, and the rest of the ring, up to `at` again, is silence.
constexpr int FadeFrames = 240; // 5 ms
void FadeRingFrom(std::uint32_t at);

enum SourceKind { SourceMemory, SourceFile, SourceResource };

// Loads a module into a fresh song arena: memory (source, size bytes), file (source is the file
// name) or built-in resource (source is its name; a value below 65536 is its number). Resets
// the song position, status slots and time counter. False, with everything released, when the
// module is rejected.
bool LoadSong(const void* source, std::uint32_t size, SourceKind kind);
// Releases the song arena as a whole and clears the title, heard index, time and status slots.
void ReleaseSong();
bool SongLoaded();
const char* SongTitle(); // "" when no song is loaded

// Renders ring block NextRingBlock() (silence while paused) and moves on to the next block. Returns false
// when a play-once song ran off its end in this block: the caller then ends playback.
bool MixBlock();
// Whether a mixer thread renders the ring: playback.cpp marks it on the caller's thread, from
// just before the thread starts until it has been joined. That thread reads the mixer's path
// (SelectMixPath) and the trace file (SetTraceFile) unguarded, so both change only while this
// is false, and refuse otherwise.
void MarkMixerThread(bool runs);
bool MixerThreadRuns();
// Frames of the last MixBlock that carry music: BlockFrames, fewer in the block where a
// play-once song ended (the rest of that block is silence), 0 while paused.
int BlockFramesMixed();
