// The blur and sharpen dialogs on the frame: each OK gives what a direct
// call of its operation on the undo image gives, and records the values as
// the dialog shows them; the rules of the low-pass and multiscale dialogs.

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/image/TBWImage.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/GaussEngine.h"
#include "dialogs/LHPassEngine.h"
#include "dialogs/MultiLPEngine.h"
#include "dialogs/MultiScaleEngine.h"
#include "dialogs/UMaskEngine.h"
#include "dialogs/WaveletEngine.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/GaussFilter.h"
#include "imaging/LowpassFilter.h"
#include "imaging/UnsharpMask.h"
#include "imaging/WaveletFilter.h"
#include "vcl/KeyCodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ov::test {
namespace blur_dialogs_test {

// Opens the blur, sharpen, multiscale and wavelet dialogs through OVMasterLiveFilter, works their
// edits, boxes and bars as a user would, and checks what reaches the image, the undo list and the
// history. SetUp installs the engines behind the dialog kinds, so that a launch creates a dialog
// which Dialog() then drives. The pixel tests copy the undo image after the launch, run the filter
// directly on that copy and compare the result with the document. Values kept by one OK come back
// at the next launch of the same dialog, so the order of launches within a test matters.
class BlurDialogs : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        Install<TGaussEngine>(TLiveDialog::Gauss);
        Install<TLowPassEngine>(TLiveDialog::LowPass);
        Install<TUMaskEngine>(TLiveDialog::UMask);
        Install<TMultiScaleHPEngine>(TLiveDialog::MultiScaleHP);
        Install<TMultiLowpassEngine>(TLiveDialog::MultiLowpass);
        Install<TWaveletEngine>(TLiveDialog::Wavelet);
    }

    // A document holding a real 536 x 520 frame of 16-bit integers.
    TAstroDocument* OpenFrame()
    {
        TAstroDocument* document = Open(4, 4);
        // EXPECT and not ASSERT, since a failed ASSERT returns without a value and does not
        // compile in a function that returns a pointer.
        EXPECT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/fits/a8280271.fits", *document->Image),
                  "");
        // The pixel tests round their expected image with UpdateMinMaxRounded, which fits integer
        // data.
        EXPECT_FALSE(document->IsRealValued());
        return document;
    }
};

// One row of the table below: how to open a dialog, what to change in it, and the direct call,
// history code and history values its OK has to match.
struct TDialogCase
{
    const char* Name;
    std::function<void(TAstroDocument*)> Launch;
    // Typed into the edits before OK: (index, value).
    std::vector<std::pair<int32_t, double>> Typed;
    // Boxes clicked before OK: (index, ticked).
    std::vector<std::pair<int32_t, bool>> Ticked;
    // The operation called directly: Expected holds a copy of the source.
    std::function<void(TAImage& expected, const TAImage& source)> Direct;
    uint8_t Code;
    // Its length also sets how many values are read back from the history item.
    std::vector<double> Recorded;
};

