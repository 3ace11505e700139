#include "base/NumericHelpers.h"
#include "base/ParallelFor.h"
#include "base/image/ColorFilterPattern.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/Demosaic.h"
#include "vcl/EOrvetica.h"

#include <algorithm>
#include <cmath>
#include <memory>

// X-Trans demosaicing. The 6 x 6 cell has its origin at column OX, row OY;
// green repeats every 3 pixels in both directions (in every 3 x 3 block the
// 2 x 2 square at its origin and the opposite corner are green), red and
// blue fill the other places. Offsets come from the options file or from the
// detection and may hold any integer: every phase is reduced with a floor
// modulo before it indexes the cell.

namespace ov {

namespace {

enum : uint8_t
{
    kG,
    kR,
    kB
};

// The cell for OX = OY = 0, first stored row first.
constexpr uint8_t kXTransCell[6][6] = {
    {kG, kG, kB, kG, kG, kR}, {kG, kG, kR, kG, kG, kB}, {kR, kB, kG, kB, kR, kG},
    {kG, kG, kR, kG, kG, kB}, {kG, kG, kB, kG, kG, kR}, {kB, kR, kG, kR, kB, kG},
};

// Missing samples of the red and blue working planes; any value with the
// sign bit set counts as missing.
constexpr float kMissing = -0.001f;
constexpr int32_t kMaxXTransThreads = 4;
constexpr float kXTintDown = 0.7f;
constexpr float kXTintUp = 1.4f;

bool IsSample(float v)
{
    return !std::signbit(v);
}

int32_t XTransThreads()
{
    return std::min(ThreadCount(), kMaxXTransThreads);
}

// Copies the frame's samples of colour Which into Plane (of the frame's size)
// over the marker.
void XTransInit(TBWImage& plane, const TBWImage& frame, int32_t ox, int32_t oy, uint8_t which)
{
    plane.Fill(kMissing);
    const int32_t w = std::min(plane.Width, frame.Width), h = std::min(plane.Height, frame.Height);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* cell = kXTransCell[FloorMod(y - oy, 6)];
        const float* in = frame.PixelPtr(0, y);
        float* out = plane.PixelPtr(0, y);
        int32_t column = FloorMod(-ox, 6);
        for (int32_t x = 0; x < w; ++x) {
            if (cell[column] == which) out[x] = in[x];
            if (++column == 6) column = 0;
        }
    }
}

// Rows 0 .. Height - 1 handed out on up to 4 threads.
template <class RowFn> void XTransRows(int32_t height, RowFn&& row)
{
    TSyncCounter counter(XTransThreads());
    TSyncCounter::ParCall(counter, [&] {
        for (int32_t y = counter.NextIndex(); y < height; y = counter.NextIndex())
            row(y);
    });
}

} // namespace

void XTrGreen(TBWImage& dest, const TBWImage& frame, int32_t ox, int32_t oy)
{
    if (!dest.SameSize(frame) || !frame.IsAllocated()) return;
    const int32_t ox3 = FloorMod(ox, 3), oy3 = FloorMod(oy, 3);
    const int32_t w = frame.Width, h = frame.Height;
    XTransRows(h, [&](int32_t y) {
        const float* above = frame.PixelPtr(0, TBWImage::MirrorCoord(y - 1, h));
        const float* here = frame.PixelPtr(0, y);
        const float* below = frame.PixelPtr(0, TBWImage::MirrorCoord(y + 1, h));
        const auto at = [w](const float* row, int32_t x) { return row[TBWImage::MirrorCoord(x, w)]; };
        float* out = dest.PixelPtr(0, y);
        const bool twoGreens = FloorMod(y - oy3, 3) < 2;
        int32_t phase = FloorMod(-ox3, 3);
        for (int32_t x = 0; x < w; ++x) {
            // The third column of each block: red or blue on rows with two
            // greens, the green on the others.
            const bool third = phase == 2;
            if (++phase == 3) phase = 0;
            if (twoGreens) {
                out[x] = third ? (at(here, x - 1) + at(here, x + 1)) * 0.5f : here[x];
            } else if (third) {
                out[x] = 0.2f * (here[x] + at(above, x - 1) + at(above, x + 1) + at(below, x - 1) +
                                 at(below, x + 1));
            } else {
                out[x] = (above[x] + below[x]) * 0.5f;
            }
        }
    });
}

void TBWImage::XTransRedInit(const TBWImage& frame, int32_t ox, int32_t oy)
{
    XTransInit(*this, frame, ox, oy, kR);
}

void TBWImage::XTransBlueInit(const TBWImage& frame, int32_t ox, int32_t oy)
{
    XTransInit(*this, frame, ox, oy, kB);
}

