/*
 * Turns the peaks found by TStarFinder into star lists for the searches of TAImage. DetectStars is
 * the common path: it fills in limits from the image size, runs the finder, measures sky, centroid
 * and shape at each candidate it reaches, and stores those that pass in a TStarList. The searches
 * differ in what follows: some measure again with CalcStar, some filter by place, saturation or
 * S/N. Sorting by flux has to come before Truncate or before item 0 is taken, since both rely on
 * the brightest star being first. The results live in lists local to each call;
 * FindStarsWithOptions also reads GlobalOptions.
 */
#include "base/stars/StarSearch.h"

#include "base/ArraySorts.h"
#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "base/stars/StarMeasurement.h"
#include "base/stars/TStarFinder.h"
#include "base/stars/TStarList.h"

#include <array>
#include <cmath>
#include <memory>

namespace ov {

namespace {

constexpr double kNotGiven = kStarNotGiven;
constexpr int32_t kNotGivenInt = static_cast<int32_t>(kStarNotGiven);

// The comparison is exact, so a caller has to pass kStarNotGiven itself; a value merely close to
// it is used as a real limit.
double Given(double value, double fallback)
{
    return value == kNotGiven ? fallback : value;
}

// Detection with the defaults and the family's fixed S/N 12.
std::unique_ptr<TStarList> Detect(const TAImage& image, int32_t n, double fwhmMin, double fwhmMax,
                                  double aduMax, double roundnessLimit, bool skipTop)
{
    auto list = std::make_unique<TStarList>();
    // With the aperture not given, the two zeros for gap and ring are ignored and all three sizes
    // follow from the image. The S/N of 12 selects a finder threshold factor of 11.
    DetectStars(image, *list, n, fwhmMin, fwhmMax, 12.0, aduMax, roundnessLimit, kNotGivenInt, 0, 0, true,
                skipTop);
    return list;
}

// The star's integer position at its rounded centroid.
TPoint RoundedCentroid(const TStarItem& s)
{
    return {RoundClamped(s.Xc), RoundClamped(s.Yc)};
}

void KeepAwayFromEdges(const TAImage& image, TStarList& list)
{
    list.KeepInsideRect(8, image.Width() - 8, 8, image.Height() - 8);
}

} // namespace

TStarSearchLimits TStarSearchLimits::WithDefaults(const TAImage& image, double fwhmMin, double fwhmMax,
                                                  double snMin, double aduMax, double roundnessLimit,
                                                  int32_t aperture, int32_t gap, int32_t ring)
{
    // A 1000 x 1000 image gives t = 1.25, so FWHM runs from 1.325 to 12.5, with aperture 7, gap 1
    // and ring 10.
    const double t = (image.Width() + image.Height()) / 2.0 / 800.0;
    TStarSearchLimits l;
    l.FwhmMin = Given(fwhmMin, 0.1 * t + 1.2);
    l.FwhmMax = Given(fwhmMax, 6.0 * t + 5.0);
    l.SNMin = Given(snMin, 5.0);
    l.AduMax = Given(aduMax, 1e20);
    // Callers may state the limit as short/long or long/short: 0.5 and 2.0 both end up as 2.0.
    // DetectStars compares it with 1 / roundness, which needs the form of at least 1.
    if (roundnessLimit == kNotGiven || roundnessLimit < 0.1)
        l.RoundnessLimit = 2.0;
    else
        l.RoundnessLimit = roundnessLimit < 1.0 ? 1.0 / roundnessLimit : roundnessLimit;
    // The aperture decides for all three: a gap or ring passed without an aperture has no effect,
    // and with an aperture both are taken as they are.
    if (aperture == kNotGivenInt) {
        l.Aperture = RoundClamped(2.0 * t + 4.5);
        l.Gap = RoundClamped(0.5 * t + 0.5);
        l.Ring = RoundClamped(2.0 * t + 7.5);
    } else {
        l.Aperture = aperture;
        l.Gap = gap;
        l.Ring = ring;
    }
    return l;
}

// The bounds are inclusive, so 8.0 gives 6 and anything just above it gives 8. The result is the
// number of noise units above the sky at which a finder window starts to see peaks.
int32_t FinderThresholdFactor(double snMin)
{
    if (snMin <= 4.0) return 3;
    if (snMin <= 6.0) return 4;
    if (snMin <= 8.0) return 6;
    if (snMin <= 10.0) return 8;
    if (snMin <= 15.0) return 11;
    if (snMin <= 20.0) return 15;
    return 20;
}

void DetectStars(const TAImage& image, TStarList& list, int32_t n, double fwhmMin, double fwhmMax,
                 double snMin, double aduMax, double roundnessLimit, int32_t aperture, int32_t gap,
                 int32_t ring, bool centroid, bool skipTop)
{
    list.Clear();
    const TStarSearchLimits l = TStarSearchLimits::WithDefaults(image, fwhmMin, fwhmMax, snMin, aduMax,
                                                                roundnessLimit, aperture, gap, ring);
    TStarFinder finder;
    // This is the sole use of the S/N minimum here: it sets how deep the finder looks. A caller
    // that wants a true S/N range has to test it after CalcStar, as FindStarsWithOptions does.
    finder.Run(image, n, FinderThresholdFactor(l.SNMin));
    const int32_t firstRow = skipTop ? RoundClamped(0.22 * image.Height()) : 0;
    for (const TStarFinderCandidate& c : finder.Candidates()) {
        const int32_t x = c.Column;
        const int32_t y = c.Row;
        if (y < firstRow) continue;
        if (image.GetPixelGray(x, y) >= l.AduMax) continue;
        double b, s;
        LocalBackgroundAndNoise(image, x, y, b, s);
        TBWImage::TCentroid centre{static_cast<double>(x), static_cast<double>(y)};
        double signal = c.Score;
        if (centroid) {
            // The centroid counts pixels against a threshold two noise units above the local sky,
            // and its signal replaces the finder's score. The negated test below also drops a
            // signal that is NaN.
            centre = image.CircleCentroid(x, y, l.Aperture / 2.0, b + 2.0 * s, signal);
            if (!(signal > 0.0)) continue;
        }
        double fwhm, roundness;
        // Shape is taken at the finder's peak pixel, not at the centroid, because the half-height
        // walks start from a whole pixel.
        StarFwhmAndRoundness(image, x, y, b, fwhm, roundness);
        if (fwhm < l.FwhmMin || fwhm > l.FwhmMax || 1.0 / roundness > l.RoundnessLimit) continue;
        TStarItem& star = *list.GetItem(list.AddPixelStar(x, y, l.Aperture, l.Gap, l.Ring, kNotGiven));
        star.FWHM = static_cast<float>(fwhm);
        star.Roundness = static_cast<float>(roundness);
        star.Background = static_cast<float>(b);
        star.Flux = signal;
        star.Xc = static_cast<float>(centre.X);
        star.Yc = static_cast<float>(centre.Y);
        // Candidates come best first, so stopping early gives up the weaker ones. With n = 10 the
        // list ends at 101 stars, with n = 200 at 401; the surplus leaves room for later
        // filtering. The 64-bit product keeps 2 n from overflowing.
        if (list.Count() > 2 * static_cast<int64_t>(n) && list.Count() > 100) break;
    }
}

std::unique_ptr<TStarList> TAImage::FindStars(int32_t n, double aduMax, double fwhmMin, double fwhmMax,
                                              bool skipTop) const
{
    auto list = Detect(*this, n, fwhmMin, fwhmMax, aduMax, 3.5, skipTop);
    list->SortByFlux();
    // Spreading works on the whole surplus list, before the cut to n; after Truncate it would have
    // no spare stars to choose from.
    list->SpreadStars(n, Width(), Height());
    list->Truncate(n);
    return list;
}

std::unique_ptr<TStarList> TAImage::FindStarsDefault(int32_t n, bool skipTop) const
{
    return FindStars(n, kNotGiven, kNotGiven, kNotGiven, skipTop);
}

std::unique_ptr<TStarList> TAImage::FindStarsInCentre(int32_t n, bool centreOnly, bool spread) const
{
    // The centre rectangle is half the width by half the height, a quarter of the area, so four
    // times as many stars are requested to have about n left: 100 for n = 25.
    auto list = Detect(*this, centreOnly ? 4 * n : n, kNotGiven, kNotGiven, kNotGiven, 3.5, false);
    if (centreOnly)
        list->KeepInsideRect(RoundClamped(Width() / 4.0), RoundClamped(3.0 * Width() / 4.0),
                             RoundClamped(Height() / 4.0), RoundClamped(3.0 * Height() / 4.0));
    list->SortByFlux();
    if (spread) list->SpreadStars(n, Width(), Height());
    list->Truncate(n);
    return list;
}

std::unique_ptr<TStarList> TAImage::FindMeasuredStars(int32_t n, bool growAperture) const
{
    auto list = Detect(*this, n, kNotGiven, kNotGiven, kNotGiven, 3.5, false);
    for (TStarItem& s : list->Items()) {
        CalcStar(s, true, true, true, growAperture, 0.0, 3.5);
        // The second pass starts from the first pass's centre.
        s.X = RoundClamped(s.Xc);
        s.Y = RoundClamped(s.Yc);
        CalcStar(s, true, true, true, growAperture, 0.0, 3.5);
    }
    // Going backwards keeps the indexes still to be visited valid while items are deleted.
    for (int32_t i = list->Count() - 1; i >= 0; --i)
        if (!list->GetItem(i)->PassesLimits(1.5, 1e20, 0.0, 1e20, 0.0, 1e20)) list->Delete(i);
    list->SortByFlux();
    list->Truncate(n);
    return list;
}

std::unique_ptr<TStarList> TAImage::FindStarsWithOptions(int32_t n, double fwhmMin, double fwhmMax,
                                                         double snMin, double snMax, double aduMax,
                                                         double roundnessLimit) const
{
    const TStarOptions& options = GlobalOptions.Stars;
    auto list = std::make_unique<TStarList>();
    DetectStars(*this, *list, n, fwhmMin, fwhmMax, snMin, aduMax, roundnessLimit, options.D_APE,
                options.R_GAP, options.R_BKG, true, false);
    const double variance = GlobalOptions.NoiseVariance();
    // Detection stored its own sky and flux; CalcStar measures again with the user's background
    // method, gain and noise variance before the S/N range is tested.
    for (TStarItem& s : list->Items())
        CalcStar(s, true, options.IterativeBkg, true, false, variance, options.SNGain);
    for (int32_t i = list->Count() - 1; i >= 0; --i)
        if (!list->GetItem(i)->PassesLimits(snMin, snMax, 0.0, 1e20, 0.0, 1e20)) list->Delete(i);
    list->SortByFlux();
    list->Truncate(n);
    return list;
}

std::unique_ptr<TStarList> TAImage::FindStarsAbovePeak(int32_t n, double level) const
{
    auto list = Detect(*this, n, kNotGiven, 15.5, kNotGiven, 1.9, false);
    for (TStarItem& s : list->Items()) {
        CalcStar(s, true, true, true, false, 0.0, 3.5);
        const TPoint c = RoundedCentroid(s);
        const TPoint peak = Main->PeakIn5x5(c.x, c.y);
        // Flux is overwritten with the highest raw pixel near the centroid, sky included. The
        // limit test and the sort below therefore work on peak height: level 1000 sets the lower
        // bound to 1000.5. CalcStar has to run before this, or it would work from the old centre.
        s.Flux = Main->GetPixelMirrored(peak.x, peak.y);
    }
    for (int32_t i = list->Count() - 1; i >= 0; --i)
        if (!list->GetItem(i)->PassesLimits(1.5, 1e20, level + 0.5, 1e20, 0.0, 1e20)) list->Delete(i);
    list->SortByFlux();
    list->Truncate(n);
    return list;
}

// Returns {-1, -1} when no star is left. A snFactor of 1 asks for S/N 8, which gives threshold
// factor 6; saturated stars and those near the edge go before the brightest is picked.
TPoint TAImage::FindBrightestUnsaturatedStar(double snFactor, double saturation) const
{
    TStarList list;
    DetectStars(*this, list, 10, 1.1, 5.5, 8.0 * snFactor, kNotGiven, kNotGiven, kNotGivenInt, 0, 0, true,
                false);
    Main->DeleteSaturatedStars(list, saturation);
    KeepAwayFromEdges(*this, list);
    list.SortByFlux();
    if (list.Count() == 0) return {-1, -1};
    return RoundedCentroid(*list.GetItem(0));
}

// Unlike FindBrightestUnsaturatedStar, this keeps saturated stars and always returns a position,
// falling back to a pixel search when the list is empty.
TPoint TAImage::FindBrightestStar(double snFactor) const
{
    TStarList list;
    DetectStars(*this, list, 10, 1.1, 5.5, 8.0 * snFactor, kNotGiven, kNotGiven, kNotGivenInt, 0, 0, true,
                false);
    list.SortByFlux();
    KeepAwayFromEdges(*this, list);
    if (list.Count() > 0) return RoundedCentroid(*list.GetItem(0));

    // No star: the pixel whose 3 x 3 sum stands out most from four points 9
    // pixels away.
    TPoint best{Width() / 2, Height() / 2};
    double bestValue = 0.0;
    const TBWImage& p = *Main;
    // The margin of 10 keeps the points 9 pixels away and the 3 x 3 block inside the image. With a
    // side below 21 pixels the loops do not run and the image centre is returned.
    for (int32_t y = 10; y <= Height() - 11; ++y) {
        for (int32_t x = 10; x <= Width() - 11; ++x) {
            const double around = static_cast<double>(p.GetPixelFast(x - 9, y)) + p.GetPixelFast(x + 9, y) +
                                  p.GetPixelFast(x, y + 9) + p.GetPixelFast(x, y - 9);
            // The four points times 2.25 weigh as much as nine pixels, so a flat area of 100 gives
            // 900 - 900 = 0. An image where nothing rises above that also returns the centre.
            const double v = p.Sum3x3(x, y) - 2.25 * around;
            if (v > bestValue) {
                bestValue = v;
                best = {x, y};
            }
        }
    }
    return best;
}

bool TAImage::FindStarsByPSNR(TStarList& list) const
{
    TStarList found;
    DetectStars(*this, found, 10, 1.1, 5.0, kNotGiven, kNotGiven, 2.5, 5, 2, 8, true, false);
    for (TStarItem& s : found.Items()) {
        const double signal = ApertureSignal(s.Xc, s.Yc, 1.5, s.Background, false);
        // RingNoise limits the outer radius to 24 and returns at least 0.001, so the division
        // below has no zero divisor.
        const double noise = RingNoise(*this, RoundClamped(s.Xc), RoundClamped(s.Yc), 4, 25);
        // Raising the ratio to at least 1 keeps the logarithm defined for a zero or negative
        // signal, which then scores 0 dB. A ratio of 100 gives 40 dB; the cut at 25 dB corresponds
        // to a ratio of about 17.8.
        const double p = 20.0 * std::log10(ClampReal(signal / noise, 1.0, 1e9));
        s.SN = static_cast<float>(p);
        s.PSNR = static_cast<float>(p);
    }
    found.DeleteBelowSNR(25.0);
    found.CopyTo(list);
    return list.Count() > 0;
}

void TBWImage::DeleteSaturatedStars(TStarList& list, double level) const
{
    // A level of zero, below zero or NaN turns the test off and leaves the list unchanged.
    if (!(level > 0.0)) return;
    for (int32_t i = list.Count() - 1; i >= 0; --i) {
        const TStarItem& s = *list.GetItem(i);
        const int32_t cx = RoundClamped(s.Xc);
        const int32_t cy = RoundClamped(s.Yc);
        std::array<float, 9> v;
        int32_t n = 0;
        for (int32_t j = -1; j <= 1; ++j)
            for (int32_t k = -1; k <= 1; ++k)
                v[n++] = GetPixelMirrored(cx + k, cy + j);
        // After the ascending sort v[7] is the second highest of the nine values: with one pixel
        // at 65000 and the rest at 1000 it is 1000, and the star stays for a level of 60000.
        SortSingles(v.data(), n);
        // Two saturated pixels at least: a hot pixel alone does not count.
        if (v[7] >= level) list.Delete(i);
    }
}

// The centre wins ties because a pixel has to be strictly higher to replace it. Near a border the
// result can lie outside the image, as coordinates are not folded back; read it with
// GetPixelMirrored, as FindStarsAbovePeak does.
TPoint TBWImage::PeakIn5x5(int32_t column, int32_t row) const
{
    TPoint best{column, row};
    float bestValue = GetPixelMirrored(column, row);
    for (int32_t j = -2; j <= 2; ++j) {
        for (int32_t k = -2; k <= 2; ++k) {
            const float v = GetPixelMirrored(column + k, row + j);
            if (v > bestValue) {
                bestValue = v;
                best = {column + k, row + j};
            }
        }
    }
    return best;
}

} // namespace ov
