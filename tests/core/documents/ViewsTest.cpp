/*
 * Drives a TAstroDocument against a fake main form, fake child windows and fake tool windows that
 * write the calls they get into one shared CallLog(). Many tests act on the document and then
 * compare the whole log, so both the calls made and their order are fixed here. MakeDocument()
 * gives a document without a view, held by a unique_ptr; Shown() gives one that already has a
 * window and leaves the log empty. GlobalOptions, Ui.Boxes and StatisticsWindows() are further
 * shared state, which a test sets before the call that reads it. The subjects run from creating
 * views and notifying tool windows to display levels, palettes, copying, replacing and flipping.
 */
#include "core/base/image/AllocationGate.h"
#include "core/documents/DocumentTestSupport.h"
#include "vcl/EOrvetica.h"
#include "vcl/UiServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::test {
namespace {

using TLog = std::vector<std::string>;

class ViewsTest : public ShownDocumentTest
{
protected:
    // Adds the default size of 8 by 6. It hides the base method of the same name, so the call must
    // stay qualified; without that it would call itself without end.
    TAstroDocument* Shown(int32_t w = 8, int32_t h = 6) { return ShownDocumentTest::Shown(w, h); }
};

TEST_F(ViewsTest, CreateViewGivesTheWindowTheDocument)
{
    // Has to be set before CreateView, which passes the size on to the new window as
    // SetThumbSize(150).
    GlobalOptions.Image.ThumbSize = 150;
    auto doc = MakeDocument(8, 6);
    ASSERT_TRUE(doc->CreateView(2, false));
    // After a successful CreateView the window has the document, so the unique_ptr must let go of
    // it. After a failed one the pointer keeps it, as in WindowThatCannotBeSizedIsReleased.
    TAstroDocument* shown = doc.release();
    EXPECT_EQ(CallLog(), (TLog{"Child1.SetDocument", "Child1.SetZoomAndResize(2,0)",
                               "Child1.SetThumbSize(150)", "Child1.AddToTabs", "Main.AddWindowMenuItem"}));
    EXPECT_EQ(shown->View, windows.Windows[0].get());
    EXPECT_EQ(shown->MainForm, &mainForm);
    // The first document to get a view is number 1. A failed CreateView leaves 0, and the copy in
    // DuplicateCopiesImageMarkupAndName gets 2.
    EXPECT_EQ(shown->Serial, 1u);
    EXPECT_EQ(windows.Windows[0]->Document, shown);
    // A document takes one view: a second request throws instead of returning false.
    EXPECT_THROW(shown->CreateView(0, false), EOrvetica);
}

TEST_F(ViewsTest, CreateViewWithFitAsksTheWindowForTheZoom)
{
    auto doc = MakeDocument(8, 6);
    ASSERT_TRUE(doc->CreateView(5, true));
    TAstroDocument* shown = doc.release();
    // With fit, ZoomToFitClient stands where SetZoomAndResize is logged otherwise, and the 5
    // passed in is dropped: the level ends at -2.
    EXPECT_EQ(CallLog().at(1), "Child1.ZoomToFitClient");
    EXPECT_EQ(shown->ZoomLevel(), -2);
}

TEST_F(ViewsTest, WindowThatCannotBeSizedIsReleased)
{
    windows.FailNextSizing = true;
    auto doc = MakeDocument(8, 6);
    EXPECT_FALSE(doc->CreateView(0, false));
    // Sizing comes second, so the failure stops the sequence before the tab and the menu item are
    // added. What was done is undone in turn: the document is detached first, then the window
    // released. The test still owns the document and reads it below.
    EXPECT_EQ(CallLog(), (TLog{"Child1.SetDocument", "Child1.SetZoomAndResize(0,0)",
                               "Child1.SetDocument(null)", "Child1.Release"}));
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Error");
    EXPECT_EQ(Ui.Boxes[0].Text, "Out of memory");
    EXPECT_EQ(Ui.Boxes[0].Flags, vcl::MB_OK | vcl::MB_ICONERROR | vcl::MB_TASKMODAL | vcl::MB_TOPMOST);
    EXPECT_EQ(doc->View, nullptr);
    EXPECT_EQ(doc->Serial, 0u);
    EXPECT_EQ(windows.Windows[0]->Document, nullptr);
}

TEST_F(ViewsTest, WithoutWindowsNoViewIsMade)
{
    SetMainChildFactory(nullptr);
    auto doc = MakeDocument(8, 6);
    EXPECT_FALSE(doc->CreateView(0, false));
    // Having no factory is a quiet failure, whereas a window that cannot be sized brings up a
    // message box.
    EXPECT_TRUE(Ui.Boxes.empty());
    // Without a window the centre is the middle of the image: 8 / 2 = 4 and 6 / 2 = 3.
    EXPECT_EQ(doc->GetViewCenter().x, 4);
    EXPECT_EQ(doc->GetViewCenter().y, 3);
    EXPECT_FALSE(doc->RedrawView());
    EXPECT_FALSE(doc->SetZoom(2));
    EXPECT_EQ(doc->ZoomLevel(), 0);
}

TEST_F(ViewsTest, BlankImageThatCannotBeAllocated)
{
    {
        // The block ends the gate's life before the last check, so the null from
        // CreateFromImage(nullptr) comes from its null argument and not from refused memory.
        AllocationGate refuseAll(0, 0);
        EXPECT_EQ(TAstroDocument::CreateBlank(100, 100, true, true), nullptr);
        EXPECT_TRUE(Ui.Boxes.empty());
        // Both calls fail, but only this one, with both flags false, reports it. That is why one
        // box is counted below and not two.
        EXPECT_EQ(TAstroDocument::CreateBlank(100, 100, false, false), nullptr);
    }
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Text, "Out of memory");
    EXPECT_EQ(TAstroDocument::CreateFromImage(nullptr), nullptr);
}

