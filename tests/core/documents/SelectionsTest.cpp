/*
 * Tests what a document does with rectangles, lines, picked points and masks. A selection call
 * orders and clips its coordinates, stores them in the document, copies them to GlobalOptions and,
 * for a shown document, reports to the windows, which the tests read from CallLog. With
 * GlobalOptions.EditMode at 3 a rectangle is painted into the image mask instead, and MaskCombine
 * decides how it meets the mask already there. Tests use Shown where window calls or the default
 * image size matter and MakeDocument elsewhere.
 */
#include "core/documents/DocumentTestSupport.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ov::test {
namespace {

using TLog = std::vector<std::string>;

class SelectionsTest : public ShownDocumentTest
{
protected:
    // The default size puts the last column at 299 and the last row at 199, the limits the
    // clamping tests expect.
    TAstroDocument* Shown(int32_t w = 300, int32_t h = 200) { return ShownDocumentTest::Shown(w, h); }
};

TEST_F(SelectionsTest, RectangleIsOrderedStoredAndShown)
{
    TFakeCamera camera;
    TAstroDocument* doc = Shown();
    // A point is selected first, so that the rectangle has something to replace; its log entries
    // are then cleared to leave just those of SelectRect.
    doc->SelectPoint(5, 6);
    CallLog().clear();
    // The arguments are both columns and then both rows, here each pair in falling order.
    doc->SelectRect(200, 100, 50, 20);
    EXPECT_EQ(doc->SelRect.X1, 100);
    EXPECT_EQ(doc->SelRect.X2, 200);
    EXPECT_EQ(doc->SelRect.Y1, 20);
    EXPECT_EQ(doc->SelRect.Y2, 50);
    EXPECT_TRUE(doc->HasRectSelection());
    EXPECT_FALSE(doc->HasSelectedPoints());
    // Both corners belong to the rectangle: 200 - 100 + 1 = 101 columns and 50 - 20 + 1 = 31 rows.
    EXPECT_EQ(doc->SelectionText(), "Rectangle:  101x31  [100,20] [200,50]");
    EXPECT_EQ(mainForm.StatusTexts, TLog{"Rectangle:  101x31  [100,20] [200,50]"});
    EXPECT_EQ(CallLog(),
              (TLog{"Camera.EnableFocusOnSelected", "Main.ShowStatusMessage(1,4000)", "Child1.RedrawPanel"}));
    EXPECT_EQ(GlobalOptions.LastRect.Left, 100);
    // Rows count upwards, so Top holds the larger row and Bottom the smaller one.
    EXPECT_EQ(GlobalOptions.LastRect.Top, 50);
    EXPECT_EQ(GlobalOptions.LastRect.Right, 200);
    EXPECT_EQ(GlobalOptions.LastRect.Bottom, 20);
    EXPECT_EQ(GlobalOptions.RecentRects[0].Left, 100);
    // The two corners are stored as the first two points, and the last pair is zero.
    EXPECT_EQ(GlobalOptions.PickedPoints, (std::array<int32_t, 6>{100, 20, 200, 50, 0, 0}));
    TSelRect rect;
    EXPECT_TRUE(doc->GetSelectionRect(rect));
    EXPECT_EQ(rect.X1, 100);
}

TEST_F(SelectionsTest, SinglePixelSelectsNothing)
{
    TAstroDocument* doc = Shown();
    // Column 10 to 10 and row 20 to 20 is one pixel, which counts as a click and not as a
    // rectangle.
    doc->SelectRect(10, 10, 20, 20);
    EXPECT_FALSE(doc->HasRectSelection());
    EXPECT_TRUE(CallLog().empty());
    TSelRect rect;
    // On false the rectangle is still filled in, with the whole image, so a caller can use it
    // either way.
    EXPECT_FALSE(doc->GetSelectionRect(rect));
    EXPECT_EQ(rect.X2, 299);
    EXPECT_EQ(rect.Y2, 199);
}

TEST_F(SelectionsTest, CornersAreClampedIntoTheImage)
{
    TAstroDocument* doc = Shown();
    doc->SelectRect(-10, 400, 250, -5);
    EXPECT_EQ(doc->SelRect.ToText(), "[0,0] [299,199]");
    // The centre of 300 x 200 is (150, 100), and the arguments are the distances to each side: 150
    // - 10 = 140 up to 150 + 10 = 160.
    doc->SelectCenteredRect(10, 5);
    EXPECT_EQ(doc->SelRect.ToText(), "[140,95] [160,105]");
    doc->SetRectQuiet(1, 3, 2, 4);
    EXPECT_EQ(doc->SelRect.ToText(), "[1,2] [3,4]");
    // The newest rectangle comes first. SetRectQuiet enters the list too and moves the centred one
    // to index 1.
    EXPECT_EQ(GlobalOptions.RecentRects[0].Left, 1);
    EXPECT_EQ(GlobalOptions.RecentRects[1].Left, 140);
}

TEST_F(SelectionsTest, SelectionFractionsForCameraSubframes)
{
    auto doc = MakeDocument(100, 50);
    double left, top, width, height;
    // Without a selection the fractions describe the full frame, and the result is false.
    EXPECT_FALSE(doc->GetSelectionFractions(false, false, left, top, width, height));
    EXPECT_DOUBLE_EQ(width, 1.0);
    doc->SelectRect(10, 29, 5, 14);
    EXPECT_TRUE(doc->GetSelectionFractions(true, true, left, top, width, height));
    // With both flags set, left and top are measured from the opposite edges: (100 - 30) / 100 =
    // 0.7 and (50 - 15) / 50 = 0.7. Width and height count both end pixels, 20 / 100 and 10 / 50.
    EXPECT_DOUBLE_EQ(left, 0.7);
    EXPECT_DOUBLE_EQ(top, 0.7);
    EXPECT_DOUBLE_EQ(width, 0.2);
    EXPECT_DOUBLE_EQ(height, 0.2);
}

// The rectangle (2..5, 2..5) drawn in mask mode on an 8 x 8 mask whose left
// half (x < 4) was selected.
TEST_F(SelectionsTest, RectangleInMaskModeCombinesWithTheMask)
{
    struct TCase
    {
        uint8_t Combine;
        uint8_t Tool;
        std::function<bool(int32_t, int32_t)> Selected;
    };
    const auto inRect = [](int32_t x, int32_t y) { return x >= 2 && x <= 5 && y >= 2 && y <= 5; };
    const auto leftHalf = [](int32_t x, int32_t) { return x < 4; };
    // The combine values in order are replace, add, subtract and intersect, each written as a
    // condition on the old half and the new rectangle.
    const TCase cases[] = {
        {0, 0, inRect},
        {1, 0, [&](int32_t x, int32_t y) { return inRect(x, y) || leftHalf(x, y); }},
        {2, 0, [&](int32_t x, int32_t y) { return leftHalf(x, y) && !inRect(x, y); }},
        {3, 0, [&](int32_t x, int32_t y) { return leftHalf(x, y) && inRect(x, y); }},
    };
    // In this mode SelectRect paints the mask and stores no rectangle, which is why SelectionKind
    // stays 0 below.
    GlobalOptions.EditMode = 3;
    for (const TCase& c : cases) {
        SCOPED_TRACE("combine " + std::to_string(c.Combine));
        GlobalOptions.MaskCombine = c.Combine;
        GlobalOptions.MaskTool = c.Tool;
        auto doc = MakeDocument(8, 8);
        TAMask& mask = doc->Image->Mask;
        mask.Allocate();
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 4; ++x)
                mask.SetValue(x, y, TAMask::kFull);
        // The point must survive: painting a mask does not replace picked points the way a stored
        // rectangle does.
        doc->SelectPoint(1, 1);
        doc->SelectRect(2, 5, 2, 5);
        EXPECT_EQ(doc->SelectionKind, 0);
        EXPECT_TRUE(doc->HasSelectedPoints());
        EXPECT_TRUE(mask.Modified);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                EXPECT_EQ(mask.GetValue(x, y), c.Selected(x, y) ? TAMask::kFull : 0) << x << "," << y;
        // The earlier selection is kept for the mask undo.
        EXPECT_TRUE(mask.InUndoBuffer());
    }
}

