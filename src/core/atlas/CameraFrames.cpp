/*
 * Works out where a camera's field falls on the sky and draws it about the chart's centre, as one
 * frame or as a mosaic. FrameCorners builds the corners as vectors around the X axis and turns
 * them to the centre, and FrameCentre averages them back into one direction. The drawing functions
 * project the results through the chart. Angles go into FrameCorners in degrees and come out in
 * radians.
 */
#include "atlas/CameraFrames.h"

#include "atlas/IAtlasCanvas.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasTarget.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/TD3Vector.h"
#include "vcl/Rounding.h"

#include <cmath>
#include <string>

namespace ov {

std::array<TSkyRaDec, 4> FrameCorners(double width, double height, double angle, double offsetX,
                                      double offsetY, double ra, double dec)
{
    // Half the frame in radians: arcminutes / 60 are degrees, and half of that is / 120, so a
    // width of 60' gives 0.5 degree.
    const double a = width / 120.0 * kRadPerDeg;
    const double b = height / 120.0 * kRadPerDeg;
    const double sa = std::sin(angle * kRadPerDeg), ca = std::cos(angle * kRadPerDeg);
    const double sd = std::sin(-dec * kRadPerDeg), cd = std::cos(-dec * kRadPerDeg);
    const double sr = std::sin(ra * kRadPerDeg), cr = std::cos(ra * kRadPerDeg);
    const double signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    std::array<TSkyRaDec, 4> corners;
    for (int32_t i = 0; i < 4; ++i) {
        TD3Vector v;
        // The corner lies on the plane touching the unit sphere at X = 1. As a is half a width, an
        // offset of 1 moves it by 2a, one whole frame.
        v.SetXYZ(1.0, signs[i][0] * a + a * offsetX * 2.0, signs[i][1] * b + b * offsetY * 2.0);
        // The order matters: the turn about X comes while the frame still faces along X, so it
        // spins offset tiles about the mosaic's centre as one body. Only then is the frame tipped
        // to Dec and carried round to RA.
        v.RotateX(sa, ca);
        v.RotateY(sd, cd);
        v.RotateZ(sr, cr);
        v.ToSpherical(corners[i].RA, corners[i].Dec);
    }
    return corners;
}

TSkyRaDec FrameCentre(const std::array<TSkyRaDec, 4>& corners)
{
    TD3Vector sum;
    // About 1.7e-6 long against a sum near 4 for a small frame, so it turns the mean by less than
    // 0.1 arcsecond.
    sum.SetXYZ(0.000001, 0.000001, 0.000001);
    for (const TSkyRaDec& c : corners)
        sum.Add(SphericalToD3Vector(c.RA, c.Dec));
    TSkyRaDec centre;
    sum.ToSpherical(centre.RA, centre.Dec);
    return centre;
}

void DrawCameraFrame(const TAtlasTarget& target, const TAChart& chart, uint32_t colour, double width,
                     double height, double angle, bool showLabel)
{
    double ra0, dec0;
    chart.GetCentre(ra0, dec0);
    const std::array<TSkyRaDec, 4> corners = FrameCorners(width, height, angle, 0.0, 0.0, ra0, dec0);
    DrawQuadrilateral(target, chart, colour, corners, false);
    double x, y;
    if (!showLabel || !chart.RaDecToPixel(corners[1].RA, corners[1].Dec, x, y)) return;
    const std::string label =
        std::to_string(RoundClamped(width)) + "' x " + std::to_string(RoundClamped(height)) + "'";
    target.Text(x, y, label, false, 1.2);
}

void DrawMosaicTiles(const TAtlasTarget& target, const TAChart& chart, uint32_t colour, double width,
                     double height, double angle, double overlap, int32_t columns, int32_t rows,
                     std::vector<TSkyRaDec>* centres)
{
    if (!centres) {
        target.Canvas->SetTransparentBackground();
        target.Canvas->SetFontColor(colour);
    }
    double ra0, dec0;
    chart.GetCentre(ra0, dec0);
    // Tile spacing as a fraction of the frame, chosen so both axes overlap by the same angle. For
    // 60' x 40' and an overlap of 0.1, kW = 0.92 and kH = 0.88, which is 4.8' on each axis.
    const double kW = 1.0 - 2.0 * overlap * height / (width + height);
    const double kH = 1.0 - 2.0 * overlap * width / (width + height);
    const bool numbered = chart.TrueFieldWidth() < 10.0;
    for (int32_t i = 0; i < columns; ++i)
        for (int32_t j = 0; j < rows; ++j) {
            // Centres the grid on 0: three columns give -1, 0 and 1 times kW, two give -0.5 and
            // 0.5.
            const double u = (i - columns / 2.0 + 0.5) * kW;
            const double v = (j - rows / 2.0 + 0.5) * kH;
            const std::array<TSkyRaDec, 4> corners = FrameCorners(width, height, angle, -u, v, ra0, dec0);
            const TSkyRaDec centre = FrameCentre(corners);
            if (centres) {
                centres->push_back(centre);
                continue;
            }
            DrawQuadrilateral(target, chart, colour, corners, false);
            double x, y;
            if (numbered && chart.RaDecToPixel(centre.RA, centre.Dec, x, y))
                target.Text(x, y, std::to_string(i * rows + j + 1), true, 0.5);
        }
}

} // namespace ov
