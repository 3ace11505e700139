// The pixel repair dialogs on the frame: hot pixels by mode, edge repairs
// that accumulate and the undo of the last one, the spot remembered between
// previews, the refusals, and the wheel over the dialogs.

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/options/TOVOptions.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/DialogWheel.h"
#include "dialogs/HotEngine.h"
#include "dialogs/LiveLastValues.h"
#include "dialogs/RemoveEdgeEngine.h"
#include "dialogs/RemoveSpotEngine.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/EdgeRepair.h"
#include "imaging/HotPixelFilter.h"
#include "imaging/MedianAdaptiveFilter.h"
#include "imaging/SpotRepair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ov::test {
namespace pixel_repair_dialogs_test {

class PixelRepairDialogs : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        Install<THotEngine>(TLiveDialog::Hot);
        Install<TRemoveEdgeEngine>(TLiveDialog::RemoveEdge);
        Install<TRemoveSpotEngine>(TLiveDialog::RemoveSpot);
    }

    // Loads the test image over the 4 x 4 one, so the size passed to Open does not matter. The
    // load is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    TAstroDocument* Scale()
    {
        TAstroDocument* document = Open(4, 4);
        EXPECT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/fits/scale.fits", *document->Image), "");
        document->Image->UpdateMinMax();
        return document;
    }
    // 40 x 30: rows below 15 at 100, from 15 on at 300, a dark bowl 6
    // pixels wide about (20, 8).
    TAstroDocument* Stepped()
    {
        TAstroDocument* document = Open(40, 30, 100.0F);
        TBWImage& plane = *document->Image->Main;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                float& v = *plane.PixelPtr(x, y);
                // The added pattern runs from 0 to 4 and depends on the position alone, so two
                // calls give the same pixels and results can be compared exactly.
                v = (y >= 15 ? 300.0F : 100.0F) + static_cast<float>((x * 7 + y * 3) % 5);
                const double r = std::hypot(x - 20.0, y - 8.0);
                // The bowl is deepest at its centre and fades out towards the rim: 60 at r = 0, 10
                // at r = 5. Pixel (20, 8) becomes 100 + 4 - 60 = 44.
                if (r < 6.0) v -= static_cast<float>(std::nearbyint(60.0 - 10.0 * r));
            }
        document->Image->UpdateMinMax();
        return document;
    }
};

// Runs the three modes through one dialog. The stored mode counts from 1 and the list from 0, and
// the history code is 9 plus the mode, so mode 2 shows as entry 1 and is recorded as 11.
TEST_F(PixelRepairDialogs, HotPixelsOkGivesTheModesOperationAndItsCode)
{
    struct TCase
    {
        int32_t Mode;
        void (*Filter)(TAImage&, const TAImage&, float);
    };
    for (const TCase& c :
         {TCase{1, HotPixelPlainFilter}, TCase{2, MedianAdaptiveFilter}, TCase{3, HotPixelBayerFilter}}) {
        SCOPED_TRACE(c.Mode);
        TAstroDocument* document = Scale();
        // The OK of the round before stored its strength of 80; without the reset the default of
        // 30 expected below would not show. The mode is set after it and before the dialog opens,
        // since the dialog takes it from there.
        ResetLiveLastValues();
        LiveLastValues().Hot.Mode = c.Mode;
        OVMasterLiveFilter->HotPixels(document);
        TFakeLiveWindow& dialog = Dialog();
        EXPECT_EQ(dialog.Lists[THotEngine::kModeList], c.Mode - 1);
        EXPECT_EQ(dialog.Edits[THotEngine::kStrength], 30.0);
        EXPECT_FALSE(dialog.Frame().Previewed);
        // Nothing has been previewed yet, so the document's image is still the unfiltered source
        // here.
        TAImage source;
        document->Image->CopyTo(source);
        dialog.Type(THotEngine::kStrength, 80.0);
        dialog.Frame().ButOKClick();
        ASSERT_FALSE(dialog.Open);
        TAImage expected;
        source.CopyTo(expected);
        c.Filter(expected, source, 80.0F);
        expected.UpdateMinMaxRounded();
        EXPECT_TRUE(SamePixels(*document->Image, expected));
        EXPECT_EQ(LastHistoryItem(*document).FilterKind, 9 + c.Mode);
        EXPECT_EQ(LastHistoryValues(*document, 1), (std::vector<double>{80.0}));
        EXPECT_EQ(LiveLastValues().Hot.Mode, c.Mode);
    }
    // A stored mode out of range shows as the nearest.
    LiveLastValues().Hot.Mode = 7;
    EXPECT_EQ(THotEngine::ShownMode(), 3);
}

