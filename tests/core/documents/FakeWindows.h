/*
 * Stands in for the windows around a document, so that document code runs without a screen and its
 * calls can be checked. Image windows come from a factory the fake installs, while the main form
 * and the tool windows register themselves on construction and withdraw on destruction, so the
 * code under test finds them through its usual interfaces. State that later calls depend on, such
 * as zoom, pinning or the document shown, is kept in public fields that a test can set or read.
 * The call log is shared by all fakes and outlives a test, so it has to be cleared between tests.
 * Image windows delete the documents they own, while tool windows only point at theirs.
 */
#pragma once

// Recording stand-ins for the windows a document talks to: the image window,
// the main window, the tool windows of every family, the atlas, the
// annotation editor, the camera window and the Find stars dialog. Each call
// is written into one shared log as "Name.Method(arguments)", so tests see
// which windows were told and in what order. Tool windows list themselves in
// their family while they live, as the real windows do.

#include "documents/IMainChild.h"
#include "documents/forms/IForm3d.h"
#include "documents/forms/IFormAnnotate.h"
#include "documents/forms/IFormChart.h"
#include "documents/forms/IFormFindStars.h"
#include "documents/forms/IFormGUIMain.h"
#include "documents/forms/IFormHeader.h"
#include "documents/forms/IFormHistoChild.h"
#include "documents/forms/IFormHistory.h"
#include "documents/forms/IFormStars.h"
#include "documents/forms/IFormStats.h"
#include "documents/forms/IFormZoom.h"
#include "documents/uAstroDoc.h"
#include "ui/IMainForm.h"
#include "vcl/TBitmap.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ov::test {

// Being inline with a local static, it gives every source file of the test program the same list.
// It returns a reference so that tests can clear it.
inline std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}

// Record("Child1", "Show") adds "Child1.Show"; tests compare these strings exactly, so a changed
// format breaks their expectations.
inline void Record(const std::string& name, const std::string& call)
{
    CallLog().push_back(name + "." + call);
}

// Writes booleans as 1 or 0, so a call with zoom 2 and true is logged as "SetZoomAndResize(2,1)".
inline std::string Flag(bool b)
{
    return b ? "1" : "0";
}

// The image window: sizes itself unless told to fail, owns its document
// once the document has taken it as its view and frees it when closed.
class TFakeMainChild : public IMainChild
{
public:
    explicit TFakeMainChild(std::string name) : name_(std::move(name)) {}
    // The window owns its document once the document took it as its view.
    ~TFakeMainChild() override
    {
        // A document that is missing, or whose view is another window, is not this window's to
        // free. The view is cleared before the delete, so nothing run by the delete can reach this
        // window through it.
        if (Document == nullptr || Document->View != this) return;
        Document->View = nullptr;
        delete Document;
    }

    TAstroDocument* Document = nullptr;
    // Makes both sizing calls throw after they are logged, to try out how the opening of a window
    // is undone.
    bool FailSizing = false;
    // Only notes the request: the object itself stays alive, because the factory's list owns it.
    bool Released = false;
    bool Closed = false;
    bool Shown = false;
    bool Thumbnail = false;
    bool Marks = true;
    // Says that a mark is on the panel; set through SetMarkShown and cleared when the panel is
    // redrawn.
    bool Mark = false;
    int32_t Zoom = 0;
    TPoint Center{0, 0};
    // The scroll offset and the bias later scrolls add.
    TPoint Offset{0, 0};
    TPoint Bias{0, 0};
    // A real bitmap, so that code asking for the display gets one to draw on; a test that needs
    // the image's size has to resize it.
    vcl::TBitmap Display{4, 4, vcl::TPixelFormat::pf32bit};

