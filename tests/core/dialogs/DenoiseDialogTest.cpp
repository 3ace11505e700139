// The denoise dialog on the frame: its quadratic sigma bar, the rule that
// decides whether a preview reports to the wait window, and what a cancel in
// the wait window leaves.

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/ImageProgressHook.h"
#include "base/image/TBWImage.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/DenoiseEngine.h"
#include "dialogs/LiveLastValues.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/DenoiseFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace ov::test {
namespace denoise_dialog_test {

class DenoiseDialog : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        Install<TDenoiseEngine>(TLiveDialog::Denoise);
    }

    TAstroDocument* OpenScale()
    {
        TAstroDocument* document = Open(4, 4);
        EXPECT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/fits/scale.fits", *document->Image), "");
        return document;
    }

    // Counts the operation's progress reports (rows of a plane; not the
    // closing of the wait window every run ends with); answers Go. The hook
    // is called from the operation's workers as well.
    void CountReports(bool go = true)
    {
        SetImageProgressHook([this, go](int32_t, int32_t, int32_t, int32_t planes) {
            if (planes > 0) ++reports;
            return go;
        });
    }

    std::atomic<int32_t> reports = 0;
};

TEST(DenoiseSigmaScale, MapsQuadraticallyInHundredthsBothWays)
{
    const TTrackScale& scale = TDenoiseEngine::kParameters[TDenoiseEngine::kSigma].Scale;
    struct TCase
    {
        int32_t Position;
        double Value;
    };
    for (const TCase& c :
         {TCase{0, 0.0}, TCase{100, 0.1}, TCase{500, 2.5}, TCase{1000, 10.0}, TCase{265, 0.7}}) {
        SCOPED_TRACE(c.Position);
        EXPECT_DOUBLE_EQ(scale.Value(c.Position), c.Value);
        EXPECT_EQ(scale.Position(c.Value), c.Position);
    }
    // (0.264)^2 x 1000 = 69.696: hundredths of the value.
    EXPECT_DOUBLE_EQ(scale.Value(264), 0.7);
    EXPECT_DOUBLE_EQ(scale.Value(263), 0.69);
    // Values past the bar's end stop at it.
    EXPECT_EQ(scale.Position(40.0), 1000);
}

TEST_F(DenoiseDialog, OkGivesTheOperationOnTheUndoImageBitForBit)
{
    TAstroDocument* document = OpenScale();
    OVMasterLiveFilter->Denoise(document);
    TAImage source;
    document->GetUndoImage()->CopyTo(source);
    EXPECT_EQ(Dialog().Edits[TDenoiseEngine::kSigma], 0.7);
    EXPECT_EQ(Dialog().Tracks[TDenoiseEngine::kSigma], 265);
    EXPECT_EQ(Dialog().Edits[TDenoiseEngine::kOpacity], 80.0);
    Dialog().Type(TDenoiseEngine::kSigma, 1.3);
    Dialog().Type(TDenoiseEngine::kOpacity, 60.0);
    Dialog().Choose(TDenoiseEngine::kKernelList, 1);
    Dialog().Frame().ButOKClick();
    ASSERT_FALSE(Dialog().Open);

    TAImage expected;
    source.CopyTo(expected);
    ASSERT_TRUE(DenoiseFilter(expected, &source, 1.3F, 0.6F, 2, true, false));
    expected.UpdateMinMaxRounded();
    EXPECT_TRUE(SamePixels(*document->Image, expected));
    EXPECT_EQ(LastHistoryItem(*document).FilterKind, 53);
    EXPECT_EQ(LastHistoryValues(*document, 3), (std::vector<double>{1.3, 60.0, 2.0}));

    // The next dialog opens with these values and that kernel.
    OVMasterLiveFilter->Denoise(document);
    EXPECT_EQ(Dialog().Edits[TDenoiseEngine::kSigma], 1.3);
    EXPECT_EQ(Dialog().Lists[TDenoiseEngine::kKernelList], 1);
    Dialog().PressCloseBox();
}

TEST_F(DenoiseDialog, OnlyRealtimeChangesAwayFromOkRunUnreported)
{
    struct TCase
    {
        const char* Name;
        bool Realtime;
        bool OkFocus;
        // Preview button (false: a typed change).
        bool Button;
        bool Reported;
    };
    const std::vector<TCase> cases = {
        {"Preview, Realtime up", false, false, true, true},
        {"change under Realtime", true, false, false, false},
        {"change under Realtime, OK focused", true, true, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAstroDocument* document = OpenScale();
        OVMasterLiveFilter->Denoise(document);
        TFakeLiveWindow& dialog = Dialog();
        if (c.Realtime) dialog.Frame().ButRealtimeClick();
        dialog.OkFocus = c.OkFocus;
        reports = 0;
        CountReports();
        if (c.Button)
            dialog.Frame().ButPreviewClick();
        else
            dialog.Type(TDenoiseEngine::kSigma, 2.0);
        EXPECT_TRUE(dialog.Frame().Previewed);
        EXPECT_EQ(reports.load() > 0, c.Reported);
        // The dialog is disabled and enabled again around every run.
        EXPECT_EQ(dialog.ComputingCalls % 2, 0);
        EXPECT_GT(dialog.ComputingCalls, 0);

        // OK's own preview always reports, also under Realtime.
        dialog.OkFocus = false;
        dialog.Choose(TDenoiseEngine::kKernelList, 2);
        ClearImageProgressHook();
        reports = 0;
        CountReports();
        dialog.Frame().Changed = true;
        dialog.Frame().ButOKClick();
        EXPECT_GT(reports.load(), 0);
        EXPECT_FALSE(dialog.Open);
        EXPECT_EQ(LastHistoryValues(*document, 3)[2], 3.0);
        ClearImageProgressHook();
    }
}

TEST_F(DenoiseDialog, CancelInTheWaitWindowGivesTheImageBack)
{
    TAstroDocument* document = OpenScale();
    OVMasterLiveFilter->Denoise(document);
    TFakeLiveWindow& dialog = Dialog();
    TAImage source;
    document->GetUndoImage()->CopyTo(source);
    dialog.Frame().ButPreviewClick();
    ASSERT_TRUE(dialog.CompareVisible);

    CountReports(false);
    dialog.Type(TDenoiseEngine::kSigma, 3.0);
    dialog.Frame().ButPreviewClick();
    EXPECT_TRUE(SamePixels(*document->Image, source));
    EXPECT_FALSE(dialog.CompareVisible);
    EXPECT_FALSE(dialog.Frame().Previewed);
    EXPECT_TRUE(dialog.Frame().Changed);
    EXPECT_TRUE(dialog.Open);
    EXPECT_EQ(document->UndoLevelCount(), 1);

    // A cancelled OK closes with nothing recorded and the level dropped.
    const int32_t items = document->History().Count();
    dialog.Frame().ButOKClick();
    EXPECT_FALSE(dialog.Open);
    EXPECT_EQ(document->History().Count(), items);
    EXPECT_EQ(document->UndoLevelCount(), 0);
    EXPECT_TRUE(SamePixels(*document->Image, source));
    EXPECT_EQ(LiveLastValues().Denoise.Sigma, 0.7);
}

} // namespace denoise_dialog_test
} // namespace ov::test
