/*
 * Reads one image at a time on a worker thread while the caller processes another. Request leaves
 * a name and sets busy_, Execute loads the file and stores the image, and WaitForImage or Drain
 * waits for busy_ to clear before touching it. One mutex guards that hand-over, and there is a
 * single slot, so a new request discards an image not yet taken.
 */
#include "preprocessing/TOpenerThread.h"

#include "base/image/TAImage.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"
#include "platform/Processor.h"
#include "preprocessing/PreprocFileNames.h"
#include "ui/ListHelpers.h"

#include <climits>

namespace ov {

namespace {

// No entry was asked for yet: every real index differs.
constexpr int32_t kNoEntry = INT32_MIN;

} // namespace

TOpenerThread::TOpenerThread(TLoader loader) : loader_(std::move(loader)), lastIndex_(kNoEntry)
{
    if (!loader_)
        loader_ = [](const std::string& name, TAImage& image) {
            return OpenImageFile(name, 0, nullptr, image);
        };
    // Started last, when the loader and all other members that Execute uses are ready.
    thread_ = std::thread([this] { Execute(); });
}

TOpenerThread::~TOpenerThread()
{
    {
        std::lock_guard lock(mutex_);
        terminated_ = true;
    }
    // A read in progress is not interrupted; join waits until it has finished.
    wake_.notify_one();
    thread_.join();
}

void TOpenerThread::Execute()
{
    // Images are decoded in the program's floating-point mode.
    platform::ApplyDefaultFPUMode();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return terminated_ || busy_; });
        if (terminated_) return;
        // The name is copied so that the lock can be released during the slow read.
        const std::string name = fileName_;
        lock.unlock();
        auto image = std::make_unique<TAImage>();
        try {
            image->LoadStatus = loader_(name, *image);
        } catch (...) {
            // An exception leaving the thread function would end the program, so it is turned into
            // a status.
            image->LoadStatus = kStatusNotLoaded | kStatusFailed;
        }
        reads_.fetch_add(1, std::memory_order_relaxed);
        lock.lock();
        // Image and flag change under one lock, so a waiter that sees the reader idle also finds
        // the image.
        image_ = std::move(image);
        busy_ = false;
        done_.notify_all();
    }
}

void TOpenerThread::WaitUntilIdle(std::unique_lock<std::mutex>& lock)
{
    done_.wait(lock, [this] { return !busy_; });
}

bool TOpenerThread::Request(int32_t index, const std::string& fileName)
{
    if (index == lastIndex_ || fileName.empty() || IsCommentLine(fileName) || IsListSeparator(fileName))
        return false;
    {
        std::unique_lock lock(mutex_);
        WaitUntilIdle(lock);
        image_.reset();
        fileName_ = fileName;
        lastIndex_ = index;
        busy_ = true;
    }
    wake_.notify_one();
    return true;
}

std::unique_ptr<TAImage> TOpenerThread::WaitForImage()
{
    std::unique_lock lock(mutex_);
    WaitUntilIdle(lock);
    // Taking the image empties the slot but keeps lastIndex_, so asking for the same index again
    // is still ignored.
    return std::move(image_);
}

void TOpenerThread::Drain()
{
    std::unique_lock lock(mutex_);
    WaitUntilIdle(lock);
    image_.reset();
}

} // namespace ov
