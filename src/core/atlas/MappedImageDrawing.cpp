/*
 * Lays textures on the chart by carrying a grid of texture points to chart pixels and filling each
 * cell between four of them as two triangles. Both drawing routines project all corners first,
 * store them row by row, and leave out a cell as soon as one of its corners does not project.
 * DrawMappedImage takes its corners from the image's sky solution, DrawMilkyWay from a fixed grid
 * of directions. Each kind of picture is written with its own mark.
 */
#include "atlas/MappedImageDrawing.h"

#include "atlas/MappedTriangles.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasTarget.h"
#include "atlas/TChartMappedImage.h"
#include "base/Colors.h"
#include "base/SliderScales.h"
#include "base/geometry/TVectorGrid.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <vector>

namespace ov {

namespace {

constexpr double kImageIntensity = 2.5;
constexpr double kCellsPerField = 3.4;
constexpr int32_t kMinCells = 5;
constexpr int32_t kMaxCells = 100;
constexpr int32_t kMilkyWayCellsAlong = 120;
constexpr int32_t kMilkyWayCellsAcross = 15;
constexpr uint8_t kNoSkyData = 255;

// A grid corner on the chart; Visible false when it does not project.
struct TChartCorner
{
    double X = 0.0;
    double Y = 0.0;
    bool Visible = false;
};

TMapVertex Vertex(const TChartCorner& c, double u, double v)
{
    return {c.X, c.Y, u, v};
}

} // namespace

// On a 2 degree chart a 10 degree image gets 17 cells; a 1 degree image would get 2 and is raised
// to 5, a 100 degree image would get 170 and is held at 100.
int32_t MappedImageCells(double fieldDeg, double chartField)
{
    return std::clamp(RoundClamped(fieldDeg / chartField * kCellsPerField), kMinCells, kMaxCells);
}

void DrawMappedImage(const TAtlasTarget& target, const TAChart& chart, uint32_t colour, double opacityPercent,
                     const TChartMappedImage& image, bool sse)
{
    // The negated comparison also turns away a field that is not a number, before it reaches the
    // cell count.
    if (!(image.FieldDeg > 0.0) || target.Surface == nullptr) return;
    // The 8-bit texture takes precedence when an image has both.
    const bool grey = image.Texture8 != nullptr;
    if (!grey && image.Texture32 == nullptr) return;
    const double w = image.TextureWidth(), h = image.TextureHeight();
    // 100 percent becomes 256 and 50 percent 128.
    const int32_t weight = RoundClamped(opacityPercent * 2.56);
    const uint32_t tint = ColorBlend(colour, 0, weight);
    const int32_t n = MappedImageCells(image.FieldDeg, chart.Field);

    // Each grid corner is projected once and shared by the four cells around
    // it.
    std::vector<double> tu(static_cast<size_t>(n) + 1), tv(static_cast<size_t>(n) + 1);
    for (int32_t k = 0; k <= n; ++k) {
        // Whole numbers are pixel centres, so the picture's edges lie half a pixel outside the
        // first and last: a width of 1000 in 5 cells gives -0.5, 199.5 and so on to 999.5.
        tu[static_cast<size_t>(k)] = static_cast<double>(k) / n * w - 0.5;
        tv[static_cast<size_t>(k)] = static_cast<double>(k) / n * h - 0.5;
    }
    // At 100 cells a side this is 10201 projections, against 40000 if each cell projected its own
    // corners.
    std::vector<TChartCorner> corners(static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1));
    for (int32_t i = 0; i <= n; ++i)
        for (int32_t j = 0; j <= n; ++j) {
            double ra, dec;
            // The scales turn texture coordinates into the pixel units of the sky solution; j runs
            // along the width and i along the height.
            image.Wcs.PixelToSky(tu[static_cast<size_t>(j)] * image.ScaleX,
                                 tv[static_cast<size_t>(i)] * image.ScaleY, ra, dec);
            TChartCorner& c =
                corners[static_cast<size_t>(i) * static_cast<size_t>(n + 1) + static_cast<size_t>(j)];
            c.Visible = chart.RaDecToPixel(ra, dec, c.X, c.Y);
        }
    const auto corner = [&](int32_t i, int32_t j) -> const TChartCorner& {
        return corners[static_cast<size_t>(i) * static_cast<size_t>(n + 1) + static_cast<size_t>(j)];
    };

