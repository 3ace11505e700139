/*
 * Checks the frame combiner at two levels: single pixels through CombinePixelValues, then whole
 * images through TSigmaMan. An engine gets a memory budget and a spill folder; AddImage stores a
 * frame as 16-bit words, 32-bit words or reals, in memory or in a block file, and Calculate
 * combines the stored frames into a target that the tests size beforehand. Storage is checked
 * through FrameState, and the stored values through the combined pixels. A budget of 0 forces
 * frames of this size to disk, while a generous one keeps them in memory.
 */
#include "preprocessing/TSigmaMan.h"

#include "base/image/TAImage.h"
#include "core/base/image/ImageOpsTestSupport.h"
#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sys/resource.h>
#include <vector>

namespace ov {
namespace {

using platform::test::TTempFolder;
using test::FillPlaneWith;
using test::PaintPlane;

// --- One pixel ---

struct TPixelCase
{
    // One value per frame for a single pixel, in frame order; the cases leave them unsorted where
    // sorting matters.
    std::vector<int32_t> Values;
    // Runs parallel to Values; empty stands for a weight of 1 per value.
    std::vector<float> Weights;
    int32_t Method;
    double Kappa;
    double Expected;
    // Values that went through clipping. It stays 0 for the median and for fewer than three
    // values, since nothing is clipped there.
    int64_t Seen;
    int64_t Rejected;
};

class CombinePixel : public ::testing::TestWithParam<TPixelCase>
{
};

// The parameter is copied because an empty weight list is filled in before the call; the weight
// array has to be as long as the value array. Fresh counters per case let the counts be compared
// as absolute numbers.
TEST_P(CombinePixel, GivesTheMethodsValueAndCounts)
{
    TPixelCase c = GetParam();
    if (c.Weights.empty()) c.Weights.assign(c.Values.size(), 1.0f);
    TCombineCounters counters;
    const double v = CombinePixelValues(c.Values.data(), c.Weights.data(),
                                        static_cast<int32_t>(c.Values.size()), c.Method, c.Kappa, counters);
    EXPECT_DOUBLE_EQ(v, c.Expected);
    EXPECT_EQ(counters.Seen.load(), c.Seen);
    EXPECT_EQ(counters.Rejected.load(), c.Rejected);
}

// Expected values for the sigma methods are on the scale of a sum over the input values, even for
// kCombineSigmaMean: 7 and 10 give 17, and 100, 101, 500 give 303, three times the one value kept.
// Two values have a real median, 8.5, but four are halved in integers, towards zero: -2 and -1 add
// to -3 and give -1.
INSTANTIATE_TEST_SUITE_P(
    Table, CombinePixel,
    ::testing::Values(TPixelCase{{7}, {}, kCombineSigmaMean, 2, 7, 0, 0},
                      TPixelCase{{7, 10}, {}, kCombineMedian, 2, 8.5, 0, 0},
                      TPixelCase{{7, 10}, {}, kCombineSigmaMean, 2, 17, 0, 0},
                      TPixelCase{{500, 100, 101}, {}, kCombineMedian, 2, 101, 0, 0},
                      // Gaps 2 and 400: the outer two go.
                      TPixelCase{{100, 101, 500}, {}, kCombineSigmaMean, 2, 303, 3, 2},
                      TPixelCase{{100, 104, 107}, {}, kCombineSigmaSum, 2, 311, 3, 0},
                      // Even count: the middle pair added and halved in integers.
                      TPixelCase{{4, 1, 3, 2}, {}, kCombineMedian, 2, 2, 0, 0},
                      TPixelCase{{-3, -2, -1, 0}, {}, kCombineMedian, 2, -1, 0, 0},
                      // q1 = 10 (position 2), q2 = 11 (position 3), c = 10, h = round(3 * 1) = 3:
                      // 1000 becomes 10 with weight 1.
                      TPixelCase{{10, 9, 1000, 11, 10, 12}, {}, kCombineSigmaMean, 1, 62, 6, 1},
                      // The weights of the values kept: (9*1 + 10*3 + 11*1 + 10*1) * 4 / 6.
                      TPixelCase{{9, 10, 11, 10}, {1, 3, 1, 1}, kCombineSigmaMean, 2, 60 * 4 / 6.0, 4, 0}));

// --- Storage and the combine ---

void MakeFrame(TAImage& image, int32_t w, int32_t h, bool color, float base)
{
    image.Resize(w, h, color);
    // The ramp makes neighbouring pixels differ, so a shifted row or column shows up in the
    // result. With a whole-number base the values survive rounding to words unchanged.
    PaintPlane(*image.Main, [base](int32_t x, int32_t y) { return base + x + 7 * y; });
    if (color) {
        // Flat planes 1000 and 2000 above the base, so planes that change places are noticed.
        FillPlaneWith(*image.Red, base + 1000.0f);
        FillPlaneWith(*image.Blue, base + 2000.0f);
    }
}

std::vector<float> Pixels(const TBWImage& p)
{
    return std::vector<float>(p.Data, p.Data + p.Count);
}

bool FolderIsEmpty(const std::string& folder)
{
    return std::filesystem::is_empty(folder);
}

// With no frames Calculate returns 0, not 1, and must not clear or overwrite the target: pixel (2,
// 2) still holds 5 + 2 + 14 = 21.
TEST(SigmaMan, NothingAddedLeavesTheTarget)
{
    TSigmaMan engine(100, "/nonexistent");
    TAImage target;
    MakeFrame(target, 3, 3, false, 5.0f);
    EXPECT_EQ(engine.Calculate(kCombineMedian, 3.0, target), 0);
    EXPECT_FLOAT_EQ(target.Main->GetPixel(2, 2), 5.0f + 2 + 14);
}

// The median of a single frame is the frame itself, so Calculate reads the stored words back.
// Halves round to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. The word size depends on
// the largest value: 65535.4 still rounds into 16 bits, 65536 needs 32.
TEST(SigmaMan, FramesAreStoredRoundedAndClampedToTheirWordSize)
{
    // The folder does not exist, so an unexpected spill would make AddImage return kDiskProblem
    // instead of kAdded.
    TSigmaMan engine(100, "/nonexistent");
    TAImage a;
    a.Resize(4, 1, false);
    const float values[] = {65535.4f, 0.4f, 2.5f, 3.5f};
    std::copy(values, values + 4, a.Main->Data);
    ASSERT_EQ(engine.AddImage(a, 1.0f), TSigmaMan::kAdded);
    EXPECT_EQ(engine.FrameState(0), TSigmaMan::kStateMemory16);
    TAImage target;
    target.Resize(4, 1, false);
    ASSERT_EQ(engine.Calculate(kCombineMedian, 3.0, target), 1);
    EXPECT_EQ(Pixels(*target.Main), (std::vector<float>{65535, 0, 2, 4}));

    TAImage b;
    b.Resize(2, 1, false);
    b.Main->Data[0] = 65536.0f;
    b.Main->Data[1] = 3.0f;
    ASSERT_EQ(engine.AddImage(b, 1.0f), TSigmaMan::kAdded);
    EXPECT_EQ(engine.FrameState(1), TSigmaMan::kStateMemory32);
}

// Dark-subtracted frames go below 0: words would clip those values to 0 and
// push a median or a clipped mean of faint frames up. Any value below 0
// keeps the frame in reals, in memory and in its block file alike.
TEST(SigmaMan, FramesBelowZeroKeepTheirValues)
{
    // Declared before the engines, so it is destroyed after them and their files still have a
    // folder while they clean up.
    TTempFolder temp;
    std::vector<TAImage> frames(3);
    const float levels[] = {-50.0f, -40.0f, -30.0f};
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].Resize(40, 30, false);
        frames[i].Fill(levels[i]);
    }
    // One value below 0 is enough, wherever it lies.
    TAImage mostlyPositive;
    // The negative value sits in the very last pixel, so a range check that stops early, or looks
    // at the first values alone, would choose words and lose it.
    MakeFrame(mostlyPositive, 40, 30, false, 100.0f);
    *mostlyPositive.Main->PixelPtr(39, 29) = -0.5f;
    for (const int32_t method : {kCombineMedian, kCombineSigmaMean, kCombineSigmaSum}) {
        TSigmaMan memory(100, temp.Path());
        TSigmaMan disk(0, temp.Path());
        for (const TAImage& frame : frames) {
            ASSERT_EQ(memory.AddImage(frame, 1.0f), TSigmaMan::kAdded);
            ASSERT_EQ(disk.AddImage(frame, 1.0f), TSigmaMan::kAdded);
        }
        EXPECT_EQ(memory.FrameState(0), TSigmaMan::kStateMemoryReal);
        EXPECT_EQ(disk.FrameState(2), TSigmaMan::kStateFileReal);
        for (TSigmaMan* engine : {&memory, &disk}) {
            TAImage target;
            target.Resize(40, 30, false);
            ASSERT_EQ(engine->Calculate(method, 2.0, target), 1) << method;
            // Calculate returns a true mean for kCombineSigmaMean, -40, whereas kCombineSigmaSum
            // gives the total of the three frames: -50 - 40 - 30 = -120.
            const float expected = method == kCombineSigmaSum ? -120.0f : -40.0f;
            EXPECT_FLOAT_EQ(target.Main->GetPixel(0, 0), expected) << method;
            EXPECT_FLOAT_EQ(target.Main->GetPixel(39, 29), expected) << method;
        }
        ASSERT_EQ(memory.AddImage(mostlyPositive, 1.0f), TSigmaMan::kAdded);
        EXPECT_EQ(memory.FrameState(3), TSigmaMan::kStateMemoryReal);
    }
}

