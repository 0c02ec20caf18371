// arena.cpp -- the song's private heap: zero-filled blocks handed out in order and released
// together when the song goes, so nothing of a song is ever freed one by one.
#include <cstdlib>
#include <new>

#include "player/module.h"

namespace {

// Chunks grow with the song: the first is small, each next one doubles what the arena holds,
// up to the largest chunk size, so a small song takes little.
constexpr std::size_t FirstChunkBytes = 16u << 10;
constexpr std::size_t ChunkBytes = 1u << 20;
constexpr std::size_t Alignment = 16;

struct Chunk {
    Chunk* next;
    std::size_t size;
    std::size_t used;
};

struct ArenaState {
    bool exists;
    Chunk* chunks;
    std::size_t reserved; // bytes of every chunk, headers included
};
ArenaState Arena;

std::size_t RoundUp(std::size_t n) { return (n + Alignment - 1) & ~(Alignment - 1); }

constexpr std::size_t HeaderBytes = (sizeof(Chunk) + Alignment - 1) & ~(Alignment - 1);

std::size_t NextChunkBytes()
{
    std::size_t size = Arena.reserved < FirstChunkBytes ? FirstChunkBytes : Arena.reserved;
    return size < ChunkBytes ? size : ChunkBytes;
}

} // namespace

void ArenaCreate()
{
    ArenaRelease();
    Arena.exists = true;
}

bool ArenaExists() { return Arena.exists; }

std::size_t ArenaReserved() { return Arena.reserved; }

void* ArenaAlloc(std::size_t bytes)
{
    if (!Arena.exists) return nullptr;
    bytes = RoundUp(bytes == 0 ? 1 : bytes);
    Chunk* c = Arena.chunks;
    if (!c || c->size - c->used < bytes) {
        // A large request gets a chunk of its own, so a chunk's tail is never wasted on it.
        std::size_t chunk = NextChunkBytes();
        bool own = bytes > chunk / 4;
        std::size_t size = own ? bytes : chunk;
        void* raw = std::calloc(1, HeaderBytes + size);
        if (!raw) return nullptr;
        Arena.reserved += HeaderBytes + size;
        Chunk* fresh = static_cast<Chunk*>(raw);
        fresh->size = size;
        fresh->used = 0;
        if (own && c) {
            // keep filling the current chunk afterwards: link the big one behind it
            fresh->next = c->next;
            c->next = fresh;
            fresh->used = bytes;
            return reinterpret_cast<char*>(fresh) + HeaderBytes;
        }
        fresh->next = c;
        Arena.chunks = fresh;
        c = fresh;
    }
    void* p = reinterpret_cast<char*>(c) + HeaderBytes + c->used;
    c->used += bytes;
    return p;
}

void ArenaRelease()
{
    Chunk* c = Arena.chunks;
    while (c) {
        Chunk* next = c->next;
        std::free(c);
        c = next;
    }
    Arena.chunks = nullptr;
    Arena.exists = false;
    Arena.reserved = 0;
}
