/*
 * Runs RunBandPipeline with a produce and a consume callback and checks what callers rely on.
 * Produce fills a slot with the next band and returns false once none are left; consume then reads
 * that slot, on the calling thread or on a helper. The tests require that a band is consumed once,
 * before its slot is refilled, that a stalled helper does not stop the others, and that an
 * exception from either callback reaches the caller.
 */
#include "base/BandPipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ov {
namespace {

// Produces Bands numbered bands into the slots; each consumer checks that
// its slot still holds the band produced into it and counts it.
struct TBandCount
{
    int32_t Bands;
    // Band numbers start at 0, so -1 matches none and nothing is thrown.
    int32_t ThrowAtProduce = -1;
    int32_t ThrowAtConsume = -1;
    std::vector<int32_t> SlotBand;
    std::vector<std::atomic<int32_t>> Consumed;
    std::atomic<int32_t> Produced{0};
    std::atomic<int32_t> Mismatches{0};
    std::mutex Lock;
    std::vector<std::thread::id> Consumers;

    TBandCount(int32_t bands, int32_t slots)
        : Bands(bands), SlotBand(static_cast<size_t>(slots), -1), Consumed(static_cast<size_t>(bands))
    {
    }

    void Run(int32_t slots, int32_t helpers)
    {
        RunBandPipeline(
            slots, helpers,
            [&](int32_t slot) {
                // Produced doubles as the number of the next band. Reading it here and raising it
                // below are separate steps, so calls to this callback must not overlap.
                const int32_t band = Produced.load();
                if (band == Bands) return false;
                if (band == ThrowAtProduce) throw std::runtime_error("produce");
                SlotBand[static_cast<size_t>(slot)] = band;
                ++Produced;
                return true;
            },
            [&](int32_t slot) {
                const int32_t band = SlotBand[static_cast<size_t>(slot)];
                if (band == ThrowAtConsume) throw std::runtime_error("consume");
                // Gives other threads a chance to run, so that a slot refilled too early shows up
                // as a different band in the second read.
                std::this_thread::yield();
                if (SlotBand[static_cast<size_t>(slot)] != band) ++Mismatches;
                ++Consumed[static_cast<size_t>(band)];
                std::lock_guard guard(Lock);
                Consumers.push_back(std::this_thread::get_id());
            });
    }
};

TEST(BandPipeline, EveryBandConsumedOnceWhileItsSlotHoldsIt)
{
    for (const int32_t helpers : {0, 1, 3}) {
        for (const int32_t slots : {1, 2, 8}) {
            TBandCount count(200, slots);
            count.Run(slots, helpers);
            EXPECT_EQ(count.Produced.load(), 200);
            for (int32_t b = 0; b < 200; ++b)
                EXPECT_EQ(count.Consumed[static_cast<size_t>(b)].load(), 1)
                    << helpers << " " << slots << " " << b;
            EXPECT_EQ(count.Mismatches.load(), 0) << helpers << " " << slots;
        }
    }
    TBandCount none(0, 4);
    none.Run(4, 2);
    EXPECT_TRUE(none.Consumers.empty());
}

// A helper that stops (descheduled, or slow) while it holds a band must hold
// nothing else back: the producer and the other helpers finish every other
// band meanwhile.
TEST(BandPipeline, AHelperHoldingABandHoldsNoOtherBandBack)
{
    constexpr int32_t kBands = 300;
    std::atomic<int32_t> produced{0};
    std::atomic<bool> held{false};
    bool reached = false;
    const std::thread::id producer = std::this_thread::get_id();
    RunBandPipeline(
        4, 2,
        [&](int32_t) {
            if (produced.load() == kBands) return false;
            ++produced;
            return true;
        },
        [&](int32_t) {
            // The calling thread must not wait here, since it also produces; it is tested first so
            // that it cannot set held. The exchange then lets only the first helper through.
            if (std::this_thread::get_id() == producer || held.exchange(true)) return;
            // Without a limit, a pipeline that did stall would hang the test instead of failing
            // it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (produced.load() < kBands && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            reached = produced.load() == kBands;
        });
    EXPECT_EQ(produced.load(), kBands);
    // The calling thread may have consumed every band itself; then no helper stalled and reached
    // says nothing.
    if (held.load()) {
        EXPECT_TRUE(reached);
    }
}

TEST(BandPipeline, AFailureEndsTheRunAndIsRethrown)
{
    for (const int32_t helpers : {0, 2}) {
        TBandCount producer(100, 4);
        producer.ThrowAtProduce = 40;
        EXPECT_THROW(producer.Run(4, helpers), std::runtime_error);
        // Band 40 throws before the count is raised, which leaves bands 0 to 39.
        EXPECT_EQ(producer.Produced.load(), 40);

        TBandCount consumer(100, 4);
        consumer.ThrowAtConsume = 10;
        try {
            consumer.Run(4, helpers);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "consume");
        }
        // Alone, the producer stops at the band that failed.
        if (helpers == 0) {
            // Bands 0 to 10: the failing one is consumed before another is produced.
            EXPECT_EQ(consumer.Produced.load(), 11);
        }
    }
}

} // namespace
} // namespace ov