// Rows long enough for the vector code: the same words.
TEST(SigmaMan, LongRowsAreStoredAsWordsAlike)
{
    // The list mixes halves on both sides of an even number, a negative zero and a denormal.
    // Negative zero is not below 0, so it must not push the frame into reals. 65534.5 goes down to
    // the even 65534.
    const std::vector<float> values = {65535.4f, 0.3f, 2.5f,     3.5f,  6.5f,  -0.0f,   1e-40f,
                                       0.5f,     1.5f, 65534.5f, 7.25f, 0.49f, 40000.6f};
    const std::vector<float> words = {65535, 0, 2, 4, 6, 0, 0, 0, 2, 65534, 7, 0, 40001};
    // 47 is not a multiple of 4, 8 or 16, so a vector loop of such a width leaves a tail. The 13
    // values repeat along the row, and as 13 is odd they land at different positions within a run.
    constexpr int32_t w = 47;
    TSigmaMan engine(100, "/nonexistent");
    TAImage a;
    a.Resize(w, 1, false);
    for (int32_t x = 0; x < w; ++x)
        a.Main->Data[x] = values[static_cast<size_t>(x) % values.size()];
    ASSERT_EQ(engine.AddImage(a, 1.0f), TSigmaMan::kAdded);
    EXPECT_EQ(engine.FrameState(0), TSigmaMan::kStateMemory16);
    TAImage target;
    target.Resize(w, 1, false);
    ASSERT_EQ(engine.Calculate(kCombineMedian, 3.0, target), 1);
    for (int32_t x = 0; x < w; ++x)
        EXPECT_EQ(target.Main->Data[x], words[static_cast<size_t>(x) % words.size()]) << x;
}

