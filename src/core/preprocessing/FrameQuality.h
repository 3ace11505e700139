#pragma once

#include "base/image/TAImage.h"
#include "preprocessing/TOrderedList.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace ov {

struct TPreprocStat;

// The quality switches of a preprocessing run: what is measured, how the
// frames are weighed and which frames are rejected. Limits and percentages
// count only while their switch is on.
struct TFrameQualitySettings
{
    bool Report = false;
    bool StarStatistics = false;
    bool WeightPsnr = false;
    bool WeightRoundness = false;
    bool WeightFwhm = false;
    double WeightPsnrPercent = 0.0;
    double WeightRoundnessPercent = 0.0;
    double WeightFwhmPercent = 0.0;
    bool RejectFwhm = false;
    bool RejectRoundness = false;
    bool RejectPsnr = false;
    bool RejectBackground = false;
    bool RejectPlanet = false;
    double RejectFwhmLimit = 0.0;
    double RejectPsnrLimit = 0.0;
    double RejectRoundnessLimit = 0.0;
    double RejectBackgroundLimit = 0.0;
    // Percentage of the sharpest frames kept.
    double RejectPlanetLimit = 0.0;
};

// Star figures of a frame for a star limit: -1 asks for the middle star of
// all measured, K > 0 for star K of the sorted figures.
using TStarStatisticsProvider = std::function<TAImage::TStarStatistics(const TAImage& frame, int32_t limit)>;

// Measures the calibrated light frames of one run in turn, weighs them against
// the first and tests them for rejection. The first frame sets the references
// and is never rejected.
//
//   TFrameQuality quality(settings);
//   for each frame: quality.MeasureFrame(frame, j == 0, factor, row);
//                   align ...; quality.RankPlanet(frame, j == 0, px, py);
//                   if (quality.Rejected) drop it, else combine with quality.CombineWeight
class TFrameQuality
{
public:
    // Without a provider the frames' own star measurement is used.
    explicit TFrameQuality(const TFrameQualitySettings& settings, TStarStatisticsProvider provider = {});

    // Star statistics, weights, and the star and background tests of one
    // frame; clears Rejected first. Normalization is the frame's
    // normalisation factor (1 without); Row, when given, takes the figures.
    void MeasureFrame(const TAImage& frame, bool first, double normalization, TPreprocStat* row);
    // With RejectPlanet, after the alignment: ranks the frame's sharpness at
    // the planet centre the alignment found, or at the light centroid when
    // PlanetX is 0 or less, and rejects a later frame that falls outside the
    // sharpest RejectPlanetLimit percent; an earlier rejection stays.
    void RankPlanet(TAImage& frame, bool first, double planetX, double planetY);

    // Any of the switches that need the stars measured.
    bool MeasuresStars() const;

    // The frame in hand is to be dropped.
    bool Rejected = false;
    // The product of the three weights: the frame's weight in the combine.
    double CombineWeight = 1.0;
    // The planet rank of the frame in hand, 0..100.
    int32_t PlanetRank = 0;
    // Stars the first frame gave, and its figures.
    int32_t ReferenceStars = 0;
    double ReferenceFwhm = 0.0;
    double ReferencePsnr = 0.0;

private:
    TFrameQualitySettings settings_;
    TStarStatisticsProvider provider_;
    std::optional<TOrderedList> planetRanks_;
};

} // namespace ov
