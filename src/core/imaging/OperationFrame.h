#pragma once

#include "base/ParallelFor.h"
#include "base/image/PlaneSelection.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/image/TMaskRect.h"
#include "base/options/ProgressHooks.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace ov {

// The frame of every image operation: three layers, each written once here.
//
// 1. A row worker computes one destination row at a time, taking the rows from
//    a counter shared by all participants of the run (RowWorkerLoop).
// 2. A plane driver, named after the operation with the ending BW
//    (MedianFilterBW, FormulaFilterBW), runs the worker on the calling thread
//    and ThreadCount() - 1 new ones, then mixes the result with the source
//    through the selection mask and reports the end to the wait window
//    (RunPlaneDriver).
// 3. A colour wrapper on TAImage applies the driver to the main plane (mono,
//    or green) and, for colour, to the red and blue planes: one after the other
//    (RunPlanesInTurn), or, where a plane's run is cheap to start, all three at
//    once (RunPlanesAtOnce, with TRunSource for the source image and
//    PlaneThreads for the threads a plane may use itself).
//
// Work that is not split by rows (bands, strips, tiles) takes its items from
// ForEachItemWithScratch, each participant with its own buffers.
//
// A typical operation (a 3-pixel horizontal mean):
//
//   bool MeanFilterBW(TBWImage& dest, const TBWImage& source, bool progress)
//   {
//       return RunPlaneDriver(dest, source, progress, [&](int32_t y, int32_t left, int32_t right) {
//           for (int32_t x = left; x <= right; ++x)
//               *dest.PixelPtr(x, y) = (source.GetPixelMirrored(x - 1, y) + source.GetPixelFast(x, y) +
//                                      source.GetPixelMirrored(x + 1, y)) / 3;
//       });
//   }
//
//   bool MeanFilter(TAImage& image, const TAImage* source, bool progress)
//   {
//       return RunPlanesInTurn(image, source, [&](TBWImage& dest, const TBWImage& from) {
//           return MeanFilterBW(dest, from, progress);
//       });
//   }
//
// Rules every operation shares:
// - Rows count from 0, the first stored row. Workers compute only the rows and
//   columns of the destination's MaskBounds and write only the rows they took;
//   a row outside the rectangle costs one counter step. An allocated mask with
//   nothing selected gives no row at all.
// - The source and the destination of a driver are different planes of the
//   same size (a driver given planes of different sizes changes nothing and
//   answers false). Workers read the source freely.
// - The mask blend mixes only the rows of the rectangle: weight 0 returns a
//   pixel to the source, 65535 keeps the result. Rows outside keep what the
//   destination held.
// - Progress: with the progress flag each worker calls ImageProgress(height, 0,
//   plane index, plane count) when it starts and ImageProgress(height, row,
//   ...) after each row, and stops at once when that answers false (the user
//   cancelled; every worker then stops after its current row). The plane index
//   and count come from the destination's kind (ChannelIndex): main 0, red 1,
//   blue 2 of 3, mono 0 of 1. The driver still blends, then answers
//   ProgressHookFull(): false after a cancel. The sequential wrapper starts no
//   further plane after a cancel and ends with ProgressHookClear(), which
//   closes the wait window.
// - Threads come only from TSyncCounter::ParCall and TSyncRGB::ParCall3; each
//   worker takes the program's floating-point mode. A worker's exception
//   reaches the caller once every participant has finished; the wrappers still
//   free their scratch plane or duplicate, and the sequential one closes the
//   wait window.
// - Results never depend on the number of threads: each row is computed alone.

// ---- 1. Row worker ----

// The progress reports of one plane's workers.
class TRowProgress
{
public:
    TRowProgress(const TBWImage& dest, bool enabled)
        : height_(dest.Height), channel_(dest.ChannelIndex()), enabled_(enabled)
    {
    }
    // The report at a worker's start. Its answer is not asked: a call with
    // done = 0 clears a pending cancel.
    void Start() const;
    // The report after row Row; false when the user cancelled.
    bool RowDone(int32_t row) const;

private:
    int32_t height_;
    TBWImage::TChannelIndex channel_;
    bool enabled_;
};

