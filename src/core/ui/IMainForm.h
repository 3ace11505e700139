#pragma once

#include "vcl/TRect.h"
#include "vcl/WindowFamily.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

namespace vcl {
class TBitmap;
}
class IMainChild;
class TAstroDocument;

// The main window as the documents reach it: its Window menu, display and
// palette bars, menus, status bar and MDI drawing. The GUI's main window
// implements it and registers itself with SetApplicationMainForm.
class IMainForm
{
public:
    virtual ~IMainForm() = default;

    // Lists Window in the Window menu.
    virtual void AddWindowMenuItem(IMainChild& window) = 0;
    // Window's item takes Caption; the item leaves the menu.
    virtual void UpdateWindowMenuItem(IMainChild& window, const std::string& caption) = 0;
    virtual void RemoveWindowMenuItem(IMainChild& window) = 0;
    // Loads the display bar from the active document.
    virtual void UpdateDisplayBar() = 0;
    // Copies the active document's palette into the palette bar.
    virtual void UpdatePaletteBar() = 0;
    // Enables the image menus for Document.
    virtual void UpdateImageMenus(TAstroDocument* document) = 0;
    // The undo and redo items for Document.
    virtual void UpdateUndoMenus(TAstroDocument* document) = 0;
    // The copy and paste items.
    virtual void UpdateClipboardMenus() = 0;
    // The menu bar as a whole: off while a dialog owns the display stretch.
    virtual void SetMenuBarEnabled(bool enabled) = 0;
    virtual bool MenuBarEnabled() const = 0;
    // The mask, annotation and profile mode buttons follow the edit mode.
    virtual void UpdateToolModeButtons() = 0;
    // The one way to show a short message in the status bar: Kind 1 the
    // status panel, 2 the hint panel; Hold keeps it; shown for Ms milliseconds.
    virtual void ShowStatusMessage(const std::string& text, int32_t kind, bool hold, int32_t ms) = 0;
    // The script library changed: the menu's script items take its names.
    virtual void UpdateScriptMenu() {}
    // The macro slots changed: the macro items take their names.
    virtual void UpdateMacroMenu() {}
    // The status panel is too narrow for the selection text beside the main
    // text.
    virtual bool StatusPanelTooNarrow() const = 0;
    // The client size of the MDI area, in pixels.
    virtual void GetMDIClientSize(int32_t& width, int32_t& height) const = 0;
    // Adds a saved or opened file to the recent-files list with its icon
    // (may be null).
    virtual void AddRecentFile(const std::string& fileName, vcl::TBitmap* icon) = 0;
    // Adds a loaded or saved mask file to the recent-masks list.
    virtual void AddRecentMask(const std::string& fileName) = 0;
    // Starts the one-shot timer that gives the focus back to the active
    // image window.
    virtual void EnableLostFocusTimer() = 0;
    // The main window is shown.
    virtual bool IsVisible() const = 0;
    // The active MDI child is maximised.
    virtual bool ActiveChildMaximized() const = 0;
    // Suspend and resume the drawing of the MDI client (calls nest in pairs).
    virtual void BeginMDIUpdate() = 0;
    virtual void EndMDIUpdate() = 0;
    // Gives the focus back to the main window; failures are ignored.
    virtual void SafeSetFocus() = 0;
    // The main window's frame on the screen; tool windows keep their offset
    // from its top-left corner.
    virtual TRect Bounds() const = 0;
    virtual bool IsMinimized() const = 0;
    // The main window (or one of its controls) has the keyboard focus.
    virtual bool HasFocus() const = 0;
    // Snaps a tool window the user moved to Bounds onto the dock panel (a
    // borderless window also takes the dock's width), or under the tool
    // window above it; nothing while the dock is hidden.
    virtual void SnapToDock(TRect& bounds, bool borderless) = 0;
    // Off while a long run works through its frames, so that nothing else
    // starts meanwhile; the run turns it back on.
    virtual void SetEnabled(bool) {}
    // Brings a minimised main window back (a run waiting for an answer).
    virtual void RestoreIfMinimized() {}
    // A preprocessing report exists: "Preprocessing reports" becomes usable.
    virtual void EnablePreprocessingReports() {}
    // Clicks the main menu's item of that component name (a script's Window
    // menu command); nothing when there is no such item.
    virtual void RunMenuItem(std::string_view) {}
};

// The main window, null while there is none (tests, start-up).
inline IMainForm* ApplicationMainForm()
{
    return vcl::WindowSlot<IMainForm>();
}
inline void SetApplicationMainForm(IMainForm* form)
{
    vcl::WindowSlot<IMainForm>() = form;
}

} // namespace ov