TEST_F(SelectionsTest, EllipseToolAndANewMask)
{
    GlobalOptions.EditMode = 3;
    GlobalOptions.MaskTool = 1;
    GlobalOptions.MaskCombine = 3;
    auto doc = MakeDocument(9, 9);
    doc->SelectRect(0, 8, 0, 8);
    const TAMask& mask = doc->Image->Mask;
    // Intersecting with no mask at all (the whole image) keeps the shape.
    EXPECT_EQ(mask.GetValue(4, 4), TAMask::kFull);
    // The ellipse fits inside columns and rows 0 to 8 around (4, 4), so the corners stay
    // unselected.
    EXPECT_EQ(mask.GetValue(0, 0), 0);
    EXPECT_EQ(mask.GetValue(8, 8), 0);
    EXPECT_EQ(mask.GetValue(2, 4), TAMask::kFull);
}

TEST_F(SelectionsTest, LineEndOutsideIsClippedAlongTheLine)
{
    TAstroDocument* doc = Shown(50, 40);
    // The last column is 49. The length in the status text is that of the clipped line, 49 - 10 =
    // 39.
    doc->SelectLine(TPoint{10, 10}, TPoint{110, 10});
    EXPECT_TRUE(doc->HasLineSelection());
    TSelRect line = doc->GetLineSelection();
    EXPECT_EQ(line.ToText(), "[10,10] [49,10]");
    EXPECT_EQ(doc->SelectionText(), "Line:   39.0  [10,10] [49,10]");
    // The line rises two rows for each column. It reaches the last row, 39, after nine rows, which
    // is at column 10 + 4.5 = 14.5; the tolerance below accepts 14 or 15.
    doc->SelectLine(TPoint{10, 30}, TPoint{30, 70});
    line = doc->GetLineSelection();
    EXPECT_EQ(line.X1, 10);
    EXPECT_EQ(line.Y1, 30);
    EXPECT_EQ(line.Y2, 39);
    EXPECT_NEAR(line.X2, 14.5, 0.51);
    // A is (X1, Y2) and B is (X2, Y1) in the stored selection.
    EXPECT_EQ(doc->SelLine.Y2, 30);
    EXPECT_EQ(doc->SelLine.Y1, 39);
    EXPECT_EQ(GlobalOptions.LastLine[1].y, 39);
    // A line without length is ignored, so the clipped one from before is still stored.
    doc->SelectLine(TPoint{5, 5}, TPoint{5, 5});
    EXPECT_EQ(doc->GetLineSelection().Y2, 39);
}

