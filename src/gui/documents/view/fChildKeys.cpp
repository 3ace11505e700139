/*
 * Carries out the key presses of the image window. FormKeyDown takes a snapshot of window,
 * document and options with KeyState, lets PlanChildKey turn key and snapshot into a plan, and
 * passes the plan's actions one after another to RunKeyAction. That method acts on the document,
 * the panel or the global options, or runs a main menu item by name through RunMainCommand; longer
 * actions have methods of their own. These methods use Document without a test and rely on the one
 * in FormKeyDown. NudgeRect and the cross timer work as a pair: the first draws a centre cross and
 * stores its rectangle in CrossRect, the second takes it away.
 */
#include "documents/view/fChild.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterAnnotation.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterImages.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/commands/TOVMasterMask.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "app/commands/TOVMasterTool.h"
#include "app/mainwindow/MainMenuItems.h"
#include "base/Colors.h"
#include "base/image/DataBounds.h"
#include "base/options/TOVOptions.h"
#include "documents/annotations/uAnnotate.h"
#include "documents/forms/IFormAnnotate.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ChildDialogs.h"
#include "documents/view/ChildKeys.h"
#include "documents/view/IMainWindow.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/TTabCache.h"
#include "ui/FormHelpers.h"
#include "ui/IMainForm.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtInput.h"
#include "vcl/UiServices.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace ov {

namespace {

using A = TChildKeyAction;

// A main-window command as its menu item runs it, without a sender; nothing
// while the item is disabled or the main window is another.
void RunMainCommand(std::string_view name)
{
    // The cast gives null both when there is no main form and when the form does not implement
    // IMainWindow, so one test covers both.
    auto* main = dynamic_cast<IMainWindow*>(ApplicationMainForm());
    if (main == nullptr) return;
    vcl::TMenuItem* item = main->FindItem(name);
    // A null item or one without a handler is passed over silently, so a misspelt name in a caller
    // shows up as nothing but a key without effect.
    if (item != nullptr && item->Enabled() && item->OnClick) item->OnClick(nullptr);
}

// Call it once the clipboard has been filled: the clipboard menus are updated here to match the
// new content. Without a main form it does nothing.
void ShowCopiedStatus()
{
    if (IMainForm* main = ApplicationMainForm()) {
        main->UpdateClipboardMenus();
        main->ShowStatusMessage(Translate("Copy to the clipboard"), 1, false, 4000);
    }
}

} // namespace

// Parses the key text of the table entries on each call and stops at the first match. Just the key
// text counts, not whether the item is enabled. The text is in Qt's portable form, which reads the
// same in every interface language.
bool HoldsMainMenuShortcut(const QKeySequence& key)
{
    for (const TMainMenuItem& item : MainMenuItems())
        if (!item.Key.empty() &&
            QKeySequence(QString::fromUtf8(item.Key.data(), static_cast<int>(item.Key.size())),
                         QKeySequence::PortableText) == key)
            return true;
    return false;
}

bool HoldsMainMenuShortcut(const QKeyEvent& event)
{
    // Qt marks keys of the numeric pad with an extra modifier that the menu key texts do not
    // carry. With it removed, Ctrl and 5 on the pad compares equal to Ctrl+5.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return HoldsMainMenuShortcut(QKeySequence(event.key() | modifiers));
}

// The snapshot PlanChildKey decides on, so that the choice of actions needs no access to the
// window. Without a document the fields about selections and mask keep their defaults.
TChildKeyState TMainChild::KeyState() const
{
    TChildKeyState s;
    s.ThumbnailShown = ThumbnailShown();
    s.ZoomPercent = ImPanel->GetZoomPercent();
    s.VBarVisible = ImPanel->VBarState.Visible;
    s.HBarVisible = ImPanel->HBarState.Visible;
    s.AnnotationMode = GlobalOptions.InAnnotateMode();
    s.MaskMode = GlobalOptions.InMaskMode();
    // True between gestures and while the mask itself is being dragged; any other drag tool makes
    // it false.
    s.MaskDragFree = !Dragger || dynamic_cast<const TDraggerMaskMove*>(Dragger.get()) != nullptr;
    if (Document != nullptr) {
        s.HasRect = Document->HasRectSelection();
        s.HasLine = Document->HasLineSelection();
        s.RectWidth = Document->SelRect.Width();
        s.RectHeight = Document->SelRect.Height();
        s.MaskActive = Document->Image->HasActiveMask();
    }
    return s;
}

