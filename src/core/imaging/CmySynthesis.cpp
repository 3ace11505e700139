/*
 * Turns a raw frame from a complementary-colour mosaic into an RGB image. Both demosaic methods
 * compute a colour from neighbouring pixels, shift the result by half a pixel, repair the edges,
 * and pass it to a common finish that balances, desaturates edges and blurs. The blurred image
 * then serves mainly as colour: LumCombineSimple rescales each pixel to the brightness of the raw
 * frame, which brings the detail back. Averaging of row pairs, where asked for, comes last.
 * Offsets a and b align the mosaic pattern with the frame.
 */
#include "imaging/CmySynthesis.h"

#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "imaging/GaussFilter.h"
#include "imaging/RowBalance.h"
#include "imaging/RowBands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace ov {

namespace {

constexpr float kCmyMaxBlue = 65535.0f;
constexpr float kCmyBlueGain = 1.8f;
constexpr double kCmyLowPassSigma = 1.1;
constexpr double kCmySigma = 0.7;
constexpr double kCmyMaxAntiAlias = 10.0;
constexpr float kCmyMinLuminance = 1.0f;

float CmyBlue(float b)
{
    // Blue is a difference of pixels times a gain, so it can fall below zero or rise beyond the
    // 16-bit range; both ends are cut here.
    return std::min(std::max(b, 0.0f), kCmyMaxBlue);
}

// The columns of the anti-alias step of the common finish: x from First to
// width - LastFrom, the frame read about column x + Centre.
struct TCmyAntiAlias
{
    int32_t First;    // first column x
    int32_t LastFrom; // last column = width - LastFrom
    int32_t Centre;   // c = x + Centre
};
// For a width of 100, the first set runs x from 2 to 97 with c = x, the second x from 1 to 96 with
// c = x + 1. Both keep c - 2 and c + 2 within 0 .. 99, so changing one field means checking the
// other two.
constexpr TCmyAntiAlias kCmyAntiAlias1x1{2, 3, 0};
constexpr TCmyAntiAlias kCmyAntiAlias2x2{1, 4, 1};

// The steps every synthesis ends with on the image being built: equal
// backgrounds, edges made less saturated by the frame's local contrast
// around column c (c - 2 and c + 2), and the blur.
void CmyFinish(TAImage& image, const TBWImage& frame, double k, bool lowPass, const TCmyAntiAlias& aa)
{
    image.EqualizeBackground(-1);
    // The constant is both the gain and its upper limit: k = 0.3 gives 3, k of 1 or more gives 10,
    // and k of 0 or less turns the step off.
    const float m = static_cast<float>(ClampReal(kCmyMaxAntiAlias * k, 0.0, kCmyMaxAntiAlias));
    const int32_t last = image.Width() - aa.LastFrom;
    ForEachRowInBands(image.Height(), kGeometryBandRows, [&](int32_t y) {
        const float* f = frame.PixelPtr(0, y);
        float* g = image.Main->PixelPtr(0, y);
        float* r = image.Red->PixelPtr(0, y);
        float* b = image.Blue->PixelPtr(0, y);
        for (int32_t x = aa.First; x <= last; ++x) {
            const int32_t c = x + aa.Centre;
            // Columns two apart carry the same filter, so the mosaic itself does not count as
            // contrast. With m = 10, a pixel of 100 between two of 90 gives d = 100; adding the
            // same amount to all three colours pulls the pixel towards grey.
            const float d = m * std::fabs(f[c] - 0.5f * f[c - 2] - 0.5f * f[c + 2]);
            g[x] += d;
            r[x] += d;
            b[x] += d;
        }
    });
    GaussFilterWithoutMask(image, image, lowPass ? kCmyLowPassSigma : kCmySigma, 0.0);
}

// Row Y of every plane into row To.
void CopyCmyRow(TAImage& image, int32_t y, int32_t to)
{
    for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
        std::copy(p->PixelPtr(0, y), p->PixelPtr(0, y) + p->Width, p->PixelPtr(0, to));
}

// Column X of every plane into column To.
void CopyCmyColumn(TAImage& image, int32_t x, int32_t to)
{
    for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
        for (int32_t y = 0; y < p->Height; ++y)
            *p->PixelPtr(to, y) = *p->PixelPtr(x, y);
}

// The destination of a synthesis: colour, of the frame's size.
void PrepareCmyImage(TAImage& image, const TBWImage& frame)
{
    // An image that already fits keeps its old pixels, so callers must overwrite or clear whatever
    // they rely on.
    if (image.IsColor() && image.HasSize(frame.Width, frame.Height)) return;
    image.Resize(frame.Width, frame.Height, true);
    image.Fill(0.0f);
}

// The 1x1 colour of pixel (X, Y) from P, its right neighbour Pr and its
// lower neighbour Pd, by the filter phase; the argument order changes with
// the phase.
TAImage::TRgb Cmy1x1Phase(int32_t phase, float p, float pr, float pd)
{
    // The phase is the column parity plus twice the row modulo 4. The cases fit a mosaic whose
    // rows repeat as magenta green, cyan yellow, green magenta, cyan yellow. Three neighbours hold
    // either a green pixel, which is used directly, or cyan, magenta and yellow, which go to
    // CmyToRgbMean. A changed argument order would mix up the filters.
    switch (phase) {
    case 0:
        return CmyToRgbCaseA(pd, p, pr);
    case 1:
        return CmyToRgbCaseB(pr, pd, p);
    case 2:
        return CmyToRgbCaseC(p, pr, pd);
    case 3:
        return CmyToRgbMean(pr, pd, p);
    case 4:
        return CmyToRgbCaseA(pd, pr, p);
    case 5:
        return CmyToRgbCaseB(p, pd, pr);
    case 6:
        return CmyToRgbMean(p, pd, pr);
    default:
        return CmyToRgbCaseC(pr, p, pd);
    }
}

// The four-colour synthesis of the rows 1 .. height - 1 of Work from Frame
// (both of Work's size), then its half-pixel shift and edge copies. Each row
// is computed alone, so the rows go over all threads.
void CmygRows(TAImage& work, const TBWImage& frame, int32_t a, int32_t b)
{
    const int32_t w = work.Width();
    const int32_t h = work.Height();
    ForEachRowInBands(h, kGeometryBandRows, [&](int32_t y) {
        // Row 0 has no row above it and is left as the caller filled it.
        if (y < 1) return;
        const float* above = frame.PixelPtr(0, y - 1);
        const float* row = frame.PixelPtr(0, y);
        const bool swapRows = FloorMod(y + b, 2) == 1;
        float* g = work.Main->PixelPtr(0, y);
        float* r = work.Red->PixelPtr(0, y);
        float* bl = work.Blue->PixelPtr(0, y);
        TAImage::TRgb c{0.0f, 0.0f, 0.0f};
        for (int32_t x = 0; x <= w - 2; ++x) {
            float p = above[x], q = above[x + 1];
            float s = row[x], t = row[x + 1];
            // The swaps bring each 2 x 2 block into one fixed order, whatever its position.
            // Afterwards p and q come from the row where y + b is odd, s and t from the even one,
            // while p and s come from the column where x + a is even. CmygToRgb depends on this,
            // as each argument has its own weights.
            if (FloorMod(x + a, 2) == 1) {
                std::swap(p, q);
                std::swap(s, t);
            }
            if (swapRows) {
                std::swap(p, s);
                std::swap(q, t);
            }
            c = CmygToRgb(p, q, s, t);
            g[x] = c.G;
            r[x] = c.R;
            bl[x] = c.B;
        }
        // The last column has no right neighbour and repeats the colour computed for column w - 2.
        if (w >= 2) {
            g[w - 1] = c.G;
            r[w - 1] = c.R;
            bl[w - 1] = c.B;
        }
    });
    work.ShiftHalfPixel(false);
    // The copies must follow the shift, so that the last row and column repeat shifted values.
    if (h >= 2) CopyCmyRow(work, h - 2, h - 1);
    if (w >= 2) CopyCmyColumn(work, w - 2, w - 1);
}

} // namespace

