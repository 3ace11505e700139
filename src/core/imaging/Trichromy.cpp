/*
 * Combines separately exposed channels into one colour image and then adjusts its colours and
 * range. Trichromy fills the green plane first, has the red and blue planes resampled onto that
 * grid, and mixes colours last, since a mix needs all three values of a pixel in register.
 * Resampling runs through RotateAndShiftBW, which AlignChannels also uses for an image that is
 * already in colour. Clamping is a separate step for the caller, because it takes its limits from
 * the exposures and not from the mixed result.
 */
#include "imaging/Trichromy.h"

#include "base/ParallelFor.h"
#include "base/geometry/TAlignMatrix.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/BilinearRuns.h"
#include "imaging/OperationFrame.h"
#include "vcl/EOrvetica.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ov {

namespace {

constexpr float kMatrixTolerance = 1e-6f;

// Three planes of one size, element by element: Fn(r, g, b) on the red, main
// and blue values in place.
template <class Fn> void ForEachRgb(TAImage& image, Fn&& fn)
{
    float* r = image.Red->Data;
    float* g = image.Main->Data;
    float* b = image.Blue->Data;
    for (int32_t i = 0; i < image.Main->Count; ++i)
        fn(r[i], g[i], b[i]);
}

} // namespace

bool TColorMatrix::IsDiagonal() const
{
    for (const size_t i : {1, 2, 3, 5, 6, 7}) {
        // Written as a negated "less than" so that a NaN entry fails the test; the matrix then
        // takes the full multiplication path.
        if (!(std::fabs(M[i]) < kMatrixTolerance)) return false;
    }
    return true;
}

bool TColorMatrix::IsIdentity() const
{
    if (!IsDiagonal()) return false;
    for (const size_t i : {0, 4, 8}) {
        if (!(M[i] > 1.0f - kMatrixTolerance && M[i] < 1.0f + kMatrixTolerance)) return false;
    }
    return true;
}

// Works backwards: each destination pixel looks up its source position through the inverse, so no
// destination pixel is skipped or written twice. With a pure shift of +3 in x, destination x = 10
// reads source x = 7.
void RotateAndShiftBW(TBWImage& dest, const TBWImage& source, const TAlignMatrix& matrix)
{
    TAlignMatrix inverse = matrix;
    inverse.Invert();
    const bool shiftOnly = inverse.IsPureShift();
    const int32_t w = dest.Width;
    // Position buffers for one row. They are handed in as scratch because rows run in parallel and
    // each row overwrites them completely.
    struct TRowPositions
    {
        std::vector<float> Xs, Ys;
    };
    ForEachItemWithScratch(
        dest.Height, ThreadCount(),
        [w] {
            return TRowPositions{std::vector<float>(static_cast<size_t>(w)),
                                 std::vector<float>(static_cast<size_t>(w))};
        },
        [&](TRowPositions& rows, int32_t y) {
            for (int32_t x = 0; x < w; ++x) {
                double sx, sy;
                if (shiftOnly) {
                    sx = x + inverse.TX;
                    sy = y + inverse.TY;
                } else {
                    inverse.Apply(x, y, sx, sy);
                }
                rows.Xs[static_cast<size_t>(x)] = static_cast<float>(sx);
                rows.Ys[static_cast<size_t>(x)] = static_cast<float>(sy);
            }
            BilinearRun(source, rows.Xs.data(), rows.Ys.data(), dest.PixelPtr(0, y), w);
        });
}

void TBWImage::AlignChannelFrom(TAImage* source, const TAlignMatrix& matrix)
{
    // A missing exposure gives a black plane, so two exposures are enough for a result.
    if (source == nullptr) {
        Fill(0.0f);
        return;
    }
    TBWImage& from = *source->Main;
    const float savedOut = from.OutValue;
    // Pixels that fall outside the shifted source take its background level, so uncovered borders
    // blend with the sky. This temporary change is why the source cannot be const.
    from.OutValue = from.EstimateBackground();
    try {
        if (!matrix.IsIdentity())
            RotateAndShiftBW(*this, from, matrix);
        else if (SameSize(from))
            from.CopyDataTo(*this);
        else
            from.CopyRegionTo(*this, 0, 0);
    } catch (...) {
        // A singular matrix makes RotateAndShiftBW raise, so the caller's out-of-range value is
        // put back here as well as on the normal path.
        from.OutValue = savedOut;
        throw;
    }
    from.OutValue = savedOut;
}

