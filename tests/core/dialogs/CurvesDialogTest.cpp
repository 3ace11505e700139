// The colour curves dialog without its window: the view and levels of each
// channel, the bars that follow the user, the drag gestures on a panel and
// the previews that render only the display.

#include "base/display/TAVisu.h"
#include "base/image/TAImage.h"
#include "core/app/CommandTestSupport.h"
#include "core/documents/FakeWindows.h"
#include "dialogs/CurvesEngine.h"
#include "imagefiles/OpenImageFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace ov::test {
namespace curves_dialog_test {

// Bars as values; a bar's handler runs when its position changes, focused
// when the user moves it.
class TFakeCurvesWindow : public ICurvesWindow
{
public:
    // Set by the fixture's SetUp. It must be there before any bar moves, because SetBarPosition
    // calls through it.
    TCurvesEngine* Engine = nullptr;
    // [channel][0 white, 1 black]
    std::array<std::array<int32_t, 2>, 3> Bars{};
    // -1 means no bar has the focus. Nothing takes the focus back after a Drag, so it stays on
    // that bar until the next one.
    int32_t Focused = -1;
    bool FocusedWhite = false;
    bool CompareVisible = false;
    bool PreviousVisible = false;
    int32_t Paints = 0;

    // The user drags a bar.
    void Drag(int32_t channel, bool white, int32_t position)
    {
        // The focus has to be set before the position, since SetBarPosition works out the focused
        // flag while it calls the handler.
        Focused = channel;
        FocusedWhite = white;
        SetBarPosition(channel, white, position);
    }

    int32_t BarPosition(int32_t channel, bool white) override
    {
        return Bars[static_cast<size_t>(channel)][white ? 0 : 1];
    }
    void SetBarPosition(int32_t channel, bool white, int32_t position) override
    {
        int32_t& bar = Bars[static_cast<size_t>(channel)][white ? 0 : 1];
        // Setting a bar to the position it already has runs no handler. This also ends the
        // recursion when the engine sets bars from inside TrackChanged.
        if (bar == position) return;
        bar = position;
        // The flag is true only for the bar the user holds. After Drag(0, false, 950) the black
        // bar reports true, while the white bar that the engine pushes along reports false.
        Engine->TrackChanged(channel, white, Focused == channel && FocusedWhite == white, true);
    }
    void PaintChannel(int32_t, const THistogram&, const TChannelOverlay&) override { ++Paints; }
    void ShowCompareButton(bool visible) override { CompareVisible = visible; }
    void ShowPreviousButton(bool visible) override { PreviousVisible = visible; }
    void ShowHandCursor(int32_t, bool) override {}
    void EndAsCancel() override {}
};

class CurvesDialog : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Window and engine need each other: the engine takes the window in its constructor, so
        // the way back can only be filled in afterwards.
        window.Engine = &engine;
    }

    // A colour ramp 0 .. 1190 shown from 100 to 900; the window's display
    // bitmap of the image's size.
    TAstroDocument* OpenColour(bool real = false)
    {
        TAstroDocument* document = Open(40, 30);
        TAImage& image = *document->Image;
        // The red and blue planes are written below, so the image must be a colour one first.
        EXPECT_TRUE(image.SetColor(true));
        image.FloatData = real;
        // With 40 x 30 = 1200 pixels, Main rises from 0 to 1199, Red restarts at 0 after every 500
        // pixels and Blue falls from 1199 to 0, so the three channels have different histograms.
        for (int32_t i = 0; i < image.Main->Count; ++i) {
            image.Main->Data[i] = static_cast<float>(i);
            image.Red->Data[i] = static_cast<float>(i % 500);
            image.Blue->Data[i] = static_cast<float>(1199 - i);
        }
        document->SetDisplayRange(100.0F, 900.0F, 0);
        SizeDisplay(*document);
        return document;
    }
    static void SizeDisplay(TAstroDocument& document)
    {
        // Previews draw into this bitmap and the tests read it back, so it must match the image's
        // size. Call this again after anything that resizes the image.
        static_cast<TFakeMainChild*>(document.View)->Display.SetSize(document.Width(), document.Height());
    }
    void Show(TAstroDocument* document, int32_t width = 200, int32_t height = 120)
    {
        // The document is bound before the form is shown. A second Show reopens the same engine,
        // which is how a test sees what an earlier OK left behind.
        engine.Bind(document);
        engine.FormShow(width, height, 13);
    }

    // Must stay declared before the engine, which takes a reference to it; members are constructed
    // in the order of declaration.
    TFakeCurvesWindow window;
    TCurvesEngine engine{window};
};

