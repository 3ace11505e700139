// The gradient removal dialogs on the frame: the point grid, the timer that
// follows points edited in the image window, the event item, the model that
// cannot be made, the hidden points; and the adaptive dialog whose buttons
// rest while its operation runs.

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/ImageProgressHook.h"
#include "base/image/TBWImage.h"
#include "base/stars/TStarList.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "core/documents/FakeWindows.h"
#include "dialogs/LiveLastValues.h"
#include "dialogs/RemGradAdaptEngine.h"
#include "dialogs/RemGradientEngine.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/GradientAdaptive.h"
#include "imaging/GradientPoints.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace ov::test {
namespace rem_gradient_dialog_test {

// Replaces the opened image by the 20 x 21 test image and returns the same document, so that
// opening and loading fit into one expression.
TAstroDocument* LoadScale(TAstroDocument* document)
{
    EXPECT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/fits/scale.fits", *document->Image), "");
    return document;
}

// Counts the panel redraws of any window since the call log was last cleared; callers clear the
// log just before the step they want to measure.
int32_t Redraws()
{
    return static_cast<int32_t>(
        std::count_if(CallLog().begin(), CallLog().end(),
                      [](const std::string& call) { return call.ends_with(".RedrawPanel"); }));
}

// The model and the result the dialog must give on Source with the
// document's points.
void ExpectedPointsResult(const TAImage& source, const TAstroDocument& document, double smooth,
                          double opacity, bool divide, bool flat, TAImage& expected)
{
    std::vector<TGradientPoint> points;
    for (const TStarItem& p : document.Points.Items())
        points.push_back({p.X, p.Y, 0.0F});
    std::unique_ptr<TAImage> model = NewGradientModelImage(source);
    // ASSERT leaves this helper alone, not the calling test; the caller would then compare against
    // an empty image and fail there as well.
    ASSERT_TRUE(model);
    // The model has to be filled before it is applied, because its mean goes into the next step.
    RemoveGradientPointsPrepare(*model, source, smooth, points.data(), static_cast<int32_t>(points.size()));
    source.CopyTo(expected);
    // The dialog's percent becomes a fraction, and the operation's flag means subtract, so the
    // dialog's Divide goes in inverted.
    RemoveGradientPointsApply(expected, source, *model, opacity / 100.0, model->Main->Mean(), !divide, flat);
    // A flat field keeps its fractions; any other result of whole-number data
    // is rounded.
    if (flat)
        expected.UpdateMinMax();
    else
        expected.UpdateMinMaxRounded();
}

class RemGradientDialog : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        Install<TRemGradientEngine>(TLiveDialog::RemoveGradient);
    }
    // Looks the engine up afresh on each call, so it also fits a dialog that was closed and opened
    // again within a test.
    TRemGradientEngine& Engine() { return Dialog().As<TRemGradientEngine>(); }
};

TEST_F(RemGradientDialog, GridStartsAQuarterSpacingFromTheEdges)
{
    // Rows follow the shape of the image: 9 x 2000 / 3000 = 6.
    EXPECT_EQ(TRemGradientEngine::GridRows(3000, 2000, 9), 6);
    // Halves go to the even neighbour: 9 x 250 / 1000 = 2.25, 10 x 250 / 1000 = 2.5.
    EXPECT_EQ(TRemGradientEngine::GridRows(1000, 250, 9), 2);
    EXPECT_EQ(TRemGradientEngine::GridRows(1000, 250, 10), 2);
    // 10 x 350 / 1000 = 3.5 goes to 4, where 2.5 above goes to 2: both are the even neighbour.
    EXPECT_EQ(TRemGradientEngine::GridRows(1000, 350, 10), 4);

    TAstroDocument* document = Open(3000, 2000);
    OVMasterLiveFilter->RemoveGradient(document);
    EXPECT_EQ(Engine().PointsPerRow, 9);
    CallLog().clear();
    Engine().AddPoints();
    const std::span<const TStarItem> points = document->Points.Items();
    // 9 points in each of 6 rows, stored row by row from the top left.
    ASSERT_EQ(points.size(), 54U);
    // Spacing 3000 / 8.5 = 352.94 and 2000 / 5.5 = 363.64.
    EXPECT_EQ(points[0].X, 88);
    // A quarter of the spacing is 88.24 across and 90.91 down, rounded to 88 and 91.
    EXPECT_EQ(points[0].Y, 91);
    EXPECT_EQ(points[1].X, 441);
    // Index 9 opens the second row: 90.91 + 363.64 = 454.55, so 455. Adding to the already rounded
    // 91 would give the same here, but the position is meant to come from the unrounded spacing.
    EXPECT_EQ(points[9].Y, 455);
    // The last point mirrors the first: 3000 - 88.24 = 2911.76 and 2000 - 90.91 = 1909.09.
    EXPECT_EQ(points[53].X, 2912);
    EXPECT_EQ(points[53].Y, 1909);
    EXPECT_GE(Redraws(), 1);
    EXPECT_TRUE(Engine().OkEnabled());
    Dialog().PressCloseBox();
}

