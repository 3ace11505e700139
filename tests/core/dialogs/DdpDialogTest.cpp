// The digital development dialog on the frame: its parameters live in the
// filter options, its first preview sets the display range, some edits count
// only in some states, and it collects parameters modally without a
// document.

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/DdpEngine.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/DDPFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ov::test {
namespace ddp_dialog_test {

class DdpDialog : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        ResetGlobalOptions();
        Install<TDdpEngine>(TLiveDialog::Ddp);
    }
    void TearDown() override
    {
        SetDdpParameterDialog(nullptr);
        ResetGlobalOptions();
        LiveDialogTest::TearDown();
    }

    // A document holding the scale frame; a colour one has its red plane at
    // 80 % and its blue plane at 120 % of the green one.
    TAstroDocument* OpenScale(bool color)
    {
        TAstroDocument* document = Open(4, 4);
        EXPECT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/fits/scale.fits", *document->Image), "");
        if (color) {
            TAImage& image = *document->Image;
            EXPECT_TRUE(image.SetColor(true));
            for (int32_t i = 0; i < image.Red->Count; ++i) {
                image.Red->Data[i] *= 0.8F;
                image.Blue->Data[i] *= 1.2F;
            }
        }
        return document;
    }

    // The dialog for Document, with the undo image copied into Source.
    TFakeLiveWindow& Launch(TAstroDocument* document, TAImage& source)
    {
        OVMasterLiveFilter->DDP(document);
        document->GetUndoImage()->CopyTo(source);
        return Dialog();
    }
};

