#include "tools/uRender.h"

#include "base/display/TAPalette.h"
#include "base/image/TAImage.h"
#include "core/support/PlaneTestSupport.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace ov;

namespace ov::test::render_test {

constexpr int32_t kW = 64;
constexpr int32_t kH = 48;

struct TRecordingMeshCanvas : IMeshCanvas
{
    int32_t Pixels = 0, Lines = 0, Triangles = 0;
    void SetPixel(int32_t, int32_t, uint32_t) override { ++Pixels; }
    void Line(int32_t, int32_t, int32_t, int32_t) override { ++Lines; }
    void Triangle(const std::array<int32_t, 3>&, const std::array<int32_t, 3>&) override { ++Triangles; }
};

TMeshScreenVertex At(float x, float y)
{
    TMeshScreenVertex v;
    v.X = x;
    v.Y = y;
    return v;
}

std::vector<uint32_t> BitmapPixels(const vcl::TBitmap& b)
{
    std::vector<uint32_t> all;
    for (int32_t y = 0; y < b.Height(); ++y)
        all.insert(all.end(), b.Pixels32FromBottom(y), b.Pixels32FromBottom(y) + b.Width());
    return all;
}

// A mesh of Cols x Rows heights, all V.
std::unique_ptr<TMesh> FlatMesh(int32_t cols, int32_t rows, uint8_t v)
{
    auto mesh = std::make_unique<TMesh>();
    std::vector<uint8_t> h(static_cast<size_t>(cols) * rows, v);
    mesh->BuildFromHeights(cols, rows, 0, 0, h.data());
    return mesh;
}

// A gentle hill, so that quads differ in shade and depth.
std::unique_ptr<TMesh> HillMesh(int32_t n)
{
    auto mesh = std::make_unique<TMesh>();
    std::vector<uint8_t> h(static_cast<size_t>(n) * n);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            const double r2 = (i - n / 2.0) * (i - n / 2.0) + (j - n / 2.0) * (j - n / 2.0);
            h[static_cast<size_t>(i) * n + j] =
                static_cast<uint8_t>(20 + 200 * std::exp(-r2 / (n * n / 8.0)));
        }
    mesh->BuildFromHeights(n, n, 0.3f, -0.2f, h.data());
    return mesh;
}

} // namespace ov::test::render_test

using namespace ov::test::render_test;

TEST(Render, TriangleFillMatchesABarycentricReference)
{
    std::vector<uint8_t> plane(kW * kH, 0);
    const TMeshScreenVertex a = At(5.3f, 4.2f), b = At(58.6f, 11.7f), c = At(20.1f, 43.4f);
    const float sa = 40, sb = 200, sc = 120;
    FillShadedTriangle(a, b, c, sa, sb, sc, plane.data(), kW, kH);
    const double area = (double{b.X} - a.X) * (double{c.Y} - a.Y) - (double{b.Y} - a.Y) * (double{c.X} - a.X);
    ASSERT_GT(area, 0);
    int32_t inside = 0;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const double eAB = (double{a.Y} - b.Y) * (x - a.X) - (double{a.X} - b.X) * (y - a.Y);
            const double eBC = (double{b.Y} - c.Y) * (x - b.X) - (double{b.X} - c.X) * (y - b.Y);
            const double eCA = (double{c.Y} - a.Y) * (x - c.X) - (double{c.X} - a.X) * (y - c.Y);
            const double margin = 0.01 * area; // pixels this close to an edge may go either way
            const int32_t got = plane[static_cast<size_t>(y) * kW + x];
            if (eAB > margin && eBC > margin && eCA > margin) {
                const double want = 0.999 * (eAB * sc + eBC * sa + eCA * sb) / area;
                EXPECT_NEAR(got, want, 1.0) << x << "," << y;
                ++inside;
            } else if (eAB < -margin || eBC < -margin || eCA < -margin) {
                EXPECT_EQ(got, 0) << x << "," << y;
            }
        }
    EXPECT_GT(inside, 500);
}