TEST_F(ViewsTest, ShowViewSuspendsMdiDrawingOverAMaximisedChild)
{
    TAstroDocument* doc = Shown();
    // The maximised state is what puts the BeginMDIUpdate and EndMDIUpdate pair into the log. The
    // pair encloses Show alone; rendering and positioning are finished before it.
    mainForm.Maximized = true;
    doc->ShowView();
    EXPECT_EQ(CallLog(), (TLog{"Child1.UpdateCaption", "Child1.RenderImage", "Main.UpdateDisplayBar",
                               "Child1.CascadePosition", "Main.UpdateDisplayBar", "Main.BeginMDIUpdate",
                               "Child1.Show", "Main.EndMDIUpdate"}));
    CallLog().clear();
    mainForm.Maximized = false;
    doc->BringToFront();
    EXPECT_EQ(CallLog(), (TLog{"Child1.BringToFront"}));
}

// Every family is told only while it has windows, in its fixed order.
TEST_F(ViewsTest, ViewUpdatesTellTheToolWindowsInOrder)
{
    TAstroDocument* doc = Shown();
    doc->UpdateAllViews();
    EXPECT_EQ(CallLog(), (TLog{"Child1.RenderImage", "Main.UpdateDisplayBar"}));
    // False because no zoom or 3D window exists yet; the same method returns true further down,
    // once they do.
    EXPECT_FALSE(doc->UpdateZoomWindowsAt(3, 4, false, 0));

    // The families are created interleaved, with the 3D and histogram windows between the two zoom
    // windows. The log still has both zoom windows first, so the order goes by family and not by
    // creation.
    TFakeZoom zoom1("Zoom1");
    TFake3d view3d("3D");
    TFakeHistogram histogram("Histogram");
    TFakeZoom zoom2("Zoom2");
    TFakeStats stats("Stats");
    CallLog().clear();
    doc->UpdateAllViews();
    // The statistics window exists but is missing here: UpdateAllViews passes it over until
    // RealTimeSeen is set.
    EXPECT_EQ(CallLog(), (TLog{"Child1.RenderImage", "Zoom1.SetDocument(1)", "Zoom2.SetDocument(1)",
                               "3D.SetDocument(1)", "Histogram.SetDocument(1,1)", "Main.UpdateDisplayBar"}));
    EXPECT_EQ(zoom1.ImageChanges, 1);
    EXPECT_EQ(zoom2.ImageChanges, 1);
    // Tracked statistics need a window once switched to real time.
    StatisticsWindows().RealTimeSeen = true;
    CallLog().clear();
    // UpdateDisplay tells the same windows as UpdateAllViews except the statistics one, and the
    // histogram gets 0 as its second argument instead of 1. ImageChanges therefore goes from 1 to
    // 2 over these two calls, not to 3.
    doc->UpdateDisplay();
    doc->UpdateAllViews();
    EXPECT_EQ(CallLog(),
              (TLog{"Child1.RenderImage", "Zoom1.SetDocument(1)", "Zoom2.SetDocument(1)", "3D.SetDocument(1)",
                    "Histogram.SetDocument(1,0)", "Main.UpdateDisplayBar", "Child1.RenderImage",
                    "Zoom1.SetDocument(1)", "Zoom2.SetDocument(1)", "3D.SetDocument(1)",
                    "Histogram.SetDocument(1,1)", "Stats.UpdateAt(1,0,0)", "Main.UpdateDisplayBar"}));
    // The display update changed no pixels.
    EXPECT_EQ(zoom1.ImageChanges, 2);
    // Puts the shared flag back. The direct call to UpdateStatisticsWindows below reaches the
    // window even so.
    StatisticsWindows().RealTimeSeen = false;
    CallLog().clear();
    EXPECT_TRUE(doc->UpdateZoomWindowsAt(3, 4, true, 0));
    doc->UpdateStatisticsWindows(false, 2, 3);
    EXPECT_EQ(CallLog(), (TLog{"Zoom1.ZoomFollowCursor(3,4,1,0)", "Zoom2.ZoomFollowCursor(3,4,1,0)",
                               "3D.View3dFollowCursor(3,4,1,0)", "Stats.UpdateAt(0,2,3)"}));
}

