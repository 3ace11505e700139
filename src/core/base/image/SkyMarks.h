#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ov {

class TAImage;

// The geometry of the marks an image window draws over a solved image: the
// scale bar and the equatorial grid (the north, east and Sun directions and
// the mapped frame are TAImage methods). Angles in radians unless named.

struct TGridSegment
{
    float X1 = 0.0f;
    float Y1 = 0.0f;
    float X2 = 0.0f;
    float Y2 = 0.0f;
};

struct TGridLabel
{
    // The line's RA or Dec in degrees.
    double Value = 0.0;
    // Where the line meets the edge of the view, in image pixels.
    float X = 0.0f;
    float Y = 0.0f;
    // A line of constant RA (else of constant Dec).
    bool IsRA = false;
};

// The grid in image pixel coordinates: at most 600 segments and 101 labels.
struct TGridLines
{
    static constexpr int32_t kMaxSegments = 600;
    static constexpr int32_t kMaxLabels = 101;

    int32_t SegmentCount = 0;
    int32_t LabelCount = 0;
    std::array<TGridSegment, kMaxSegments> Segments{};
    std::array<TGridLabel, kMaxLabels> Labels{};
};

// B - Tol <= A <= B + Tol.
bool WithinTolerance(double a, double b, double tol);
// A - 2 pi when A > 2 pi, then 2 pi - A when above pi: a non-negative
// difference of two angles becomes the shorter arc.
double FoldAngle(double a);

// The length in view pixels of the scale bar: the first step of 1", 2", 3",
// 5", ... 60' whose length from the image centre (along Dec, towards the
// equator; scaled by ZoomPercent) exceeds min(LimitPx, 50 sqrt(MarkerSize /
// 90)) (with SavePercent >= 100 at least SavePercent W / 4000 and at most
// 0.9 W), else the last. Label: "5'", "30\"", "1 °" for 60'.
double ScaleBarLength(const TAImage& image, double zoomPercent, double limitPx, double markerSize,
                      double savePercent, std::string& label);

void SetGridSegment(TGridSegment& segment, double x1, double y1, double x2, double y2);
void SetGridLabel(TGridLabel& label, double x, double y, double value, bool isRA);
// Moves (X, Y) and Best to the point of the segment (X0, Y0)-(X1, Y1)
// where the RA (IsRA) or Dec comes closest to Target (radians), when it
// comes closer than Best: 51 points along the segment, then 51 finer ones
// around the best.
void EquatorialGridCrossing(const TAImage& image, double target, double x0, double y0, double x1, double y1,
                            bool isRA, double& x, double& y, double& best);
// The equatorial grid over the view rectangle (X1, Y1)-(X2, Y2) (image
// pixels, Y2 the top row) about (RA0, Dec0) in degrees, Field the larger
// side of the view in degrees; the spacing follows the option GridEqu.
// Labels of RA lines sit on the X1 or Y2 edge, those of Dec lines on the X2
// or Y1 edge.
void EquatorialGrid(TGridLines& out, const TAImage& image, double ra0, double dec0, double field, double x1,
                    double y1, double x2, double y2);

} // namespace ov
