// source.cpp -- where a module's bytes come from: an image in memory, a resource built into the
// executable, or a file read through an 8192-byte cache.
#include <cstdio>
#include <cstring>

#include "platform/resources.h"
#include "player/module.h"
#include "player/song.h"

namespace {

constexpr std::uint32_t CacheBytes = 8192;

struct SourceState {
    int kind;
    const std::uint8_t* base;
    std::uint64_t length; // bounds the seeks
    std::uint64_t position;
    std::FILE* file;
    std::uint64_t fileSize; // what the file can deliver, for bounding allocations
    std::uint8_t cache[CacheBytes];
    std::uint64_t cacheOffset;
    std::uint32_t cacheFill; // bytes valid in the cache (0: holds nothing)
    bool failed;             // a read of the file failed
};
SourceState Source;

void MemoryRead(std::uint8_t* dst, std::uint32_t count)
{
    if (Source.position >= Source.length) return;
    std::uint64_t n = Source.length - Source.position;
    if (n > count) n = count;
    std::memcpy(dst, Source.base + Source.position, n);
    Source.position += count; // the position moves on by count even when fewer were copied
}

void FileFetch(std::uint64_t offset, std::uint8_t* dst, std::uint32_t count)
{
    // A seek beyond the end or a short read simply leaves the rest as it was.
    if (std::fseek(Source.file, static_cast<long>(offset), SEEK_SET) != 0) return;
    if (std::fread(dst, 1, count, Source.file) < count && std::ferror(Source.file))
        Source.failed = true;
}

void FileRead(std::uint8_t* dst, std::uint32_t count)
{
    std::uint64_t pos = Source.position;
    std::uint64_t end = pos + count;
    bool copied = false;
    while (pos < end) {
        if (Source.cacheFill && pos >= Source.cacheOffset &&
            pos < Source.cacheOffset + CacheBytes) {
            std::uint64_t n = Source.cacheOffset + CacheBytes - pos;
            if (n > end - pos) n = end - pos;
            // only what the file really held counts as delivered
            std::uint64_t valid = Source.cacheOffset + Source.cacheFill;
            if (pos < valid) {
                std::uint64_t v = valid - pos < n ? valid - pos : n;
                std::memcpy(dst + (pos - Source.position),
                            Source.cache + (pos - Source.cacheOffset), v);
                copied = true;
            }
            pos += n;
            continue;
        }
        // the whole 8192-byte blocks of the rest go straight to the destination
        std::uint64_t directEnd = end & ~std::uint64_t(CacheBytes - 1);
        if (pos % CacheBytes == 0 && directEnd > pos) {
            if (pos < Source.fileSize) {
                FileFetch(pos, dst + (pos - Source.position),
                          static_cast<std::uint32_t>(directEnd - pos));
                copied = true;
            }
            pos = directEnd;
            continue;
        }
        Source.cacheOffset = pos & ~std::uint64_t(CacheBytes - 1);
        std::memset(Source.cache, 0, CacheBytes);
        Source.cacheFill = 0;
        if (Source.cacheOffset < Source.fileSize) {
            FileFetch(Source.cacheOffset, Source.cache, CacheBytes);
            std::uint64_t fill = Source.fileSize - Source.cacheOffset;
            Source.cacheFill = static_cast<std::uint32_t>(fill < CacheBytes ? fill : CacheBytes);
        } else {
            break; // nothing lies there
        }
    }
    if (copied) Source.position += count;
}

// The file's size, or false when it cannot be sought and read (a pipe, a folder).
bool MeasureFile(std::FILE* file, std::uint64_t& size)
{
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    long n = std::ftell(file);
    if (n < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
    size = static_cast<std::uint64_t>(n);
    std::uint8_t first;
    return std::fread(&first, 1, 1, file) == 1 || !std::ferror(file);
}

bool CannotOpen() { return FailLoad(LoadFailure::CannotOpen, nullptr); }

} // namespace

bool SourceOpen(const void* source, std::uint32_t size, int kind)
{
    SourceClose();
    FailLoad(LoadFailure::None, nullptr);
    Source.kind = kind;
    Source.position = 0;
    Source.cacheFill = 0;
    Source.cacheOffset = 0;
    switch (kind) {
    case SourceMemory:
        if (!source) return CannotOpen();
        Source.base = static_cast<const std::uint8_t*>(source);
        Source.length = size;
        return true;
    case SourceResource: {
        const std::uint8_t* data = nullptr;
        std::size_t bytes = 0;
        std::uintptr_t id = reinterpret_cast<std::uintptr_t>(source);
        bool found = id < 65536 ? FindResourceById(static_cast<int>(id), &data, &bytes)
                                : FindResource(static_cast<const char*>(source), &data, &bytes);
        if (!found) return CannotOpen();
        Source.base = data;
        Source.length = bytes;
        return true;
    }
    case SourceFile: {
        if (!source) return CannotOpen();
        Source.file = std::fopen(static_cast<const char*>(source), "rb");
        if (!Source.file) return CannotOpen();
        if (!MeasureFile(Source.file, Source.fileSize)) {
            SourceClose();
            return FailLoad(LoadFailure::CannotRead, "not a file that can be sought and read");
        }
        Source.length = 0xFFFFFFFFu;
        return true;
    }
    default: return CannotOpen();
    }
}

void SourceRead(void* destination, std::uint32_t count)
{
    if (count == 0) return;
    if (Source.kind == SourceFile) {
        if (Source.file) FileRead(static_cast<std::uint8_t*>(destination), count);
    } else if (Source.base) {
        MemoryRead(static_cast<std::uint8_t*>(destination), count);
    }
}

void SourceSeek(std::int64_t offset, SeekMode mode)
{
    std::int64_t target =
        mode == SeekAbsolute ? offset : static_cast<std::int64_t>(Source.position) + offset;
    if (target >= 0 && static_cast<std::uint64_t>(target) <= Source.length)
        Source.position = static_cast<std::uint64_t>(target);
}

std::uint64_t SourcePosition() { return Source.position; }

std::uint64_t SourceRemaining()
{
    std::uint64_t end = Source.kind == SourceFile ? Source.fileSize : Source.length;
    return Source.position < end ? end - Source.position : 0;
}

void SourceClose()
{
    if (Source.file) std::fclose(Source.file);
    Source.file = nullptr;
    Source.base = nullptr;
    Source.length = 0;
    Source.fileSize = 0;
    Source.position = 0;
    Source.cacheFill = 0;
    Source.failed = false;
}

bool SourceFailed() { return Source.failed; }