TEST_F(CurvesDialog, OpeningPutsTheLevelsAtAnEighthFromEachEnd)
{
    TAstroDocument* document = OpenColour();
    Show(document);
    for (int32_t c = 0; c < 3; ++c) {
        const THistogram& h = engine.Channel(c);
        EXPECT_EQ(h.Black, 100.0);
        EXPECT_EQ(h.White, 900.0);
        // The range of 800 fills six eighths of the axis: an eighth is 800 / 6 = 133.33, the span
        // 1066.67 and the low end 100 - 133.33 = -33.33. On bars of 1000 positions black then
        // stands at 125 and white at 875.
        EXPECT_DOUBLE_EQ(h.AxisSpan, 8.0 * 800.0 / 6.0);
        EXPECT_DOUBLE_EQ(h.AxisLow, 100.0 - 800.0 / 6.0);
        EXPECT_EQ(window.Bars[static_cast<size_t>(c)], (std::array<int32_t, 2>{875, 125}));
    }
    // Setting the bars at opening changed no level.
    EXPECT_FALSE(window.CompareVisible);
    // The tables do not lie in channel order: channel 0 starts at 4096 and channel 1 at 0.
    EXPECT_EQ(engine.Channel(0).TableOffset, 4096);
    EXPECT_EQ(engine.Channel(1).TableOffset, 0);

    // An empty range opens as if it were 1 wide, giving a span of 8 / 6 and a low end of 50 - 1 /
    // 6 instead of an axis without length.
    document->SetDisplayRange(50.0F, 50.0F, 0);
    Show(document);
    EXPECT_DOUBLE_EQ(engine.Channel(2).AxisSpan, 8.0 / 6.0);
    EXPECT_DOUBLE_EQ(engine.Channel(2).AxisLow, 50.0 - 1.0 / 6.0);
}

TEST_F(CurvesDialog, TheUsersCurveOpensWithTheCustomKind)
{
    TAstroDocument* document = OpenColour();
    TAVisu& visu = document->Image->Visu;
    // The kind and the curve are both set before Show, because the dialog takes them over when it
    // opens. All three channels then start from this one curve.
    visu.CurveKind = TAVisu::kCurveCustom;
    CurveFromText(visu.Curve, "200100800900000000000000");
    Show(document);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_EQ(CurveToText(engine.Channel(c).Curve), "200100800900000000000000");
}

TEST_F(CurvesDialog, BarsCrossingAndWheelStepsKeepBlackBelowWhite)
{
    // Real data keeps the levels unrounded, so they can be compared with the bar formula directly.
    TAstroDocument* document = OpenColour(true);
    Show(document);
    const double span = engine.Channel(0).AxisSpan;
    const double low = engine.Channel(0).AxisLow;
    // A black bar dragged past white pushes white along.
    window.Drag(0, false, 950);
    EXPECT_EQ(window.Bars[0][0], 950);
    // Position 950 gives 950 * 1066.67 / 1000 - 33.33 = 980, above the old white of 900, so white
    // has to follow to 980.
    EXPECT_DOUBLE_EQ(engine.Channel(0).Black, 950 * span / 1000 + low);
    EXPECT_DOUBLE_EQ(engine.Channel(0).White, engine.Channel(0).Black);
    // A white bar dragged below black pulls black down.
    window.Drag(1, true, 100);
    // Position 100 is the level 73.33, under the black level of 100, so the black bar comes down
    // from 125 to 100.
    EXPECT_EQ(window.Bars[1][1], 100);
    EXPECT_TRUE(window.CompareVisible);

    // Sixty notches each way, with the flags varied, move the bars a long way. The check below
    // asks only for their order, not for where they end.
    for (int32_t i = 0; i < 60; ++i)
        engine.Wheel(-120, false, false);
    for (int32_t i = 0; i < 60; ++i)
        engine.Wheel(120, i % 2 == 0, true);
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_LE(window.Bars[static_cast<size_t>(c)][1], window.Bars[static_cast<size_t>(c)][0]);
        EXPECT_LE(engine.Channel(c).Black, engine.Channel(c).White);
    }
}

