#include "base/BandPipeline.h"

#include "base/ParallelFor.h"

#include <atomic>
#include <thread>
#include <vector>

namespace ov {

namespace {

// The buffers and what each holds, handed over through atomics alone. A
// lock or a condition variable here stalled the decoder on a busy machine:
// signalling a condition can wait for earlier waiters to leave it, and a
// helper that has been woken but not yet scheduled then holds the producer.
// Posting a band or a free buffer never waits for another thread here; a
// thread waits only for work or for a buffer, on a counter that changes with
// every band produced (or every buffer freed).
class TBandRing
{
public:
    explicit TBandRing(int32_t slots)
        : states_(static_cast<size_t>(slots)), order_(static_cast<size_t>(slots))
    {
    }

    // A buffer for the producer, -1 when the run was stopped. While none is
    // free the producer consumes a produced band itself and takes its buffer.
    int32_t FreeSlot(const std::function<void(int32_t)>& consume)
    {
        for (;;) {
            const int32_t freed = freed_.load(std::memory_order_acquire);
            if (stopped_.load(std::memory_order_acquire)) return -1;
            // Only the producer takes free buffers, so a free one stays free
            // until it is filled.
            for (size_t s = 0; s < states_.size(); ++s)
                if (states_[s].load(std::memory_order_acquire) == kFree) {
                    states_[s].store(kFilling, std::memory_order_relaxed);
                    return static_cast<int32_t>(s);
                }
            const int32_t slot = ClaimOldest();
            if (slot >= 0) {
                consume(slot);
                states_[static_cast<size_t>(slot)].store(kFilling, std::memory_order_relaxed);
                return slot;
            }
            // Every buffer is with a consumer.
            freed_.wait(freed, std::memory_order_acquire);
        }
    }

    void Produced(int32_t slot)
    {
        order_[static_cast<size_t>(slot)].store(produced_++, std::memory_order_relaxed);
        states_[static_cast<size_t>(slot)].store(kFilled, std::memory_order_release);
        Post(published_, false);
    }

    void Unused(int32_t slot) { states_[static_cast<size_t>(slot)].store(kFree, std::memory_order_release); }

    // Produced bands until there are no more; -1 then.
    int32_t NextFilled()
    {
        for (;;) {
            const int32_t published = published_.load(std::memory_order_acquire);
            if (stopped_.load(std::memory_order_acquire)) return -1;
            const bool done = done_.load(std::memory_order_acquire);
            // Every band was posted before Done, so once Done is seen a
            // search that finds none means none is left.
            const int32_t slot = ClaimOldest();
            if (slot >= 0 || done) return slot;
            published_.wait(published, std::memory_order_acquire);
        }
    }

    void Consumed(int32_t slot)
    {
        states_[static_cast<size_t>(slot)].store(kFree, std::memory_order_release);
        Post(freed_, false);
    }

    // Nothing more will be produced.
    void Done()
    {
        done_.store(true, std::memory_order_release);
        Post(published_, true);
    }

    // A participant failed: everyone ends.
    void Stop()
    {
        stopped_.store(true, std::memory_order_release);
        Post(published_, true);
        Post(freed_, true);
    }

private:
    enum : int32_t
    {
        kFree,
        kFilling,
        kFilled,
        kTaken,
    };

    // A change of Counter wakes its waiters; without waiters it costs no
    // system call.
    static void Post(std::atomic<int32_t>& counter, bool all)
    {
        counter.fetch_add(1, std::memory_order_release);
        if (all)
            counter.notify_all();
        else
            counter.notify_one();
    }

    // The oldest produced band, taken for the caller, so that the rows reach
    // the planes roughly in order; -1 when none is waiting.
    int32_t ClaimOldest()
    {
        for (;;) {
            int32_t oldest = -1;
            int64_t oldestOrder = 0;
            for (size_t s = 0; s < states_.size(); ++s) {
                if (states_[s].load(std::memory_order_acquire) != kFilled) continue;
                // Another consumer may take this band meanwhile and the
                // producer refill the buffer: the order only guides the
                // choice, the exchange below decides.
                const int64_t order = order_[s].load(std::memory_order_relaxed);
                if (oldest < 0 || order < oldestOrder) {
                    oldest = static_cast<int32_t>(s);
                    oldestOrder = order;
                }
            }
            if (oldest < 0) return -1;
            int32_t expected = kFilled;
            if (states_[static_cast<size_t>(oldest)].compare_exchange_strong(expected, kTaken,
                                                                             std::memory_order_acquire))
                return oldest;
        }
    }

    std::vector<std::atomic<int32_t>> states_;
    // The number of each filled buffer's band, written by the producer only.
    std::vector<std::atomic<int64_t>> order_;
    int64_t produced_ = 0;
    // Counters that change with every band posted and every buffer freed.
    std::atomic<int32_t> published_{0};
    std::atomic<int32_t> freed_{0};
    std::atomic<bool> done_{false};
    std::atomic<bool> stopped_{false};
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
