/*
 * Checks the model behind the 3D view: sizes and angles, frame sequences, keys and drags, and
 * rendering. Input methods change position, angle and zoom directly on the model, and the tests
 * read those fields back. Render draws into the model's View bitmap, while RenderClassic sends its
 * cells to a canvas passed in, here one that records them. The first render with an image also
 * sets the position, so tests that need a certain position set it themselves or render first.
 */
#include "tools/View3dModel.h"

#include "base/image/TAImage.h"
#include "core/support/PlaneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace ov;

TEST(View3dModel, SizesGridAndAngleText)
{
    EXPECT_EQ(View3dSize(1900, 2000).W, 1800);
    EXPECT_EQ(View3dSize(1900, 2000).H, 1024);
    EXPECT_EQ(View3dSize(2, 10).W, 4);
    // Height 10 comes back as 4 here, so the lower end is not a plain floor at 4.
    EXPECT_EQ(View3dSize(2, 10).H, 4);
    EXPECT_EQ(View3dGridSide(1800, 1024, 5), 219);
    EXPECT_EQ(View3dGridSide(300, 200, 5), 125); // 60 + 64 = 124, made odd
    EXPECT_EQ(View3dGridSide(4, 4, 15), 65);
    EXPECT_NEAR(View3dAngleDegrees(-0.5 * std::numbers::pi), 270.0, 1e-9);
    EXPECT_NEAR(View3dAngleDegrees(4 * std::numbers::pi + 0.1), 0.1 * 180 / std::numbers::pi, 1e-9);
    // Adding a full turn to a tiny negative angle would give almost 360, shown as 360.0; the
    // result must be exactly 0.
    EXPECT_EQ(View3dAngleDegrees(-1e-12), 0.0);
}

TEST(View3dModel, SequenceFramesAndNames)
{
    const double deg = std::numbers::pi / 180;
    EXPECT_EQ(View3dSequenceFrames(5 * deg), 72);
    EXPECT_EQ(View3dSequenceFrames(180 * deg), 2);
    // 360 / 7 is 51.4, rounded up so that the frames cover the whole turn. The 5 degree case must
    // still give 72, not 73, despite rounding in the radians.
    EXPECT_EQ(View3dSequenceFrames(7 * deg), 52);
    // The number is padded to three digits and goes before the extension; a name without one gets
    // ".bmp".
    EXPECT_EQ(View3dSequenceName("/tmp/orbit.bmp", 7), "/tmp/orbit007.bmp");
    EXPECT_EQ(View3dSequenceName("/tmp/orbit", 71), "/tmp/orbit071.bmp");

    TView3dModel model;
    std::vector<std::string> written;
    // SmallStep is in degrees: a step of 180 makes two frames, numbered from 0.
    model.SmallStep = 180;
    EXPECT_TRUE(model.SaveSequence(
        "/x/a.bmp", [&] { model.Render(nullptr, 8, 8, false); },
        [&](const std::string& name) {
            written.push_back(name);
            return true;
        }));
    EXPECT_EQ(written, (std::vector<std::string>{"/x/a000.bmp", "/x/a001.bmp"}));
    // A refused frame stops the sequence there.
    written.clear();
    model.SmallStep = 5;
    EXPECT_FALSE(model.SaveSequence(
        "/x/a.bmp", [&] { model.Render(nullptr, 8, 8, false); },
        [&](const std::string& name) {
            written.push_back(name);
            return written.size() < 3;
        }));
    // Of the 72 frames due, the third is refused. Its name is already in the list, so three are
    // counted, and no further frame is tried.
    EXPECT_EQ(written.size(), 3u);
}

TEST(View3dModel, KeysMoveTurnAndZoomWithinTheirLimits)
{
    TAImage image;
    image.Resize(50, 40, false);
    TView3dModel model;
    model.PosX = 25;
    model.PosY = 20;
    model.Angle = 0;
    const int32_t w = 300, h = 200;
    EXPECT_EQ(model.KeyDown(&image, vcl::VK_UP, {}, w, h), TView3dModel::krMoved);
    EXPECT_EQ(model.PosX, 25);
    EXPECT_EQ(model.PosY, 24);
    EXPECT_EQ(model.KeyDown(&image, vcl::VK_DOWN, {vcl::ssShift}, w, h), TView3dModel::krMoved);
    EXPECT_EQ(model.PosY, 0); // 24 - (200 / 8 + 2), clamped to the image
    model.KeyDown(&image, vcl::VK_LEFT, {vcl::ssCtrl}, w, h);
    // With Ctrl the arrow moves sideways by one pixel; without it, as in the next call, it turns
    // the view.
    EXPECT_EQ(model.PosX, 24);
    model.KeyDown(&image, vcl::VK_RIGHT, {}, w, h);
    // Turning right from 0 subtracts 5 degrees and wraps to 355, so keys keep the angle within one
    // turn, unlike dragging.
    EXPECT_NEAR(model.Angle, 2 * std::numbers::pi - 5 * std::numbers::pi / 180, 1e-12);
    for (int i = 0; i < 20; ++i)
        model.KeyDown(&image, vcl::VK_ADD, {}, w, h);
    // Twenty presses are more than the whole range from 5 to 15 needs, so both loops end at a
    // limit.
    EXPECT_EQ(model.Zoom, 15);
    for (int i = 0; i < 20; ++i)
        model.KeyDown(&image, vcl::VK_OEM_MINUS, {}, w, h);
    EXPECT_EQ(model.Zoom, 5);
    EXPECT_EQ(model.KeyDown(&image, vcl::VK_ESCAPE, {}, w, h), TView3dModel::krRollUp);
    EXPECT_EQ(model.KeyDown(&image, 'A', {}, w, h), TView3dModel::krToggleAntialias);
}

