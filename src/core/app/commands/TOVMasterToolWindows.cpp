#include "app/commands/TOVMasterTool.h"

#include "app/commands/DocumentResolution.h"
#include "dialogs/IFormHistory.h"
#include "documents/uAstroDoc.h"
#include "tools/IForm3d.h"
#include "tools/IFormHeader.h"
#include "tools/IFormHistoChild.h"
#include "tools/IFormStats.h"
#include "tools/IFormZoom.h"
#include "tools/ToolWindowMaker.h"

namespace ov {

namespace {

// The window of Family showing the active document comes back; else a new
// one takes that document through TakeDocument.
template <class I, class F> void ShowToolWindowOf(const vcl::TWindowFamily<I>& family, F&& takeDocument)
{
    TAstroDocument* document = ActiveDocument();
    const TToolWindowMaker<I>& maker = ToolWindowMaker<I>();
    if (document == nullptr || !maker.Installed()) return;
    if (I* window = family.FindIf([document](const I& w) { return w.Document() == document; })) {
        maker.Show(*window);
        window->RestoreForDocument(document);
        if (window->IsPinned()) document->FocusToolWindow();
        return;
    }
    I* window = maker.Create();
    if (window == nullptr) return;
    takeDocument(*window, document);
    maker.Show(*window);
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

void TOVMasterTool::ShowStatistics()
{
    // A second statistics window of one document is useful (one per
    // region, one in real time), so a new one is made every time.
    TAstroDocument* document = ActiveDocument();
    const TToolWindowMaker<IFormStats>& maker = ToolWindowMaker<IFormStats>();
    if (!maker.Installed()) return;
    IFormStats* window = maker.Create();
    if (window == nullptr) return;
    window->SetDocument(document);
    maker.Show(*window);
}

} // namespace ov