    void SetDocument(TAstroDocument* document) override
    {
        // Taking the document is only half of the link: the window owns it once the document's
        // View points back here.
        Record(name_, document != nullptr ? "SetDocument" : "SetDocument(null)");
        Document = document;
    }
    TAstroDocument* GetDocument() const override { return Document; }
    bool IsClosing() const override { return Closed; }
    void SetZoomAndResize(int32_t zoom, bool apply) override
    {
        // Logged before the throw, so a failed attempt still shows in the log while Zoom keeps its
        // old value.
        Record(name_, "SetZoomAndResize(" + std::to_string(zoom) + "," + Flag(apply) + ")");
        if (FailSizing) throw std::runtime_error("Out of memory");
        Zoom = zoom;
    }
    void ZoomToFitClient() override
    {
        Record(name_, "ZoomToFitClient");
        if (FailSizing) throw std::runtime_error("Out of memory");
        // ZoomLevel returns -2 after a successful fit.
        Zoom = -2;
    }
    void Release() override
    {
        Record(name_, "Release");
        Released = true;
    }
    // Closes in one of two ways. A held document is only asked to close and the window stays open,
    // with Closed still false. Otherwise the link between the two is cut on both sides, the
    // document closes and is deleted here.
    void Close() override
    {
        Record(name_, "Close");
        // As the window's close query does: a held document closes later.
        if (Document != nullptr && Document->View == this && Document->IsHeld()) {
            Document->Close();
            return;
        }
        Closed = true;
        // As the window's close does: the document lets its dialogs go, then
        // the window's destruction frees it.
        TAstroDocument* document = Document;
        // Cleared before the delete, so that the destructor later finds no document and cannot
        // free it a second time.
        Document = nullptr;
        // A document shown by another window is left alone, though this window still counts as
        // closed.
        if (document == nullptr || document->View != this) return;
        // With no view left, the document's own Close cannot come back to this window.
        document->View = nullptr;
        document->Close();
        delete document;
    }
    void SetThumbSize(int32_t size) override { Record(name_, "SetThumbSize(" + std::to_string(size) + ")"); }
    void AddToTabs() override { Record(name_, "AddToTabs"); }
    void CascadePosition() override { Record(name_, "CascadePosition"); }
    void Show() override
    {
        Record(name_, "Show");
        Shown = true;
    }
    void BringToFront() override { Record(name_, "BringToFront"); }
    void SetWindowState(vcl::TWindowState) override { Record(name_, "SetWindowState"); }
    void UpdateCaption() override { Record(name_, "UpdateCaption"); }
    void SetSelectedState(bool selected) override
    {
        Record(name_, "SetSelectedState(" + Flag(selected) + ")");
    }
    void SetInfoFontSize(bool) override { Record(name_, "SetInfoFontSize"); }
    void UpdateStatusLine() override { Record(name_, "UpdateStatusLine"); }
    void ShowCursorInfo(int32_t x, int32_t y, bool starFound, int32_t tolerance) override
    {
        Record(name_, "ShowCursorInfo(" + std::to_string(x) + "," + std::to_string(y) + "," +
                          Flag(starFound) + "," + std::to_string(tolerance) + ")");
    }
    void ShowModeLabel(const std::string& text) override { Record(name_, "ShowModeLabel(" + text + ")"); }
    void HideModeLabel() override { Record(name_, "HideModeLabel"); }
    void RenderImage() override { Record(name_, "RenderImage"); }
    void RedrawPanel() override
    {
        // A redraw paints over whatever was drawn on top of the image, so the mark no longer
        // counts as shown.
        Record(name_, "RedrawPanel");
        Mark = false;
    }
    void UpdateThumbnail() override { Record(name_, "UpdateThumbnail"); }
    bool ThumbnailShown() const override { return Thumbnail; }
    void ShowThumbnail() override
    {
        // Showing the thumbnail sets the flag that ThumbnailShown answers from; nothing here turns
        // it off again, only a test can.
        Record(name_, "ShowThumbnail");
        Thumbnail = true;
    }
    // The call is logged without its rectangle, so tests can check that it came but not where it
    // pointed.
    void SetHighlightRect(const TRect&) override { Record(name_, "SetHighlightRect"); }
    void SetSecondHighlightRect(const TRect&) override { Record(name_, "SetSecondHighlightRect"); }
    void ShowOtherBitmap(IMainChild*, int32_t, int32_t) override { Record(name_, "ShowOtherBitmap"); }
    bool StarMarksOn() const override { return Marks; }
    void SetStarMarksOn(bool on) override
    {
        Record(name_, "SetStarMarksOn(" + Flag(on) + ")");
        Marks = on;
    }
    void DrawStarMarks() override { Record(name_, "DrawStarMarks"); }
    bool MarkShown() const override { return Mark; }
    // Not logged: it changes only the flag that MarkShown returns.
    void SetMarkShown(bool shown) override { Mark = shown; }
    void DrawMark(int32_t x, int32_t y, bool centred, bool edgeOnly) override
    {
        Record(name_, "DrawMark(" + std::to_string(x) + "," + std::to_string(y) + "," + Flag(centred) + "," +
                          Flag(edgeOnly) + ")");
    }
    void ShowSkyCursor(double, double) override { Record(name_, "ShowSkyCursor"); }
    void ClearSkyCursor() override { Record(name_, "ClearSkyCursor"); }
    void DrawMarks(vcl::TBitmap&, double zoomPercent) override
    {
        // The percentage is cut to a whole number, so 66.7 is logged as 66.
        Record(name_, "DrawMarks(" + std::to_string(static_cast<int>(zoomPercent)) + ")");
    }
    // There is no icon and no half-size bitmap, so callers have to cope with null from both.
    vcl::TBitmap* IconBitmap() override { return nullptr; }
    vcl::TBitmap* DisplayBitmap() override { return &Display; }
    vcl::TBitmap* HalfSizeBitmap() override { return nullptr; }
    int32_t ZoomLevel() const override { return Zoom; }
    // Stays 1.0 at every zoom level; a test must not expect it to follow Zoom.
    double ZoomFactor() const override { return 1.0; }
    void SetPanelZoom(int32_t index) override
    {
        Record(name_, "SetPanelZoom(" + std::to_string(index) + ")");
        // Unlike ZoomIn, ZoomOut and ZoomReset below, which are only logged, this changes the
        // level that ZoomLevel returns.
        Zoom = index;
    }
    void ZoomIn() override { Record(name_, "ZoomIn"); }
    void ZoomOut() override { Record(name_, "ZoomOut"); }
    void ZoomReset() override { Record(name_, "ZoomReset"); }
    void FitWindowIfOption() override { Record(name_, "FitWindowIfOption"); }
    void ShrinkWindowIfOption() override { Record(name_, "ShrinkWindowIfOption"); }
    TPoint GetViewCenter() const override { return Center; }
    TPoint ScrollOffset() const override { return Offset; }
    void ScrollToImagePos(int32_t x, int32_t y) override
    {
        // The bias goes into the offset but not into the log: scrolling to (10,20) with a bias of
        // (3,-1) logs 10,20 and leaves the offset at (13,19).
        Offset = {x + Bias.x, y + Bias.y};
        Record(name_, "ScrollToImagePos(" + std::to_string(x) + "," + std::to_string(y) + ")");
    }
    // Acts on later scrolls only; the present offset stays as it is.
    void SetOffsetBias(int32_t x, int32_t y) override { Bias = {x, y}; }
    void ApplyWindowBrightness(int32_t percent) override
    {
        Record(name_, "ApplyWindowBrightness(" + std::to_string(percent) + ")");
    }
    void FormKeyDown(int32_t& key, vcl::TShiftState) override
    {
        // The key comes by reference and is left unchanged, so the caller sees it as not used up.
        Record(name_, "FormKeyDown(" + std::to_string(key) + ")");
    }
    bool FormMouseWheel(vcl::TShiftState, int32_t wheelDelta) override
    {
        Record(name_, "FormMouseWheel(" + std::to_string(wheelDelta) + ")");
        // Reports the wheel as handled except for a delta of 0.
        return wheelDelta != 0;
    }

private:
    std::string name_;
};

