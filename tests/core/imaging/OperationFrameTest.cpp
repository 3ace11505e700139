/*
 * Runs the shared frame of image operations with a small three-pixel mean and checks which rows it
 * computes, on which threads, from which source and with which progress calls. The sequential run
 * takes the planes one after another and hands each to the plane driver, which calls back per row.
 * Expected values come from the same per-pixel function the filter uses, so they can be compared
 * exactly. Progress recorders are not passed to the filter, so they are built before the run and
 * outlive it. The planes-at-once run is tested apart, with a callback that notes plane and thread.
 */
#include "imaging/OperationFrame.h"

#include "base/ImageProgressHook.h"
#include "base/WorkerPool.h"
#include "base/image/PlaneSelection.h"
#include "base/image/TAImage.h"
#include "core/base/image/AllocationGate.h"
#include "core/imaging/ImagingTestSupport.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;
using test::TProgressRecorder;

// ---- A small operation built on the frame: the mean of three pixels along
// the row, reflected at the edges ----

float MeanAt(const TBWImage& source, int32_t x, int32_t y)
{
    // The neighbours at x - 1 and x + 1 fall outside the row at its ends, so they are read
    // mirrored; the middle pixel is inside for any x of the row.
    return (source.GetPixelMirrored(x - 1, y) + source.GetPixelFast(x, y) +
            source.GetPixelMirrored(x + 1, y)) /
           3.0f;
}

// OnRow is told every row a worker computes, from that worker's thread.
template <class OnRow> bool MeanFilterBW(TBWImage& dest, const TBWImage& source, bool progress, OnRow onRow)
{
    // The driver's answer is passed on: false when the run is cancelled or the planes differ in
    // size. The column range includes its right end, so a loop with x < right would lose the last
    // column.
    return RunPlaneDriver(dest, source, progress, [&](int32_t y, int32_t left, int32_t right) {
        onRow(y);
        for (int32_t x = left; x <= right; ++x)
            *dest.PixelPtr(x, y) = MeanAt(source, x, y);
    });
}

bool MeanFilterBW(TBWImage& dest, const TBWImage& source, bool progress)
{
    return MeanFilterBW(dest, source, progress, [](int32_t) {});
}

bool MeanFilter(TAImage& image, const TAImage* source, bool progress)
{
    // With no source given, the filter reads a copy of the plane. The mean needs this: writing x
    // in place would change the left neighbour that x + 1 reads next.
    return RunPlanesInTurn(image, source, [&](TBWImage& dest, const TBWImage& from) {
        return MeanFilterBW(dest, from, progress);
    });
}

// ---- Plane selection and the scratch plane ----

TEST(PlaneSelection, TakesTheSourcePlaneOrACopyOfOwnPlane)
{
    TAImage image, source;
    test::MakeBlank(image, 6, 5, true);
    test::MakeBlank(source, 6, 5, true);
    FillRandom(image, 1);
    FillRandom(source, 2);
    EXPECT_EQ(&SelectMainPlane(image, &source, nullptr), source.Main.get());
    EXPECT_EQ(&SelectRedPlane(image, &source, nullptr), source.Red.get());
    EXPECT_EQ(&SelectBluePlane(image, &source, nullptr), source.Blue.get());

    const std::unique_ptr<TBWImage> scratch = image.NewPlane(nullptr);
    ASSERT_TRUE(scratch);
    EXPECT_EQ(scratch->Width, 6);
    EXPECT_EQ(scratch->Height, 5);
    // The red plane is copied into the scratch plane and the scratch returned; the blue request
    // below overwrites it, so a selected copy holds until the next selection.
    EXPECT_EQ(&SelectRedPlane(image, nullptr, scratch.get()), scratch.get());
    EXPECT_TRUE(SamePixels(*scratch, *image.Red));
    SelectBluePlane(image, nullptr, scratch.get());
    EXPECT_TRUE(SamePixels(*scratch, *image.Blue));
    // With a source there is nothing to copy, so no scratch plane is made.
    EXPECT_EQ(image.NewPlane(&source), nullptr);

    // A mono source serves all three planes.
    TAImage mono;
    test::MakeBlank(mono, 6, 5, false);
    EXPECT_EQ(&SelectBluePlane(image, &mono, nullptr), mono.Main.get());
}

