// output.cpp -- checked output files for the tools: a temporary name beside the wanted one,
// every write checked, renamed into place when complete, removed when not
#include "tools/shared/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/waveout.h"

#ifdef _WIN32
#include "platform/win32/system.h"
// Windows opens files as text unless told otherwise (every 0x0A written would become CR LF),
// has no close-on-exec flag, names the full path of a file with _fullpath, and renames onto an
// existing file only when asked to replace it.
constexpr int CreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_BINARY;
static char* RealPath(const char* path) { return _fullpath(nullptr, path, 0); }
static int RenameOver(const char* from, const char* to)
{
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) ? 0 : (errno = EACCES, -1);
}
static std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }
#else
constexpr int CreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
static char* RealPath(const char* path) { return realpath(path, nullptr); }
static int RenameOver(const char* from, const char* to) { return std::rename(from, to); }
static std::size_t LastSeparator(const std::string& path) { return path.rfind('/'); }
#endif

static bool Fail(Output& out, int error)
{
    if (out.error == 0) out.error = error ? error : EIO;
    return false;
}

bool OpenOutput(Output& out, const char* path)
{
    out = Output{};
    out.path = path;
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return Fail(out, EISDIR);
        out.file = std::fopen(path, "wb");
        return out.file ? true : Fail(out, errno);
    }
    // Beside the file a link points to, so that the rename replaces the file, not the link.
    std::string target = path;
    if (char* real = RealPath(path)) {
        target = real;
        std::free(real);
    }
    std::size_t slash = LastSeparator(target);
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = folder + "." + name + "." + std::to_string(getpid()) + "." +
                                std::to_string(attempt) + ".part";
        int fd = open(temporary.c_str(), CreateFlags, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return Fail(out, errno);
        out.file = fdopen(fd, "wb");
        if (!out.file) {
            int error = errno;
            close(fd);
            unlink(temporary.c_str());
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
    return true;
}

bool WriteOutputWavHeader(Output& out, std::uint64_t frames)
{
    if (!out.file || out.error) return false;
    if (frames > (UINT32_MAX - 36) / 4) return Fail(out, EFBIG);
    std::uint8_t header[WaveFileHeaderBytes];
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
    out.temporary.clear();
    return out.error == 0;
}

bool FinishOutput(Output& out) { return CloseOutput(out) && PlaceOutput(out); }

void AbandonOutput(Output& out)
{
    if (out.file) std::fclose(out.file);
    out.file = nullptr;
    if (!out.temporary.empty()) unlink(out.temporary.c_str());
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

bool FinishStdout(const char* tool)
{
    int error = 0;
    if (std::fflush(stdout) != 0) error = errno;
    if (!error && std::ferror(stdout)) error = EIO;
    if (!error) return true;
    std::fprintf(stderr, "%s: cannot write the standard output: %s\n", tool, std::strerror(error));
    return false;
}
