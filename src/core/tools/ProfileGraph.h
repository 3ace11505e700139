#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TAImage;

// The values of a line profile: from (X1, Y1) towards the second end, which
// is first clipped onto the image (the first end is not), Round(L) + 1
// bilinear grey values one pixel apart (each step clamped to the image).
struct TLineProfile
{
    int32_t X2 = 0;
    int32_t Y2 = 0;
    double Length = 0;
    // The direction of the line in degrees (-180..180).
    double AngleDeg = 0;
    std::vector<double> Values;
};
TLineProfile SampleLineProfile(const TAImage& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The profile of a row or a column: the grey value of every pixel.
std::vector<double> RowProfile(const TAImage& image, int32_t row);
std::vector<double> ColumnProfile(const TAImage& image, int32_t column);

// The title of a line profile: word ("Profile", translated), ends, length,
// angle and, for an image with an astrometric solution, the sky distance and
// position angle of the two ends.
std::string LineProfileTitle(const TAImage& image, const std::string& word, int32_t x1, int32_t y1,
                             const TLineProfile& profile);

// The text graph file: a header line, then each value on a line of its own
// (15 significant digits, "."); written whole or not at all.
bool SaveGraphFile(const std::string& fileName, const std::vector<double>& values);
std::vector<std::string> GraphFileLines(const std::vector<double>& values);

// FileName with Extension (".txt") appended when it has none.
std::string WithDefaultExtension(const std::string& fileName, const std::string& extension);

// The vertical range a flat profile shows: value - 1 .. value + 1; false when
// the values are not all equal or fewer than two.
bool FlatProfileRange(const std::vector<double>& values, double& low, double& high);

// The client width at which each unit of the bottom axis (Min..Max) takes
// 2 Zoom pixels: the chart's border outside its plot stays as it is.
int32_t ProfileZoomClientWidth(int32_t clientWidth, int32_t plotWidth, int32_t zoom, double axisMin,
                               double axisMax);

} // namespace ov
