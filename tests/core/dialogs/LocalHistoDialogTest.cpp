// The local histogram equalization dialog on the frame: its rounded
// exponential bars, the approximation box that governs Realtime, and the
// hourglass for large images.

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/image/TBWImage.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/LiveLastValues.h"
#include "dialogs/LocalHistoEngine.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/LocalHistoFilter.h"
#include "vcl/UiServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace ov::test {
namespace local_histo_dialog_test {

// Drives the local histogram dialog through a fake window and checks what reaches the document. A
// test opens a document, launches the dialog with OVMasterLiveFilter->LocalHistogram, and only
// then fetches the window with Dialog(). Values go in through Type and Tick, or straight into
// Boxes when the test calls the engine's handler itself. Results are read from the document's
// image and history, the engine's flags and the last values. The scale test stands apart and needs
// no dialog.
class LocalHistoDialog : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        Install<TLocalHistoEngine>(TLiveDialog::LocalHisto);
    }

    // The 4 x 4 document is only a target for the loader, which reports success with an empty
    // string.
    TAstroDocument* OpenScale()
    {
        TAstroDocument* document = Open(4, 4);
        EXPECT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/fits/scale.fits", *document->Image), "");
        return document;
    }
};

TEST(LocalHistoScales, RadiusIsWholeAndStrengthInTenths)
{
    const TTrackScale& radius = TLocalHistoEngine::kParameters[TLocalHistoEngine::kRadius].Scale;
    const TTrackScale& strength = TLocalHistoEngine::kParameters[TLocalHistoEngine::kStrength].Scale;
    EXPECT_EQ(radius.Value(0), 10.0);
    EXPECT_EQ(radius.Value(1000), 400.0);
    EXPECT_EQ(strength.Value(1000), 100.0);
    // Steps of 37 sample 28 positions from 0 to 999; the end at 1000 is covered above.
    for (int32_t p = 0; p <= 1000; p += 37) {
        SCOPED_TRACE(p);
        const double r = radius.Value(p);
        EXPECT_EQ(r, std::nearbyint(r));
        const double s = strength.Value(p) * 10.0;
        // Tenths have no exact binary form, so strength needs a tolerance, while the whole radius
        // is compared exactly.
        EXPECT_NEAR(s, std::nearbyint(s), 1e-9);
    }
    // The bars take the rounded value back to a nearby position.
    EXPECT_LE(std::abs(radius.Position(radius.Value(500)) - 500), 3);
}

TEST_F(LocalHistoDialog, OkGivesTheOperationOnTheUndoImageBitForBit)
{
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast);
        // OK stores its values as the last values, so the second pass must start from a reset to
        // be independent of the first.
        ResetLiveLastValues();
        TAstroDocument* document = OpenScale();
        OVMasterLiveFilter->LocalHistogram(document);
        TAImage source;
        // The undo image is copied before any edit and serves as the input for the expected
        // result.
        document->GetUndoImage()->CopyTo(source);
        TFakeLiveWindow& dialog = Dialog();
        EXPECT_EQ(dialog.Edits, (std::vector<double>{20.0, 10.0, 100.0}));
        dialog.Tick(TLocalHistoEngine::kApproxBox, fast);
        dialog.Type(TLocalHistoEngine::kRadius, 15.0);
        dialog.Type(TLocalHistoEngine::kStrength, 35.0);
        dialog.Type(TLocalHistoEngine::kOpacity, 90.0);
        dialog.Frame().ButOKClick();
        ASSERT_FALSE(dialog.Open);

        TAImage expected;
        source.CopyTo(expected);
        // The dialog's percentages reach the filter as fractions: strength 35 as 0.35 and opacity
        // 90 as 0.9. The radius 15 is passed unchanged.
        ASSERT_TRUE(LocalHistoFilter(expected, &source, 15, 0.35, 0.9, fast));
        expected.UpdateMinMaxRounded();
        EXPECT_TRUE(SamePixels(*document->Image, expected));
        EXPECT_EQ(LastHistoryItem(*document).FilterKind, 107);
        // The history keeps the values as typed, in the order radius, strength, opacity, with the
        // approximation box last as 1 or 0.
        EXPECT_EQ(LastHistoryValues(*document, 4), (std::vector<double>{15.0, 35.0, 90.0, fast ? 1.0 : 0.0}));
        EXPECT_EQ(LiveLastValues().LocalHisto.Approx, fast);
    }
}

// Clearing the box releases Realtime and disables it; ticking the box again enables the button but
// does not press it.
TEST_F(LocalHistoDialog, ClearingTheApproximationLetsRealtimeUp)
{
    TAstroDocument* document = OpenScale();
    OVMasterLiveFilter->LocalHistogram(document);
    TFakeLiveWindow& dialog = Dialog();
    auto& engine = dialog.As<TLocalHistoEngine>();
    dialog.Frame().ButRealtimeClick();
    ASSERT_TRUE(engine.RealtimeDown());
    ASSERT_TRUE(engine.Previewed);

    dialog.Boxes[TLocalHistoEngine::kApproxBox] = false;
    // Writing to Boxes changes only the state of the box, so the handler is called by hand with
    // the same value.
    engine.ApproxClicked(false);
    EXPECT_FALSE(engine.RealtimeDown());
    EXPECT_FALSE(dialog.RealtimeLook);
    EXPECT_FALSE(engine.RealtimeEnabled());
    EXPECT_TRUE(engine.Changed);

    // Ticked again: Realtime usable but still up, so edits do not preview.
    dialog.Boxes[TLocalHistoEngine::kApproxBox] = true;
    engine.ApproxClicked(true);
    EXPECT_TRUE(engine.RealtimeEnabled());
    EXPECT_FALSE(engine.RealtimeDown());
    // The fill is a marker: a preview run by the edit below would write over it, so an unchanged
    // first pixel shows that none ran.
    document->Image->Fill(1.0F);
    dialog.Type(TLocalHistoEngine::kStrength, 50.0);
    EXPECT_EQ(document->Image->Main->Data[0], 1.0F);
    dialog.PressCloseBox();
}

// Each row after the first changes one condition of the first: the size, the variant or the focus.
// Every one of the three is therefore shown to be needed for the hourglass.
TEST_F(LocalHistoDialog, HourglassOnlyForLargeApproximatedRunsAskedByAButton)
{
    struct TCase
    {
        const char* Name;
        int32_t W, H;
        bool Approx;
        bool PreviewFocus;
        bool Hourglass;
    };
    // 3163 x 3162 = 10,001,406 pixels; 3162 x 3162 = 9,998,244.
    const std::vector<TCase> cases = {
        {"large, Preview focused", 3163, 3162, true, true, true},
        {"at most the limit", 3162, 3162, true, true, false},
        {"exact variant", 3163, 3162, false, true, false},
        {"no button focused", 3163, 3162, true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAstroDocument* document = Open(c.W, c.H);
        OVMasterLiveFilter->LocalHistogram(document);
        TFakeLiveWindow& dialog = Dialog();
        dialog.Boxes[TLocalHistoEngine::kApproxBox] = c.Approx;
        // Opacity 0 copies the source: the run is quick at any size.
        dialog.Type(TLocalHistoEngine::kOpacity, 0.0);
        dialog.PreviewFocus = c.PreviewFocus;
        EXPECT_EQ(PreviewShowsHourglass(dialog, Ui), c.Hourglass);
        // Each case closes its dialog and document, so the next launch starts with its own pair.
        dialog.PressCloseBox();
        document->Close();
    }
}

} // namespace local_histo_dialog_test
} // namespace ov::test
