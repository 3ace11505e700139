#include "platform/TextFileUTF8.h"

#include "base/Utf8.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::platform {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kBomUtf16LE = "\xFF\xFE";
constexpr std::string_view kBomUtf16BE = "\xFE\xFF";

class TFd
{
public:
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd()
    {
        if (fd_ >= 0) close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }
    // Closes now, so that an error of the final write-back is seen.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

bool ReadAll(int fd, std::string& out)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out.append(buffer, static_cast<size_t>(got));
    }
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t put = write(fd, data.data(), data.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string DecodeText(std::string_view bytes)
{
    if (bytes.starts_with(kBom)) return Utf8FromUtf8OrLatin1(bytes.substr(kBom.size()));
    if (bytes.starts_with(kBomUtf16LE)) return Utf8FromUtf16(bytes.substr(kBomUtf16LE.size()), false);
    if (bytes.starts_with(kBomUtf16BE)) return Utf8FromUtf16(bytes.substr(kBomUtf16BE.size()), true);
    return Utf8FromUtf8OrLatin1(bytes);
}

// A name beside Target that no other writer uses: the process id and a counter,
// and O_EXCL in case a stale file carries the same name.
std::string TemporaryName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, nameStart) + "." + target.substr(nameStart) + "." + std::to_string(getpid()) +
           "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
}

} // namespace

std::optional<std::vector<std::string>> LoadStringListUTF8(const std::string& name)
{
    TFd fd(open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    try {
        std::string text;
        if (!ReadAll(fd.Get(), text)) return std::nullopt;
        return SplitLines(DecodeText(text));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool SaveStringListUTF8(const std::string& name, const std::vector<std::string>& list, bool withBom)
{
    if (name.empty() || name.back() == '/') return false;
    std::string text(withBom ? kBom : std::string_view());
    for (const std::string& line : list) {
        text += line;
        text += "\r\n";
    }

    std::string temporary;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temporary = TemporaryName(name);
        raw = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST) return false;
    }
    if (raw < 0) return false;
    TFd fd(raw);

    // A file that is replaced keeps its permissions.
    struct stat old;
    bool ok = stat(name.c_str(), &old) != 0 || fchmod(fd.Get(), old.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd.Get(), text) && fsync(fd.Get()) == 0;
    ok = fd.Close() && ok;
    ok = ok && rename(temporary.c_str(), name.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

} // namespace ov::platform
