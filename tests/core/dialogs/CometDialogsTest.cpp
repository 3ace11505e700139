// The comet dialogs on the frame: the centre from the first point with its
// mark and labels, the scales, the history items, and OK that never records
// a centre the image was not made with.

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/options/TOVOptions.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/CometEngine.h"
#include "dialogs/LarSekEngine.h"
#include "dialogs/LiveLastValues.h"
#include "imaging/CometFilters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ov::test {
namespace comet_dialogs_test {

// Drives the Larson-Sekanina and comet model dialogs through a fake window in place of the screen.
// A test opens a document, launches a dialog through OVMasterLiveFilter, types into its edits and
// presses the frame's buttons. It then reads the document's mark, display range, pixels and
// history. Where pixels matter, the expected image is made by running the filter directly on a
// copy of the undo image. The engines have to be installed before the launch, and the point
// selected before it as well, since the centre is taken from that point.
class CometDialogs : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        Install<TLarSekEngine>(TLiveDialog::LarSek);
        Install<TCometEngine>(TLiveDialog::Comet);
    }

    // A coma of 40 x 30 about (20, 15) over a sky of 100, its first point
    // at (20, 15).
    TAstroDocument* Coma()
    {
        TAstroDocument* document = Open(40, 30);
        TBWImage& plane = *document->Image->Main;
        // The peak lies at y 15.3 and the 0.1 * x in the divisor tilts the profile, so the data is
        // not symmetric about the selected point. Pixel (20, 15) gets 100 + 5000 / 3.3, about
        // 1615.
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                *plane.PixelPtr(x, y) =
                    100.0F + static_cast<float>(5000.0 / (1.0 + std::hypot(x - 20.0, y - 15.3) + 0.1 * x));
        // The loop writes through raw pointers, which leaves the stored value range stale until
        // this call.
        document->Image->UpdateMinMax();
        document->SelectPoint(20, 15);
        return document;
    }
};

TEST_F(CometDialogs, CentreMarkAndLabelsShowOnlyAMovedCentre)
{
    TAstroDocument* document = Coma();
    OVMasterLiveFilter->LarsonSekanina(document);
    TFakeLiveWindow& dialog = Dialog();
    TLarSekEngine& engine = dialog.As<TLarSekEngine>();
    EXPECT_EQ(dialog.Edits[TLarSekEngine::kX], 20.0);
    EXPECT_EQ(dialog.Edits[TLarSekEngine::kY], 15.0);

    // A shift of 0.005 counts as no move: MarkX stays 0, which here means no mark, and the label
    // keeps its plain caption.
    dialog.Type(TLarSekEngine::kX, 20.005);
    engine.CentreChanged(true);
    EXPECT_EQ(document->MarkX, 0.0);
    EXPECT_EQ(engine.LabelX(), "Center X,Y");
    EXPECT_FALSE(engine.LabelYVisible());

    // A shift of 0.02 is enough. The mark goes to the typed 20.02, while the label offers the
    // detected 20.0 to return to.
    dialog.Type(TLarSekEngine::kX, 20.02);
    engine.CentreChanged(true);
    EXPECT_EQ(document->MarkX, 20.02);
    EXPECT_EQ(document->MarkY, 15.0);
    EXPECT_EQ(engine.LabelX(), " 20.0");
    dialog.Type(TLarSekEngine::kY, 12.5);
    engine.CentreChanged(true);
    EXPECT_TRUE(engine.LabelYVisible());
    EXPECT_EQ(engine.LabelY(), " 15.0");
    // A click on the label puts the detected value back.
    dialog.Type(TLarSekEngine::kX, engine.DetectedX());
    dialog.Type(TLarSekEngine::kY, engine.DetectedY());
    engine.CentreChanged(true);
    EXPECT_EQ(document->MarkX, 0.0);

    // Sets the mark once more, so that closing the dialog has something to clear.
    dialog.Type(TLarSekEngine::kX, 22.0);
    engine.CentreChanged(true);
    ASSERT_EQ(document->MarkX, 22.0);
    dialog.PressCloseBox();
    EXPECT_EQ(document->MarkX, 0.0);
}

