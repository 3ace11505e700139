#pragma once

#include "imaging/KernelItems.h"

#include <cstdint>
#include <vector>

namespace ov {

class TAImage;
class TBWImage;

// A convolution whose kernel changes across the image, for the coma
// correction: the image is cut into 31 x 31 cells, each with its own kernel,
// an arc-shaped smear that points towards the image centre and grows with
// the cube of the distance from it. The coma dialog builds a mesh from its
// width, length and fade, runs its deconvolution with ConvMeshFilter in place
// of the grid convolution and Mirror for the transposed step:
//
//   TConvMesh mesh;
//   mesh.Build(image.Width(), image.Height(), spread, lengthFactor, fade);
//   ConvMeshFilter(model, &estimate, mesh);
//   mesh.Mirror();
//   ConvMeshFilter(correction, &ratio, mesh);
//
// A mesh serves images of the size it was built for; on another size the
// cells still read only inside the plane, but the kernels sit in the wrong
// places, so callers rebuild it when the size changes. It must not be built
// or mirrored while a filter reads it.
class TConvMesh
{
public:
    static constexpr int32_t kCells = 31;
    // Cells per pixel (31 / W, 31 / H) and the size built for.
    double ScaleX = 0.0;
    double ScaleY = 0.0;
    int32_t Width = 0;
    int32_t Height = 0;
    // The kernels, row-major by cell row; empty lists before Build.
    std::vector<KernelItems> Cells = std::vector<KernelItems>(kCells * kCells);

    // Cell (i, j) gets the coma of a 39 x 39 plane drawn at the angle of its
    // centre seen from the image centre, Spread degrees wide and
    // LengthFactor x rho^3 - 0.5 pixels long (rho: the centre's distance over
    // the half diagonal), with fade 0.9 x Fade limited to 0 .. 0.9; the
    // centre cell (15, 15) is the identity.
    void Build(int32_t width, int32_t height, double spread, double lengthFactor, double fade);
    // Every cell point-reflected; twice restores the mesh.
    void Mirror();
    // The cell of pixel (X, Y): round(x ScaleX - 0.5), round(y ScaleY - 0.5),
    // each limited to 0 .. 30.
    const KernelItems& CellFor(int32_t x, int32_t y) const;
};

// Draws a coma kernel centred on pixel (width div 2, height div 2): rays of
// samples 1/20 pixel apart from the centre towards direction A + 180 degrees,
// fanned over Spread degrees (limited to 1 .. 160), Length pixels long
// (limited to 0.5 .. 50); a sample at distance t has brightness o (1 - Fade)
// + o^2 Fade, o = 1 - t / Length, kept as the largest at each pixel. The
// plane is then scaled to add up to 1 (when its sum is above 0).
void DrawComaKernel(TBWImage& plane, double angle, double spread, double length, double fade);
// Distributes V bilinearly to the four pixels around (X, Y), keeping at each
// the larger of old and new value; pixels outside the plane are skipped.
void SplatBilinearMax(TBWImage& plane, float x, float y, float v);

// Dest(x, y) = KernelItemsPixel(source, x, y, mesh.CellFor(x, y)) over the
// mask rectangle, not divided (the kernels add up to 1), then blended through
// the mask. No progress.
void ConvMeshFilterBW(TBWImage& dest, const TBWImage& source, const TConvMesh& mesh);
// Main, then red and blue when both images are colour. Without Source (or
// given Dest itself) the image is filtered in place from a copy.
void ConvMeshFilter(TAImage& dest, const TAImage* source, const TConvMesh& mesh);

} // namespace ov
