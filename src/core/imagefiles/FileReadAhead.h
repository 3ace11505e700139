#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ov {

class TAImage;

// Reads the files of a list in order on a thread of its own while the caller
// works on the image it took before: the next file is decoded while the
// current one is combined. At most one image waits read beside the one the
// caller holds, so memory stays bounded whatever the list's length.
//
//   TFileReadAhead ahead(names);          // empty names are not read here
//   for (size_t i = 0; i < names.size(); ++i) {
//       std::unique_ptr<TAImage> image = ahead.Take();   // may throw
//       if (!image) ... the caller's own entry (no name)
//       if (image->LoadStatus & kStatusNotLoaded) ... unreadable
//   }
//
// A read that throws hands its error to the Take of its entry. The object's
// end waits for the file being read, drops what nobody took and joins the
// thread; without any name no thread is started.
class TFileReadAhead
{
public:
    // Fills an image from a file and returns its load status; the open
    // dispatcher (frame 0) when unset.
    using TLoader = std::function<int32_t(const std::string& fileName, TAImage& image)>;

    explicit TFileReadAhead(std::vector<std::string> names, TLoader loader = {});
    ~TFileReadAhead();
    TFileReadAhead(const TFileReadAhead&) = delete;
    TFileReadAhead& operator=(const TFileReadAhead&) = delete;

    // The image of the next entry, in list order, waiting for its read;
    // null for an entry without a name or past the end of the list.
    std::unique_ptr<TAImage> Take();

private:
    struct TSlot
    {
        std::unique_ptr<TAImage> Image;
        std::exception_ptr Error;
    };

    void Execute();

    // Files read ahead of the one the caller holds.
    static constexpr size_t kFilesAhead = 1;

    const std::vector<std::string> names_;
    TLoader loader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_: the entries read and not taken, from entry taken_.
    std::deque<TSlot> ready_;
    size_t taken_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ov
