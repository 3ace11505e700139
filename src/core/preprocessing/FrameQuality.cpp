/*
 * Judges frames one after another against references taken from the first. MeasureFrame resets the
 * per-frame results, derives the weight and applies the star and background tests; RankPlanet must
 * follow it, because it only adds to the rejection that MeasureFrame has cleared. The reference
 * figures and planet ranks persist between frames, so one object serves one run.
 */
#include "preprocessing/FrameQuality.h"

#include "astrometry/PlanetSharpness.h"
#include "preprocessing/QualityWeights.h"
#include "preprocessing/TPreprocStatistics.h"
#include "vcl/Rounding.h"

#include <optional>

namespace ov {

namespace {
// The limit that asks for the middle star of every star measured.
constexpr int32_t kAllStars = -1;
} // namespace

TFrameQuality::TFrameQuality(const TFrameQualitySettings& settings, TStarStatisticsProvider provider)
    : settings_(settings), provider_(std::move(provider))
{
    if (!provider_)
        provider_ = [](const TAImage& frame, int32_t limit) {
            return frame.MeasureStarStatistics(limit, false);
        };
}

// Covers every switch that reads star figures; the background and planet tests work without them.
bool TFrameQuality::MeasuresStars() const
{
    const TFrameQualitySettings& s = settings_;
    return s.StarStatistics || s.WeightPsnr || s.WeightRoundness || s.WeightFwhm || s.RejectFwhm ||
           s.RejectRoundness || s.RejectPsnr;
}

void TFrameQuality::MeasureFrame(const TAImage& frame, bool first, double normalization, TPreprocStat* row)
{
    const TFrameQualitySettings& s = settings_;
    Rejected = false;
    PlanetRank = 0;
    // A later frame is measured with one limit for its weights and its
    // tests: once is enough.
    std::optional<int32_t> measuredLimit;
    TAImage::TStarStatistics measured;
    const auto measure = [&](int32_t limit) {
        // An empty optional differs from any limit, so the first call always measures.
        if (measuredLimit != limit) {
            measured = provider_(frame, limit);
            measuredLimit = limit;
        }
        return measured;
    };
    double wPsnr = 1.0;
    double wFwhm = 1.0;
    double wRound = 1.0;
    if (MeasuresStars()) {
        // Later frames use half the reference count in integers: 41 stars in the first frame give
        // limit 20.
        const TAImage::TStarStatistics stats = measure(first ? kAllStars : ReferenceStars / 2);
        if (first) {
            ReferenceStars = stats.Count;
            ReferenceFwhm = stats.FWHM;
            ReferencePsnr = stats.PSNR;
        } else {
            if (s.WeightPsnr) wPsnr = QualityWeightPSNR(stats.PSNR, ReferencePsnr, s.WeightPsnrPercent);
            if (s.WeightFwhm) wFwhm = QualityWeightFWHM(stats.FWHM, ReferenceFwhm, s.WeightFwhmPercent);
        }
        // Needs no reference, so the first frame is weighted by roundness too.
        if (s.WeightRoundness) wRound = QualityWeightRoundness(stats.Roundness, s.WeightRoundnessPercent);
    }
    CombineWeight = wPsnr * wRound * wFwhm;
    // The reported weight includes the normalisation factor; CombineWeight leaves it out.
    if (s.Report && row != nullptr) row->Weight = static_cast<float>(normalization * CombineWeight);

    if (s.RejectFwhm || s.RejectRoundness || s.RejectPsnr || s.StarStatistics) {
        // The first frame has just set ReferenceStars, so it is measured again here with the limit
        // of the later frames, making its row figures comparable with theirs.
        const TAImage::TStarStatistics stats = measure(ReferenceStars / 2);
        // A figure exactly at its limit passes these tests, while the background test below
        // rejects on equality.
        if (!first)
            Rejected = (s.RejectFwhm && stats.FWHM > s.RejectFwhmLimit) ||
                       (s.RejectRoundness && s.RejectRoundnessLimit > stats.Roundness) ||
                       (s.RejectPsnr && s.RejectPsnrLimit > stats.PSNR);
        if (s.StarStatistics && row != nullptr) {
            row->Fwhm = static_cast<float>(stats.FWHM);
            row->Roundness = static_cast<float>(stats.Roundness);
            row->Psnr = static_cast<float>(stats.PSNR);
            if (Rejected) row->RejectedMark = true;
        }
    }
    if (s.RejectBackground && !first && frame.Background >= s.RejectBackgroundLimit) {
        Rejected = true;
        if (s.Report && row != nullptr) row->RejectedMark = true;
    }
}

void TFrameQuality::RankPlanet(TAImage& frame, bool first, double planetX, double planetY)
{
    if (!settings_.RejectPlanet) return;
    // Both coordinates are replaced, even if only X was not positive.
    if (planetX <= 0.0) {
        const float background = frame.Main->EstimateBackground();
        const TBWImage::TCentroid centre = frame.Main->Centroid(background);
        planetX = centre.X;
        planetY = centre.Y;
    }
    if (!planetRanks_) planetRanks_.emplace();
    const double sharpness = ColumnSumAt(frame, RoundClamped(planetX), RoundClamped(planetY));
    // Every frame enters the ranking, including the first and those already rejected.
    PlanetRank = planetRanks_->Add(static_cast<float>(sharpness));
    // With a limit of 30 the threshold is 70: rank 70 is rejected, rank 71 stays.
    if (!first && 100.0 - settings_.RejectPlanetLimit >= PlanetRank) Rejected = true;
}

} // namespace ov