TEST_F(ViewsTest, RenamingAndReleasingWalkTheSevenFamilies)
{
    TAstroDocument* doc = Shown();
    // Created in exactly the reverse of the order expected below. ReleasingRolledUpWindowsOnly
    // creates its header window before its stars window and logs them that way round, so the walk
    // does not simply run backwards through creation.
    TFakeStats stats("Stats", doc);
    TFakeStars stars("Stars", doc);
    TFakeHistogram histogram("Histogram", doc);
    TFakeZoom zoom("Zoom", doc);
    TFake3d view3d("3D", doc);
    TFakeHeader header("Header", doc);
    TFakeHistory history("History", doc);
    CallLog().clear();
    doc->NotifyRenamed();
    EXPECT_EQ(CallLog(), (TLog{"History.Refresh", "Header.Refresh", "3D.Refresh", "Zoom.Refresh",
                               "Histogram.Refresh", "Stars.DocumentChanged", "Stats.Refresh"}));
    CallLog().clear();
    doc->ReleaseToolWindows(false);
    // The stars window has its own calls, DocumentChanged and DocumentClosing, where the other six
    // get Refresh and DocumentClosed.
    EXPECT_EQ(CallLog(), (TLog{"History.DocumentClosed", "Header.DocumentClosed", "3D.DocumentClosed",
                               "Zoom.DocumentClosed", "Histogram.DocumentClosed", "Stars.DocumentClosing",
                               "Stats.DocumentClosed"}));
    // Being told must also clear the window's pointer, or it would go on pointing at a document
    // that may be freed.
    EXPECT_EQ(zoom.Shown, nullptr);
    EXPECT_EQ(stars.Shown, nullptr);
}

TEST_F(ViewsTest, ReleasingRolledUpWindowsOnly)
{
    TAstroDocument* doc = Shown();
    // The last two arguments are the pinned and the rolled-up state, as RollingUpPinnedWindows
    // shows. This window is pinned but open, so it must keep its document.
    TFakeZoom open("Zoom", doc, true, false);
    TFakeHeader rolled("Header", doc, true, true);
    TFakeStars collapsed("Stars", doc, true, true);
    CallLog().clear();
    doc->ReleaseToolWindows(true);
    // Releasing only the rolled-up windows also hides the child's mode label, which the full
    // release in the test before does not do.
    EXPECT_EQ(CallLog(), (TLog{"Header.DocumentClosed", "Stars.DocumentClosing", "Child1.HideModeLabel"}));
    EXPECT_EQ(open.Shown, doc);
}

