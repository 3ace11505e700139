/*
 * Computes the texts and curves of the batch photometry window from the rows of a batch, keeping
 * no state between calls. A typed series passes through SeriesNumbers and SeriesChoices, and each
 * resulting choice can be given to FluxCurve; MagnitudeCurve makes the same kind of points from
 * magnitudes. LinearTrend and RunningAverage derive further curves from such points. Rows without
 * a finite value are left out of a curve, so a point's place in the vector is not its row, and
 * each point carries its row along.
 */
#include "astrometry/BatchPhotometryView.h"

#include "astrometry/TBatchPhotometry.h"
#include "base/SexagesimalTexts.h"
#include "base/TextParsers.h"
#include "base/geometry/LineFit.h"
#include "ui/Translate.h"
#include "vcl/FloatDigits.h"
#include "vcl/Format.h"
#include "vcl/JulianDates.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ov {

namespace {

constexpr int32_t kMaxSeriesNumbers = 12;
constexpr int32_t kMaxSheetNumbers = 50;
constexpr int32_t kMinInterpolationPoints = 5;
constexpr double kJulianAxisBase = 2400000.0;
constexpr double kModifiedJulianBase = 2400000.5;

void ReplaceInSeriesText(std::string& text, std::string_view from, std::string_view to)
{
    // The search goes on behind the inserted text, which makes one call a single pass: three
    // blanks become two, not one.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::vector<std::string> BatchMagnitudeTable(const TBatchPhotometry& batch, std::string_view templateText,
                                             double offset, bool checkStar)
{
    std::string line;
    for (const char c : templateText)
        if (c != '\r' && c != '\n') line += c;
    std::vector<std::string> table;
    table.reserve(static_cast<size_t>(batch.Count()) + 1);
    // Without a check star this is -1, which matches no slot.
    const int32_t c = CheckStarSlot(checkStar);
    for (int32_t i = 0; i < batch.Count(); ++i) {
        const TBatchPhotometryItem& row = *batch.GetRow(i);
        if (i == 0) {
            // The first row alone decides the title for the whole table. With three valid slots,
            // one of them the check star, two remain and the title is "Differential magnitude".
            int32_t slots = BatchPhotValueCount(row);
            if (checkStar && slots > 1) --slots;
            std::string title = Translate(slots <= 1   ? "Instrumental magnitude"
                                          : slots == 2 ? "Differential magnitude"
                                                       : "Differential ensemble magnitude");
            if (offset != 0.0) title += " + " + vcl::Format("%6.3f", {offset});
            table.push_back("# " + title);
        }
        table.push_back(ExpandBatchPhotTemplate(row, line, 0, c, offset));
    }
    return table;
}

double BatchAxisX(double jd, TBatchDateAxis axis, int32_t row)
{
    if (axis == TBatchDateAxis::None || jd == 0.0) return row + 1.0;
    // UT shares the base of JD. A date of 2460000.5 gives 60000.5 for JD and UT, and 60000 for
    // MJD.
    return jd - (axis == TBatchDateAxis::MJD ? kModifiedJulianBase : kJulianAxisBase);
}

std::string BatchAxisTitle(TBatchDateAxis axis, std::string_view utFormat)
{
    switch (axis) {
    case TBatchDateAxis::JD:
        return "JD - 2400000";
    case TBatchDateAxis::MJD:
        return "MJD";
    case TBatchDateAxis::UT: {
        std::string title(utFormat);
        // Delphi date formats write minutes as "n"; a reader of the axis expects "hh:mm", not
        // "hh:nn".
        std::replace(title.begin(), title.end(), 'n', 'm');
        return title;
    }
    case TBatchDateAxis::None:
        break;
    }
    return Translate("Image");
}

std::vector<int32_t> SeriesNumbers(std::string_view text)
{
    std::string t(text);
    ReplaceInSeriesText(t, "  ", " ");
    // The longer patterns have to go first. If the bare "/" were replaced before them, "/ #2"
    // would become " - #2" and the minus would be cut off from its number. "#1 #3/#2" turns into
    // "#1 #3#-2" and is read as 1, 3, -2.
    ReplaceInSeriesText(t, "/ #", " #-");
    ReplaceInSeriesText(t, "/#", "#-");
    ReplaceInSeriesText(t, "/ ", " -");
    ReplaceInSeriesText(t, "/", " -");
    std::array<double, kMaxSeriesNumbers> values{};
    const int32_t n = ParseNumbers(t, values, false, false);
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < n; ++i)
        numbers.push_back(TruncSafe(values[static_cast<size_t>(i)]));
    return numbers;
}

