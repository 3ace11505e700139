// The edge detection, gradient and isophote dialogs on the frame: the display
// their first preview sets, the gradient's shift in both forms and its
// Laplacian gating, the isophotes' round levels, first use, offset, band
// mode and their parameter-only use.

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/EdgeDetectionEngine.h"
#include "dialogs/GradientEngine.h"
#include "dialogs/IsophEngine.h"
#include "dialogs/LiveLastValues.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/EdgeFilters.h"
#include "imaging/GradientFilter.h"
#include "imaging/IsoPhotes.h"
#include "vcl/Format.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace ov::test {
namespace structure_dialogs_test {

// Drives the edge detection, gradient and isophote engines through a fake live window, much as a
// user would: a command opens the dialog on a document, then the test types values and presses
// Preview, OK or the close box. After OK the picture has to equal the filter called directly on a
// copy of the undo image, and the history has to hold the typed values. The last-used values
// outlive a dialog, so what one OK stores is what the next dialog opens with unless
// ResetLiveLastValues comes between. Scales, shifts and rounding are tested on the engines' static
// members, without a window.
TAstroDocument* LoadScaleInto(TAstroDocument* document)
{
    EXPECT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/fits/scale.fits", *document->Image), "");
    return document;
}

class EdgeDetectionDialog : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        // The base fixture is set up first; the engine is installed on top of it, before a test
        // runs the command that opens this dialog.
        Install<TEdgeDetectionEngine>(TLiveDialog::EdgeDetection);
    }
};

TEST_F(EdgeDetectionDialog, OkGivesTheChosenOperatorOnTheUndoImageBitForBit)
{
    struct TCase
    {
        int32_t Operator;
        uint8_t Code;
    };
    // The history code is 34 plus the operator's place in the list, so a reordered list would show
    // up here as a wrong code.
    for (const TCase& c : {TCase{0, 34}, TCase{1, 35}, TCase{2, 36}, TCase{3, 37}}) {
        SCOPED_TRACE(c.Operator);
        TAstroDocument* document = LoadScaleInto(Open(4, 4));
        OVMasterLiveFilter->EdgeDetection(document);
        TFakeLiveWindow& dialog = Dialog();
        TAImage source;
        // Copied while the dialog is still open, so the expected picture starts from the pixels
        // the dialog started from, whatever OK does to the document and its undo image.
        document->GetUndoImage()->CopyTo(source);
        dialog.Choose(TEdgeDetectionEngine::kOperatorList, c.Operator);
        dialog.Type(TEdgeDetectionEngine::kWidth, 2.5);
        dialog.Frame().ButOKClick();
        ASSERT_FALSE(dialog.Open);

        TAImage expected;
        source.CopyTo(expected);
        // Operators 0 and 1 are the two forms of the Sobel filter, 2 and 3 those of the Freeman
        // filter; the flag is true for the first of each pair.
        if (c.Operator <= 1)
            SobelFilter(expected, nullptr, &source, c.Operator == 0, 2.5);
        else
            FreemanFilter(expected, nullptr, &source, c.Operator == 2, 2.5);
        expected.UpdateMinMaxRounded();
        EXPECT_TRUE(SamePixels(*document->Image, expected));
        EXPECT_EQ(LastHistoryItem(*document).FilterKind, c.Code);
        EXPECT_EQ(LastHistoryValues(*document, 1), std::vector<double>{2.5});
        EXPECT_EQ(LiveLastValues().EdgeDetection.Operator, c.Operator);
    }
    // The next dialog opens with the last operator and width.
    OVMasterLiveFilter->EdgeDetection(Open(4, 4));
    // The loop ended on operator 3 with width 2.5, and the OK of that last pass is what this
    // dialog finds.
    EXPECT_EQ(Dialog().Lists[TEdgeDetectionEngine::kOperatorList], 3);
    EXPECT_EQ(Dialog().Edits[TEdgeDetectionEngine::kWidth], 2.5);
    Dialog().PressCloseBox();
}