TEST_F(ViewsTest, FocusGoesToTheOneRestoredWindow)
{
    TAstroDocument* doc = Shown();
    TFakeZoom zoom("Zoom", doc, true, true);
    TFakeHistory history("History", doc, true, false);
    // False although the zoom window was unrolled and focused. True comes back only in the last
    // case, where two windows answer and neither gets the focus.
    EXPECT_FALSE(doc->FocusToolWindow());
    EXPECT_TRUE(zoom.Focused);
    EXPECT_FALSE(zoom.RolledUp);

    // A history window that answers alone takes no focus.
    zoom.RolledUp = false;
    // The first call changed both fields of the zoom window, so they are set by hand before the
    // next case.
    zoom.Focused = false;
    history.RolledUp = true;
    EXPECT_FALSE(doc->FocusToolWindow());
    EXPECT_FALSE(history.Focused);

    // With two answers none takes the focus.
    zoom.RolledUp = true;
    history.RolledUp = true;
    EXPECT_TRUE(doc->FocusToolWindow());
    EXPECT_FALSE(zoom.Focused);
}

TEST_F(ViewsTest, RollingUpPinnedWindows)
{
    TAstroDocument* doc = Shown();
    TFakeZoom pinned("Zoom", doc, true, false);
    TFakeHeader loose("Header", doc, false, false);
    TFakeStars locked("Stars", doc, true, false);
    EXPECT_TRUE(doc->RollUpPinnedToolWindows());
    EXPECT_TRUE(pinned.RolledUp);
    EXPECT_FALSE(loose.RolledUp);
    // A stars window records this in Collapsed, not in RolledUp.
    EXPECT_TRUE(locked.Collapsed);
    // Rolled-up windows have no width and are not asked again.
    CallLog().clear();
    EXPECT_FALSE(doc->RollUpPinnedToolWindows());
    // The unpinned header window is still open, so it is asked again. It stays as it is, and being
    // asked does not make the result true.
    EXPECT_EQ(CallLog(), (TLog{"Header.CollapseToDocument"}));
}

TEST_F(ViewsTest, NeedsSavingCountsAnnotationsAndHeaderEdits)
{
    auto doc = MakeDocument(4, 4);
    EXPECT_FALSE(doc->NeedsSaving());
    doc->SetAnnotationsModified(true);
    EXPECT_TRUE(doc->NeedsSaving());
    doc->ClearModified();
    EXPECT_FALSE(doc->NeedsSaving());

    // A header window of no document, created first, so that looking for this document's window
    // has to pass it by. CommitHeaderWindow must then log "Header" and not "Other".
    TFakeHeader other("Other");
    TFakeHeader header("Header", doc.get());
    header.Edited = true;
    EXPECT_TRUE(doc->NeedsSaving());
    // Saving the lines settles the edit: the document does not count as modified afterwards.
    doc->CommitHeaderWindow();
    EXPECT_EQ(CallLog().back(), "Header.SaveHeaderLines");
    EXPECT_FALSE(doc->NeedsSaving());
    header.Edited = true;
    // Clearing reaches into the header window too; otherwise its Edited flag would keep
    // NeedsSaving true.
    doc->ClearModified();
    EXPECT_FALSE(header.Edited);
    EXPECT_FALSE(doc->NeedsSaving());
    doc->SetModified(true);
    EXPECT_TRUE(doc->NeedsSaving());
}

TEST_F(ViewsTest, CloseLetsEveryWindowGoThenClosesTheWindow)
{
    TAstroDocument* doc = Shown();
    TFakeZoom zoom("Zoom", doc);
    TFakeChart chart;
    TFakeAnnotate editor;
    TFakeCamera camera;
    CallLog().clear();
    doc->Close();
    // The round of notifications runs twice, before and after Child1.Close, so a window must bear
    // being told again after it has let go. From here on the test looks only at the window and no
    // longer at the document.
    EXPECT_EQ(CallLog(),
              (TLog{"Zoom.DocumentClosed", "Chart.DocumentClosing", "Annotate.DocumentClosed",
                    "Camera.ForgetCalibrationImage", "Child1.Close", "Zoom.DocumentClosed",
                    "Chart.DocumentClosing", "Annotate.DocumentClosed", "Camera.ForgetCalibrationImage"}));
    EXPECT_TRUE(windows.Windows[0]->Closed);
    EXPECT_EQ(windows.Windows[0]->Document, nullptr);
}

TEST_F(ViewsTest, FreedDocumentIsForgottenByItsToolWindows)
{
    // The tool windows are declared before the document and outlive it. The Notify calls attach
    // them. There is no view here, so it is the destruction of the document itself that must clear
    // their pointers.
    TFakeZoom zoom("Zoom");
    TFakeStars stars("Stars");
    auto doc = MakeDocument(4, 4);
    doc->NotifyZoomWindows(true, true);
    doc->NotifyStarWindows(true);
    ASSERT_EQ(zoom.Shown, doc.get());
    doc.reset();
    EXPECT_EQ(zoom.Shown, nullptr);
    EXPECT_EQ(stars.Shown, nullptr);
}

