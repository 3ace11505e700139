#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

class TBatchPhotometry;
struct TBatchPhotometryItem;

// What the batch photometry window computes for its pages: the magnitude
// table, the curves' x values and selections, the fitted and smoothed
// curves, the point texts and the spreadsheet copy.

// The date choice of the window, in the order of its list.
enum class TBatchDateAxis : int32_t
{
    JD = 0,
    MJD = 1,
    UT = 2,
    None = 3,
};

// The magnitude table: "# " + the title for the first row ("Instrumental
// magnitude", "Differential magnitude" or "Differential ensemble magnitude"
// by the first row's valid slots, the check star not counted, + " + " and
// "%6.3f" of a non-zero Offset), then the expanded template of every row.
// Line breaks of the template are dropped. Titles come translated.
std::vector<std::string> BatchMagnitudeTable(const TBatchPhotometry& batch, std::string_view templateText,
                                             double offset, bool checkStar);
// The value c the template and the curves leave out besides slot 0: slot 1
// (the check star) or none.
inline int32_t CheckStarSlot(bool checkStar)
{
    return checkStar ? 1 : -1;
}

// The x of Row (0-based) on the date axis: JD - 2400000 for JD and UT,
// JD - 2400000.5 for MJD, Row + 1 for None or a row without date.
double BatchAxisX(double jd, TBatchDateAxis axis, int32_t row);
// "JD - 2400000", "MJD", Format with every "n" made "m" (UT), or the
// translated "Image".
std::string BatchAxisTitle(TBatchDateAxis axis, std::string_view utFormat);

// The numbers of a series text ("#1 #3/#2"): double blanks made single,
// "/ #" -> " #-", "/#" -> "#-", "/ " and "/" -> " -"; at most 12 numbers,
// a "-" belonging to the number after it.
std::vector<int32_t> SeriesNumbers(std::string_view text);

// One curve: the slot and, for a ratio, the divisor slot (-1 none).
struct TSeriesChoice
{
    int32_t Slot = 0;
    int32_t Divisor = -1;
    bool operator==(const TSeriesChoice&) const = default;
};
// The curves of the numbers: a positive s selects slot s - 1, a following
// negative -t divides by slot t - 1; a number below 1 ends the list. With
// Ratios false negatives are not divisors and end the list.
std::vector<TSeriesChoice> SeriesChoices(const std::vector<int32_t>& numbers, bool ratios);

// The points of a curve on their x values; points whose value is not finite
// (a comparison star without flux) are left out.
struct TCurvePoint
{
    double X = 0.0;
    double Y = 0.0;
    int32_t Row = 0;
    bool operator==(const TCurvePoint&) const = default;
};
// Flux of Choice's slot (over the divisor's) per row; none when the slot is
// not a valid slot of the first row.
std::vector<TCurvePoint> FluxCurve(const TBatchPhotometry& batch, const TSeriesChoice& choice,
                                   TBatchDateAxis axis);
// Differential magnitude of Slot plus Offset per row.
std::vector<TCurvePoint> MagnitudeCurve(const TBatchPhotometry& batch, int32_t slot, bool checkStar,
                                        double offset, TBatchDateAxis axis);
// A curve of more than one point with all values equal gets two more points
// at x = count - 1 (before adding), one unit below and above.
void PadFlatCurve(std::vector<TCurvePoint>& points);

// The straight line y = A + B (x - x0), x0 the first x when it is at least
// 1000, through the points' x values; none for at most 4 points or a
// failed fit.
std::optional<std::vector<TCurvePoint>> LinearTrend(const std::vector<TCurvePoint>& points);
// The running mean over 2h + 1 points, h = trunc(sqrt(n / 18)) + 1, at
// points h .. n - h - 1; none for at most 4 points.
std::optional<std::vector<TCurvePoint>> RunningAverage(const std::vector<TCurvePoint>& points);

// The text of a clicked point: "MJD = %11.5f  JD = %13.5f  UT = %s" with a
// date, else the translated "Image" + " #" + (Index + 1).
std::string BatchPointText(double jd, int32_t index);

// The lines for a spreadsheet: every line that does not begin with "#" and
// holds more than one number, as its numbers (at most 50) "%.12g" with
// Separator as the decimal separator, tab-separated; joined by CR LF.
std::string SpreadsheetText(const std::vector<std::string>& lines, char separator);

} // namespace ov
