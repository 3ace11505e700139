#include "base/BandPipeline.h"

#include "base/ParallelFor.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ov {

namespace {

// The buffers and what each holds; one lock guards it all.
class TBandRing
{
public:
    explicit TBandRing(int32_t slots)
    {
        for (int32_t s = slots - 1; s >= 0; --s)
            free_.push_back(s);
    }

    // A free buffer for the producer, -1 when the run was stopped. While
    // none is free the producer consumes a produced band itself.
    int32_t FreeSlot(const std::function<void(int32_t)>& consume)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (stopped_) return -1;
            if (!free_.empty()) {
                const int32_t slot = free_.back();
                free_.pop_back();
                return slot;
            }
            if (filled_.empty()) {
                slotFreed_.wait(lock);
                continue;
            }
            const int32_t slot = TakeFilled();
            lock.unlock();
            consume(slot);
            lock.lock();
            free_.push_back(slot);
        }
    }

    void Produced(int32_t slot)
    {
        {
            std::lock_guard lock(mutex_);
            filled_.push_back(slot);
        }
        bandReady_.notify_one();
    }

    void Unused(int32_t slot)
    {
        std::lock_guard lock(mutex_);
        free_.push_back(slot);
    }

    // Produced bands until there are no more; -1 then.
    int32_t NextFilled()
    {
        std::unique_lock lock(mutex_);
        bandReady_.wait(lock, [this] { return stopped_ || done_ || !filled_.empty(); });
        if (stopped_ || filled_.empty()) return -1;
        return TakeFilled();
    }

    void Consumed(int32_t slot)
    {
        {
            std::lock_guard lock(mutex_);
            free_.push_back(slot);
        }
        slotFreed_.notify_one();
    }

    // Nothing more will be produced.
    void Done()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        bandReady_.notify_all();
    }

    // A participant failed: everyone ends.
    void Stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        bandReady_.notify_all();
        slotFreed_.notify_all();
    }

private:
    // Oldest first, so that the rows reach the planes roughly in order.
    int32_t TakeFilled()
    {
        const int32_t slot = filled_.front();
        filled_.erase(filled_.begin());
        return slot;
    }

    std::mutex mutex_;
    // Two conditions, so that a freed buffer wakes only the producer (the one
    // thread that waits for it) and a produced band one consumer: on a busy
    // machine every needless wake-up is a thread that may be preempted while
    // it holds the lock the others need.
    std::condition_variable slotFreed_;
    std::condition_variable bandReady_;
    std::vector<int32_t> free_;
    std::vector<int32_t> filled_;
    bool done_ = false;
    bool stopped_ = false;
};

void ConsumeBands(TBandRing& ring, const std::function<void(int32_t)>& consume)
{
    for (int32_t slot = ring.NextFilled(); slot >= 0; slot = ring.NextFilled()) {
        consume(slot);
        ring.Consumed(slot);
    }
}

void ProduceBands(TBandRing& ring, const std::function<bool(int32_t)>& produce,
                  const std::function<void(int32_t)>& consume)
{
    for (int32_t slot = ring.FreeSlot(consume); slot >= 0; slot = ring.FreeSlot(consume)) {
        if (!produce(slot)) {
            ring.Unused(slot);
            break;
        }
        ring.Produced(slot);
    }
    ring.Done();
}

} // namespace

void RunBandPipeline(int32_t slots, int32_t helpers, const std::function<bool(int32_t)>& produce,
                     const std::function<void(int32_t)>& consume)
{
    if (helpers < 1 || slots < 2) {
        while (produce(0))
            consume(0);
        return;
    }
    TBandRing ring(slots);
    const std::thread::id producer = std::this_thread::get_id();
    TSyncCounter participants(helpers + 1);
    TSyncCounter::ParCall(participants, [&] {
        try {
            if (std::this_thread::get_id() == producer) ProduceBands(ring, produce, consume);
            ConsumeBands(ring, consume);
        } catch (...) {
            ring.Stop();
            throw;
        }
    });
}

} // namespace ov
