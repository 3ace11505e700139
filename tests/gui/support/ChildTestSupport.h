/*
 * Lets image windows run in a test without the program's main window. The frame registers itself
 * as both the application's main form and its MDI frame, answers questions about child windows
 * from a real QMdiArea, and records status messages and menu captions for the test to read. Its
 * other members do nothing or return fixed values. The free functions get from a document to its
 * window, read a painted pixel and carry out pending deletions.
 */
#pragma once

#include "documents/uAstroDoc.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/fChild.h"
#include "ui/IMDIFrame.h"
#include "ui/IMainForm.h"
#include "vcl/TMDIChildForm.h"
#include "vcl/TPaintBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>

#include <string>
#include <utility>
#include <vector>

namespace ov::test {

// The main window's part the image windows use, over a real MDI area.
class TChildTestFrame : public IMainForm, public IMDIFrame
{
public:
    // Only a reference to the area is kept, so the area must outlive the frame. Registration is
    // global: a second frame replaces the first, and destroying either one clears both entries.
    explicit TChildTestFrame(QMdiArea& area) : area_(area)
    {
        SetApplicationMainForm(this);
        SetApplicationMDIFrame(this);
    }
    ~TChildTestFrame() override
    {
        SetApplicationMainForm(nullptr);
        SetApplicationMDIFrame(nullptr);
    }

    std::vector<std::pair<int32_t, std::string>> Status;
    std::vector<std::string> MenuCaptions;
    // Reported as the MDI client size whatever the real area measures; a test may change them to
    // try another size.
    int32_t ClientWidth = 1200;
    int32_t ClientHeight = 800;

    void AddWindowMenuItem(IMainChild&) override {}
    void UpdateWindowMenuItem(IMainChild&, const std::string& caption) override
    {
        MenuCaptions.push_back(caption);
    }
    void RemoveWindowMenuItem(IMainChild&) override {}
    void UpdateDisplayBar() override {}
    void UpdatePaletteBar() override {}
    void UpdateImageMenus(TAstroDocument*) override {}
    void UpdateUndoMenus(TAstroDocument*) override {}
    void UpdateClipboardMenus() override {}
    void SetMenuBarEnabled(bool) override {}
    bool MenuBarEnabled() const override { return true; }
    void UpdateToolModeButtons() override {}
    void ShowStatusMessage(const std::string& text, int32_t kind, bool, int32_t) override
    {
        Status.emplace_back(kind, text);
    }
    bool StatusPanelTooNarrow() const override { return false; }
    void AddRecentFile(const std::string&, vcl::TBitmap*) override {}
    void AddRecentMask(const std::string&) override {}
    void EnableLostFocusTimer() override {}
    void GetMDIClientSize(int32_t& width, int32_t& height) const override
    {
        width = ClientWidth;
        height = ClientHeight;
    }
    bool IsVisible() const override { return true; }
    bool ActiveChildMaximized() const override { return false; }
    void BeginMDIUpdate() override {}
    void EndMDIUpdate() override {}
    void SafeSetFocus() override {}
    TRect Bounds() const override { return {}; }
    bool IsMinimized() const override { return false; }
    bool HasFocus() const override { return false; }
    void SnapToDock(TRect&, bool) override {}

    IMainChild* ActiveMDIChild() const override
    {
        // Null when no child is active or the active one is not a TMainChild.
        return dynamic_cast<TMainChild*>(vcl::ActiveMDIChildForm(area_));
    }
    int32_t MDIChildCount() const override { return static_cast<int32_t>(Children().size()); }
    IMainChild* MDIChild(int32_t index) const override
    {
        const std::vector<vcl::TMDIChildForm*> children = Children();
        // Counts from the end of the list: with three children, index 0 gives element 2 and index
        // 2 gives element 0. The index must lie between 0 and MDIChildCount() - 1, as nothing
        // checks it here.
        return dynamic_cast<TMainChild*>(children[children.size() - 1 - static_cast<size_t>(index)]);
    }

private:
    std::vector<vcl::TMDIChildForm*> Children() const { return vcl::MDIChildForms(area_); }
    QMdiArea& area_;
};

inline TMainChild* ChildOf(TAstroDocument* document)
{
    return dynamic_cast<TMainChild*>(document->View);
}

inline QRgb PanelPixel(TMainChild& child, int32_t x, int32_t y)
{
    // The mask drops the alpha byte, so 0xFF102030 compares as 0x102030.
    return child.ImPanel->PBox->Buffer().pixel(x, y) & 0xFFFFFFu;
}

inline void FreeReleased()
{
    // Objects given to deleteLater() are freed only when this event is delivered, which a test
    // without a running event loop must force. The null receiver means the pending deletions of
    // all objects in this thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace ov::test
