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
    if (file == nullptr) close(fd);
    return TFilePtr(file);
}

bool PreparePrivateFolder(const std::string& folder)
{
    // A trailing separator would make lstat follow a link in the folder's place.
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty()) return false;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

} // namespace ov::platform
