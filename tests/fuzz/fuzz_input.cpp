// fuzz_input.cpp -- loading the fuzzer's bytes as a song for the fuzz targets: from memory, or
// written to a scratch file of this process and read back through the file source and its cache.
#include "tests/fuzz/fuzz_input.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/resources.h"
#include "player/song.h"

// The player finds built-in modules through these; the fuzz targets have none.
bool FindResource(const char*, const std::uint8_t**, std::size_t*) { return false; }
bool FindResourceById(int, const std::uint8_t**, std::size_t*) { return false; }

bool LoadFuzzInput(const std::uint8_t* data, std::size_t size, bool fromFile, bool playOnce)
{
    Shared.masterVolume.store(32768);
    Shared.paused.store(0);
    Shared.playOnce.store(playOnce ? 1 : 0);
    RewindRing();
    if (!fromFile) return LoadSong(data, static_cast<std::uint32_t>(size), SourceMemory);
    static const std::string path = "/tmp/fuzz_module_" + std::to_string(getpid()) + ".xm";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool written = std::fwrite(data, 1, size, f) == size;
    written = std::fclose(f) == 0 && written;
    bool loaded = written && LoadSong(path.c_str(), 0, SourceFile);
    std::remove(path.c_str());
    return loaded;
}