TEST(Render, OutlinesRunInFixedPointAndStayDarkerThan191)
{
    struct Case
    {
        int32_t s0, s1, first, last;
    };
    const Case cases[] = {
        {16 - 24, 16 - 24, 0, 0},       // a dim quad's outline clamps to 0
        {255 - 24, 255 - 24, 190, 190}, // bright ones never pass 190
        {0, 100, 0, 100},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> plane(kW * kH, 255);
        DrawShadedLine(At(2, 7), At(12, 7), c.s0, c.s1, plane.data(), kW, kH);
        EXPECT_EQ(plane[7 * kW + 2], c.first);
        EXPECT_NEAR(plane[7 * kW + 12], c.last, 1);
        EXPECT_EQ(plane[7 * kW + 13], 255); // n + 1 pixels: 2..12
        EXPECT_EQ(plane[7 * kW + 1], 255);
    }
}

TEST(Render, AHugeLineWalksOnlyThePlane)
{
    // Positions near the projection's pole: the line crosses the plane in a
    // bounded number of steps and lights the same row it would if walked.
    std::vector<uint8_t> plane(kW * kH, 0);
    DrawShadedLine(At(-4e8f, 9.0f), At(4e8f, 9.0f), 100, 100, plane.data(), kW, kH);
    for (int32_t x = 0; x < kW; ++x)
        EXPECT_EQ(plane[9 * kW + x], 100) << x;
    DrawShadedLine(At(30, -3e9f), At(30, 3e9f), 50, 50, plane.data(), kW, kH);
    for (int32_t y = 0; y < kH; ++y)
        EXPECT_EQ(plane[static_cast<size_t>(y) * kW + 30], 50) << y;
}

TEST(Render, ZeroHeightsMakeNoQuads)
{
    auto mesh = FlatMesh(9, 7, 0);
    EXPECT_EQ(mesh->VertexCount, 63);
    EXPECT_EQ(mesh->QuadCount, 0);
    TAPalette palette;
    palette.SetKind(TAPalette::kColor, 0);
    std::vector<uint8_t> planes(5 * kW * kH, 77);
    vcl::TBitmap view(kW, kH, vcl::TPixelFormat::pf32bit);
    for (int32_t kind : {4, 5}) {
        mesh->Render(view, planes.data(), 0, 40, 0, 0, 5, 22.5f, kind, palette);
        for (uint32_t p : BitmapPixels(view))
            ASSERT_EQ(p, palette.Packed[0] & 0xFFFFFFu) << kind;
    }
    TRecordingMeshCanvas canvas;
    mesh->Canvas = &canvas;
    for (int32_t kind : {1, 2, 3})
        mesh->Render(view, planes.data(), 0, 40, 0, 0, 5, 22.5f, kind, palette);
    EXPECT_EQ(canvas.Pixels, 63);
    EXPECT_EQ(canvas.Lines, 0);
    EXPECT_EQ(canvas.Triangles, 0);
}

TEST(Render, GridFromHeightsDropsEmptyCellsAndKeepsOneCornerCells)
{
    // 3 x 3 heights, one non-zero corner: the only cell touching it is kept.
    const uint8_t h[9] = {0, 0, 0, 0, 0, 0, 0, 0, 9};
    auto mesh = std::make_unique<TMesh>();
    mesh->BuildFromHeights(3, 3, 0, 0, h);
    ASSERT_EQ(mesh->QuadCount, 1);
    EXPECT_EQ(mesh->Quads[0].V0, 5);
    EXPECT_EQ(mesh->Quads[0].V1, 4);
    EXPECT_EQ(mesh->Quads[0].V2, 7);
    EXPECT_EQ(mesh->Quads[0].V3, 8);
    EXPECT_FLOAT_EQ(mesh->Vertices[0].X, -0.04f);
    EXPECT_FLOAT_EQ(mesh->Vertices[8].Y, 0.04f);
}