TAImage::TRgb CmyToRgbCaseA(float u, float v, float w)
{
    // With u = G + B, v = R + B and w = G this solves to R, G and 1.8 B: u = 50, v = 70, w = 30
    // give 50, 30 and 36.
    return TAImage::TRgb{std::max(v + w - u, 0.0f), w, CmyBlue(kCmyBlueGain * (u - w))};
}

TAImage::TRgb CmyToRgbCaseB(float u, float v, float w)
{
    // Here u = R + B, v = R + G and w = G; 70, 80 and 30 again give 50, 30 and 36, so neighbouring
    // phases agree on a flat area.
    return TAImage::TRgb{std::max(v - w, 0.0f), w, CmyBlue(kCmyBlueGain * (u + w - v))};
}

TAImage::TRgb CmyToRgbCaseC(float u, float v, float w)
{
    // Here u = G + B, v = R + G and w = G, so red and blue each need a single subtraction.
    return TAImage::TRgb{std::max(v - w, 0.0f), w, CmyBlue(kCmyBlueGain * (u - w))};
}

TAImage::TRgb CmyToRgbMean(float u, float v, float w)
{
    // Without a green pixel, u = G + B, v = R + B and w = R + G. Each bracket yields twice a
    // colour, hence the halves, and 0.9 is half the blue gain: 50, 70 and 80 give 50, 30 and 36.
    return TAImage::TRgb{std::max((v + w - u) * 0.5f, 0.0f), std::max((u + w - v) * 0.5f, 0.0f),
                         CmyBlue((v + u - w) * 0.9f)};
}