TEST_F(SelectionsTest, ReapplyingInMaskModeDropsALineAndPaintsARectangle)
{
    auto doc = MakeDocument(10, 10);
    doc->SelectLine(TPoint{1, 1}, TPoint{8, 8});
    GlobalOptions.EditMode = 3;
    // A line has no area to paint. It is dropped, and no mask comes into being.
    doc->ReapplySelection();
    EXPECT_EQ(doc->SelectionKind, 0);
    EXPECT_FALSE(doc->Image->HasActiveMask());

    GlobalOptions.EditMode = 0;
    // The rectangle is stored in the normal mode first; switching the mode alone changes nothing
    // until it is applied again.
    doc->SelectRect(2, 4, 2, 4);
    GlobalOptions.EditMode = 3;
    doc->ReapplySelection();
    EXPECT_EQ(doc->SelectionKind, 0);
    EXPECT_EQ(doc->Image->Mask.GetValue(3, 3), TAMask::kFull);
    EXPECT_EQ(doc->Image->Mask.GetValue(5, 5), 0);
}

TEST_F(SelectionsTest, PickedPointsAndTheOptionsPair)
{
    TAstroDocument* doc = Shown(300, 200);
    doc->SelectPoint(10, 20);
    doc->SelectPoint(30, 40);
    doc->SelectPoint(50, 60);
    // There is room for the first two points. The last pair takes the image size, and the third
    // point is not recorded.
    EXPECT_EQ(GlobalOptions.PickedPoints, (std::array<int32_t, 6>{10, 20, 30, 40, 300, 200}));
    EXPECT_EQ(doc->PointCount(), 3);
    EXPECT_TRUE(doc->PointsChanged);
    // Replaces the three points, whereas SelectPoint adds to them.
    doc->SelectPointAt(7, 8);
    EXPECT_EQ(doc->PointCount(), 1);
    EXPECT_EQ(doc->SelectionText(), "Point:  X = 7  Y = 8    ");
    EXPECT_EQ(mainForm.StatusTexts.back(), "Point:  X = 7  Y = 8    ");
    EXPECT_TRUE(doc->HasSinglePoint());

    // The point (7, 8) is 13 columns away here, but only two columns and one row away from (9, 9),
    // within the reach of 3.
    EXPECT_FALSE(doc->RemovePointNear(20, 20, 3));
    EXPECT_TRUE(doc->RemovePointNear(9, 9, 3));
    EXPECT_EQ(doc->PointCount(), 0);
    EXPECT_EQ(GlobalOptions.PickedPoints[4], 0);

    // The store keeps the last points for another document.
    doc->SelectPoint(1, 2);
    doc->SelectPoint(3, 4);
    auto other = MakeDocument(10, 10);
    other->RestorePoints();
    EXPECT_EQ(other->PointCount(), 2);

    // The corners may come in either order and the edges belong to the rectangle, so (1, 2) is
    // removed from 0..2 by 0..2 and (3, 4) stays.
    doc->RemovePointsInRect(2, 2, 0, 0, false);
    EXPECT_EQ(doc->PointCount(), 1);
    doc->RemovePointsInRect(100, 100, 200, 150, false);
    EXPECT_EQ(doc->PointCount(), 1);
    // With true the points outside the rectangle go, so the same rectangle that removed nothing
    // now removes the last point.
    doc->RemovePointsInRect(100, 100, 200, 150, true);
    EXPECT_EQ(doc->PointCount(), 0);
}

