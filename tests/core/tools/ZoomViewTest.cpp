/*
 * Checks the zoom window from its step arithmetic up to its key handling, mostly without a real
 * window. The plain tests call the free functions for zoom steps, status buttons, readout texts
 * and cursor shapes. The fixture tests build a document with known pixels, call Refresh with a
 * cursor and a window size, and then read the position, cut-out, levels and readout that it left
 * in the TZoomView. A new view takes the image centre on its first Refresh with a document, so
 * tests that need the passed cursor at once clear TakeCentre first. Key tests refresh before
 * HandleKey, since keys act at the position stored there.
 */
#include "tools/ZoomView.h"

#include "base/image/TBWImage.h"
#include "base/stars/StarMeasurement.h"
#include "base/stars/TStarItem.h"
#include "core/documents/DocumentTestSupport.h"
#include "vcl/Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace ov::test::zoom_view {

// A picture of the cut-out plus the status panel.
constexpr int32_t kStatus = kZoomStatusHeight;

// Supplies two kinds of shown document. Coded pixels reveal which image area a cut-out came from,
// while the star field gives the photometry readouts something to measure.
class ZoomViewTest : public ShownDocumentTest
{
protected:
    // A W x H document whose pixel (x, y) holds 1000 y + x.
    TAstroDocument* Coded(int32_t w, int32_t h)
    {
        TAstroDocument* doc = Shown(w, h);
        // The code names a pixel uniquely only while w is at most 1000. At 100 x 80 the largest
        // value is 79099, which a float still holds exactly, so tests may compare with EXPECT_EQ.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                doc->Image->Main->Data[static_cast<size_t>(y) * w + x] = static_cast<float>(1000 * y + x);
        // The pixels were written straight into Data, so the image's extremes have to be brought
        // up to date by hand.
        doc->Image->UpdateMinMax();
        return doc;
    }

    // A 64 x 64 document with a background of 100 and a round star of peak
    // Peak at (Cx, Cy).
    TAstroDocument* StarField(int32_t cx, int32_t cy, float peak, bool realValued = false)
    {
        TAstroDocument* doc = Shown(64, 64);
        TAImage& image = *doc->Image;
        // This flag decides whether the star readout rounds its numbers, which is why the circle
        // test runs once with each setting.
        image.FloatData = realValued;
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                // The star is a Gaussian with a sigma of 1.6 pixels. The term (7x + 3y) % 5 lays a
                // ripple of 0 to 4 over it, which averages 2 in any five neighbouring pixels of a
                // row, so the measured background is near 102 rather than 100.
                const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                image.Main->Data[static_cast<size_t>(y) * 64 + x] =
                    static_cast<float>(100 + peak * std::exp(-r2 / (2 * 1.6 * 1.6)) + ((x * 7 + y * 3) % 5));
            }
        image.UpdateMinMax();
        doc->SetDisplayRange(90, 100 + peak, 0);
        return doc;
    }
};

