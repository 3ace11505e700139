/*
 * Drives the histogram stretch view against a shown document, from opening through sliders, drags,
 * typed values and the wheel to Apply, Ok and Cancel. The view writes levels and display mode into
 * the document, so most results are read back from there. Open takes the view range and the saved
 * kind from the document's current display; tests that need round numbers then set Range and Low
 * by hand. Apply rewrites the pixels step by step, after which Ok leaves a history item per step
 * and Cancel restores the state at opening.
 */
#include "tools/HistoStretchView.h"
#include "base/Sentinels.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "core/documents/DocumentTestSupport.h"
#include "platform/Clock.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ov::test::histo_stretch_view {

// A shown 16 x 8 image with a ramp 0..1270 (step 10) and levels Low..High.
class HistoStretchViewTest : public ShownDocumentTest
{
protected:
    void SetUp() override
    {
        ShownDocumentTest::SetUp();
        platform::SetClock(&clock);
        // This value is shared by all views and outlives them, so it is reset to keep one test's
        // Apply from reaching the next.
        THistoStretchView::LastNewRange() = 65535;
    }
    void TearDown() override
    {
        // The global clock pointer is cleared while the fixture's clock member still exists;
        // otherwise it would dangle after the test.
        platform::SetClock(nullptr);
        ShownDocumentTest::TearDown();
    }

    TAstroDocument* Ramp(float low, float high, int32_t type = 0)
    {
        TAstroDocument* doc = Shown(16, 8);
        TAImage& image = *doc->Image;
        for (int32_t i = 0; i < image.PixelCount(); ++i)
            image.Main->Data[i] = static_cast<float>(i * 10);
        // The pixels were written straight into Data, so the stored minimum and maximum have to be
        // brought up to date.
        image.UpdateMinMax();
        doc->SetDisplayRange(low, high, type);
        return doc;
    }

    // Returns a copy, so a snapshot keeps its values when the image changes later.
    static std::vector<float> Pixels(const TAImage& image)
    {
        return std::vector<float>(image.Main->Data, image.Main->Data + image.PixelCount());
    }

    // Time stands still at 1000 until a test advances it, which makes the hold time exact.
    platform::TManualClock clock{1000};
};

TEST_F(HistoStretchViewTest, OpeningViewFollowsTheDisplayLevels)
{
    TAstroDocument* doc = Ramp(100, 1000);
    // Set by hand so that the maximum, and not the ramp's 1270, limits the range.
    doc->Image->Maximum = 4000;
    THistoStretchView view(*doc);
    view.Open();
    // Twice the high level 1000, within the maximum of 4000. The low end 100 - 2000 / 8 is
    // negative and becomes 0, and 2000 fits in 11 bits.
    EXPECT_EQ(view.Range, 2000);
    EXPECT_EQ(view.Low, 0);
    EXPECT_EQ(view.BitLabel(), "11 BIT");

    // The image maximum bounds the range first, the lower bound wins after.
    doc->Image->Maximum = 1500;
    doc->SetDisplayRange(800, 1000, 3);
    view.Open();
    // 2000 is cut to the maximum 1500, and the low end lies an eighth of that below level 800, at
    // 612.5.
    EXPECT_EQ(view.Range, 1500);
    EXPECT_EQ(view.Low, 800 - 1500 / 8.0);
    EXPECT_EQ(view.TypeLabel(), "EXP");
    doc->Image->Maximum = 100;
    view.Open();
    // The maximum first cuts 2000 to 100, then the lower bound raises it to 255.
    EXPECT_EQ(view.Range, 255);
    EXPECT_EQ(view.BitLabel(), " 8 BIT");

    doc->Image->FloatData = true;
    doc->Image->Maximum = 0.3f;
    doc->SetDisplayRange(0, 0.2f, 1001);
    view.Open();
    // For float data the lower bound is 1: 0.4 is cut to 0.3 and then raised.
    EXPECT_EQ(view.Range, 1);
    EXPECT_EQ(view.BitLabel(), "  0..1");
    // Mode 1001 is an equalisation, which is not kept as the kind to return to, so 0 is saved.
    EXPECT_EQ(view.SavedKind, 0);
    EXPECT_EQ(view.TypeLabel(), "");
}

