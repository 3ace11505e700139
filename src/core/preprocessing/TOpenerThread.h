#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ov {

class TAImage;

// The read-ahead of a preprocessing run: one thread that opens the list
// entry asked for while the run works on the one before.
//
//   TOpenerThread opener;
//   opener.Request(j, name);                  // ignored when asked ahead
//   auto image = opener.WaitForImage();        // null when nothing came
//   if (image && (image->LoadStatus & 128)) opener.Request(j + 1, next);
//   ...
//   opener.Drain();
//
// Requests are keyed by the entry's index, so one file listed twice in a row
// is read twice. The thread is joined when the object goes.
class TOpenerThread
{
public:
    // Fills an image from a file and returns its load status (bit 128
    // loaded); may throw, which counts as not loaded.
    using TLoader = std::function<int32_t(const std::string& fileName, TAImage& image)>;

    // Starts the thread; without a loader the open dispatcher reads frame 0.
    explicit TOpenerThread(TLoader loader = {});
    ~TOpenerThread();
    TOpenerThread(const TOpenerThread&) = delete;
    TOpenerThread& operator=(const TOpenerThread&) = delete;

    // Asks for entry Index, named FileName; waits first for a read still
    // running, and frees an image nobody took. Ignored (false) when Index
    // is the entry asked for last, or the name is empty, a comment ("#")
    // or a session separator.
    bool Request(int32_t index, const std::string& fileName);
    // Waits until no read runs, then hands over the image read (an
    // unreadable file gives one without load bit 128); null when none is
    // there. The reader wakes the wait the moment it stores the image: a
    // polling period here would be paid on every frame of a run.
    std::unique_ptr<TAImage> WaitForImage();
    // Waits until no read runs and frees an image nobody took.
    void Drain();
    // Files read so far.
    int32_t ReadCount() const { return reads_.load(std::memory_order_relaxed); }

private:
    void Execute();

    // Waits, holding Lock, until no read runs.
    void WaitUntilIdle(std::unique_lock<std::mutex>& lock);

    TLoader loader_;
    std::mutex mutex_;
    // Wakes the reader for a request or the end.
    std::condition_variable wake_;
    // Wakes the run when a read is done.
    std::condition_variable done_;
    // Guarded by mutex_.
    std::string fileName_;
    std::unique_ptr<TAImage> image_;
    bool terminated_ = false;
    bool busy_ = false;
    // Written by the run only.
    int32_t lastIndex_;
    std::atomic<int32_t> reads_{0};
    std::thread thread_;
};

} // namespace ov