void XTrRBFinish1(TBWImage& plane)
{
    const int32_t w = plane.Width, h = plane.Height;
    if (w < 3 || h < 3) return;
    // The samples as they were before the pass: the workers read rows that
    // others are writing.
    const std::unique_ptr<TBWImage> before = plane.Clone();
    if (!before) throw EOrvetica("Out of memory");
    XTransRows(h - 2, [&](int32_t i) {
        const int32_t y = i + 1;
        const float* rows[3] = {before->PixelPtr(0, y - 1), before->PixelPtr(0, y),
                                before->PixelPtr(0, y + 1)};
        float* out = plane.PixelPtr(0, y);
        for (int32_t x = 1; x < w - 1; ++x) {
            if (IsSample(rows[1][x])) continue;
            float sum = 0.0f;
            int32_t count = 0;
            for (const float* row : rows) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const float v = row[x + dx];
                    if (IsSample(v)) {
                        sum += v;
                        ++count;
                    }
                }
            }
            if (count > 0) out[x] = -((1e-9f + sum) / static_cast<float>(count));
        }
    });
}

void TBWImage::XTransFillBorder()
{
    const auto fill = [this](int32_t x, int32_t y) {
        float sum = 0.0f;
        int32_t count = 0;
        for (int32_t v = std::max(y - 2, 0); v <= std::min(y + 2, Height - 1); ++v) {
            for (int32_t u = std::max(x - 2, 0); u <= std::min(x + 2, Width - 1); ++u) {
                const float s = GetPixelFast(u, v);
                if (IsSample(s)) {
                    sum += s;
                    ++count;
                }
            }
        }
        *PixelPtr(x, y) = count > 0 ? -(sum / static_cast<float>(count)) : 0.0f;
    };
    if (Data == nullptr) return;
    for (int32_t x = 0; x < Width; ++x) {
        fill(x, 0);
        fill(x, Height - 1);
    }
    for (int32_t y = 1; y < Height - 1; ++y) {
        fill(0, y);
        fill(Width - 1, y);
    }
    ClearSignBits();
}

void XTransFinishPlane(TBWImage& plane)
{
    XTrRBFinish1(plane);
    plane.XTransFillBorder();
}

void TBWImage::HalfSizeBayerChannel(const TBWImage& full)
{
    if (Data == nullptr || !full.IsAllocated()) return;
    for (int32_t i = 0; i < Height; ++i) {
        float* out = PixelPtr(0, i);
        for (int32_t j = 0; j < Width; ++j) {
            const int32_t x = 2 * j, y = 2 * i;
            out[j] = (full.GetPixelClamped(x, y) + full.GetPixelClamped(x + 1, y) +
                      full.GetPixelClamped(x, y + 1) + full.GetPixelClamped(x + 1, y + 1)) *
                     0.25f;
        }
    }
}

void TAImage::DemosaicXTrans(const TBWImage& frame, int32_t pattern, int32_t code)
{
    int32_t ox = 0, oy = 0;
    FindXTransOffsets(frame, ox, oy, true);
    // An odd pattern index exchanges red and blue.
    if ((pattern & 1) != 0) ox = FloorMod(ox + 3, 6);
    const bool color = IsColor();
    if (Main->SameSize(frame)) {
        XTrGreen(*Main, frame, ox, oy);
        if (!color) return;
        Red->XTransRedInit(frame, ox, oy);
        XTransFinishPlane(*Red);
        Blue->XTransBlueInit(frame, ox, oy);
        XTransFinishPlane(*Blue);
        return;
    }
    if (frame.Width > 2 * Width() + 2) {
        Main->Fill(0.0f);
        if (color) {
            Red->Fill(0.0f);
            Blue->Fill(0.0f);
        }
        return;
    }
    const std::unique_ptr<TBWImage> work = frame.Clone();
    if (!work || work->Data == nullptr) throw EOrvetica("Out of memory");
    const auto tint = [&](float red, float blue) {
        if (!color) return;
        Red->ScaleOffsetFrom(*Main, red, 0.0, 0.0);
        Blue->ScaleOffsetFrom(*Main, blue, 0.0, 0.0);
    };
    switch (code) {
    case kDemosaicGreen:
    case kDemosaicGrey:
        XTrGreen(*work, frame, ox, oy);
        Main->HalfSizeBayerChannel(*work);
        tint(kXTintDown, kXTintDown);
        break;
    case kDemosaicRed:
        work->XTransRedInit(frame, ox, oy);
        XTransFinishPlane(*work);
        Main->HalfSizeBayerChannel(*work);
        tint(kXTintUp, 1.0f);
        break;
    case kDemosaicBlue:
        work->XTransBlueInit(frame, ox, oy);
        XTransFinishPlane(*work);
        Main->HalfSizeBayerChannel(*work);
        tint(1.0f, kXTintUp);
        break;
    default:
        XTrGreen(*work, frame, ox, oy);
        Main->HalfSizeBayerChannel(*work);
        if (!color) break;
        work->XTransRedInit(frame, ox, oy);
        XTransFinishPlane(*work);
        Red->HalfSizeBayerChannel(*work);
        work->XTransBlueInit(frame, ox, oy);
        XTransFinishPlane(*work);
        Blue->HalfSizeBayerChannel(*work);
        break;
    }
}

} // namespace ov