void TMainChild::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    if (Document == nullptr || Closing) return;
    // The state is read once, before the first action, so later actions of the same plan were
    // chosen without regard to what the earlier ones changed.
    const TChildKeyPlan plan = PlanChildKey(key, shift, KeyState());
    // Kept for the comparison after each action and not dereferenced here, since the action may
    // have freed the document.
    TAstroDocument* document = Document;
    for (const A action : plan.Actions) {
        RunKeyAction(action, plan);
        // A command may close the window or pump messages: stop when the
        // document went.
        if (Closing || Document != document) return;
    }
    // The caller gets the key as the plan leaves it, and that only after the whole plan has run; a
    // return from inside the loop leaves the caller's key as it was.
    key = plan.Key;
}

// Amounts and keys an action needs come from the plan (Dx, Dy, Shift, Key). Each case ends in a
// return, and there is no default, so an action without a case does nothing.
void TMainChild::RunKeyAction(TChildKeyAction action, const TChildKeyPlan& plan)
{
    TAstroDocument& doc = *Document;
    IMainForm* main = ApplicationMainForm();
    switch (action) {
    case A::StopRequest:
        if (auto* form = dynamic_cast<IMainWindow*>(main)) form->CancelOpen();
        // The steps run from left to right until one settles it: if RollUpPinnedToolWindows
        // returns true, nothing else happens; otherwise FocusToolWindow is tried, and the main
        // form takes the focus only when that returns true.
        if (!doc.RollUpPinnedToolWindows() && doc.FocusToolWindow() && main != nullptr) main->SafeSetFocus();
        return;
    case A::ContextMenu: {
        // A key press brings no pointer position, so the menu opens at a fixed point of the
        // window, 150 across and 50 down, converted to screen coordinates.
        const QPoint at = mapToGlobal(QPoint(150, 50));
        PopupChild.Popup(at.x(), at.y());
        StartPopupTick();
        return;
    }
    case A::HideAnnotations:
        RunMainCommand("AnnHideAll1");
        return;
    case A::ToggleDetectionMarks:
        GlobalOptions.HideDetectionMarks = !GlobalOptions.HideDetectionMarks;
        if (OVMasterImages != nullptr) OVMasterImages->UpdateAll();
        return;
    case A::Isophotes:
        if (OVMasterLiveFilter != nullptr) OVMasterLiveFilter->Isophotes(&doc);
        return;
    case A::GotoDialog: {
        double ra = 0.0;
        double dec = 0.0;
        // The dialog is a hook that may be unset, hence the first test. The coordinates are used
        // only when the dialog returns true, so cancelling leaves the header alone.
        if (ChildDialogs().AskGoto && ChildDialogs().AskGoto(this, ra, dec)) {
            doc.Image->Header.SetRaDec(ra, dec, true);
            doc.RefreshHeaderWindow();
        }
        return;
    }
    case A::AnnotationsFromStars:
        if (OVMasterAnnotation != nullptr) OVMasterAnnotation->FromStars(&doc);
        return;
    case A::ToggleSunMarker:
        GlobalOptions.Image.SunMarker = !GlobalOptions.Image.SunMarker;
        RedrawPanel();
        return;
    case A::EquatorialGrid:
        RunMainCommand("EquatorialGrid1");
        return;
    case A::Rename:
        if (OVMasterImage != nullptr) OVMasterImage->Rename(&doc);
        return;
    case A::ToggleTaskbar:
        GlobalOptions.Misc.MinimizeOnTaskbar = !GlobalOptions.Misc.MinimizeOnTaskbar;
        vcl::ShowInfoBox(Translate("Options"), Translate("Secondary windows on Taskbar (next session) : ") +
                                                   (GlobalOptions.Misc.MinimizeOnTaskbar ? "True" : "False"));
        return;
    case A::EditComment:
        if (TOVMasterModalCommand::EditComment(&doc)) doc.RefreshHeaderWindow();
        return;
    case A::AnnotationsFromChart:
        TOVMasterModalCommand::AnnotationsFromChart(&doc);
        return;
    case A::StarsFromDatabase:
        if (OVMasterTool != nullptr) OVMasterTool->StarsFromDatabase(nullptr);
        return;
    case A::CopyWindow:
        CopyFormToClipboard(*this, ColorAdd(vcl::SysColor(vcl::clActiveCaption), 0x040404), windowTitle());
        ShowCopiedStatus();
        return;
    case A::StarSelectionForward:
    case A::StarSelectionBack:
        if (doc.MoveStarSelection(action == A::StarSelectionForward)) doc.HighlightStar(-10, 0, true, false);
        return;
    case A::Close:
        Close();
        return;
    case A::CloseUnasked:
        // Must come before Close: with the modified state cleared, the question about saving is
        // not asked and the changes are dropped.
        doc.ClearModified();
        Close();
        return;
    case A::SimpleGrid:
        RunMainCommand("Grid1");
        return;
    case A::RemoveRect:
        doc.SetSelectionKind(0);
        RedrawPanel();
        return;
    case A::CentredSquare: {
        const int32_t s = CentredSquareHalfSize(doc.Width(), doc.Height());
        doc.SelectCenteredRect(s, s);
        return;
    }
    case A::InflateRect:
    case A::DeflateRect: {
        TSelRect r = doc.SelRect;
        const int32_t d = action == A::InflateRect ? 5 : -5;
        r.Inflate(d, d);
        // SetRectQuiet takes both X values first and then both Y values, unlike DrawRectCross,
        // which takes corner by corner. Swapping them would compile without complaint.
        doc.SetRectQuiet(r.X1, r.X2, r.Y1, r.Y2);
        RedrawPanel();
        return;
    }
    case A::DataBounds: {
        TRect bounds;
        if (FindImageDataBounds(*doc.Image, bounds)) doc.SelectRectR(bounds);
        return;
    }
    case A::MaskClick:
        MaskClickAction();
        return;
    case A::HideThumbnail:
        PanThumb->setVisible(false);
        return;
    case A::ToggleThumbCorner:
        GlobalOptions.Image.ThumbTopCorner = !GlobalOptions.Image.ThumbTopCorner;
        return;
    case A::ShowThumbnail:
        ShowThumbnail();
        return;
    case A::CentreHover:
        ScrollTo(HoverX, HoverY, false);
        return;
    case A::BlackBorder:
        RunMainCommand("BlackBorder1");
        return;
    case A::PrevTab:
    case A::NextTab: {
        IMainChild* other = action == A::PrevTab ? TabCache().PrevChild(this) : TabCache().NextChild(this);
        if (other != nullptr) other->BringToFront();
        return;
    }
    case A::ToggleMaximised:
        if (WindowState() == vcl::TWindowState::wsMaximized) {
            SetWindowState(vcl::TWindowState::wsNormal);
        } else {
            // The maximising is bracketed by the two update calls, which must stay paired; do not
            // add a return between them.
            if (main != nullptr) main->BeginMDIUpdate();
            SetWindowState(vcl::TWindowState::wsMaximized);
            if (main != nullptr) main->EndMDIUpdate();
        }
        return;
    case A::FitWindow:
        FitWindowToImage();
        return;
    case A::ZoomReset:
        ZoomReset();
        return;
    case A::ZoomFill:
        // The zoom is changed directly on the panel, so the caption and the percent in the status
        // bar have to be refreshed afterwards.
        ImPanel->ZoomToFill();
        ShowZoomStatus();
        return;
    case A::ProfileFree:
        RunMainCommand("ProfileFree1");
        return;
    case A::ZoomActual:
        SetPanelZoom(0);
        return;
    case A::RestoreStarSelection:
        doc.RestoreStarSelection();
        return;
    case A::FullScreen:
        RunMainCommand("Fullscreen1");
        return;
    case A::ZoomFitOrActual:
        ImPanel->ZoomFitOrActual();
        ShowZoomStatus();
        return;
    case A::CopyPaintBox:
        CopyPaintBoxToClipboard(*ImPanel->PBox);
        ShowCopiedStatus();
        return;
    case A::CentreAnnotationOnStar:
        CentreAnnotationOnStar();
        return;
    case A::NudgeAnnotations:
        // When nothing was moved, the costly rendering is skipped. Otherwise the image is rendered
        // anew, where the rectangle and line only repaint the panel, and an existing annotation
        // editor is given the last selected annotation again.
        if (MoveSelectedAnnotations(*doc.Annotations, plan.Dx, plan.Dy)) {
            RenderImage();
            if (IFormAnnotate* editor = FormAnnotate())
                editor->ShowAnnotation(LastSelectedAnnotation(*doc.Annotations));
        }
        return;
    case A::NudgeRect:
        NudgeRect(plan.Dx, plan.Dy);
        return;
    case A::NudgeLine: {
        TSelRect line = doc.SelLine;
        line.Offset(plan.Dx, plan.Dy);
        doc.SelLine = line;
        // The Y values are stored crosswise: a line with X1 10, Y1 20, X2 30, Y2 40 is kept as the
        // points (10, 40) and (30, 20). Code that reads LastLine has to expect this pairing.
        GlobalOptions.LastLine = {TPoint{line.X1, line.Y2}, TPoint{line.X2, line.Y1}};
        RedrawPanel();
        return;
    }
    case A::NudgeMask:
        doc.ShiftMask(plan.Dx, plan.Dy);
        if (GlobalOptions.MaskLayerView != 0)
            doc.UpdateDisplay();
        else
            doc.RedrawView();
        doc.UpdateStatisticsWindows(true, 0, 0);
        return;
    case A::ScrollDown:
    case A::ScrollUp:
    case A::ScrollRight:
    case A::ScrollLeft:
        ScrollByKey(action, plan.Shift);
        return;
    case A::ZoomWindowsKey:
        doc.UpdateZoomWindowsAt(-1, -1, false, plan.Key);
        return;
    case A::StepDisplayRange:
        doc.StepDisplayRange(plan.Key, plan.Shift);
        return;
    case A::ZoomIn:
        // Goes through the document, unlike ZoomReset above, which calls the window's own method.
        doc.ZoomIn();
        return;
    case A::ZoomOut:
        doc.ZoomOut();
        return;
    }
}

