/*
 * Measures an image, or the part picked by a mask or rectangle, and turns the figures into the
 * text, colours and row positions of a list. ComputeStatistics fills the record first;
 * BuildStatisticsLines then formats it, but asks the document again for its mask, selection and
 * calibration, so both calls should see the document in the same state. The functions that split a
 * line rely on the " = " which the line builder puts between label and value. The highlighted
 * label and the first-show flag live in one object shared by all callers.
 */
#include "tools/StatisticsEngine.h"

#include "base/ArrayMedians.h"
#include "base/Colors.h"
#include "base/SexagesimalTexts.h"
#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "ui/Translate.h"
#include "vcl/FloatDigits.h"
#include "vcl/Format.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ov {

namespace {

constexpr double kRadToArcmin = 57.29577951308232 * 60.0;
constexpr int32_t kMedianSamples = 5000;

void AddStatsLine(std::vector<std::string>& lines, std::string_view label, const std::string& value,
                  bool translate = true)
{
    lines.push_back(" " + (translate ? Translate(label) : std::string(label)) + " = " + value);
}

// The slash is kept: "/data/m31.fit" gives "/data/", and a bare file name gives an empty text.
std::string StatsFolderOf(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

} // namespace

void ComputeStatistics(TAstroDocument& document, int32_t dx, int32_t dy, TStatisticsRecord& out)
{
    TAImage& image = *document.Image;
    const bool maskActive = image.HasActiveMask();
    const bool region = document.HasRectSelection() || maskActive;
    // The record may still hold an earlier result. The region branch returns without setting the
    // field size, and the -1 left here makes the line builder omit the field of view and pixel
    // scale.
    out.FieldWidth = -1.0;
    out.FieldHeight = -1.0;
    out.NorthAngle = 0.0;
    if (!document.GetTargetCoordinates(out.RA, out.Dec)) out.RA = out.Dec = -1.0;
    // An active mask wins over a rectangle: the whole image becomes the area and the mask picks
    // the pixels within it.
    if (maskActive)
        out.Rect = document.GetImageRect();
    else
        document.GetSelectionRect(out.Rect);
    if (region) {
        out.Rect.Offset(dx, dy);
        // Clamping has to follow the move, since the offset can push the corners past the image
        // edge.
        image.ClampToMargin(out.Rect.X1, out.Rect.Y1, 0, 0);
        image.ClampToMargin(out.Rect.X2, out.Rect.Y2, 0, 0);
        if (image.IsColor())
            image.RegionStatsColor(out.Rect.X1, out.Rect.Y1, out.Rect.X2, out.Rect.Y2, out.Image);
        else
            image.RegionStats(out.Rect.X1, out.Rect.Y1, out.Rect.X2, out.Rect.Y2, out.Image);
        // The count comes from the statistics just computed, so they must run first; the median
        // spreads its samples by it.
        out.Background = RegionMedian(image, out.Rect, out.Image.Count);
        return;
    }
    if (image.IsColor())
        image.StatsRGB(out.Image);
    else
        image.StatsMono(out.Image);
    out.Background = image.EstimateBackground();
    if (document.HasAstrometry()) {
        out.FieldWidth = image.FieldWidth() * kRadToArcmin;
        out.FieldHeight = image.FieldHeight() * kRadToArcmin;
        out.NorthAngle = image.NorthAngle();
    }
}

namespace {

// The first pixel k of Count whose sample index round(k * 5000 / Count),
// halves to even, reaches J: k * 5000 / Count >= J - 0.5, a tie at exactly
// J - 0.5 reaching J only when J is even.
uint64_t FirstPixelOfSample(uint64_t j, uint64_t count)
{
    if (j == 0) return 0;
    // Both sides of the inequality are doubled to stay in integers, and the division rounds up.
    // For a count of 10000, sample 1 has its tie at pixel 1, which rounds to the even 0, so the
    // result is 2; sample 2 has its tie at pixel 3 and keeps it.
    const uint64_t twice = (2 * j - 1) * count;
    const uint64_t denominator = 2 * static_cast<uint64_t>(kMedianSamples);
    uint64_t k = (twice + denominator - 1) / denominator;
    if (twice % denominator == 0 && (j & 1) != 0) ++k;
    return k;
}

} // namespace

float RegionMedian(const TAImage& image, const TSelRect& rect, uint32_t count)
{
    if (count == 0) return 0.0f;
    // One slot more than the samples, because the last pixels can round up to index 5000: pixel
    // 9999 of 10000 falls on 4999.5, which goes to the even 5000.
    std::array<float, kMedianSamples + 1> samples{};
    TSelRect area = rect;
    // The loops and the width need ordered corners; the caller's rectangle stays unchanged.
    area.Normalize();
    const bool masked = image.HasActiveMask();
    const int64_t width = int64_t{area.X2} - area.X1 + 1;
    const int64_t pixels = width * (int64_t{area.Y2} - area.Y1 + 1);
    // Every pixel of the rectangle counted and more than the samples: the
    // pixel each sample keeps (the last one rounding to it) follows from its
    // index, so only the samples are visited.
    if (!masked && width > 0 && pixels == int64_t{count} && pixels > kMedianSamples) {
        const uint64_t total = static_cast<uint64_t>(pixels);
        for (uint64_t j = 0; j <= static_cast<uint64_t>(kMedianSamples); ++j) {
            const uint64_t first = FirstPixelOfSample(j, total);
            // With few pixels above 5000 none may round to index 5000; of 5001 pixels, the last
            // one rounds to 4999.
            if (first >= total) break;
            // A sample's last pixel lies just before the next sample's first. The limit to the
            // total is for the final sample, whose successor would begin past the rectangle.
            // Pixels are numbered row by row, hence the remainder and quotient by the width.
            const uint64_t last = std::min(FirstPixelOfSample(j + 1, total), total) - 1;
            samples[j] =
                image.GetPixelGray(area.X1 + static_cast<int32_t>(last % static_cast<uint64_t>(width)),
                                   area.Y1 + static_cast<int32_t>(last / static_cast<uint64_t>(width)));
        }
        // Slot 5000 takes no part, which makes this the same set of samples as the slower path
        // below uses.
        return QuickSelectMedian(samples.data(), kMedianSamples);
    }
    // Pixel k goes to sample round(k * f), f = min(5000 / Count, 1), halves
    // to even. k * 5000 = Q * Count + R is kept exactly and stepped, so no
    // pixel pays a division or a rounding call.
    const bool spread = count > static_cast<uint32_t>(kMedianSamples);
    uint64_t q = 0, r = 0;
    // Several pixels may round to one sample and the last of them counts:
    // each sample's pixel is read only once the index moves on.
    int64_t k = 0;
    // -1 means that no pixel is waiting to be read yet.
    int64_t pending = -1;
    int32_t pendingX = 0, pendingY = 0;
    for (int32_t y = area.Y1; y <= area.Y2; ++y)
        for (int32_t x = area.X1; x <= area.X2; ++x) {
            // Unselected pixels don't advance the index, so the samples spread evenly over the
            // selected ones.
            if (masked && !image.Mask.IsSelected(x, y)) continue;
            int64_t index = k;
            if (spread) {
                index = static_cast<int64_t>(q);
                // Rounds q + r / count. With a count of 8000, pixel 1 has r = 5000 and goes to
                // sample 1; pixel 2 has q = 1, r = 2000 and also goes to sample 1, replacing pixel
                // 1; pixel 3 has r = 7000 and goes to sample 2.
                if (2 * r > count || (2 * r == count && (q & 1) != 0)) ++index;
                r += kMedianSamples;
                while (r >= count) {
                    r -= count;
                    ++q;
                }
            }
            // A count below the pixels found would carry the index past the
            // samples: those pixels are left out.
            if (index > kMedianSamples) continue;
            if (index != pending && pending >= 0)
                samples[static_cast<size_t>(pending)] = image.GetPixelGray(pendingX, pendingY);
            pending = index;
            pendingX = x;
            pendingY = y;
            ++k;
        }
    // The loop reads a pixel only when the index changes, so the last one is still waiting here.
    if (pending >= 0) samples[static_cast<size_t>(pending)] = image.GetPixelGray(pendingX, pendingY);
    // An even number of samples is used: 7 pixels give the median of the first 6, and a single
    // pixel gives 0. Here k counts pixels, so it is then capped at the number of samples.
    int64_t n = k - (k & 1);
    if (n < 2) return 0.0f;
    n = std::min<int64_t>(n, kMedianSamples);
    return QuickSelectMedian(samples.data(), static_cast<int32_t>(n));
}

std::vector<std::string> BuildStatisticsLines(const TAstroDocument* document, const TStatisticsRecord& stats,
                                              int32_t hidden)
{
    std::vector<std::string> lines;
    if (document == nullptr) return lines;
    const TAImage& image = *document->Image;
    const bool maskActive = image.HasActiveMask();
    const bool rectangle = document->HasRectSelection();
    const TImageStats& s = stats.Image;
    // The path is shown for whole-image figures only, not for a region.
    if (!maskActive && !rectangle && (hidden & sfPath) == 0)
        AddStatsLine(lines, "Path", StatsFolderOf(document->FilePath));
    // The mask takes precedence here as it does in ComputeStatistics. Its line shows the selected
    // share of the image: 2500 of 10000 pixels give 25.00%.
    if (rectangle && !maskActive)
        AddStatsLine(lines, "Rectangle", stats.Rect.ToText());
    else if (maskActive)
        AddStatsLine(lines, "Mask",
                     vcl::Format("%4.2f%%", {static_cast<double>(s.Count) / image.PixelCount() * 100.0}));
    else
        AddStatsLine(lines, "Size", vcl::Format("%d x %d", {image.Width(), image.Height()}));
    if ((hidden & sfPixels) == 0) AddStatsLine(lines, "Pixels", std::to_string(s.Count));
    if (stats.FieldWidth > 0) {
        // Fields wider than 60 arcminutes are repeated in degrees: 90' x 60' adds (1.5°x 1.0°).
        // The pixel scale below is in arcseconds, so 90' across 2700 pixels gives 2.000".
        const std::string degrees =
            stats.FieldWidth > 60
                ? vcl::Format("(%3.1f°x %3.1f°)", {stats.FieldWidth / 60, stats.FieldHeight / 60})
                : std::string();
        AddStatsLine(lines, "Field of view",
                     vcl::Format("%4.2f' x %4.2f' %s  %3.1f°",
                                 {stats.FieldWidth, stats.FieldHeight, degrees, stats.NorthAngle}));
        AddStatsLine(lines, "Pixel scale",
                     vcl::Format("%4.3f\" x %4.3f\"", {stats.FieldWidth * 60 / image.Width(),
                                                       stats.FieldHeight * 60 / image.Height()}));
    }
    // A negative RA marks missing coordinates. The label tells whether the document has astrometry
    // or not.
    if (stats.RA >= 0) {
        if (document->HasAstrometry())
            AddStatsLine(lines, "Center", RAToTextS1(stats.RA) + "  " + DecToTextS0(stats.Dec));
        else
            AddStatsLine(lines, "Telescope", RAToTextM1(stats.RA) + "  " + DecToTextM0(stats.Dec));
    }
    if ((hidden & sfRange) == 0) {
        const bool color = image.IsColor();
        AddStatsLine(lines, "Range", vcl::Format("%.7g : %.7g", {double(s.MinAll), double(s.MaxAll)}));
        AddStatsLine(lines, color ? "Min (Lum)" : "Min",
                     vcl::Format("%.7g @ %d,%d", {double(s.MinValue), s.MinX, s.MinY}));
        AddStatsLine(lines, color ? "Max (Lum)" : "Max",
                     vcl::Format("%.7g @ %d,%d", {double(s.MaxValue), s.MaxX, s.MaxY}));
    }
    AddStatsLine(lines, "Background", vcl::Format("%.6g", {double(stats.Background)}), false);
    AddStatsLine(lines, "Std.deviation", vcl::GeneralText(s.Sigma, 8, 0, -5));
    if ((hidden & sfAverage) == 0) {
        // The divisor is at least 1, so an empty selection doesn't divide by zero.
        AddStatsLine(lines, "Average", vcl::GeneralText(s.Sum / std::max<uint32_t>(s.Count, 1), 8, 0, -5));
        AddStatsLine(lines, "Sum", vcl::GeneralText(s.Sum, 11, 0, -5));
    }
    return lines;
}

std::string StatisticsLabelPart(const std::string& line)
{
    // " Size = 10 x 20" splits into the label " Size", the value "10 x 20" and the highlight key "
    // Size =". Without a separator the label is the whole line and the other two are empty.
    const size_t at = line.find(" =");
    return at == std::string::npos ? line : line.substr(0, at);
}

std::string StatisticsValuePart(const std::string& line)
{
    const size_t at = line.find("= ");
    return at == std::string::npos ? std::string() : line.substr(at + 2);
}

std::string StatisticsHighlightKey(const std::string& line)
{
    const size_t at = line.find('=');
    return at == std::string::npos ? std::string() : line.substr(0, at + 1);
}

vcl::TColor StatisticsBackColor(bool realTime)
{
    vcl::TColor back = ColorBlend(vcl::SysColor(vcl::clWindow), vcl::SysColor(vcl::clBtnFace), 144);
    // TColor holds blue, green and red from the high byte down: red is raised by 32, blue lowered
    // by 16 and green by 8, which gives a reddish tint.
    if (realTime) back = ColorSub(ColorAdd(back, 0x000020), 0x100800);
    return back;
}

vcl::TColor StatisticsHighlightColor()
{
    return DarkAddColor(ColorSub(vcl::SysColor(vcl::clWindow), 0x200000), 0x004040);
}

vcl::TColor StatisticsGridColor(bool realTime)
{
    // Derived from the back colour, so the grid follows the real-time tint and the system colours.
    vcl::TColor grid = ColorSub(StatisticsBackColor(realTime), 0x141414);
    if (realTime) grid = ColorSub(grid, 0x301000);
    return DarkAddColor(grid, 0x404040);
}

TStatisticsShared& StatisticsShared()
{
    static TStatisticsShared shared;
    return shared;
}

void ResetStatisticsShared()
{
    // Assigns into the existing object, so references obtained earlier stay valid and see the
    // reset.
    StatisticsShared() = TStatisticsShared{};
}

std::string ToggledHighlight(const std::string& current, const std::string& key)
{
    // A second double click on the highlighted line switches the highlight off.
    return key == current ? std::string("?") : key;
}

int32_t StatisticsFontStep(int32_t delta, int32_t step)
{
    return std::clamp(delta + step, -1, 2);
}

int32_t FirstShowGrowth(int32_t hidden, int32_t lineHeight)
{
    // With both lines shown and a line height of 16 the growth is 2 * 16 + 4 + 1 = 37.
    const int32_t n = ((hidden & sfPath) == 0 ? 1 : 0) + ((hidden & sfPixels) == 0 ? 1 : 0);
    return n > 0 ? n * lineHeight + 2 * n + 1 : 0;
}

int32_t StatisticsLineAt(int32_t y, int32_t topLine, int32_t lineHeight, int32_t lineCount)
{
    if (y < 0) return -1;
    const int32_t line = topLine + y / (lineHeight + 4);
    return line < lineCount ? line : -1;
}

} // namespace ov