TEST_F(ViewsTest, NotificationsOfSingleWindows)
{
    auto doc = MakeDocument(4, 4);
    doc->NotifyAnnotationWindow();
    doc->NotifyChartWindow();
    EXPECT_TRUE(CallLog().empty());
    TFakeChart chart;
    TFakeAnnotate editor;
    for (const char* text : {"a", "b", "c"}) {
        auto a = std::make_unique<TAnnotation>();
        a->FromText(text);
        doc->Annotations->Add(std::move(a));
    }
    // Item 2 is selected first and item 0 second. The editor gets item 0, so neither the first
    // selection made nor the last item in the list decides.
    doc->Annotations->Items[2]->SetSelected(true);
    doc->Annotations->Items[0]->SetSelected(true);
    doc->NotifyAnnotationWindow();
    doc->NotifyChartWindow();
    EXPECT_EQ(editor.Last, doc->Annotations->Items[0].get());
    EXPECT_EQ(CallLog(), (TLog{"Annotate.Refresh", "Chart.PostOverlayImage"}));
}

TEST_F(ViewsTest, StarsWindowOfTheDocument)
{
    TAstroDocument* doc = Shown();
    // Without a stars window of its own the document answers -1 and false instead of failing.
    EXPECT_EQ(doc->SelectedStarIndex(), -1);
    EXPECT_FALSE(doc->MoveStarSelection(true));
    // Shows no document, so FindStarsWindow must skip it although it was created first.
    TFakeStars other("Other");
    TFakeStars mine("Mine", doc);
    mine.Selected = 4;
    CallLog().clear();
    EXPECT_EQ(doc->FindStarsWindow(), &mine);
    EXPECT_EQ(doc->SelectedStarIndex(), 4);
    EXPECT_TRUE(doc->MoveStarSelection(false));
    doc->SelectStarInWindow(7, 8);
    doc->RestoreStarSelection();
    EXPECT_EQ(CallLog(), (TLog{"Mine.MoveSelection(0)", "Mine.SelectStarAt(7,8)", "Mine.RestoreSelection"}));
}

TEST_F(ViewsTest, DuplicateCopiesImageMarkupAndName)
{
    TAstroDocument* doc = Shown(6, 5);
    // Rows lie one after another: in an image 6 wide, index 7 is column 1 of row 1.
    doc->Image->Main->Data[7] = 42.0f;
    doc->Image->Mask.Allocate();
    doc->Image->Mask.SetValue(1, 1, 500);
    doc->Stars.AddPixelStar(2, 3, 6, 2, 8, 0.0);
    doc->SelectRect(1, 4, 1, 3);
    doc->Kind = 1;
    windows.Windows[0]->Thumbnail = true;
    CallLog().clear();
    TAstroDocument* copy = doc->Duplicate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->View, windows.Windows[1].get());
    // The copy gets a numbered path of its own, whereas CreateLike keeps the path of its source.
    EXPECT_EQ(copy->FilePath, "/data/M31-02.fit");
    EXPECT_EQ(copy->Image->Main->Data[7], 42.0f);
    EXPECT_EQ(copy->Image->Mask.GetValue(1, 1), 500);
    EXPECT_EQ(copy->Stars.Count(), 1);
    EXPECT_TRUE(copy->HasRectSelection());
    EXPECT_EQ(copy->SelRect.X2, 4);
    EXPECT_TRUE(copy->IsModified());
    EXPECT_EQ(copy->Kind, 1);
    EXPECT_TRUE(windows.Windows[1]->Thumbnail);
    EXPECT_TRUE(windows.Windows[1]->Shown);
    EXPECT_EQ(copy->Serial, 2u);

    // Kind 1 was carried over to the copy, but 3 is not: this copy starts with 0.
    doc->Kind = 3;
    TAstroDocument* fromMask = doc->Duplicate();
    ASSERT_NE(fromMask, nullptr);
    EXPECT_EQ(fromMask->Kind, 0);
}

