/*
 * Draws an image into a 32-bit bitmap, with its own display levels or with separate levels and
 * tables for each colour, and also reads pixels back from a bitmap. A TRowJob gathers planes,
 * levels and scales, is given its pixel range by PrepareChunk, and is then rendered by a vector or
 * scalar kernel. Large images are divided into chunks, halves, bands or rows that threads draw
 * from a shared TSyncCounter. The selection render draws only the span of a row that holds mask
 * values and copies the rest from the unselected picture.
 */
#include "base/ParallelFor.h"
#include "base/display/TRowJob.h"
#include "base/image/ColorRowIndexes.h"
#include "base/image/DisplayRender.h"
#include "base/image/MaskPainting.h"
#include "base/image/SelectionRender.h"
#include "base/image/TAImage.h"
#include "platform/Processor.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <memory>

namespace ov {

namespace {

// Pixels of one mono chunk handed to a thread (a multiple of the kernels' 16).
constexpr int32_t kMonoChunk = 1 << 20;

bool IsDisplayBitmapOf(const vcl::TBitmap& bitmap, const TAImage& image)
{
    // Image and bitmap must agree in size because one pixel number addresses both in a job.
    return bitmap.PixelFormat() == vcl::TPixelFormat::pf32bit && bitmap.Width() == image.Width() &&
           bitmap.Height() == image.Height() && image.Main->Data != nullptr;
}

// A job over the whole image into Bitmap; levels and tables are the caller's.
TRowJob WholeImageJob(const TAImage& image, vcl::TBitmap& bitmap)
{
    TRowJob job;
    job.Total = image.PixelCount();
    job.DestBase = &bitmap;
    job.GreenBase = image.Main->Data;
    job.RedBase = image.RedPlane().Data;
    job.BlueBase = image.BluePlane().Data;
    return job;
}

// The vector kernels draw the pixels of the scalar ones at any size: small
// images (the magnifier's cut-out, thumbnails) take them too; only the
// threads wait for large ones.
bool UseVectorPath(const TAImage&)
{
    return platform::UseSSE();
}

// Renders Job in two halves on two threads of the parallel-for; returns once
// both are drawn.
void RenderBalancedInHalves(const TRowJob& job)
{
    // Both halves are copies of a job whose chunk is already prepared; the caller must have run
    // PrepareChunk before.
    TRowJob halves[2] = {job, job};
    HalveInt(halves[0].Count);
    halves[1].SplitHalf();
    TSyncCounter counter(2);
    TSyncCounter::ParCall(counter, [&] {
        // Each index is handed out once, so one thread may draw both halves if the other starts
        // late.
        for (int32_t k = counter.NextIndex(); k < 2; k = counter.NextIndex())
            halves[k].RenderRGBBalancedPair();
    });
}

// Whether RenderColorRows draws into Dest with Tables.
bool IsBalancedTarget(const TAImage& image, const vcl::TBitmap& dest, std::span<const uint8_t> tables)
{
    return IsDisplayBitmapOf(dest, image) && tables.size() >= 3 * static_cast<size_t>(TRowJob::kTableSize);
}

// The job of RenderColorRows over the whole image, no chunk prepared yet.
TRowJob BalancedJob(const TAImage& image, vcl::TBitmap& dest, const TColorRowLevels& levels)
{
    TRowJob job = WholeImageJob(image, dest);
    job.Lut = levels.Tables.data();
    job.Black = levels.BlackG;
    job.White = levels.WhiteG;
    job.BlackRed = levels.BlackR;
    job.WhiteRed = levels.WhiteR;
    job.BlackBlue = levels.BlackB;
    job.WhiteBlue = levels.WhiteB;
    const TDisplayScale g = DisplayScale4095(job.Black, job.White);
    job.Scale = g.Scale;
    job.Scale255 = g.Scale255;
    // Red and blue have levels of their own and therefore scales of their own; a shared scale
    // would misplace their values in the tables.
    job.ScaleRed = DisplayScale4095(job.BlackRed, job.WhiteRed).Scale;
    job.ScaleBlue = DisplayScale4095(job.BlackBlue, job.WhiteBlue).Scale;
    return job;
}

// Whether the 32 mask values from M on are all 0.
bool NoneSelected32(const uint16_t* m)
{
    const auto* p = reinterpret_cast<const __m128i*>(m);
    // Four registers of eight values are merged with OR, so a single non-zero value among the 32
    // survives. All 16 bytes comparing equal to zero gives the mask 0xFFFF. The unaligned loads
    // let the test start at any column.
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                     _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
}

// The first column of a mask row of W values with a non-zero value, W when
// none; 32 values are tested at a time, then four.
int32_t FirstSelected(const uint16_t* m, int32_t w)
{
    int32_t x = 0;
    while (x + 32 <= w && NoneSelected32(m + x))
        x += 32;
    for (uint64_t four = 0; x + 4 <= w; x += 4) {
        // The copy into a 64-bit integer tests four values at once without needing alignment. With
        // w = 100 and the first value at column 37, the scan skips 32, then 4, stops at the block
        // from 36, and the last loop finds 37.
        std::memcpy(&four, m + x, sizeof(four));
        if (four != 0) break;
    }
    while (x < w && m[x] == 0)
        ++x;
    return x;
}

// The last column of a mask row with a non-zero value (the row has one).
int32_t LastSelected(const uint16_t* m, int32_t w)
{
    // Here x is one past the columns still to be searched. With w = 100 and the last value at
    // column 70, the blocks of four bring it down to 72, and the closing loop steps to 71 and then
    // 70.
    int32_t x = w;
    while (x - 32 >= 0 && NoneSelected32(m + x - 32))
        x -= 32;
    for (uint64_t four = 0; x - 4 >= 0; x -= 4) {
        std::memcpy(&four, m + x - 4, sizeof(four));
        if (four != 0) break;
    }
    // This loop has no lower bound and ends only on a non-zero value, so an empty row must be
    // sorted out beforehand, as renderRow does with FirstSelected.
    do
        --x;
    while (m[x] == 0);
    return x;
}

// Rows of the selection render handed to a thread at a time.
constexpr int32_t kSelectionBand = 32;

} // namespace

void TAImage::DrawBitmap32(vcl::TBitmap& bitmap) const
{
    // A bitmap of another format or size is left untouched, with no report to the caller.
    if (!IsDisplayBitmapOf(bitmap, *this)) return;
    TRowJob job = WholeImageJob(*this, bitmap);
    job.Black = Visu.Black;
    job.White = Visu.White;
    const TDisplayScale s = DisplayScale4095(job.Black, job.White);
    job.Scale = s.Scale;
    job.Scale255 = s.Scale255;
    job.Lut = Visu.ByteLut.data();
    job.Colors = Visu.Palette.Packed.data();
    // The scalar and colour paths render this job directly and need the whole range prepared; the
    // mono chunks below prepare copies of their own.
    job.PrepareChunk(0, job.Total);

    const int32_t pk = Visu.Palette.GetKind();
    const bool vector = UseVectorPath(*this);
    if (!IsColor()) {
        if (!vector) {
            job.RenderMonoPalette(pk != 0);
            return;
        }
        // Chunks of the plane go over the parallel-for: a large frame is
        // drawn at the memory's pace rather than one core's.
        const int32_t chunks = (job.Total + kMonoChunk - 1) / kMonoChunk;
        const auto renderChunk = [&job, pk](int32_t k) {
            // Each chunk works on its own copy, since PrepareChunk changes the job and the threads
            // share the original.
            TRowJob part = job;
            if (!part.PrepareChunk(k * kMonoChunk, kMonoChunk)) return;
            if (pk != 0)
                part.RenderMonoPalettePair();
            else
                part.RenderMonoPaletteSse();
        };
        if (!platform::GetPermitMT() || chunks < 2) {
            for (int32_t k = 0; k < chunks; ++k)
                renderChunk(k);
            return;
        }
        TSyncCounter counter(ThreadCount());
        TSyncCounter::ParCall(counter, [&] {
            // Threads take the next chunk as they finish one, so a slow thread does not hold up a
            // fixed share of the image.
            for (int32_t k = counter.NextIndex(); k < chunks; k = counter.NextIndex())
                renderChunk(k);
        });
    } else if (vector) {
        if (platform::GetPermitMT() && IsLargeColor())
            DrawBMP32PrepareThread(job, pk, Visu.CurveKind);
        else
            RenderColorVector(job, pk, Visu.CurveKind);
    } else if (pk <= 1) {
        job.RenderRGB(pk == 1);
    } else {
        job.RenderLuminancePalette();
    }
}

void TAImage::RenderColorRows(vcl::TBitmap& dest, std::span<const uint8_t> tables, float blackR, float whiteR,
                              float blackG, float whiteG, float blackB, float whiteB) const
{
    if (!IsBalancedTarget(*this, dest, tables)) return;
    TRowJob job = BalancedJob(*this, dest, {tables, blackR, whiteR, blackG, whiteG, blackB, whiteB});
    job.PrepareChunk(0, job.Total);

    if (!UseVectorPath(*this))
        job.RenderRGBBalanced();
    else if (platform::GetPermitMT() && IsLargeColor())
        RenderBalancedInHalves(job);
    else
        job.RenderRGBBalancedPair();
}

void RenderColorRowsIndexed(const TAImage& image, vcl::TBitmap& dest, const TColorRowLevels& levels,
                            TColorRowIndexes* indexes)
{
    // The tests run in this order so that Prepare is called only with indexes present and a
    // fitting target. When it declines, the direct render takes over, which checks the target
    // again itself.
    if (indexes == nullptr || !IsBalancedTarget(image, dest, levels.Tables) ||
        !indexes->Prepare(image, levels)) {
        image.RenderColorRows(dest, levels.Tables, levels.BlackR, levels.WhiteR, levels.BlackG, levels.WhiteG,
                              levels.BlackB, levels.WhiteB);
        return;
    }
    const TIndexTables tables(levels);
    const int32_t w = image.Width(), h = image.Height();
    // Rounded up: 100 rows make 4 bands, and the min in the loop ends the last one after rows 96
    // to 99.
    const int32_t bands = (h + kSelectionBand - 1) / kSelectionBand;
    const auto renderBand = [&](int32_t band) {
        for (int32_t y = band * kSelectionBand; y < std::min(h, (band + 1) * kSelectionBand); ++y)
            RenderIndexedRow(*indexes, tables, y, 0, w - 1, dest.Pixels32FromBottom(y));
    };
    // A count of 1 keeps small images, or a run without threading permission, to a single worker
    // through the same loop.
    TSyncCounter counter(platform::GetPermitMT() && image.IsLargeForThreads() ? ThreadCount() : 1);
    TSyncCounter::ParCall(counter, [&] {
        for (int32_t band = counter.NextIndex(); band < bands; band = counter.NextIndex())
            renderBand(band);
    });
}

void RenderColorRowsInSelection(const TAImage& image, vcl::TBitmap& dest, const vcl::TBitmap& unselected,
                                const TColorRowLevels& levels, TColorRowIndexes* indexes)
{
    const TAMask& mask = image.Mask;
    const auto fits = [&](const vcl::TBitmap& b) {
        return b.PixelFormat() == vcl::TPixelFormat::pf32bit && b.Width() == mask.Width() &&
               b.Height() == mask.Height();
    };
    // With both bitmaps matching the mask and dest matching the image, mask and image have the
    // same size, which the row offsets below rely on. Otherwise the whole picture is drawn first
    // and the unselected one is laid over it.
    if (!IsBalancedTarget(image, dest, levels.Tables) || !mask.IsAllocated() || !fits(dest) ||
        !fits(unselected)) {
        RenderColorRowsIndexed(image, dest, levels, indexes);
        mask.DrawOverBitmap2(dest, unselected);
        return;
    }
    const TRowJob job = BalancedJob(image, dest, levels);
    const bool vector = UseVectorPath(image);
    // A curve being dragged: the tables alone change from step to step.
    const bool indexed = indexes != nullptr && indexes->Prepare(image, levels);
    const std::unique_ptr<TIndexTables> tables = indexed ? std::make_unique<TIndexTables>(levels) : nullptr;
    const int32_t w = image.Width(), h = image.Height();
    const size_t pixelBytes = sizeof(uint32_t);
    const auto renderRow = [&](int32_t y) {
        const uint16_t* m = mask.Data() + static_cast<int64_t>(y) * w;
        uint32_t* p = dest.Pixels32FromBottom(y);
        const uint32_t* s = unselected.Pixels32FromBottom(y);
        const int32_t x0 = FirstSelected(m, w);
        // A row without selection needs no rendering at all; this return also guards LastSelected,
        // which requires a non-zero value.
        if (x0 == w) {
            std::memcpy(p, s, pixelBytes * static_cast<size_t>(w));
            return;
        }
        const int32_t x1 = LastSelected(m, w);
        // Pixels on both sides of the selected span come straight from the unselected picture.
        // With w = 100 and a span of 10 to 19, 10 pixels are copied on the left and 80 on the
        // right.
        std::memcpy(p, s, pixelBytes * static_cast<size_t>(x0));
        std::memcpy(p + x1 + 1, s + x1 + 1, pixelBytes * static_cast<size_t>(w - 1 - x1));
        if (indexed) {
            RenderIndexedRow(*indexes, *tables, y, x0, x1, p + x0);
        } else {
            TRowJob part = job;
            // The job counts pixels over the whole image, so the span starts at y * w + x0,
            // whereas the indexed renderer is handed a pointer already moved to x0.
            part.PrepareChunk(y * w + x0, x1 - x0 + 1);
            if (vector)
                part.RenderRGBBalancedPair();
            else
                part.RenderRGBBalanced();
        }
        // This must follow the render: it works over the freshly drawn span, where unselected
        // pixels may still lie between selected ones.
        DrawOverRow2(p, s, m, x0, x1);
    };
    const int32_t bands = (h + kSelectionBand - 1) / kSelectionBand;
    const auto renderBand = [&](int32_t band) {
        for (int32_t y = band * kSelectionBand; y < std::min(h, (band + 1) * kSelectionBand); ++y)
            renderRow(y);
    };
    if (!platform::GetPermitMT() || !image.IsLargeForThreads() || bands < 2) {
        for (int32_t band = 0; band < bands; ++band)
            renderBand(band);
        return;
    }
    TSyncCounter counter(ThreadCount());
    TSyncCounter::ParCall(counter, [&] {
        for (int32_t band = counter.NextIndex(); band < bands; band = counter.NextIndex())
            renderBand(band);
    });
}

int32_t TAImage::LoadFromBitmap(vcl::TBitmap& bitmap, bool convert)
{
    if (bitmap.Width() != Width() || bitmap.Height() != Height()) return 0;
    if (bitmap.PixelFormat() != vcl::TPixelFormat::pf24bit &&
        bitmap.PixelFormat() != vcl::TPixelFormat::pf32bit) {
        // Converting alters the caller's bitmap, so it happens only on request; otherwise the load
        // ends with 0 and the planes unchanged.
        if (!convert) return 0;
        bitmap.ConvertTo24Bit();
    }
    // Row by row through plain pointers (a picture opened is large and this
    // is all its pixels), large images over the parallel-for.
    const int32_t step = bitmap.BytesPerPixel();
    const bool color = IsColor();
    auto takeRow = [&](int32_t y) {
        const uint8_t* p = bitmap.RowFromBottom(y);
        float* green = Main->PixelPtr(0, y);
        float* red = color ? Red->PixelPtr(0, y) : nullptr;
        float* blue = color ? Blue->PixelPtr(0, y) : nullptr;
        for (int32_t x = 0; x < Width(); ++x, p += step) {
            // Bytes are stored as blue, green, red. A mono image takes the green byte alone, not a
            // mix of the three.
            green[x] = p[1];
            if (color) {
                red[x] = p[2];
                blue[x] = p[0];
            }
        }
    };
    if (!IsLargeForThreads()) {
        for (int32_t y = 0; y < Height(); ++y)
            takeRow(y);
        return Height();
    }
    // Rows do not overlap in the planes, so threads can fill them in any order without locking.
    TSyncCounter counter(ThreadCount());
    TSyncCounter::ParCall(counter, [&] {
        for (int32_t y = counter.NextIndex(); y < Height(); y = counter.NextIndex())
            takeRow(y);
    });
    return Height();
}

void TAImage::SetPixelRGB(int32_t x, int32_t y, float r, float g, float b)
{
    // Main holds green in a colour image and is the only plane of a mono one, where r and b are
    // dropped.
    Main->SetPixel(x, y, g);
    if (Red) Red->SetPixel(x, y, r);
    if (Blue) Blue->SetPixel(x, y, b);
}

} // namespace ov
