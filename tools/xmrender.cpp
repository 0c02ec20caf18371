// xmrender.cpp -- renders an XM module to a 48000 Hz 16-bit stereo WAV file through the code
// path the game plays it with (file source, loader, MixBlock), optionally with a per-tick
// state trace.
//   xmrender IN.xm OUT.wav [--seconds S] [--trace PATH]
// Without --seconds the song plays once to its end, 20 minutes at most.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/platform.h"
#include "player/loadfailure.h"
#include "player/song.h"
#include "player/trace.h"
#include "tools/shared/number.h"
#include "tools/shared/output.h"

namespace {

constexpr double MaxSeconds = 20 * 60;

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
            seconds = NumberArgument("xmrender", "--seconds", argv[++i], 0, MaxSeconds);
        else if (std::strcmp(argv[i], "--trace") == 0 && i + 1 < argc)
            tracePath = argv[++i];
        else
            return Usage();
    }
    bool once = seconds < 0;
    if (once) seconds = MaxSeconds;
    std::uint64_t wanted = static_cast<std::uint64_t>(seconds * 48000.0 + 0.5);

    Shared.playOnce.store(once ? 1 : 0);
    Shared.paused.store(0);
    Shared.masterVolume.store(32768);
    BlockIndex = 0;
    if (!LoadSong(in, 0, SourceFile)) {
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
    if (!OpenOutput(out, outPath) || !WriteOutputWavHeader(out, 0)) {
        ReportOutputError("xmrender", out);
        SetTraceFile(nullptr);
        AbandonOutput(out);
        AbandonOutput(trace);
        return 1;
    }

    std::clock_t start = std::clock();
    std::uint64_t frames = 0;
    while (frames < wanted) {
        int block = BlockIndex;
        bool going = MixBlock();
        std::uint64_t n = static_cast<std::uint64_t>(going ? BlockFrames : BlockFramesMixed());
        if (n > wanted - frames) n = wanted - frames;
        if (!WriteOutput(out, OutputRing + 2 * BlockFrames * block, 4 * n)) break;
        frames += n;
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
    std::printf("%llu frames rendered, %.1f seconds of audio per second of CPU\n",
                static_cast<unsigned long long>(frames), cpu > 0 ? audio / cpu : 0.0);
    return FinishStdout("xmrender") ? 0 : 1;
}
