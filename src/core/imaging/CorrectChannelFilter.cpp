/*
 * Shifts one colour channel against the other two within a band of brightness, lowering an excess
 * or filling a deficit. Statistics of the source's corrected plane are first turned into a
 * TAttenuation, which the rows then share without changing it. AttenuatePixel does the work on
 * three values at a time, seeing the corrected channel first, whichever plane that is. The preview
 * takes the same path but replaces the colours with a dimmed picture.
 */
#include "imaging/CorrectChannelFilter.h"

#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/ColorPixelRows.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ov {

namespace {

struct TAttenuation
{
    bool Deficit;
    bool Show;
    // Band centre and inverse half-width, in the corrected channel's units.
    float Centre;
    float InverseWidth;
    // Strength of the band correction and weight of the full correction.
    float Strength;
    float FullWeight;
    float Black;
    float White;
    float Span;
};

// Maps 0 to 0 and 1 to 1 but rises slowly, which gives finer control at small settings: 0.5 gives
// 0.05 + 0.225 = 0.275.
double Shape(double p)
{
    return 0.1 * p + 0.9 * p * p;
}

// The corrected channel D and the two others E and F of one pixel, in place.
void AttenuatePixel(const TAttenuation& p, float& d, float& e, float& f)
{
    // c falls linearly from 1 at the band's centre to 0 at its edge, and h smooths that slope so
    // that the effect fades out without a visible border; c = 0.5 gives h = 0.5.
    const float c = std::max(0.0f, 1.0f - std::fabs(d - p.Centre) * p.InverseWidth);
    const float h = 3.0f * c * c - 2.0f * c * c * c;
    // A deficit is measured against the mean of the other two channels, an excess against the
    // lower of them. Where there is none, g is 0 and the banded step changes nothing.
    const float g = p.Deficit ? std::max(0.0f, ((e - d) + (f - d)) / 2.0f) : std::max({0.0f, d - e, d - f});
    if (p.Show) {
        // The grey picture is squeezed into the lowest fifth of the display range, which leaves
        // room for the lit area. A deficit lights the two other channels, so missing blue shows as
        // yellow.
        const float t = (std::min(p.White, (d + e + f) * 0.333f) - p.Black) * 0.2f + p.Black;
        const float lit = g > 0.0f ? p.Span * h : 0.0f;
        d = p.Deficit ? t : t + lit;
        e = p.Deficit ? t + lit : t;
        f = e;
        return;
    }
    const float step = h * g * p.Strength;
    const float sign = p.Deficit ? 1.0f : -1.0f;
    const float d1 = d + sign * step, e1 = e - sign * step, f1 = f - sign * step;
    const float j = (e + f) / 2.0f;
    float dFull = d, eFull = e, fFull = f;
    // Moving each side by half the difference makes them meet: d = 300 with e = f = 100 gives half
    // = 100 and 200 in all three channels.
    const float half = (d - j) / 2.0f;
    if (p.Deficit ? d < j : d > j) {
        dFull = d - half;
        eFull = e + half;
        fFull = f + half;
    }
    const float w = p.FullWeight;
    d = d1 * (1.0f - w) + dFull * w;
    e = e1 * (1.0f - w) + eFull * w;
    f = f1 * (1.0f - w) + fFull * w;
}

} // namespace

void CorrectChannelFilter(TAImage& dest, TAImage* source, int32_t channel, float coarse, float fine,
                          float background, float range, bool show)
{
    if ((coarse <= 0.0f && !show) || !dest.IsColor() || channel < 0 || channel > 5) {
        if (source != nullptr) source->CopyPixelsTo(dest);
        return;
    }
    std::unique_ptr<TAImage> duplicate;
    if (source == nullptr) {
        duplicate = dest.CreateLike(true, false);
        source = duplicate.get();
    }
    if (!source->SameSize(dest, true)) return;
    // Plane roles: 0 main (green), 1 red, 2 blue.
    static constexpr int32_t kCorrected[6] = {0, 1, 2, 2, 0, 1};
    const int32_t role = kCorrected[channel];
    TBWImage* from[3] = {source->Main.get(), source->Red.get(), source->Blue.get()};
    TBWImage* to[3] = {dest.Main.get(), dest.Red.get(), dest.Blue.get()};
    const int32_t other1 = (role + 1) % 3, other2 = (role + 2) % 3;

    TBWImage& corrected = *from[role];
    const TValueRange q = SamplePercentileRange(corrected, 0.1, 0.95);
    const double bkg = corrected.EstimateBackground();
    // The small addend keeps the range above 0 on a flat plane, because the inverse width divides
    // by it.
    const double range95 = static_cast<double>(q.Hi) - q.Lo + 1e-6;
    TAttenuation p{};
    p.Deficit = channel >= 3;
    p.Show = show;
    p.Centre = static_cast<float>(bkg + range95 * Shape(background) * 50.0);
    // At range 0 the half-width is still 0.2 of the percentile range, as 0.02 / 0.1 = 0.2, so the
    // band never closes entirely for settings from 0 up.
    p.InverseWidth = static_cast<float>(0.1 / (range95 * (Shape(range) * 20.0 + 0.02)));
    p.Strength = static_cast<float>(Shape(coarse) * range95 * 0.04);
    // A weak Coarse also holds back the full correction: 0.05 gives Shape = 0.00725 and a factor
    // of about 0.70, and the factor stops at 0.9.
    p.FullWeight = static_cast<float>(std::clamp(static_cast<double>(fine), 0.0, 1.0) *
                                      std::clamp(Shape(coarse) * 97.0, 0.0, 0.9));
    p.Black = source->BlackLevel();
    p.White = source->WhiteLevel();
    p.Span = p.White - p.Black;

    const int32_t w = dest.Width();
    RunColorPixelRows(dest, *source, [&](int32_t y) {
        const float* sd = from[role]->PixelPtr(0, y);
        const float* se = from[other1]->PixelPtr(0, y);
        const float* sf = from[other2]->PixelPtr(0, y);
        float* dd = to[role]->PixelPtr(0, y);
        float* de = to[other1]->PixelPtr(0, y);
        float* df = to[other2]->PixelPtr(0, y);
        for (int32_t x = 0; x < w; ++x) {
            float d = sd[x], e = se[x], f = sf[x];
            AttenuatePixel(p, d, e, f);
            dd[x] = d;
            de[x] = e;
            df[x] = f;
        }
    });
}

} // namespace ov