TEST(Render, ImageAreaIsCutAtOneHundredThousandCells)
{
    TAImage image;
    image.Resize(1000, 200, false);
    test::FillPlane(*image.Main, 5);
    image.Visu.Black = 0;
    image.Visu.White = 10;
    auto mesh = std::make_unique<TMesh>();
    mesh->BuildFromImage(image, 1000, 200, 0, 0, 0, 0, 4095.0f / 10);
    // 1000 x 100 cells, vertices stop at 50,000 (rows 0..49), quads only
    // where all four corners exist.
    EXPECT_EQ(mesh->VertexCount, TMesh::kMaxItems);
    EXPECT_EQ(mesh->QuadCount, 49 * 999);
    // Grid row 0 is the highest image row of the cut area (rows 0..99):
    // a bright top row shows in the grid's first row.
    for (int32_t x = 0; x < 1000; ++x)
        *image.Main->PixelPtr(x, 99) = 10;
    mesh->BuildFromImage(image, 1000, 200, 0, 0, 0, 0, 4095.0f / 10);
    EXPECT_GT(mesh->Vertices[0].Z, mesh->Vertices[1000].Z);
    // Pixels outside the image have no height.
    mesh->BuildFromImage(image, 3, 3, -1, -1, 0, 0, 4095.0f / 10);
    EXPECT_EQ(mesh->Vertices[6].Z, 0); // grid row 2, column 0: image (-1, -1)
    EXPECT_GE(mesh->Vertices[4].Z, 1);
}

TEST(Render, AQuadFarOffTheLeftIsNotDrawn)
{
    auto mesh = FlatMesh(2, 2, 100);
    ASSERT_EQ(mesh->QuadCount, 1);
    mesh->Order[0] = {0, 10};
    const float xs[4] = {30, 10, 10, 30}, ys[4] = {10, 10, 30, 30};
    for (int32_t i = 0; i < 4; ++i)
        mesh->Screen[i] = {xs[i], ys[i], 10, 200};
    std::vector<uint8_t> plane(kW * kH, 0);
    mesh->RasterizeQuads(plane.data(), kW, kH, 0, 0);
    EXPECT_GT(plane[20 * kW + 20], 0);
    std::fill(plane.begin(), plane.end(), 0);
    mesh->Screen[1].X = -2001;
    mesh->RasterizeQuads(plane.data(), kW, kH, 0, 0);
    for (uint8_t v : plane)
        ASSERT_EQ(v, 0);
}

TEST(Render, FieldOfViewIsClampedToTwoToNinetyDegrees)
{
    auto mesh = HillMesh(21);
    TAPalette palette;
    std::vector<uint8_t> planes(5 * kW * kH);
    vcl::TBitmap a(kW, kH, vcl::TPixelFormat::pf32bit), b(kW, kH, vcl::TPixelFormat::pf32bit);
    const std::pair<float, float> same[] = {{1, 2}, {100, 90}};
    for (auto [outside, edge] : same) {
        mesh->Render(a, planes.data(), 30, 40, 0, 0, 5, outside, 5, palette);
        mesh->Render(b, planes.data(), 30, 40, 0, 0, 5, edge, 5, palette);
        EXPECT_EQ(BitmapPixels(a), BitmapPixels(b)) << outside;
    }
    mesh->Render(b, planes.data(), 30, 40, 0, 0, 5, 45, 5, palette);
    EXPECT_NE(BitmapPixels(a), BitmapPixels(b));
}

TEST(Render, AntialiasedPassesGiveTheSamePictureOnOneTwoOrThreeThreads)
{
    auto mesh = HillMesh(31);
    TAPalette palette;
    palette.SetKind(TAPalette::kRainbow, 0);
    std::vector<uint8_t> planes(5 * kW * kH);
    std::vector<uint32_t> first;
    for (int32_t threads : {1, 2, 3}) {
        mesh->Threads = threads;
        vcl::TBitmap view(kW, kH, vcl::TPixelFormat::pf32bit);
        mesh->Render(view, planes.data(), -25, 40, 0, 0, 5, 22.5f, 4, palette);
        const std::vector<uint32_t> got = BitmapPixels(view);
        if (first.empty()) first = got;
        EXPECT_EQ(got, first) << threads;
    }
    // Something was drawn besides the background colour.
    int32_t drawn = 0;
    for (uint32_t p : first)
        drawn += p != (palette.Packed[0] & 0xFFFFFFu);
    EXPECT_GT(drawn, kW * kH / 10);
}