// The factory of image windows: windows are named "Child1", "Child2", ... and
// kept (released windows too) until the factory goes.
class TFakeWindowFactory
{
public:
    // Installs the function the document code calls when it needs an image window. It keeps a
    // pointer to this object, so the factory must stay in place while documents can open windows.
    TFakeWindowFactory()
    {
        SetMainChildFactory([this]() -> IMainChild* {
            // The list never shrinks before the factory is destroyed, so the next number is its
            // size plus one and no name comes twice.
            auto window = std::make_unique<TFakeMainChild>("Child" + std::to_string(Windows.size() + 1));
            window->FailSizing = FailNextSizing;
            // The failure is used up by one window, so the next one sizes normally unless the test
            // asks again.
            FailNextSizing = false;
            // The window is stored before Made is called, so the callback finds it in the list.
            // The list holds pointers, so growing it does not move the windows themselves.
            Windows.push_back(std::move(window));
            if (Made) Made(Windows.back().get());
            return Windows.back().get();
        });
    }
    ~TFakeWindowFactory()
    {
        // Withdrawn first, so that nothing can ask for a new window while the old ones are being
        // freed.
        SetMainChildFactory(nullptr);
        // Documents are freed with their windows, newest first, so that a
        // document's copies go before it.
        while (!Windows.empty())
            Windows.pop_back();
    }
    // Not copyable, since the installed function points at this one object and the windows have a
    // single owner.
    TFakeWindowFactory(const TFakeWindowFactory&) = delete;
    TFakeWindowFactory& operator=(const TFakeWindowFactory&) = delete;