// An undefined pixel (NaN) of a whole-number frame, at the start of a run of
// the vector code or in its tail: the frame is kept as reals, the pixel stays
// undefined and is left out of the median.
TEST(SigmaMan, AWholeNumberFrameWithANaNIsKeptAsReals)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Index 0 opens the first run; 45 lies behind the last full run of 4, 8 or 16 values in a row
    // of 47.
    for (const int32_t at : {0, 45}) {
        TSigmaMan engine(100, "/nonexistent");
        TAImage frames[3];
        for (int32_t k = 0; k < 3; ++k) {
            frames[k].Resize(47, 1, false);
            std::fill(frames[k].Main->Data, frames[k].Main->Data + 47, 10.0f * (k + 1));
        }
        frames[0].Main->Data[at] = nan;
        for (const TAImage& frame : frames)
            ASSERT_EQ(engine.AddImage(frame, 1.0f), TSigmaMan::kAdded);
        EXPECT_EQ(engine.FrameState(0), TSigmaMan::kStateMemoryReal) << at;
        EXPECT_EQ(engine.FrameState(1), TSigmaMan::kStateMemory16) << at;
        TAImage target;
        target.Resize(47, 1, false);
        ASSERT_EQ(engine.Calculate(kCombineMedian, 3.0, target), 1);
        // Without the NaN, 20 and 30 remain and give 25. The neighbouring pixel still has 10, 20
        // and 30, hence 20, which shows that the gap affects its own pixel alone.
        EXPECT_EQ(target.Main->Data[at], 25.0f) << at;
        EXPECT_EQ(target.Main->Data[at == 0 ? 1 : 0], 20.0f) << at;
    }
}