    TImg32& surface = *target.Surface;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            const TChartCorner &c00 = corner(i, j), &c10 = corner(i, j + 1), &c01 = corner(i + 1, j),
                               &c11 = corner(i + 1, j + 1);
            if (!c00.Visible || !c10.Visible || !c01.Visible || !c11.Visible) continue;
            const double u0 = tu[static_cast<size_t>(j)], u1 = tu[static_cast<size_t>(j) + 1];
            const double v0 = tv[static_cast<size_t>(i)], v1 = tv[static_cast<size_t>(i) + 1];
            const TMapVertex a = Vertex(c00, u0, v0), b = Vertex(c10, u1, v0), c = Vertex(c01, u0, v1),
                             d = Vertex(c11, u1, v1);
            if (grey) {
                // The two triangles share the diagonal from b to c and together cover the cell.
                // The mark lets the fill leave pixels already painted by a mapped image, so where
                // images overlap the one drawn first stays.
                FillTriangleGrey(a, b, c, *image.Texture8, surface, kImageIntensity, tint, kMappedImageMark);
                FillTriangleGrey(d, b, c, *image.Texture8, surface, kImageIntensity, tint, kMappedImageMark);
            } else {
                FillTriangleColour(a, b, c, *image.Texture32, surface, opacityPercent, kMappedImageMark, sse);
                FillTriangleColour(d, b, c, *image.Texture32, surface, opacityPercent, kMappedImageMark, sse);
            }
        }
}

void DrawMilkyWay(const TAtlasTarget& target, const TAChart& chart, const TImg8& sky)
{
    if (target.Surface == nullptr || !sky.HasPixels()) return;
    const double strength = ValueToSliderLog(5.0, 10.0, chart.Field, 0.0, 1.0, 3.0);
    // Fields up to 5 degrees end here, before any grid is built.
    if (!(strength > 0.0)) return;
    TVectorGrid grid;
    // The loops below read rows 0 to 15 and columns 0 to 120, so the grid has to hold at least 16
    // by 121 vectors, stored row by row. Changing its step or extent means changing the cell
    // counts too.
    grid.Build(0.255, -1.135, 0.69, -0.01, 0.04);

    std::vector<TChartCorner> projected(grid.vectors.size());
    for (size_t k = 0; k < grid.vectors.size(); ++k)
        projected[k].Visible = chart.ProjectVector(grid.vectors[k], projected[k].X, projected[k].Y);
    const auto at = [&](int32_t row, int32_t column) -> const TChartCorner& {
        return projected[static_cast<size_t>(row) * static_cast<size_t>(grid.Columns) +
                         static_cast<size_t>(column)];
    };
    const auto noData = [&](double u, double v) {
        return sky.GetPixelClamped(RoundClamped(u), RoundClamped(v)) == kNoSkyData;
    };

    // The last pixel's index, not the size, so that the final corner falls on a real pixel: a
    // picture 1201 wide gives cells of exactly 10 columns.
    const double right = sky.Width - 1, top = sky.Height - 1;
    TImg32& surface = *target.Surface;
    for (int32_t i = 0; i < kMilkyWayCellsAcross; ++i)
        for (int32_t t = 0; t < kMilkyWayCellsAlong; ++t) {
            const double u0 = static_cast<double>(t) / kMilkyWayCellsAlong * right;
            const double u1 = static_cast<double>(t + 1) / kMilkyWayCellsAlong * right;
            const double v0 = static_cast<double>(i) / kMilkyWayCellsAcross * top;
            const double v1 = static_cast<double>(i + 1) / kMilkyWayCellsAcross * top;
            // One corner without data drops the whole cell, which keeps the marker value at that
            // corner from being blended in as brightness.
            if (noData(u0, v0) || noData(u1, v0) || noData(u0, v1) || noData(u1, v1)) continue;
            const TChartCorner &c00 = at(i, t), &c10 = at(i, t + 1), &c01 = at(i + 1, t),
                               &c11 = at(i + 1, t + 1);
            if (!c00.Visible || !c10.Visible || !c01.Visible || !c11.Visible) continue;
            const TMapVertex a = Vertex(c00, u0, v0), b = Vertex(c10, u1, v0), c = Vertex(c01, u0, v1),
                             d = Vertex(c11, u1, v1);
            // The strength takes the place of the fixed intensity used for images, so the glow
            // fades with the field.
            FillTriangleGrey(a, b, c, sky, surface, strength, 0, kMilkyWayMark);
            FillTriangleGrey(d, b, c, sky, surface, strength, 0, kMilkyWayMark);
        }
}

} // namespace ov
