// xmrender.cpp -- renders an XM module to a 48000 Hz 16-bit stereo WAV file through the code
// path the game plays it with (the module read into memory, loader, MixBlock), optionally
// with a per-tick state trace.
//   xmrender IN.xm OUT.wav [--seconds S] [--trace PATH]
// Without --seconds the song plays once to its end, 20 minutes at most. A module is read up to
// 32 MB (modules are a few MB at most); OUT.wav may be a pipe (a header whose sizes are left
// open). The figures of the run go to standard error.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "player/loadfailure.h"
#include "player/song.h"
#include "player/trace.h"
#include "tools/shared/number.h"
#include "tools/shared/output.h"

namespace {

constexpr double MaxSeconds = 20 * 60;
constexpr std::size_t MaxModuleBytes = 32u << 20;

int Usage()
{
    std::fprintf(stderr, "usage: xmrender IN.xm OUT.wav [--seconds S] [--trace PATH]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    StartTool("xmrender");
    if (argc < 3) return Usage();
    const char* in = argv[1];
    const char* outPath = argv[2];
    double seconds = -1;
    const char* tracePath = nullptr;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = NumberArgument("xmrender", "--seconds", argv[++i], 0, MaxSeconds);
        else if (std::strcmp(argv[i], "--trace") == 0 && i + 1 < argc)
            tracePath = argv[++i];
        else
            return Usage();
    }
    std::vector<const char*> outputs = {outPath};
    if (tracePath) outputs.push_back(tracePath);
    RefuseClashes("xmrender", {in}, outputs);
    bool once = seconds < 0;
    if (once) seconds = MaxSeconds;
    std::uint64_t wanted = static_cast<std::uint64_t>(seconds * 48000.0 + 0.5);

    Shared.playOnce.store(once ? 1 : 0);
    Shared.paused.store(0);
    Shared.masterVolume.store(32768);
    RewindRing();
    // The module is read in one go and loaded from memory: the same bytes as the file source.
    std::vector<std::uint8_t> image;
    std::FILE* f = std::fopen(in, "rb");
    if (!f) {
        std::fprintf(stderr, "xmrender: cannot load %s: cannot open: %s\n", in,
                     std::strerror(errno));
        return 1;
    }
    std::uint8_t chunk[1 << 16];
    for (std::size_t n;
         image.size() <= MaxModuleBytes && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        image.insert(image.end(), chunk, chunk + n);
    int readError = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (readError) {
        std::fprintf(stderr, "xmrender: cannot load %s: cannot read: %s\n", in,
                     std::strerror(readError));
        return 1;
    }
    if (image.size() > MaxModuleBytes) {
        std::fprintf(stderr, "xmrender: cannot load %s: not a module: longer than 32 MB\n", in);
        return 1;
    }
    if (image.empty()) {
        std::fprintf(stderr, "xmrender: cannot load %s: the file is empty\n", in);
        return 1;
    }
    if (!LoadSong(image.data(), static_cast<std::uint32_t>(image.size()), SourceMemory)) {
        std::fprintf(stderr, "xmrender: cannot load %s: %s\n", in, LastLoadFailureText());
        return 1;
    }
    // Both outputs are made under temporary names: a failed run leaves neither behind.
    Output out, trace;
    if (tracePath) {
        if (!OpenOutput(trace, tracePath)) {
            ReportOutputError("xmrender", trace);
            return 1;
        }
        SetTraceFile(trace.file);
    }
    bool opened = OpenOutput(out, outPath);
    // Written straight from the ring, a whole turn of it at a time.
    if (opened) std::setvbuf(out.file, nullptr, _IONBF, 0);
    if (!opened || !WriteOutputWavHeader(out, 0)) {
        ReportOutputError("xmrender", out);
        SetTraceFile(nullptr);
        AbandonOutput(out);
        AbandonOutput(trace);
        return 1;
    }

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
        if (block == RingBlocks - 1 || last) {
            std::size_t from = static_cast<std::size_t>(BlockFrames) * block + n - pending;
            if (!WriteOutput(out, OutputRing() + 2 * from, 4 * pending)) break;
            pending = 0;
        }
        if (!going) break;
    }
    double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    ReleaseSong();
    SetTraceFile(nullptr);
    WriteOutputWavHeader(out, frames);
    // The two files are placed only when both were written.
    Output* failed = !CloseOutput(out) ? &out : tracePath && !CloseOutput(trace) ? &trace : nullptr;
    if (!failed && !(PlaceOutput(out) && (!tracePath || PlaceOutput(trace))))
        failed = out.error ? &out : &trace;
    if (failed) {
        ReportOutputError("xmrender", *failed);
        AbandonOutput(out);
        AbandonOutput(trace);
        return 1;
    }
    double audio = static_cast<double>(frames) / 48000.0;
    std::fprintf(stderr, "%llu frames rendered, %.1f seconds of audio per second of CPU\n",
                 static_cast<unsigned long long>(frames), cpu > 0 ? audio / cpu : 0.0);
    return 0;
}