// Covers subtraction, division and the flat field. The event text names the points, the smoothing,
// the opacity and the kind of correction but not the flat field, so the first and third cases
// share a text.
TEST_F(RemGradientDialog, OkGivesTheOperationOnTheUndoImageAndRecordsAnEvent)
{
    struct TCase
    {
        bool Divide;
        bool Flat;
        const char* Text;
    };
    for (const TCase& c :
         {TCase{false, false, "25 Points  0.6 80 Subtract"}, TCase{true, false, "25 Points  0.6 80 Divide"},
          TCase{false, true, "25 Points  0.6 80 Subtract"}}) {
        SCOPED_TRACE(c.Text);
        // OK stores the values it used; without the reset the second round would not open with the
        // defaults checked below.
        ResetLiveLastValues();
        TAstroDocument* document = LoadScale(Open(4, 4));
        OVMasterLiveFilter->RemoveGradient(document);
        TFakeLiveWindow& dialog = Dialog();
        EXPECT_EQ(dialog.Edits, (std::vector<double>{0.4, 100.0}));
        EXPECT_FALSE(dialog.Boxes[TRemGradientEngine::kDivideBox]);
        EXPECT_FALSE(dialog.Boxes[TRemGradientEngine::kFlatBox]);
        // OK stays disabled as long as the document has no points to build a model from.
        EXPECT_FALSE(Engine().OkEnabled());
        TAImage source;
        document->GetUndoImage()->CopyTo(source);
        // 5 per row on 20 x 21: 5 rows (5.25).
        Engine().PointsPerRow = 5;
        Engine().AddPoints();
        dialog.Type(TRemGradientEngine::kSmooth, 0.6);
        dialog.Type(TRemGradientEngine::kOpacity, 80.0);
        dialog.Tick(TRemGradientEngine::kDivideBox, c.Divide);
        dialog.Tick(TRemGradientEngine::kFlatBox, c.Flat);
        const int32_t history = document->History().Count();
        dialog.Frame().ButOKClick();
        ASSERT_FALSE(dialog.Open);

        TAImage expected;
        // The points are read after the dialog has closed, which relies on OK leaving them in the
        // document.
        ExpectedPointsResult(source, *document, 0.6, 80.0, c.Divide, c.Flat, expected);
        EXPECT_TRUE(SamePixels(*document->Image, expected));
        ASSERT_EQ(document->History().Count(), history + 1);
        const THistoryItem& item = LastHistoryItem(*document);
        EXPECT_EQ(item.Kind, 16);
        EXPECT_FALSE(item.Masked);
        EXPECT_EQ(item.Text, c.Text);
        // A flat field holds fractions, so the document must turn to real values with it; the
        // other two results stay whole numbers.
        EXPECT_EQ(document->IsRealValued(), c.Flat);
        EXPECT_TRUE(document->Image->Modified);
        EXPECT_EQ(LiveLastValues().RemGradient.Smooth, 0.6);
        EXPECT_EQ(LiveLastValues().RemGradient.Divide, c.Divide);
        EXPECT_EQ(LiveLastValues().RemGradient.PointsPerRow, 5);
    }
}