TEST_F(BlurDialogs, OkGivesTheOperationOnTheUndoImageBitForBit)
{
    // The low-pass, high-pass and multiscale low-pass rows capture this by reference, so it has to
    // outlive the table.
    TBWImage kernel;
    // The rows run in order and share the kept values. The direct calls take the complement of the
    // opacity: 70 typed becomes 0.3 for Gauss, 80 becomes 20 for the low pass. Values not typed
    // are the ones the dialog opened with, such as strength 20 and opacity 100 in the high-pass
    // row.
    const std::vector<TDialogCase> cases = {
        {"Gauss",
         [](TAstroDocument* d) { OVMasterLiveFilter->Gauss(d); },
         {{0, 3.5}, {1, 70.0}},
         {},
         [](TAImage& e, const TAImage& s) { GaussFilter(e, &s, 3.5, 0.3); },
         18,
         {3.5, 70.0}},
        // The sigma kept by the OK before.
        {"Gauss at opacity 0",
         [](TAstroDocument* d) { OVMasterLiveFilter->Gauss(d); },
         {{1, 0.0}},
         {},
         [](TAImage&, const TAImage&) {},
         18,
         {3.5, 0.0}},
        {"low pass",
         [](TAstroDocument* d) { OVMasterLiveFilter->LowPass(d, false); },
         {{0, 35.0}, {2, 80.0}},
         {},
         [&](TAImage& e, const TAImage& s) { LowpassFilter(e, &s, kernel, 35, 0, 20); },
         25,
         {35.0, 0.0, 80.0}},
        {"high pass, adaptive",
         [](TAstroDocument* d) { OVMasterLiveFilter->LowPass(d, true); },
         {{1, 42.6}},
         {{TLowPassEngine::kAdaptiveBox, true}},
         [&](TAImage& e, const TAImage& s) { HighpassFilter(e, &s, kernel, 20, 43, 0); },
         24,
         {20.0, 43.0, 100.0}},
        {"unsharp mask",
         [](TAstroDocument* d) { OVMasterLiveFilter->UnsharpMask(d); },
         {{0, 2.2}, {1, 35.0}, {2, 0.25}},
         {},
         [](TAImage& e, const TAImage& s) { UnsharpMaskFilter(e, &s, 2.2, 35.0, 0.25); },
         54,
         {2.2, 35.0, 0.25}},
        {"multiscale high pass",
         [](TAstroDocument* d) { OVMasterLiveFilter->MultiscaleHighPass(d); },
         {{0, 1.5}, {1, 3.0}, {3, 0.8}},
         {{1, false}},
         [](TAImage& e, const TAImage& s) { MultiscaleHighpassFilter(e, &s, 1.5, 0.0, 0.0, 0.8); },
         78,
         {1.5, 0.0, 0.0, 0.8}},
        {"multiscale low pass",
         [](TAstroDocument* d) { OVMasterLiveFilter->MultiscaleLowPass(d); },
         {{0, 30.0}, {1, 12.0}, {2, 60.0}},
         {{2, false}},
         [&](TAImage& e, const TAImage& s) {
             // Level 2 was typed as 60 with its box off, so it enters as 0; the closing 10 is 100
             // minus the recorded opacity of 90.
             MultiscaleLowpassFilter(e, &s, nullptr, kernel, 30, 12, 0, 10);
         },
         79,
         {30.0, 12.0, 0.0, 90.0}},
    };
    for (const TDialogCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAstroDocument* document = OpenFrame();
        c.Launch(document);
        TAImage source;
        // Taken after the launch, which creates the undo level, and before a change can touch the
        // image.
        document->GetUndoImage()->CopyTo(source);
        // Boxes go first, so a level typed after its box was cleared still has to count as 0, as
        // the 3.0 of the multiscale high pass does.
        for (const auto& [index, on] : c.Ticked)
            Dialog().Tick(index, on);
        for (const auto& [index, value] : c.Typed)
            Dialog().Type(index, value);
        Dialog().Frame().ButOKClick();
        ASSERT_FALSE(Dialog().Open);

        // An image of whole numbers keeps whole numbers: the range step
        // after the operation rounds the pixels.
        TAImage expected;
        // Starting from the source lets the opacity 0 row, whose direct call does nothing, expect
        // an unchanged image.
        source.CopyTo(expected);
        c.Direct(expected, source);
        expected.UpdateMinMaxRounded();
        EXPECT_TRUE(SamePixels(*document->Image, expected));
        EXPECT_EQ(LastHistoryItem(*document).FilterKind, c.Code);
        EXPECT_EQ(LastHistoryValues(*document, c.Recorded.size()), c.Recorded);
        // The undo level holds the frame as it was.
        EXPECT_TRUE(SamePixels(*document->UndoList.Newest(), source));
    }
}

// At full opacity the blur's last pass takes the value range as it writes
// the rows: the image, its range and background are those of the blur
// followed by the range pass over the whole image.
TEST_F(BlurDialogs, GaussianPreviewTakesTheRangeOfTheWholeImage)
{
    TAstroDocument* document = OpenFrame();
    OVMasterLiveFilter->Gauss(document);
    TAImage source;
    document->GetUndoImage()->CopyTo(source);
    Dialog().Type(TGaussEngine::kOpacity, 100.0);
    Dialog().Type(TGaussEngine::kSigma, 2.2);
    // An impossible range is planted so that the comparison of Minimum and Maximum fails unless
    // the preview really writes both.
    document->Image->Minimum = -7.0f;
    document->Image->Maximum = -7.0f;
    Dialog().Frame().ButPreviewClick();

    TAImage expected;
    source.CopyTo(expected);
    // Opacity 100 leaves no share of the source, hence the 0.0 here.
    GaussFilter(expected, &source, 2.2, 0.0);
    expected.UpdateMinMaxRounded();
    expected.UpdateBackground();
    const TAImage& shown = *document->Image;
    EXPECT_TRUE(SamePixels(shown, expected));
    EXPECT_EQ(shown.Minimum, expected.Minimum);
    EXPECT_EQ(shown.Maximum, expected.Maximum);
    EXPECT_EQ(shown.Background, expected.Background);
    Dialog().Frame().ButOKClick();
}