// The argument of ModeClicked tells whether the radio group has the focus. Without it the new mode
// just marks the preview as out of date; with it the preview runs and clears the mark.
TEST_F(PixelRepairDialogs, HotPixelsRadioPreviewsOnlyWhenItHasTheFocus)
{
    OVMasterLiveFilter->HotPixels(Scale());
    TFakeLiveWindow& dialog = Dialog();
    THotEngine& engine = dialog.As<THotEngine>();
    dialog.Frame().ButPreviewClick();
    // Realtime has to be down, or a mode click would have no reason to preview by itself.
    dialog.Frame().ButRealtimeClick();
    ASSERT_FALSE(dialog.Frame().Changed);
    dialog.Lists[THotEngine::kModeList] = 1;
    engine.ModeClicked(false);
    EXPECT_TRUE(dialog.Frame().Changed);
    engine.ModeClicked(true);
    EXPECT_FALSE(dialog.Frame().Changed);
    dialog.PressCloseBox();
}

// Counts refusals by their beeps: a rectangle in Free mode gives one, and a single point gives one
// for Apply and one for OK. A refusal must leave the image, the dialog and the Undo button as they
// were.
TEST_F(PixelRepairDialogs, RemoveEdgeRefusesFreeRectanglesAndMissingPoints)
{
    TAstroDocument* document = Stepped();
    LiveLastValues().RemoveEdge.Free = true;
    OVMasterLiveFilter->RemoveEdge(document);
    TFakeLiveWindow& dialog = Dialog();
    TRemoveEdgeEngine& engine = dialog.As<TRemoveEdgeEngine>();
    EXPECT_TRUE(engine.WidthEnabled());
    TAImage before;
    document->Image->CopyTo(before);
    document->SelectRect(5, 30, 10, 20);
    engine.ApplyClick();
    EXPECT_EQ(Ui.Beeps, 1);
    EXPECT_TRUE(SamePixels(before, *document->Image));
    // The rectangle is dropped first, so that the next refusals come from the missing second
    // point.
    document->SetSelectionKind(0);
    document->SelectPoint(3, 3);
    engine.ApplyClick();
    engine.OkClick();
    EXPECT_EQ(Ui.Beeps, 3);
    EXPECT_TRUE(dialog.Open);
    EXPECT_FALSE(engine.UndoEnabled());
    dialog.PressCloseBox();
}

// In horizontal mode the two points give the ends of a level line. Rows 10 and 20 average to 15,
// the row where the image steps from 100 to 300, and the columns 4 and 34 are kept.
TEST_F(PixelRepairDialogs, TwoPointsRepairAlongTheirMeanRow)
{
    TAstroDocument* document = Stepped();
    OVMasterLiveFilter->RemoveEdge(document);
    TFakeLiveWindow& dialog = Dialog();
    TRemoveEdgeEngine& engine = dialog.As<TRemoveEdgeEngine>();
    EXPECT_EQ(dialog.Lists[TRemoveEdgeEngine::kModeList], TRemoveEdgeEngine::kHorizontal);
    dialog.Type(TRemoveEdgeEngine::kWidth, 10.0);
    TAImage before;
    document->Image->CopyTo(before);
    document->SelectPoint(4, 10);
    document->SelectPoint(34, 20);
    engine.ApplyClick();
    ASSERT_TRUE(engine.UndoEnabled());
    TAImage expected;
    before.CopyTo(expected);
    RemoveEdgeLinesFilter(expected, expected, 4, 15, 34, 15, 10);
    expected.UpdateMinMaxRounded();
    EXPECT_TRUE(SamePixels(*document->Image, expected));
    // Apply uses up the points; left in place, they would mix with the selection for the next
    // repair.
    EXPECT_EQ(document->Points.Count(), 0);
    EXPECT_EQ(Ui.Beeps, 0);

    // A second repair on a rectangle; Undo takes back only that one, a
    // second Undo redoes it.
    document->SelectRect(2, 38, 12, 18);
    // SelectRect takes left, right, top, bottom, so this covers columns 2 to 38 and rows 12 to 18
    // across the step.
    engine.ApplyClick();
    EXPECT_FALSE(document->HasRectSelection());
    TAImage twice;
    document->Image->CopyTo(twice);
    engine.UndoClick();
    EXPECT_TRUE(SamePixels(*document->Image, expected));
    engine.UndoClick();
    EXPECT_TRUE(SamePixels(*document->Image, twice));

    // Nothing is selected any more, yet OK closes here because repairs have been applied. It must
    // keep the accumulated result and not run another repair.
    engine.OkClick();
    ASSERT_FALSE(dialog.Open);
    EXPECT_TRUE(SamePixels(*document->Image, twice));
    const THistoryItem& item = LastHistoryItem(*document);
    EXPECT_EQ(item.Kind, 27);
    EXPECT_FALSE(item.Masked);
    EXPECT_EQ(LiveLastValues().RemoveEdge.Width, 10);
    EXPECT_FALSE(LiveLastValues().RemoveEdge.Vertical);
}

// Free mode repairs along the slanted line between the points as they are. Undo must return both
// the pixels and the two points, so that the user can adjust the line and apply again.
TEST_F(PixelRepairDialogs, FreeUndoBringsThePointsBack)
{
    TAstroDocument* document = Stepped();
    LiveLastValues().RemoveEdge.Free = true;
    OVMasterLiveFilter->RemoveEdge(document);
    TRemoveEdgeEngine& engine = Dialog().As<TRemoveEdgeEngine>();
    TAImage before;
    document->Image->CopyTo(before);
    document->SelectPoint(5, 5);
    document->SelectPoint(30, 25);
    engine.ApplyClick();
    EXPECT_EQ(document->Points.Count(), 0);
    engine.UndoClick();
    EXPECT_EQ(document->Points.Count(), 2);
    EXPECT_TRUE(SamePixels(*document->Image, before));
    Dialog().PressCloseBox();
    // The close box after an undone repair must end at the opening image too.
    EXPECT_TRUE(SamePixels(*document->Image, before));
}

