#include "platform/ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ov::platform {

namespace {

// A name beside Target that no other writer uses: the process id and a
// counter, and O_EXCL in case a stale file carries the same name.
std::string TemporaryNameFor(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, nameStart) + "." + target.substr(nameStart) + "." + std::to_string(getpid()) +
           "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
}

// A link made by someone other than this user or the system: in a shared
// folder, one that another user planted for a save to write through.
bool IsForeignLink(const struct stat& st)
{
    return S_ISLNK(st.st_mode) && st.st_uid != geteuid() && st.st_uid != 0;
}

} // namespace

TReplacingFile::TReplacingFile(std::string target) : target_(std::move(target))
{
    // The file a link points to, so that the link stays a link.
    struct stat st;
    if (lstat(target_.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
    foreignLink_ = IsForeignLink(st);
    char resolved[PATH_MAX];
    if (!foreignLink_ && realpath(target_.c_str(), resolved) != nullptr) target_ = resolved;
}

TReplacingFile::~TReplacingFile()
{
    Discard();
}

bool TReplacingFile::Open()
{
    if (fd_ >= 0) return true;
    if (foreignLink_ || target_.empty() || target_.back() == '/') return false;
    struct stat old;
    replacing_ = stat(target_.c_str(), &old) == 0;
    if (replacing_ && !S_ISREG(old.st_mode)) return false;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = TemporaryNameFor(target_);
        fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        temporary_.clear();
        return false;
    }
    failed_ = replacing_ && fchmod(fd_, old.st_mode & 07777) != 0;
    return !failed_;
}

bool TReplacingFile::OpenForNamedWriter()
{
    if (fd_ >= 0 || !folder_.empty()) return false;
    if (foreignLink_ || target_.empty() || target_.back() == '/') return false;
    struct stat old;
    replacing_ = stat(target_.c_str(), &old) == 0;
    if (replacing_ && !S_ISREG(old.st_mode)) return false;
    std::string pattern = TemporaryNameFor(target_) + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    folder_ = pattern;
    temporary_ = folder_ + "/file";
    return true;
}

bool TReplacingFile::Write(std::string_view bytes)
{
    if (fd_ < 0 || failed_) return false;
    while (!bytes.empty()) {
        const ssize_t put = write(fd_, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

bool TReplacingFile::Commit(bool syncAlways)
{
    if (!folder_.empty()) {
        // The writer closed its file: it is opened again for the flush and
        // for the permissions of the file it replaces.
        fd_ = open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            Discard();
            return false;
        }
        struct stat old;
        if (replacing_ && stat(target_.c_str(), &old) == 0) failed_ = fchmod(fd_, old.st_mode & 07777) != 0;
    }
    if (fd_ < 0) return false;
    bool ok = !failed_;
    if (ok && (syncAlways || replacing_)) ok = fsync(fd_) == 0;
    // The close reports errors of the last write-back on some file systems.
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    ok = ok && rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok) unlink(temporary_.c_str());
    RemoveFolder();
    return ok;
}

void TReplacingFile::Discard()
{
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    RemoveFolder();
}

void TReplacingFile::RemoveFolder()
{
    temporary_.clear();
    if (folder_.empty()) return;
    rmdir(folder_.c_str());
    folder_.clear();
}

} // namespace ov::platform
