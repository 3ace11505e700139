// The live-filter frame over documents in fake windows, with a stand-in
// operation that records its runs: preview, Realtime, Compare, OK, the close
// path, the undo levels and what happens when other handlers run while the
// operation lets messages through.

#include "app/commands/TOVMasterLiveFilter.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "documents/DetachDocumentFromForms.h"
#include "documents/DocumentWatch.h"
#include "documents/uAstroDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov::test {
namespace live_filter_frame_test {

// A copy of the document's image to compare with later.
std::unique_ptr<TAImage> Snapshot(const TAImage& image)
{
    auto copy = std::make_unique<TAImage>();
    image.CopyTo(*copy);
    return copy;
}

// Every pixel of the image distinct, so that a shifted or mixed-up plane
// shows.
void FillRamp(TAImage& image, float base)
{
    int32_t n = 0;
    for (TBWImage* plane : {image.Main.get(), image.Red.get(), image.Blue.get()})
        if (plane != nullptr)
            for (int32_t i = 0; i < plane->Count; ++i)
                plane->Data[i] = base + static_cast<float>(n++);
}

class LiveFrame : public LiveDialogTest
{
protected:
    // A 5 x 4 document (colour when asked) in a window, its pixels a ramp,
    // and its Gauss dialog open on the recording operation.
    TAstroDocument* OpenDialog(const TLiveVariations& variations = {}, bool color = false)
    {
        TAstroDocument* document = Open(5, 4);
        if (color) document->Image->Resize(5, 4, true);
        FillRamp(*document->Image, 100.0f);
        Install<TRecordingEngine>(TLiveDialog::Gauss, variations);
        OVMasterLiveFilter->Gauss(document);
        return document;
    }
    // The first pixel after the operation with Offset on a ramp from 100.
    static float Result(double offset) { return 100.0f + static_cast<float>(offset); }
};

TEST_F(LiveFrame, OkRightAfterOpeningComputesOnceWithTheShownValues)
{
    TAstroDocument* document = OpenDialog();
    ASSERT_EQ(LiveDialog(TLiveDialog::Gauss), &Dialog());
    const int32_t historyBefore = document->History().Count();
    Dialog().Frame().ButOKClick();

    EXPECT_EQ(Recorder().Runs, std::vector<double>{10.0});
    EXPECT_EQ(document->Image->Main->Data[0], Result(10.0));
    ASSERT_EQ(document->History().Count(), historyBefore + 1);
    EXPECT_EQ(LastHistoryItem(*document).FilterKind, 18);
    EXPECT_FALSE(LastHistoryItem(*document).Masked);
    EXPECT_EQ(LastHistoryValues(*document, 3), (std::vector<double>{10.0, 50.0, kUnsetParam}));
    EXPECT_TRUE(document->IsModified());
    // The launcher's level stays, so that the operation can be undone.
    EXPECT_EQ(document->UndoLevelCount(), 1);
    EXPECT_TRUE(Dialog().Frame().Accepted);
    EXPECT_FALSE(Dialog().Open);
    EXPECT_EQ(LiveDialog(TLiveDialog::Gauss), nullptr);
    EXPECT_FALSE(TOVMasterLiveFilter::IsBusy());
}

TEST_F(LiveFrame, ClosingWithoutOkLeavesImageAndUndoListAsBefore)
{
    struct TCase
    {
        const char* Name;
        int32_t Previews;
        std::function<void(TFakeLiveWindow&)> Close;
    };
    const std::vector<TCase> cases = {
        {"Cancel, no preview", 0, [](TFakeLiveWindow& w) { w.PressCloseBox(); }},
        {"Cancel after three previews", 3, [](TFakeLiveWindow& w) { w.PressCloseBox(); }},
        {"close box while comparing", 2,
         [](TFakeLiveWindow& w) {
             w.Frame().ButCompareClick();
             w.PressCloseBox();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAstroDocument* document = Open(5, 4);
        FillRamp(*document->Image, 7.0f);
        document->PrepareUndo();
        document->Image->Main->Data[3] = -1.0f;
        const std::unique_ptr<TAImage> before = Snapshot(*document->Image);
        const int32_t levels = document->UndoLevelCount();
        const int32_t history = document->History().Count();
        Install<TRecordingEngine>(TLiveDialog::Gauss);
        OVMasterLiveFilter->Gauss(document);
        for (int32_t i = 0; i < c.Previews; ++i) {
            Dialog().Type(0, 3.0 * (i + 1));
            Dialog().Frame().ButPreviewClick();
        }
        EXPECT_EQ(static_cast<int32_t>(Recorder().Runs.size()), c.Previews);
        c.Close(Dialog());
        EXPECT_TRUE(SamePixels(*document->Image, *before));
        EXPECT_EQ(document->UndoLevelCount(), levels);
        EXPECT_EQ(document->History().Count(), history);
        EXPECT_EQ(LiveDialog(TLiveDialog::Gauss), nullptr);
        // Nothing was kept: the last-used values stay.
        EXPECT_EQ(TRecordingEngine::LastOffset, 10.0);
    }
}

// At the bound the dialog's level recycles the oldest one: the document never
// holds more images than the bound, and a dialog closed without OK gives the
// image back with the newer levels.
TEST_F(LiveFrame, FullUndoListRecyclesItsOldestLevel)
{
    GlobalOptions.Misc.UndoLevels64 = 5;
    for (const char* ending : {"cancel", "preview and cancel", "ok"}) {
        SCOPED_TRACE(ending);
        TAstroDocument* document = Open(5, 4);
        std::vector<std::unique_ptr<TAImage>> levels;
        for (int32_t i = 0; i < 5; ++i) {
            FillRamp(*document->Image, 1000.0f * static_cast<float>(i));
            document->PrepareUndo();
        }
        FillRamp(*document->Image, 9000.0f);
        for (int32_t i = 0; i < 5; ++i)
            levels.push_back(Snapshot(*document->UndoList.Item(i)));
        const std::unique_ptr<TAImage> current = Snapshot(*document->Image);
        Install<TRecordingEngine>(TLiveDialog::Gauss);
        OVMasterLiveFilter->Gauss(document);
        const std::string how = ending;
        if (how == "preview and cancel") Dialog().Frame().ButPreviewClick();
        if (how == "ok")
            Dialog().Frame().ButOKClick();
        else
            Dialog().PressCloseBox();

        const int32_t count = document->UndoLevelCount();
        ASSERT_TRUE(count == 4 || count == 5) << count;
        EXPECT_EQ(document->RedoImage, nullptr);
        if (how != "ok") {
            EXPECT_TRUE(SamePixels(*document->Image, *current));
        }
        if (count == 5) {
            EXPECT_TRUE(SamePixels(*document->UndoList.Item(0), *current));
        }
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_TRUE(SamePixels(*document->UndoList.Item(count - 4 + i), *levels[static_cast<size_t>(i)]));
    }
}

TEST_F(LiveFrame, ClosingItsDocumentRestoresTheImageFirst)
{
    TAstroDocument* document = OpenDialog();
    TAstroDocument* other = Open(5, 4);
    const std::unique_ptr<TAImage> before = Snapshot(*document->Image);
    Dialog().Frame().ButPreviewClick();
    ASSERT_FALSE(SamePixels(*document->Image, *before));

    // Another document closing leaves the dialog alone.
    DetachDocumentFromForms(*other);
    EXPECT_TRUE(Dialog().Open);
    EXPECT_EQ(LiveDialog(TLiveDialog::Gauss), &Dialog());

    // Its own: the dialog has restored the image by the time the call
    // returns, before the window frees the document.
    DetachDocumentFromForms(*document);
    EXPECT_FALSE(Dialog().Open);
    EXPECT_TRUE(SamePixels(*document->Image, *before));
    EXPECT_EQ(document->UndoLevelCount(), 0);
    EXPECT_EQ(LiveDialog(TLiveDialog::Gauss), nullptr);
    document->Close();
}

TEST_F(LiveFrame, ASecondLauncherDoesNothing)
{
    TAstroDocument* document = OpenDialog();
    const size_t windowCount = windows.Windows.size();
    GlobalOptions.Image.DuplicateOneOps = true;
    OVMasterLiveFilter->Gauss(document);
    OVMasterLiveFilter->UnsharpMask(document);
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(document->UndoLevelCount(), 1);
    EXPECT_EQ(windows.Windows.size(), windowCount);
}

TEST_F(LiveFrame, CancelOnADuplicateKeepsTheDuplicateAsMade)
{
    GlobalOptions.Image.DuplicateOneOps = true;
    TAstroDocument* source = Open(5, 4);
    FillRamp(*source->Image, 3.0f);
    Install<TRecordingEngine>(TLiveDialog::Gauss);
    OVMasterLiveFilter->Gauss(source);
    TAstroDocument* copy = Dialog().Launch.Document;
    ASSERT_NE(copy, source);
    Dialog().Frame().ButPreviewClick();
    Dialog().PressCloseBox();
    EXPECT_TRUE(SamePixels(*copy->Image, *source->Image));
    EXPECT_EQ(copy->UndoLevelCount(), 0);
    EXPECT_EQ(source->UndoLevelCount(), 0);
    EXPECT_FALSE(copy->View->IsClosing());
}

TEST_F(LiveFrame, CancelledPreviewBringsTheUndoImageBackAndKeepsTheLevel)
{
    for (int32_t plane = 0; plane < 3; ++plane) {
        SCOPED_TRACE("cancelled after plane " + std::to_string(plane));
        TLiveVariations cancellable;
        cancellable.Cancellable = true;
        TAstroDocument* document = OpenDialog(cancellable, true);
        const std::unique_ptr<TAImage> before = Snapshot(*document->Image);
        // A first preview completes.
        Dialog().Frame().ButPreviewClick();
        ASSERT_TRUE(Dialog().Frame().Previewed);
        ASSERT_TRUE(Dialog().CompareVisible);
        SetImageProgressHook([plane](int32_t, int32_t, int32_t step, int32_t) { return step != plane; });
        Dialog().Type(0, 20.0);
        Dialog().Frame().ButPreviewClick();
        EXPECT_TRUE(SamePixels(*document->Image, *before));
        EXPECT_EQ(document->UndoLevelCount(), 1);
        EXPECT_FALSE(Dialog().Frame().Previewed);
        EXPECT_TRUE(Dialog().Frame().Changed);
        EXPECT_FALSE(Dialog().CompareVisible);

        // OK previews again; cancelled there, it records nothing and the
        // untouched level goes.
        const int32_t history = document->History().Count();
        Dialog().Frame().ButOKClick();
        EXPECT_EQ(document->History().Count(), history);
        EXPECT_FALSE(Dialog().Open);
        EXPECT_EQ(document->UndoLevelCount(), 0);
        EXPECT_TRUE(SamePixels(*document->Image, *before));
        ClearImageProgressHook();
    }
}

TEST_F(LiveFrame, FailingOperationLeavesTheDialogAsItWas)
{
    TAstroDocument* document = OpenDialog();
    Dialog().Frame().ButPreviewClick();
    Dialog().Type(0, 30.0);
    Recorder().FailNext = true;
    EXPECT_THROW(Dialog().Frame().ButPreviewClick(), EOrvetica);
    EXPECT_TRUE(Dialog().Frame().Previewed);
    EXPECT_TRUE(Dialog().Frame().Changed);
    EXPECT_TRUE(Dialog().Open);
    EXPECT_EQ(document->Image->Main->Data[0], Result(10.0));
    // The document is not held after the failure: it can close.
    EXPECT_FALSE(document->IsHeld());
    Dialog().Frame().ButOKClick();
    EXPECT_EQ(document->Image->Main->Data[0], Result(30.0));
}

TEST_F(LiveFrame, RealtimePreviewsEachChangeOnce)
{
    TAstroDocument* document = OpenDialog();
    // Down with a pending change: at once.
    Dialog().Frame().ButRealtimeClick();
    EXPECT_TRUE(Dialog().RealtimeLook);
    EXPECT_EQ(Recorder().Runs, std::vector<double>{10.0});
    // Down again after up, nothing changed: no preview.
    Dialog().Frame().ButRealtimeClick();
    EXPECT_FALSE(Dialog().RealtimeLook);
    EXPECT_TRUE(Dialog().Focus[0]);
    Dialog().Frame().ButRealtimeClick();
    EXPECT_EQ(Recorder().Runs.size(), 1u);

    Dialog().Type(0, 12.0);
    EXPECT_EQ(Dialog().Tracks[0], 12);
    Dialog().Drag(0, 15);
    EXPECT_EQ(Dialog().Edits[0], 15.0);
    // The dragged bar is not set back by its own edit: one preview per
    // change, the bar where it was dragged.
    Dialog().Drag(1, 994);
    EXPECT_EQ(Dialog().Edits[1], 99.0);
    EXPECT_EQ(Dialog().Tracks[1], 994);
    EXPECT_EQ(Recorder().Runs, (std::vector<double>{10.0, 12.0, 15.0, 15.0}));
    EXPECT_EQ(document->Image->Main->Data[0], Result(15.0));
    EXPECT_FALSE(Dialog().Frame().Changed);
}

TEST_F(LiveFrame, RealtimeMayPreviewOnlyWhileNothingWasPreviewed)
{
    TLiveVariations variations;
    variations.RealtimeStart = TLiveVariations::RealtimeWhenNotPreviewed;
    OpenDialog(variations);
    Dialog().Frame().ButPreviewClick();
    Dialog().Type(0, 40.0);
    Dialog().Frame().ButRealtimeClick();
    Dialog().Frame().ButRealtimeClick();
    EXPECT_EQ(Recorder().Runs.size(), 1u);
}

TEST_F(LiveFrame, CompareShowsTheUndoImageAndOkShowsTheResultAgain)
{
    TAstroDocument* document = OpenDialog();
    TFakeZoom zoom("Zoom");
    EXPECT_FALSE(Dialog().CompareVisible);
    Dialog().Frame().ButPreviewClick();
    EXPECT_TRUE(Dialog().CompareVisible);
    const TAImage* result = document->Image.get();
    const TAImage* undo = document->UndoList.Newest();
    Dialog().Frame().ButCompareClick();
    EXPECT_TRUE(Dialog().Frame().Comparing);
    ASSERT_FALSE(zoom.SeenImages.empty());
    EXPECT_EQ(zoom.SeenImages.back(), undo);
    EXPECT_EQ(document->Image->Main->Data[0], Result(10.0));
    Dialog().Frame().ButOKClick();
    EXPECT_EQ(zoom.SeenImages.back(), result);
}

TEST_F(LiveFrame, ActiveMaskReachesTheUndoImageAndTheHistoryFlag)
{
    for (const bool useMask : {true, false}) {
        SCOPED_TRACE(useMask ? "mask used" : "mask ignored");
        TLiveVariations variations;
        variations.UseMask = useMask;
        TAstroDocument* document = OpenDialog(variations);
        // Drawn while the dialog is open.
        document->Image->Mask.Allocate();
        document->Image->Mask.SetValue(1, 1, TAMask::kFull);
        Dialog().Frame().ButOKClick();
        EXPECT_EQ(document->UndoList.Newest()->HasActiveMask(), useMask);
        EXPECT_EQ(LastHistoryItem(*document).Masked, useMask);
    }
}

TEST_F(LiveFrame, RangeAndRefreshFollowTheVariations)
{
    struct TCase
    {
        bool EveryPreview;
        TLiveVariations::TOkRefresh Refresh;
        bool RangeAfterPreview;
        bool RangeAfterOk;
    };
    const TCase cases[] = {
        {true, TLiveVariations::RefreshWhenComparing, true, false},
        {false, TLiveVariations::RefreshAlways, false, true},
        {false, TLiveVariations::RefreshNothing, false, false},
    };
    for (const TCase& c : cases) {
        TLiveVariations variations;
        variations.RangeEveryPreview = c.EveryPreview;
        variations.OkRefresh = c.Refresh;
        TAstroDocument* document = OpenDialog(variations);
        document->Image->Maximum = -1.0f;
        Dialog().Frame().ButPreviewClick();
        EXPECT_EQ(document->Image->Maximum != -1.0f, c.RangeAfterPreview);
        document->Image->Maximum = -1.0f;
        Dialog().Frame().ButOKClick();
        EXPECT_EQ(document->Image->Maximum != -1.0f, c.RangeAfterOk);
    }
}

TEST_F(LiveFrame, DisabledWhileComputingAlsoWhenTheOperationRaises)
{
    TLiveVariations variations;
    variations.DisableWhileComputing = true;
    OpenDialog(variations);
    Dialog().Frame().ButPreviewClick();
    EXPECT_EQ(Dialog().ComputingCalls, 2);
    Recorder().FailNext = true;
    EXPECT_THROW(Dialog().Frame().ButPreviewClick(), EOrvetica);
    EXPECT_EQ(Dialog().ComputingCalls, 4);
}

TEST_F(LiveFrame, OkKeepsItsValuesForTheNextDialog)
{
    OpenDialog();
    Dialog().Type(0, 33.0);
    Dialog().Type(1, 250.0);
    Dialog().Frame().ButOKClick();
    EXPECT_EQ(TRecordingEngine::LastOffset, 33.0);
    // The edit's value, limited to its range, is what counts.
    EXPECT_EQ(TRecordingEngine::LastOther, 100.0);
    TAstroDocument* next = Open(5, 4);
    OVMasterLiveFilter->Gauss(next);
    EXPECT_EQ(Dialog().Edits[0], 33.0);
    EXPECT_EQ(Dialog().Tracks[1], 1000);
}

// Handlers that run while the operation lets messages through (the wait
// window pumps them on the GUI thread): closes wait for the operation, a
// change previews once afterwards, nothing runs nested.
class LiveFramePump : public LiveFrame
{
protected:
    // The dialog opens on a colour document with a cancellable operation;
    // Action runs once, in the progress report after the first plane.
    TAstroDocument* OpenWithPump(std::function<void(TAstroDocument&)> action)
    {
        TLiveVariations variations;
        variations.Cancellable = true;
        TAstroDocument* document = OpenDialog(variations, true);
        before_ = Snapshot(*document->Image);
        watch_ = std::make_unique<TDocumentWatch>(document);
        SetImageProgressHook(
            [document, action, done = false](int32_t, int32_t, int32_t step, int32_t) mutable {
                if (step == 0 && !done) {
                    done = true;
                    action(*document);
                }
                return true;
            });
        return document;
    }

    std::unique_ptr<TAImage> before_;
    std::unique_ptr<TDocumentWatch> watch_;
};

TEST_F(LiveFramePump, ChangeDuringThePreviewPreviewsOnceAfterIt)
{
    TAstroDocument* document = OpenWithPump([this](TAstroDocument&) { Dialog().Type(0, 70.0); });
    Dialog().Frame().ButRealtimeClick();
    EXPECT_EQ(Recorder().Runs, (std::vector<double>{10.0, 70.0}));
    EXPECT_EQ(Recorder().MaxDepth, 1);
    EXPECT_EQ(document->Image->Main->Data[0], Result(70.0));
    EXPECT_FALSE(Dialog().Frame().Changed);
}

TEST_F(LiveFramePump, ChangeWithoutRealtimeWaitsForTheNextPreview)
{
    OpenWithPump([this](TAstroDocument&) { Dialog().Type(0, 70.0); });
    Dialog().Frame().ButPreviewClick();
    EXPECT_EQ(Recorder().Runs, std::vector<double>{10.0});
    EXPECT_TRUE(Dialog().Frame().Changed);
}

TEST_F(LiveFramePump, ChangeDuringOksPreviewIsPreviewedAndRecorded)
{
    TAstroDocument* document = OpenWithPump([this](TAstroDocument&) { Dialog().Type(0, 70.0); });
    Dialog().Frame().ButOKClick();
    EXPECT_EQ(Recorder().Runs, (std::vector<double>{10.0, 70.0}));
    EXPECT_EQ(document->Image->Main->Data[0], Result(70.0));
    EXPECT_EQ(LastHistoryValues(*document, 1), std::vector<double>{70.0});
}

TEST_F(LiveFramePump, CloseBoxDuringThePreviewClosesAfterIt)
{
    TAstroDocument* document = OpenWithPump([this](TAstroDocument& held) {
        Dialog().PressCloseBox();
        // The operation still reads the undo image: nothing is restored yet.
        EXPECT_TRUE(Dialog().Open);
        EXPECT_EQ(held.UndoLevelCount(), 1);
    });
    Dialog().Frame().ButPreviewClick();
    EXPECT_FALSE(Dialog().Open);
    EXPECT_TRUE(SamePixels(*document->Image, *before_));
    EXPECT_EQ(document->UndoLevelCount(), 0);
    EXPECT_EQ(LiveDialog(TLiveDialog::Gauss), nullptr);
}

TEST_F(LiveFramePump, ClosingTheDocumentDuringThePreviewWaitsForIt)
{
    OpenWithPump([this](TAstroDocument& document) {
        const int32_t levels = document.UndoLevelCount();
        document.Close();
        // Not freed, not restored while the operation runs.
        EXPECT_TRUE(watch_->StillOpen());
        EXPECT_EQ(document.UndoLevelCount(), levels);
        EXPECT_TRUE(Dialog().Open);
    });
    Dialog().Frame().ButPreviewClick();
    EXPECT_EQ(Recorder().Runs.size(), 1u);
    EXPECT_FALSE(Dialog().Open);
    EXPECT_EQ(LiveDialog(TLiveDialog::Gauss), nullptr);
    EXPECT_FALSE(watch_->StillOpen());
}

TEST_F(LiveFramePump, EverythingAtOnce)
{
    OpenWithPump([this](TAstroDocument& document) {
        Dialog().Frame().ButRealtimeClick();
        Dialog().Type(0, 80.0);
        Dialog().Frame().ButCompareClick();
        Dialog().PressCloseBox();
        document.Close();
        Dialog().Frame().ButOKClick();
    });
    Dialog().Frame().ButPreviewClick();
    EXPECT_EQ(Recorder().MaxDepth, 1);
    EXPECT_FALSE(Dialog().Frame().Comparing);
    EXPECT_FALSE(Dialog().Open);
    EXPECT_FALSE(watch_->StillOpen());
}

// A zoom window that notes the first pixel of every image it is shown.
class TPixelZoom : public TFakeZoom
{
public:
    using TFakeZoom::TFakeZoom;
    std::vector<float> Pixels;
    void SetDocument(TAstroDocument* document, bool force) override
    {
        TFakeZoom::SetDocument(document, force);
        Pixels.push_back(document->Image->Main->Data[0]);
    }
};

// The image window's close box pressed during the preview: the window closes
// after the operation, and its document is restored (the views see the old
// pixels) before the window frees it.
TEST_F(LiveFramePump, WindowClosedDuringThePreviewRestoresBeforeItGoes)
{
    TPixelZoom zoom("Zoom");
    OpenWithPump([](TAstroDocument& document) {
        document.View->Close();
        EXPECT_FALSE(document.View->IsClosing());
    });
    Dialog().Frame().ButPreviewClick();
    ASSERT_FALSE(watch_->StillOpen());
    ASSERT_FALSE(zoom.Pixels.empty());
    EXPECT_EQ(zoom.Pixels.back(), before_->Main->Data[0]);
    // The last refresh of the views (the restore) came before the window
    // closed for good (the first close was put off).
    const std::vector<std::string>& log = CallLog();
    size_t close = log.size();
    size_t lastZoom = log.size();
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].starts_with("Child") && log[i].ends_with(".Close")) close = i;
        if (log[i] == "Zoom.SetDocument(1)") lastZoom = i;
    }
    ASSERT_LT(close, log.size());
    EXPECT_LT(lastZoom, close);
}

// OK and Cancel end the busy state: the main window's undo and image menus
// show at once what the document can undo.
TEST_F(LiveFrame, ClosingUpdatesTheMainWindowsUndoMenus)
{
    TFakeMainForm main;
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        OpenDialog();
        CallLog().clear();
        if (ok)
            Dialog().Frame().ButOKClick();
        else
            Dialog().PressCloseBox();
        EXPECT_NE(std::find(CallLog().begin(), CallLog().end(), "Main.UpdateUndoMenus"), CallLog().end());
    }
}

} // namespace live_filter_frame_test
} // namespace ov::test