TAImage::TRgb CmygToRgb(float p, float q, float s, float t)
{
    const float k1 = 1.0f / 2.63f, k2 = 1.0f / 1.31f, k3 = 1.0f / 2.619f, k4 = 1.0f / 1.298f,
                k5 = 1.0f / 2.667f;
    const float b =
        (-1.597f * p - 2.463f * q + 4.703f * s) * k1 + (-2.351f * t + 1.59f * p + 1.095f * q) * k2;
    const float r = (-1.344f * p + 1.072f * q + 0.27f * s) * k1 + (-0.27f * t - 1.065f * p + 1.334f * q) * k3;
    const float g = (0.602f * t + 0.702f * p - 0.909f * s) * k4 + (2.66f * t - 1.404f * q - 0.452f * s) * k5;
    // The weights have mixed signs, so a colour can come out negative and is cut at 0; unlike
    // CmyBlue, nothing limits it from above.
    return TAImage::TRgb{std::max(r, 0.0f), std::max(g, 0.0f), std::max(b, 0.0f)};
}

void TAImage::DemosaicCmy1x1(const TBWImage& frame, double k, int32_t a, int32_t b, bool deinterlace,
                             bool lowPass, bool highPass)
{
    PrepareCmyImage(*this, frame);
    const int32_t w = Width();
    const int32_t h = Height();
    // One row fewer than the height, because each row also reads the one below it.
    ForEachRowInBands(h - 1, kGeometryBandRows, [&](int32_t y) {
        // FloorMod keeps the phase in range for negative offsets too: y + b = -1 gives row 3 and
        // so 6. With x + a = 3 and y + b = 6 the phase is 1 + 4 = 5.
        const int32_t rowPhase = 2 * FloorMod(y + b, 4);
        const float* row = frame.PixelPtr(0, y);
        const float* below = frame.PixelPtr(0, y + 1);
        float* g = Main->PixelPtr(0, y);
        float* r = Red->PixelPtr(0, y);
        float* bl = Blue->PixelPtr(0, y);
        for (int32_t x = 0; x <= w - 2; ++x) {
            const TRgb c = Cmy1x1Phase(FloorMod(x + a, 2) + rowPhase, row[x], row[x + 1], below[x]);
            g[x] = c.G;
            r[x] = c.R;
            bl[x] = c.B;
        }
    });
    ShiftHalfPixel(true);
    if (h >= 2) CopyCmyRow(*this, h - 2, h - 1);
    if (w >= 2) {
        CopyCmyColumn(*this, w - 2, w - 1);
        CopyCmyColumn(*this, 1, 0);
    }
    CmyFinish(*this, frame, k, lowPass, kCmyAntiAlias1x1);
    // This has to follow the blur in the finish, which would otherwise soften the restored
    // brightness as well.
    LumCombineSimple(frame, highPass);
    if (deinterlace) AverageRowPairs(*this);
}

