// output.cpp -- checked output files for the tools: a temporary name beside the wanted one,
// every write checked, renamed into place when complete, removed when not, also when a signal
// ends the tool
#include "tools/shared/output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/program.h"
#include "platform/waveout.h"

constexpr std::size_t MaxName = 255;  // the longest name of a file in a folder
constexpr std::size_t MaxPath = 4095; // the longest path kept for the signal handler

#ifdef _WIN32
#include "platform/win32/system.h"
// Windows opens files as text unless told otherwise (every 0x0A written would become CR LF),
// has no close-on-exec flag, names the full path of a file with _fullpath, and renames onto an
// existing file only when asked to replace it. Its only signals that end a tool are SIGINT and
// SIGTERM, and its files have no inode numbers: a file is known by its full path.
constexpr int CreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_BINARY;
static char* RealPath(const char* path) { return _fullpath(nullptr, path, 0); }
static int RenameOver(const char* from, const char* to)
{
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) ? 0 : (errno = EACCES, -1);
}
static std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }
static const int EndSignals[] = {SIGINT, SIGTERM};
#else
constexpr int CreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
static char* RealPath(const char* path) { return realpath(path, nullptr); }
static int RenameOver(const char* from, const char* to) { return std::rename(from, to); }
static std::size_t LastSeparator(const std::string& path) { return path.rfind('/'); }
static const int EndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
#endif

// ---------------------------------------------------------------------------------------------
// State

// The temporary files being written, for the signal handler: fixed slots of plain characters,
// a slot in use once its first character is set. Set and cleared by the main thread only.
constexpr int MaxTemporaries = 8;
static struct {
    const char* tool = "tool";
    char temporary[MaxTemporaries][MaxPath + 1] = {};
} Tool;

// ---------------------------------------------------------------------------------------------
// Helpers

static bool Fail(Output& out, int error)
{
    if (out.error == 0) out.error = error ? error : EIO;
    return false;
}

static void Remember(const std::string& temporary)
{
    if (temporary.size() > MaxPath) return;
    for (auto& slot : Tool.temporary) {
        if (slot[0]) continue;
        std::memcpy(slot + 1, temporary.c_str() + 1, temporary.size());
        slot[0] = temporary[0]; // in use from here on, with the whole name in place
        return;
    }
}

static void Forget(const std::string& temporary)
{
    for (auto& slot : Tool.temporary)
        if (slot[0] && temporary == slot) slot[0] = 0;
}

// Only calls that are safe inside a signal handler.
static void OnEndSignal(int sig)
{
    for (auto& slot : Tool.temporary)
        if (slot[0]) unlink(slot);
    const char* name = sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGPIPE";
#ifndef _WIN32
    if (sig == SIGHUP) name = "SIGHUP";
#endif
    char line[160];
    std::size_t n = 0;
    for (const char* part : {Tool.tool, ": ended by ", name, "\n"})
        for (const char* c = part; *c && n < sizeof line; c++)
            line[n++] = *c;
    ssize_t written = write(STDERR_FILENO, line, static_cast<unsigned>(n)); // n < 160
    (void)written;
    _exit(128 + sig);
}

// The file a path names, as an absolute path with every link followed: for a name not there
// yet, its folder's real path and the name; a link that points nowhere, the path it points to.
static std::string ResolvedPath(const std::string& path, int depth = 0)
{
    if (char* real = RealPath(path.c_str())) {
        std::string resolved = real;
        std::free(real);
        return resolved;
    }
#ifdef _WIN32
    (void)depth;
    return path;
#else
    std::size_t slash = LastSeparator(path);
    std::string folder = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st;
    if (depth < 40 && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::vector<char> target(static_cast<std::size_t>(st.st_size) + MaxPath + 1);
        ssize_t n = readlink(path.c_str(), target.data(), target.size() - 1);
        if (n > 0) {
            std::string to(target.data(), static_cast<std::size_t>(n));
            return ResolvedPath(to[0] == '/' ? to : folder + "/" + to, depth + 1);
        }
    }
    char* real = RealPath(folder.c_str());
    if (!real) return path;
    std::string resolved = real;
    std::free(real);
    return (resolved == "/" ? "" : resolved) + "/" + name;
#endif
}