TEST_F(CurvesDialog, PreviewsRoundIntegerLevelsOnly)
{
    for (const bool real : {false, true}) {
        SCOPED_TRACE(real ? "real" : "integer");
        TAstroDocument* document = OpenColour(real);
        Show(document, 211, 120);
        window.Drag(2, true, 777);
        const double white = engine.Channel(2).White;
        // The exact level is 777 * 1066.67 / 1000 - 33.33 = 795.4667. A real image keeps it, while
        // an integer image rounds it to a tenth, 795.5.
        const double exact = 777 * engine.Channel(2).AxisSpan / 1000 + engine.Channel(2).AxisLow;
        if (real)
            EXPECT_DOUBLE_EQ(white, exact);
        else
            EXPECT_DOUBLE_EQ(white, std::nearbyint(exact * 10.0) / 10.0);
    }
}

TEST_F(CurvesDialog, DragsPanZoomWithinLimitsAndMoveThePoints)
{
    TAstroDocument* document = OpenColour(true);
    for (int32_t i = 0; i < document->Image->Main->Count; ++i)
        document->Image->Main->Data[i] = static_cast<float>(i % 100) / 100.0F;
    document->SetDisplayRange(0.0F, 1.0F, 0);
    Show(document, 200, 120);
    // Pan: the view and the levels move together.
    const THistogram& g = engine.Channel(1);
    // Copied as values, since g refers to the engine's own histogram and changes during the drag.
    const double low0 = g.AxisLow, black0 = g.Black;
    engine.MouseDown(1, 20, 100);
    engine.MouseMove(1, 21, 100);
    // One pixel is too little to tell a pan from a zoom, so the direction stays open.
    EXPECT_EQ(engine.DragMode(), TAxisDrag::Undecided);
    engine.MouseMove(1, 70, 100);
    EXPECT_EQ(engine.DragMode(), TAxisDrag::Horizontal);
    // The distance counts from the press, 70 - 20 = 50 pixels, including the undecided one. That
    // is a quarter of the 200 pixel panel, so the low end and black both fall by a quarter of the
    // span.
    EXPECT_DOUBLE_EQ(g.AxisLow, low0 - 50.0 / 200.0 * g.AxisSpan);
    EXPECT_DOUBLE_EQ(g.Black, black0 - 50.0 / 200.0 * g.AxisSpan);
    engine.MouseUp(1);

    // Zoom in as far as it goes: never below 64, nor above 3e14.
    engine.MouseDown(1, 20, 100);
    engine.MouseMove(1, 20, 1000);
    EXPECT_EQ(engine.DragMode(), TAxisDrag::Vertical);
    EXPECT_EQ(g.AxisSpan, 64.0);
    // Still the same press: the pointer goes from far below it to far above it, and the span from
    // one limit to the other.
    engine.MouseMove(1, 20, -100000);
    EXPECT_EQ(g.AxisSpan, 3e14);
    engine.MouseUp(1);

    // A press on a handle drags that point.
    Show(document, 200, 120);
    const THistogram& r = engine.Channel(0);
    ASSERT_EQ(r.Curve.Count, 1);
    const float x0 = r.Curve.X[0];
    // One pixel beside the handle in both directions, as a press need not hit its exact centre.
    engine.MouseDown(0, r.HandleX[0] + 1, r.HandleY[0] - 1);
    // The mode of a point drag is 10 plus the point's index.
    EXPECT_EQ(engine.DragMode(), 10);
    // The press was at +1, so this is a drag of 20 pixels, or 20 / 200 = 0.1 of the panel width.
    engine.MouseMove(0, r.HandleX[0] + 21, r.HandleY[0] - 1);
    // Points keep to multiples of 1/999.
    EXPECT_NEAR(r.Curve.X[0], x0 + 20.0F / 200.0F, 1.0 / 999.0);
}