// The loop of one participant: takes rows from Counter until they pass
// Bounds.Bottom, skipping those above Bounds.Top, and calls
// ComputeRow(y, Bounds.Left, Bounds.Right) for the others; stops after a row
// whose report answered false. Bounds come from the driver (one call of
// MaskBounds before the run: workers must not update the mask's rectangle).
// Progress: a TRowProgress, or an object with the same Start and RowDone for
// an operation that reports its own way.
template <class Progress, class RowFn>
void RowWorkerLoop(const TMaskRect& bounds, TSyncCounter& counter, const Progress& progress, RowFn&& computeRow)
{
    progress.Start();
    for (;;) {
        const int32_t y = counter.NextIndex();
        // Bottom first: an empty selection's Top lies far below its Bottom.
        if (y > bounds.Bottom) return;
        if (y < bounds.Top) continue;
        computeRow(y, bounds.Left, bounds.Right);
        if (!progress.RowDone(y)) return;
    }
}

// Work items that are not rows of a masked plane (bands, strips, tiles):
// Work(scratch, i) for every item 0 .. Items - 1 over Threads participants
// (fewer when there are fewer items), each with its own Scratch =
// MakeScratch(); in order on the caller when only one takes part.
template <class MakeScratch, class Work>
void ForEachItemWithScratch(int32_t items, int32_t threads, MakeScratch&& makeScratch, Work&& work)
{
    const int32_t n = std::clamp(threads, 1, std::max(items, 1));
    if (n == 1) {
        if (items <= 0) return;
        auto scratch = makeScratch();
        for (int32_t i = 0; i < items; ++i)
            work(scratch, i);
        return;
    }
    TSyncCounter counter(n);
    TSyncCounter::ParCall(counter, [&] {
        auto scratch = makeScratch();
        for (int32_t i = counter.NextIndex(); i < items; i = counter.NextIndex())
            work(scratch, i);
    });
}

// ---- 2. Plane driver ----

// The run of a plane driver without its blend: ComputeRow(scratch, y, left,
// right) over the rows of Dest's mask rectangle on Threads participants, each
// with its own Scratch = MakeScratch() (line buffers, sample arrays). For
// drivers whose blend differs from RunPlaneDriverWithScratch's (every row, or
// only after a completed run).
template <class MakeScratch, class RowFn>
void RunRowWorkers(const TBWImage& dest, bool progress, MakeScratch&& makeScratch, RowFn&& computeRow,
                   int32_t threads = ThreadCount())
{
    const TMaskRect bounds = dest.MaskBounds();
    const TRowProgress report(dest, progress);
    TSyncCounter counter(std::max(threads, 1));
    TSyncCounter::ParCall(counter, [&] {
        auto scratch = makeScratch();
        RowWorkerLoop(bounds, counter, report,
                      [&](int32_t y, int32_t left, int32_t right) { computeRow(scratch, y, left, right); });
    });
}

// RunRowWorkers, then Dest.MaskBlendRows(Source, 0, false). Answers
// ProgressHookFull() with Progress, else true; false without a run when the
// planes differ in size.
template <class MakeScratch, class RowFn>
bool RunPlaneDriverWithScratch(TBWImage& dest, const TBWImage& source, bool progress,
                               MakeScratch&& makeScratch, RowFn&& computeRow, int32_t threads = ThreadCount())
{
    if (!dest.SameSize(source)) return false;
    RunRowWorkers(dest, progress, makeScratch, computeRow, threads);
    if (&dest != &source) dest.MaskBlendRows(source, 0, false);
    return !progress || ProgressHookFull();
}

