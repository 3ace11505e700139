#include "base/image/PlaneMemory.h"

#include "base/image/TBWImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace ov {
namespace {

// The kept blocks of one test only: a limit of its own, nothing kept before
// or after.
class PlaneMemory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        old_ = PlaneCacheLimit();
        SetPlaneCacheLimit(0);
        SetPlaneCacheLimit(kLimit);
    }
    void TearDown() override
    {
        SetPlaneCacheLimit(0);
        SetPlaneCacheLimit(old_);
    }

    static constexpr size_t kLimit = size_t{64} << 20;
    static constexpr size_t kBlock = size_t{5} << 20;

private:
    size_t old_ = 0;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepsBlocks = false;
#else
constexpr bool kKeepsBlocks = true;
#endif

TEST_F(PlaneMemory, LargeBlocksAreWholeHugePagesAndComeBackForTheSameSize)
{
    auto* block = static_cast<uint8_t*>(AllocatePlaneBlock(kBlock));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, kBlock);
    if (kKeepsBlocks) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (size_t{2} << 20), 0u);
    }
    FreePlaneBlock(block, kBlock);
    if (!kKeepsBlocks) return;
    // Kept in whole 2 MB units, and handed out again for any size that
    // takes as many.
    EXPECT_EQ(PlaneCacheBytes(), size_t{6} << 20);
    void* other = AllocatePlaneBlock(size_t{3} << 20);
    EXPECT_NE(other, block);
    void* again = AllocatePlaneBlock(kBlock - 1000);
    EXPECT_EQ(again, block);
    EXPECT_EQ(PlaneCacheBytes(), 0u);
    FreePlaneBlock(again, kBlock - 1000);
    FreePlaneBlock(other, size_t{3} << 20);
    EXPECT_EQ(PlaneCacheBytes(), size_t{10} << 20);
}

TEST_F(PlaneMemory, TheLimitReleasesTheOldestBlocksFirst)
{
    if (!kKeepsBlocks) GTEST_SKIP() << "the address sanitizer's build keeps no block";
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(AllocatePlaneBlock(kBlock));
    for (void* block : blocks)
        FreePlaneBlock(block, kBlock);
    EXPECT_EQ(PlaneCacheBytes(), size_t{24} << 20);
    SetPlaneCacheLimit(size_t{13} << 20);
    EXPECT_EQ(PlaneCacheBytes(), size_t{12} << 20);
    // The newest two stayed, the newest first out.
    EXPECT_EQ(AllocatePlaneBlock(kBlock), blocks[3]);
    EXPECT_EQ(AllocatePlaneBlock(kBlock), blocks[2]);
    FreePlaneBlock(blocks[2], kBlock);
    FreePlaneBlock(blocks[3], kBlock);
    // A block beyond the limit is not kept at all, nor any with limit 0.
    void* huge = AllocatePlaneBlock(size_t{20} << 20);
    FreePlaneBlock(huge, size_t{20} << 20);
    EXPECT_EQ(PlaneCacheBytes(), size_t{12} << 20);
    SetPlaneCacheLimit(0);
    EXPECT_EQ(PlaneCacheBytes(), 0u);
    void* block = AllocatePlaneBlock(kBlock);
    FreePlaneBlock(block, kBlock);
    EXPECT_EQ(PlaneCacheBytes(), 0u);
}

TEST_F(PlaneMemory, SmallBlocksAndOwners)
{
    auto* small = static_cast<uint8_t*>(AllocatePlaneBlock(100));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 16, 0u);
    FreePlaneBlock(small, 100);
    FreePlaneBlock(nullptr, kBlock);
    EXPECT_EQ(PlaneCacheBytes(), 0u);
    EXPECT_EQ(AllocatePlaneBlock(0), nullptr);

    TPlaneBlock owner(kBlock);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner.size(), kBlock);
    owner.get()[kBlock - 1] = 7;
    TPlaneBlock moved(std::move(owner));
    EXPECT_FALSE(owner);
    EXPECT_EQ(moved.get()[kBlock - 1], 7);
    moved = TPlaneBlock();
    EXPECT_EQ(PlaneCacheBytes(), kKeepsBlocks ? size_t{6} << 20 : 0u);
}

// A plane that takes a kept block keeps the storage contract: the tail of
// its new layout is 1.0 whatever the block held.
TEST_F(PlaneMemory, APlaneOnAKeptBlockHasItsTail)
{
    {
        TBWImage first;
        first.SetSize(1200, 1100);
        std::memset(first.Data, 0, static_cast<size_t>(first.Capacity()) * sizeof(float) - 128);
    }
    TBWImage second;
    second.SetSize(1100, 1200);
    ASSERT_TRUE(second.IsAllocated());
    for (int64_t i = second.Count; i < int64_t{second.Count} + 2300 + TBWImage::kTailFloats; ++i)
        ASSERT_EQ(second.Data[i], 1.0f) << i;
}

// Threads that take and give back blocks of a few sizes at once share the
// kept blocks without losing or doubling one.
TEST_F(PlaneMemory, ThreadsShareTheKeptBlocks)
{
    std::atomic<int32_t> failures{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            for (int32_t i = 0; i < 50; ++i) {
                const size_t bytes = (size_t{2} + static_cast<size_t>((t + i) % 3)) << 20;
                auto* block = static_cast<uint8_t*>(AllocatePlaneBlock(bytes));
                if (block == nullptr) {
                    ++failures;
                    continue;
                }
                std::memset(block, t, 4096);
                block[bytes - 1] = static_cast<uint8_t>(t);
                if (block[0] != t || block[bytes - 1] != t) ++failures;
                FreePlaneBlock(block, bytes);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_LE(PlaneCacheBytes(), kLimit);
}

} // namespace
} // namespace ov