TEST_F(ViewsTest, CreateLikeTakesTheInformation)
{
    TAstroDocument* doc = Shown(6, 5);
    doc->Image->FloatData = true;
    doc->Image->SetHeaderFormat32();
    doc->Image->Header.SetString("OBJECT", "M31", true);
    doc->AstrometryAllowed = false;
    doc->DisplaySettings.High = 77.0f;
    // Takes over header, display settings, path and the real-valued state, but has a size of its
    // own, here 9 by 7 instead of 6 by 5.
    TAstroDocument* like = doc->CreateLike(9, 7);
    ASSERT_NE(like, nullptr);
    EXPECT_TRUE(like->HasSize(9, 7));
    EXPECT_TRUE(like->IsRealValued());
    EXPECT_TRUE(like->Image->Header.HasKey("OBJECT"));
    EXPECT_FALSE(like->AstrometryAllowed);
    EXPECT_EQ(like->DisplaySettings.High, 77.0f);
    EXPECT_EQ(like->FilePath, doc->FilePath);
    EXPECT_EQ(like->ZoomLevel(), 2);
    // Unlike Duplicate, CreateLike leaves its window hidden, so a caller has to show it.
    EXPECT_FALSE(windows.Windows[1]->Shown);
}

TEST_F(ViewsTest, DisplayRangeSettings)
{
    auto doc = MakeDocument(4, 4);
    doc->Image->FloatData = true;
    // A low level above the high one is brought down to it: 200 and 100 become 100 and 100.
    doc->SetDisplayRange(200.0f, 100.0f, 0);
    EXPECT_EQ(doc->DisplayLow(), 100.0f);
    EXPECT_EQ(doc->DisplayHigh(), 100.0f);

    auto source = MakeDocument(4, 4);
    source->Image->FloatData = true;
    source->SetDisplayRange(0.05f, 0.2f, 3);
    // The levels 0.05 and 0.2 become a stored pair of 0.05 and 1.0, while the display runs from
    // -0.5, minus half the high level, to 1.0. The stored mode stays 3 and the displayed one turns
    // negative.
    doc->SetSymmetricDisplayFrom(*source);
    EXPECT_EQ(doc->DisplaySettings.High, 1.0f);
    EXPECT_EQ(doc->DisplaySettings.Low, 0.05f);
    EXPECT_EQ(doc->DisplaySettings.Mode, 3);
    EXPECT_TRUE(doc->DisplaySettings.RealValued);
    EXPECT_EQ(doc->DisplayLow(), -0.5f);
    EXPECT_EQ(doc->DisplayHigh(), 1.0f);
    EXPECT_EQ(doc->DisplayMode(), -4);

    // The inverse transform: stored levels when there are any.
    auto inverse = MakeDocument(4, 4);
    inverse->CopyDisplaySettings(*doc);
    // Brings the stored 0.05, 1.0 and mode 3 back into the display. FloatData is never set on this
    // image, so being real-valued comes from the settings as well. The high level is 1.0 and not
    // the first source's 0.2, which was no longer stored.
    inverse->ApplyStoredDisplaySettings(*doc);
    EXPECT_TRUE(inverse->IsRealValued());
    EXPECT_EQ(inverse->DisplayLow(), 0.05f);
    EXPECT_EQ(inverse->DisplayHigh(), 1.0f);
    EXPECT_EQ(inverse->DisplayMode(), 3);
}

TEST_F(ViewsTest, AutoLevelsWithTheCurrentCurveKind)
{
    auto doc = MakeDocument(4, 4);
    // Levels and a curve set by hand, so that the call below can be seen to replace the levels and
    // keep curve 15.
    doc->SetDisplayRange(-5.0f, 3.0f, 15);
    const TDisplayLevels levels = doc->Image->AutoLevelsValues();
    doc->AutoDisplayRangeCurrentMode();
    EXPECT_EQ(doc->DisplayLow(), levels.Black);
    EXPECT_EQ(doc->DisplayHigh(), levels.White);
    EXPECT_EQ(doc->DisplayMode(), 15);
    // The full automatic display takes the suggested curve as well.
    doc->AutoDisplayRange();
    EXPECT_EQ(doc->DisplayMode(), levels.Curve);
}