TEST(ZoomStepsTest, TableStepsAndLimits)
{
    // The expected values imply the factors 2, 4, 6, 8, 12, 16, 24 and 32 as steps 1 to 8. A
    // factor between two entries counts as the lower one: 5 is step 2 like 4, so it goes in to 6
    // and out to 2. A factor of 1 is treated as step 1, and stepping stops at 2 and at 32.
    const struct
    {
        int32_t factor;
        int32_t step;
        int32_t in;
        int32_t out;
    } cases[] = {{2, 1, 4, 2}, {4, 2, 6, 2}, {5, 2, 6, 2}, {12, 5, 16, 8}, {32, 8, 32, 24}, {1, 1, 4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        EXPECT_EQ(ZoomStep(c.factor), c.step);
        EXPECT_EQ(ZoomStepped(c.factor, true), c.in);
        EXPECT_EQ(ZoomStepped(c.factor, false), c.out);
    }
}

TEST(ZoomStepsTest, MiddleDragSteps16PixelsAndTruncates)
{
    // 32 pixels up from factor 4 (step 2) is step 4.
    EXPECT_EQ(ZoomDragged(2, -32), 8);
    // 15 pixels are no step either way; truncation, not flooring.
    EXPECT_EQ(ZoomDragged(2, -15), 4);
    EXPECT_EQ(ZoomDragged(2, 15), 4);
    // The first argument is the step at the start of the drag, not a factor. Dragging down by 16
    // pixels takes one step off, from step 2 (factor 4) to step 1 (factor 2).
    EXPECT_EQ(ZoomDragged(2, 16), 2);
    // Long drags stop at the ends of the table: 500 / 16 gives 31 steps, far more than the eight
    // there are.
    EXPECT_EQ(ZoomDragged(2, 500), 2);
    EXPECT_EQ(ZoomDragged(2, -500), 32);
}

TEST(ZoomStepsTest, StatusButtonsNeedRoom)
{
    // The two buttons have different thresholds. As the panel widens ZoomDown appears first, by
    // 290, and ZoomUp follows only above 290, by 301.
    EXPECT_FALSE(ZoomButtonsShown(100).ZoomUp);
    EXPECT_FALSE(ZoomButtonsShown(100).ZoomDown);
    EXPECT_FALSE(ZoomButtonsShown(290).ZoomUp);
    EXPECT_TRUE(ZoomButtonsShown(290).ZoomDown);
    EXPECT_TRUE(ZoomButtonsShown(301).ZoomUp);
}

TEST_F(ZoomViewTest, FirstDocumentIsCentredThenFollowsTheCursorWithinTheEdges)
{
    TAstroDocument* doc = Coded(100, 80);
    TZoomView zoom(4, zpCross, 6, 2, 8);
    // 80 x 40 picture pixels: 20 x 10 image pixels.
    zoom.Refresh(doc, 0, 0, 80, 40 + kStatus);
    // The cursor (0, 0) is ignored here because TakeCentre is still set. The position becomes 100
    // / 2 = 50 and 80 / 2 = 40, and the cut-out starts at 50 - 10 + 1 = 41 and 40 - 5 + 1 = 36.
    // The Refresh then clears TakeCentre, so the calls below follow their cursor.
    EXPECT_EQ(zoom.CutWidth, 20);
    EXPECT_EQ(zoom.CutHeight, 10);
    EXPECT_EQ(zoom.PosX, 50);
    EXPECT_EQ(zoom.PosY, 40);
    EXPECT_EQ(zoom.CutLeft, 41);
    EXPECT_EQ(zoom.CutBottom, 36);
    EXPECT_FALSE(zoom.TakeCentre);

    // The position is first limited to the image, then the corner x - 9, y - 4 is limited to 0..80
    // and 0..70, so that the 20 x 10 area stays inside 100 x 80. Cursor (-5, 200) becomes (0, 79)
    // with the corner (0, 70), and x = 89 is the last column that reaches left = 80 without being
    // limited.
    const struct
    {
        int32_t x, y, left, bottom, posX, posY;
    } cases[] = {{0, 0, 0, 0, 0, 0},
                 {-5, 200, 0, 70, 0, 79},
                 {99, 79, 80, 70, 99, 79},
                 {30, 30, 21, 26, 30, 30},
                 {89, 5, 80, 1, 89, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        zoom.Refresh(doc, c.x, c.y, 80, 40 + kStatus);
        EXPECT_EQ(zoom.CutLeft, c.left);
        EXPECT_EQ(zoom.CutBottom, c.bottom);
        EXPECT_EQ(zoom.PosX, c.posX);
        EXPECT_EQ(zoom.PosY, c.posY);
        // The cut-out holds the image area at its corner.
        EXPECT_EQ(zoom.Cut.Main->GetPixel(3, 2), 1000.0f * (c.bottom + 2) + c.left + 3);
    }
}

TEST_F(ZoomViewTest, SmallImageStartsAtItsCorner)
{
    TAstroDocument* doc = Coded(3, 3);
    TZoomView zoom(4, zpCross, 6, 2, 8);
    // The cut-out of 100 x 71 pixels is far larger than the 3 x 3 image. Centring would put its
    // left edge at 1 - 50 + 1 = -48, so the corner is held at 0. The position is the image centre
    // 3 / 2 = 1, not the cursor (2, 2).
    zoom.Refresh(doc, 2, 2, 400, 300);
    EXPECT_EQ(zoom.CutWidth, 100);
    EXPECT_EQ(zoom.CutHeight, 71);
    EXPECT_EQ(zoom.CutLeft, 0);
    EXPECT_EQ(zoom.CutBottom, 0);
    EXPECT_EQ(zoom.PosX, 1);
    EXPECT_EQ(zoom.PosY, 1);
    EXPECT_EQ(zoom.View.Width, 400);
    // View has the size of the cut-out times the factor, 71 x 4 = 284, and not that of the window.
    EXPECT_EQ(zoom.View.Height, 284);
}

TEST_F(ZoomViewTest, CutSizeLimitsAndColourFollowTheDocument)
{
    TZoomView zoom(2, zpNone, 6, 2, 8);
    // A window smaller than the status panel still gives a cut-out of 4 x 4, so later code never
    // meets an empty or negative size. At the other end 9000 / 2 = 4500 columns are cut down to
    // 2048.
    zoom.Refresh(nullptr, 0, 0, 3, 10);
    EXPECT_EQ(zoom.CutWidth, 4);
    EXPECT_EQ(zoom.CutHeight, 4);
    zoom.Refresh(nullptr, 0, 0, 9000, 9000);
    EXPECT_EQ(zoom.CutWidth, 2048);
    EXPECT_EQ(zoom.CutHeight, 2048);
    TAstroDocument* colour = Shown(40, 30);
    // The document is turned into a colour image before the next Refresh, which has to change the
    // cut-out to colour as well as to its new size.
    colour->Image->Resize(40, 30, true);
    colour->Image->Fill(5);
    zoom.Refresh(colour, 0, 0, 40, 30 + kStatus);
    EXPECT_TRUE(zoom.Cut.IsColor());
    EXPECT_EQ(zoom.Cut.Width(), 20);
}

TEST_F(ZoomViewTest, WithoutDocumentTheViewIsEmptyAndCentred)
{
    TZoomView zoom(4, zpCross, 6, 2, 8);
    // With no image to centre on, the position is the middle of the 20 x 10 cut-out, (10, 5), and
    // the cursor (7, 7) has no effect. The levels -1 and 5 keep a display range even though all
    // values are zero.
    zoom.Refresh(nullptr, 7, 7, 80, 40 + kStatus);
    EXPECT_EQ(zoom.Cut.Maximum, 0.0f);
    EXPECT_EQ(zoom.Cut.BlackLevel(), -1.0f);
    EXPECT_EQ(zoom.Cut.WhiteLevel(), 5.0f);
    EXPECT_EQ(zoom.PosX, 10);
    EXPECT_EQ(zoom.PosY, 5);
    EXPECT_EQ(zoom.Readout, "0 : 0           B = 0  M = 0  D = 0");
}

TEST_F(ZoomViewTest, BusySkipsTheRefresh)
{
    TAstroDocument* doc = Coded(100, 80);
    TZoomView zoom(4, zpCross, 6, 2, 8);
    // Without this the first Refresh would go to the image centre, 50, and the check for 10 would
    // fail.
    zoom.TakeCentre = false;
    zoom.Refresh(doc, 10, 10, 80, 40 + kStatus);
    EXPECT_EQ(zoom.PosX, 10);
    // Busy makes Refresh return before it touches the position, so the cursor at 60 leaves no
    // trace.
    zoom.Busy = true;
    zoom.Refresh(doc, 60, 60, 80, 40 + kStatus);
    EXPECT_EQ(zoom.PosX, 10);
}

TEST_F(ZoomViewTest, PaintTopPutsTheBottomRowAboveTheStatus)
{
    TZoomView zoom(4, zpCross, 6, 2, 8);
    // Each top is a remainder of the height plus 1 minus the factor. At factor 4 one more pixel of
    // height moves it from 2 - 4 + 1 = -1 to 3 - 4 + 1 = 0, which keeps the picture tied to the
    // bottom edge while the top row may be partly hidden.
    const struct
    {
        int32_t zoom, height, top;
    } cases[] = {{4, 300, -1}, {4, 301, -4 + 3 + 1}, {8, 300, 2 - 8 + 1}, {2, 18, 0 - 2 + 1}};
    for (const auto& c : cases) {
        zoom.Zoom = c.zoom;
        EXPECT_EQ(zoom.PaintTop(c.height), c.top) << c.zoom << " " << c.height;
    }
}

TEST_F(ZoomViewTest, AreaReadoutAndVisualizationLevels)
{
    TAstroDocument* doc = Coded(100, 80);
    TZoomView zoom(4, zpDot, 6, 2, 8);
    zoom.TakeCentre = false;
    // 16 / 4 gives four columns, but 8 / 4 would give only two rows; the minimum of 4 makes the
    // area 4 x 4.
    zoom.Refresh(doc, 0, 0, 16, 8 + kStatus);
    // 4 x 4 pixels from 0: 0..3, 1000..1003, 2000..2003, 3000..3003.
    const double mean = (0 + 1000 + 2000 + 3000) / 4.0 + 1.5;
    // The reference repeats the copy and the background estimate outside the view, so the readout
    // is compared with values from the same image routines and not with fixed numbers.
    TAImage reference;
    doc->Image->CopyInfoTo(reference, false, false, false);
    reference.Resize(4, 4, false);
    doc->Image->CopyRegionTo(reference, 0, 0, false);
    reference.UpdateMinMax();
    reference.UpdateBackground();
    const TBWImage::TSumStdDev s = reference.SumAndStdDev();
    EXPECT_DOUBLE_EQ(s.Sum / 16, mean);
    EXPECT_EQ(zoom.Readout, ZoomAreaReadout(0, 3003, reference.Background, mean, s.StdDev));
    // The range is padded to 15 characters so that B keeps its column. A longer range, as in the
    // last case, pushes B to the right, and a number with more than seven significant digits
    // changes to the exponent form.
    EXPECT_EQ(ZoomAreaReadout(1, 9, 4, 5, 2.5), "1 : 9           B = 4  M = 5  D = 2.5");
    EXPECT_EQ(ZoomAreaReadout(0.5, 1234567, 4, 5, 2.5), "0.5 : 1234567   B = 4  M = 5  D = 2.5");
    EXPECT_EQ(ZoomAreaReadout(0.5, 12345678, 4, 5, 2.5), "0.5 : 1.234568E007 B = 4  M = 5  D = 2.5");

    zoom.Visualization = TZoomVisualization::MinMax;
    zoom.Refresh(doc, 0, 0, 16, 8 + kStatus);
    EXPECT_EQ(zoom.Cut.BlackLevel(), 0.0f);
    EXPECT_EQ(zoom.Cut.WhiteLevel(), 3003.0f);
    zoom.Visualization = TZoomVisualization::GaussEqualized50;
    zoom.Refresh(doc, 0, 0, 16, 8 + kStatus);
    EXPECT_EQ(zoom.Cut.CurveKind(), 1004);
    zoom.Visualization = TZoomVisualization::UserDefined;
    zoom.UserMode = 1;
    zoom.UserLow = 10;
    zoom.UserHigh = 20;
    zoom.UserKind = 2;
    zoom.Refresh(doc, 0, 0, 16, 8 + kStatus);
    // The user's levels replace the measured range, although the pixels run from 0 to 3003.
    EXPECT_EQ(zoom.Cut.BlackLevel(), 10.0f);
    EXPECT_EQ(zoom.Cut.WhiteLevel(), 20.0f);
    EXPECT_EQ(zoom.Cut.CurveKind(), 2);
}

// The area's background is estimated once per area and pixels: display
// changes reuse it; a new area, changed pixels (told or not) or a told
// change estimate it again, and the readout always matches the pixels.
TEST_F(ZoomViewTest, AreaBackgroundIsEstimatedAgainOnlyForNewAreasOrPixels)
{
    TAstroDocument* doc = Coded(100, 80);
    TZoomView zoom(4, zpCross, 6, 2, 8);
    zoom.TakeCentre = false;
    // Only x varies. The cut-out is 16 x 16, so x = 50 starts at column 43 and x = 51 at column
    // 44: a new area that overlaps the old one almost entirely.
    const auto refresh = [&](int32_t x) { zoom.Refresh(doc, x, 40, 64, 64 + kStatus); };
    // This reads the corner and size last set in the view, so it is valid only after the refresh
    // it is compared with.
    const auto background = [&] {
        TAImage reference;
        doc->Image->CopyInfoTo(reference, false, false, false);
        reference.Resize(zoom.CutWidth, zoom.CutHeight, false);
        doc->Image->CopyRegionTo(reference, zoom.CutLeft, zoom.CutBottom, false);
        reference.UpdateBackground();
        return reference.Background;
    };
    refresh(50);
    EXPECT_EQ(zoom.BackgroundEstimates(), 1);
    // Range, pointer and visualization all change here, yet none of them touches the pixels the
    // estimate depends on, so the count has to stay at 1.
    doc->SetDisplayRange(10, 20000, 2);
    zoom.PointerKind = zpDot;
    zoom.Visualization = TZoomVisualization::MinMax;
    refresh(50);
    EXPECT_EQ(zoom.BackgroundEstimates(), 1);
    refresh(51);
    EXPECT_EQ(zoom.BackgroundEstimates(), 2);
    EXPECT_EQ(zoom.Cut.Background, background());

    // A pixel of the area changed behind the window's back.
    doc->Image->Main->Data[static_cast<size_t>(zoom.CutBottom) * 100 + zoom.CutLeft] += 50000;
    // ImageChanged has not been called, so the view must find the altered pixel by itself.
    refresh(51);
    EXPECT_EQ(zoom.BackgroundEstimates(), 3);
    EXPECT_EQ(zoom.Cut.Background, background());
    // The pixels are the same as at the last refresh; being told of a change is enough to force a
    // fourth estimate.
    zoom.ImageChanged();
    refresh(51);
    EXPECT_EQ(zoom.BackgroundEstimates(), 4);
    EXPECT_NE(zoom.Readout.find("B = " + vcl::Format("%.6g", {double{background()}}) + " "),
              std::string::npos);
}

TEST_F(ZoomViewTest, StarReadoutRoundsUnlessRealValued)
{
    // Rounding goes to the nearest even number at a half, so 5678.5 is shown as 5678. The Mag part
    // appears only when the second argument is true, and it keeps its decimals even while the
    // other values are rounded.
    EXPECT_EQ(ZoomStarReadout(1234.4, false, 0, 5678.5, 12.26, false), "V = 1234   S = 5678  B = 12");
    EXPECT_EQ(ZoomStarReadout(1234.4, false, 0, 5678.5, 12.26, true), "V = 1234.4   S = 5678.5  B = 12.26");
    EXPECT_EQ(ZoomStarReadout(1000, true, 12.3456, 2000, 10, false),
              "V = 1000  Mag = 12.346   S = 2000  B = 10");
}

TEST_F(ZoomViewTest, CircleReadoutIsTheApertureMeasurementInPlace)
{
    for (const bool real : {false, true}) {
        SCOPED_TRACE(real);
        TAstroDocument* doc = StarField(30, 33, 5000, real);
        TZoomView zoom(4, zpCircle, 8, 2, 8);
        zoom.FixedBackground = 100;
        zoom.TakeCentre = false;
        zoom.Refresh(doc, 31, 33, 80, 80 + kStatus);
        TStarItem star;
        // The star is measured with the view's aperture of 8 and its fixed background of 100, one
        // column beside the true centre. If the view recentred first, its sums would differ from
        // these.
        star.Init(31, 33, 8, 1, 0, 100);
        doc->Image->CalcStar(star, false, GlobalOptions.Stars.IterativeBkg, false, false,
                             GlobalOptions.NoiseVariance(), GlobalOptions.Stars.SNGain);
        // Guards against a match between two empty measurements.
        ASSERT_GT(star.Flux, 1000);
        const auto shown = [real](double v) { return real ? v : std::nearbyint(v); };
        EXPECT_EQ(zoom.Readout,
                  vcl::Format("V = %.6g   S = %.6g  B = %.6g",
                              {shown(star.Flux), shown(star.GrossSum), shown(star.Background)}));
        // Measured where the pointer is, without recentring.
        EXPECT_EQ(zoom.PosX, 31);
        EXPECT_EQ(zoom.CentroidX, static_cast<int32_t>(std::nearbyint(star.Xc)));
        EXPECT_EQ(zoom.CentroidY, static_cast<int32_t>(std::nearbyint(star.Yc)));
        EXPECT_NEAR(star.Xc, 30, 1);
    }
}

TEST_F(ZoomViewTest, AnnulusReadoutTakesTheBackgroundFromTheRing)
{
    TAstroDocument* doc = StarField(30, 30, 5000);
    TZoomView zoom(4, zpAnnulus, 8, 2, 6);
    zoom.TakeCentre = false;
    zoom.Refresh(doc, 30, 30, 80, 80 + kStatus);
    TStarItem star;
    // With kStarNotGiven there is no fixed background, so CalcStar has to take it from the ring
    // given by gap 2 and width 6.
    star.Init(30, 30, 8, 2, 6, kStarNotGiven);
    doc->Image->CalcStar(star, true, GlobalOptions.Stars.IterativeBkg, false, false,
                         GlobalOptions.NoiseVariance(), GlobalOptions.Stars.SNGain);
    // The expected 102 is the base of 100 plus the mean ripple of 2.
    EXPECT_NEAR(star.Background, 102, 1.5);
    EXPECT_EQ(zoom.Readout, vcl::Format("V = %.6g   S = %.6g  B = %.6g",
                                        {std::nearbyint(star.Flux), std::nearbyint(star.GrossSum),
                                         std::nearbyint(star.Background)}));
}

// Pixel probes of the cursor shapes, the cell's lower-left corner at
// (40, 40) of a 96 x 96 view.
TEST(ZoomCursorTest, ShapesAtZoom2To16)
{
    constexpr int32_t x0 = 40, y0 = 40;
    // Most drawn probes are paired with a clear neighbour, so a shape that is one pixel too wide,
    // too short or shifted fails as surely as a missing one.
    const struct
    {
        int32_t pointer, zoom, x, y;
        bool set;
    } probes[] = {
        // Cross at 2: t 2, c 2; columns x0 + 1 - 0 - 1 = 40, 41.
        {zpCross, 2, 40, y0 + 2 + 2 + 1, true},
        {zpCross, 2, 41, y0 + 3 * 2 + 10, true},
        {zpCross, 2, 41, y0 + 3 * 2 + 11, false},
        {zpCross, 2, 40, y0 - 2, true},
        {zpCross, 2, 40, y0 - 1, false},
        {zpCross, 2, x0 + 2 + 2, 41, true},
        {zpCross, 2, x0 - 2 - 1, 41, true},
        {zpCross, 2, x0 - 2, 41, false},
        {zpCross, 2, 40, 40, false},
        {zpCross, 2, 41, 41, false},
        // Cross at 4: t 4, c 3; columns 40..43, rows 41..44.
        {zpCross, 4, 43, y0 + 8, true},
        {zpCross, 4, 44, y0 + 8, false},
        {zpCross, 4, 40, y0 + 7, false},
        {zpCross, 4, x0 + 7, 44, true},
        {zpCross, 4, x0 + 7, 45, false},
        {zpCross, 4, x0 - 4, 41, true},
        {zpCross, 4, x0 - 3, 41, false},
        {zpCross, 4, 42, 42, false},
        // Dot below 8: the whole cell, nothing else.
        {zpDot, 4, 40, 40, true},
        {zpDot, 4, 43, 43, true},
        {zpDot, 4, 44, 43, false},
        {zpDot, 4, 39, 40, false},
        // Dot at 8: f 1, a frame of two pixels from -1 to 1 and 7 to 9.
        {zpDot, 8, 39, 39, true},
        {zpDot, 8, 41, 44, true},
        {zpDot, 8, 42, 44, false},
        {zpDot, 8, 47, 44, true},
        {zpDot, 8, 49, 49, true},
        {zpDot, 8, 50, 44, false},
        // Dot at 16: f 2.
        {zpDot, 16, 42, 50, true},
        {zpDot, 16, 43, 50, false},
        {zpDot, 16, 54, 50, true},
        {zpDot, 16, 53, 50, false},
        {zpDot, 16, 50, 57, true},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(std::to_string(p.pointer) + " zoom " + std::to_string(p.zoom) + " at " +
                     std::to_string(p.x) + "," + std::to_string(p.y));
        // Each probe draws into a fresh, cleared view, so nothing from an earlier shape can be
        // found.
        TImg32 view(false);
        view.SetSize(96, 96);
        view.Fill(0);
        DrawZoomCursor(view, p.pointer, p.zoom, x0, y0, 6, 2, 8);
        EXPECT_EQ(view.GetPixel(p.x, p.y) == kZoomCursorColor, p.set);
    }
}

TEST(ZoomCursorTest, RingsCoverTheGapAndTheBackgroundRing)
{
    // Zoom 4, aperture 6, gap 2: outer radius 6 * 4 / 2 + 8 = 20, width 8,
    // centred at (42, 42); the annulus adds radius (4 + 6 + 8) * 2 + 4 = 40.
    const auto drawn = [](int32_t pointer, int32_t x, int32_t y) {
        TImg32 view(false);
        view.SetSize(128, 128);
        view.Fill(0);
        DrawZoomCursor(view, pointer, 4, 40, 40, 6, 2, 4);
        return view.GetPixel(x, y) != 0;
    };
    // The circle's band covers radii 12 to 20: 16 lies in it, 8 is in the open aperture and 38 is
    // outside. Only the annulus, with its outer radius of 40, reaches 38.
    EXPECT_TRUE(drawn(zpCircle, 42 + 16, 42));
    EXPECT_FALSE(drawn(zpCircle, 42 + 8, 42));
    EXPECT_FALSE(drawn(zpCircle, 42, 42));
    EXPECT_FALSE(drawn(zpCircle, 42 + 38, 42));
    EXPECT_TRUE(drawn(zpAnnulus, 42 + 38, 42));
    EXPECT_TRUE(drawn(zpAnnulus, 42 + 16, 42));
    EXPECT_FALSE(drawn(zpNone, 42 + 16, 42));
}

TEST_F(ZoomViewTest, EnterWithTheCrossTogglesAStar)
{
    TAstroDocument* doc = StarField(30, 30, 5000);
    doc->AddStarAt(30, 30);
    ASSERT_EQ(doc->Stars.Count(), 1);
    TZoomView zoom(4, zpCross, 6, 2, 8);
    zoom.TakeCentre = false;
    // The pointer is one pixel off the star in both directions, so removal has to find a star near
    // the pointer and not just exactly under it.
    zoom.Refresh(doc, 31, 29, 80, 80 + kStatus);
    EXPECT_EQ(zoom.HandleKey(doc, vcl::VK_RETURN, {}), TZoomView::krHandled);
    EXPECT_EQ(doc->Stars.Count(), 0);
    EXPECT_EQ(zoom.HandleKey(doc, vcl::VK_RETURN, {}), TZoomView::krHandled);
    EXPECT_EQ(doc->Stars.Count(), 1);
    // A Busy left set by the key would make every later Refresh do nothing.
    EXPECT_FALSE(zoom.Busy);
    EXPECT_TRUE(CallLog().back().ends_with(".ShowCursorInfo(31,29,0,0)")) << CallLog().back();
}

TEST_F(ZoomViewTest, EndSetsTheCircleBackgroundOnly)
{
    TAstroDocument* doc = StarField(30, 30, 5000);
    TZoomView zoom(4, zpDot, 6, 2, 8);
    zoom.TakeCentre = false;
    zoom.Refresh(doc, 30, 30, 80, 80 + kStatus);
    EXPECT_EQ(zoom.HandleKey(doc, vcl::VK_END, {}), TZoomView::krHandled);
    EXPECT_EQ(zoom.FixedBackground, 0.0f);
    // Keys without a function still report the cursor.
    EXPECT_TRUE(CallLog().back().ends_with(".ShowCursorInfo(30,30,0,0)")) << CallLog().back();

    zoom.PointerKind = zpCircle;
    // B does the same work as End. With the circle it stores a new background, which changes the
    // readout, hence krRefresh instead of krHandled.
    EXPECT_EQ(zoom.HandleKey(doc, 'B', {}), TZoomView::krRefresh);
    double background = 0, spread = 0;
    RingBackground(*doc->Image, 30, 30, 6, 2, 0, GlobalOptions.Stars.IterativeBkg, background, spread);
    // The stored background is rounded to one decimal, so 101.96 would become 102.0.
    EXPECT_FLOAT_EQ(zoom.FixedBackground, static_cast<float>(std::nearbyint(background * 10) / 10));
    EXPECT_GT(zoom.FixedBackground, 100.0f);
}

TEST_F(ZoomViewTest, ArrowsStepThePointerAndOtherKeysReportThemselves)
{
    TAstroDocument* doc = Coded(100, 80);
    TZoomView zoom(4, zpCross, 6, 2, 8);
    zoom.Refresh(doc, 0, 0, 80, 40 + kStatus);
    const struct
    {
        int32_t key;
        vcl::TShiftState shift;
        int32_t dx, dy;
    } cases[] = {{vcl::VK_LEFT, {}, -1, 0},
                 {vcl::VK_RIGHT, {vcl::ssShift}, 4, 0},
                 {vcl::VK_UP, {}, 0, 1},
                 {vcl::VK_DOWN, {vcl::ssShift}, 0, -4}};
    // The moves add up from the centre (50, 40), so the position is read again before each key.
    // Shift makes a step of 4 instead of 1, and Up raises y because rows count from the bottom.
    for (const auto& c : cases) {
        const int32_t x = zoom.PosX, y = zoom.PosY;
        EXPECT_EQ(zoom.HandleKey(doc, c.key, c.shift), TZoomView::krRefresh);
        EXPECT_EQ(zoom.PosX, x + c.dx);
        EXPECT_EQ(zoom.PosY, y + c.dy);
    }
    EXPECT_EQ(zoom.HandleKey(doc, vcl::VK_APPS, {}), TZoomView::krPopup);
    EXPECT_EQ(zoom.HandleKey(doc, vcl::VK_ESCAPE, {}), TZoomView::krRollUp);
    EXPECT_EQ(zoom.HandleKey(doc, 'C', {vcl::ssShift}), TZoomView::krCopyCut);
    EXPECT_EQ(zoom.HandleKey(nullptr, vcl::VK_LEFT, {}), TZoomView::krNone);
    // The plus key moves one entry up the zoom table, from 4 to 6, and changes Zoom itself;
    // krZoomed tells the caller so.
    EXPECT_EQ(zoom.HandleKey(doc, vcl::VK_ADD, {}), TZoomView::krZoomed);
    EXPECT_EQ(zoom.Zoom, 6);
}

} // namespace ov::test::zoom_view
