#pragma once

#include "app/browser/BrowserFiles.h"
#include "app/browser/BrowserLayout.h"
#include "app/browser/BrowserPreview.h"
#include "app/browser/CachedBitmaps.h"
#include "documents/view/ImaPanel.h"
#include "preprocessing/IFormBrowse.h"
#include "ui/Favourites.h"
#include "ui/FileSystemControls.h"
#include "ui/ListBoxHelpers.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TDrawGrid.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
#include "vcl/TMenus.h"
#include "vcl/TPanel.h"
#include "vcl/TTimer.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QDragEnterEvent;
class QDropEvent;

namespace ov {

// The file list of the browser: owner-drawn, and its mouse and key events
// go to the form.
class TBrowseFileList : public vcl::TListBox
{
public:
    explicit TBrowseFileList(QWidget* parent = nullptr);

    vcl::TMouseEvent OnMouseDown;
    vcl::TMouseMoveEvent OnMouseMove;
    vcl::TMouseEvent OnMouseUp;
    vcl::TNotifyEvent OnDblClick;
    vcl::TKeyEvent OnKeyDown;
    vcl::TNotifyEvent OnExit;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The thumbnail grid: a draw grid that also reports the wheel and the loss
// of the focus.
class TThumbDrawGrid : public vcl::TDrawGrid
{
public:
    explicit TThumbDrawGrid(QWidget* parent = nullptr);

    std::function<void(int32_t notches)> OnWheel;
    vcl::TNotifyEvent OnExit;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
};

// The image browser ("Browse"): the folders, the file list with its marks,
// sort orders and file actions on the left; a preview of one file or a grid
// of thumbnails on the right. Made once and kept for the run (its folder,
// marks and thumbnails survive between uses), shown modally by the main
// window, which then carries out the chosen action.
//
//   TFormBrowse* browser = Browser();          // made on first use
//   browser->ShowModal();
//   if (browser->Action == TFormBrowse::kActionOpen) browser->OpenChosenFiles();
//   ... the preprocessing and apply windows: browser->GetSelectedFiles(list);
class TFormBrowse : public vcl::TForm, public IFormBrowse
{
public:
    static constexpr int32_t kActionNone = 0;
    static constexpr int32_t kActionOpen = 1;
    static constexpr int32_t kActionPreprocess = 2;
    static constexpr int32_t kActionApplyMacro = 3;
    static constexpr int32_t kActionApplyScript = 4;
    static constexpr int32_t kHelpTopic = 111;

    explicit TFormBrowse(QWidget* parent = nullptr);
    ~TFormBrowse() override;

    vcl::TPanel PanelFiles{this};
    vcl::TPanel PanThumb{this};
    TMyDrvComboBox CBDrive{&PanelFiles};
    TXMButton ButDir{&PanelFiles};
    TXMButton ButFav{&PanelFiles};
    TMyDirListBox LBDir{&PanelFiles};
    TMyFilComboBox CBFilter{&PanelFiles};
    TXMButton ButRefresh{&PanelFiles};
    TXMButton ButSort{&PanelFiles};
    TXMButton ButOpen{&PanelFiles};
    vcl::TGroupBox GBPreview{&PanelFiles};
    TXMButton ButThumb{&GBPreview};
    TNumEdit EdTX{&GBPreview};
    TNumEdit EdTY{&GBPreview};
    vcl::TGroupBox GBSelected{&PanelFiles};
    vcl::TLabel LabImages{&GBSelected};
    TXMButton ButMenu{&GBSelected};
    TBrowseFileList LBFiles{&PanelFiles};
    THandlePanel PanBot{&PanelFiles};
    vcl::TListBox LBHeader{&PanelFiles};
    TXMButton ButSide{&PanelFiles};
    TXMButton ButHelp{&PanelFiles};
    TXMButton ButClose{&PanelFiles};
    TImaPanel* ImgPanel;
    TThumbDrawGrid DGTh{&PanThumb};
    vcl::TTimer TimerFileList{this};
    vcl::TTimer TimerThumb{this};
    vcl::TPopupMenu PMImages{this};
    vcl::TPopupMenu PMSort{this};
    vcl::TPopupMenu PMFav{this};
    vcl::TMenuItem Reset1{this};
    vcl::TMenuItem CopyFiles1{this};
    vcl::TMenuItem MoveFiles1{this};
    vcl::TMenuItem DeleteFiles1{this};
    vcl::TMenuItem SendPreprocessing1{this};
    vcl::TMenuItem SendApplyMacro1{this};
    vcl::TMenuItem SendApplyScript1{this};
    vcl::TMenuItem CopyClipboard1{this};
    TQKLang QKLang1{this};