TEST_F(DdpDialog, OkGivesTheOperationOnTheUndoImageAndRecordsItsOrder)
{
    struct TCase
    {
        const char* Name;
        bool Color;
        bool HighPass;
        std::vector<std::pair<int32_t, double>> Typed;
        std::vector<double> Recorded;
    };
    const std::vector<TCase> cases = {
        {"defaults, mono", false, false, {}, {80.0, 30.0, 20.0, 0.0, 0.0, 0.0, 0.0}},
        // Sigma and strength are recorded 0 while the high pass is off.
        {"mono, high pass off",
         false,
         false,
         {{TDdpEngine::kGamma, 60.0}, {TDdpEngine::kWhitePoint, -120.0}, {TDdpEngine::kSigma, 4.2}},
         {60.0, -120.0, 20.0, 0.0, 0.0, 0.0, 0.0}},
        {"colour, high pass",
         true,
         true,
         {{TDdpEngine::kBackground, 35.0},
          {TDdpEngine::kSigma, 3.4},
          {TDdpEngine::kStrength, 65.0},
          {TDdpEngine::kWhiteBalance, 40.0},
          {TDdpEngine::kColorStretch, 70.0}},
         {80.0, 30.0, 35.0, 70.0, 40.0, 3.4, 65.0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetGlobalOptions();
        TAstroDocument* document = OpenScale(c.Color);
        TAImage source;
        TFakeLiveWindow& dialog = Launch(document, source);
        dialog.Tick(TDdpEngine::kHighPassBox, c.HighPass);
        for (const auto& [index, value] : c.Typed)
            dialog.Type(index, value);
        const TDDPParams params = dialog.As<TDdpEngine>().Params();
        dialog.Frame().ButOKClick();
        ASSERT_FALSE(dialog.Open);

        TAImage expected;
        source.CopyTo(expected);
        DDPFilter(expected, &source, params);
        expected.UpdateMinMaxRounded();
        EXPECT_TRUE(SamePixels(*document->Image, expected));
        const THistoryItem& item = LastHistoryItem(*document);
        EXPECT_EQ(item.FilterKind, 52);
        EXPECT_FALSE(item.Masked);
        EXPECT_EQ(LastHistoryValues(*document, 7), c.Recorded);
        EXPECT_TRUE(SamePixels(*document->UndoList.Newest(), source));

        // Every control is stored, the sigma also while the high pass is off.
        const TFilterOptions& o = GlobalOptions.Filters;
        EXPECT_EQ(o.DDPHighPass, c.HighPass);
        EXPECT_EQ(o.DDPGamma, params.Gamma);
        EXPECT_EQ(o.DDPWhitePoint, params.WhitePoint);
        EXPECT_EQ(o.DDPBackground, params.Background);
        EXPECT_EQ(o.DDPSigmaHP, params.Sigma);
        EXPECT_EQ(o.DDPStrengthHP, params.Strength);
        EXPECT_EQ(o.DDPWhiteBalance, params.WhiteBalance);
        EXPECT_EQ(o.DDPColorStretch, params.ColorStretch);
        EXPECT_TRUE(DdpAccepted());
    }
    // The next dialog shows what the last OK stored.
    OVMasterLiveFilter->DDP(OpenScale(false));
    EXPECT_EQ(Dialog().Edits[TDdpEngine::kSigma], 3.4);
    EXPECT_TRUE(Dialog().Boxes[TDdpEngine::kHighPassBox]);
    EXPECT_FALSE(DdpAccepted());
}

TEST_F(DdpDialog, OnlyTheFirstPreviewSetsTheDisplayRange)
{
    TAstroDocument* document = OpenScale(false);
    TAImage source;
    TFakeLiveWindow& dialog = Launch(document, source);
    document->SetDisplayRange(5.0F, 7.0F, 2);
    dialog.Frame().ButPreviewClick();
    EXPECT_TRUE(dialog.As<TDdpEngine>().RangeSet());
    EXPECT_EQ(document->DisplayLow(), 1000.0F);
    EXPECT_EQ(document->DisplayHigh(), 64000.0F);
    EXPECT_EQ(document->DisplayMode(), 0);
    // The user's range stays through later previews.
    document->SetDisplayRange(3000.0F, 50000.0F, 1);
    dialog.Type(TDdpEngine::kGamma, 50.0);
    dialog.Frame().ButPreviewClick();
    EXPECT_EQ(document->DisplayLow(), 3000.0F);
    EXPECT_EQ(document->DisplayHigh(), 50000.0F);
    EXPECT_EQ(document->DisplayMode(), 1);
    // A cancelled dialog gives the image back.
    dialog.PressCloseBox();
    EXPECT_TRUE(SamePixels(*document->Image, source));
    EXPECT_EQ(GlobalOptions.Filters.DDPGamma, 80.0);
}

TEST_F(DdpDialog, EditsPreviewUnderRealtimeOnlyWhereTheyCount)
{
    struct TCase
    {
        const char* Name;
        bool Color;
        bool HighPass;
        int32_t Index;
        bool Previews;
    };
    const std::vector<TCase> cases = {
        {"gamma", false, false, TDdpEngine::kGamma, true},
        {"white balance, mono", false, false, TDdpEngine::kWhiteBalance, false},
        {"white balance, colour", true, false, TDdpEngine::kWhiteBalance, true},
        {"saturation, mono", false, false, TDdpEngine::kColorStretch, true},
        {"sigma, high pass off", false, false, TDdpEngine::kSigma, false},
        {"strength, high pass off", false, false, TDdpEngine::kStrength, false},
        {"sigma, high pass on", false, true, TDdpEngine::kSigma, true},
        {"strength, high pass on", false, true, TDdpEngine::kStrength, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAstroDocument* document = OpenScale(c.Color);
        TAImage source;
        TFakeLiveWindow& dialog = Launch(document, source);
        EXPECT_EQ(dialog.As<TDdpEngine>().ColourControlsEnabled(), c.Color);
        dialog.Boxes[TDdpEngine::kHighPassBox] = c.HighPass;
        // Realtime going down previews while nothing has been previewed.
        dialog.Frame().ButRealtimeClick();
        ASSERT_TRUE(dialog.Frame().Previewed);
        document->Image->Fill(1.0F);
        dialog.Type(c.Index, 7.0);
        // A change that does not preview stays pending.
        EXPECT_EQ(dialog.Frame().Changed, !c.Previews);
        EXPECT_EQ(!SamePixels(*document->Image, *document->GetUndoImage()) &&
                      document->Image->Main->Data[0] != 1.0F,
                  c.Previews);
        dialog.PressCloseBox();
    }
}

TEST_F(DdpDialog, RealtimePreviewsOnlyWhileNothingWasPreviewed)
{
    TAstroDocument* document = OpenScale(false);
    TAImage source;
    TFakeLiveWindow& dialog = Launch(document, source);
    dialog.Frame().ButPreviewClick();
    dialog.Type(TDdpEngine::kGamma, 40.0);
    document->Image->Fill(1.0F);
    // Changed, but a result is shown: pressing Realtime computes nothing.
    dialog.Frame().ButRealtimeClick();
    EXPECT_EQ(document->Image->Main->Data[0], 1.0F);
    EXPECT_TRUE(dialog.Frame().Changed);
    dialog.Frame().ButRealtimeClick();
    dialog.PressCloseBox();
}

TEST_F(DdpDialog, TrackBarsFollowTheirEdits)
{
    OVMasterLiveFilter->DDP(OpenScale(false));
    TFakeLiveWindow& dialog = Dialog();
    // Sigma 2.5 on the exponential bar 0.6 .. 80 over 500 positions.
    EXPECT_EQ(TDdpEngine::kParameters[TDdpEngine::kSigma].Scale.Value(0), 0.6);
    EXPECT_NEAR(TDdpEngine::kParameters[TDdpEngine::kSigma].Scale.Value(500), 80.0, 1e-9);
    EXPECT_EQ(dialog.Tracks[TDdpEngine::kSigma],
              TDdpEngine::kParameters[TDdpEngine::kSigma].Scale.Position(2.5));
    // The white point's edit goes below its bar, which stops at 0.
    dialog.Type(TDdpEngine::kWhitePoint, -150.0);
    EXPECT_EQ(dialog.Tracks[TDdpEngine::kWhitePoint], 0);
    EXPECT_EQ(dialog.EditValue(TDdpEngine::kWhitePoint), -150.0);
    // Without a guard an edit moves its bar even while the bar has the focus.
    dialog.Drag(TDdpEngine::kGamma, 55);
    EXPECT_EQ(dialog.Edits[TDdpEngine::kGamma], 55.0);
    EXPECT_EQ(dialog.Tracks[TDdpEngine::kGamma], 55);
    // "Default values" keeps sigma and strength.
    EXPECT_FALSE(TDdpEngine::HasDefault(TDdpEngine::kSigma));
    EXPECT_FALSE(TDdpEngine::HasDefault(TDdpEngine::kStrength));
    EXPECT_EQ(TDdpEngine::DefaultValue(TDdpEngine::kWhitePoint), 30.0);
    dialog.PressCloseBox();
}

TEST_F(DdpDialog, AsksParametersModallyWithoutADocument)
{
    int32_t shown = 0;
    bool pressOk = true;
    TFakeLiveWindow* modal = nullptr;
    SetDdpParameterDialog([&] {
        ++shown;
        TFakeLiveWindow& window = dialogs.emplace_back();
        modal = &window;
        window.Make<TDdpEngine>();
        LiveDialog(TLiveDialog::Ddp) = &window;
        window.SetDocument(TLiveLaunch{});
        window.Boxes[TDdpEngine::kHighPassBox] = true;
        window.Type(TDdpEngine::kGamma, 66.0);
        window.Type(TDdpEngine::kStrength, 15.0);
        // Preview does nothing without a document.
        window.Frame().ButPreviewClick();
        EXPECT_FALSE(window.Frame().Previewed);
        EXPECT_TRUE(window.As<TDdpEngine>().ColourControlsEnabled());
        if (pressOk)
            window.Frame().ButOKClick();
        else
            window.PressCloseBox();
        EXPECT_FALSE(window.Open);
    });

    pressOk = false;
    EXPECT_FALSE(AskDdpParameters());
    EXPECT_EQ(GlobalOptions.Filters.DDPGamma, 80.0);
    EXPECT_EQ(LiveDialog(TLiveDialog::Ddp), nullptr);

    pressOk = true;
    EXPECT_TRUE(AskDdpParameters());
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(GlobalOptions.Filters.DDPGamma, 66.0);
    EXPECT_EQ(GlobalOptions.Filters.DDPStrengthHP, 15.0);
    EXPECT_TRUE(GlobalOptions.Filters.DDPHighPass);
    EXPECT_EQ(LiveDialog(TLiveDialog::Ddp), nullptr);
    ASSERT_NE(modal, nullptr);

    // While the live dialog is open the question is refused unseen.
    TAstroDocument* document = OpenScale(false);
    const int32_t items = document->History().Count();
    OVMasterLiveFilter->DDP(document);
    EXPECT_FALSE(AskDdpParameters());
    EXPECT_EQ(shown, 2);
    Dialog().PressCloseBox();
    EXPECT_EQ(document->History().Count(), items);
}

} // namespace ddp_dialog_test
} // namespace ov::test