TEST_F(HistoStretchViewTest, NewRangeSpinWalksTheAllOnesValues)
{
    // A step multiplies or divides by four, and results next to a power of four are pulled to all
    // ones: 256 gives 1024 and becomes 1023. 252 gives plain 1008, and 16777216 comes down to
    // 4194304 unchanged. The ends are held: 3 / 4 rises to 1 and 4e9 stops at 2e9.
    const struct
    {
        double v;
        bool up;
        double next;
    } cases[] = {{255, true, 1023},
                 {1023, true, 4095},
                 {65535, true, 262143},
                 {65535, false, 16383},
                 {255, false, 63},
                 {63, true, 255},
                 {252, true, 1008},
                 {256, true, 1023},
                 {256, false, 63},
                 {16777216, false, 4194304},
                 {4194304, true, 16777215},
                 {1000, true, 4000},
                 {3, false, 1},
                 {1e9, true, 2e9}};
    for (const auto& c : cases)
        EXPECT_EQ(THistoStretchView::StepNewRange(c.v, c.up), c.next) << c.v << c.up;
}

TEST_F(HistoStretchViewTest, SlidersMapTheViewAndPushEachOther)
{
    TAstroDocument* doc = Ramp(200, 600);
    THistoStretchView view(*doc);
    view.Open();
    // A fixed view makes the slider scale easy to follow: 20000 positions cover 1000 units, so
    // level 200 is position 4000 and level 600 is 12000.
    view.Range = 1000;
    view.Low = 0;
    int32_t minPos = 0, maxPos = 0;
    view.SliderPositions(minPos, maxPos);
    EXPECT_EQ(minPos, 4000);
    EXPECT_EQ(maxPos, 12000);

    // The black slider moves; the white level stays.
    minPos = 5000;
    // false says that the black slider moved; position 5000 is level 5000 * 1000 / 20000 = 250.
    view.SlidersChanged(false, minPos, maxPos);
    EXPECT_EQ(doc->DisplayLow(), 250);
    EXPECT_EQ(doc->DisplayHigh(), 600);

    // The white slider dragged below the black one pushes it down.
    maxPos = 3000;
    // Both positions are passed by reference, so the pushed slider's new position comes back to
    // the caller. Position 3000 is level 150 for both.
    view.SlidersChanged(true, minPos, maxPos);
    EXPECT_EQ(minPos, 3000);
    EXPECT_EQ(doc->DisplayLow(), 150);
    EXPECT_EQ(doc->DisplayHigh(), 150);

    // And the reverse.
    minPos = 8000;
    view.SlidersChanged(false, minPos, maxPos);
    EXPECT_EQ(maxPos, 8000);
    EXPECT_EQ(doc->DisplayLow(), 400);
    EXPECT_EQ(doc->DisplayHigh(), 400);
}

TEST_F(HistoStretchViewTest, TypesReturnToTheSavedKind)
{
    TAstroDocument* doc = Ramp(0, 1000, 3);
    THistoStretchView view(*doc);
    view.Open();
    view.ChooseType(1000);
    EXPECT_EQ(doc->DisplayMode(), 1000);
    // Choosing the mode that is already active switches it off and goes back to the saved kind 3.
    view.ChooseType(1000);
    EXPECT_EQ(doc->DisplayMode(), 3);

    // From an equalisation the exponent spin starts at the saved kind.
    view.ChooseType(1001);
    // Spinning up lowers the mode by one, so the saved 3 becomes 2; the two spins down then lead
    // to 4.
    view.ExpSpin(true);
    EXPECT_EQ(doc->DisplayMode(), 2);
    view.ExpSpin(false);
    view.ExpSpin(false);
    EXPECT_EQ(doc->DisplayMode(), 4);
    // Thirty steps are more than the way from 4 to -20, so this reaches the stop.
    for (int32_t i = 0; i < 30; ++i)
        view.ExpSpin(true);
    EXPECT_EQ(doc->DisplayMode(), -20);

    // Opened on an equalisation: the saved kind 0 becomes -1 on the first spin.
    doc->SetDisplayRange(0, 1000, 1004);
    THistoStretchView second(*doc);
    second.Open();
    EXPECT_EQ(second.SavedKind, 0);
    // The first choice changes from 1004 to 1002, and the second one repeats it and returns to the
    // saved kind 0.
    second.ChooseType(1002);
    second.ChooseType(1002);
    EXPECT_EQ(doc->DisplayMode(), 0);
}