void TAImage::Trichromy(TAImage* red, const TAImage* green, TAImage* blue, const TColorMatrix& colors,
                        const TAlignMatrix& redMatrix, const TAlignMatrix& blueMatrix, bool cmy)
{
    // Checked before the first write, so a green exposure of the wrong size leaves this image
    // unchanged.
    if (green != nullptr && !green->SameSize(*this, false))
        throw EOrvetica("Trichromy green channel wrong size");
    if (!IsColor()) return;
    if (green == nullptr)
        Main->Fill(0.0f);
    else
        green->Main->CopyDataTo(*Main);
    Red->AlignChannelFrom(red, redMatrix);
    Blue->AlignChannelFrom(blue, blueMatrix);
    // With cmy set, the colour matrix is ignored.
    if (cmy) {
        CmyPlanesToRgb();
    } else if (colors.IsIdentity()) {
        return;
    } else if (colors.IsDiagonal()) {
        Red->MultiplyConstant(colors.M[0]);
        Main->MultiplyConstant(colors.M[4]);
        Blue->MultiplyConstant(colors.M[8]);
    } else {
        ApplyColorMatrix(colors);
    }
}

// Unlike AlignChannelFrom, this leaves the out-of-range value of each source plane as the caller
// set it. Source must be a different image, because rows are written while others are still being
// read.
void TAImage::AlignChannels(const TAImage& source, const TAlignMatrix& redMatrix,
                            const TAlignMatrix& blueMatrix)
{
    if (!IsColor() || !source.IsColor()) return;
    source.Main->CopyDataTo(*Main);
    RotateAndShiftBW(*Red, *source.Red, redMatrix);
    RotateAndShiftBW(*Blue, *source.Blue, blueMatrix);
}

void TAImage::CmyPlanesToRgb()
{
    if (!IsColor()) return;
    ForEachRgb(*this, [](float& r, float& g, float& b) {
        // Copies are needed because each result uses all three inputs. Cyan passes G + B, magenta
        // R + B and yellow R + G, so m + y - c is 2R. For c = 100, m = 500, y = 200 the result is
        // 600, 0 (clamped from -200) and 400.
        const float c = r, m = g, y = b;
        r = std::max(0.0f, m + y - c);
        g = std::max(0.0f, y + c - m);
        b = std::max(0.0f, c + m - y);
    });
}

void TAImage::ApplyColorMatrix(const TColorMatrix& colors)
{
    if (!IsColor()) return;
    const std::array<float, 9>& m = colors.M;
    ForEachRgb(*this, [&m](float& r, float& g, float& b) {
        const float r0 = r, g0 = g, b0 = b;
        r = m[0] * r0 + m[1] * g0 + m[2] * b0;
        g = m[3] * r0 + m[4] * g0 + m[5] * b0;
        b = m[6] * r0 + m[7] * g0 + m[8] * b0;
    });
}

void TAImage::ClampToChannelRange(TAImage* second, TAImage* third, TAImage& dest)
{
    float lo = 1e25f, hi = -1e25f;
    for (TAImage* image : {this, second, third}) {
        if (image == nullptr) continue;
        image->UpdateMinMax();
        lo = std::min(lo, image->Minimum);
        hi = std::max(hi, image->Maximum);
    }
    if (lo > 0.0f) lo = 0.0f;
    // The ceiling is the next 2^k - 1: a maximum of 1000 gives 1023, 1024 gives 2047, and anything
    // below 2 gives 3. A maximum of 1023.5 lies above its 1023, so the larger of the two is used
    // below.
    const double top = std::exp2(std::floor(std::log2(std::max(static_cast<double>(hi), 2.0))) + 1.0) - 1.0;
    dest.ClampValues(lo, static_cast<float>(std::max(static_cast<double>(hi), top)));
}

} // namespace ov