TEST_F(EdgeDetectionDialog, FirstPreviewStretchesAutomaticallyFromBlackZero)
{
    struct TCase
    {
        int32_t Mode;
        int32_t ModeAfter;
        bool Automatic;
    };
    // In the two automatic rows the mode drops by 7 (10 to 3, 0 to -7) and the white level is
    // computed anew. Mode 1000 keeps both its number and the old white of 900; only its black
    // level moves, from 100 to 0.
    for (const TCase& c : {TCase{10, 3, true}, TCase{0, -7, true}, TCase{1000, 1000, false}}) {
        SCOPED_TRACE(c.Mode);
        TAstroDocument* document = LoadScaleInto(Open(4, 4));
        // Black starts at 100 so that the zero expected after the preview can only come from the
        // preview itself.
        document->SetDisplayRange(100.0F, 900.0F, c.Mode);
        OVMasterLiveFilter->EdgeDetection(document);
        TFakeLiveWindow& dialog = Dialog();
        dialog.Frame().ButPreviewClick();
        EXPECT_EQ(document->DisplayLow(), 0.0F);
        EXPECT_EQ(document->DisplayMode(), c.ModeAfter);
        // Levels of whole-number data are whole.
        if (c.Automatic)
            EXPECT_NEAR(document->DisplayHigh(), document->Image->AutoLevelsValues().White, 0.5);
        else
            EXPECT_EQ(document->DisplayHigh(), 900.0F);
        // Later previews leave the display to the user.
        document->SetDisplayRange(5.0F, 50.0F, 2);
        // A new width gives the second preview a different result to show, yet the range 5 to 50
        // and mode 2 set just before must survive it.
        dialog.Type(TEdgeDetectionEngine::kWidth, 3.0);
        dialog.Frame().ButPreviewClick();
        EXPECT_EQ(document->DisplayLow(), 5.0F);
        EXPECT_EQ(document->DisplayHigh(), 50.0F);
        EXPECT_EQ(document->DisplayMode(), 2);
        dialog.PressCloseBox();
    }
}

TEST(GradientScales, RadiusAngleAndSigmaBars)
{
    const TTrackScale& radius = TGradientEngine::kParameters[TGradientEngine::kRadius].Scale;
    struct TCase
    {
        int32_t Position;
        double Value;
    };
    // With t = position / 1000 the rows fit 25 x (t + t x t), rounded to tenths: position 200
    // gives 25 x 0.24 = 6.0, and 74 gives 1.987, shown as 2.0. The curve leaves more of the bar to
    // small radii. The way back must land on the same position, or the bar would jump after a
    // value is typed.
    for (const TCase& c : {TCase{74, 2.0}, TCase{1000, 50.0}, TCase{200, 6.0}}) {
        SCOPED_TRACE(c.Position);
        EXPECT_DOUBLE_EQ(radius.Value(c.Position), c.Value);
        EXPECT_EQ(radius.Position(c.Value), c.Position);
    }
    // 25 x 0.0101 = 0.2525 and 25 x 0.75 = 18.75: tenths, halves to even.
    EXPECT_DOUBLE_EQ(radius.Value(10), 0.3);
    EXPECT_DOUBLE_EQ(radius.Value(500), 18.8);
    // Radii beyond the bar stop at its end.
    EXPECT_EQ(radius.Position(200.0), 1000);
    // These two bars are linear: the angle bar counts tenths of a degree, the sigma bar
    // hundredths, so 45.0 sits at 450 and 2.5 at 250.
    EXPECT_EQ(TGradientEngine::kParameters[TGradientEngine::kAngle].Scale.Position(45.0), 450);
    EXPECT_DOUBLE_EQ(TGradientEngine::kParameters[TGradientEngine::kAngle].Scale.Value(531), 53.1);
    EXPECT_EQ(TGradientEngine::kParameters[TGradientEngine::kSigma].Scale.Position(2.5), 250);
}