std::vector<TSeriesChoice> SeriesChoices(const std::vector<int32_t>& numbers, bool ratios)
{
    std::vector<TSeriesChoice> choices;
    for (size_t i = 0; i < numbers.size(); ++i) {
        // Divisors are consumed below, so a negative number met here has no numerator before it
        // and ends the list, as zero does.
        if (numbers[i] < 1) break;
        TSeriesChoice choice{numbers[i] - 1, -1};
        // Stepping i past the divisor keeps the loop from taking it for the end of the list. The
        // numbers 1, 3, -2 give slot 0 alone and slot 2 over slot 1; without ratios they give
        // slots 0 and 2.
        if (ratios && i + 1 < numbers.size() && numbers[i + 1] < 0) choice.Divisor = -numbers[++i] - 1;
        choices.push_back(choice);
    }
    return choices;
}

std::vector<TCurvePoint> FluxCurve(const TBatchPhotometry& batch, const TSeriesChoice& choice,
                                   TBatchDateAxis axis)
{
    std::vector<TCurvePoint> points;
    if (batch.Count() == 0) return points;
    // The first row stands for the batch: a slot that is not valid there gives no curve, even if
    // later rows have it.
    const int32_t valid = BatchPhotValueCount(*batch.GetRow(0));
    if (choice.Slot < 0 || choice.Slot >= valid) return points;
    for (int32_t i = 0; i < batch.Count(); ++i) {
        const TBatchPhotometryItem& row = *batch.GetRow(i);
        double value = GetBatchPhotFlux(row, choice.Slot);
        if (choice.Divisor >= 0) value /= GetBatchPhotFlux(row, choice.Divisor);
        // A divisor flux of zero makes the quotient infinite or not a number, and the row is
        // dropped here. The x value still comes from the row index i, so a dropped image leaves a
        // gap on the image axis and does not shift the later points.
        if (std::isfinite(value)) points.push_back({BatchAxisX(row.JD, axis, i), value, i});
    }
    return points;
}

std::vector<TCurvePoint> MagnitudeCurve(const TBatchPhotometry& batch, int32_t slot, bool checkStar,
                                        double offset, TBatchDateAxis axis)
{
    std::vector<TCurvePoint> points;
    if (batch.Count() == 0) return points;
    if (slot < 0 || slot >= BatchPhotValueCount(*batch.GetRow(0))) return points;
    for (int32_t i = 0; i < batch.Count(); ++i) {
        const TBatchPhotometryItem& row = *batch.GetRow(i);
        // The same two slots are passed as in BatchMagnitudeTable, so the curve and the table
        // leave out the same stars.
        const double value = DifferentialMagnitude(row, slot, 0, CheckStarSlot(checkStar)) + offset;
        if (std::isfinite(value)) points.push_back({BatchAxisX(row.JD, axis, i), value, i});
    }
    return points;
}

// Gives a level curve some height, from y - 1 to y + 1, for an axis scaled to its points. The two
// added points are no measurements, so a trend or running mean has to be taken from the points
// before this call. The comparison is exact: values that differ in the last digit count as not
// level.
void PadFlatCurve(std::vector<TCurvePoint>& points)
{
    if (points.size() < 2) return;
    const double y = points.front().Y;
    if (!std::all_of(points.begin(), points.end(), [y](const TCurvePoint& p) { return p.Y == y; })) return;
    // Beside the last point, wherever the axis puts it (a JD lies near 2.46
    // million, not at the count of points).
    const double x = points.back().X;
    // The added points borrow the last row, so their Row still names an existing image.
    const int32_t row = points.back().Row;
    points.push_back({x, y - 1.0, row});
    points.push_back({x, y + 1.0, row});
}