TEST_F(BlurDialogs, GaussianTrackBarsFollowTheirScales)
{
    OVMasterLiveFilter->Gauss(Open());
    EXPECT_EQ(Dialog().Tracks[TGaussEngine::kSigma], 110);
    EXPECT_EQ(Dialog().Tracks[TGaussEngine::kOpacity], 1000);
    Dialog().Drag(TGaussEngine::kOpacity, 994);
    EXPECT_EQ(Dialog().Edits[TGaussEngine::kOpacity], 99.0);
    Dialog().Drag(TGaussEngine::kOpacity, 995);
    EXPECT_EQ(Dialog().Edits[TGaussEngine::kOpacity], 100.0);
}

// With the box off the filter gets 0 whatever the edit says. With it on, the value is rounded and
// kept at 1 or more: 0 and 0.4 give 1, 77.5 gives 78.
TEST_F(BlurDialogs, LowPassRecordsTheAdaptiveValueItPassed)
{
    struct TCase
    {
        bool BoxOn;
        double Typed;
        double Recorded;
    };
    for (const TCase& c :
         {TCase{false, 70.0, 0.0}, TCase{true, 0.0, 1.0}, TCase{true, 0.4, 1.0}, TCase{true, 77.5, 78.0}}) {
        SCOPED_TRACE(std::to_string(c.BoxOn) + " " + std::to_string(c.Typed));
        TAstroDocument* document = Open();
        OVMasterLiveFilter->LowPass(document, false);
        Dialog().Tick(TLowPassEngine::kAdaptiveBox, c.BoxOn);
        Dialog().Type(TLowPassEngine::kAdaptive, c.Typed);
        // Asked before OK, while the engine still works on the open dialog.
        EXPECT_EQ(Dialog().As<TLowPassEngine>().PassedAdaptive(), static_cast<int32_t>(c.Recorded));
        Dialog().Frame().ButOKClick();
        // The recorded order is strength, adaptive, opacity, so index 1 is the adaptive value.
        EXPECT_EQ(LastHistoryValues(*document, 3)[1], c.Recorded);
        // What is kept is what the edit showed.
        EXPECT_EQ(LiveLastValues().LowPass[0].Adaptive, c.Typed);
        EXPECT_EQ(LiveLastValues().LowPass[0].AdaptiveOn, c.BoxOn);
    }
}

// Both commands run the same engine class but keep separate values, low pass in LowPass[0] and
// high pass in LowPass[1]. The launches alternate to show that neither OK leaks into the other.
TEST_F(BlurDialogs, LowAndHighPassKeepTheirOwnValues)
{
    TAstroDocument* document = Open();
    OVMasterLiveFilter->LowPass(document, false);
    Dialog().Type(TLowPassEngine::kStrength, 61.0);
    Dialog().Tick(TLowPassEngine::kAdaptiveBox, true);
    Dialog().Frame().ButOKClick();

    OVMasterLiveFilter->LowPass(document, true);
    // The low pass has just kept 61 and a ticked box, yet the high pass opens with 20 and an
    // unticked one.
    EXPECT_EQ(Dialog().Edits[TLowPassEngine::kStrength], 20.0);
    EXPECT_FALSE(Dialog().Boxes[TLowPassEngine::kAdaptiveBox]);
    Dialog().Type(TLowPassEngine::kOpacity, 40.0);
    Dialog().Frame().ButOKClick();
    EXPECT_EQ(LastHistoryItem(*document).FilterKind, 24);

    OVMasterLiveFilter->LowPass(document, false);
    EXPECT_EQ(Dialog().Edits[TLowPassEngine::kStrength], 61.0);
    EXPECT_EQ(Dialog().Edits[TLowPassEngine::kOpacity], 100.0);
    EXPECT_TRUE(Dialog().Boxes[TLowPassEngine::kAdaptiveBox]);
    Dialog().PressCloseBox();
    EXPECT_EQ(LiveLastValues().LowPass[1].Opacity, 40.0);
}