std::string SelectError(const TAImage& image, const TAImage* source, TBWImage* scratch, int32_t kind)
{
    try {
        SelectPlane(image, source, scratch, kind);
    } catch (const EOrvetica& e) {
        return e.what();
    }
    return "";
}

TEST(PlaneSelection, RefusesAmbiguousOrUnknownRequests)
{
    TAImage image, source;
    test::MakeBlank(image, 4, 4, true);
    test::MakeBlank(source, 4, 4, true);
    TBWImage scratch;
    scratch.SetSize(4, 4);
    struct TCase
    {
        const TAImage* Source;
        TBWImage* Scratch;
        int32_t Kind;
        const char* Error;
    };
    // Exactly one of source and scratch must be given: both or neither is refused. Code 1 is no
    // accepted plane; the message tells which of the two paths met it.
    for (const TCase& c :
         {TCase{&source, &scratch, kPlaneMain, "NonNullImage"},
          TCase{nullptr, nullptr, kPlaneMain, "NonNullImage"}, TCase{&source, nullptr, 1, "NonNullImage"},
          TCase{nullptr, &scratch, 1, "NonNullImagePlane"}, TCase{nullptr, &scratch, kPlaneBlue, ""}})
        EXPECT_EQ(SelectError(image, c.Source, c.Scratch, c.Kind), c.Error) << c.Kind;
}

TEST(PlaneSelection, ScratchPlaneThatCannotBeHadRaises)
{
    TAImage image;
    test::MakeBlank(image, 200, 200, false);
    // Set up after the image, whose own plane must still be allocated. The scratch plane of 200 x
    // 200 floats takes 160,000 bytes, and its refusal must come as EOrvetica.
    const test::AllocationGate refuse(1000, -1);
    try {
        image.NewPlane(nullptr);
        FAIL() << "no exception";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Out of memory");
    }
}

// ---- Plane driver ----

TEST(PlaneDriver, WithoutMaskComputesEveryRowAndColumn)
{
    TBWImage source, dest;
    source.SetSize(37, 23);
    dest.SetSize(37, 23);
    FillRandom(source, 3);
    EXPECT_TRUE(MeanFilterBW(dest, source, false));
    for (int32_t y = 0; y < 23; ++y) {
        for (int32_t x = 0; x < 37; ++x)
            ASSERT_EQ(dest.GetPixelFast(x, y), MeanAt(source, x, y)) << x << ", " << y;
    }
}

// A selection over rows 10 .. 20 with weights 0, 32768 and 65535 in three
// column ranges: the rows outside are not touched, inside the result is mixed
// with the source by the weight.
TEST(PlaneDriver, BlendsThroughTheMaskRowsOnly)
{
    TAImage image;
    test::MakeBlank(image, 30, 32, false);
    // The driver is given planes, not the image, so the mask has to be reached through the
    // destination plane; a plane that belongs to no image would be computed in full.
    TBWImage& dest = *image.Main;
    TBWImage source;
    source.SetSize(30, 32);
    FillRandom(source, 4);
    // -5 marks what was not written: rows 0 to 9 and 21 to 31 must keep it, while in the selected
    // rows a weight of 0 gives the source pixel, not the old -5.
    test::FillPlaneWith(dest, -5.0f);
    image.Mask.Allocate();
    const auto weightAt = [](int32_t x) -> uint16_t { return x < 10 ? 0 : x < 20 ? 32768 : 65535; };
    for (int32_t y = 10; y <= 20; ++y) {
        for (int32_t x = 0; x < 30; ++x)
            image.Mask.SetValue(x, y, weightAt(x));
    }
    // Drops the stored bounds so that the range of rows is worked out again from the values just
    // set.
    image.Mask.BoundsValid = false;
    EXPECT_TRUE(MeanFilterBW(dest, source, false));
    EXPECT_NEAR(MaskWeight(32768), 0.500008f, 1e-6f);
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 30; ++x) {
            const float got = dest.GetPixelFast(x, y);
            if (y < 10 || y > 20) {
                ASSERT_EQ(got, -5.0f) << x << ", " << y;
                continue;
            }
            const float result = MeanAt(source, x, y), src = source.GetPixelFast(x, y);
            const uint16_t w = weightAt(x);
            // 32768 / 65535 is 0.500008, so the middle columns take that share of the result and
            // 0.499992 of the source; 0 and 65535 give one of them alone.
            const float want = w == 0 ? src : w == 65535 ? result : result * 0.500008f + src * 0.499992f;
            ASSERT_NEAR(got, want, 2e-3f) << x << ", " << y;
            ASSERT_EQ(got, MaskMix(result, src, w)) << x << ", " << y;
        }
    }
}