TEST(GradientShift, RadiusAndAngleFollowDxDyBothWays)
{
    struct TCase
    {
        double X, Y, Radius, Angle;
    };
    // Radii are rounded to three decimals (the square root of 2 becomes 1.414) and angles to one.
    // Angles run from 0 up to 360: for (3, -4) the arctangent is -53.13 degrees, which becomes
    // 306.87 and then 306.9.
    for (const TCase& c :
         {TCase{3.0, 4.0, 5.0, 53.1}, TCase{3.0, -4.0, 5.0, 306.9}, TCase{-1.0, 0.0, 1.0, 180.0},
          TCase{0.0, -2.0, 2.0, 270.0}, TCase{1.0, 1.0, 1.414, 45.0}}) {
        SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
        EXPECT_DOUBLE_EQ(TGradientEngine::RadiusOf({c.X, c.Y}), c.Radius);
        EXPECT_DOUBLE_EQ(TGradientEngine::AngleOf({c.X, c.Y}), c.Angle);
    }
    struct TBack
    {
        double Radius, Angle, X, Y;
    };
    // The shift is rounded to hundredths, which hides the tenth-of-a-degree rounding of the angle:
    // 5 x cos(53.1) is 3.002 and gives back 3.0, while 2 at 45 degrees gives 1.41 rather than
    // 1.414.
    for (const TBack& c : {TBack{5.0, 53.1, 3.0, 4.0}, TBack{2.0, 45.0, 1.41, 1.41},
                           TBack{2.0, 180.0, -2.0, 0.0}, TBack{5.0, 306.9, 3.0, -4.0}}) {
        SCOPED_TRACE(testing::Message() << c.Radius << " at " << c.Angle);
        const TGradientEngine::TShift shift = TGradientEngine::ShiftOf(c.Radius, c.Angle);
        EXPECT_DOUBLE_EQ(shift.X, c.X);
        EXPECT_DOUBLE_EQ(shift.Y, c.Y);
    }
}

class GradientDialog : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        Install<TGradientEngine>(TLiveDialog::Gradient);
    }
};

TEST_F(GradientDialog, OkGivesTheOperationWithSymmetricLevelsBitForBit)
{
    for (const bool laplacian : {false, true}) {
        SCOPED_TRACE(laplacian);
        // Without this the second pass would open with the values the first one confirmed, and the
        // checks of the opening values below would fail.
        ResetLiveLastValues();
        TAstroDocument* document = LoadScaleInto(Open(4, 4));
        OVMasterLiveFilter->Gradient(document);
        TFakeLiveWindow& dialog = Dialog();
        // The opening values and bar positions belong together through the scales tested above:
        // sigma 2.5 at 250, radius 2.0 at 74, angle 45 at 450.
        EXPECT_EQ(dialog.Edits, (std::vector<double>{2.5, 2.0, 45.0}));
        EXPECT_EQ(dialog.Tracks, (std::vector<int32_t>{250, 74, 450}));
        EXPECT_FALSE(dialog.Frame().Variations().HasCompare);
        TAImage source;
        document->GetUndoImage()->CopyTo(source);
        dialog.Type(TGradientEngine::kSigma, 1.2);
        dialog.Type(TGradientEngine::kRadius, 3.5);
        dialog.Type(TGradientEngine::kAngle, 120.0);
        dialog.Tick(TGradientEngine::kLaplacianBox, laplacian);
        dialog.Frame().ButOKClick();
        ASSERT_FALSE(dialog.Open);

        TAImage expected;
        source.CopyTo(expected);
        GradientFilter(expected, &source, 1.2, 3.5, 120.0, laplacian);
        expected.UpdateMinMaxRounded();
        EXPECT_TRUE(SamePixels(*document->Image, expected));
        // The result has negative and positive values, so the display is centred on zero, with
        // black as far below it as white is above.
        EXPECT_EQ(document->DisplayLow(), -document->DisplayHigh());
        EXPECT_EQ(LastHistoryItem(*document).FilterKind, 48);
        EXPECT_FALSE(LastHistoryItem(*document).Masked);
        // Radius and angle go into the history even for the Laplacian, which does not use them;
        // the fourth value, 1 or 0, tells the two operations apart.
        EXPECT_EQ(LastHistoryValues(*document, 4),
                  (std::vector<double>{1.2, 3.5, 120.0, laplacian ? 1.0 : 0.0}));
    }
}