    // Owns the windows; the pointers handed out stay valid until the factory goes, even for
    // windows closed or released.
    std::vector<std::unique_ptr<TFakeMainChild>> Windows;
    bool FailNextSizing = false;
    // Called with every new window (a test's MDI frame takes them in).
    std::function<void(TFakeMainChild*)> Made;
};

// Acts as the application's main window while it exists. Some calls go to the shared log, others
// only into the lists and flags below, so a test has to look in the right place.
class TFakeMainForm : public IMainForm
{
public:
    TFakeMainForm() { SetApplicationMainForm(this); }
    // In ShownDocumentTest this member is destroyed before the window factory, so the documents
    // freed with their windows find no main form.
    ~TFakeMainForm() override { SetApplicationMainForm(nullptr); }

    bool Visible = true;
    bool Maximized = false;
    // The message texts, in order; the log holds only the kind and the duration of each message.
    std::vector<std::string> StatusTexts;

    int32_t ClientWidth = 1200;
    int32_t ClientHeight = 800;
    bool TooNarrow = false;
    // The captions passed with each menu update, kept here because the log names only the call.
    std::vector<std::string> MenuCaptions;

    void AddWindowMenuItem(IMainChild&) override { Record("Main", "AddWindowMenuItem"); }
    void UpdateWindowMenuItem(IMainChild&, const std::string& caption) override
    {
        Record("Main", "UpdateWindowMenuItem");
        MenuCaptions.push_back(caption);
    }
    void RemoveWindowMenuItem(IMainChild&) override { Record("Main", "RemoveWindowMenuItem"); }
    void UpdateUndoMenus(TAstroDocument*) override { Record("Main", "UpdateUndoMenus"); }
    void UpdateClipboardMenus() override { Record("Main", "UpdateClipboardMenus"); }
    // Remembered and not logged; MenuBarEnabled gives back the last value set.
    void SetMenuBarEnabled(bool enabled) override { MenuBarOn = enabled; }
    bool MenuBarEnabled() const override { return MenuBarOn; }
    bool MenuBarOn = true;
    void AddRecentFile(const std::string& fileName, vcl::TBitmap*) override
    {
        // The name is kept in its own list and the bitmap is ignored; the call leaves no trace in
        // the shared log.
        RecentFiles.push_back(fileName);
    }
    std::vector<std::string> RecentFiles;
    void AddRecentMask(const std::string& fileName) override { RecentMasks.push_back(fileName); }
    std::vector<std::string> RecentMasks;
    void EnableLostFocusTimer() override { Record("Main", "EnableLostFocusTimer"); }
    void UpdateToolModeButtons() override { Record("Main", "UpdateToolModeButtons"); }
    bool StatusPanelTooNarrow() const override { return TooNarrow; }
    void GetMDIClientSize(int32_t& width, int32_t& height) const override
    {
        // Returns the size set by the test, 1200 by 800 by default, which is separate from the
        // outer bounds in MainBounds.
        width = ClientWidth;
        height = ClientHeight;
    }
    void UpdateDisplayBar() override { Record("Main", "UpdateDisplayBar"); }
    void UpdatePaletteBar() override { Record("Main", "UpdatePaletteBar"); }
    void UpdateImageMenus(TAstroDocument*) override { Record("Main", "UpdateImageMenus"); }
    void ShowStatusMessage(const std::string& text, int32_t kind, bool, int32_t ms) override
    {
        // A message of kind 1 for 3000 ms is logged as "Main.ShowStatusMessage(1,3000)".
        Record("Main", "ShowStatusMessage(" + std::to_string(kind) + "," + std::to_string(ms) + ")");
        StatusTexts.push_back(text);
    }
    bool IsVisible() const override { return Visible; }
    bool ActiveChildMaximized() const override { return Maximized; }
    void BeginMDIUpdate() override { Record("Main", "BeginMDIUpdate"); }
    void EndMDIUpdate() override { Record("Main", "EndMDIUpdate"); }
    void SafeSetFocus() override { Record("Main", "SafeSetFocus"); }
    void EnablePreprocessingReports() override { Record("Main", "EnablePreprocessingReports"); }

