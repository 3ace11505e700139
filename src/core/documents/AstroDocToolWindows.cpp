/*
 * Keeps the tool windows in step with a document: they are told to show it, follow the cursor,
 * roll up or let go of it. The windows are reached through lists such as HistoryWindows() that are
 * not tied to one document, so a window belongs to this one only if its Document() says so. Stars
 * windows have calls of their own, which is why walks over all families handle them in a separate
 * step.
 */
#include "documents/uAstroDoc.h"

#include "documents/IMainChild.h"
#include "documents/forms/IForm3d.h"
#include "documents/forms/IFormAnnotate.h"
#include "documents/forms/IFormChart.h"
#include "documents/forms/IFormHeader.h"
#include "documents/forms/IFormHistoChild.h"
#include "documents/forms/IFormHistory.h"
#include "documents/forms/IFormStars.h"
#include "documents/forms/IFormStats.h"
#include "documents/forms/IFormZoom.h"

namespace ov {

namespace {

// The six docked tool-window families in the order the document walks them;
// the Stars windows, which are not docked tool windows, come between the
// histogram and the statistics windows.
template <class F> void ForEachToolWindowBeforeStars(F&& f)
{
    // All families are passed the same f, so it must accept an IToolWindow, and state it captures
    // by reference carries over from one family to the next.
    HistoryWindows().ForEach(f);
    HeaderWindows().ForEach(f);
    View3dWindows().ForEach(f);
    ZoomWindows().ForEach(f);
    HistogramWindows().ForEach(f);
}

} // namespace

void TAstroDocument::NotifyAnnotationWindow()
{
    if (IFormAnnotate* editor = FormAnnotate()) editor->Refresh(LastSelectedAnnotation(*Annotations));
}

void TAstroDocument::NotifyChartWindow()
{
    if (IFormChart* chart = FormChart()) chart->PostOverlayImage(this);
}

void TAstroDocument::NotifyHistoryWindows()
{
    HistoryWindows().ForEach([this](IFormHistory& w) { w.SetDocument(this); });
}

void TAstroDocument::NotifyHeaderWindows(bool force)
{
    HeaderWindows().ForEach([this, force](IFormHeader& w) { w.SetDocument(this, force); });
}

void TAstroDocument::NotifyStarWindows(bool force)
{
    StarsWindows().ForEach([this, force](IFormStars& w) { w.SetDocument(this, force); });
}

void TAstroDocument::RefreshStarWindows()
{
    StarsWindows().ForEach([](IFormStars& w) { w.Refresh(); });
}

void TAstroDocument::NotifyZoomWindows(bool force, bool histogram)
{
    ZoomWindows().ForEach([this, force, histogram](IFormZoom& w) {
        // Zoom windows hear of the changed image before they are given the document again.
        if (histogram) w.ImageChanged(this);
        w.SetDocument(this, force);
    });
    View3dWindows().ForEach([this, force](IForm3d& w) { w.SetDocument(this, force); });
    HistogramWindows().ForEach(
        [this, force, histogram](IFormHistoChild& w) { w.SetDocument(this, force, histogram); });
}

void TAstroDocument::NotifyStatisticsWindows()
{
    StatisticsWindows().ForEach([this](IFormStats& w) { w.SetDocument(this); });
}

// With onlyWhenAuto the call ends early unless RealTimeSeen is set, which spares a walk through
// the windows on frequent updates.
void TAstroDocument::UpdateStatisticsWindows(bool onlyWhenAuto, int32_t dx, int32_t dy)
{
    TStatisticsWindows& windows = StatisticsWindows();
    if (windows.Count() == 0 || (onlyWhenAuto && !windows.RealTimeSeen)) return;
    windows.ForEach([this, onlyWhenAuto, dx, dy](IFormStats& w) { w.UpdateAt(this, onlyWhenAuto, dx, dy); });
}

// The result tells whether a zoom or 3D window was there to follow the cursor.
bool TAstroDocument::UpdateZoomWindowsAt(int32_t x, int32_t y, bool paletteChanged, int32_t key)
{
    if (!ZoomWindowsOpen()) return false;
    ZoomWindows().ForEach([&](IFormZoom& w) { w.ZoomFollowCursor(this, x, y, paletteChanged, key); });
    View3dWindows().ForEach([&](IForm3d& w) { w.View3dFollowCursor(this, x, y, paletteChanged, key); });
    return true;
}

bool TAstroDocument::ZoomWindowsOpen() const
{
    return ZoomWindows().Count() > 0 || View3dWindows().Count() > 0;
}

void TAstroDocument::NotifyRenamed()
{
    ForEachToolWindowBeforeStars([this](IToolWindow& w) { w.Refresh(this); });
    // Stars windows do not take part in Refresh(this) and get DocumentChanged instead.
    StarsWindows().ForEach([this](IFormStars& w) { w.DocumentChanged(this); });
    StatisticsWindows().ForEach([this](IToolWindow& w) { w.Refresh(this); });
}

// With skipWide, windows that have a width are left alone and only those of width 0 are told.
// Without it all of them are told, whichever document they show.
void TAstroDocument::ReleaseToolWindows(bool skipWide)
{
    auto release = [this, skipWide](IToolWindow& w) {
        if (!skipWide || w.Width() == 0) w.DocumentClosed(this);
    };
    ForEachToolWindowBeforeStars(release);
    StarsWindows().ForEach([this, skipWide](IFormStars& w) {
        if (!skipWide || w.Width() == 0) w.DocumentClosing(this);
    });
    StatisticsWindows().ForEach(release);
    if (skipWide && View != nullptr) View->HideModeLabel();
}

// Brings back the windows that belong to this document and gives the focus to one only if it is
// the single window that answered. The result is true when more than one did.
bool TAstroDocument::FocusToolWindow()
{
    int32_t count = 0;
    IToolWindow* toolWindow = nullptr;
    IFormStars* starsWindow = nullptr;
    auto restore = [this, &count, &toolWindow](IToolWindow& w) {
        if (w.RestoreForDocument(this)) {
            ++count;
            toolWindow = &w;
        }
    };
    // History and statistics windows answer too, but never take the focus.
    auto restoreOnly = [this, &count, &toolWindow](IToolWindow& w) {
        if (w.RestoreForDocument(this)) {
            ++count;
            // Clearing the pointer matters when this is the only window: a lone statistics window
            // gives a count of 1 with both pointers null, so nothing gets the focus.
            toolWindow = nullptr;
        }
    };
    HistoryWindows().ForEach(restoreOnly);
    HeaderWindows().ForEach(restore);
    View3dWindows().ForEach(restore);
    ZoomWindows().ForEach(restore);
    HistogramWindows().ForEach(restore);
    StarsWindows().ForEach([this, &count, &toolWindow, &starsWindow](IFormStars& w) {
        if (w.ExpandForDocument(this)) {
            ++count;
            toolWindow = nullptr;
            starsWindow = &w;
        }
    });
    StatisticsWindows().ForEach(restoreOnly);
    if (View != nullptr) View->HideModeLabel();
    // With a count of 1 the pointers describe that one window. A header window together with a
    // statistics window gives 2, so the focus stays where it is.
    if (count == 1) {
        // A window may refuse the focus; that must not stop the caller, as the windows are already
        // restored.
        try {
            if (toolWindow != nullptr)
                toolWindow->SetFocus();
            else if (starsWindow != nullptr)
                starsWindow->SetFocus();
        } catch (...) {
        }
    }
    return count > 1;
}

// Collapses the windows of this document that still have a width. The flag is only ever set, never
// used to stop, so one success does not keep later windows from being asked.
bool TAstroDocument::RollUpPinnedToolWindows()
{
    bool any = false;
    auto collapse = [this, &any](IToolWindow& w) {
        if (w.Width() != 0 && w.CollapseToDocument(this)) any = true;
    };
    ForEachToolWindowBeforeStars(collapse);
    StarsWindows().ForEach([this, &any](IFormStars& w) {
        if (w.Width() != 0 && w.CollapseForDocument(this)) any = true;
    });
    StatisticsWindows().ForEach(collapse);
    return any;
}

// Gives the first Stars window showing this document, or null, which the callers below test for.
IFormStars* TAstroDocument::FindStarsWindow() const
{
    return StarsWindows().FindIf([this](const IFormStars& w) { return w.Document() == this; });
}

IFormHeader* TAstroDocument::FindHeaderWindow() const
{
    return HeaderWindows().FindIf([this](const IFormHeader& w) { return w.Document() == this; });
}

int32_t TAstroDocument::SelectedStarIndex() const
{
    const IFormStars* window = FindStarsWindow();
    // HighlightStar may use this -1 as its index; no star is found for it, so the mark is removed.
    return window != nullptr ? window->SelectedStarIndex() : -1;
}

void TAstroDocument::SelectStarInWindow(int32_t x, int32_t y)
{
    if (IFormStars* window = FindStarsWindow()) window->SelectStarAt(x, y);
}

// False means that no Stars window shows this document, not that the selection failed to move.
bool TAstroDocument::MoveStarSelection(bool forward)
{
    IFormStars* window = FindStarsWindow();
    if (window == nullptr) return false;
    window->MoveSelection(forward);
    return true;
}

void TAstroDocument::RestoreStarSelection()
{
    if (IFormStars* window = FindStarsWindow()) window->RestoreSelection();
}

// Writes edits back only if the header window has been modified.
void TAstroDocument::CommitHeaderWindow()
{
    IFormHeader* window = FindHeaderWindow();
    if (window != nullptr && window->IsModified()) window->SaveHeaderLines();
}

// Loads the lines without checking for unsaved edits, so CommitHeaderWindow has to come first if
// these are to be kept.
void TAstroDocument::RefreshHeaderWindow()
{
    if (IFormHeader* window = FindHeaderWindow()) window->LoadHeaderLines();
}

void TAstroDocument::ForgetToolWindows()
{
    // Windows still showing a document freed without Close (one that never
    // had a view) must not keep a dangling reference.
    auto forget = [this](IToolWindow& w) {
        // Unlike ReleaseToolWindows this checks the document first, so windows showing another one
        // are not disturbed.
        if (w.Document() == this) w.DocumentClosed(this);
    };
    ForEachToolWindowBeforeStars(forget);
    StarsWindows().ForEach([this](IFormStars& w) {
        if (w.Document() == this) w.DocumentClosing(this);
    });
    StatisticsWindows().ForEach(forget);
}

} // namespace ov