// What a path names for the clash check: the file's device and inode where it is there, or its
// resolved path where it is not; false for something that is not a file (a device, a pipe).
struct FileKey {
    bool there = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;
};

static bool KeyOf(const char* path, FileKey* key)
{
    struct stat st;
    bool there = stat(path, &st) == 0;
    if (there && !S_ISREG(st.st_mode)) return false;
#ifdef _WIN32
    *key = {false, 0, 0, ResolvedPath(path)};
    for (char& c : key->path)
        c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
#else
    if (there)
        *key = {true, st.st_dev, st.st_ino, {}};
    else
        *key = {false, 0, 0, ResolvedPath(path)};
#endif
    return true;
}

static bool SameFile(const FileKey& a, const FileKey& b)
{
    if (a.there != b.there) return false;
    return a.there ? a.device == b.device && a.inode == b.inode : a.path == b.path;
}

// ---------------------------------------------------------------------------------------------
// Operations

unsigned StartTool(const char* tool)
{
    Tool.tool = tool;
    unsigned closed = KeepStandardDescriptors();
#ifndef _WIN32
    signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : EndSignals)
        sigaddset(&action.sa_mask, sig);
    // What the tool was started with is read once: a later call puts back what libraries
    // started since have changed (a sound library blocks SIGPIPE in the calling thread).
    static bool started = false;
    static bool ignored[std::size(EndSignals)] = {};
    sigset_t unblock;
    sigemptyset(&unblock);
    for (std::size_t i = 0; i < std::size(EndSignals); i++) {
        struct sigaction was {};
        if (!started && sigaction(EndSignals[i], nullptr, &was) == 0)
            ignored[i] = was.sa_handler == SIG_IGN;
        if (ignored[i]) continue;
        sigaction(EndSignals[i], &action, nullptr);
        sigaddset(&unblock, EndSignals[i]);
    }
    if (started) sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    started = true;
#else
    for (int sig : EndSignals)
        signal(sig, OnEndSignal);
#endif
    return closed;
}

void RefuseClashes(const char* tool, const std::vector<const char*>& inputs,
                   const std::vector<const char*>& outputs)
{
    for (std::size_t i = 0; i < outputs.size(); i++) {
        FileKey out;
        if (!KeyOf(outputs[i], &out)) continue;
        auto clash = [&](const char* other, const char* what) {
            FileKey key;
            if (!KeyOf(other, &key) || !SameFile(out, key)) return;
            std::fprintf(stderr, "%s: %s is the same file as %s %s: refused\n", tool, outputs[i],
                         what, other);
            std::exit(2);
        };
        for (const char* in : inputs)
            clash(in, "the input");
        for (std::size_t k = 0; k < i; k++)
            clash(outputs[k], "the output");
    }
}

bool OpenOutput(Output& out, const char* path)
{
    out = Output{};
    out.path = path;
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return Fail(out, EISDIR);
        out.file = std::fopen(path, "wb");
        if (!out.file) return Fail(out, errno);
        out.stream = lseek(fileno(out.file), 0, SEEK_CUR) < 0;
        return true;
    }
    // Beside the file a link points to (also one not there yet), so that the rename replaces
    // the file, not the link.
    std::string target = ResolvedPath(path);
    std::size_t slash = LastSeparator(target);
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // ".NAME.PID.N.part", the name cut short where the whole would be longer than a name
        // may be
        std::string tail = ".";
        tail += std::to_string(getpid());
        tail += '.';
        tail += std::to_string(attempt);
        tail += ".part";
        std::size_t room = MaxName - 1 - tail.size();
        std::string temporary = folder;
        temporary += '.';
        temporary.append(name, 0, room);
        temporary += tail;
        int fd = open(temporary.c_str(), CreateFlags, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return Fail(out, errno);
        Remember(temporary);
        out.file = fdopen(fd, "wb");
        if (!out.file) {
            int error = errno;
            close(fd);
            unlink(temporary.c_str());
            Forget(temporary);
            return Fail(out, error);
        }
        out.temporary = temporary;
        out.destination = target;
        return true;
    }
    return Fail(out, EEXIST);
}