TEST_F(ViewsTest, DisplayStepsByKeyAndWheel)
{
    TAstroDocument* doc = Shown();
    doc->Image->FloatData = true;
    doc->SetDisplayRange(0.0f, 1000.0f, 0);
    // Neither a wheel movement of 0 nor the Home key is a step: the levels stay and nothing is
    // redrawn.
    doc->StepDisplayRangeByWheel(0, vcl::TShiftState{vcl::ssMiddle}, false);
    doc->StepDisplayRange(vcl::VK_HOME, {});
    EXPECT_TRUE(CallLog().empty());
    EXPECT_EQ(doc->DisplayLow(), 0.0f);
    EXPECT_EQ(doc->DisplayHigh(), 1000.0f);

    // Page Down moves the white level down; the middle button moves the black one.
    doc->StepDisplayRangeByWheel(-120, {}, false);
    EXPECT_EQ(doc->DisplayLow(), 0.0f);
    EXPECT_LT(doc->DisplayHigh(), 1000.0f);
    const float white = doc->DisplayHigh();
    doc->StepDisplayRangeByWheel(120, vcl::TShiftState{vcl::ssMiddle}, false);
    EXPECT_GT(doc->DisplayLow(), 0.0f);
    EXPECT_EQ(doc->DisplayHigh(), white);
    EXPECT_EQ(CallLog(), (TLog{"Child1.RenderImage", "Main.UpdateDisplayBar", "Child1.RenderImage",
                               "Main.UpdateDisplayBar"}));

    // With CtrlNeedsShift a lone Ctrl is dropped: the step is a coarse one.
    auto coarse = MakeDocument(4, 4);
    // Two documents with the same start, because each step changes the range it starts from. They
    // get the same wheel movement and the same Ctrl; only the last argument differs.
    auto fine = MakeDocument(4, 4);
    for (TAstroDocument* d : {coarse.get(), fine.get()}) {
        d->Image->FloatData = true;
        d->SetDisplayRange(0.0f, 1000.0f, 0);
    }
    coarse->StepDisplayRangeByWheel(-120, vcl::TShiftState{vcl::ssCtrl}, true);
    fine->StepDisplayRangeByWheel(-120, vcl::TShiftState{vcl::ssCtrl}, false);
    // The coarse step takes more off the same 1000, so its white level ends lower.
    EXPECT_LT(coarse->DisplayHigh(), fine->DisplayHigh());
}

TEST_F(ViewsTest, PaletteChanges)
{
    TAstroDocument* doc = Shown();
    TFakeZoom zoom("Zoom", doc);
    CallLog().clear();
    // A kind that is not accepted keeps the old palette and redraws nothing.
    doc->SetPalette(8, 0);
    EXPECT_TRUE(CallLog().empty());
    EXPECT_EQ(doc->PaletteKind(), 0);
    doc->SetPalette(2, 0);
    EXPECT_EQ(doc->PaletteKind(), 2);
    // The zoom window is told twice: once before the child is rendered, with -1,-1 for the cursor,
    // and once in the usual round of updates.
    EXPECT_EQ(CallLog(), (TLog{"Zoom.ZoomFollowCursor(-1,-1,1,0)", "Child1.RenderImage",
                               "Zoom.SetDocument(1)", "Main.UpdateDisplayBar", "Main.UpdatePaletteBar"}));
    EXPECT_FALSE(doc->LoadPalette("/nonexistent/palette.pal"));
    EXPECT_EQ(doc->PaletteKind(), 2);
}

TEST_F(ViewsTest, ForwardedOperations)
{
    TAstroDocument* doc = Shown();
    windows.Windows[0]->Center = TPoint{3, 2};
    // With a window the centre is the window's answer, not the middle of the image, which would be
    // 4,3.
    EXPECT_EQ(doc->GetViewCenter().x, 3);
    EXPECT_TRUE(doc->SetZoom(-3));
    doc->SetZoomAndFit(1);
    doc->ZoomIn();
    doc->ZoomOut();
    doc->ShowStarMarks(true, false);
    doc->ShowStarMarks(false, false);
    doc->SendKey(vcl::VK_LEFT, {});
    // The first of four calls, of which two reach the window. This one is dropped because HasWcs
    // is not set, the second shows the cursor, the third clears it for the coordinate -1, and the
    // fourth is dropped because AstrometryAllowed is false.
    doc->ShowSkyCursor(10.0, 20.0);
    doc->Image->HasWcs = true;
    doc->ShowSkyCursor(10.0, 20.0);
    doc->ShowSkyCursor(-1.0, 20.0);
    doc->AstrometryAllowed = false;
    doc->ShowSkyCursor(10.0, 20.0);
    // Logs nothing: the marks are drawn only once SaveMarks is on, so the log holds a single
    // DrawMarks.
    doc->DrawMarksIntoBitmap();
    GlobalOptions.Files.SaveMarks = true;
    doc->DrawMarksIntoBitmap();
    doc->RefreshMarks();
    EXPECT_EQ(CallLog(),
              (TLog{"Child1.SetPanelZoom(-3)", "Child1.SetPanelZoom(1)", "Child1.FitWindowIfOption",
                    "Child1.ZoomIn", "Child1.FitWindowIfOption", "Child1.ZoomOut",
                    "Child1.ShrinkWindowIfOption", "Child1.RedrawPanel", "Child1.SetStarMarksOn(0)",
                    "Child1.RedrawPanel", "Child1.FormKeyDown(37)", "Child1.ShowSkyCursor",
                    "Child1.ClearSkyCursor", "Child1.DrawMarks(100)", "Child1.RenderImage"}));
}