TEST_F(GradientDialog, LaplacianIgnoresRadiusAndAngleButNotSigma)
{
    TAstroDocument* document = LoadScaleInto(Open(4, 4));
    OVMasterLiveFilter->Gradient(document);
    TFakeLiveWindow& dialog = Dialog();
    auto& engine = dialog.As<TGradientEngine>();
    EXPECT_TRUE(engine.EditCounts(TGradientEngine::kRadius));
    // The box is set directly, without the click that Tick stands for, so EditCounts has to read
    // the box's state at the moment it is asked.
    dialog.Boxes[TGradientEngine::kLaplacianBox] = true;
    EXPECT_FALSE(engine.EditCounts(TGradientEngine::kRadius));
    EXPECT_FALSE(engine.EditCounts(TGradientEngine::kAngle));
    EXPECT_TRUE(engine.EditCounts(TGradientEngine::kSigma));
    // After a preview with "Adjust visualization" off, the user's display
    // stays.
    dialog.Boxes[TGradientEngine::kVisualizeBox] = false;
    dialog.Frame().ButPreviewClick();
    // A lopsided range on purpose: had the next preview centred the display on zero, the black
    // level could not still be -5 beside a white of 50.
    document->SetDisplayRange(-5.0F, 50.0F, 0);
    dialog.Type(TGradientEngine::kSigma, 1.0);
    dialog.Frame().ButPreviewClick();
    EXPECT_EQ(document->DisplayLow(), -5.0F);
    dialog.Boxes[TGradientEngine::kVisualizeBox] = true;
    // Sigma changes again, so this preview runs with a new value; with the box ticked it replaces
    // the user's range by a symmetric one.
    dialog.Type(TGradientEngine::kSigma, 1.1);
    dialog.Frame().ButPreviewClick();
    EXPECT_EQ(document->DisplayLow(), -document->DisplayHigh());
    dialog.PressCloseBox();
}

TEST(IsophNiceNumbers, ValuesAndSteps)
{
    struct TCase
    {
        double In, Out;
    };
    // Values are rounded to one leading digit, halves to even: 487 becomes 500, and -250 becomes
    // -200 because 2.5 goes to 2. A value below ten keeps its fraction, as 4.5 shows, and 2e9
    // checks a size beyond 32-bit integers.
    for (const TCase& c :
         {TCase{12345, 10000}, TCase{487, 500}, TCase{-250, -200}, TCase{-1234, -1000}, TCase{65535, 70000},
          TCase{7, 7}, TCase{4.5, 4.5}, TCase{2e9, 2e9}, TCase{1234, 1000}, TCase{40000, 40000}}) {
        SCOPED_TRACE(c.In);
        EXPECT_DOUBLE_EQ(TIsophEngine::NiceValue(c.In), c.Out);
    }
    // Steps go to the nearest of the series 1, 2, 5, 10, 20 and so on, and a tie goes down: 3.5
    // lies midway between 2 and 5 and gives 2, 15 gives 10, but 16 gives 20. Huge input stops at
    // 5e15.
    for (const TCase& c : {TCase{6461, 5000}, TCase{1, 1}, TCase{3.5, 2}, TCase{7.5, 5}, TCase{15, 10},
                           TCase{16, 20}, TCase{0.5, 0.5}, TCase{1e30, 5e15}}) {
        SCOPED_TRACE(c.In);
        EXPECT_DOUBLE_EQ(TIsophEngine::NiceStep(c.In), c.Out);
    }
}

class IsophDialog : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        Install<TIsophEngine>(TLiveDialog::Isoph);
    }
    // Looked up anew on each call, because a test may open several dialogs one after the other and
    // a kept reference would still mean the earlier engine.
    TIsophEngine& Engine() { return Dialog().As<TIsophEngine>(); }
};

TEST_F(IsophDialog, FirstUseOnEightBitDataShowsItsOwnLevels)
{
    TAstroDocument* document = Open(10, 10, 200.0F);
    document->ComputeImageRange();
    OVMasterLiveFilter->Isophotes(document);
    // The edits open with the stored defaults. The levels that suit the data are expected in the
    // last-used values once TakeFirstUse has answered true: for data of 200 they are 40, 200 and
    // 80.
    EXPECT_EQ(Dialog().Edits, (std::vector<double>{0.0, 65535.0, 100.0}));
    EXPECT_TRUE(Engine().TakeFirstUse());
    EXPECT_EQ(LiveLastValues().Isoph.Min, 40.0);
    EXPECT_EQ(LiveLastValues().Isoph.Max, 200.0);
    EXPECT_EQ(LiveLastValues().Isoph.Step, 80.0);
    Dialog().PressCloseBox();

    // Only once a run.
    OVMasterLiveFilter->Isophotes(document);
    EXPECT_FALSE(Engine().TakeFirstUse());
    Dialog().PressCloseBox();

    // Data beyond 255 keep the last-used values, and use the first use up.
    ResetLiveLastValues();
    // 300 lies just outside the eight-bit range. TakeFirstUse then answers false, yet the flag is
    // cleared all the same, so a later eight-bit picture gets no proposal either.
    TAstroDocument* wide = Open(10, 10, 300.0F);
    wide->ComputeImageRange();
    OVMasterLiveFilter->Isophotes(wide);
    EXPECT_FALSE(Engine().TakeFirstUse());
    EXPECT_FALSE(LiveLastValues().Isoph.FirstUse);
    EXPECT_EQ(LiveLastValues().Isoph.Min, 0.0);
    Dialog().PressCloseBox();
}

