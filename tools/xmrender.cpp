// xmrender.cpp -- renders an XM module to a 48000 Hz 16-bit stereo WAV file through the code
// path the game plays it with (the module read into memory, loader, MixBlock), optionally
// with a per-tick state trace.
//   xmrender IN.xm OUT.wav [--seconds S] [--trace PATH]
// Without --seconds the song plays once to its end, 20 minutes at most.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/platform.h"
#include "player/song.h"
#include "player/trace.h"

namespace {

constexpr double MaxSeconds = 20 * 60;

void WriteWavHeader(std::FILE* f, std::uint32_t frames)
{
    std::uint8_t header[WaveFileHeaderBytes];
    MakeWaveFileHeader(frames, header);
    std::fwrite(header, 1, sizeof header, f);
}

int Usage()
{
    std::fprintf(stderr, "usage: xmrender IN.xm OUT.wav [--seconds S] [--trace PATH]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return Usage();
    const char* in = argv[1];
    const char* outPath = argv[2];
    double seconds = -1;
    const char* tracePath = nullptr;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--trace") == 0 && i + 1 < argc)
            tracePath = argv[++i];
        else
            return Usage();
    }
    bool once = seconds < 0;
    if (once || seconds > MaxSeconds) seconds = MaxSeconds;
    std::uint64_t wanted = static_cast<std::uint64_t>(seconds * 48000.0 + 0.5);

    std::FILE* trace = nullptr;
    if (tracePath) {
        trace = std::fopen(tracePath, "w");
        if (!trace) {
            std::fprintf(stderr, "xmrender: cannot write %s\n", tracePath);
            return 1;
        }
        SetTraceFile(trace);
    }
    Shared.playOnce.store(once ? 1 : 0);
    Shared.paused.store(0);
    Shared.masterVolume.store(32768);
    RewindRing();
    // The module is read in one go and loaded from memory: the same bytes as the file source.
    std::vector<std::uint8_t> image;
    if (std::FILE* f = std::fopen(in, "rb")) {
        std::uint8_t chunk[1 << 16];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            image.insert(image.end(), chunk, chunk + n);
        std::fclose(f);
    }
    if (image.empty() || image.size() > 0xFFFFFFFFu ||
        !LoadSong(image.data(), static_cast<std::uint32_t>(image.size()), SourceMemory)) {
        std::fprintf(stderr, "xmrender: %s is not a module the player can load\n", in);
        return 1;
    }
    std::FILE* out = std::fopen(outPath, "wb");
    if (!out) {
        std::fprintf(stderr, "xmrender: cannot write %s\n", outPath);
        return 1;
    }
    // Written straight from the ring, a whole turn of it at a time.
    std::setvbuf(out, nullptr, _IONBF, 0);
    WriteWavHeader(out, 0);

    std::clock_t start = std::clock();
    std::uint64_t frames = 0;
    std::uint64_t pending = 0; // frames rendered since the last write, ending at this block
    while (frames < wanted) {
        int block = NextRingBlock();
        bool going = MixBlock();
        std::uint64_t n = static_cast<std::uint64_t>(going ? BlockFrames : BlockFramesMixed());
        if (n > wanted - frames) n = wanted - frames;
        pending += n;
        frames += n;
        bool last = !going || frames >= wanted;
        if (block == RingBlocks - 1 || last || n < BlockFrames) {
            std::size_t from = static_cast<std::size_t>(BlockFrames) * block + n - pending;
            std::fwrite(OutputRing() + 2 * from, 4, pending, out);
            pending = 0;
        }
        if (!going) break;
    }
    double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    ReleaseSong();
    if (trace) {
        SetTraceFile(nullptr);
        std::fclose(trace);
    }
    std::fseek(out, 0, SEEK_SET);
    WriteWavHeader(out, static_cast<std::uint32_t>(frames));
    std::fclose(out);
    double audio = static_cast<double>(frames) / 48000.0;
    std::printf("%llu frames rendered, %.1f seconds of audio per second of CPU\n",
                static_cast<unsigned long long>(frames), cpu > 0 ? audio / cpu : 0.0);
    return 0;
}