// The document's PointsChanged flag carries the news from the image window to the timer. Adding a
// point raises it, and a preview or the release of Realtime clears it.
TEST_F(RemGradientDialog, TimerPreviewsChangedPointsOnlyWhileRealtimeIsDown)
{
    TAstroDocument* document = LoadScale(Open(4, 4));
    OVMasterLiveFilter->RemoveGradient(document);
    TFakeLiveWindow& dialog = Dialog();
    // Binding the document forgets earlier point edits.
    EXPECT_FALSE(document->PointsChanged);
    Engine().PointsPerRow = 4;
    Engine().AddPoints();
    EXPECT_TRUE(document->PointsChanged);
    // With Realtime up the tick must neither preview nor clear the flag.
    Engine().TimerPointsTick();
    EXPECT_FALSE(dialog.Frame().Previewed);
    EXPECT_TRUE(document->PointsChanged);

    dialog.Frame().ButRealtimeClick();
    ASSERT_TRUE(dialog.Frame().Previewed);
    EXPECT_FALSE(document->PointsChanged);
    TAImage before;
    document->Image->CopyTo(before);
    // No change of the points: the tick leaves the result alone.
    Engine().TimerPointsTick();
    // One more point beside the 16 of the grid (4 per row, 4 x 21 / 20 = 4.2 rows) is what the
    // next tick has to notice.
    document->SelectPoint(10, 10);
    Engine().TimerPointsTick();
    EXPECT_FALSE(document->PointsChanged);
    EXPECT_FALSE(SamePixels(before, *document->Image));
    TAImage expected;
    // The expected result starts from the undo image with the full set of points, so the tick must
    // rebuild the result and not correct the earlier preview once more.
    ExpectedPointsResult(*document->GetUndoImage(), *document, 0.4, 100.0, false, false, expected);
    EXPECT_TRUE(SamePixels(expected, *document->Image));

    // Switching Realtime up forgets what changed meanwhile.
    document->SelectPoint(12, 3);
    // The second click releases the button, and it must do so without leaving the new point
    // pending for a later tick.
    dialog.Frame().ButRealtimeClick();
    EXPECT_FALSE(document->PointsChanged);
    dialog.PressCloseBox();
}

TEST_F(RemGradientDialog, ModelThatCannotBeMadeRaisesAndRecordsNothing)
{
    TAstroDocument* document = LoadScale(Open(4, 4));
    OVMasterLiveFilter->RemoveGradient(document);
    TFakeLiveWindow& dialog = Dialog();
    Engine().AddPoints();
    TAImage source;
    document->GetUndoImage()->CopyTo(source);
    // Cleared by hand so that a failed OK which still marks the image as modified would show up.
    document->Image->Modified = false;
    const int32_t history = document->History().Count();
    // The model of 20 x 21 is 8 x 8 pixels: refused, while planes of the
    // image's size are still had.
    TBWImage::SetAllocationGate(
        [](int64_t floats) { return floats >= 20 * 21 + 20 + 21 + TBWImage::kBlockExtraFloats; });
    // Caught by hand because the message is checked as well as the type. By the gate's formula an
    // 8 x 8 plane needs 80 floats plus the block extra, below the 461 plus extra that it lets
    // through.
    try {
        dialog.Frame().ButOKClick();
        ADD_FAILURE() << "OK without a model went through";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Out of memory");
    }
    // The gate applies to image allocations in general and has to be lifted before the test goes
    // on. ADD_FAILURE does not leave the function, so this line is reached in that case too.
    TBWImage::SetAllocationGate(nullptr);
    EXPECT_TRUE(dialog.Open);
    EXPECT_EQ(document->History().Count(), history);
    EXPECT_FALSE(document->Image->Modified);
    EXPECT_TRUE(SamePixels(source, *document->Image));
    // A failed build must not leave a half-made model behind, which the next OK could take for a
    // finished one.
    EXPECT_EQ(Engine().Model(), nullptr);

    // Memory back: the next OK goes through.
    dialog.Frame().ButOKClick();
    EXPECT_FALSE(dialog.Open);
    EXPECT_EQ(document->History().Count(), history + 1);
}