TEST(PlaneDriver, EmptySelectionComputesNoRow)
{
    TAImage image;
    test::MakeBlank(image, 300, 400, false);
    FillRandom(image, 5);
    TBWImage before;
    before.SetSize(300, 400);
    image.Main->CopyDataTo(before);
    image.Mask.Allocate();
    image.Mask.BoundsValid = false;
    std::atomic<int32_t> rows{0};
    TBWImage source;
    source.SetSize(300, 400);
    FillRandom(source, 6);
    // A run with no rows is still a finished one, so the answer is true. The counter is atomic
    // since rows may be reported by several threads.
    EXPECT_TRUE(MeanFilterBW(*image.Main, source, false, [&](int32_t) { ++rows; }));
    EXPECT_EQ(rows.load(), 0);
    EXPECT_TRUE(SamePixels(*image.Main, before));
}

TEST(PlaneDriver, PlanesOfDifferentSizesAreLeftAlone)
{
    TBWImage source, dest;
    source.SetSize(10, 10);
    // One row more than the source. The refusal answers false, as a cancel does, so a caller
    // cannot tell the two apart by the result.
    dest.SetSize(10, 11);
    test::FillPlaneWith(dest, 3.0f);
    EXPECT_FALSE(MeanFilterBW(dest, source, false));
    for (int32_t i = 0; i < dest.Count; ++i)
        ASSERT_EQ(dest.Data[i], 3.0f);
}

// With the multithreading switch off the caller computes every row in
// ascending order; with it on the rows are shared and the plane is the same.
TEST(PlaneDriver, OneThreadTakesTheRowsInOrderAndMatchesMany)
{
    TBWImage source, one, many;
    source.SetSize(500, 300);
    one.SetSize(500, 300);
    many.SetSize(500, 300);
    FillRandom(source, 7);
    std::vector<int32_t> order;
    std::vector<std::thread::id> threads;
    {
        const test::TThreadsGuard off(false);
        // Plain vectors are enough here: with the threads off the caller alone runs this.
        MeanFilterBW(one, source, false, [&](int32_t y) {
            order.push_back(y);
            threads.push_back(std::this_thread::get_id());
        });
    }
    ASSERT_EQ(order.size(), 300u);
    for (int32_t y = 0; y < 300; ++y) {
        EXPECT_EQ(order[static_cast<size_t>(y)], y);
        EXPECT_EQ(threads[static_cast<size_t>(y)], std::this_thread::get_id());
    }
    const test::TThreadsGuard on(true);
    MeanFilterBW(many, source, false);
    EXPECT_TRUE(SamePixels(one, many));
}

// ---- Progress and cancel ----

TEST(PlaneDriver, ReportsEachRowAndTheEnd)
{
    const test::TThreadsGuard off(false);
    TAImage image;
    test::MakeBlank(image, 5, 3, false);
    TProgressRecorder progress;
    EXPECT_TRUE(MeanFilter(image, nullptr, true));
    using C = TProgressRecorder::TCall;
    // First an opening call, then one per row with the row's number after the total of 3, so 0
    // appears twice. The call with -1 follows the last row, and {1, 1, 0, 0} closes the wait
    // window.
    const std::vector<C> want = {{3, 0, 0, 1}, {3, 0, 0, 1},   {3, 1, 0, 1},
                                 {3, 2, 0, 1}, {1, 1, -1, -1}, {1, 1, 0, 0}};
    EXPECT_EQ(progress.Calls(), want);
}

