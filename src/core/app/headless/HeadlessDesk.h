#pragma once

#include "ui/IMDIFrame.h"
#include "ui/IMainForm.h"

#include <memory>
#include <vector>

namespace ov {

class THeadlessChild;

// The main window, its MDI area and the image windows of a run without a
// screen (orvetica --headless): documents get windows that keep their
// stacking order and zoom and draw nothing; the front one is the active
// image; menus, bars, marks and redraws do nothing. A closed window is
// taken out of the stacking order at once and freed, with its document, at
// the next message pump (PumpMessages), as a real window is freed when
// control returns to the event loop.
//
//   THeadlessDesk desk;      // installs frame, main window, window factory
//   ... run the script; the run loop calls PumpMessages() between slices ...
//
// Only one desk may exist at a time; it uninstalls everything it installed.
class THeadlessDesk final : public IMainForm, public IMDIFrame
{
public:
    THeadlessDesk();
    ~THeadlessDesk() override;
    THeadlessDesk(const THeadlessDesk&) = delete;
    THeadlessDesk& operator=(const THeadlessDesk&) = delete;

    // --- The stacking order (front first) ---
    void Activate(THeadlessChild& child);
    void Remove(THeadlessChild& child);
    // Frees the windows closed since the last call, and their documents.
    void FreeClosed();

    // --- IMDIFrame ---
    IMainChild* ActiveMDIChild() const override;
    int32_t MDIChildCount() const override;
    IMainChild* MDIChild(int32_t index) const override;

    // --- IMainForm: nothing to show ---
    void AddWindowMenuItem(IMainChild&) override {}
    void UpdateWindowMenuItem(IMainChild&, const std::string&) override {}
    void RemoveWindowMenuItem(IMainChild&) override {}
    void UpdateDisplayBar() override {}
    void UpdatePaletteBar() override {}
    void UpdateImageMenus(TAstroDocument*) override {}
    void UpdateUndoMenus(TAstroDocument*) override {}
    void UpdateClipboardMenus() override {}
    void SetMenuBarEnabled(bool enabled) override { menuBarEnabled_ = enabled; }
    bool MenuBarEnabled() const override { return menuBarEnabled_; }
    void UpdateToolModeButtons() override {}
    void ShowStatusMessage(const std::string&, int32_t, bool, int32_t) override {}
    bool StatusPanelTooNarrow() const override { return false; }
    void GetMDIClientSize(int32_t& width, int32_t& height) const override;
    void AddRecentFile(const std::string&, vcl::TBitmap*) override {}
    void AddRecentMask(const std::string&) override {}
    void EnableLostFocusTimer() override {}
    bool IsVisible() const override { return false; }
    bool ActiveChildMaximized() const override { return false; }
    void BeginMDIUpdate() override {}
    void EndMDIUpdate() override {}
    void SafeSetFocus() override {}
    TRect Bounds() const override;
    bool IsMinimized() const override { return false; }
    bool HasFocus() const override { return false; }
    void SnapToDock(TRect&, bool) override {}

private:
    std::vector<std::unique_ptr<THeadlessChild>> windows_;
    std::vector<THeadlessChild*> order_;
    bool menuBarEnabled_ = true;
};

} // namespace ov