// The hidden state is asked without naming a dialog, so it must fall back to visible on closing;
// otherwise the points would stay invisible in the image windows.
TEST_F(RemGradientDialog, HiddenPointsShowAgainWhenTheDialogCloses)
{
    TAstroDocument* document = LoadScale(Open(4, 4));
    EXPECT_FALSE(IsGradientPointsHidden());
    OVMasterLiveFilter->RemoveGradient(document);
    EXPECT_FALSE(IsGradientPointsHidden());
    CallLog().clear();
    Engine().SetPointsVisible(false);
    EXPECT_TRUE(IsGradientPointsHidden());
    EXPECT_EQ(Redraws(), 1);
    Engine().SetPointsVisible(true);
    EXPECT_FALSE(IsGradientPointsHidden());
    // Hidden again on purpose, so that the close has something to restore.
    Engine().SetPointsVisible(false);
    Engine().PointsPerRow = 12;
    // Cleared so that the redraw counted below can come from the close alone.
    CallLog().clear();
    Dialog().PressCloseBox();
    EXPECT_FALSE(IsGradientPointsHidden());
    EXPECT_GE(Redraws(), 1);
    // Every close keeps the points per row; the other values only OK.
    EXPECT_EQ(LiveLastValues().RemGradient.PointsPerRow, 12);

    // The reopened dialog must take over the 12 points per row, but not the hidden state.
    OVMasterLiveFilter->RemoveGradient(document);
    EXPECT_EQ(Engine().PointsPerRow, 12);
    EXPECT_FALSE(IsGradientPointsHidden());
    Dialog().PressCloseBox();
}

class RemGradAdaptDialog : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        Install<TRemGradAdaptEngine>(TLiveDialog::RemGradAdapt);
    }
};

// Compares the dialog with a direct run for subtraction and division, which the history tells
// apart by the codes 39 and 38 with the low pass as the single value.
TEST_F(RemGradAdaptDialog, OkGivesTheOperationOnTheUndoImageBitForBit)
{
    for (const bool divide : {false, true}) {
        SCOPED_TRACE(divide);
        TAstroDocument* document = LoadScale(Open(4, 4));
        OVMasterLiveFilter->RemoveGradientAdaptive(document);
        TFakeLiveWindow& dialog = Dialog();
        EXPECT_EQ(dialog.Frame().HelpTopic(0), 534);
        // This dialog has no Realtime button, so typing and ticking below must leave the image
        // alone until OK or Preview.
        EXPECT_FALSE(dialog.Frame().Variations().HasRealtime);
        TAImage source;
        document->GetUndoImage()->CopyTo(source);
        dialog.Type(TRemGradAdaptEngine::kLowPass, 30.0);
        // The edit and its track bar are kept in step: typing moves the bar.
        EXPECT_EQ(dialog.Tracks[TRemGradAdaptEngine::kLowPass], 30);
        dialog.Tick(TRemGradAdaptEngine::kDivideBox, divide);
        // Nothing previews by itself.
        EXPECT_FALSE(dialog.Frame().Previewed);
        dialog.Frame().ButOKClick();
        ASSERT_FALSE(dialog.Open);

        TAImage expected;
        source.CopyTo(expected);
        ASSERT_TRUE(RemoveGradientAdaptive(expected, &source, 30.0, divide));
        expected.UpdateMinMaxRounded();
        EXPECT_TRUE(SamePixels(*document->Image, expected));
        EXPECT_EQ(LastHistoryItem(*document).FilterKind, divide ? 38 : 39);
        EXPECT_EQ(LastHistoryValues(*document, 1), std::vector<double>{30.0});
        EXPECT_EQ(LiveLastValues().RemGradAdapt.LowPass, 30.0);
        EXPECT_EQ(LiveLastValues().RemGradAdapt.Divide, divide);
    }
}

