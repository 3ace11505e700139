#pragma once

#include "app/IMainForm.h"
#include "base/TRect.h"

#include <cstdint>
#include <string>

namespace ov::bench {

// Only what the window asks of the main window while it is sized.
class TBenchMainForm : public ov::IMainForm
{
public:
    // A window of W x H client pixels fits the room it is given.
    TBenchMainForm(int32_t w, int32_t h) : w_(w), h_(h) {}

    void AddWindowMenuItem(ov::IMainChild&) override {}
    void UpdateWindowMenuItem(ov::IMainChild&, const std::string&) override {}
    void RemoveWindowMenuItem(ov::IMainChild&) override {}
    void UpdateDisplayBar() override {}
    void UpdatePaletteBar() override {}
    void UpdateImageMenus(ov::TAstroDocument*) override {}
    void UpdateUndoMenus(ov::TAstroDocument*) override {}
    void UpdateClipboardMenus() override {}
    void SetMenuBarEnabled(bool) override {}
    bool MenuBarEnabled() const override { return true; }
    void UpdateToolModeButtons() override {}
    void ShowStatusMessage(const std::string&, int32_t, bool, int32_t) override {}
    bool StatusPanelTooNarrow() const override { return false; }
    void AddRecentFile(const std::string&, ov::vcl::TBitmap*) override {}
    void AddRecentMask(const std::string&) override {}
    void EnableLostFocusTimer() override {}
    // The room a window takes is 44 pixels narrower and 70 lower.
    void GetMDIClientSize(int32_t& width, int32_t& height) const override
    {
        width = w_ + 44;
        height = h_ + 70;
    }
    bool IsVisible() const override { return true; }
    bool ActiveChildMaximized() const override { return false; }
    void BeginMDIUpdate() override {}
    void EndMDIUpdate() override {}
    void SafeSetFocus() override {}
    ov::TRect Bounds() const override { return {}; }
    bool IsMinimized() const override { return false; }
    bool HasFocus() const override { return false; }
    void SnapToDock(ov::TRect&, bool) override {}

private:
    int32_t w_;
    int32_t h_;
};

} // namespace ov::bench