// With no point selected the centre falls back to the maximum of the image, here the single pixel
// of 900 over a level of 50.
TEST_F(CometDialogs, WithoutPointsTheBrightestPixelBecomesTheCentre)
{
    TAstroDocument* document = Open(12, 10, 50.0F);
    *document->Image->Main->PixelPtr(7, 3) = 900.0F;
    OVMasterLiveFilter->Comet(document);
    TCometEngine& engine = Dialog().As<TCometEngine>();
    EXPECT_EQ(engine.DetectedX(), 7.0);
    EXPECT_EQ(engine.DetectedY(), 3.0);
    EXPECT_EQ(engine.LabelX(), "7");
    Dialog().PressCloseBox();
}

TEST_F(CometDialogs, ScalesOfTheBarsAndTheRadiusEdit)
{
    // The bar has ten steps per unit, so -2.5 sits at -25 and converts back without loss.
    const TTrackScale& r = TLarSekEngine::kParameters[TLarSekEngine::kDeltaR].Scale;
    EXPECT_EQ(r.Position(-2.5), -25);
    EXPECT_EQ(r.Value(-25), -2.5);
    const TTrackScale& radius = TCometEngine::kParameters[TCometEngine::kRadius].Scale;
    EXPECT_DOUBLE_EQ(radius.Value(0), 3.0);
    EXPECT_DOUBLE_EQ(radius.Value(1000), 2000.0);
    // The bar ends at 2000 but the edit accepts up to 5000, so a typed 3000 parks the bar at its
    // last position, 1000.
    EXPECT_EQ(radius.Position(3000.0), 1000);
    EXPECT_EQ(TCometEngine::kParameters[TCometEngine::kRadius].EditMax, 5000.0);
    // The limits belong to the upper range: exactly 500 already steps by 5, and exactly 1000
    // already has precision 4.
    EXPECT_EQ(TCometEngine::RadiusIncrement(499.0), 1.0);
    EXPECT_EQ(TCometEngine::RadiusIncrement(500.0), 5.0);
    EXPECT_EQ(TCometEngine::RadiusPrecision(999.0), 3);
    EXPECT_EQ(TCometEngine::RadiusPrecision(1000.0), 4);
    for (auto [type, share] : {std::pair{0, 0.1}, std::pair{1, 1.0}, std::pair{2, 0.5}, std::pair{3, 0.5},
                               std::pair{4, 1.0}, std::pair{5, 1.0}})
        EXPECT_EQ(TCometEngine::VisualizeShare(type), share) << type;
}

// Changing only the centre after a preview, Realtime up: OK computes again,
// so the image and the recorded centre agree.
TEST_F(CometDialogs, OkAfterAMovedCentreGivesTheFilterAtThatCentre)
{
    TAstroDocument* document = Coma();
    OVMasterLiveFilter->LarsonSekanina(document);
    TFakeLiveWindow& dialog = Dialog();
    TAImage source;
    // Copied before the preview, because preview and OK both overwrite document->Image.
    document->GetUndoImage()->CopyTo(source);
    dialog.Type(TLarSekEngine::kDeltaR, 2.0);
    dialog.Type(TLarSekEngine::kAngle, 12.5);
    dialog.Frame().ButPreviewClick();
    // The preview was computed at (20, 15) without the border box, so after these two edits its
    // pixels are out of date. Changed has to be set, or OK would keep them.
    dialog.Type(TLarSekEngine::kX, 21.5);
    dialog.Tick(TLarSekEngine::kBlackBorderBox, true);
    EXPECT_TRUE(dialog.Frame().Changed);
    dialog.Frame().ButOKClick();
    ASSERT_FALSE(dialog.Open);

    TAImage expected;
    source.CopyTo(expected);
    // Takes the values standing in the dialog at OK: X 21.5 from the later edit, Y 15 still from
    // the selected point.
    LarSekFilter(expected, source, 21.5, 15.0, 2.0, 12.5, true);
    expected.UpdateMinMaxRounded();
    EXPECT_TRUE(SamePixels(*document->Image, expected));
    EXPECT_EQ(LastHistoryItem(*document).FilterKind, 97);
    EXPECT_FALSE(LastHistoryItem(*document).Masked);
    // The recorded order is radial step, angle, then the centre X and Y.
    EXPECT_EQ(LastHistoryValues(*document, 4), (std::vector<double>{2.0, 12.5, 21.5, 15.0}));
    EXPECT_TRUE(GlobalOptions.Image.LarSekBlackBorder);
    EXPECT_EQ(LiveLastValues().LarSek.DeltaR, 2.0);
    EXPECT_EQ(LiveLastValues().LarSek.Angle, 12.5);
}

