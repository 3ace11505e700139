#pragma once

#include "vcl/ChartData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TBWImage;

// What the growth-curve window shows of a growth table (one row per star
// and a last row of means; for aperture j, columns 3j, 3j + 1, 3j + 2 hold
// flux, magnitude and S/N): the text of the "Data" page and the two charts,
// magnitude (inverted axis) and S/N, with a series for each of the first ten
// stars.
struct TGrowCurveView
{
    std::vector<std::string> Lines;
    vcl::TChartData Magnitude;
    vcl::TChartData SignalToNoise;
};
TGrowCurveView GrowCurveView(const TBWImage& table, bool darkSkin);

// The series colour of star Row ($00BBGGRR), lighter on a dark skin.
vcl::TColor GrowCurveColour(int32_t row, bool darkSkin);

// The series drawn for the first stars; later ones appear in the text only.
inline constexpr int32_t kGrowCurveSeries = 10;

} // namespace ov