    // The chosen action (kAction...), read by the main window.
    int32_t Action = kActionNone;
    TBrowserFiles Files;
    TThumbGrid Grid;
    TCachedBitmaps Cache;
    TThumbnailSweep Sweep;
    TBrowserPreview Preview;
    TFavourites Favourites;
    // The date column's x in the file list.
    int32_t ColumnX = 0;
    double Split = kSplitStart;

    void GoToFolder(const std::string& path);
    const std::string& CurrentFolder() const { return LBDir.Directory(); }
    void RefreshFileList();
    std::string FilePath(int32_t index) const { return Files.FilePath(index); }
    bool IsMarked(int32_t index) const { return Files.IsMarked(index); }
    void SetMarked(int32_t index, bool marked);
    void ToggleMark(int32_t index);
    void UpdateSelectionInfo();
    void SortFiles(int32_t order);
    // After the browser closed with kActionOpen: the marked files, else the
    // selected one (added to the recent files), through the image commands.
    void OpenChosenFiles();
    // With a send action: the marked files' paths into List (the action is
    // cleared); nothing otherwise.
    void GetSelectedFiles(std::vector<std::string>& list) override;

    void LoadPreview(const std::string& path);
    void RenderPreview();
    void ResetPreviewImage() { Preview.ResetImage(); }
    void ReleaseLargePreview();
    void FillHeaderList();
    void ShowGrid(bool on);
    bool GridShown() const { return ButThumb.Down(); }
    int32_t CellToIndex(int32_t col, int32_t row) const { return Grid.CellToIndex(col, row); }
    // The file under the list's cursor is selected: preview, caption, grid.
    void SelectFile(int32_t index);

    // The handlers the controls and menus call.
    void FileListMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    void FileListDblClick();
    void FileListKeyDown(int32_t& key, vcl::TShiftState shift);
    void GridMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    void GridKeyDown(int32_t& key, vcl::TShiftState shift);
    void PreviewKeyDown(int32_t& key, vcl::TShiftState shift);
    void PreviewWheel(int32_t delta, vcl::TShiftState shift, bool middle);
    void TimerThumbTimer();
    void ButOpenClick();
    void ButSideClick(vcl::TShiftState shift);
    void CopyOrMoveFiles(bool move);
    void DeleteFiles();
    void CopyToClipboard();
    void SendTo(int32_t action);
    void ButDirClick();
    void FavouriteClick(int32_t tag);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void BuildControls();
    void ConnectHandlers();
    void LayoutLeftPanel();
    void LayoutRightPanel();
    void FillFileListBox();
    void DrawGridCell(int32_t col, int32_t row, const TRect& rect);
    void StartThumbTimer();
    // A second click within 400 ms on the same button is ignored.
    bool RepeatedClick(const void* button);
    void PopupBelow(vcl::TPopupMenu& menu, QWidget& button);

    bool shown_ = false;
    bool narrow_ = false;
    bool panelOnRight_ = false;
    TControlLayout savedLayout_;
    int32_t savedPanelWidth_ = 0;
    bool draggingColumn_ = false;
    bool draggingSplit_ = false;
    int32_t splitY0_ = 0;
    double split0_ = kSplitStart;
    bool suppressGridCursor_ = false;
    // The thumbnails as last drawn at their cell's size, so that a repaint
    // does not scale them again.
    struct TScaledThumb
    {
        int32_t Serial = 0;
        QImage Image;
    };
    std::unordered_map<std::string, TScaledThumb> scaled_;
    const void* lastButton_ = nullptr;
    uint32_t lastButtonTime_ = 0;
    // The menu items made from tables, freed with the form.
    std::vector<std::unique_ptr<vcl::TMenuItem>> madeItems_;
};

// The process-wide browser, made on first use.
TFormBrowse* Browser();
// The browser when it was made, else null (the windows that pull files).
TFormBrowse* ExistingBrowser();

} // namespace ov
