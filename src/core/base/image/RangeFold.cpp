/*
 * Folds per-row extremes and background samples into an image's range and background. The
 * constructor fixes the planes, their sizes and the sample cells; Rows and Repaired then fill one
 * slot per row and mark it done, and TakeCells adds the means of cells lying wholly in those rows.
 * No lock is held, so concurrent calls must cover different rows, and all of them must have
 * finished before Store merges the slots. The planes are held by pointer and must outlive the
 * fold.
 */
#include "base/image/RangeFold.h"

#include "base/image/PlaneStatistics.h"
#include "base/image/RowKernels.h"
#include "base/image/TAImage.h"
#include "platform/Processor.h"
#include "vcl/Rounding.h"

#include <algorithm>

namespace ov {

TRangeFold::TRangeFold(TAImage& image) : image_(image), round_(!image.FloatData), vector_(platform::UseSSE())
{
    const std::array<TBWImage*, 3> planes{image.Main.get(), image.IsColor() ? image.Red.get() : nullptr,
                                          image.IsColor() ? image.Blue.get() : nullptr};
    for (size_t p = 0; p < planes.size(); ++p) {
        TBWImage* plane = planes[p];
        if (plane == nullptr) continue;
        // A plane without pixels has no rows to hand over: the separate pass
        // takes the range.
        if (plane->Data == nullptr || plane->Height <= 0) {
            // One such plane makes Store return false, even though rows of the other planes are
            // still accepted.
            usable_ = false;
            continue;
        }
        planes_[p].Plane = plane;
        planes_[p].Width = plane->Width;
        planes_[p].Extremes.assign(static_cast<size_t>(plane->Height), TBWImage::TMinMax{1e25f, -1e25f});
        // Bytes rather than vector<bool>, whose packed bits would make threads marking
        // neighbouring rows write the same memory.
        planes_[p].Done.assign(static_cast<size_t>(plane->Height), 0);
        planes_[p].Cells = BackgroundCells(*plane);
        planes_[p].Means.assign(planes_[p].Cells.size(), 0.0f);
        planes_[p].Taken.assign(planes_[p].Cells.size(), 0);
    }
}

int32_t TRangeFold::PlaneIndex(const TBWImage& plane) const
{
    for (size_t p = 0; p < planes_.size(); ++p) {
        const TPlaneRows& rows = planes_[p];
        // A plane of another size (the operation resized the image) is not
        // the one the fold was made for.
        if (rows.Plane == &plane && static_cast<size_t>(plane.Height) == rows.Extremes.size() &&
            plane.Width == rows.Width)
            return static_cast<int32_t>(p);
    }
    return -1;
}

bool TRangeFold::Takes(const TBWImage& plane) const
{
    return PlaneIndex(plane) >= 0;
}

void TRangeFold::Repaired(TBWImage& plane, int32_t y0, int32_t y1, float min, float max)
{
    const int32_t index = PlaneIndex(plane);
    if (index < 0) return;
    TPlaneRows& rows = planes_[static_cast<size_t>(index)];
    y0 = std::max(y0, 0);
    y1 = std::min(y1, plane.Height - 1);
    // The group's extremes stand for all its rows: the others' are neutral.
    for (int32_t y = y0; y <= y1; ++y) {
        rows.Extremes[static_cast<size_t>(y)] =
            y == y0 ? TBWImage::TMinMax{min, max} : TBWImage::TMinMax{1e25f, -1e25f};
        rows.Done[static_cast<size_t>(y)] = 1;
    }
    TakeCells(rows, y0, y1);
}

void TRangeFold::Rows(TBWImage& plane, int32_t y0, int32_t y1)
{
    const int32_t index = PlaneIndex(plane);
    if (index < 0) return;
    TPlaneRows& rows = planes_[static_cast<size_t>(index)];
    using TKernel = void (*)(float* a, int32_t n, float& min, float& max);
    // The block kernels take whole blocks of 8 and would read the next row
    // (or write it, another thread's): the rest of a row takes the plain loop.
    const bool avx2 = platform::CPUHasAVX2();
    const TKernel block =
        round_ ? (avx2 ? RowMinMaxRoundedAvx2 : RowMinMaxRoundedVec) : (avx2 ? RowMinMaxAvx2 : RowMinMaxVec);
    const TKernel plain = round_ ? RowMinMaxRounded : RowMinMax;
    const int32_t w = plane.Width;
    // A width of 21 gives 16 values to the block kernel and 5 to the plain one; without vector
    // support the plain kernel takes the whole row.
    const int32_t blocked = vector_ ? w / 8 * 8 : 0;
    for (int32_t y = std::max(y0, 0); y <= std::min(y1, plane.Height - 1); ++y) {
        float* row = plane.PixelPtr(0, y);
        TBWImage::TMinMax& m = rows.Extremes[static_cast<size_t>(y)];
        // Starting afresh lets a row handed over again replace its earlier extremes instead of
        // widening them.
        m = {1e25f, -1e25f};
        if (blocked > 0) block(row, blocked, m.Min, m.Max);
        if (blocked < w) {
            float lo, hi;
            plain(row + blocked, w - blocked, lo, hi);
            m.Min = std::min(m.Min, lo);
            m.Max = std::max(m.Max, hi);
        }
        rows.Done[static_cast<size_t>(y)] = 1;
    }
    // Only after the loop, since the means must come from the repaired and rounded pixels.
    TakeCells(rows, std::max(y0, 0), std::min(y1, plane.Height - 1));
}

void TRangeFold::TakeCells(TPlaneRows& rows, int32_t y0, int32_t y1)
{
    const TBWImage& plane = *rows.Plane;
    const int64_t w = plane.Width;
    // A cell reaches from its first pixel K to K + Width + 1; the cells come
    // in increasing order.
    const int64_t end = (static_cast<int64_t>(y1) + 1) * w;
    // Cells starting in an earlier row are skipped here even if they reach into these rows;
    // Background takes them later.
    auto cell = std::lower_bound(rows.Cells.begin(), rows.Cells.end(), static_cast<int64_t>(y0) * w);
    // With width 100 and rows 0 to 3, end is 400: the cell at 298 reaches pixel 399 and is taken,
    // the one at 299 reaches 400 in row 4 and is left. As the cells increase, the first that fails
    // ends the search.
    for (; cell != rows.Cells.end() && *cell + w + 1 < end; ++cell) {
        const size_t i = static_cast<size_t>(cell - rows.Cells.begin());
        rows.Means[i] = BackgroundCellMean(plane, *cell);
        rows.Taken[i] = 1;
    }
}

float TRangeFold::Background(TPlaneRows& rows)
{
    TBWImage& plane = *rows.Plane;
    if (rows.Cells.empty()) return plane.EstimateBackground();
    // Cells across the rows of two hand-overs are taken now.
    for (size_t i = 0; i < rows.Cells.size(); ++i) {
        if (rows.Taken[i] == 0) rows.Means[i] = BackgroundCellMean(plane, rows.Cells[i]);
    }
    // This may reorder the means, after which they no longer match Cells by index.
    return EstimateBackgroundFromCells(plane, rows.Means);
}

bool TRangeFold::Store()
{
    if (!usable_) return false;
    TBWImage::TMinMax range{0.0f, 0.0f};
    bool first = true;
    for (const TPlaneRows& rows : planes_) {
        if (rows.Plane == nullptr) continue;
        // A single row not handed over gives up the whole result, before anything is stored in the
        // image.
        if (std::find(rows.Done.begin(), rows.Done.end(), 0) != rows.Done.end()) return false;
        TBWImage::TMinMax m{1e25f, -1e25f};
        for (const TBWImage::TMinMax& row : rows.Extremes) {
            m.Min = std::min(m.Min, row.Min);
            m.Max = std::max(m.Max, row.Max);
        }
        if (round_) m = {RoundSingleSafe(m.Min), RoundSingleSafe(m.Max)};
        // The first plane replaces the 0 to 0 start, which would otherwise hold the minimum at 0:
        // planes spanning 120 to 900 and 80 to 700 give 80 to 900.
        range = first ? m : TBWImage::TMinMax{std::min(range.Min, m.Min), std::max(range.Max, m.Max)};
        first = false;
    }
    if (first) return false;
    for (const TPlaneRows& rows : planes_)
        if (rows.Plane != nullptr) rows.Plane->FillGuardWithLast();
    image_.Minimum = range.Min;
    image_.Maximum = range.Max;
    // Indexed as the constructor ordered the planes: main, red, blue. Absent planes stay 0.
    std::array<float, 3> backgrounds{};
    for (size_t p = 0; p < planes_.size(); ++p) {
        if (planes_[p].Plane != nullptr) backgrounds[p] = Background(planes_[p]);
    }
    image_.Background = CombineBackgrounds(image_, backgrounds[0], backgrounds[1], backgrounds[2]);
    return true;
}

} // namespace ov
