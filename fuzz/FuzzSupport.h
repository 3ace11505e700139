#pragma once

// What the fuzz targets share: stopping the run on a broken promise, and the
// file that targets reading by file name write each input to.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace ov::fuzz {

inline void Check(bool promise)
{
    if (!promise) std::abort();
}

// A path named Name in a fresh private folder under /tmp.
inline std::string FreshInputPath(const std::string& name)
{
    char folder[] = "/tmp/ovfuzzXXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    return std::string(folder) + "/" + name;
}

// The input as the file Path; false when it could not be written.
inline bool WriteInput(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace ov::fuzz