void TAImage::DemosaicCmy(const TBWImage& frame, double k, int32_t a, int32_t b, bool lowPass, bool highPass,
                          bool deinterlace, bool fields)
{
    PrepareCmyImage(*this, frame);
    TAImage* work = this;
    const TBWImage* source = &frame;
    std::unique_ptr<TAImage> fieldImage;
    TBWImage fieldPlane;
    if (fields) {
        fieldImage = std::make_unique<TAImage>();
        fieldImage->Resize(Width(), Height() / 2, true);
        fieldPlane.SetSize(frame.Width, frame.Height / 2);
        // Each field row is the mean of two frame rows, starting at the parity of b. For b = 3,
        // field row 0 joins frame rows 1 and 2, and b becomes (3 - 1) / 2 = 1 for the half-height
        // plane.
        const int32_t first = FloorMod(b, 2);
        for (int32_t i = 0; i < fieldPlane.Height; ++i)
            for (int32_t x = 0; x < fieldPlane.Width; ++x)
                *fieldPlane.PixelPtr(x, i) =
                    (frame.GetPixel(x, 2 * i + first) + frame.GetPixel(x, 2 * i + first + 1)) / 2.0f;
        b = (b - first) / 2;
        work = fieldImage.get();
        source = &fieldPlane;
    }
    b = std::min(b, 1);
    // Needed because CmygRows does not write row 0 and a reused image still holds its previous
    // pixels.
    work->Fill(0.0f);
    CmygRows(*work, *source, a, b);
    CmyFinish(*work, *source, k, lowPass, kCmyAntiAlias2x2);
    if (fields) {
        // Each field row fills two image rows, so rows 0 and 1 both come from field row 0. With an
        // odd height the second test stops the loop before it reads past the field.
        for (int32_t y = 0; y < Height() && y / 2 < work->Height(); ++y) {
            for (const auto& [to, from] :
                 {std::pair{Main.get(), work->Main.get()}, std::pair{Red.get(), work->Red.get()},
                  std::pair{Blue.get(), work->Blue.get()}})
                std::copy(from->PixelPtr(0, y / 2), from->PixelPtr(0, y / 2) + to->Width, to->PixelPtr(0, y));
        }
    }
    // The full frame is used here, not the field plane, so brightness returns at full vertical
    // resolution while colour stays at field resolution.
    LumCombineSimple(frame, highPass);
    if (fields && deinterlace) AverageRowPairs(*this);
}

void TAImage::LumCombineSimple(const TBWImage& frame, bool highPass)
{
    if (!IsColor()) return;
    const int32_t w = Width();
    // Direct reads where the frame has this image's size and the reads stay
    // inside; mirrored ones elsewhere.
    const bool sameSize = frame.Width == w && frame.Height == Height();
    ForEachRowInBands(Height(), kGeometryBandRows, [&](int32_t y) {
        const float* fr = sameSize ? frame.PixelPtr(0, y) : nullptr;
        float* g = Main->PixelPtr(0, y);
        float* r = Red->PixelPtr(0, y);
        float* bl = Blue->PixelPtr(0, y);
        for (int32_t x = 0; x < w; ++x) {
            // The widest read spans x - 1 to x + 2, so the first column and the last two go
            // through the mirrored reads.
            const bool inside = fr != nullptr && x >= 1 && x + 2 < w;
            auto at = [&](int32_t i) { return inside ? fr[i] : frame.GetPixelMirrored(i, y); };
            float f = (at(x) + at(x + 1)) / 2.0f;
            // The weights total 1, so a flat area keeps its value while contrast grows: 100, 200,
            // 200, 100 give f = 200, then (1000 - 100) / 4 = 225.
            if (highPass) f = (5.0f * f - (at(x - 1) + at(x + 2)) / 2.0f) / 4.0f;
            const float lum = static_cast<float>(GrayOf(g[x], r[x], bl[x]));
            // Scaling would divide by a luminance near or below zero, so such a dark pixel becomes
            // a grey of the frame's brightness.
            if (lum < kCmyMinLuminance) {
                g[x] = r[x] = bl[x] = f;
            } else {
                // One factor for all three colours keeps their ratios: f = 100 over a luminance of
                // 50 doubles each of them.
                const float scale = f / lum;
                g[x] *= scale;
                r[x] *= scale;
                bl[x] *= scale;
            }
        }
    });
}

} // namespace ov
