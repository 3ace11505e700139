#pragma once

#include "platform/FileDescriptor.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace ov {

// Reads of the star-catalogue files that come in pieces (a chunk of a USNO-A
// zone, a GSC region, a Grappa3 cell), bounded by the file's real size so a
// count or offset from a damaged file never reads beyond it nor reserves
// more than the file holds.
//
// The vectors read into keep their memory between loads and are only
// resized: a fresh 10 MB block costs far more in page faults and zeroing
// than the read itself, so the callers reuse their buffers and plates.

// A catalogue file open for reading: a regular file and its size.
class TCatalogFile
{
public:
    explicit TCatalogFile(const std::string& path);

    bool IsOpen() const { return fd_.Get() >= 0; }
    int64_t Size() const { return size_; }
    // Up to Bytes from Offset into Dest, fewer where the file ends first;
    // the count read, -1 when a read fails.
    int64_t ReadAt(int64_t offset, void* dest, int64_t bytes) const;

private:
    int64_t size_ = -1;
    platform::TFd fd_;
};

// The size of the regular file Path; -1 when it cannot be opened as one.
int64_t CatalogFileSize(const std::string& path);

// Up to MaxBytes from Offset into Bytes (fewer where the file ends first);
// false when the file cannot be opened or a read fails.
bool ReadCatalogFileRange(const std::string& path, int64_t offset, int64_t maxBytes,
                          std::vector<uint8_t>& bytes);

// Up to MaxRecords whole records of the file's layout from record First on,
// read straight into Records (fewer where the file ends first); the caller
// fixes their byte order. False when the file cannot be opened or a read
// fails.
template <class TRecord>
bool ReadCatalogRecords(const std::string& path, int64_t first, int64_t maxRecords,
                        std::vector<TRecord>& records)
{
    static_assert(std::is_trivially_copyable_v<TRecord>);
    constexpr int64_t kSize = static_cast<int64_t>(sizeof(TRecord));
    const TCatalogFile file(path);
    if (!file.IsOpen()) return false;
    const int64_t available = first < 0 || first >= file.Size() / kSize ? 0 : file.Size() / kSize - first;
    records.resize(static_cast<size_t>(std::clamp<int64_t>(maxRecords, 0, available)));
    const int64_t got =
        file.ReadAt(first * kSize, records.data(), static_cast<int64_t>(records.size()) * kSize);
    records.resize(static_cast<size_t>(std::max<int64_t>(got, 0) / kSize));
    return got >= 0;
}

} // namespace ov
