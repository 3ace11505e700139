/*
 * Convolves an image with a kernel that changes over the field: a grid of cells, each holding a
 * comet-shaped kernel aligned with the line to the image centre and growing with the cube of the
 * distance from it. Build draws the kernels through DrawComaKernel and SplatBilinearMax, and the
 * filters look them up per pixel with CellFor. Build has to run first, for the same image size,
 * because it sets both the cells and the scales that CellFor uses.
 */
#include "imaging/TConvMesh.h"

#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "imaging/OperationFrame.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kScratchSide = 39;
constexpr int32_t kCentreCell = TConvMesh::kCells / 2;

int32_t CellIndex(double v, double scale)
{
    // Taking off 0.5 before rounding finds the cell that contains V: 10 with cells 4 wide gives
    // 2.5 - 0.5 = 2, the cell over 8 .. 11. Coordinates outside the image land in the border
    // cells.
    return ClampInt(RoundClamped(v * scale - 0.5), 0, TConvMesh::kCells - 1);
}

} // namespace

// Width and height must be above 0, since the scales are the inverse cell sizes.
void TConvMesh::Build(int32_t width, int32_t height, double spread, double lengthFactor, double fade)
{
    Width = width;
    Height = height;
    const double cellW = width / static_cast<double>(kCells);
    const double cellH = height / static_cast<double>(kCells);
    ScaleX = 1.0 / cellW;
    ScaleY = 1.0 / cellH;
    const double cx = (width - 1) / 2.0;
    const double cy = (height - 1) / 2.0;
    const double radius = std::sqrt(cx * cx + cy * cy);
    const double fading = ClampReal(0.9 * fade, 0.0, 0.9);
    // Cell rows are drawn in parallel, each participant on its own plane.
    ForEachItemWithScratch(
        kCells, ThreadCount(),
        [] {
            auto scratch = std::make_unique<TBWImage>();
            scratch->SetSize(kScratchSide, kScratchSide);
            return scratch;
        },
        [&](std::unique_ptr<TBWImage>& scratch, int32_t i) {
            for (int32_t j = 0; j < kCells; ++j) {
                const double xc = (j + 0.5) * cellW;
                const double yc = (i + 0.5) * cellH;
                const double angle = std::atan2(yc - cy, xc - cx) * 57.29577951308232;
                // A single-pixel image has no half diagonal: every cell is its centre.
                const double rho = radius > 0.0 ? std::hypot(xc - cx, yc - cy) / radius : 0.0;
                // With a length factor of 10, a cell halfway to the corner gets 10 x 0.125 - 0.5 =
                // 0.75 and one at the corner nearly 9.5. Near the centre the value turns negative
                // and DrawComaKernel raises it to 0.5.
                DrawComaKernel(*scratch, angle, spread, lengthFactor * rho * rho * rho - 0.5, fading);
                // Each cell is written by one participant only, so no lock is needed.
                KernelItemsFromPlane(Cells[i * kCells + j], width, *scratch);
            }
        });
    // This comes after the parallel run, which also draws the centre cell; done earlier, it would
    // be overwritten.
    KernelItemsIdentity(Cells[kCentreCell * kCells + kCentreCell]);
}

void TConvMesh::Mirror()
{
    for (KernelItems& cell : Cells)
        KernelItemsMirror(cell);
}

const KernelItems& TConvMesh::CellFor(int32_t x, int32_t y) const
{
    return Cells[CellIndex(y, ScaleY) * kCells + CellIndex(x, ScaleX)];
}

