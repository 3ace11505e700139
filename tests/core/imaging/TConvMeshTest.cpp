/*
 * Checks a position-dependent coma blur from its parts upward: one value shared over pixels, one
 * drawn kernel, the 31 x 31 mesh of kernels, and the filters that run the mesh over a plane or a
 * whole image. Build ties a mesh to one image size and comes before any lookup, Mirror or filter.
 * The kernel depends on the place in the image: the centre cell copies its pixels, and the kernels
 * reach farther towards the corners.
 */
#include "imaging/TConvMesh.h"

#include "base/image/TAImage.h"
#include "core/imaging/ConvolutionTestSupport.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

TEST(SplatBilinearMax, SharesTheValueAndKeepsTheLarger)
{
    TBWImage plane;
    plane.SetSize(4, 4);
    plane.Fill(0.0f);
    *plane.PixelPtr(2, 2) = 0.5f;
    // Column 1 gets 0.75 and column 2 gets 0.25 of the value, rows 1 and 2 half each. The 0.5
    // already at (2, 2) must survive its share of 0.25 * 0.5 = 0.125, since shares are neither
    // added nor written over a larger value.
    SplatBilinearMax(plane, 1.25f, 1.5f, 1.0f);
    EXPECT_FLOAT_EQ(plane.GetPixel(1, 1), 0.75f * 0.5f);
    EXPECT_FLOAT_EQ(plane.GetPixel(2, 1), 0.25f * 0.5f);
    EXPECT_FLOAT_EQ(plane.GetPixel(1, 2), 0.75f * 0.5f);
    EXPECT_FLOAT_EQ(plane.GetPixel(2, 2), 0.5f); // 0.125 is not larger
    // Partly outside: the inside pixels only; wholly outside: nothing.
    SplatBilinearMax(plane, -0.5f, 3.0f, 1.0f);
    EXPECT_FLOAT_EQ(plane.GetPixel(0, 3), 0.5f);
    // Columns 10 and -3 must not be clamped to the border, or the edge pixels of row 1 would pick
    // up the value.
    SplatBilinearMax(plane, 10.0f, 1.0f, 1.0f);
    SplatBilinearMax(plane, -3.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(plane.GetPixel(3, 1), 0.0f);
}

// The centre of mass of a coma kernel lies opposite to its direction.
TEST(DrawComaKernel, NormalisedFanTowardsTheOppositeDirection)
{
    TBWImage plane;
    plane.SetSize(39, 39);
    DrawComaKernel(plane, 0.0, 30.0, 12.0, 0.5);
    EXPECT_NEAR(plane.Sum(), 1.0, 1e-5);
    const TBWImage::TCentroid c = plane.Centroid(0.0);
    // The plane's middle is pixel 19, so direction 0 has to pull the centroid more than two pixels
    // to the left and leave the row alone; direction 90 does the same upwards.
    EXPECT_LT(c.X, 19.0 - 2.0);
    EXPECT_NEAR(c.Y, 19.0, 0.1);
    DrawComaKernel(plane, 90.0, 30.0, 12.0, 0.5);
    const TBWImage::TCentroid d = plane.Centroid(0.0);
    EXPECT_NEAR(d.X, 19.0, 0.1);
    EXPECT_LT(d.Y, 19.0 - 2.0);
}

// Out-of-range arguments must draw the same kernel as the limits do: a spread of 200 as 160 and
// 0.2 as 1, a length of 80 as 50 and -4 as 0.5.
TEST(DrawComaKernel, SpreadAndLengthAreLimited)
{
    TBWImage wide, limited;
    wide.SetSize(39, 39);
    limited.SetSize(39, 39);
    DrawComaKernel(wide, 33.0, 200.0, 80.0, 0.3);
    DrawComaKernel(limited, 33.0, 160.0, 50.0, 0.3);
    EXPECT_TRUE(SamePixels(wide, limited));
    DrawComaKernel(wide, 33.0, 0.2, -4.0, 0.3);
    DrawComaKernel(limited, 33.0, 1.0, 0.5, 0.3);
    EXPECT_TRUE(SamePixels(wide, limited));
}

TEST(TConvMesh, CellsOfTheCorners)
{
    TConvMesh mesh;
    mesh.Build(1000, 800, 20.0, 10.0, 0.5);
    EXPECT_EQ(&mesh.CellFor(0, 0), &mesh.Cells[0]);
    // Cells are stored row by row, so the last one is 30 * 31 + 30 = 960.
    EXPECT_EQ(&mesh.CellFor(999, 799), &mesh.Cells[30 * 31 + 30]);
    EXPECT_EQ(&mesh.CellFor(999, 0), &mesh.Cells[30]);
    // Positions outside the image take the nearest border cell: column 0 of the bottom row here.
    EXPECT_EQ(&mesh.CellFor(-50, 5000), &mesh.Cells[30 * 31]);
    // The centre cell is the identity; the corners reach farthest.
    const KernelItems& centre = mesh.CellFor(500, 400);
    ASSERT_EQ(centre.Count, 1);
    EXPECT_EQ(centre.Items[0].Weight, 1.0f);
    EXPECT_GT(mesh.Cells[0].Reach, mesh.Cells[14 * 31 + 14].Reach);
}

TEST(ConvMeshFilterBW, CentrePixelIsCopiedAndLengthZeroIsNearlyTheIdentity)
{
    TBWImage source, dest;
    source.SetSize(310, 248);
    FillRandom(source, 1, 100.0f, 200.0f);
    dest.SetSize(310, 248);
    TConvMesh mesh;
    // Cells are 310 / 31 = 10 by 248 / 31 = 8 pixels, which puts (155, 124) in cell (15, 15), the
    // centre one. Its single weight of 1 allows an exact comparison.
    mesh.Build(310, 248, 40.0, 30.0, 0.0);
    ConvMeshFilterBW(dest, source, mesh);
    EXPECT_EQ(dest.GetPixel(155, 124), source.GetPixel(155, 124));
    EXPECT_NE(dest.GetPixel(5, 5), source.GetPixel(5, 5));
    // Kernels of half a pixel: a tiny fan around the pixel itself.
    mesh.Build(310, 248, 40.0, 0.0, 0.0);
    for (const KernelItems& cell : mesh.Cells)
        EXPECT_LE(cell.Reach, 1);
    ConvMeshFilterBW(dest, source, mesh);
    EXPECT_NEAR(dest.Mean(), source.Mean(), 0.5);
}

TEST(TConvMesh, MirrorIsTheTransposeAndTwiceRestores)
{
    TConvMesh mesh;
    mesh.Build(200, 200, 30.0, 20.0, 0.5);
    const std::vector<KernelItems> before = mesh.Cells;
    mesh.Mirror();
    // Mirroring has to turn the kernel items around their pixel; the copy taken before it is
    // needed because Mirror changes the cells in place.
    EXPECT_EQ(mesh.Cells[0].Items[0].Dx, -before[0].Items[0].Dx);
    mesh.Mirror();
    for (size_t c = 0; c < before.size(); ++c) {
        for (int32_t i = 0; i < before[c].Count; ++i)
            ASSERT_EQ(mesh.Cells[c].Items[i].Offset, before[c].Items[i].Offset);
    }
}

// A mesh built for 1000 x 800 on a plane of 200 x 800: the offsets belong to
// another width, so they are recomputed; no read leaves the plane.
TEST(ConvMeshFilterBW, MeshOfAnotherWidthReadsOnlyThePlane)
{
    TConvMesh mesh;
    mesh.Build(1000, 800, 60.0, 25.0, 0.2);
    TBWImage source, dest;
    source.SetSize(200, 800);
    FillRandom(source, 2);
    dest.SetSize(200, 800);
    ConvMeshFilterBW(dest, source, mesh);
    std::vector<float> row(200);
    // The expected row uses the kernel of one cell for all 200 columns, while mesh cells are only
    // about 1000 / 31 = 32 pixels wide, so just its first pixel is compared.
    KernelItemsRow(source, 400, 0, 199, mesh.CellFor(0, 400), row.data());
    EXPECT_EQ(dest.GetPixel(0, 400), row[0]);
}

TEST(ConvMeshFilter, ThreadsDoNotChangeTheResultAndColourPlanesFollow)
{
    TAImage source, one, many;
    test::MakeBlank(source, 180, 140, true);
    FillRandom(source, 3);
    test::MakeBlank(one, 180, 140, true);
    test::MakeBlank(many, 180, 140, true);
    TConvMesh mesh;
    mesh.Build(180, 140, 50.0, 20.0, 0.7);
    {
        const test::TThreadsGuard threads(false);
        ConvMeshFilter(one, &source, mesh);
    }
    const test::TThreadsGuard threads(true);
    ConvMeshFilter(many, &source, mesh);
    EXPECT_TRUE(SamePixels(one, many));
    TBWImage red;
    red.SetSize(180, 140);
    ConvMeshFilterBW(red, *source.Red, mesh);
    EXPECT_TRUE(SamePixels(*one.Red, red));
    // Without a source the image is filtered in place. This destroys the input, so it comes after
    // the runs that still read it.
    ConvMeshFilter(source, nullptr, mesh);
    EXPECT_TRUE(SamePixels(source, one));
}

} // namespace
} // namespace ov