// The user cancels during the red plane of a sequential colour run: main is
// finished, red finished up to the row that saw the cancel, blue untouched,
// and the wait window is closed.
TEST(SequentialColourRun, CancelDuringRedStopsThereAndClosesTheWaitWindow)
{
    const test::TThreadsGuard off(false);
    TAImage image;
    test::MakeBlank(image, 20, 12, true);
    FillRandom(image, 8);
    const std::unique_ptr<TAImage> before = image.CreateLike(true, false);
    std::atomic<bool> cancelled{false};
    TProgressRecorder progress([&](const TProgressRecorder::TCall& c) {
        // Index 1 is the red plane. The flag stays set, so every later call is answered false as
        // well.
        if (c.Index == 1 && c.Done == 5) cancelled = true;
        return !cancelled;
    });
    EXPECT_FALSE(MeanFilter(image, nullptr, true));
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            ASSERT_EQ(image.Main->GetPixelFast(x, y), MeanAt(*before->Main, x, y));
            // The call for row 5 comes after that row is computed, so rows 0 to 5 are filtered and
            // 6 to 11 keep their old pixels.
            const float red = y <= 5 ? MeanAt(*before->Red, x, y) : before->Red->GetPixelFast(x, y);
            ASSERT_EQ(image.Red->GetPixelFast(x, y), red) << x << ", " << y;
            ASSERT_EQ(image.Blue->GetPixelFast(x, y), before->Blue->GetPixelFast(x, y));
        }
    }
    const std::vector<TProgressRecorder::TCall> calls = progress.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), (TProgressRecorder::TCall{1, 1, 0, 0}));
    for (const TProgressRecorder::TCall& c : calls)
        EXPECT_NE(c.Index, 2) << "blue started";
}

TEST(SequentialColourRun, CancelWithManyThreadsLeavesBlueAlone)
{
    const test::TThreadsGuard on(true);
    TAImage image;
    test::MakeBlank(image, 400, 300, true);
    FillRandom(image, 9);
    const std::unique_ptr<TAImage> before = image.CreateLike(true, false);
    std::atomic<bool> cancelled{false};
    TProgressRecorder progress([&](const TProgressRecorder::TCall& c) {
        // With several threads the calls need not come in order, so the test is >= and the number
        // of red rows done is left open; it is enough that red changed and blue did not.
        if (c.Index == 1 && c.Done >= 100) cancelled = true;
        return !cancelled;
    });
    EXPECT_FALSE(MeanFilter(image, nullptr, true));
    EXPECT_TRUE(SamePixels(*image.Blue, *before->Blue));
    EXPECT_FALSE(SamePixels(*image.Red, *before->Red));
    EXPECT_EQ(progress.Calls().back(), (TProgressRecorder::TCall{1, 1, 0, 0}));
}

// A worker that fails reaches the caller once every thread has finished; the
// wait window is closed all the same.
TEST(SequentialColourRun, WorkerExceptionReachesTheCaller)
{
    const test::TThreadsGuard on(true);
    TAImage image;
    test::MakeBlank(image, 300, 300, true);
    TProgressRecorder progress;
    const auto failing = [&](TBWImage& dest, const TBWImage& from) {
        return RunPlaneDriver(dest, from, true, [](int32_t y, int32_t, int32_t) {
            if (y == 77) throw std::runtime_error("row 77");
        });
    };
    // The exception keeps its type on its way from the row callback to the caller.
    EXPECT_THROW(RunPlanesInTurn(image, nullptr, failing), std::runtime_error);
    EXPECT_EQ(progress.Calls().back(), (TProgressRecorder::TCall{1, 1, 0, 0}));
}

// ---- Three planes at once ----

struct TPlaneCall
{
    int32_t Plane;
    std::thread::id Thread;
};