TEST(Render, SrgbTablesRoundTrip)
{
    for (int32_t i = 0; i < 256; ++i) {
        const float lin = SrgbToLinear(i / 255.0f);
        EXPECT_NEAR(LinearToSrgb(lin) * 255.0f, i, 0.01f);
    }
    EXPECT_EQ(SrgbToLinear(-1), 0);
    EXPECT_FLOAT_EQ(LinearToSrgb(0.001f), 0.01292f);
}

TEST(Render, AViewNearTheProjectionPoleFinishes)
{
    // Zoom 5 on a 219 grid of display byte about 90 turned 45 degrees puts
    // vertices at hundreds of millions of pixels; the render must still end
    // promptly and draw within its bitmap.
    auto mesh = FlatMesh(219, 219, 91);
    TAPalette palette;
    constexpr int32_t w = 1800, h = 1024;
    std::vector<uint8_t> planes(static_cast<size_t>(5) * w * h);
    vcl::TBitmap view(w, h, vcl::TPixelFormat::pf32bit);
    for (float az : {-45.0f, -135.0f})
        for (float fov : {22.5f, 2.0f}) {
            mesh->Render(view, planes.data(), az, 40, 0, 0, 5, fov, 5, palette);
            int32_t drawn = 0;
            for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
                drawn += planes[i] != 0;
            EXPECT_GT(drawn, 0) << az << " " << fov;
        }
}

namespace ov::test::render_test {

// FNV-1a over the shaded plane and the picture.
uint64_t PictureHash(const std::vector<uint8_t>& planes, size_t planeBytes, const vcl::TBitmap& view)
{
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](uint32_t v) {
        hash ^= v;
        hash *= 1099511628211ull;
    };
    for (size_t i = 0; i < planeBytes; ++i)
        mix(planes[i]);
    for (uint32_t p : BitmapPixels(view))
        mix(p);
    return hash;
}

} // namespace ov::test::render_test

// The shaded and anti-aliased pictures of a hill from several sides, as the
// renderer drew them when they were checked by eye: a faster fill or compose
// must leave every plane byte and pixel as it was.
TEST(Render, ShadedAndAntialiasedPicturesStayAsTheyWere)
{
    constexpr int32_t w = 203, h = 117;
    auto mesh = HillMesh(41);
    mesh->Threads = 1;
    TAPalette palette;
    palette.SetKind(TAPalette::kColor, 0);
    std::vector<uint8_t> planes(static_cast<size_t>(5) * w * h);
    vcl::TBitmap view(w, h, vcl::TPixelFormat::pf32bit);
    struct TCase
    {
        float Azimuth, Elevation, Distance, Fov;
        int32_t Kind;
        uint64_t Hash;
    };
    const TCase cases[] = {
        {-10, 40, 5, 22.5f, 5, 2396251336271810447ull}, {75, 25, 4, 30, 5, 18237672380852044707ull},
        {-160, 60, 6, 12, 5, 18297547599442059765ull},  {-10, 40, 5, 22.5f, 4, 16510398986697418021ull},
        {75, 25, 4, 30, 4, 15130293592889358757ull},
    };
    for (const TCase& c : cases) {
        mesh->Render(view, planes.data(), c.Azimuth, c.Elevation, 0, 0, c.Distance, c.Fov, c.Kind, palette);
        const size_t planeBytes = (c.Kind == 4 ? 5u : 1u) * w * h;
        EXPECT_EQ(PictureHash(planes, planeBytes, view), c.Hash) << c.Azimuth << " kind " << c.Kind;
        // The pin is worth something only when the hill covers the view.
        const auto drawn =
            std::count_if(planes.begin(), planes.begin() + w * h, [](uint8_t b) { return b != 0; });
        EXPECT_GT(drawn, w * h / 8) << c.Azimuth << " kind " << c.Kind;
    }
}