// The same for workers without scratch: ComputeRow(y, left, right).
template <class RowFn>
bool RunPlaneDriver(TBWImage& dest, const TBWImage& source, bool progress, RowFn&& computeRow,
                    int32_t threads = ThreadCount())
{
    struct TNoScratch
    {
    };
    return RunPlaneDriverWithScratch(
        dest, source, progress, [] { return TNoScratch{}; },
        [&](TNoScratch&, int32_t y, int32_t left, int32_t right) { computeRow(y, left, right); }, threads);
}

// ---- 3. Colour wrappers ----

// One plane after the other, each over all threads: Driver(dest plane, source
// plane) → true when completed. Without Source the image is processed in
// place, each plane read from a scratch copy (NewPlane, SelectPlane); with it
// Source's planes are read. Main first; red and blue follow only while the
// driver answers true. Ends with ProgressHookClear() and answers the last
// driver's answer. Raises "Out of memory" (nothing changed) when the scratch
// plane cannot be had.
template <class DriverFn> bool RunPlanesInTurn(TAImage& image, const TAImage* source, DriverFn&& driver)
{
    std::unique_ptr<TBWImage> scratch = image.NewPlane(source);
    bool done = false;
    try {
        done = driver(*image.Main, SelectMainPlane(image, source, scratch.get()));
        if (done && image.IsColor()) {
            done = driver(*image.Red, SelectRedPlane(image, source, scratch.get()));
            if (done) done = driver(*image.Blue, SelectBluePlane(image, source, scratch.get()));
        }
    } catch (...) {
        ProgressHookClear();
        throw;
    }
    scratch.reset();
    ProgressHookClear();
    return done;
}

// The participants a plane's driver may use inside RunPlanesAtOnce: a third
// of ThreadCount() (at least 1) when the three planes run at once, else all.
int32_t PlaneThreads(const TAImage& source);

// The vector switch of drivers with a four-lane form: a large image
// (IsLargeForThreads) and the options' vector switch (UseSSE).
bool UseFourLanes(const TAImage& image);

// What a plane procedure of RunPlanesAtOnce is told besides its two planes.
struct TPlaneRun
{
    // kPlaneMain, kPlaneRed or kPlaneBlue: PlaneOfCode finds the matching
    // plane of a work image.
    int32_t Plane;
    // Participants the procedure's own parallel work may use (PlaneThreads).
    int32_t Threads;
};

// The three planes at once: Plane(dest plane, source plane, TPlaneRun) for
// main, red and blue. For a colour source with UseColorThreads the red and
// blue planes run on two new threads while main runs on the caller; for colour
// without the switch red, blue, then main run on the caller; for mono only
// main. Dest's mask rectangle is brought up to date first, so the procedures
// may read it (MaskPixelRange, MaskBlend) at the same time. Nothing unless both
// images have the same size and colour state.
template <class PlaneFn> void RunPlanesAtOnce(TAImage& dest, const TAImage& source, PlaneFn&& plane)
{
    if (!dest.SameSize(source, true)) return;
    dest.Main->MaskBounds();
    const int32_t threads = PlaneThreads(source);
    TSyncRGB sync(source.UseColorThreads());
    TSyncRGB::ParCall3(
        sync, source.IsColor(),
        [&] {
            plane(*dest.Main, *source.Main, TPlaneRun{kPlaneMain, threads});
        },
        [&] {
            plane(*dest.Red, *source.Red, TPlaneRun{kPlaneRed, threads});
        },
        [&] {
            plane(*dest.Blue, *source.Blue, TPlaneRun{kPlaneBlue, threads});
        });
}

// The source of a run that reads another image: the given one, or, without
// one (or given the destination itself), a duplicate of the destination's
// pixels (CreateLike with pixels; raises "Out of memory") that lives as long
// as this object.
class TRunSource
{
public:
    TRunSource(const TAImage& dest, const TAImage* source);
    const TAImage& Image() const { return *image_; }
    // The source is a duplicate made here (not the destination itself).
    bool IsCopy() const { return copy_ != nullptr; }

private:
    std::unique_ptr<TAImage> copy_;
    const TAImage* image_;
};

} // namespace ov