TEST_F(IsophDialog, CalculateProposesRoundLevelsFromTheUndoImage)
{
    // 50 distinct values: the 20 % point is the 11th (1234), the 98 % point
    // the 50th (40000).
    TAstroDocument* document = Open(100, 100);
    std::array<float, 50> values{};
    for (int32_t k = 0; k < 50; ++k)
        values[static_cast<size_t>(k)] = k < 10 ? 1000.0F + k : 2000.0F + k;
    values[10] = 1234.0F;
    values[49] = 40000.0F;
    TBWImage& plane = *document->Image->Main;
    // The 10000 pixels are split evenly, 200 for each value in rising order, so pixel 2000, at the
    // 20 % point, is the first to hold 1234.
    for (int64_t i = 0; i < plane.Count; ++i)
        plane.Data[i] = values[static_cast<size_t>(i * 50 / plane.Count)];
    OVMasterLiveFilter->Isophotes(document);
    const TIsophEngine::TLevels levels = Engine().CalculatedLevels();
    // NiceValue turns 1234 into 1000 and leaves 40000 alone. The spread 40000 - 1234 = 38766 is
    // six times 6461, the number NiceStep rounds to 5000 in the table above.
    EXPECT_EQ(levels.Min, 1000.0);
    EXPECT_EQ(levels.Max, 40000.0);
    EXPECT_EQ(levels.Step, 5000.0);
    // The window writes them with previews held back.
    TFakeLiveWindow& dialog = Dialog();
    dialog.Frame().ButRealtimeClick();
    dialog.Frame().ButPreviewClick();
    // A preview must be shown to work at this point, otherwise its absence further down would
    // prove nothing.
    ASSERT_TRUE(dialog.Frame().Previewed);
    // While Filling is set, typing into an edit must not start a preview. Without it, writing
    // three levels would filter the picture for half-written settings.
    Engine().Filling = true;
    dialog.Frame().Previewed = false;
    dialog.Type(TIsophEngine::kMin, levels.Min);
    EXPECT_FALSE(dialog.Frame().Previewed);
    Engine().Filling = false;
    dialog.PressCloseBox();
}

TEST_F(IsophDialog, OffsetMovesTheMinimumAndInBandModeTheMaximum)
{
    TAstroDocument* document = LoadScaleInto(Open(4, 4));
    OVMasterLiveFilter->Isophotes(document);
    TFakeLiveWindow& dialog = Dialog();
    dialog.Type(TIsophEngine::kStep, 5000.0);
    dialog.Type(TIsophEngine::kMax, 40000.0);
    // The offset is counted from these base levels and not from the current edits, so repeated
    // moves of the bar do not add up.
    Engine().BaseMin = 1000.0;
    Engine().BaseMax = 40000.0;
    // The offset is in hundredths of a step: 10 x 5000 / 100 = 500 on top of the base minimum of
    // 1000. Outside band mode the maximum stays.
    TIsophEngine::TLevels levels = Engine().OffsetLevels(10);
    EXPECT_EQ(levels.Min, 1500.0);
    EXPECT_EQ(levels.Max, 40000.0);
    Engine().BandMode = true;
    // A full step down moves both ends by 5000 and keeps the band's width of 39000. The minimum is
    // -4000, not -3500, since it starts from the base again and not from the 1500 before.
    levels = Engine().OffsetLevels(-100);
    EXPECT_EQ(levels.Min, -4000.0);
    EXPECT_EQ(levels.Max, 35000.0);
    dialog.PressCloseBox();
}

