/*
 * Loads a list of image files on one worker thread and hands them out in list order, one per Take.
 * Execute stays at most kFilesAhead files in front of the taken count and queues one slot per
 * name, empty names included, so slots and names stay in step. The mutex guards the queue, the
 * count and the stop flag.
 */
#include "imagefiles/FileReadAhead.h"

#include "base/image/TAImage.h"
#include "imagefiles/OpenImageFile.h"
#include "platform/Processor.h"

#include <algorithm>

namespace ov {

TFileReadAhead::TFileReadAhead(std::vector<std::string> names, TLoader loader)
    : names_(std::move(names)), loader_(std::move(loader))
{
    if (!loader_)
        loader_ = [](const std::string& name, TAImage& image) {
            return OpenImageFile(name, 0, nullptr, image);
        };
    if (std::any_of(names_.begin(), names_.end(), [](const std::string& name) { return !name.empty(); }))
        thread_ = std::thread([this] { Execute(); });
}

TFileReadAhead::~TFileReadAhead()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Waits out a load in progress, as the stop flag is read only between files.
    if (thread_.joinable()) thread_.join();
}

void TFileReadAhead::Execute()
{
    // Images are decoded in the program's floating-point mode.
    platform::ApplyDefaultFPUMode();
    std::unique_lock lock(mutex_);
    for (size_t next = 0; next < names_.size(); ++next) {
        changed_.wait(lock, [this, next] { return stopping_ || next < taken_ + kFilesAhead; });
        if (stopping_) return;
        TSlot slot;
        if (!names_[next].empty()) {
            // Decoding runs without the lock, so Take can collect finished files meanwhile.
            lock.unlock();
            slot.Image = std::make_unique<TAImage>();
            try {
                slot.Image->LoadStatus = loader_(names_[next], *slot.Image);
            } catch (...) {
                slot.Image.reset();
                slot.Error = std::current_exception();
            }
            lock.lock();
        }
        ready_.push_back(std::move(slot));
        changed_.notify_all();
    }
}

std::unique_ptr<TAImage> TFileReadAhead::Take()
{
    std::unique_lock lock(mutex_);
    if (taken_ >= names_.size()) return nullptr;
    // Without a thread nothing fills the queue, and the wait below would not end.
    if (names_[taken_].empty() && !thread_.joinable()) {
        ++taken_;
        return nullptr;
    }
    changed_.wait(lock, [this] { return !ready_.empty(); });
    TSlot slot = std::move(ready_.front());
    ready_.pop_front();
    ++taken_;
    lock.unlock();
    changed_.notify_all();
    // A loader's exception surfaces in its file's turn; the count has already moved on, so the
    // next Take goes to the next name.
    if (slot.Error) std::rethrow_exception(slot.Error);
    return std::move(slot.Image);
}

} // namespace ov