std::optional<std::vector<TCurvePoint>> LinearTrend(const std::vector<TCurvePoint>& points)
{
    if (static_cast<int32_t>(points.size()) < kMinInterpolationPoints) return std::nullopt;
    // Dates are large numbers with a small spread, and the sums of a fit would lose digits on
    // them, so x is counted from the first point. Image numbers usually start low and stay as they
    // are. The intercept a belongs to the shifted x, which is why the line below subtracts the
    // same x0.
    const double x0 = points.front().X >= 1000.0 ? points.front().X : 0.0;
    std::vector<double> xs;
    std::vector<double> ys;
    for (const TCurvePoint& p : points) {
        xs.push_back(p.X - x0);
        ys.push_back(p.Y);
    }
    double a = 0.0;
    double b = 0.0;
    if (!FitLine(xs.data(), ys.data(), static_cast<int32_t>(xs.size()), a, b)) return std::nullopt;
    std::vector<TCurvePoint> line;
    for (const TCurvePoint& p : points)
        line.push_back({p.X, a + b * (p.X - x0), p.Row});
    return line;
}

std::optional<std::vector<TCurvePoint>> RunningAverage(const std::vector<TCurvePoint>& points)
{
    const int32_t n = static_cast<int32_t>(points.size());
    if (n < kMinInterpolationPoints) return std::nullopt;
    // The window grows slowly with the curve: 5 points give h = 1 and a mean over 3, while 72
    // points give h = 3 and a mean over 7.
    const int32_t h = TruncSafe(std::sqrt(n / 18.0)) + 1;
    std::vector<TCurvePoint> mean;
    // Only points with h neighbours on both sides get a mean, which keeps j inside the vector and
    // makes the result 2h points shorter than the input: 72 points give 66.
    for (int32_t i = h; i <= n - h - 1; ++i) {
        double sum = 0.0;
        for (int32_t j = i - h; j <= i + h; ++j)
            sum += points[static_cast<size_t>(j)].Y;
        mean.push_back(
            {points[static_cast<size_t>(i)].X, sum / (2 * h + 1), points[static_cast<size_t>(i)].Row});
    }
    return mean;
}

std::string BatchPointText(double jd, int32_t index)
{
    // A date of zero or less counts as none, and the text names the image instead, counted from 1.
    if (jd > 0.0)
        return vcl::Format("MJD = %11.5f  JD = %13.5f  UT = %s",
                           {jd - kModifiedJulianBase, jd, JulianToISOText(jd, false)});
    return Translate("Image") + " #" + std::to_string(index + 1);
}

std::string SpreadsheetText(const std::vector<std::string>& lines, char separator)
{
    // The copy is about as long as the lines: room made once, not by doubling.
    size_t length = 0;
    // The 2 is for the CR LF between lines. The sum is only an estimate, since numbers are written
    // anew and may come out longer or shorter.
    for (const std::string& line : lines)
        length += line.size() + 2;
    std::string text;
    text.reserve(length);
    // One buffer serves every line; only the first n values belong to the current one, the rest
    // may be left from a line before.
    std::array<double, kMaxSheetNumbers> values{};
    bool first = true;
    for (const std::string& line : lines) {
        if (line.starts_with("#")) continue;
        const int32_t n = ParseNumbers(line, values, false, false);
        if (n <= 1) continue;
        // The break goes in front of each kept line but the first, so skipped lines leave no empty
        // rows and the text does not end in a break.
        if (!first) text += "\r\n";
        first = false;
        for (int32_t i = 0; i < n; ++i) {
            if (i > 0) text += '\t';
            // "%.12g" without the pattern parsing and the temporary texts: a
            // copy of many thousand lines spends its time here.
            const size_t start = text.size();
            vcl::AppendGeneralText(text, values[static_cast<size_t>(i)], 12, 3, -4);
            // Only the number just appended is searched, so the work does not grow with the text
            // already built. With a comma as separator, 1.5 becomes 1,5.
            if (separator != '.')
                std::replace(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), '.', separator);
        }
    }
    return text;
}

} // namespace ov