TEST_F(HistoStretchViewTest, DragsPanZoomAndMoveCurvePoints)
{
    TAstroDocument* doc = Ramp(0, 1000);
    THistoStretchView view(*doc);
    view.Open();
    view.Range = 1000;
    view.Low = 100;
    // Markers at -99 lie out of reach of the press, so it starts a drag of the view and not of a
    // curve point.
    const std::array<int32_t, 4> none{-99, -99, -99, -99};
    ASSERT_TRUE(view.Press(50, 50, none, none));
    // Two pixels across and one up are too little to tell a pan from a zoom, so the mode stays 0.
    view.Drag(52, 49, 400, 200); // undecided
    EXPECT_EQ(view.DragMode(), 0);
    // 40 of 400 pixels are a tenth of the range, 100 units. Dragging right lowers Low from 100 to
    // 0.
    view.Drag(90, 50, 400, 200);
    EXPECT_EQ(view.DragMode(), 3);
    EXPECT_DOUBLE_EQ(view.Low, 0);
    view.Release();

    ASSERT_TRUE(view.Press(50, 50, none, none));
    view.Drag(50, 0, 400, 200);
    EXPECT_EQ(view.DragMode(), 4);
    // 50 pixels upward widen the range by the factor e. The value an eighth of the way in, 125,
    // keeps its place, which fixes the new Low.
    EXPECT_DOUBLE_EQ(view.Range, 1000 * std::exp(1.0));
    EXPECT_DOUBLE_EQ(view.Low, 0 + 1000 / 8.0 - view.Range / 8);
    // A huge downward drag would shrink the range to almost nothing; it stops at 1.
    view.Drag(50, 100000, 400, 200);
    EXPECT_EQ(view.Range, 1);
    view.Release();

    // The user curve: a press on a marker grabs its point.
    TCurvePoints& curve = doc->Image->Visu.Curve;
    // Gives the curve known points, so that the first one starts from 0.3 and 0.65.
    ResetCurve(curve);
    doc->SetDisplayRange(0, 1000, 1002);
    const std::array<int32_t, 4> mx{120, -99, -99, -99}, my{80, -99, -99, -99};
    // Six pixels beside the marker miss it, while 3 across and 2 up in the next press hit.
    EXPECT_FALSE(view.Press(126, 80, mx, my)); // near, not on it
    ASSERT_TRUE(view.Press(123, 78, mx, my));
    EXPECT_EQ(view.DragMode(), 10);
    // Movement counts from the press at 123, 78 and not from the marker: 40 / 400 and 20 / 200 are
    // both 0.1, upward being positive.
    view.Drag(163, 58, 400, 200);
    EXPECT_NEAR(curve.X[0], 0.3 + 0.1, 2e-3);
    EXPECT_NEAR(curve.Y[0], 0.65 + 0.1, 2e-3);
    EXPECT_EQ(doc->DisplayMode(), 1002);
}

TEST_F(HistoStretchViewTest, ValueLabelsAndTheTypedValueHold)
{
    // The separator shrinks as the number grows: seven digits keep the equals sign, nine leave a
    // single blank, and twelve stand directly behind the name.
    EXPECT_EQ(THistoStretchView::LabelText("ADU", "1234567"), "ADU = 1234567");
    EXPECT_EQ(THistoStretchView::LabelText("ADU", "123456789"), "ADU 123456789");
    EXPECT_EQ(THistoStretchView::LabelText("CNT", "123456789012"), "CNT123456789012");

    TAstroDocument* doc = Ramp(0, 1000);
    THistoStretchView view(*doc);
    view.Open();
    view.Range = 1280;
    view.Low = 0;
    // Bins of 1280 / 128 = 10 units match the ramp's step, so each pixel has a bin of its own and
    // the count at 1000 is 1.
    view.SetBins(128);
    view.ComputeHistogram();
    // Pixel 1 stands for Low, and each pixel after it for 10 units, so x = 101 reads 1000.
    ASSERT_TRUE(view.Hover(101, 130));
    EXPECT_EQ(view.ValueLabel(), "ADU = 1000");
    EXPECT_EQ(view.CountLabel(), "CNT = 1");
    // A value far outside the range is still shown, with a count of 0.
    view.TypeValue(5e7);
    EXPECT_EQ(view.ValueLabel(), "ADU 50000000");
    EXPECT_EQ(view.CountLabel(), "CNT = 0");
    // A typed value holds for 2000 ms: a hover is refused at 1999 and accepted one millisecond
    // later.
    clock.AdvanceMs(1999);
    EXPECT_FALSE(view.Hover(1, 130));
    clock.AdvanceMs(1);
    EXPECT_TRUE(view.Hover(1, 130));
    EXPECT_EQ(view.ValueLabel(), "ADU = 0");
}