    // The outer rectangle that Bounds returns; changing it does not change ClientWidth or
    // ClientHeight.
    TRect MainBounds{0, 0, 1200, 900};
    bool Minimized = false;
    bool HasKeyboardFocus = false;
    // What snapping does to the bounds it is given; empty: nothing.
    std::function<void(TRect&, bool)> Snap;
    TRect Bounds() const override { return MainBounds; }
    bool IsMinimized() const override { return Minimized; }
    bool HasFocus() const override { return HasKeyboardFocus; }
    void SnapToDock(TRect& bounds, bool borderless) override
    {
        Record("Main", "SnapToDock");
        // Without a Snap function the bounds stay as given. The check is needed, since calling an
        // empty std::function throws.
        if (Snap) Snap(bounds, borderless);
    }
};

// What every docked tool window answers, and how it follows a document.
template <class Interface> class TFakeToolWindow : public Interface
{
public:
    // Sets the starting state without logging anything. Joining a family list is left to the
    // derived classes, because each interface has a list of its own.
    TFakeToolWindow(std::string name, TAstroDocument* document, bool pinned, bool rolledUp)
        : Shown(document), Pinned(pinned), RolledUp(rolledUp), name_(std::move(name))
    {
    }

    // The document the window shows, or null. It is not owned, so it has to be dropped when the
    // document closes.
    TAstroDocument* Shown;
    // A pinned window stays with its document when another one is offered.
    bool Pinned;
    bool RolledUp;
    bool Focused = false;

    TAstroDocument* Document() const override { return Shown; }
    bool RestoreForDocument(TAstroDocument* document) override
    {
        Record(name_, "RestoreForDocument");
        // Only a rolled-up window that shows this very document reacts. An unpinned one is
        // unrolled too, but the answer is then false, so true means a pinned window was restored.
        if (document != Shown || !RolledUp) return false;
        RolledUp = false;
        return Pinned;
    }
    bool CollapseToDocument(TAstroDocument* document) override
    {
        Record(name_, "CollapseToDocument");
        // The counterpart of RestoreForDocument: only a pinned, open window of this document rolls
        // up, and a second call returns false.
        if (document != Shown || RolledUp || !Pinned) return false;
        RolledUp = true;
        return true;
    }
    void DocumentClosed(TAstroDocument* document) override
    {
        Record(name_, "DocumentClosed");
        // Lets go of the pointer only for its own document, so that Document never returns one
        // that has been freed.
        if (document == Shown) Shown = nullptr;
    }
    void Refresh(TAstroDocument*) override { Record(name_, "Refresh"); }
    bool IsPinned() const override { return Pinned; }
    void FollowMainForm() override { Record(name_, "FollowMainForm"); }
    // A rolled-up window takes no width, which matters to code that lays out windows side by side.
    int32_t Width() const override { return RolledUp ? 0 : 200; }
    void SetFocus() override
    {
        Record(name_, "SetFocus");
        Focused = true;
    }

protected:
    // The shared part of the SetDocument methods below. The call is logged even when the window
    // keeps its old document, so the log alone does not tell which document is shown.
    void Take(TAstroDocument* document, const std::string& call)
    {
        Record(name_, call);
        // A pinned window refuses a new document unless it has none yet; an unpinned one takes
        // any, null included.
        if (!Pinned || Shown == nullptr) Shown = document;
    }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

// Shows the pattern of the tool windows below: the base keeps the state, and the class adds its
// family list and its form of SetDocument.
class TFakeHistory : public TFakeToolWindow<IFormHistory>
{
public:
    TFakeHistory(std::string name, TAstroDocument* document = nullptr, bool pinned = false,
                 bool rolledUp = false)
        : TFakeToolWindow(std::move(name), document, pinned, rolledUp)
    {
        // Joins the list once the base holds its document and flags, so the family can query it at
        // once.
        HistoryWindows().Add(*this);
    }
    // Leaves the list before the base is torn down, so the family never holds a pointer to a dead
    // window.
    ~TFakeHistory() override { HistoryWindows().Remove(*this); }
    void SetDocument(TAstroDocument* document) override { Take(document, "SetDocument"); }
};

class TFakeHeader : public TFakeToolWindow<IFormHeader>
{
public:
    TFakeHeader(std::string name, TAstroDocument* document = nullptr, bool pinned = false,
                bool rolledUp = false)
        : TFakeToolWindow(std::move(name), document, pinned, rolledUp)
    {
        HeaderWindows().Add(*this);
    }
    ~TFakeHeader() override { HeaderWindows().Remove(*this); }

    // Stands for unsaved edits. Saving and loading the lines both clear it, and a test sets it to
    // see which of the two the document chooses.
    bool Edited = false;

    void SetDocument(TAstroDocument* document, bool force) override
    {
        // The force flag is only logged; a pinned window keeps its document even when it is set.
        Take(document, "SetDocument(" + Flag(force) + ")");
    }
    bool IsModified() const override { return Edited; }
    void SetModified(bool flag) override { Edited = flag; }
    void SaveHeaderLines() override
    {
        Record(Name(), "SaveHeaderLines");
        Edited = false;
    }
    void LoadHeaderLines() override
    {
        Record(Name(), "LoadHeaderLines");
        Edited = false;
    }
};

class TFakeZoom : public TFakeToolWindow<IFormZoom>
{
public:
    TFakeZoom(std::string name, TAstroDocument* document = nullptr, bool pinned = false,
              bool rolledUp = false)
        : TFakeToolWindow(std::move(name), document, pinned, rolledUp)
    {
        ZoomWindows().Add(*this);
    }
    ~TFakeZoom() override { ZoomWindows().Remove(*this); }

    // The image of the document at each SetDocument.
    std::vector<const TAImage*> SeenImages;

    void SetDocument(TAstroDocument* document, bool force) override
    {
        Take(document, "SetDocument(" + Flag(force) + ")");
        // Keeps the address of the image for comparison and does not own it. It belongs to the
        // document passed in, even if a pinned window goes on showing another, and that document
        // must not be null.
        SeenImages.push_back(document->Image.get());
    }
    void ZoomFollowCursor(TAstroDocument*, int32_t x, int32_t y, bool paletteChanged, int32_t key) override
    {
        // Logs position, palette flag and key, as in "ZoomFollowCursor(10,20,0,0)"; the document
        // is left out.
        Record(Name(), "ZoomFollowCursor(" + std::to_string(x) + "," + std::to_string(y) + "," +
                           Flag(paletteChanged) + "," + std::to_string(key) + ")");
    }
    // Counted apart from the call log: every data update sends one.
    int32_t ImageChanges = 0;
    bool BigFont = false;

    // Keeps only the last value and writes nothing to the log.
    void SetCompactFont(bool big) override { BigFont = big; }
    void ImageChanged(TAstroDocument*) override { ++ImageChanges; }
};

// Follows a document by the same pinning rule as the other tool windows and logs cursor moves with
// their position, palette flag and key.
class TFake3d : public TFakeToolWindow<IForm3d>
{
public:
    TFake3d(std::string name, TAstroDocument* document = nullptr, bool pinned = false, bool rolledUp = false)
        : TFakeToolWindow(std::move(name), document, pinned, rolledUp)
    {
        View3dWindows().Add(*this);
    }
    ~TFake3d() override { View3dWindows().Remove(*this); }
    void SetDocument(TAstroDocument* document, bool force) override
    {
        Take(document, "SetDocument(" + Flag(force) + ")");
    }
    void View3dFollowCursor(TAstroDocument*, int32_t x, int32_t y, bool paletteChanged, int32_t key) override
    {
        Record(Name(), "View3dFollowCursor(" + std::to_string(x) + "," + std::to_string(y) + "," +
                           Flag(paletteChanged) + "," + std::to_string(key) + ")");
    }
};

class TFakeHistogram : public TFakeToolWindow<IFormHistoChild>
{
public:
    TFakeHistogram(std::string name, TAstroDocument* document = nullptr, bool pinned = false,
                   bool rolledUp = false)
        : TFakeToolWindow(std::move(name), document, pinned, rolledUp)
    {
        HistogramWindows().Add(*this);
    }
    ~TFakeHistogram() override { HistogramWindows().Remove(*this); }
    void SetDocument(TAstroDocument* document, bool force, bool histogram) override
    {
        // Both flags are logged in the order force, histogram, so "SetDocument(1,0)" means forced
        // and without the histogram.
        Take(document, "SetDocument(" + Flag(force) + "," + Flag(histogram) + ")");
    }
};

class TFakeStats : public TFakeToolWindow<IFormStats>
{
public:
    TFakeStats(std::string name, TAstroDocument* document = nullptr, bool pinned = false,
               bool rolledUp = false)
        : TFakeToolWindow(std::move(name), document, pinned, rolledUp)
    {
        StatisticsWindows().Add(*this);
    }
    ~TFakeStats() override { StatisticsWindows().Remove(*this); }
    void SetDocument(TAstroDocument* document) override { Take(document, "SetDocument"); }
    void UpdateAt(TAstroDocument*, bool tracking, int32_t dx, int32_t dy) override
    {
        // Logs the tracking flag and the two offsets but not the document, so a test tells several
        // windows apart by their names.
        Record(Name(),
               "UpdateAt(" + Flag(tracking) + "," + std::to_string(dx) + "," + std::to_string(dy) + ")");
    }
};

// Follows the same rules as the tool windows above but is written out in full, because its
// interface uses other method names and speaks of locked and collapsed windows.
class TFakeStars : public IFormStars
{
public:
    TFakeStars(std::string name, TAstroDocument* document = nullptr, bool locked = false,
               bool collapsed = false)
        : Shown(document), Locked(locked), Collapsed(collapsed), name_(std::move(name))
    {
        StarsWindows().Add(*this);
    }
    ~TFakeStars() override { StarsWindows().Remove(*this); }

    TAstroDocument* Shown;
    bool Locked;
    bool Collapsed;
    // Answered by SelectedStarIndex; SelectStarAt and MoveSelection are only logged and leave it
    // alone, so a test sets it by hand.
    int32_t Selected = -1;

    TAstroDocument* Document() const override { return Shown; }
    void SetDocument(TAstroDocument* document, bool force) override
    {
        Record(name_, "SetDocument(" + Flag(force) + ")");
        // A locked window keeps its document, except that it takes the first one offered while it
        // has none.
        if (!Locked || Shown == nullptr) Shown = document;
    }
    void Refresh() override { Record(name_, "Refresh"); }
    void DocumentChanged(TAstroDocument*) override { Record(name_, "DocumentChanged"); }
    void DocumentClosing(TAstroDocument* document) override
    {
        Record(name_, "DocumentClosing");
        // Other documents may close without effect; only the one shown is dropped.
        if (document == Shown) Shown = nullptr;
    }
    bool ExpandForDocument(TAstroDocument* document) override
    {
        Record(name_, "ExpandForDocument");
        // As with the pinned tool windows, an unlocked window is expanded as well but answers
        // false.
        if (document != Shown || !Collapsed) return false;
        Collapsed = false;
        return Locked;
    }
    bool CollapseForDocument(TAstroDocument* document) override
    {
        Record(name_, "CollapseForDocument");
        // Needs a locked, open window showing this document; otherwise nothing changes and the
        // answer is false.
        if (document != Shown || Collapsed || !Locked) return false;
        Collapsed = true;
        return true;
    }
    int32_t SelectedStarIndex() const override { return Selected; }
    void SelectStarAt(int32_t x, int32_t y) override
    {
        Record(name_, "SelectStarAt(" + std::to_string(x) + "," + std::to_string(y) + ")");
    }
    void MoveSelection(bool forward) override { Record(name_, "MoveSelection(" + Flag(forward) + ")"); }
    void RestoreSelection() override { Record(name_, "RestoreSelection"); }
    void FollowMainWindow() override { Record(name_, "FollowMainWindow"); }
    // Takes 300 while open and nothing when collapsed; the width differs from the 200 of the other
    // tool windows, so a layout test can tell them apart.
    int32_t Width() const override { return Collapsed ? 0 : 300; }
    void SetFocus() override { Record(name_, "SetFocus"); }

private:
    std::string name_;
};

// Registers itself as the one atlas window. Its calls are logged by name only, without the sky
// position or the document.
class TFakeChart : public IFormChart
{
public:
    TFakeChart() { SetFormChart(this); }
    ~TFakeChart() override { SetFormChart(nullptr); }
    void PostOverlayImage(TAstroDocument*) override { Record("Chart", "PostOverlayImage"); }
    void DocumentClosing(TAstroDocument*) override { Record("Chart", "DocumentClosing"); }
    void HideMark() override { Record("Chart", "HideMark"); }
    void ShowMarkAt(double, double) override { Record("Chart", "ShowMarkAt"); }
    void IdentifyCentreObject() override { Record("Chart", "IdentifyCentreObject"); }
};

// Registers as the annotation editor and keeps just enough state to answer whether it is visible
// and which annotation it was given last.
class TFakeAnnotate : public IFormAnnotate
{
public:
    TFakeAnnotate() { SetFormAnnotate(this); }
    ~TFakeAnnotate() override { SetFormAnnotate(nullptr); }
    // The annotation from the latest Refresh or ShowAnnotation. It is not owned and may be null.
    TAnnotation* Last = nullptr;
    void Refresh(TAnnotation* annotation) override
    {
        Record("Annotate", "Refresh");
        Last = annotation;
    }
    void DocumentClosed(TAstroDocument*) override { Record("Annotate", "DocumentClosed"); }
    void ShowAnnotation(TAnnotation* annotation) override
    {
        // Showing an annotation does not make the window visible; only Show does that.
        Record("Annotate", "ShowAnnotation");
        Last = annotation;
    }
    bool Visible = false;
    bool IsVisible() const override { return Visible; }
    void Show() override
    {
        Record("Annotate", "Show");
        Visible = true;
    }
    void Close() override
    {
        Record("Annotate", "Close");
        Visible = false;
    }
    void UpdateButtons(bool enabled, TAstroDocument*) override
    {
        Record("Annotate", enabled ? "UpdateButtons(1)" : "UpdateButtons(0)");
    }
};

// Registers as the camera window and logs what it is told.
class TFakeCamera : public IFormGUIMain
{
public:
    TFakeCamera() { SetFormGUIMain(this); }
    ~TFakeCamera() override { SetFormGUIMain(nullptr); }
    void EnableFocusOnSelected() override { Record("Camera", "EnableFocusOnSelected"); }
    void ForgetCalibrationImage(TAstroDocument*) override { Record("Camera", "ForgetCalibrationImage"); }
    // With the camera always reported as absent, code that asks takes its path for no camera.
    bool CameraConnected() const override { return false; }
    void SaveOptions() override { Record("Camera", "SaveOptions"); }
    void SaveBinnings() override { Record("Camera", "SaveBinnings"); }
    void SaveWindowPositions() override { Record("Camera", "SaveWindowPositions"); }
    void Release() override { Record("Camera", "Release"); }
    // The text follows a space without brackets, so status "Ready" is logged as "Camera.SetStatus
    // Ready".
    void SetStatus(const std::string& text, bool) override { Record("Camera", "SetStatus " + text); }
    void ClickScripts() override { Record("Camera", "ClickScripts"); }
};

// The Find stars dialog with settings and an answer chosen by the test.
class TFakeFindStars : public IFormFindStars
{
public:
    // Returned as they are by Settings, so a test fills them in before the dialog is shown.
    TFindStarsSettings Values;
    // ShowModal returns this at once without waiting; a test sets another value to play a
    // cancelled dialog.
    vcl::TModalResult Answer = vcl::mrOk;
    bool Keep = false;
    // The star count offered by the button, or -1 when the button is hidden or was never set, so
    // hiding it with a count of 7 still gives -1.
    int32_t ShownCount = -1;

    TFindStarsSettings Settings() const override { return Values; }
    bool KeepCurrentStars() const override { return Keep; }
    void ShowCurrentButton(bool show, int32_t count) override { ShownCount = show ? count : -1; }
    // Written into the settings, so the next call of Settings returns the new count.
    void SetCount(int32_t count) override { Values.Count = count; }
    vcl::TModalResult ShowModal() override { return Answer; }
};

} // namespace ov::test