// The word size belongs to the frame, not to the plane: one red value of 70000 puts the three
// planes in 32 bits. Choosing it from the main plane, which peaks at 18 here, would cut red off at
// 65535.
TEST(SigmaMan, ColourPlaneAboveSixteenBitsKeepsItsValues)
{
    TSigmaMan engine(100, "/nonexistent");
    TAImage a;
    MakeFrame(a, 2, 2, true, 10.0f);
    FillPlaneWith(*a.Red, 70000.0f);
    ASSERT_EQ(engine.AddImage(a, 1.0f), TSigmaMan::kAdded);
    EXPECT_EQ(engine.FrameState(0), TSigmaMan::kStateMemory32);
    TAImage target;
    target.Resize(2, 2, true);
    engine.Calculate(kCombineMedian, 3.0, target);
    EXPECT_FLOAT_EQ(target.Red->GetPixel(1, 1), 70000.0f);
    EXPECT_FLOAT_EQ(target.Main->GetPixel(1, 1), 10.0f + 1 + 7);
    EXPECT_FLOAT_EQ(target.Blue->GetPixel(1, 1), 2010.0f);
}

// Five colour frames over more than one block of values, combined in memory
// and again with every frame spilled to its block file.
TEST(SigmaMan, SpilledFramesGiveTheSameResultAndLeaveNoFiles)
{
    TTempFolder temp;
    std::vector<TAImage> frames(5);
    // A plane has 24,700 values and a colour frame 74,100, which passes the 65,536 values of a
    // block, so the second block starts inside a later plane. The bases run 0, 100, 200, 0, 100,
    // giving the median and the clipping ties to handle.
    for (size_t i = 0; i < frames.size(); ++i)
        MakeFrame(frames[i], 190, 130, true, 100.0f * static_cast<float>(i % 3));
    *frames[4].Main->PixelPtr(5, 5) = 100000.0f; // one frame in 32 bits
    for (const int32_t method : {kCombineMedian, kCombineSigmaMean, kCombineSigmaSum}) {
        TAImage inMemory;
        TAImage spilled;
        inMemory.Resize(190, 130, true);
        spilled.Resize(190, 130, true);
        {
            // The inner scope ends the engines before the folder is checked: the spill files and
            // their folder are removed when the engine is destroyed.
            TSigmaMan memory(100, temp.Path());
            TSigmaMan disk(0, temp.Path());
            for (const TAImage& frame : frames) {
                ASSERT_EQ(memory.AddImage(frame, 1.0f), TSigmaMan::kAdded);
                ASSERT_EQ(disk.AddImage(frame, 1.0f), TSigmaMan::kAdded);
            }
            EXPECT_EQ(disk.FrameState(0), TSigmaMan::kStateFile16);
            EXPECT_EQ(disk.FrameState(4), TSigmaMan::kStateFile32);
            EXPECT_EQ(memory.FrameState(4), TSigmaMan::kStateMemory32);
            // The spill folder comes into being with the first spill; an engine that stayed in
            // memory reports an empty path.
            EXPECT_TRUE(memory.SpillFolder().empty());
            EXPECT_TRUE(std::filesystem::exists(disk.SpillFolder() + "/PreProc0004.tmp"));
            // Exactly the owner's read, write and search rights, with nothing for group or others.
            EXPECT_EQ(std::filesystem::status(disk.SpillFolder()).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_all);
            memory.Calculate(method, 2.0, inMemory);
            disk.Calculate(method, 2.0, spilled);
        }
        EXPECT_EQ(Pixels(*spilled.Main), Pixels(*inMemory.Main));
        EXPECT_EQ(Pixels(*spilled.Red), Pixels(*inMemory.Red));
        EXPECT_EQ(Pixels(*spilled.Blue), Pixels(*inMemory.Blue));
        EXPECT_TRUE(FolderIsEmpty(temp.Path()));
    }
}