// Reads the bar's state but does not write it; the move goes through VBarMoved or HBarMoved.
void TMainChild::ScrollByKey(TChildKeyAction action, vcl::TShiftState shift)
{
    const bool vertical = action == A::ScrollDown || action == A::ScrollUp;
    TViewportBar& bar = vertical ? ImPanel->VBarState : ImPanel->HBarState;
    const int32_t side = vertical ? ImPanel->PBoxHeight : ImPanel->PBoxWidth;
    const int32_t keyStep = ScrollKeyStep(side, shift);
    // A key step of 0 or less means the bar's own step. At position 200 with a bar step of 16,
    // scrolling up then asks for 184. The result is not limited here, so at position 10 the same
    // key asks for -6.
    const int32_t step = keyStep > 0 ? keyStep : bar.Step;
    const int32_t sign = action == A::ScrollDown || action == A::ScrollRight ? 1 : -1;
    if (vertical)
        ImPanel->VBarMoved(bar.Position + sign * step);
    else
        ImPanel->HBarMoved(bar.Position + sign * step);
}

void TMainChild::NudgeRect(int32_t dx, int32_t dy)
{
    TAstroDocument& doc = *Document;
    TSelRect r = doc.SelRect;
    r.Offset(dx, dy);
    doc.SetRectQuiet(r.X1, r.X2, r.Y1, r.Y2);
    // The repaint comes before the cross, because the cross is drawn on top of the painted panel.
    RedrawPanel();
    ImPanel->DrawRectCross(r.X1, r.Y1, r.X2, r.Y2);
    if (IMainForm* main = ApplicationMainForm()) {
        main->ShowStatusMessage(r.ToText(), 1, false, 4000);
        const int32_t cx = r.CenterX();
        const int32_t cy = r.CenterY();
        main->ShowStatusMessage(vcl::Format("X = %-4d  Y = %-4d  Value = %-7g",
                                            {cx, cy, static_cast<double>(doc.Image->GetPixelGray(cx, cy))}),
                                2, false, 4000);
    }
    // The timer has to draw with exactly the corners used above, even if the selection has changed
    // by then.
    CrossRect = r;
    // Switching the timer off and on restarts its interval. While the key repeats, the cross
    // therefore stays until one full interval after the last nudge.
    TimerDeleteCrossHair.SetEnabled(false);
    TimerDeleteCrossHair.SetEnabled(true);
}

