#include "script/GenericSupport.h"

#include "base/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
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

class TScriptFd
{
public:
    explicit TScriptFd(int fd) : fd_(fd) {}
    ~TScriptFd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    TScriptFd(const TScriptFd&) = delete;
    TScriptFd& operator=(const TScriptFd&) = delete;
    int Get() const { return fd_; }
    // Closes now, reporting a failed close (data that did not reach the disk).
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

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

std::string DecodeScriptBytes(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF")) return Utf8FromUtf8OrLatin1(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) return Utf8FromUtf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return Utf8FromUtf16(bytes.substr(2), true);
    return Utf8FromUtf8OrLatin1(bytes);
}

} // namespace

std::optional<std::string> ReadScriptTextFile(const std::string& path)
{
    // Non-blocking open: a pipe or device named like a text file cannot hang
    // the script; only regular files are read.
    TScriptFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) return std::nullopt;
    struct stat info = {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const uint64_t size = std::min<uint64_t>(static_cast<uint64_t>(info.st_size), kMaxScriptFileBytes);
    std::string bytes(size, '\0');
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return DecodeScriptBytes(bytes);
}

bool WriteScriptTextFile(const std::string& path, std::string_view text)
{
    const std::string temporary = path + ".ovtmp" + std::to_string(::getpid());
    TScriptFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.Get() < 0) return false;
    if (!WriteAllBytes(fd.Get(), text) || !fd.Close() || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool AppendScriptTextFile(const std::string& path, std::string_view text)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0) return WriteScriptTextFile(path, text);
    if (text.empty()) return true;
    // In place: the file is never read back, so its size does not matter.
    TScriptFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) return false;
    return WriteAllBytes(fd.Get(), text) && fd.Close();
}

std::string ScriptPath(std::string_view path)
{
    std::string result(path);
    for (char& c : result)
        if (c == '\\') c = '/';
    return result;
}

} // namespace ov
