#pragma once

#include "app/dialogs/RecentMenu.h"
#include "app/dialogs/uRecent.h"
#include "app/mainwindow/MenuStates.h"
#include "app/mainwindow/StatusMessages.h"
#include "app/mainwindow/TVisuManager.h"
#include "app/startup/fSplash.h"
#include "dialogs/WaitProgress.h"
#include "documents/view/IMainWindow.h"
#include "ui/IMDIFrame.h"
#include "ui/IMainForm.h"
#include "ui/TQKLang.h"
#include "vcl/TBitmap.h"
#include "vcl/TLabel.h"
#include "vcl/TMainWindowForm.h"
#include "vcl/TMenus.h"
#include "vcl/TPaintBox.h"
#include "vcl/TTimer.h"
#include "vcl/TToolbarButton.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QPointer>
#include <QToolBar>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QFrame;
class QMoveEvent;

namespace ov {

class TBinaryDownload;
class TFormScript;
class TOpenAstroDialog;
class TPluginDialogs;

// The program's main window: the MDI frame of the image windows, with the
// menu bar and the status bar. It restores the user's window bounds, recent
// lists and toolbar layout at start, saves them (with the options and the
// control states) at the end, takes files dropped on it or forwarded by
// another instance, and is the status bar every part of the program writes
// to. It is made disabled; the splash enables it.
class TMainForm : public vcl::TMainWindowForm,
                  public IMainForm,
                  public IMDIFrame,
                  public ISplashHost,
                  public IWaitMainWindow,
                  public IMainWindow
{
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    QMdiArea MdiArea;

    vcl::TMainMenu MainMenu1{this};
    vcl::TMenuItem File1{this};
    vcl::TMenuItem Reopen1{this};
    vcl::TMenuItem Exit1{this};
    vcl::TMenuItem Edit1{this};
    vcl::TMenuItem AnnHideAll1{this};
    vcl::TMenuItem AnnCopyTo1{this};
    vcl::TMenuItem AnnDeleteAll1{this};
    vcl::TMenuItem Mask1{this};
    vcl::TMenuItem MaskDelete1{this};
    vcl::TMenuItem MaskInvert1{this};
    vcl::TMenuItem MaskErosion1{this};
    vcl::TMenuItem MaskDilation1{this};
    vcl::TMenuItem MaskOpen1{this};
    vcl::TMenuItem MaskReopen1{this};
    vcl::TMenuItem MaskSave1{this};
    vcl::TMenuItem MaskCopy1{this};
    vcl::TMenuItem MaskPaste1{this};
    vcl::TMenuItem MaskFromImage1{this};
    vcl::TMenuItem MaskFromStars1{this};
    vcl::TMenuItem Window1{this};
    vcl::TMenuItem Help1{this};
    vcl::TMenuItem Guide1{this};
    vcl::TMenuItem Keyw1{this};

    // The toolbars: buttons made from menu items.
    QToolBar TBTBMain;
    QToolBar TBTBSecond;
    QToolBar TBTBThird;
    // The toolbar and menu glyphs: one strip of square cells in the normal,
    // disabled and hot looks, at the icon size (SetIconsMode).
    vcl::TBitmap TBILMain;
    vcl::TBitmap TBILDisabled;
    vcl::TBitmap TBILHot;
    // The display bar: the active image's palette with its two threshold
    // handles.
    QDockWidget TBTWVisu;
    QWidget TonePanel;
    vcl::TPaintBox PBVisu;
    // The side panel the image tool windows stack on, with its resize grip.
    QDockWidget TBTWDock;
    QWidget PanDock;
    QWidget PBDockResize;
    TVisuManager Visu;

    QWidget StatPanel;
    vcl::TLabel LabInfo1;
    QFrame* BevelSP;
    vcl::TLabel LabInfo2;

    TQKLang QKLang1{this};
    // Gives the focus back to the image window after a tool window was
    // minimised; enabled through EnableLostFocusTimer.
    vcl::TTimer TimerLostFocus{this};

    TRecentFilesManager RecentMng;
    TRecentFilesManager RecentMasks;

    // Set by Escape in an image window: the files still to open are left.
    bool OpenCancelled = false;
    void CancelOpen() override { OpenCancelled = true; }
    // The Open command's dialog with its preview, and what the preview shows.
    std::unique_ptr<TOpenAstroDialog> AOpenDlg;
    vcl::TBitmap OpenPreviewBitmap;
    // Called when the window has closed (not when a close was refused).
    std::function<void()> OnClosed;
    // 98765: the next start is a first execution again.
    int32_t Tag = 0;

    // The files of a drop, in their order.
    void DropFiles(const std::vector<std::string>& files);
    // An open-file request of another instance: the file as a new image.
    void CopyDataOpenFile(const std::string& path);
    // Runs Name in the script window, opening the camera window first.
    void RunScriptFile(const std::string& name);
    void ShowCameraControl();
    void ScriptEnded();
    // Batch application of a macro or a script; again while the batch
    // window asks for another run.
    void ApMacro1Click();
    void ApScript1Click();
    // Loads the image plug-ins of the program folder and lists them in the
    // plug-in menu (once, at creation).
    void ScanPlugins();
    // Every plug-in item: runs the plug-in of the module in its Tag.
    void AllPlugins1Click(vcl::TComponent* sender);
    // Shows the camera control window, made at its first use.
    void CameraControl9Click(vcl::TComponent* sender);
    // The help text of what the pointer is on: status text, and the F1 hint.
    void ShowHint(const std::string& hint);
    // Hides the hint text when the status bar has no room for it.
    void StatPanelResize();
    // A chosen entry of the recent images or masks, by its path.
    void RecentMng_ItemClick(const std::string& path);
    void RecentMasks_ItemClick(const std::string& path);
    void TimerLostFocusEvent();
    // A click on the status text: the automatic levels of a maximised image
    // window, as a click on its own information line.
    void LabInfo1Click();
    // The pointer moved over the frame, off the image windows.
    void FormMouseMove();
    // The status texts of an image leave when no image window is left.
    void ClearImageStatus();
    // The application's help requests (HelpTopics' HelpHandler): F1 asks
    // for context 0, which becomes the help context under the mouse.
    bool HelpHandler(uint16_t command, int64_t data);
    int32_t HelpContextUnderMouse() const;
    // The help context of Widget: the status bar, an image window or the
    // form it lies on; -1 for none.
    int32_t HelpContextOf(const QWidget* widget) const;

    // The menu item called Name (every item of the menu bar has one).
    vcl::TMenuItem& Item(std::string_view name) const;
    vcl::TMenuItem* FindItem(std::string_view name) const override;
    // The toolbar button made from the item, null when it has none.
    vcl::TToolbarButton* ButtonOf(std::string_view name) const;

    // The Open command: the dialog, then every chosen file.
    void Open1Click();
    // AOpenDlg, made at its first use.
    TOpenAstroDialog& OpenDialog();
    // The preview of the file selected in the Open dialog.
    void AOpenDlgSelectionChange();
    void ShowOpenPreview();
    void AOpenDlgClose();
    // The image browser, modal, then the action chosen in it.
    void Browse1Click();
    // The active image's view with its marks in the JPEG window, modal.
    void OptimizeJPEG1Click();

    // Plate solve of the active image: FindCenterPlate2 and its button solve
    // at once on the image's own coordinates, any other sender asks first.
    void FindCenterPlate1Click(vcl::TComponent* sender);
    // "Batch save stars" over files chosen in the Open dialog.
    void BatchSaveStars1Click();
    // The zoom window, switched to its photometric annulus.
    void AperturePhotometry1Click();
    void AstrometryFromChart(TAstroDocument* document, bool first);
    // The survey images' downloader, made on first use.
    TBinaryDownload& BinaryDownload() override;

    // Language, themes and Help (MainThemes.cpp).
    void BuildLanguageMenu();
    // The click of every language item: the choice for the next start.
    void English1Click(vcl::TComponent* sender);
    // The click of every theme item.
    void UIRed2Click(vcl::TComponent* sender);
    void RememberTheme1Click();
    // The default system colours replace the saved ones; "Normal" then.
    void UIReset1Click();
    void Guide1Click();
    void Keyw1Click();
    void PDFManual1Click();
    void AlwaysOnTop1Click();
    void WebSite1Click();
    void WebSiteMirror1Click();
    // "Options": the options dialog, then the zoom-mode check from what it
    // stored. "About Orvetica": the About box.
    void Options1Click();
    static void About1Click();
    // The menu states when the active window changes.
    void UpdateImageMenuAndPalette();
    // The active form changed, or an image window opened or closed: the
    // menu states follow once the events of the change have been handled,
    // when the new active window is current and a closed one has gone.
    void ActiveFormChanged();
    void SetIconsMode(int32_t mode);
    // The buttons and their menu items take their cells of the image lists.
    void ApplyToolbarGlyphs();
    void SetButtonsMode(int32_t mode);
    void SetDesktopBrightness(double percent);
    void UpdateScriptMenu();
    // Item "Macro" N reads the macro's name, or "Macro N" while the slot is
    // empty.
    void UpdateMacroMenu() override;
    // The macro items (Tag 1..8): play the slot on the active document.
    void Macro11Click(vcl::TComponent* sender);
    // The toolbar items of the Window menu: Tag 1..5 toggle a bar, 6 the
    // side panel.
    void Toolb1Click(vcl::TComponent* sender);
    // The Tag of a menu item or of the toolbar button made from it; 0 for
    // another sender.
    static int32_t SenderTag(const vcl::TComponent* sender);
    void TBTBMainVisibleChanged();
    void PBVisuPaint();
    void PBVisuMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    void PBVisuMouseMove(int32_t y);
    void PBVisuMouseUp();
    void PBVisuDblClick();
    void TBTWVisuResize();
    // The side panel's grip: a press starts a resize, moves set the width
    // (screen X), the release ends it.
    void PBDockResizeMouseDown(int32_t screenX);
    void PBDockResizeMouseMove(int32_t screenX);
    void PBDockResizeMouseUp();
    // The tool windows lined up on the side panel travel with it.
    void CollectCarriedWindows();
    void AlignCarriedWindows();
    // The side panel changed sides: the tool windows lined up on it follow.
    void TBTWDockDockChanged();
    // A change of width moves the tool windows along a panel docked right.
    void FormResize();

    // IMainForm
    void AddWindowMenuItem(IMainChild& window) override;
    void UpdateWindowMenuItem(IMainChild& window, const std::string& caption) override;
    void RemoveWindowMenuItem(IMainChild& window) override;
    void UpdateDisplayBar() override;
    void UpdatePaletteBar() override;
    // "PalLast1" names the palette file loaded last, once there is one.
    void UpdateLastPaletteItem();
    void UpdateImageMenus(TAstroDocument* document) override;
    void UpdateUndoMenus(TAstroDocument* document) override;
    void UpdateClipboardMenus() override;
    void SetMenuBarEnabled(bool enabled) override;
    bool MenuBarEnabled() const override;
    void UpdateToolModeButtons() override;
    void ShowStatusMessage(const std::string& text, int32_t kind, bool hold, int32_t ms) override;
    bool StatusPanelTooNarrow() const override;
    void GetMDIClientSize(int32_t& width, int32_t& height) const override;
    void AddRecentFile(const std::string& fileName, vcl::TBitmap* icon) override
    {
        RecentMng.AddFile(fileName, {}, icon);
    }
    void AddRecentMask(const std::string& fileName) override { RecentMasks.AddFile(fileName, {}, nullptr); }
    bool IsVisible() const override { return isVisible(); }
    bool ActiveChildMaximized() const override;
    void BeginMDIUpdate() override;
    void EndMDIUpdate() override;
    void SafeSetFocus() override;
    void EnableLostFocusTimer() override;
    TRect Bounds() const override;
    bool IsMinimized() const override { return isMinimized(); }
    void RestoreIfMinimized() override
    {
        if (isMinimized()) showNormal();
    }
    bool HasFocus() const override;
    void SnapToDock(TRect& bounds, bool borderless) override;
    void EnablePreprocessingReports() override;
    void RunMenuItem(std::string_view name) override;

    // IWaitMainWindow
    void SetEnabled(bool enabled) override { setEnabled(enabled); }

    // IMDIFrame
    IMainChild* ActiveMDIChild() const override;
    int32_t MDIChildCount() const override;
    IMainChild* MDIChild(int32_t index) const override;

    // ISplashHost
    void EnableMainWindow() override { setEnabled(true); }
    bool MainWindowMaximized() const override { return isMaximized(); }
    void SetRestoreRect(const TRect& rect) override { restoreRect_ = rect; }
    void OpenCommandLine(const std::vector<std::string>& parameters) override;

    TStatusMessages& StatusMessages() { return statusMessages_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;

    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The menus from the item table, their handlers, access keys and
    // toolbars.
    void BuildMainMenu();
    void WireMenuHandlers();
    void WireToolCommandHandlers();
    void AssignMenuAccelerators();
    void BuildToolbars();
    void BuildDisplayBar();
    void BuildSidePanel();
    // Sets the items' states; items waiting for a command stay off.
    void ApplyMenuStates(TMenuStates& states);
    TMenuStateInput MenuStateInput(TAstroDocument* document) const;
    bool CommandAnswered(std::string_view name) const;
    // Whether a tool command's window can be made; none for other items.
    static std::optional<bool> ToolCommandAnswered(std::string_view name);
    // Opens the script window beside this one with the end notification.
    TFormScript* DefineScript();
    void ApplyStartBounds();
    // Centres the live dialogs' shared place on this window.
    void CentreDialogPlace();
    void LoadToolbarLayout();
    void SaveToolbarLayout();
    void ShowStartupWarnings();
    void OpenImageFile(const std::string& path);
    // The theme steps of creation, first show and close.
    void PrepareThemes();
    void ApplyRememberedTheme();
    void StoreThemeAtClose();

    TStatusMessages statusMessages_;
    std::unique_ptr<TRecentMenu> recentMenu_;
    std::unique_ptr<TRecentMenu> recentMasksMenu_;
    std::map<IMainChild*, std::unique_ptr<vcl::TMenuItem>> windowItems_;
    std::map<std::string, vcl::TMenuItem*, std::less<>> items_;
    std::vector<std::unique_ptr<vcl::TMenuItem>> ownedItems_;
    // The parameter dialogs the plug-ins describe, by name.
    std::unique_ptr<TPluginDialogs> pluginDialogs_;
    std::vector<std::unique_ptr<vcl::TToolbarButton>> buttons_;
    std::map<std::string, vcl::TToolbarButton*, std::less<>> buttonOf_;
    // The side-panel resize: on, the mouse X and the width at the press.
    bool dockResize_ = false;
    int32_t dockResizeX_ = 0;
    int32_t dockResizeWidth_ = 0;
    // The tool windows that travel with the side panel while it is resized
    // or changes sides; the panel's left edge (from this window's) where
    // they were collected; the width at the last resize.
    std::vector<QPointer<QWidget>> carried_;
    int32_t panelOffsetX_ = 0;
    int32_t lastWidth_ = -1;
    std::optional<TRect> restoreRect_;
    bool startMaximized_ = false;
    // The user has acted on this window, placed by the window system: the
    // shared place of the live dialogs no longer follows it.
    bool dialogPlaceFixed_ = false;
    bool shown_ = false;
    bool menuUpdatePending_ = false;
    int32_t mdiUpdates_ = 0;
    std::optional<uint64_t> lastMouseMove_;
    std::unique_ptr<TBinaryDownload> binaryDownload_;
    std::vector<std::unique_ptr<vcl::TMenuItem>> languageItems_;
};

// The main window's Tag that makes the next start a first execution again.
inline constexpr int32_t FirstExecutionAgainTag = 98765;

// The main window while it exists; null before and after.
TMainForm* MainForm();

} // namespace ov
