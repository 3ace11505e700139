#pragma once

#include "tools/ToolWindowFrame.h"
#include "ui/ChildWindow.h"
#include "vcl/TCanvas.h"
#include "vcl/TForm.h"
#include "vcl/WindowFamily.h"

#include <cstdint>

namespace ov {

class TAstroDocument;
class THandlePanel;

// The base of the docked tool windows (zoom, FITS header, statistics,
// histogram, 3-D view, history): a frameless tool form over the main
// window with its caption bar PanTop and one client control below it, kept
// by the frame object ChildWindow. It implements what every tool window does
// once: creation and placement, the caption buttons (pin, roll up, size,
// close), rolling up onto the document, the saved size, following the main
// window, and the common members the documents call. A window class derives
// from TToolWindowOf<its interface> and adds its content:
//
//   class TFormStats : public TToolWindowOf<IFormStats>
//   {
//       TFormStats(QWidget* parent)
//           : TToolWindowOf(StatisticsWindows(), kStatisticsWindowValues, Sizes(), parent) { ... }
//       void FormCreate() override { /* own objects */ StartFrame(PanStats); }
//       void SetDocument(TAstroDocument* d) override { if (TakeDocument(d, false)) /* rebuild */; }
//       void ClearContent() override { ... }
//   };
//
// A window rolled up while pinned has no 0 x 0 size under Qt: it is hidden
// and marked as rolled onto its document (its document's image window shows
// its caption tag), and Width() answers 0 then.
class TToolWindowForm : public vcl::TForm
{
public:
    TToolWindowForm(const TToolWindowValues& values, TToolWindowSizes& sizes, QWidget* parent);
    ~TToolWindowForm() override;

    TChildWindow ChildWindow;
    THandlePanel* PanTop;

    // The common members (TToolWindowOf makes them the interface's).
    TAstroDocument* Document() const { return document_; }
    bool RestoreForDocument(TAstroDocument* document);
    bool CollapseToDocument(TAstroDocument* document);
    bool IsPinned() const { return ChildWindow.Pinned; }
    void DocumentClosed(TAstroDocument* document);
    void FollowMainForm();
    void Refresh(TAstroDocument* document);
    int32_t Width() const { return rolledOntoDocument_ ? 0 : width(); }
    void SetFocus();

    // Hidden and shown only as its document's label.
    bool RolledOntoDocument() const { return rolledOntoDocument_; }
    // The roll-up step (the caption's roll-up button, Esc): collapses or
    // expands; a pinned window rolls onto its document. The main window
    // takes the focus.
    void RollUpStep();
    // The size button: maximised or normal, or between the design size and
    // the large size.
    void SizeStep();
    // The caption's text follows the document and the pin; repainted.
    void UpdateCaption();
    // A release on the caption bar, as the frame object reads it.
    void CaptionMouseUp(vcl::TMouseButton button, int32_t x);
    // Shows the window and brings it to the front (the show commands).
    void ShowToolWindow();

protected:
    // The frame steps of creation, after the window's own objects: counted
    // in its family, laid out around Client, placed, and the class's saved
    // size applied.
    void StartFrame(QWidget& client, int32_t instanceCount);
    // Takes Document when ToolWindowTakesDocument allows: the caption
    // follows; false when nothing changed.
    bool TakeDocument(TAstroDocument* document, bool force);
    // Shows no document any more (a history read from a file).
    void ForgetDocument() { document_ = nullptr; }

    // The window's own content for its (new) document, and emptied.
    virtual void ClearContent() = 0;
    // After the pin was released while another document is active.
    virtual void TakeActiveDocument(TAstroDocument* active) = 0;
    // The window leaves its family (it is closing).
    virtual void LeaveFamily() = 0;

    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    const TToolWindowValues& values_;
    TToolWindowSizes& sizes_;

private:
    // At the first show: the window opens in the main window's workspace,
    // beside the active image, instead of over the main window's menus,
    // toolbars and image, where its offset from the main window puts it.
    void PlaceInWorkspace();
    // At the first show: a window that would cover a tool window of another
    // kind moves beside or under it (ClearOfOtherToolWindows).
    void KeepClearOfOtherKinds();

    TAstroDocument* document_ = nullptr;
    bool rolledOntoDocument_ = false;
    bool placed_ = false;
};

// The list font of the history and statistics windows: "Segoe UI" at
// 9 + Step points when installed, else "Tahoma" at 8 + Step.
vcl::TFont ToolListFont(int32_t step);
// The height of "PTpg" and the width of Sample in Font.
int32_t ToolTextHeight(const vcl::TFont& font);
int32_t ToolTextWidth(const vcl::TFont& font, const QString& sample);

// A tool window of interface I, listed in its family while it lives.
template <class I> class TToolWindowOf : public TToolWindowForm, public I
{
public:
    TToolWindowOf(vcl::TWindowFamily<I>& family, const TToolWindowValues& values, TToolWindowSizes& sizes,
                  QWidget* parent)
        : TToolWindowForm(values, sizes, parent), family_(family)
    {
    }
    ~TToolWindowOf() override { family_.Remove(*this); }

    TAstroDocument* Document() const override { return TToolWindowForm::Document(); }
    bool RestoreForDocument(TAstroDocument* d) override { return TToolWindowForm::RestoreForDocument(d); }
    bool CollapseToDocument(TAstroDocument* d) override { return TToolWindowForm::CollapseToDocument(d); }
    bool IsPinned() const override { return TToolWindowForm::IsPinned(); }
    void DocumentClosed(TAstroDocument* d) override { TToolWindowForm::DocumentClosed(d); }
    void FollowMainForm() override { TToolWindowForm::FollowMainForm(); }
    void Refresh(TAstroDocument* d) override { TToolWindowForm::Refresh(d); }
    int32_t Width() const override { return TToolWindowForm::Width(); }
    void SetFocus() override { TToolWindowForm::SetFocus(); }

protected:
    // Counted first, so the new window takes its place in the cascade.
    void StartFrame(QWidget& client)
    {
        family_.Add(*this);
        TToolWindowForm::StartFrame(client, family_.Count());
    }
    void LeaveFamily() override { family_.Remove(*this); }
    void FormDestroy() override { family_.Remove(*this); }

private:
    vcl::TWindowFamily<I>& family_;
};

} // namespace ov
