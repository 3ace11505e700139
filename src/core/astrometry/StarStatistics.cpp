/*
 * Derives figures from an image's stars: typical shape and signal, airmass, position uncertainty
 * and the growth of flux with aperture size. MeasureStarStatistics has FindMeasuredStars pick the
 * stars and reads one rank out of the sorted list, while StarGrowthCurves measures a given list
 * again with CalcStar and hands the caller a new plane. For the airmass the header card wins; a
 * computed one needs a centre position, a site and a date.
 */
#include "astrometry/StarStatistics.h"

#include "base/NumericHelpers.h"
#include "base/SliderScales.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarList.h"

#include <cmath>

namespace ov {

TAImage::TStarStatistics TAImage::MeasureStarStatistics(int32_t k, bool withAngle) const
{
    TStarStatistics result;
    const std::unique_ptr<TStarList> stars = FindMeasuredStars(50, false);
    const int32_t count = stars->Count();
    if (count < 3) return result;
    if (withAngle) result.Angle = Main->MeanStarPositionAngle(*stars, true);
    // K below 1 asks for the middle rank: 9 stars give 4, the fifth in order. With at least 3
    // stars K ends up 1 or more, which keeps the index K - 1 below valid.
    if (k < 1) k = count / 2;
    // Callers keep K below the count; a larger one takes the last star.
    k = std::min(k, count - 1);
    // The list is sorted anew for each figure, so K is a rank, and the FWHM, roundness and PSNR
    // may come from three different stars.
    stars->SortByFWHM();
    result.FWHM = stars->GetItem(k)->FWHM;
    stars->SortByRoundness();
    result.Roundness = stars->GetItem(k)->Roundness;
    stars->SortByPSNR();
    if (count > 7) {
        const int32_t above = std::min(k + 1, count - 1);
        result.PSNR = (static_cast<double>(stars->GetItem(k - 1)->PSNR) + stars->GetItem(k)->PSNR +
                       stars->GetItem(above)->PSNR) /
                      3.0;
    } else {
        result.PSNR = stars->GetItem(k)->PSNR;
    }
    const bool usable = result.FWHM >= 1.0 && result.Roundness >= 0.2 && result.PSNR >= 25.0;
    // A count of 0 marks figures outside the limits; the measured values stay in the result all
    // the same.
    result.Count = usable ? count : 0;
    return result;
}

double TAImage::GetAirmass(double jd) const
{
    bool found = false;
    const double card = Header.GetFloat("AIRMASS", found);
    if (found) return card;
    double ra, dec;
    if (!CenterCoordinates(true, ra, dec)) return 0.0;
    const TObservatoryOptions& site = GlobalOptions.Observatory;
    // The negated comparison also refuses a date that is NaN.
    if (site.IsDefaultSite() || !(jd > 1.0)) return 0.0;
    double az, alt;
    EquToHor(ra, dec, site.Lon, site.Lat, jd, az, alt);
    return AirmassPickering(alt);
}

double TAImage::PositionUncertainty(const TStarItem& star) const
{
    return PixelScaleArcsec() * MapRangeClamped(35.0, 60.0, star.PSNR, 0.23, 0.04);
}

std::unique_ptr<TBWImage> StarGrowthCurves(const TAImage& image, const TStarList& list, int32_t largest,
                                           int32_t gap, int32_t ring, double noiseVariance, double gain)
{
    // At the upper bound of 255 the plane has 768 columns, and the last one written is 3 * 255 + 2
    // = 767.
    largest = ClampInt(largest, 0, 255);
    const int32_t width = 3 * largest + 3;
    const int32_t stars = list.Count();
    auto curves = std::make_unique<TBWImage>();
    curves->SetSize(width, stars + 1);
    if (!curves->IsAllocated()) return curves;
    // Columns 0 to 8 belong to diameters below 3, which the loop skips, so they keep this 1 and
    // their mean is 1 as well.
    curves->Fill(1.0f);
    for (int32_t i = 0; i < stars; ++i) {
        const TStarItem& source = *list.GetItem(i);
        double f3 = 1.0;
        for (int32_t r = 3; r <= largest; ++r) {
            TStarItem s;
            s.Init(RoundClamped(source.Xc), RoundClamped(source.Yc), r, gap, ring, 0.0);
            image.CalcStar(s, true, true, true, false, noiseVariance, gain);
            const double f = s.Flux;
            // The floor of 1 keeps the quotient below finite. With F3 = 10 a flux of 100 gives 9 -
            // 2.51 * 1 = 6.49.
            if (r == 3) f3 = std::max(f, 1.0);
            const bool measurable = f >= 1.0;
            curves->SetPixel(3 * r, i, measurable ? static_cast<float>(f) : 0.0f);
            curves->SetPixel(3 * r + 1, i,
                             measurable ? static_cast<float>(std::min(9.0, 9.0 - 2.51 * std::log10(f / f3)))
                                        : 9.0f);
            curves->SetPixel(3 * r + 2, i, s.SN);
        }
    }
    if (stars > 0) {
        for (int32_t x = 0; x < width; ++x) {
            double sum = 0.0;
            for (int32_t i = 0; i < stars; ++i)
                sum += curves->GetPixelFast(x, i);
            curves->SetPixel(x, stars, static_cast<float>(sum / stars));
        }
    }
    return curves;
}

} // namespace ov