TEST_F(PixelRepairDialogs, RemoveSpotRemembersTheRectangleAndRecordsTheOpacity)
{
    for (double opacity : {100.0, 75.0}) {
        SCOPED_TRACE(opacity);
        TAstroDocument* document = Stepped();
        OVMasterLiveFilter->RemoveSpot(document);
        TFakeLiveWindow& dialog = Dialog();
        TRemoveSpotEngine& engine = dialog.As<TRemoveSpotEngine>();
        TAImage source;
        document->Image->CopyTo(source);
        // With no rectangle and no mask there is nothing to repair: Preview and OK beep once each
        // and the dialog stays open.
        engine.PreviewClick();
        engine.OkClick();
        EXPECT_EQ(Ui.Beeps, 2);
        EXPECT_TRUE(dialog.Open);

        // Columns 14 to 26 and rows 2 to 14 frame the bowl of radius 6 about (20, 8).
        document->SelectRect(14, 26, 2, 14);
        engine.PreviewClick();
        // The first preview moves the rectangle from the document into the engine. The later
        // preview and the OK have no selection to read and depend on this copy.
        EXPECT_TRUE(engine.RemembersRect());
        EXPECT_FALSE(document->HasRectSelection());
        dialog.Type(TRemoveSpotEngine::kOpacity, opacity);
        engine.PreviewClick();
        engine.OkClick();
        ASSERT_FALSE(dialog.Open);
        TAImage expected;
        source.CopyTo(expected);
        TAImage from;
        source.CopyTo(from);
        // One run on the untouched source is the expected result, so repeated previews must start
        // afresh and not stack. The filter takes left, top, right, bottom, another order than
        // SelectRect.
        RemoveSpotFilter(expected, from, opacity, 14, 2, 26, 14);
        expected.UpdateMinMaxRounded();
        EXPECT_TRUE(SamePixels(*document->Image, expected));
        const THistoryItem& item = LastHistoryItem(*document);
        EXPECT_EQ(item.Kind, 28);
        // The history text names the opacity when it is below 100 and stays empty at full opacity.
        EXPECT_EQ(item.Text, opacity < 100.0 ? "75%" : "");
        // The beep counter belongs to the fixture and lives through both rounds, while each round
        // expects exactly 2.
        Ui.Beeps = 0;
    }
}

// The mask plays the part of the rectangle: the preview takes it off the image and the engine
// remembers it. Cancel has to give back the mask as well as the pixels.
TEST_F(PixelRepairDialogs, RemoveSpotFromTheMaskGivesTheMaskBackOnCancel)
{
    TAstroDocument* document = Stepped();
    const TPoint square[] = {{10, 0}, {30, 0}, {30, 16}, {10, 16}};
    document->MaskFromPolygon(square, 4);
    ASSERT_TRUE(document->Image->HasActiveMask());
    TAImage before;
    document->Image->CopyTo(before);
    OVMasterLiveFilter->RemoveSpot(document);
    TFakeLiveWindow& dialog = Dialog();
    TRemoveSpotEngine& engine = dialog.As<TRemoveSpotEngine>();
    engine.PreviewClick();
    EXPECT_TRUE(engine.RemembersSpotMask());
    EXPECT_FALSE(document->Image->HasActiveMask());
    TAImage first;
    document->Image->CopyTo(first);
    EXPECT_FALSE(SamePixels(first, before));
    // Mask gone: the next preview repeats the same repair.
    dialog.Type(TRemoveSpotEngine::kOpacity, 100.0);
    // Without a remembered mask this preview would find no selection and beep; the beep count of 0
    // below rules that out.
    engine.PreviewClick();
    EXPECT_TRUE(SamePixels(first, *document->Image));
    EXPECT_EQ(Ui.Beeps, 0);
    dialog.PressCloseBox();
    EXPECT_TRUE(document->Image->HasActiveMask());
    EXPECT_TRUE(SamePixels(before, *document->Image));
}

// The last argument says whether an edit has the focus. With true the wheel belongs to the edit
// and the display range must stay; with false the same wheel step changes the upper limit.
TEST_F(PixelRepairDialogs, WheelStepsTheDisplayUnlessTheEditHasTheFocus)
{
    TAstroDocument* document = Stepped();
    document->SetDisplayRange(100.0F, 300.0F, 0);
    DialogWheel(document, 120, {}, true);
    EXPECT_FLOAT_EQ(document->DisplayHigh(), 300.0F);
    DialogWheel(document, 120, {}, false);
    EXPECT_NE(document->DisplayHigh(), 300.0F);
}

} // namespace pixel_repair_dialogs_test
} // namespace ov::test