TEST_F(HistoStretchViewTest, OkRecordsEachAppliedStep)
{
    TAstroDocument* doc = Ramp(0, 1000, 2);
    THistoStretchView view(*doc);
    view.Open();
    const int32_t before = doc->Image->History.Count();
    // Stretching to a new range also resets the display to 0..65535 in mode 0, and the view leaves
    // a tenth free on each side.
    view.Apply(65535);
    EXPECT_EQ(doc->DisplayLow(), 0);
    EXPECT_EQ(doc->DisplayHigh(), 65535);
    EXPECT_EQ(doc->DisplayMode(), 0);
    EXPECT_DOUBLE_EQ(view.Range, 1.2 * 65535);
    EXPECT_DOUBLE_EQ(view.Low, -0.1 * 65535);
    // The levels are changed between applies because each step must record those in force when it
    // ran, not those it left behind.
    doc->SetDisplayRange(100, 60000, -3);
    view.Apply(255);
    ResetCurve(doc->Image->Visu.Curve);
    doc->SetDisplayRange(10, 200, 1002);
    view.Apply(4095);
    EXPECT_EQ(THistoStretchView::LastNewRange(), 4095);
    view.Ok();
    ASSERT_EQ(doc->Image->History.Count(), before + 3);
    // One row per Apply, oldest first: the new range, then the levels and mode before it. Just the
    // step made in the user curve mode 1002 carries a text; the others hold kVoidText.
    const struct
    {
        double range, low, high, type;
        std::string text;
    } expected[] = {{65535, 0, 1000, 2, std::string(kVoidText)},
                    {255, 100, 60000, -3, std::string(kVoidText)},
                    {4095, 10, 200, 1002, "300649000000000000000000"}};
    for (int32_t i = 0; i < 3; ++i) {
        const THistoryItem* item = doc->Image->History.GetItem(before + i);
        EXPECT_EQ(item->FilterKind, 102);
        EXPECT_EQ(item->Params[0], expected[i].range);
        EXPECT_EQ(item->Params[1], expected[i].low);
        EXPECT_EQ(item->Params[2], expected[i].high);
        EXPECT_EQ(item->Params[3], expected[i].type);
        EXPECT_EQ(item->Params[4], 0);
        EXPECT_EQ(item->Text, expected[i].text);
    }
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->CanUndo());
}

TEST_F(HistoStretchViewTest, OkRecordsEveryStep)
{
    TAstroDocument* doc = Ramp(0, 1000);
    THistoStretchView view(*doc);
    view.Open();
    const int32_t before = doc->Image->History.Count();
    for (int32_t i = 1; i <= 22; ++i) {
        // Apply leaves the display at its new range, so the levels are set back to give every step
        // the same input.
        doc->SetDisplayRange(0, 1000, 0);
        view.Apply(1000 + i);
    }
    EXPECT_EQ(view.StepCount(), 22);
    EXPECT_EQ(doc->DisplayHigh(), 1022);
    view.Ok();
    // The history holds every stretch the pixels went through.
    ASSERT_EQ(doc->Image->History.Count(), before + 22);
    // The items keep the order of the applies: the first holds 1001 and the last 1022.
    for (int32_t i = 0; i < 22; ++i)
        EXPECT_EQ(doc->Image->History.GetItem(before + i)->Params[0], 1001 + i);
}

