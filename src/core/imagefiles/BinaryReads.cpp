/*
 * Stdio helpers that report trouble through their result, false or -1, and leave it to the caller
 * whether to raise it with ThrowFileReadError.
 */
#include "imagefiles/BinaryReads.h"

#include "vcl/EOrvetica.h"

#include <cstring>
#include <sys/stat.h>

namespace ov {

void ThrowFileReadError()
{
    throw EOrvetica("File read error");
}

bool ReadExact(std::FILE* file, void* buffer, size_t n)
{
    // With an element size of 1 fread returns bytes, so 3 of 4 bytes count as failure.
    return std::fread(buffer, 1, n, file) == n;
}

bool ReadExactAt(std::FILE* file, int64_t offset, void* buffer, size_t n)
{
    return SeekTo(file, offset) && ReadExact(file, buffer, n);
}

bool SeekTo(std::FILE* file, int64_t offset)
{
    return offset >= 0 && fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

int64_t FileSizeOf(std::FILE* file)
{
    struct stat st;
    if (fstat(fileno(file), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

std::string TextUpToNul(const uint8_t* p, size_t n)
{
    const void* nul = std::memchr(p, 0, n);
    // Without a NUL the field is full and all n bytes are taken.
    return std::string(reinterpret_cast<const char*>(p),
                       nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - p) : n);
}

} // namespace ov
