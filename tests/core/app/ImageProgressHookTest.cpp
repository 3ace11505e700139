/*
 * Checks the hook through which long image loops report progress and learn whether to go on.
 * ImageProgress hands its four numbers to the installed function and returns its answer, or true
 * when there is none; TScopedImageProgressHook swaps a function in and restores the previous one
 * on destruction. The hook is shared by all threads and tests, and the lambdas here capture
 * locals, so each test removes its hook before it returns.
 */
#include "base/ImageProgressHook.h"
#include "base/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace ov {
namespace {

TEST(ImageProgressHook, ContinuesWhenNothingIsInstalled)
{
    ClearImageProgressHook();
    EXPECT_FALSE(HasImageProgressHook());
    EXPECT_TRUE(ImageProgress(100, 5, 0, 3));
}

TEST(ImageProgressHook, PassesArgumentsAndAnswer)
{
    int32_t got[4] = {};
    SetImageProgressHook([&](int32_t total, int32_t pos, int32_t idx, int32_t cnt) {
        got[0] = total, got[1] = pos, got[2] = idx, got[3] = cnt;
        return pos < 50;
    });
    EXPECT_TRUE(ImageProgress(100, 10, 1, 3));
    EXPECT_EQ(got[0], 100);
    EXPECT_EQ(got[1], 10);
    EXPECT_EQ(got[2], 1);
    EXPECT_EQ(got[3], 3);
    EXPECT_FALSE(ImageProgress(100, 60, 1, 3));
    SetImageProgressHook(nullptr);
    EXPECT_FALSE(HasImageProgressHook());
}

// A row loop that asks the hook after every row stops on every thread once it
// answers false.
TEST(ImageProgressHook, CancelStopsRowWorkers)
{
    std::atomic<int32_t> rows{0};
    SetImageProgressHook([&](int32_t, int32_t, int32_t, int32_t) { return rows.load() < 20; });
    TSyncCounter counter(4);
    TSyncCounter::ParCall(counter, [&] {
        // A worker that starts after the cancellation leaves here without taking a row.
        if (!ImageProgress(10000, 0, 0, 0)) return;
        for (int32_t y = counter.NextIndex(); y < 10000; y = counter.NextIndex()) {
            ++rows;
            if (!ImageProgress(10000, y, 0, 0)) return;
        }
    });
    ClearImageProgressHook();
    // The answer turns false at 20 rows, so no worker can stop earlier. Others may be in the
    // middle of a row then, so the count can end slightly above 20.
    EXPECT_GE(rows.load(), 20);
    EXPECT_LT(rows.load(), 10000);
}

// An operation that shows its own progress (the spectrum alignment, the
// formula) puts the hook back however it ends, nested or by an exception.
TEST(ImageProgressHook, AScopedHookPutsThePreviousOneBackAlsoWhenItThrows)
{
    int32_t outer = 0;
    SetImageProgressHook([&](int32_t, int32_t, int32_t, int32_t) {
        ++outer;
        return false;
    });
    try {
        const TScopedImageProgressHook silent([](int32_t, int32_t, int32_t, int32_t) { return true; });
        EXPECT_TRUE(ImageProgress(1, 0, 0, 1));
        {
            const TScopedImageProgressHook inner([](int32_t, int32_t, int32_t, int32_t) { return false; });
            EXPECT_FALSE(ImageProgress(1, 0, 0, 1));
        }
        EXPECT_TRUE(ImageProgress(1, 0, 0, 1));
        throw std::runtime_error("operation failed");
    } catch (const std::runtime_error&) {
    }
    // The outer hook was not asked while a scoped one stood in front of it. The next call raises
    // the count to 1, which shows that unwinding brought back this very hook.
    EXPECT_EQ(outer, 0);
    EXPECT_FALSE(ImageProgress(1, 0, 0, 1));
    EXPECT_EQ(outer, 1);
    ClearImageProgressHook();
    {
        const TScopedImageProgressHook alone([](int32_t, int32_t, int32_t, int32_t) { return false; });
        EXPECT_TRUE(HasImageProgressHook());
    }
    // Restoring "no hook" leaves none installed.
    EXPECT_FALSE(HasImageProgressHook());
}

} // namespace
} // namespace ov