TEST_F(CurvesDialog, TheLaterOfTwoCloseHandlesIsPicked)
{
    TAstroDocument* document = OpenColour();
    Show(document);
    // A press on the add button gives the curve its second point; the release ends that press
    // before the drags begin.
    engine.MouseDown(0, engine.ButtonX(), engine.AddButtonY());
    engine.MouseUp(0);
    const THistogram& r = engine.Channel(0);
    ASSERT_EQ(r.Curve.Count, 2);
    // Drag point 1 towards point 0 (a pixel of drag moves a handle less
    // than a pixel, the curve spanning part of the panel).
    for (int32_t step = 0; step < 8 && std::abs(r.HandleX[1] - r.HandleX[0]) > 2; ++step) {
        engine.MouseDown(0, r.HandleX[1], r.HandleY[1]);
        ASSERT_EQ(engine.DragMode(), 11);
        // Aims two pixels right of point 0. The curve covers six eighths of the panel, so the
        // pointer must go 4 / 3 of the way: with handles at 160 and 100, (102 - 160) * 4 / 3 moves
        // it 77 pixels left and the handle about 58.
        engine.MouseMove(0, r.HandleX[1] + (r.HandleX[0] + 2 - r.HandleX[1]) * 4 / 3,
                         r.HandleY[1] + (r.HandleY[0] - r.HandleY[1]));
        engine.MouseUp(0);
    }
    // Both handles must be near the midpoint pressed below, or the press would not have to choose
    // between them.
    ASSERT_LT(std::abs(r.HandleX[1] - r.HandleX[0]), 5);
    ASSERT_LT(std::abs(r.HandleY[1] - r.HandleY[0]), 5);
    engine.MouseDown(0, (r.HandleX[0] + r.HandleX[1]) / 2, (r.HandleY[0] + r.HandleY[1]) / 2);
    EXPECT_EQ(engine.DragMode(), 11);
}

TEST_F(CurvesDialog, PreviousValuesComeAfterTheFirstOkAndRestoreCurvesOnly)
{
    TAstroDocument* document = OpenColour();
    Show(document);
    EXPECT_FALSE(engine.Previous().has_value());
    // Before the first OK there is nothing to go back to, and the click must not count as a
    // change.
    engine.ButPreviousClick();
    EXPECT_FALSE(window.CompareVisible);
    engine.MouseDown(2, engine.ButtonX(), engine.AddButtonY());
    // Kept as text, because the curve itself changes when the dialog opens again.
    const std::string kept = CurveToText(engine.Channel(2).Curve);
    engine.ButOKClick();
    EXPECT_TRUE(window.PreviousVisible);
    engine.FormClose();

    Show(document);
    window.Drag(2, true, 600);
    // Taken after the drag, so the last check shows that going back leaves the levels where the
    // user put them.
    const double white = engine.Channel(2).White;
    // The reopened dialog starts with a different curve; otherwise the equality after the click
    // would prove nothing.
    EXPECT_NE(CurveToText(engine.Channel(2).Curve), kept);
    engine.ButPreviousClick();
    EXPECT_EQ(CurveToText(engine.Channel(2).Curve), kept);
    EXPECT_EQ(engine.Channel(2).White, white);
}

TEST_F(CurvesDialog, AMaskedPreviewChangesOnlySelectedPixels)
{
    TAstroDocument* document = OpenColour();
    TAImage& image = *document->Image;
    image.Mask.Allocate();
    // Starts with nothing selected; the loop then selects ten pixels of row 5.
    image.Mask.Fill(0);
    for (int32_t x = 0; x < 10; ++x)
        image.Mask.SetValue(x, 5, TAMask::kFull);
    Show(document);
    vcl::TBitmap shown(image.Width(), image.Height(), vcl::TPixelFormat::pf32bit);
    // The picture before the edit, drawn with the opening range, serves as the reference for
    // finding changed pixels.
    image.DrawBitmap32(shown);
    // Brings white of channel 0 down from 900 to 500, enough to alter the picture.
    window.Drag(0, true, 500);
    const vcl::TBitmap& display = static_cast<TFakeMainChild*>(document->View)->Display;
    int32_t changed = 0;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            // Both bitmaps are read from the bottom, so y is the same row as in the mask. A pixel
            // is 32 bits and compares as one number.
            const uint32_t a = reinterpret_cast<const uint32_t*>(display.RowFromBottom(y))[x];
            const uint32_t b = reinterpret_cast<const uint32_t*>(shown.RowFromBottom(y))[x];
            if (a == b) continue;
            ++changed;
            EXPECT_TRUE(image.Mask.IsSelected(x, y)) << x << "," << y;
        }
    // A preview that drew nothing would pass the loop without this.
    EXPECT_GT(changed, 0);
}