// Draws a fan of rays Spread degrees wide from the plane's middle, running opposite to Angle
// because the offsets are subtracted. Brightness falls from 1 at the tip to 0 at Length.
void DrawComaKernel(TBWImage& plane, double angle, double spread, double length, double fade)
{
    plane.Fill(0.0f);
    const double x0 = plane.Width / 2;
    const double y0 = plane.Height / 2;
    const double c = ClampReal(length, 0.5, 50.0);
    const double b = ClampReal(spread, 1.0, 160.0);
    const double toRadians = std::acos(-1.0) / 180.0;
    double theta = (angle - b / 2) * toRadians;
    const double thetaEnd = (angle + b / 2) * toRadians;
    // Divides the fan into 20 c steps, as many as there are samples on a ray: 40 by 40 for c = 2.
    // Longer kernels thus get more rays and show no gaps at the wide end.
    const double step = b * toRadians / c / 20.0;
    const int32_t n = RoundClamped(20.0 * c);
    do {
        const double cosT = std::cos(theta);
        const double sinT = std::sin(theta);
        for (int32_t i = 0; i < n; ++i) {
            const double t = 0.05 * i;
            const double o = 1.0 - t / c;
            // Fade moves the falloff from linear to quadratic: halfway out, 0 gives 0.5 and 0.9
            // gives 0.275.
            const double value = o * (1.0 - fade) + o * o * fade;
            // Samples lie 0.05 pixels apart and crowd at the tip, so the largest value is kept; a
            // sum would depend on how many fall on a pixel.
            SplatBilinearMax(plane, static_cast<float>(x0 - t * cosT), static_cast<float>(y0 - t * sinT),
                             static_cast<float>(value));
        }
        theta += step;
    } while (theta <= thetaEnd);
    // A kernel sum of 1 keeps the brightness of flat areas.
    const double s = plane.Sum();
    if (s > 0.0) plane.MultiplyConstant(1.0 / s);
}

void SplatBilinearMax(TBWImage& plane, float x, float y, float v)
{
    // Ix and iy are the right and lower pixels of the four touched: x = 3.3 gives ix = 4 and fx =
    // 0.3, so pixel 3 gets 0.7 of the value and pixel 4 gets 0.3.
    const int32_t ix = RoundClamped(x + 0.5f);
    const int32_t iy = RoundClamped(y + 0.5f);
    if (ix < 0 || ix > plane.Width || iy < 0 || iy > plane.Height) return;
    const float fx = x + 1.0f - static_cast<float>(ix);
    const float fy = y + 1.0f - static_cast<float>(iy);
    plane.SetPixelMax(ix - 1, iy - 1, v * (1.0f - fx) * (1.0f - fy));
    plane.SetPixelMax(ix, iy - 1, v * fx * (1.0f - fy));
    plane.SetPixelMax(ix - 1, iy, v * (1.0f - fx) * fy);
    plane.SetPixelMax(ix, iy, v * fx * fy);
}

void ConvMeshFilterBW(TBWImage& dest, const TBWImage& source, const TConvMesh& mesh)
{
    // Neighbours must be read unfiltered, so a plane is not convolved onto itself.
    if (&dest == &source || !dest.SameSize(source) || source.Data == nullptr) return;
    RunRowWorkers(
        dest, false, [] { return 0; },
        [&](int, int32_t y, int32_t left, int32_t right) {
            float* out = dest.PixelPtr(0, y);
            // Runs of pixels in one cell go through the row form together.
            for (int32_t x = left; x <= right;) {
                const KernelItems& cell = mesh.CellFor(x, y);
                int32_t end = x;
                // Comparing addresses is enough, as CellFor returns references into the mesh.
                while (end < right && &mesh.CellFor(end + 1, y) == &cell)
                    ++end;
                KernelItemsRow(source, y, x, end, cell, out + x);
                x = end + 1;
            }
        });
    dest.MaskBlend(source);
}

void ConvMeshFilter(TAImage& dest, const TAImage* source, const TConvMesh& mesh)
{
    const TRunSource from(dest, source);
    const TAImage& src = from.Image();
    ConvMeshFilterBW(*dest.Main, *src.Main, mesh);
    // Red and blue are filtered only when both images have them; otherwise the main plane alone
    // is.
    if (src.IsColor() && dest.IsColor()) {
        ConvMeshFilterBW(*dest.Red, *src.Red, mesh);
        ConvMeshFilterBW(*dest.Blue, *src.Blue, mesh);
    }
}

} // namespace ov
