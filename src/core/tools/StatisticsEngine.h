#pragma once

#include "base/TSelRect.h"
#include "base/image/TImageStats.h"
#include "vcl/SystemColors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TAImage;
class TAstroDocument;

// What the statistics window shows: the image model's figures (for colour
// the luminance extremes and the channel range MinAll..MaxAll) with the
// calibration and the area measured.
struct TStatisticsRecord
{
    TImageStats Image;
    // Arcminutes; -1 without an astrometric calibration.
    double FieldWidth = -1.0;
    double FieldHeight = -1.0;
    double NorthAngle = 0.0;
    // Degrees; RA -1 without coordinates.
    double RA = -1.0;
    double Dec = -1.0;
    float Background = 0.0f;
    TSelRect Rect;
};

// The fields a set bit of the statistics-fields option hides.
enum TStatisticField : int32_t
{
    sfPath = 1,
    sfPixels = 2,
    sfRange = 4,
    sfAverage = 8
};

// The figures of Document: of its rectangle selection moved by (DX, DY), or
// of the selected pixels of its active mask, with the median of samples as
// background; else of the whole image with its background estimate and,
// when calibrated, field of view and north angle.
void ComputeStatistics(TAstroDocument& document, int32_t dx, int32_t dy, TStatisticsRecord& out);

// The median grey value of at most 5000 pixels spread evenly over Rect (the
// selected ones of an active mask), Count of them being counted; 0 below
// two samples.
float RegionMedian(const TAImage& image, const TSelRect& rect, uint32_t count);

// The shown lines, each " " + label + " = " + value; none without a document.
// Hidden holds TStatisticField bits.
std::vector<std::string> BuildStatisticsLines(const TAstroDocument* document, const TStatisticsRecord& stats,
                                              int32_t hidden);

// The parts of a line drawn in the label and value columns, and the text a
// double click highlights ("" for no line).
std::string StatisticsLabelPart(const std::string& line);
std::string StatisticsValuePart(const std::string& line);
std::string StatisticsHighlightKey(const std::string& line);

// The list's colours, from the window and button-face colours.
vcl::TColor StatisticsBackColor(bool realTime);
vcl::TColor StatisticsHighlightColor();
vcl::TColor StatisticsGridColor(bool realTime);

// What every statistics window shares for the run: the highlighted label
// ("?" for none), whether no window has been shown yet, and whether the
// "Real-time" item was ever used (see TStatisticsWindows).
struct TStatisticsShared
{
    std::string HighlightLabel = "?";
    bool FirstShow = true;
};
TStatisticsShared& StatisticsShared();
// A fresh run's state (tests).
void ResetStatisticsShared();

// The highlight after a double click on a line labelled Key.
std::string ToggledHighlight(const std::string& current, const std::string& key);
// The font delta one step up or down, within -1..2.
int32_t StatisticsFontStep(int32_t delta, int32_t step);
// The growth of the first window shown with a calibrated document while
// "Average" is shown: n lines of Path and Pixels shown.
int32_t FirstShowGrowth(int32_t hidden, int32_t lineHeight);
// The line under Y (pixels from the list's top), -1 past the last.
int32_t StatisticsLineAt(int32_t y, int32_t topLine, int32_t lineHeight, int32_t lineCount);

} // namespace ov
