#pragma once

#include <unistd.h>

namespace ov::platform {

// Owns a file or socket descriptor and closes it at the end of its scope;
// -1 holds none.
class TFd
{
public:
    explicit TFd(int fd = -1) : fd_(fd) {}
    ~TFd()
    {
        if (fd_ >= 0) close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

} // namespace ov::platform
