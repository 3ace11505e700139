#include "app/commands/TOVMasterTool.h"

#include "documents/DocumentResolution.h"
#include "documents/forms/IForm3d.h"
#include "documents/forms/IFormHeader.h"
#include "documents/forms/IFormHistoChild.h"
#include "documents/forms/IFormHistory.h"
#include "documents/forms/IFormStars.h"
#include "documents/forms/IFormStats.h"
#include "documents/forms/IFormZoom.h"
#include "documents/uAstroDoc.h"
#include "tools/ToolWindowMaker.h"

#include <utility>

namespace ov {

namespace {

// The window of Family showing the active document comes back, unrolled by
// Expand (which tells whether it is pinned: then the document's tool
// windows come forward); else a new one takes that document through
// TakeDocument.
template <class I, class F, class E>
void ShowBoundWindowOf(const vcl::TWindowFamily<I>& family, F&& takeDocument, E&& expand)
{
    TAstroDocument* document = ActiveDocument();
    const TToolWindowMaker<I>& maker = ToolWindowMaker<I>();
    if (document == nullptr || !maker.Installed()) return;
    if (I* window = family.FindIf([document](const I& w) { return w.Document() == document; })) {
        maker.Show(*window);
        if (expand(*window, document)) document->FocusToolWindow();
        return;
    }
    I* window = maker.Create();
    if (window == nullptr) return;
    takeDocument(*window, document);
    maker.Show(*window);
}

// The docked tool windows unroll with RestoreForDocument and have a pin.
template <class I, class F> void ShowToolWindowOf(const vcl::TWindowFamily<I>& family, F&& takeDocument)
{
    ShowBoundWindowOf(family, std::forward<F>(takeDocument), [](I& window, TAstroDocument* document) {
        window.RestoreForDocument(document);
        return window.IsPinned();
    });
}

} // namespace

void TOVMasterTool::ShowZoom()
{
    ShowToolWindowOf(ZoomWindows(), [](IFormZoom& w, TAstroDocument* d) { w.SetDocument(d, true); });
}

void TOVMasterTool::ShowHeader()
{
    ShowToolWindowOf(HeaderWindows(), [](IFormHeader& w, TAstroDocument* d) { w.SetDocument(d, true); });
}

void TOVMasterTool::Show3D()
{
    ShowToolWindowOf(View3dWindows(), [](IForm3d& w, TAstroDocument* d) { w.SetDocument(d, true); });
}

void TOVMasterTool::ShowHistogram()
{
    ShowToolWindowOf(HistogramWindows(),
                     [](IFormHistoChild& w, TAstroDocument* d) { w.SetDocument(d, true, true); });
}

void TOVMasterTool::ShowHistory()
{
    ShowToolWindowOf(HistoryWindows(), [](IFormHistory& w, TAstroDocument* d) { w.SetDocument(d); });
}

void TOVMasterTool::ShowStars()
{
    // The Stars window's lock plays the part of the pin; expanding it tells
    // whether it is locked.
    ShowBoundWindowOf(
        StarsWindows(), [](IFormStars& w, TAstroDocument* d) { w.SetDocument(d, true); },
        [](IFormStars& w, TAstroDocument* d) { return w.ExpandForDocument(d); });
}

void TOVMasterTool::ShowStatistics()
{
    // A second statistics window of one document is useful (one per
    // region, one in real time), so a new one is made every time.
    TAstroDocument* document = ActiveDocument();
    const TToolWindowMaker<IFormStats>& maker = ToolWindowMaker<IFormStats>();
    if (document == nullptr || !maker.Installed()) return;
    IFormStats* window = maker.Create();
    if (window == nullptr) return;
    window->SetDocument(document);
    maker.Show(*window);
}

} // namespace ov