bool WriteOutput(Output& out, const void* data, std::size_t bytes)
{
    if (!out.file || out.error) return false;
    if (bytes > 0 && std::fwrite(data, 1, bytes, out.file) != bytes) return Fail(out, errno);
    out.written += bytes;
    return true;
}

bool WriteOutputWavHeader(Output& out, std::uint64_t frames)
{
    if (!out.file || out.error) return false;
    std::uint8_t header[WaveFileHeaderBytes];
    if (out.stream) {
        // Written once, before the samples: the sizes are not known yet, and stay open, so a
        // stream has no 4 GB bound.
        if (out.written > 0) return true;
        MakeWaveFileHeader(0, header);
        std::memset(header + 4, 0xFF, 4);
        std::memset(header + 40, 0xFF, 4);
        return WriteOutput(out, header, sizeof header);
    }
    if (frames > (UINT32_MAX - 36) / 4) return Fail(out, EFBIG);
    MakeWaveFileHeader(static_cast<std::uint32_t>(frames), header);
    long at = std::ftell(out.file);
    if (at < 0 || std::fseek(out.file, 0, SEEK_SET) != 0) return Fail(out, errno);
    if (!WriteOutput(out, header, sizeof header)) return false;
    if (at > 0 && std::fseek(out.file, at, SEEK_SET) != 0) return Fail(out, errno);
    return true;
}

bool CloseOutput(Output& out)
{
    if (!out.file) return Fail(out, out.error);
    if (std::fflush(out.file) != 0) Fail(out, errno);
    if (std::ferror(out.file)) Fail(out, EIO);
    if (std::fclose(out.file) != 0) Fail(out, errno);
    out.file = nullptr;
    if (out.error) AbandonOutput(out);
    return out.error == 0;
}

bool PlaceOutput(Output& out)
{
    if (out.error == 0 && !out.temporary.empty() &&
        RenameOver(out.temporary.c_str(), out.destination.c_str()) != 0)
        Fail(out, errno);
    if (out.error) AbandonOutput(out);
    Forget(out.temporary);
    out.temporary.clear();
    return out.error == 0;
}

bool FinishOutput(Output& out) { return CloseOutput(out) && PlaceOutput(out); }

void AbandonOutput(Output& out)
{
    if (out.file) std::fclose(out.file);
    out.file = nullptr;
    if (!out.temporary.empty()) unlink(out.temporary.c_str());
    Forget(out.temporary);
    out.temporary.clear();
}

void ReportOutputError(const char* tool, const Output& out)
{
    std::fprintf(stderr, "%s: cannot write %s: %s\n", tool, out.path.c_str(),
                 std::strerror(out.error ? out.error : EIO));
}

bool WriteWholeFile(const char* path, const void* data, std::size_t bytes, int* error)
{
    Output out;
    bool ok = OpenOutput(out, path) && WriteOutput(out, data, bytes);
    ok = FinishOutput(out) && ok;
    if (!ok && error) *error = out.error;
    return ok;
}

bool FinishStdout(const char* tool, int error)
{
    if (std::fflush(stdout) != 0 && !error) error = errno;
    if (!error && std::ferror(stdout)) error = EIO;
    if (!error) return true;
    std::fprintf(stderr, "%s: cannot write the standard output: %s\n", tool, std::strerror(error));
    return false;
}
