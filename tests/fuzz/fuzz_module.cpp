// fuzz_module.cpp -- libFuzzer target: loads a module from memory and renders some blocks of
// it, looking for crashes, out-of-bounds access, undefined behaviour and hangs in the player.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "player/song.h"

// The player finds built-in modules through these; the fuzzer has none.
bool FindResource(const char*, const std::uint8_t**, std::size_t*) { return false; }
bool FindResourceById(int, const std::uint8_t**, std::size_t*) { return false; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20)) return 0;
    Shared.masterVolume.store(32768);
    Shared.paused.store(0);
    // The first byte picks play-once, so the end-of-song path is exercised too.
    Shared.playOnce.store(size > 0 && (data[0] & 1) ? 1 : 0);
    RewindRing();
    // The second bit reads the module through the file source and its cache instead.
    bool loaded;
    if (size > 0 && (data[0] & 2)) {
        static const std::string path = "/tmp/fuzz_module_" + std::to_string(getpid()) + ".xm";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 0;
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        loaded = LoadSong(path.c_str(), 0, SourceFile);
        std::remove(path.c_str());
    } else {
        loaded = LoadSong(data, static_cast<std::uint32_t>(size), SourceMemory);
    }
    if (loaded) {
        for (int i = 0; i < 24; ++i)
            if (!MixBlock()) break;
    }
    ReleaseSong();
    return 0;
}
