/*
 * Reads a file in blocks and folds its bytes into one non-negative number.
 */
#include "app/startup/FileChecksum.h"

#include "platform/FileServices.h"

#include <unistd.h>

namespace ov {

namespace {
constexpr uint32_t ChecksumMix = 0x5C3A96;
} // namespace

int32_t FileChecksum(const std::string& name)
{
    const int fd = platform::OpenRegularFileForReading(name);
    if (fd < 0) return 0;
    uint32_t a = 0;
    uint32_t b = 0;
    unsigned char block[4096];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            a += block[i];
            // Adding a each time makes the order count: bytes 1, 2 end with b = 4, bytes 2, 1 with
            // b = 5.
            b += a;
        }
    }
    close(fd);
    // An empty file gives the mixing constant, not 0.
    return static_cast<int32_t>((a ^ b ^ ChecksumMix) & 0x7FFFFFFF);
}

} // namespace ov