// With MainWaits, the main plane's run lasts (ten seconds at most) until two
// other threads have run the other planes: a worker of the pool takes a plane
// only when it comes before the caller has finished its own.
std::vector<TPlaneCall> RunAtOnce(int32_t w, int32_t h, bool color, bool mainWaits = false)
{
    TAImage dest, source;
    test::MakeBlank(dest, w, h, color);
    test::MakeBlank(source, w, h, color);
    std::mutex mutex;
    std::vector<TPlaneCall> calls;
    const std::thread::id caller = std::this_thread::get_id();
    // Takes the mutex itself, so it must not be called with the mutex held; the wait below runs
    // before the callback locks it.
    const auto othersDone = [&] {
        std::lock_guard lock(mutex);
        return std::count_if(calls.begin(), calls.end(),
                             [&](const TPlaneCall& c) { return c.Thread != caller; }) == 2;
    };
    RunPlanesAtOnce(dest, source, [&](TBWImage& to, const TBWImage& from, const TPlaneRun& run) {
        EXPECT_EQ(&to, PlaneOfCode(dest, run.Plane));
        EXPECT_EQ(&from, PlaneOfCode(source, run.Plane));
        if (mainWaits && run.Plane == kPlaneMain) {
            // The deadline keeps the test from hanging when no worker comes; the caller's checks
            // then fail instead.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!othersDone() && std::chrono::steady_clock::now() < end)
                std::this_thread::yield();
        }
        std::lock_guard lock(mutex);
        calls.push_back({run.Plane, std::this_thread::get_id()});
    });
    return calls;
}

TEST(ThreePlaneRun, LargeColourImagesRunThePlanesAtOnce)
{
    const test::TThreadsGuard on(true);
    const std::thread::id caller = std::this_thread::get_id();
    // With no pool workers there is no other thread to take red and blue, so this part is skipped.
    if (PoolWorkerCount() > 0) {
        const std::vector<TPlaneCall> large = RunAtOnce(800, 800, true, true);
        ASSERT_EQ(large.size(), 3u);
        for (const TPlaneCall& c : large)
            EXPECT_EQ(c.Thread == caller, c.Plane == kPlaneMain) << c.Plane;
    }

    // One column less, 639,200 pixels against 640,000, and the caller runs the planes itself in a
    // fixed order with main last.
    const std::vector<TPlaneCall> small = RunAtOnce(799, 800, true);
    ASSERT_EQ(small.size(), 3u);
    const int32_t order[3] = {kPlaneRed, kPlaneBlue, kPlaneMain};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(small[i].Plane, order[i]);
        EXPECT_EQ(small[i].Thread, caller);
    }

    // Size alone is not enough: without colour there is one plane and so one call.
    const std::vector<TPlaneCall> mono = RunAtOnce(800, 800, false);
    ASSERT_EQ(mono.size(), 1u);
    EXPECT_EQ(mono[0].Plane, kPlaneMain);
}

TEST(ThreePlaneRun, SharesTheProcessorsBetweenConcurrentPlanes)
{
    TAImage large, small;
    test::MakeBlank(large, 800, 800, true);
    test::MakeBlank(small, 100, 100, true);
    const test::TThreadsGuard on(true);
    // Three planes share the threads: 8 threads give 2 per plane, and 2 give 2 / 3 = 0, raised to
    // 1. The small image runs its planes in turn, so a plane may use them all.
    EXPECT_EQ(PlaneThreads(large), std::max(1, ThreadCount() / 3));
    EXPECT_EQ(PlaneThreads(small), ThreadCount());
    const test::TThreadsGuard off(false);
    EXPECT_EQ(PlaneThreads(large), 1);
}

TEST(RunSource, CopiesTheDestinationWhenNoOtherSourceIsGiven)
{
    TAImage dest, other;
    test::MakeBlank(dest, 8, 8, true);
    test::MakeBlank(other, 8, 8, true);
    FillRandom(dest, 10);
    const TRunSource given(dest, &other);
    EXPECT_EQ(&given.Image(), &other);
    EXPECT_FALSE(given.IsCopy());
    // The destination itself counts as no source: reading it while it is being written would mix
    // old and new pixels. The casts give both list entries one type, which the loop's list needs.
    for (const TAImage* source : {static_cast<const TAImage*>(nullptr), static_cast<const TAImage*>(&dest)}) {
        const TRunSource copy(dest, source);
        EXPECT_TRUE(copy.IsCopy());
        EXPECT_NE(&copy.Image(), &dest);
        EXPECT_TRUE(SamePixels(copy.Image(), dest));
    }
}

} // namespace
} // namespace ov
