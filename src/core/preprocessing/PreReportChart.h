#pragma once

#include "vcl/SystemColors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TPreprocStatistics;
struct TPreprocStat;

namespace vcl {
class TChartData;
}

// The quantities a preprocessing report can plot against the frame number,
// in the order of its graph list.
enum TPreReportGraph : int32_t
{
    kGraphBackground,
    kGraphMinimum,
    kGraphMaximum,
    kGraphShiftX,
    kGraphShiftY,
    kGraphRotation,
    kGraphScale,
    kGraphFwhm,
    kGraphRoundness,
    kGraphPsnr,
    kGraphWeight,
    kGraphCount
};

// The limit lines and the interpolations share one colour.
inline constexpr vcl::TColor kPreReportLineColor = 0x0060C0E0;

// The graph list's entries, translated ("Align, X", "Stars, FWHM", ...).
std::vector<std::string> PreReportGraphNames();
// The row's value plotted for Kind; 0 for an unknown kind.
double PreReportValueOf(const TPreprocStat& row, int32_t kind);
// The run's reject limit drawn with Kind; 0 when the kind has none.
double PreReportLimitOf(const TPreprocStatistics& statistics, int32_t kind);
// The points' colour: the grey-text colour lifted by 8, 8 and 32 in red,
// green and blue, each stopping at 255.
vcl::TColor PreReportPointColor(vcl::TColor grayText);

// Fills Chart with the graph of Kind: the data series (x = row + 1), the
// axes, the spread of a flat series and the limit line. Nothing changes for
// statistics without rows.
void DrawPreReportChart(vcl::TChartData& chart, const TPreprocStatistics& statistics, int32_t kind,
                        vcl::TColor pointColor);
// With two or more data points that are all equal: two null points at
// x = count - 1, one below and one above the value, so that the automatic
// axis spans it. True when they were added.
bool SpreadFlatSeries(vcl::TChartData& chart);
// A line without points at Limit over x = 1..Count.
void AddLimitLine(vcl::TChartData& chart, double limit, int32_t count);
// The first series' interpolation as a further line (the second series is
// replaced when the chart holds exactly two): the least-squares straight
// line (Average false) or the moving average of half-width
// trunc(sqrt(n / 18)) + 1. Nothing for 4 points or fewer or a failed fit;
// true when a line was added.
bool AddInterpolation(vcl::TChartData& chart, bool average);

// The text of the information box of the clicked point Index (from 0) of
// value Y.
std::string PreReportPointText(const TPreprocStatistics& statistics, int32_t index, double y);
// The first series' values "%.12g", one a line joined with CR LF, with
// Separator as the decimal separator; empty without a series.
std::string PreReportCopyText(const vcl::TChartData& chart, char separator);

} // namespace ov