TEST_F(IsophDialog, OkGivesContoursOrTheBandOnTheUndoImageBitForBit)
{
    for (const bool band : {false, true}) {
        SCOPED_TRACE(band);
        TAstroDocument* document = LoadScaleInto(Open(4, 4));
        OVMasterLiveFilter->Isophotes(document);
        TFakeLiveWindow& dialog = Dialog();
        EXPECT_FALSE(dialog.Frame().Variations().HasCompare);
        TAImage source;
        document->GetUndoImage()->CopyTo(source);
        Engine().BandMode = band;
        dialog.Type(TIsophEngine::kMin, 500.0);
        dialog.Type(TIsophEngine::kMax, 600.0);
        dialog.Type(TIsophEngine::kStep, 20.0);
        dialog.Tick(TIsophEngine::kMonoBox, true);
        dialog.Frame().ButOKClick();
        ASSERT_FALSE(dialog.Open);

        TAImage expected;
        source.CopyTo(expected);
        // Only the band selection fills these two; they are compared with the texts the dialog
        // shows.
        int32_t count = 0;
        double sum = 0.0;
        if (band)
            IsoPhotesRangeSelect(expected, source, 500.0, 600.0, true, count, sum);
        else
            IsoPhotesFilter(expected, &source, 500.0, 600.0, 20.0F, true);
        expected.UpdateMinMaxRounded();
        EXPECT_TRUE(SamePixels(*document->Image, expected));
        EXPECT_EQ(LastHistoryItem(*document).FilterKind, 57);
        EXPECT_FALSE(LastHistoryItem(*document).Masked);
        // Both modes write the same kind of history item, and the step is recorded for a band too,
        // although the band selection takes no step.
        EXPECT_EQ(LastHistoryValues(*document, 4), (std::vector<double>{500.0, 600.0, 20.0, 1.0}));
        EXPECT_EQ(LiveLastValues().Isoph.Step, 20.0);
        if (band) {
            // Guards the text checks below: a band without pixels would let them pass on zeros.
            EXPECT_GT(count, 0);
            EXPECT_EQ(Dialog().As<TIsophEngine>().PixelsText(), "Pixels = " + std::to_string(count));
            EXPECT_EQ(Dialog().As<TIsophEngine>().SumText(), "Sum = " + vcl::FloatToStr(sum));
        }
    }
}

TEST_F(IsophDialog, ParameterUseWithoutADocument)
{
    TIsophParams params{10.0, 90.0, 5.0, true};
    // No dialog installed: nothing asked.
    EXPECT_FALSE(AskIsophotesParameters(params, true));

    bool ok = true;
    std::vector<double> shown{10.0, 90.0, 5.0};
    // Stands in for showing the dialog: it builds the window, registers it, answers it and returns
    // with it closed. It captures ok and shown by reference, so the second ask below can change
    // the outcome and the expected edits without installing it again.
    SetIsophParameterDialog([&] {
        TFakeLiveWindow& window = dialogs.emplace_back();
        window.Make<TIsophEngine>();
        LiveDialog(TLiveDialog::Isoph) = &window;
        window.SetDocument(TLiveLaunch{});
        EXPECT_EQ(window.Edits, shown);
        // The flag doubles as the expected tick, because the first set of parameters has Mono true
        // and the cancelled one false.
        EXPECT_EQ(window.Boxes[TIsophEngine::kMonoBox], ok);
        // While it is open, a second ask is refused.
        TIsophParams other;
        // The registered window marks the dialog as in use, so a nested ask returns false at once
        // instead of opening a second one.
        EXPECT_FALSE(AskIsophotesParameters(other, false));
        window.Type(TIsophEngine::kStep, 7.0);
        window.Tick(TIsophEngine::kMonoBox, false);
        if (ok)
            window.Frame().ButOKClick();
        else
            window.PressCloseBox();
        EXPECT_FALSE(window.Open);
    });
    ASSERT_TRUE(AskIsophotesParameters(params, true));
    // OK copies the edits back into the caller's parameters: the step typed as 7 and the cleared
    // box arrive, and the untouched minimum remains 10.
    EXPECT_EQ(params.Step, 7.0);
    EXPECT_FALSE(params.Mono);
    EXPECT_EQ(params.Min, 10.0);
    // The registration must be gone after the ask, or the next one would be refused as if the
    // dialog were still open.
    EXPECT_EQ(LiveDialog(TLiveDialog::Isoph), nullptr);

    ok = false;
    shown = {1.0, 2.0, 3.0};
    TIsophParams cancelled{1.0, 2.0, 3.0, false};
    EXPECT_FALSE(AskIsophotesParameters(cancelled, true));
    // The callback refers to local variables of this test, so it must be removed before they go
    // out of scope.
    SetIsophParameterDialog(nullptr);
}

} // namespace structure_dialogs_test
} // namespace ov::test