TEST_F(SelectionsTest, TwoPointsFromPointsOrStars)
{
    struct TCase
    {
        int32_t Points;
        int32_t Stars;
        bool Found;
        TPoint A;
        TPoint B;
    };
    // Points lie at (10 i, 1), stars at (5 + 10 i, 2).
    const TCase cases[] = {
        {0, 2, true, {5, 2}, {15, 2}}, {2, 5, true, {0, 1}, {10, 1}}, {1, 1, true, {0, 1}, {5, 2}},
        {1, 0, false, {}, {}},         {0, 3, false, {}, {}},         {0, 0, false, {}, {}},
        {1, 2, false, {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Points) + " points, " + std::to_string(c.Stars) + " stars");
        auto doc = MakeDocument(50, 50);
        for (int32_t i = 0; i < c.Points; ++i)
            doc->SelectPoint(10 * i, 1);
        for (int32_t i = 0; i < c.Stars; ++i)
            doc->Stars.AddPixelStar(5 + 10 * i, 2, 6, 2, 8, 0.0);
        TPoint a{-1, -1}, b{-1, -1};
        EXPECT_EQ(doc->GetTwoPoints(a, b), c.Found);
        // After a failure the output points are not checked, so the test makes no promise about
        // them.
        if (!c.Found) continue;
        EXPECT_EQ(a.x, c.A.x);
        EXPECT_EQ(a.y, c.A.y);
        EXPECT_EQ(b.x, c.B.x);
        EXPECT_EQ(b.y, c.B.y);
    }
}

TEST_F(SelectionsTest, PointPositionsPreferAMeasuredCentroid)
{
    auto doc = MakeDocument(50, 50);
    doc->Stars.AddPixelStar(3, 4, 6, 2, 8, 0.0);
    doc->Stars.AddPixelStar(7, 8, 6, 2, 8, 0.0);
    // A centroid column of 0 means that none was measured. The pixel position (3, 4) is used then,
    // although Yc holds a value.
    doc->Stars.Items()[0].Xc = 0.0f;
    doc->Stars.Items()[0].Yc = 12.5f;
    doc->Stars.Items()[1].Xc = 7.5f;
    doc->Stars.Items()[1].Yc = 8.25f;
    double x, y;
    ASSERT_TRUE(doc->GetPointPosition(0, x, y));
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(y, 4.0);
    ASSERT_TRUE(doc->GetPointPosition(1, x, y));
    EXPECT_EQ(x, 7.5);
    int32_t px, py;
    ASSERT_TRUE(doc->GetPointPixel(1, px, py));
    EXPECT_EQ(px, 8); // halves go to the even neighbour
    EXPECT_EQ(py, 8);
    // An index past the end returns false and sets the position to zero instead of keeping the 7.5
    // from above.
    EXPECT_FALSE(doc->GetPointPosition(2, x, y));
    EXPECT_EQ(x, 0.0);
}

TEST_F(SelectionsTest, PointAndTimeNeedTheObservationDate)
{
    auto doc = MakeDocument(50, 50);
    doc->SelectPoint(4, 5);
    double jd = -1, x = 0, y = 0;
    EXPECT_FALSE(doc->GetPointAndTime(jd, x, y));
    doc->Image->SetHeaderFormat32();
    doc->Image->Header.SetString("DATE-OBS", "2024-01-05T12:00:00", true);
    GlobalOptions.Files.FITSTimeOffset = -2.0;
    ASSERT_TRUE(doc->GetPointAndTime(jd, x, y));
    // Noon on 5 January 2024 is Julian date 2460315.0, and the offset of -2 hours is added as a
    // part of a day.
    EXPECT_NEAR(jd, 2460315.0 - 2.0 / 24.0, 1e-6);
    EXPECT_EQ(x, 4.0);
    EXPECT_EQ(y, 5.0);
    EXPECT_NEAR(doc->ObservationDate(), jd, 1e-9);
    EXPECT_EQ(doc->LocalObservationDate(), 0.0);
    // A second point makes it unclear which one is meant, so the call fails although the date is
    // known.
    doc->SelectPoint(6, 7);
    EXPECT_FALSE(doc->GetPointAndTime(jd, x, y));
}