TEST_F(HistoStretchViewTest, CancelRestoresPixelsAndDisplayBitForBit)
{
    // Uneven levels, mode 5 and a changed curve point make it plain whether Cancel brings back the
    // opening state or mere defaults.
    TAstroDocument* doc = Ramp(37, 913, 5);
    doc->Image->Visu.Curve.X[0] = 0.123f;
    const std::vector<float> pixels = Pixels(*doc->Image);
    const TCurvePoints curve = doc->Image->Visu.Curve;
    const int32_t levels = doc->UndoLevelCount();
    THistoStretchView view(*doc);
    view.Open();
    for (const double v : {65535.0, 255.0, 1023.0}) {
        doc->SetDisplayRange(10, 200, -2);
        view.Apply(v);
    }
    // Without this check an Apply that did nothing would let the comparisons after Cancel pass.
    EXPECT_NE(Pixels(*doc->Image), pixels);
    view.Cancel();
    EXPECT_EQ(Pixels(*doc->Image), pixels);
    EXPECT_EQ(doc->DisplayLow(), 37);
    EXPECT_EQ(doc->DisplayHigh(), 913);
    EXPECT_EQ(doc->DisplayMode(), 5);
    // Compares the curve byte by byte, so even a rounding difference in one point would fail.
    EXPECT_EQ(std::memcmp(&doc->Image->Visu.Curve, &curve, sizeof curve), 0);
    // Cancel leaves no undo level behind, although three applies went before it.
    EXPECT_EQ(doc->UndoLevelCount(), levels);

    // Without an apply Cancel still puts the display at opening back.
    THistoStretchView again(*doc);
    again.Open();
    again.ChooseType(1000);
    again.Cancel();
    EXPECT_EQ(doc->DisplayMode(), 5);
}

TEST_F(HistoStretchViewTest, MaskedPreviewChangesOnlyMaskedPixels)
{
    TAstroDocument* doc = Ramp(0, 1270);
    TAImage& image = *doc->Image;
    vcl::TBitmap* display = doc->DisplayBitmap();
    ASSERT_NE(display, nullptr);
    // The bitmap gets the image's size, so a bitmap pixel and an image pixel share their
    // coordinates.
    display->SetSize(image.Width(), image.Height());
    image.DrawBitmap32(*display);
    // Copied before the mask and the level change, as the reference for both halves.
    const vcl::TBitmap before = *display;
    image.Mask.Allocate();
    // Masks the left half, x below 8, over the full height.
    for (int32_t x = 0; x < 8; ++x)
        for (int32_t y = 0; y < 8; ++y)
            image.Mask.SetValue(x, y, 65535);
    THistoStretchView view(*doc);
    view.Open();
    view.Range = 2000;
    view.Low = 0;
    int32_t minPos = 0, maxPos = 2000;
    // With a range of 2000, position 2000 is level 200, well below the old 1270, so the ramp is
    // drawn brighter.
    view.SlidersChanged(true, minPos, maxPos);
    ASSERT_EQ(doc->DisplayHigh(), 200);
    int32_t changed = 0;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            // The top byte is masked off, so just the three colour bytes are compared.
            const uint32_t now = display->Pixels32FromBottom(y)[x] & 0xFFFFFF;
            const uint32_t was = before.Pixels32FromBottom(y)[x] & 0xFFFFFF;
            if (x >= 8) {
                EXPECT_EQ(now, was) << x << "," << y;
            } else if (now != was) {
                // Not every masked pixel has to change, since one at value 0 is black under both
                // levels; some change is enough.
                ++changed;
            }
        }
    EXPECT_GT(changed, 0);
}

} // namespace ov::test::histo_stretch_view

namespace ov::test::histo_stretch_view {

TEST_F(HistoStretchViewTest, WheelStepsMaskedLevelsOrPassesToTheWindow)
{
    TAstroDocument* doc = Ramp(0, 1000);
    THistoStretchView view(*doc);
    view.Open();
    // Drops calls logged while the document was set up, so the check sees what the wheel caused.
    CallLog().clear();
    view.Wheel(120, vcl::TShiftState());
    ASSERT_FALSE(CallLog().empty());
    // Without a mask the wheel goes on to the window. Just the end of the entry is compared,
    // whatever name stands before the dot.
    EXPECT_NE(std::find_if(CallLog().begin(), CallLog().end(),
                           [](const std::string& call) { return call.ends_with(".FormMouseWheel(120)"); }),
              CallLog().end());

    doc->Image->Mask.Allocate();
    const float high = doc->DisplayHigh();
    // With a mask allocated the same wheel moves the high level, and with Shift held the low one.
    view.Wheel(-120, vcl::TShiftState());
    EXPECT_NE(doc->DisplayHigh(), high);
    const float low = doc->DisplayLow();
    view.Wheel(-120, vcl::TShiftState{vcl::ssShift});
    EXPECT_NE(doc->DisplayLow(), low);
}

} // namespace ov::test::histo_stretch_view
