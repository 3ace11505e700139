/*
 * Samples grey values along a line, row or column of an image and prepares them for display and
 * for a text file. A line has to be sampled before its title is built, because the title takes the
 * clipped end, length and angle from the profile. The remaining functions serve the output: file
 * lines and name, the value range of a flat curve, and the width of a zoomed chart.
 */
#include "tools/ProfileGraph.h"

#include "base/PlaneGeometry.h"
#include "base/SexagesimalTexts.h"
#include "base/geometry/AngularDistance.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/image/TAImage.h"
#include "platform/TextFileUTF8.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ov {

TLineProfile SampleLineProfile(const TAImage& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    TLineProfile profile;
    const int32_t w = image.Width(), h = image.Height();
    // Clipping comes before any measurement, so length, angle and step all describe the clipped
    // line.
    ClipLineEnd(w, h, x1, y1, x2, y2);
    profile.X2 = x2;
    profile.Y2 = y2;
    const double dx = x2 - x1, dy = y2 - y1;
    profile.Length = std::sqrt(dx * dx + dy * dy);
    // Positive angles turn towards growing y: (0,0) to (10,10) gives 45.
    profile.AngleDeg = std::atan2(static_cast<float>(dy), static_cast<float>(dx)) * 180.0f / 3.14159265f;
    const int32_t n = RoundClamped(profile.Length);
    // An empty image still gets its ends, length and angle, but no values. Going on would also
    // give the clamps below an upper bound under their lower one.
    if (w <= 0 || h <= 0) return profile;
    // Steps are one pixel long: dx = 3, dy = 4 has length 5, steps of 0.6 and 0.8, and six values.
    // A line of length 0 must not divide; it yields its single start value.
    const double stepX = profile.Length > 0 ? dx / profile.Length : 0;
    const double stepY = profile.Length > 0 ? dy / profile.Length : 0;
    double x = x1, y = y1;
    profile.Values.reserve(static_cast<size_t>(n) + 1);
    for (int32_t i = 0; i <= n; ++i) {
        profile.Values.push_back(image.GetBilinearGray(static_cast<float>(x), static_cast<float>(y)));
        // Rounding the length up can carry the last step past the end. From (0,0) to (2,2) the
        // length 2.83 becomes 3 steps, reaching 2.12; in a 3 x 3 image that is held at 2.
        x = std::clamp(x + stepX, 0.0, static_cast<double>(w - 1));
        y = std::clamp(y + stepY, 0.0, static_cast<double>(h - 1));
    }
    return profile;
}

std::vector<double> RowProfile(const TAImage& image, int32_t row)
{
    std::vector<double> values(std::max(image.Width(), 0));
    for (int32_t x = 0; x < image.Width(); ++x)
        values[x] = image.GetPixelGray(x, row);
    return values;
}

std::vector<double> ColumnProfile(const TAImage& image, int32_t column)
{
    std::vector<double> values(std::max(image.Height(), 0));
    for (int32_t y = 0; y < image.Height(); ++y)
        values[y] = image.GetPixelGray(column, y);
    return values;
}

std::string LineProfileTitle(const TAImage& image, const std::string& word, int32_t x1, int32_t y1,
                             const TLineProfile& profile)
{
    std::string sky;
    if (image.HasWcs) {
        double ra1 = 0, dec1 = 0, ra2 = 0, dec2 = 0;
        image.PixelToSky(x1, y1, ra1, dec1);
        image.PixelToSky(profile.X2, profile.Y2, ra2, dec2);
        // The angle is taken at the line's first end towards its second, so swapping the ends
        // changes it.
        const double pa = PositionAngleNorthRad(ra1, ra2, dec1, dec2) * 180.0 / M_PI;
        sky = vcl::Format("  =  %s, %4.2f\xC2\xB0",
                          {ArcMinSecText(AngularDistanceRad(ra1, ra2, dec1, dec2)), pa});
    }
    // The word is translated text: it goes in as an argument, never as a
    // pattern.
    return word + vcl::Format(": [%d,%d] [%d,%d]  L,A = %6.2f, %4.2f\xC2\xB0%s",
                              {x1, y1, profile.X2, profile.Y2, profile.Length, profile.AngleDeg, sky});
}

std::vector<std::string> GraphFileLines(const std::vector<double>& values)
{
    std::vector<std::string> lines;
    lines.reserve(values.size() + 1);
    lines.emplace_back("; Orvetica graph file");
    for (double v : values)
        lines.push_back(vcl::FloatToStr(v));
    return lines;
}

bool SaveGraphFile(const std::string& fileName, const std::vector<double>& values)
{
    return platform::SaveStringListUTF8(fileName, GraphFileLines(values), false);
}

std::string WithDefaultExtension(const std::string& fileName, const std::string& extension)
{
    // Whatever extension is present counts, so "graph.dat" stays as it is. The extension passed in
    // must bring its own dot.
    return std::filesystem::path(fileName).has_extension() ? fileName : fileName + extension;
}

bool FlatProfileRange(const std::vector<double>& values, double& low, double& high)
{
    if (values.size() < 2) return false;
    // The comparison is exact, and a NaN differs even from itself, so it makes the result false.
    // Low and high are then left untouched.
    for (double v : values)
        if (v != values.front()) return false;
    low = values.front() - 1;
    high = values.front() + 1;
    return true;
}

int32_t ProfileZoomClientWidth(int32_t clientWidth, int32_t plotWidth, int32_t zoom, double axisMin,
                               double axisMax)
{
    // Client width minus plot width is the border. A client of 500, a plot of 460, zoom 2 and an
    // axis of 0..100 give 40 + 2 * 2 * 100 = 440. The sum is 64-bit and clamped before it is
    // narrowed.
    const int64_t width =
        int64_t{clientWidth} - plotWidth + 2 * int64_t{zoom} * RoundClamped(axisMax - axisMin);
    return static_cast<int32_t>(std::clamp<int64_t>(width, 0, 2000000000));
}

} // namespace ov