// Two blobs of value 100 on a dark image.
TEST_F(SelectionsTest, MaskByValueSelectsConnectedOrAll)
{
    for (bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "connected" : "whole image");
        auto doc = MakeDocument(12, 6);
        for (int32_t y = 1; y <= 3; ++y)
            for (int32_t x = 1; x <= 3; ++x) {
                doc->Image->Main->Data[x + y * 12] = 100.0f;
                // The second blob lies in columns 8 to 10; the dark columns 4 to 7 keep it apart
                // from the first.
                doc->Image->Main->Data[x + 7 + y * 12] = 100.0f;
            }
        doc->MaskByValueAt(2, 2, 5.0, connected);
        const TAMask& mask = doc->Image->Mask;
        EXPECT_EQ(mask.GetValue(1, 1), TAMask::kFull);
        EXPECT_EQ(mask.GetValue(9, 2), connected ? 0 : TAMask::kFull);
        EXPECT_EQ(mask.GetValue(5, 2), 0);
        EXPECT_TRUE(mask.Modified);
        // Bounds.Right is the last selected column itself, not one past it.
        EXPECT_EQ(mask.Bounds.Right, connected ? 3 : 10);
    }
}

TEST_F(SelectionsTest, MaskByValueCombinesWithTheSavedMask)
{
    struct TCase
    {
        uint8_t Combine;
        uint16_t AtBlob;  // value where the pick and the old mask meet
        uint16_t OldOnly; // where only the old mask was
    };
    const TCase cases[] = {{0, TAMask::kFull, 0},
                           {1, TAMask::kFull, TAMask::kFull},
                           {2, 0, TAMask::kFull},
                           {3, TAMask::kFull, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE("combine " + std::to_string(c.Combine));
        GlobalOptions.MaskCombine = c.Combine;
        auto doc = MakeDocument(6, 2);
        // The other pixels are dark, so with a tolerance of 1 the pick at (0, 0) selects that
        // pixel alone.
        doc->Image->Main->Data[0] = 50.0f;
        doc->Image->Mask.Allocate();
        doc->Image->Mask.SetValue(0, 0, TAMask::kFull);
        // This pixel is outside the pick; it shows whether the old mask was kept.
        doc->Image->Mask.SetValue(5, 1, TAMask::kFull);
        doc->MaskByValueAt(0, 0, 1.0, false);
        EXPECT_EQ(doc->Image->Mask.GetValue(0, 0), c.AtBlob);
        EXPECT_EQ(doc->Image->Mask.GetValue(5, 1), c.OldOnly);
    }
}

TEST_F(SelectionsTest, PolygonAndBitmapMasks)
{
    TAstroDocument* doc = Shown(10, 10);
    const TPoint square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    doc->MaskFromPolygon(square, 4);
    EXPECT_EQ(doc->Image->Mask.GetValue(4, 4), TAMask::kFull);
    EXPECT_EQ(doc->Image->Mask.GetValue(8, 8), 0);
    EXPECT_EQ(CallLog(), (TLog{"Child1.RenderImage", "Main.UpdateDisplayBar"}));

    // Combine value 2 subtracts, so the brush cuts a hole into the square made before.
    GlobalOptions.MaskCombine = 2;
    vcl::TBitmap brush(10, 10, vcl::TPixelFormat::pf32bit);
    // The colour bytes are zero and the fourth byte alone is set; that is enough to mark the
    // pixel.
    brush.Pixels32FromBottom(4)[4] = 0xCC000000u;
    doc->MaskFromBitmap(brush);
    EXPECT_EQ(doc->Image->Mask.GetValue(4, 4), 0);
    EXPECT_EQ(doc->Image->Mask.GetValue(3, 4), TAMask::kFull);

    // The mask moves one column to the right: the hole goes from (4, 4) to (5, 4) and the square
    // from columns 2..6 to 3..7.
    doc->ShiftMask(1, 0);
    EXPECT_EQ(doc->Image->Mask.GetValue(5, 4), 0);
    EXPECT_EQ(doc->Image->Mask.GetValue(7, 4), TAMask::kFull);
    TSelRect rect;
    // No rectangle is selected, so the bounds of the mask are returned. Once the mask has been
    // cleared there is nothing to fall back on and the result is false.
    EXPECT_TRUE(doc->GetSelectionOrMaskRect(rect));
    EXPECT_EQ(rect.ToText(), "[3,2] [7,6]");

    doc->ClearMask();
    EXPECT_FALSE(doc->Image->HasActiveMask());
    EXPECT_FALSE(doc->GetSelectionOrMaskRect(rect));
}

} // namespace
} // namespace ov::test