// The user's clicks are played from inside the progress hook, while the preview is still on the
// call stack. They must have no effect, and a close request must be kept until the operation has
// returned.
TEST_F(RemGradAdaptDialog, ButtonsRestWhileTheOperationRunsAndACloseWaitsForIt)
{
    TAstroDocument* document = LoadScale(Open(4, 4));
    OVMasterLiveFilter->RemoveGradientAdaptive(document);
    TFakeLiveWindow& dialog = Dialog();
    TAImage source;
    document->GetUndoImage()->CopyTo(source);
    const int32_t history = document->History().Count();
    // Taken while the dialog is open, so it includes the undo level the dialog holds; the close at
    // the end drops that one.
    const int32_t levels = document->UndoLevelCount();
    // Rows report from the workers; the question after each plane (a plane
    // count of -1) comes on the dialog's thread, where the user acts.
    std::atomic<int32_t> reports = 0;
    // The question comes after each plane, but the clicks are to be played once.
    bool tried = false;
    SetImageProgressHook([&](int32_t, int32_t, int32_t, int32_t planes) {
        if (planes > 0) ++reports;
        if (tried || planes != -1) return true;
        tried = true;
        TLiveFilterFrame& frame = dialog.Frame();
        EXPECT_TRUE(frame.Busy());
        EXPECT_FALSE(frame.CancelAllowed());
        // OK would close the dialog, Preview would start a second run inside the first, and
        // Compare would show an image that is being worked on.
        frame.ButOKClick();
        frame.ButPreviewClick();
        frame.ButCompareClick();
        EXPECT_FALSE(frame.Comparing);
        // The close box waits for the operation.
        dialog.PressCloseBox();
        // Closing at this point would take the dialog away beneath the running preview.
        EXPECT_TRUE(dialog.Open);
        return true;
    });
    dialog.Frame().ButPreviewClick();
    // The hook refers to local variables of this test and has to go before they do.
    ClearImageProgressHook();
    EXPECT_TRUE(tried);
    EXPECT_GT(reports, 0);
    // The close came after the return: the image restored, nothing recorded,
    // the level dropped.
    EXPECT_FALSE(dialog.Open);
    EXPECT_TRUE(SamePixels(source, *document->Image));
    EXPECT_EQ(document->History().Count(), history);
    EXPECT_EQ(document->UndoLevelCount(), levels - 1);
    // The slot must be empty after the delayed close as well, so that the dialog can be opened
    // again.
    EXPECT_EQ(LiveDialog(TLiveDialog::RemGradAdapt), nullptr);
}

// Answering false to the closing question cancels an operation whose rows have all been reported.
// The preview must then count as not made, and the image must equal the undo image.
TEST_F(RemGradAdaptDialog, CancelledPreviewLeavesTheUndoImageAndOkStartsAgain)
{
    TAstroDocument* document = LoadScale(Open(4, 4));
    OVMasterLiveFilter->RemoveGradientAdaptive(document);
    TFakeLiveWindow& dialog = Dialog();
    TAImage source;
    document->GetUndoImage()->CopyTo(source);
    // The operation asks once at its end whether to stop (a plane count of
    // -1), after reporting its rows.
    SetImageProgressHook([](int32_t, int32_t, int32_t, int32_t planes) { return planes != -1; });
    dialog.Frame().ButPreviewClick();
    ClearImageProgressHook();
    EXPECT_FALSE(dialog.Frame().Previewed);
    // Changed has to stay set: it tells OK that there is no finished result to take over.
    EXPECT_TRUE(dialog.Frame().Changed);
    EXPECT_FALSE(dialog.CompareVisible);
    EXPECT_TRUE(dialog.Frame().CancelAllowed());
    EXPECT_TRUE(SamePixels(source, *document->Image));

    // With the hook gone the same operation runs to its end, recorded as 39, the code for
    // subtraction.
    dialog.Frame().ButOKClick();
    EXPECT_FALSE(dialog.Open);
    EXPECT_EQ(LastHistoryItem(*document).FilterKind, 39);
}

} // namespace rem_gradient_dialog_test
} // namespace ov::test