TEST(View3dModel, DragsAndStatus)
{
    TAImage image;
    image.Resize(100, 100, false);
    TView3dModel model;
    model.RotateDrag(0, 31); // 31 / 3 * 2 = 20.67 degrees -> 21
    EXPECT_NEAR(model.Angle, 21 * std::numbers::pi / 180, 1e-12);
    model.RotateDrag(0, -600); // no wrap while dragging
    // -600 / 3 * 2 = -400. The 21 degrees set by the call before do not enter, so a drag does not
    // add up over its calls.
    EXPECT_NEAR(model.Angle, -400 * std::numbers::pi / 180, 1e-12);
    // Only the text is wrapped: -400 plus two turns is 320.
    EXPECT_EQ(model.StatusText("Angle"), "X = 0  Y = 0   Angle = 320.0\xC2\xB0");

    model.Angle = 0;
    model.Zoom = 5;
    model.PanDrag(&image, 50, 50, 10, 5); // 4 px right, 4 px up in the view
    EXPECT_NEAR(model.PosX, 54, 1e-12);
    EXPECT_NEAR(model.PosY, 46, 1e-12);
    model.ZoomDrag(5, 100);
    EXPECT_EQ(model.Zoom, 15);
}

TEST(View3dModel, FirstRenderCentresAndNoImageIsDarkGrey)
{
    TView3dModel model;
    model.Render(nullptr, 20, 10, true);
    EXPECT_EQ(model.View.Width(), 20);
    EXPECT_EQ(model.View.Pixels32FromBottom(3)[5], 0x2C2C2Cu);
    TAImage image;
    image.Resize(61, 41, false);
    test::FillPattern(*image.Main);
    image.Visu.Black = 0;
    image.Visu.White = 4000;
    model.Render(&image, 64, 48, true);
    // The middle of 61 x 41 is (30, 20). The earlier render without an image did not use up the
    // centring.
    EXPECT_EQ(model.PosX, 30);
    EXPECT_EQ(model.PosY, 20);
    EXPECT_FALSE(model.TakeCentre);
    model.PosX = 3;
    model.Render(&image, 64, 48, true);
    EXPECT_EQ(model.PosX, 3); // only the first picture centres
}

namespace ov::test::view3d_model_test {

// Stands in for a real canvas and keeps the cells in the order they are drawn. The three vectors
// grow together, so one index gives a polygon with its fill and pen.
struct TRecordingView3dCanvas : IView3dCanvas
{
    std::vector<std::array<TPoint, 4>> Polygons;
    std::vector<uint32_t> Fills, Pens;
    void Start(int32_t, int32_t) override {}
    void Polygon(const std::array<TPoint, 4>& corners, uint32_t fill, uint32_t pen) override
    {
        Polygons.push_back(corners);
        Fills.push_back(fill);
        Pens.push_back(pen);
    }
    // One drawn pixel of the first polygon's fill at the top-left corner.
    void Finish(vcl::TBitmap& view) override
    {
        // Rows count from the bottom, so height - 1 is the top one. The raw fill value is written
        // there to let the model's recolouring be seen afterwards.
        if (!Fills.empty()) view.Pixels32FromBottom(view.Height() - 1)[0] = Fills.front();
    }
};

} // namespace ov::test::view3d_model_test

TEST(View3dModel, ClassicCellsGoFarToNearWithHeightColours)
{
    TAImage image;
    image.Resize(200, 200, false);
    test::FillPlane(*image.Main, 50);
    image.Visu.Black = 0;
    image.Visu.White = 100;
    TView3dModel model;
    model.Angle = 0; // octant 0: rows from the top one down, columns left to right
    test::view3d_model_test::TRecordingView3dCanvas canvas;
    model.RenderClassic(&image, 100, 80, canvas);
    ASSERT_FALSE(canvas.Polygons.empty());
    // Farther rows (larger row index) come first: their ground lies higher.
    EXPECT_LT(canvas.Polygons.front()[0].y, canvas.Polygons.back()[0].y);
    for (size_t i = 0; i < canvas.Fills.size(); ++i) {
        // The flat plane of 50 makes the low byte the same for every cell, and the pen has half
        // the fill's. The two bytes above it match between pen and fill, and the palette index is
        // read from them below.
        EXPECT_EQ(canvas.Fills[i] & 0xFF, 100u);
        EXPECT_EQ(canvas.Pens[i] & 0xFF, 50u);
        EXPECT_EQ(canvas.Fills[i] & 0xFFFF00, canvas.Pens[i] & 0xFFFF00);
    }
    // The drawn pixel was recoloured through the palette, the rest is black.
    const uint32_t k = ((canvas.Fills.front() >> 8) & 0xFF) * 256 + ((canvas.Fills.front() >> 16) & 0xFF);
    // The middle byte counts 256 and the next one 1; 20 is added and the sum held to 0..255, the
    // range of palette entries used.
    const int32_t v = std::clamp(static_cast<int32_t>(k) + 20, 0, 255);
    EXPECT_EQ(model.View.Pixels32FromBottom(79)[0], model.Palette.Packed[v] & 0xFFFFFF);
    EXPECT_EQ(model.View.Pixels32FromBottom(0)[50], 0u);
}
