/*
 * Answers questions about paths, and opens, prepares and reads files, through plain POSIX calls.
 * Failures come back as return values: 0, -1, false or null. The stream opener builds on the
 * descriptor opener, so both accept the same files. ReadAt gets its position as an argument and
 * leaves the descriptor's own file position alone.
 */
#include "platform/FileServices.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ov::platform {

double DiskFreeGB(const std::string& path)
{
    struct statvfs vfs;
    if (path.empty() || statvfs(path.c_str(), &vfs) != 0) return 0.0;
    return static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize) / 1.05e9;
}

int64_t FileSizeByName(const std::string& name)
{
    struct stat st;
    if (name.empty() || stat(name.c_str(), &st) != 0) return -1;
    // The Windows attributes of a folder carry no size.
    return S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
}

bool FileExists(const std::string& name)
{
    struct stat st;
    return !name.empty() && stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int OpenRegularFileForReading(const std::string& name)
{
    // O_NONBLOCK keeps open from waiting for a writer when the name is a pipe. The type is then
    // checked on the open descriptor, so the file checked is the file returned.
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

TFilePtr OpenRegularFileStream(const std::string& name)
{
    const int fd = OpenRegularFileForReading(name);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "rb");
    // A stream that opened owns the descriptor and fclose closes it; after a failed fdopen it must
    // be closed here.
    if (file == nullptr) close(fd);
    return TFilePtr(file);
}

bool PreparePrivateFolder(const std::string& folder, TLooseFolder loose)
{
    // A trailing separator would make lstat follow a link in the folder's place.
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty()) return false;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    // Any group or other bit counts as loose: 0750 & 077 leaves 050, 0700 leaves 0.
    if ((st.st_mode & 077) == 0) return true;
    if (loose == TLooseFolder::Refuse) return false;
    if (chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

int64_t ReadAt(int fd, void* dest, int64_t bytes, int64_t offset)
{
    auto* out = static_cast<uint8_t*>(dest);
    int64_t got = 0;
    while (got < bytes) {
        const ssize_t n =
            ::pread(fd, out + got, static_cast<size_t>(bytes - got), static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // The file ended: 100 bytes asked at offset 950 of a 1000-byte file give 50.
        if (n == 0) break;
        got += n;
    }
    return got;
}

} // namespace ov::platform