TEST(SigmaMan, MedianOfFramesPixelByPixel)
{
    std::vector<TAImage> frames(4);
    const float bases[] = {10, 40, 20, 30};
    for (size_t i = 0; i < frames.size(); ++i)
        MakeFrame(frames[i], 5, 3, false, bases[i]);
    TSigmaMan engine(100, "/nonexistent");
    for (const TAImage& frame : frames)
        engine.AddImage(frame, 1.0f);
    TAImage target;
    target.Resize(5, 3, false);
    engine.Calculate(kCombineMedian, 2.0, target);
    // The middle pair 20 and 30 plus the ramp, halved in integers.
    EXPECT_FLOAT_EQ(target.Main->GetPixel(4, 2), 25.0f + 4 + 14);
}

// A failed spill is reported but loses nothing: the frame keeps its slot and its words, so a
// caller must not add it a second time after kDiskProblem.
TEST(SigmaMan, SpillIntoAMissingFolderIsADiskProblem)
{
    TTempFolder temp;
    TSigmaMan engine(0, temp / "missing");
    TAImage a;
    MakeFrame(a, 40, 40, false, 0.0f); // 3,200 bytes: above a budget of 0
    EXPECT_EQ(engine.AddImage(a, 1.0f), TSigmaMan::kDiskProblem);
    // The frame stays added, in memory.
    EXPECT_EQ(engine.FrameCount(), 1);
    EXPECT_EQ(engine.FrameState(0), TSigmaMan::kStateMemory16);
}

TEST(SigmaMan, LostBlockFileLeavesItsFrameOut)
{
    TTempFolder temp;
    TSigmaMan engine(0, temp.Path());
    TAImage a;
    TAImage b;
    TAImage c;
    MakeFrame(a, 40, 40, false, 10.0f);
    MakeFrame(b, 40, 40, false, 20.0f);
    MakeFrame(c, 40, 40, false, 900.0f);
    engine.AddImage(a, 1.0f);
    engine.AddImage(b, 1.0f);
    engine.AddImage(c, 1.0f);
    // File numbers follow the order of adding, from 0, so this is the frame at 900. The loss is
    // noticed when Calculate reads the files, which is why the state is looked at afterwards.
    std::filesystem::remove(engine.SpillFolder() + "/PreProc0002.tmp");
    TAImage target;
    target.Resize(40, 40, false);
    engine.Calculate(kCombineMedian, 2.0, target);
    EXPECT_EQ(engine.FrameState(2), TSigmaMan::kStateFailed);
    // The median of 10 and 20. Had the third frame still counted, it would be 20.
    EXPECT_FLOAT_EQ(target.Main->GetPixel(0, 0), 15.0f);
}

