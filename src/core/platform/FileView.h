#pragma once

#include <cstddef>
#include <cstdint>

namespace ov::platform {

// A read-only view of a range of an open regular file: a reader that
// converts every byte of a large range takes them straight from the page
// cache, without first copying them into a buffer of its own. Pages come in
// as they are first read; populating the whole range up front made the
// mapping wait far longer once the process had worker threads.
//
//   TFileView view(fd, offset, bytes);
//   if (view.Data() != nullptr) ... view.Data()[0 .. bytes) ...
//   else ... read the range with ReadAt ...
class TFileView
{
public:
    // Maps Bytes at Offset of Fd. Data() stays null, and the caller reads
    // the range another way, when Fd is not a regular file on a local file
    // system, the range is empty or reaches past the file's end, or the
    // system does not map it.
    TFileView(int fd, int64_t offset, int64_t bytes);
    ~TFileView();
    TFileView(const TFileView&) = delete;
    TFileView& operator=(const TFileView&) = delete;

    const uint8_t* Data() const { return data_; }

private:
    void* mapping_ = nullptr;
    size_t mapped_ = 0;
    const uint8_t* data_ = nullptr;
};

} // namespace ov::platform