TEST_F(ViewsTest, ImageReplacementKeepsTheIdentityOfTheImage)
{
    TAstroDocument* doc = Shown(6, 5);
    doc->Image->SetHeaderFormat32();
    doc->Image->Header.SetString("OBJECT", "M31", true);
    doc->Image->History.AddEvent(3, false, "step");
    // Copied by value, since the document holds another image after the replacement.
    const int32_t serial = doc->Image->Serial;
    auto image = std::make_unique<TAImage>();
    image->Resize(8, 8, false);
    image->Fill(5.0f);
    CallLog().clear();
    doc->ReplaceImage(std::move(image), true);
    EXPECT_EQ(doc->Image->Serial, serial);
    EXPECT_TRUE(doc->HasSize(8, 8));
    EXPECT_TRUE(doc->Image->Header.HasKey("OBJECT"));
    EXPECT_EQ(doc->Image->History.Count(), 1);
    EXPECT_EQ(doc->Image->Maximum, 5.0f);
    // The size went from 6 by 5 to 8 by 8, so the window is sized again at its zoom of 2 before it
    // renders.
    EXPECT_EQ(CallLog(),
              (TLog{"Child1.SetZoomAndResize(2,0)", "Child1.RenderImage", "Main.UpdateDisplayBar"}));
}

TEST_F(ViewsTest, FlipMirrorsStarsAndMask)
{
    auto doc = MakeDocument(10, 8);
    doc->Image->Main->Data[0] = 9.0f;
    doc->Image->Mask.Allocate();
    doc->Image->Mask.SetValue(0, 0, 100);
    doc->Stars.AddPixelStar(1, 2, 6, 2, 8, 0.0);
    // Left to right, with the pixels left alone: Data[0] keeps its 9. The mask moves from column 0
    // to 10 - 1 - 0 = 9 and the star from 1 to 10 - 1 - 1 = 8.
    doc->Flip(true, false, false, true, false, true);
    EXPECT_EQ(doc->Image->Main->Data[0], 9.0f);
    EXPECT_EQ(doc->Image->Mask.GetValue(9, 0), 100);
    EXPECT_EQ(doc->Stars.Items()[0].X, 8);
    EXPECT_TRUE(doc->IsModified());
    // Top to bottom, this time with the pixels: row 0 goes to 8 - 1 - 0 = 7, so the 9 is found at
    // index 7 * 10. The mask value moves from (9,0) to (9,7).
    doc->Flip(false, true, true, true, false, false);
    EXPECT_EQ(doc->Image->Main->Data[7 * 10], 9.0f);
    EXPECT_EQ(doc->Image->Mask.GetValue(9, 7), 100);
}

TEST_F(ViewsTest, OutsideValue)
{
    auto doc = MakeDocument(4, 4);
    doc->Image->Background = 12.0f;
    GlobalOptions.Image.OutSideValue = 3.0;
    doc->SetOutsideValue();
    EXPECT_EQ(doc->Image->OutOfRangeValue(), 3.0f);
    GlobalOptions.Image.OutSideMode = TOutsideMode::omBackground;
    // The image keeps the value it was given, so a changed option takes effect only when this is
    // called again. The mode now selects the background of 12 instead of the fixed 3.
    doc->SetOutsideValue();
    EXPECT_EQ(doc->Image->OutOfRangeValue(), 12.0f);
}

} // namespace
} // namespace ov::test
