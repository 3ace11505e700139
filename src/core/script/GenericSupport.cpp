#include "script/GenericSupport.h"

#include "platform/FileDescriptor.h"
#include "platform/FileServices.h"
#include "platform/ReplacingFile.h"
#include "platform/TextFileUTF8.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

int32_t ScriptToInt(double x)
{
    if (std::isnan(x)) return 0;
    constexpr double kLimit = 2000000000.0;
    if (x > kLimit) x = kLimit;
    if (x < -kLimit) x = -kLimit;
    return static_cast<int32_t>(x);
}

int32_t ScriptClampRound(double x, int32_t lo, int32_t hi)
{
    if (std::isnan(x) || x < lo) x = lo;
    if (x > hi) x = hi;
    return static_cast<int32_t>(std::nearbyint(x));
}

namespace {

// X within the 32-bit range (NaN gives 0), so that no conversion is
// undefined.
double ScriptInt32Range(double x)
{
    if (std::isnan(x)) return 0.0;
    return std::clamp(x, static_cast<double>(std::numeric_limits<int32_t>::min()),
                      static_cast<double>(std::numeric_limits<int32_t>::max()));
}

} // namespace

int32_t ScriptTruncInt32(double x)
{
    return static_cast<int32_t>(ScriptInt32Range(x));
}

int32_t ScriptRoundInt32(double x)
{
    return static_cast<int32_t>(std::nearbyint(ScriptInt32Range(x)));
}

int32_t ScriptTextLineCount(std::u16string_view text)
{
    int32_t lines = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        ++lines;
    }
    return lines;
}

namespace {

bool WriteAllBytes(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The encoding the mark of a regular file names; UTF-8 for anything else.
platform::TTextEncoding ScriptFileEncoding(const std::string& path)
{
    const platform::TFd fd(platform::OpenRegularFileForReading(path));
    char head[4] = {};
    const int64_t got = fd.Get() < 0 ? -1 : platform::ReadAt(fd.Get(), head, sizeof head, 0);
    if (got <= 0) return platform::TTextEncoding::Utf8;
    return platform::TextEncodingOf(std::string_view(head, static_cast<size_t>(got)));
}

std::optional<std::string> ReadScriptFileText(const std::string& path, bool wholeOnly)
{
    // Only regular files are read: a pipe or device named like a text file
    // cannot hang the script.
    const platform::TFd fd(platform::OpenRegularFileForReading(path));
    struct stat info = {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0) return std::nullopt;
    if (wholeOnly && static_cast<uint64_t>(info.st_size) > kMaxScriptFileBytes) return std::nullopt;
    std::string bytes(std::min<uint64_t>(static_cast<uint64_t>(info.st_size), kMaxScriptFileBytes), '\0');
    const int64_t got = platform::ReadAt(fd.Get(), bytes.data(), static_cast<int64_t>(bytes.size()), 0);
    if (got < 0) return std::nullopt;
    bytes.resize(static_cast<size_t>(got));
    return platform::DecodeTextBytes(bytes);
}

} // namespace

std::optional<std::string> ReadScriptTextFile(const std::string& path)
{
    return ReadScriptFileText(path, false);
}

std::optional<std::string> ReadWholeScriptTextFile(const std::string& path)
{
    return ReadScriptFileText(path, true);
}

bool ScriptFileEncodingRefused(const std::string& path)
{
    return ScriptFileEncoding(path) == platform::TTextEncoding::Utf32;
}

bool WriteScriptTextFile(const std::string& path, std::string_view text)
{
    platform::TReplacingFile out(path);
    return out.Open() && out.Write(text) && out.Commit(false);
}

bool AppendScriptTextFile(const std::string& path, std::string_view text)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0) return WriteScriptTextFile(path, text);
    if (text.empty()) return true;
    // In place: only the file's mark is read back, so its size does not
    // matter. The text goes on in the encoding the mark names, where UTF-8
    // bytes after UTF-16 would read back as other characters.
    const std::string bytes = platform::EncodeTextBytes(text, ScriptFileEncoding(path));
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    const bool written = WriteAllBytes(fd, bytes);
    // A failed close is data that did not reach the disk.
    return ::close(fd) == 0 && written;
}

std::string ScriptPath(std::string_view path)
{
    std::string result(path);
    for (char& c : result)
        if (c == '\\') c = '/';
    return result;
}

} // namespace ov