// A level whose box is off is recorded as 0 and also kept as 0, so the typed 6.0 is gone at the
// next launch and does not wait behind the box.
TEST_F(BlurDialogs, MultiscaleLevelsOffCountAndAreKeptAsZero)
{
    TAstroDocument* document = Open(16, 16);
    // At program start every level is 0: a first OK records zeros.
    OVMasterLiveFilter->MultiscaleHighPass(document);
    Dialog().Frame().ButOKClick();
    EXPECT_EQ(LastHistoryValues(*document, 4), (std::vector<double>(4, 0.0)));

    OVMasterLiveFilter->MultiscaleHighPass(document);
    Dialog().Type(0, 4.0);
    Dialog().Type(2, 6.0);
    Dialog().Tick(2, false);
    Dialog().Frame().ButOKClick();
    EXPECT_EQ(LastHistoryValues(*document, 4), (std::vector<double>{4.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(LiveLastValues().MultiScaleHP[2], 0.0);
    OVMasterLiveFilter->MultiscaleHighPass(document);
    EXPECT_EQ(Dialog().Edits[0], 4.0);
    EXPECT_EQ(Dialog().Edits[2], 0.0);
    // The two nearest indices outside the four levels, 0 to 3, have to throw.
    EXPECT_THROW(Dialog().As<TMultiScaleHPEngine>().Level(4), EOrvetica);
    EXPECT_THROW(Dialog().As<TMultiScaleHPEngine>().Level(-1), EOrvetica);
    Dialog().PressCloseBox();

    OVMasterLiveFilter->MultiscaleLowPass(document);
    Dialog().Frame().ButOKClick();
    // Three levels followed by the opacity, which starts at 90.
    EXPECT_EQ(LastHistoryValues(*document, 4), (std::vector<double>{0.0, 0.0, 0.0, 90.0}));
}

// The pyramid is built by the first preview, reused by the next one although a level changed, and
// released on close. The same pointer after the second preview is the proof of reuse.
TEST_F(BlurDialogs, MultiscaleLowPassBuildsItsPyramidOnceAndFreesIt)
{
    TAstroDocument* document = Open(32, 24);
    OVMasterLiveFilter->MultiscaleLowPass(document);
    // This reference is read again after the close box, which works because the fixture keeps the
    // closed dialog and its engine alive.
    const TMultiLowpassEngine& engine = Dialog().As<TMultiLowpassEngine>();
    EXPECT_EQ(engine.Pyramid(), nullptr);
    Dialog().Type(0, 20.0);
    Dialog().Frame().ButPreviewClick();
    const TMultiScaleImage* pyramid = engine.Pyramid();
    ASSERT_NE(pyramid, nullptr);
    Dialog().Type(1, 20.0);
    Dialog().Frame().ButPreviewClick();
    EXPECT_EQ(engine.Pyramid(), pyramid);
    Dialog().PressCloseBox();
    EXPECT_EQ(engine.Pyramid(), nullptr);
    // Closing after previews also removes the undo level made at the launch.
    EXPECT_EQ(document->UndoLevelCount(), 0);
}

// The edit reaches further than the bar: 35 leaves the bar at its end, 1000, but stays valid, and
// 70 is cut to the edit's own limit of 50, which is what the history gets.
TEST_F(BlurDialogs, UnsharpCoefficientGoesPastItsTrackBar)
{
    TAstroDocument* document = Open();
    OVMasterLiveFilter->UnsharpMask(document);
    EXPECT_EQ(Dialog().Edits[TUMaskEngine::kSigma], 1.2);
    Dialog().Type(TUMaskEngine::kCoefficient, 35.0);
    EXPECT_EQ(Dialog().Tracks[TUMaskEngine::kCoefficient], 1000);
    Dialog().Type(TUMaskEngine::kCoefficient, 70.0);
    Dialog().Frame().ButOKClick();
    EXPECT_EQ(LastHistoryValues(*document, 3), (std::vector<double>{1.2, 50.0, 0.0}));
}

// The multiscale high-pass command opens the wavelet dialog instead only
// with Shift held while the extra marks are on.
TEST_F(BlurDialogs, ShiftWithExtraMarksOpensTheWaveletDialog)
{
    struct TCase
    {
        bool Switch1, Switch2, Shift;
        TLiveDialog Opened;
    };
    // Either switch counts as the extra marks, but it takes Shift as well; Shift alone or a switch
    // alone still opens the multiscale dialog.
    const TCase cases[] = {
        {false, false, false, TLiveDialog::MultiScaleHP}, {false, false, true, TLiveDialog::MultiScaleHP},
        {true, false, false, TLiveDialog::MultiScaleHP},  {true, false, true, TLiveDialog::Wavelet},
        {false, true, true, TLiveDialog::Wavelet},
    };
    TAstroDocument* document = Open(16, 16);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Switch1 << c.Switch2 << c.Shift);
        GlobalOptions.TestSwitch1 = c.Switch1;
        GlobalOptions.TestSwitch2 = c.Switch2;
        Ui.SetKeyDown(vcl::VK_SHIFT, c.Shift);
        OVMasterLiveFilter->MultiscaleHighPass(document);
        ASSERT_FALSE(dialogs.empty());
        EXPECT_EQ(Dialog().Frame().Kind(), c.Opened);
        EXPECT_EQ(LiveDialog(c.Opened), &Dialog());
        // Closed in each round, so that the next row starts without an open dialog.
        Dialog().PressCloseBox();
    }
}

// OK gives the filter of the shown percentages on the undo image, records
// them in a "Wavelet" event and shows them again next time; Cancel keeps the
// values of the last OK.
TEST_F(BlurDialogs, WaveletOkFiltersTheUndoImageAndRecordsItsPercentages)
{
    TAstroDocument* document = OpenFrame();
    OVMasterLiveFilter->Wavelet(document);
    // The gains and noise levels come before the opacity in the edit order, so the loop ends on
    // the one edit that starts at 100.
    for (int32_t i = 0; i <= TWaveletEngine::kOpacity; ++i)
        EXPECT_EQ(Dialog().Edits[static_cast<size_t>(i)], i == TWaveletEngine::kOpacity ? 100.0 : 0.0);
    TAImage source;
    document->GetUndoImage()->CopyTo(source);
    const std::vector<std::pair<int32_t, double>> typed = {
        {TWaveletEngine::Noise(0), 30.0}, {TWaveletEngine::Noise(1), 20.0}, {TWaveletEngine::Noise(2), 10.0},
        {TWaveletEngine::Gain(0), 40.0},  {TWaveletEngine::Gain(1), 30.5},  {TWaveletEngine::kOpacity, 80.0}};
    for (const auto& [index, value] : typed)
        Dialog().Type(index, value);
    Dialog().Frame().ButOKClick();
    ASSERT_FALSE(Dialog().Open);

    TAImage expected;
    source.CopyTo(expected);
    // Four noise levels, four gains, then the opacity. The zeros are Noise(3), Gain(2) and
    // Gain(3), which were not typed.
    WaveletFilter(expected, source, 30, 20, 10, 0, 40, 30.5, 0, 0, 80);
    expected.UpdateMinMaxRounded();
    // Guards the next check: if the filter changed nothing, a dialog that did nothing would pass
    // too.
    EXPECT_FALSE(SamePixels(expected, source));
    EXPECT_TRUE(SamePixels(*document->Image, expected));
    EXPECT_TRUE(SamePixels(*document->UndoList.Newest(), source));
    const THistoryItem& item = LastHistoryItem(*document);
    EXPECT_EQ(item.Kind, 29);
    EXPECT_EQ(item.FilterKind, 60);
    // Wider gaps part the noise levels, the gains and the opacity; 30.5 keeps its fraction.
    EXPECT_EQ(item.Text, "30  20  10  0    40  30.5  0  0    80");
    EXPECT_NE(item.ToText(-1).find("Wavelet    30  20"), std::string::npos) << item.ToText(-1);

    OVMasterLiveFilter->Wavelet(document);
    EXPECT_EQ(Dialog().Edits[TWaveletEngine::Gain(1)], 30.5);
    EXPECT_EQ(Dialog().Edits[TWaveletEngine::kOpacity], 80.0);
    // Typed and then dropped by the close box, so the kept Gain[3] below is still the 0 of the
    // last OK.
    Dialog().Type(TWaveletEngine::Gain(3), 90.0);
    Dialog().PressCloseBox();
    EXPECT_EQ(LiveLastValues().Wavelet.Gain[3], 0.0);
    EXPECT_EQ(LiveLastValues().Wavelet.Noise[0], 30.0);
}

} // namespace blur_dialogs_test
} // namespace ov::test