TEST(SigmaMan, ABlockFileThatCannotBeReadIsADiskProblem)
{
    TTempFolder temp;
    TSigmaMan engine(0, temp.Path());
    for (const float base : {10.0f, 20.0f, 30.0f}) {
        TAImage frame;
        MakeFrame(frame, 300, 300, false, base); // two blocks
        ASSERT_EQ(engine.AddImage(frame, 1.0f), TSigmaMan::kAdded);
    }
    // Shorter than its frame: the second block cannot be read.
    std::filesystem::resize_file(engine.SpillFolder() + "/PreProc0001.tmp", 65536 * 2);
    TAImage target;
    target.Resize(300, 300, false);
    EXPECT_EQ(engine.Calculate(kCombineMedian, 2.0, target), TSigmaMan::kDiskProblem);
    EXPECT_EQ(engine.FrameState(1), TSigmaMan::kStateFailed);
}

// 150 spilled frames of two blocks each under an open-file limit of 48 that
// nothing can raise: every frame is read back all the same.
int CombineUnderADescriptorLimit()
{
    constexpr int32_t kFrames = 150;
    // Soft and hard limit alike; with the soft one alone, the process could raise it again.
    const rlimit limit{48, 48};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
    TTempFolder temp;
    TSigmaMan engine(0, temp.Path());
    engine.Workers = 3;
    TAImage frame;
    frame.Resize(260, 260, false);
    for (int32_t f = 0; f < kFrames; ++f) {
        for (int32_t i = 0; i < frame.Main->Count; ++i)
            frame.Main->Data[i] = static_cast<float>(3 * f + i % 1000);
        if (engine.AddImage(frame, 1.0f) != TSigmaMan::kAdded) return 3;
    }
    if (engine.FrameState(kFrames - 1) != TSigmaMan::kStateFile16) return 4;
    TAImage target;
    target.Resize(260, 260, false);
    if (engine.Calculate(kCombineSigmaMean, 3.0, target) != 1) return 5;
    // Nothing is clipped: the mean of 3 f over the frames is 223.5.
    for (int32_t i = 0; i < target.Main->Count; ++i)
        if (target.Main->Data[i] != static_cast<float>(223.5 + i % 1000)) return 6;
    return 0;
}

TEST(SigmaMan, MoreFramesThanTheOpenFileLimitAreAllRead)
{
    // The threadsafe style starts the test program anew for the child instead of carrying on from
    // a bare fork, which matters as the engine runs with several workers.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(CombineUnderADescriptorLimit()), ::testing::ExitedWithCode(0), "");
}

// Frames of a single pixel keep the budget out of play, so the slot count is the limit that is
// hit. The refused frame must leave FrameCount unchanged.
TEST(SigmaMan, TheFrameAfterTheLastSlotIsRefused)
{
    TSigmaMan engine(1000, "/nonexistent");
    TAImage a;
    MakeFrame(a, 1, 1, false, 3.0f);
    for (int32_t i = 0; i < TSigmaMan::kMaxFrames; ++i)
        ASSERT_EQ(engine.AddImage(a, 1.0f), TSigmaMan::kAdded);
    EXPECT_EQ(engine.AddImage(a, 1.0f), TSigmaMan::kNoResources);
    EXPECT_EQ(engine.FrameCount(), TSigmaMan::kMaxFrames);
}

// The number is padded to four digits; the spill tests above build their paths from the same
// pattern. The budgets are checked against a lower bound for mono and an upper bound for colour,
// not against exact values.
TEST(SigmaMan, TempFileNames)
{
    EXPECT_EQ(PreprocTempFileName(0), "PreProc0000.tmp");
    EXPECT_EQ(PreprocTempFileName(1999), "PreProc1999.tmp");
    EXPECT_GE(PreprocMemoryBudgetMono(), 1000);
    EXPECT_LE(PreprocMemoryBudgetColour(), 3000);
}

} // namespace
} // namespace ov