TEST_F(CurvesDialog, DisplayOfAPhotographIsTheRenderingOfItsTables)
{
    TAstroDocument* document = Open(4, 4);
    ASSERT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/png/astronaut.png", *document->Image), "");
    document->SetDisplayRange(0.0F, 255.0F, 0);
    // Has to follow the load, since the document takes its size from the photograph.
    SizeDisplay(*document);
    Show(document);
    // With the range 0 to 255 the span is 340 and the low end -42.5, so 700 sets this white to
    // 195.5 and 300 below sets black of channel 2 to 59.5. Together with the point added to
    // channel 1, each channel differs from the others.
    window.Drag(0, true, 700);
    window.Drag(2, false, 300);
    engine.MouseDown(1, engine.ButtonX(), engine.AddButtonY());
    vcl::TBitmap expected(document->Width(), document->Height(), vcl::TPixelFormat::pf32bit);
    const THistogram& r = engine.Channel(0);
    const THistogram& g = engine.Channel(1);
    const THistogram& b = engine.Channel(2);
    // Uses the engine's own tables and levels, so this checks that the display is up to date with
    // them, not that the tables are right.
    document->Image->RenderColorRows(expected, engine.ByteTables(), static_cast<float>(r.Black),
                                     static_cast<float>(r.White), static_cast<float>(g.Black),
                                     static_cast<float>(g.White), static_cast<float>(b.Black),
                                     static_cast<float>(b.White));
    const vcl::TBitmap& display = static_cast<TFakeMainChild*>(document->View)->Display;
    for (int32_t y = 0; y < expected.Height(); ++y)
        ASSERT_EQ(
            std::memcmp(expected.ScanLine(y), display.ScanLine(y), static_cast<size_t>(expected.Width()) * 4),
            0)
            << y;
}

// Every step of a curve point's drag shows the rendering of the new tables;
// pixels changed between two drags show in the next one.
TEST_F(CurvesDialog, DragStepsOfAPointShowTheRenderingOfTheirTables)
{
    TAstroDocument* document = OpenColour();
    TAImage& image = *document->Image;
    Show(document);
    const vcl::TBitmap& display = static_cast<TFakeMainChild*>(document->View)->Display;
    // Reads the tables and levels anew at each call. A failing ASSERT leaves only this lambda, so
    // the drag goes on.
    const auto expectRendering = [&](int32_t step) {
        vcl::TBitmap expected(image.Width(), image.Height(), vcl::TPixelFormat::pf32bit);
        const THistogram& r = engine.Channel(0);
        const THistogram& g = engine.Channel(1);
        const THistogram& b = engine.Channel(2);
        image.RenderColorRows(expected, engine.ByteTables(), static_cast<float>(r.Black),
                              static_cast<float>(r.White), static_cast<float>(g.Black),
                              static_cast<float>(g.White), static_cast<float>(b.Black),
                              static_cast<float>(b.White));
        for (int32_t y = 0; y < expected.Height(); ++y)
            ASSERT_EQ(std::memcmp(expected.ScanLine(y), display.ScanLine(y),
                                  static_cast<size_t>(expected.Width()) * 4),
                      0)
                << "step " << step << " row " << y;
    };
    const THistogram& c = engine.Channel(1);
    for (int32_t drag = 0; drag < 2; ++drag) {
        // Copied before the press, because the handle moves with the drag while the steps are
        // measured from where it began.
        const int32_t x = c.HandleX[0], y = c.HandleY[0];
        engine.MouseDown(1, x, y);
        ASSERT_EQ(engine.DragMode(), 10);
        for (int32_t step = 1; step <= 3; ++step) {
            engine.MouseMove(1, x + 7 * step, y - 5 * step);
            expectRendering(step);
        }
        engine.MouseUp(1);
        // Mirrors every third pixel, 0 becoming 1190 and 1197 becoming -7, without telling the
        // engine. A rendering kept from the first drag would then fail in the second.
        for (int32_t i = 0; i < image.Main->Count; i += 3)
            image.Main->Data[i] = 1190.0F - image.Main->Data[i];
    }
}

} // namespace curves_dialog_test
} // namespace ov::test