void TMainChild::TimerDeleteCrossHairTimer()
{
    // Makes the timer fire once per nudge.
    TimerDeleteCrossHair.SetEnabled(false);
    // Between gestures Dragger is null and the cast of a null pointer gives null, so this is
    // false.
    const bool rectMove = dynamic_cast<const TDraggerRectMove*>(Dragger.get()) != nullptr;
    // Drawing the same cross a second time erases it. It is left out while a highlight rectangle
    // is set or the rectangle is being dragged.
    if (HighlightRect.IsEmpty() && !rectMove)
        ImPanel->DrawRectCross(CrossRect.X1, CrossRect.Y1, CrossRect.X2, CrossRect.Y2);
}

// Gathers the facts into a TMaskClickState, lets ChooseMaskClick pick one outcome and carries that
// out, so the order of precedence lies there and not here.
void TMainChild::MaskClickAction()
{
    TAstroDocument& doc = *Document;
    TAImage& image = *doc.Image;
    TMaskClickState s;
    s.ProfileOrAnnotationMode = GlobalOptions.InToolMode1() || GlobalOptions.InAnnotateMode();
    s.HasLine = doc.HasLineSelection();
    s.HasRect = doc.HasRectSelection();
    s.MaskMode = GlobalOptions.InMaskMode();
    s.MaskOutlineShown = MaskOutlineShown;
    s.MaskActive = image.HasActiveMask();
    s.MaskInUndoBuffer = image.Mask.InUndoBuffer();
    TAstroDocument* last = LastMaskDocument();
    // The pointer is looked up in the list of images before it counts as open. It is dereferenced
    // only under CopyLastMask, which relies on ChooseMaskClick picking that outcome just when this
    // flag is set.
    s.LastMaskDocumentOpen =
        last != nullptr && last != &doc && OVMasterImages != nullptr && OVMasterImages->Contains(last);
    TSelRect lastRect;
    // LastRect is a global option and may stem from an image of another size, so it is checked
    // against this one: at least 2 by 2 pixels, with the corner X1, Y1 inside. A rectangle 1 pixel
    // wide is refused.
    SelRectFromRect(lastRect, GlobalOptions.LastRect);
    s.LastRectUsable =
        lastRect.Width() >= 2 && lastRect.Height() >= 2 && image.InsideMargin(lastRect.X1, lastRect.Y1, 0, 0);
    switch (ChooseMaskClick(s)) {
    case TMaskClickChoice::Nothing:
        return;
    case TMaskClickChoice::ClearMask:
        if (OVMasterMask != nullptr) OVMasterMask->Clear(true, &doc);
        return;
    case TMaskClickChoice::MaskUndo:
        RunMainCommand("MaskUndo1");
        return;
    case TMaskClickChoice::CopyLastMask:
        last->Image->CopyMaskTo(image);
        // The mask is marked before the view is redrawn, so that the redraw already finds it
        // changed.
        image.Mask.MarkRedraw();
        doc.RedrawView();
        if (IMainForm* main = ApplicationMainForm()) main->UpdateImageMenus(&doc);
        return;
    case TMaskClickChoice::RemoveRect:
        doc.SetSelectionKind(0);
        RedrawPanel();
        return;
    case TMaskClickChoice::RestoreLastRect:
        doc.SelectRectR(GlobalOptions.LastRect);
        return;
    }
}

void TMainChild::CentreAnnotationOnStar()
{
    TAstroDocument& doc = *Document;
    TAnnotation* annotation = LastSelectedAnnotation(*doc.Annotations);
    const TStarItem* star = doc.Stars.GetItem(doc.SelectedStarIndex());
    // Both a selected annotation and a selected star are needed; if either is missing, nothing is
    // moved and nothing rendered.
    if (annotation == nullptr || star == nullptr) return;
    annotation->Rect.MoveCenterTo(star->X, star->Y);
    RenderImage();
}

} // namespace ov