// The levels are set around zero for the first preview only. A range chosen afterwards has to
// survive the next preview.
TEST_F(CometDialogs, FirstLarSekPreviewShowsLevelsSymmetricAboutZero)
{
    TAstroDocument* document = Coma();
    OVMasterLiveFilter->LarsonSekanina(document);
    Dialog().Frame().ButPreviewClick();
    EXPECT_FLOAT_EQ(document->DisplayLow(), -document->DisplayHigh());
    document->SetDisplayRange(1.0F, 5.0F, 0);
    // A new angle gives the second preview something to compute, so the kept level of 1 is not
    // just the result of an idle button.
    Dialog().Type(TLarSekEngine::kAngle, 20.0);
    Dialog().Frame().ButPreviewClick();
    EXPECT_FLOAT_EQ(document->DisplayLow(), 1.0F);
    Dialog().PressCloseBox();
}

TEST_F(CometDialogs, ModelRecordsItsSixValuesAndTheTypeMarksAChange)
{
    TAstroDocument* document = Coma();
    OVMasterLiveFilter->Comet(document);
    TFakeLiveWindow& dialog = Dialog();
    TAImage source;
    document->GetUndoImage()->CopyTo(source);
    dialog.Type(TCometEngine::kRadius, 12.0);
    dialog.Type(TCometEngine::kExponent, 1.25);
    dialog.Frame().ButPreviewClick();
    // Type and fade are changed after the preview, so OK must compute again for the pixels to
    // match the power-law result below.
    dialog.Choose(TCometEngine::kTypeList, TCometEngine::kTypePowerLaw);
    dialog.Tick(TCometEngine::kFadeBox, true);
    EXPECT_TRUE(dialog.Frame().Changed);
    dialog.Frame().ButOKClick();
    ASSERT_FALSE(dialog.Open);

    TAImage expected;
    source.CopyTo(expected);
    CometFilter(expected, source, 20.0, 15.0, 12.0, 1.25, 1, true);
    expected.UpdateMinMaxRounded();
    EXPECT_TRUE(SamePixels(*document->Image, expected));
    EXPECT_EQ(LastHistoryItem(*document).FilterKind, 98);
    // The order is radius, a value this test leaves untouched (2.0), exponent, type, centre X and
    // centre Y.
    EXPECT_EQ(LastHistoryValues(*document, 6), (std::vector<double>{12.0, 2.0, 1.25, 1.0, 20.0, 15.0}));
    const TLiveLastValues::TComet& last = LiveLastValues().Comet;
    EXPECT_EQ(last.Type, 1);
    EXPECT_TRUE(last.Fade);
    EXPECT_EQ(last.Radius, 12.0);
}

TEST_F(CometDialogs, AdjustedVisualizationKeepsAShareOfTheAutomaticWhiteLevel)
{
    // The two types have the extreme shares, 0.1 for type 0 and 1.0 for type 5.
    for (int32_t type : {0, 5}) {
        SCOPED_TRACE(type);
        TAstroDocument* document = Coma();
        OVMasterLiveFilter->Comet(document);
        TFakeLiveWindow& dialog = Dialog();
        dialog.Type(TCometEngine::kRadius, 10.0);
        dialog.Choose(TCometEngine::kTypeList, type);
        dialog.Tick(TCometEngine::kVisualizeBox, true);
        dialog.Frame().ButPreviewClick();
        const TDisplayLevels automatic = document->Image->AutoLevelsValues();
        const double b = TCometEngine::VisualizeShare(type);
        // The levels of whole-number data are whole numbers.
        EXPECT_NEAR(document->DisplayLow(), automatic.Black, 0.5);
        // The white level is a blend of the automatic white and the image maximum. With a share of
        // 0.1, an automatic white of 1000 and a maximum of 2000 would give 100 + 1800 = 1900.
        EXPECT_NEAR(document->DisplayHigh(), automatic.White * b + document->Image->Maximum * (1.0 - b), 0.5);
        if (type == 5) {
            EXPECT_NEAR(document->DisplayHigh(), automatic.White, 0.5);
        } else {
            // The margin of 1 exceeds the tolerance of 0.5 above, so a white level left at the
            // automatic value cannot pass.
            EXPECT_GT(document->DisplayHigh(), automatic.White + 1.0);
        }
        dialog.PressCloseBox();
    }
}

} // namespace comet_dialogs_test
} // namespace ov::test
