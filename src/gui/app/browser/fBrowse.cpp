/*
 * Runs the window in which the user walks through folders, looks at images and marks files for
 * opening, copying, moving, deleting or sending to other tools. A folder or filter change ends in
 * RefreshFileList, which fills the list box from Files; a change of the current row ends in
 * SelectFile, which loads the single preview or, while the thumbnail grid is up, just the header
 * text. List and grid share the marks and the last clicked row held in Files, so code that changes
 * marks calls UpdateSelectionInfo or rebuilds the list afterwards. Open and the Send commands
 * store a code in Action and close the window; OpenChosenFiles and GetSelectedFiles deliver the
 * files. The first FormShow must have set shown_ before a refresh does anything.
 */
#include "app/browser/fBrowse.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "documents/view/Dragger.h"
#include "platform/Clock.h"
#include "platform/FileServices.h"
#include "platform/ShellFileOperations.h"
#include "ui/FileListClipboard.h"
#include "ui/IMainForm.h"
#include "ui/ListPainters.h"
#include "ui/Translate.h"
#include "vcl/FormRegistry.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtInput.h"
#include "vcl/QtUiServices.h"
#include "vcl/Rounding.h"
#include "vcl/TPaintBox.h"
#include "vcl/UiServices.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <sys/stat.h>

#include <algorithm>

namespace ov {

namespace {

// The favourite folders, beside the other windows' favourites.
constexpr const char* kFavBrowserFile = "OVBrowserU.ini";
constexpr int32_t kBrowseWidth = 880;
constexpr int32_t kBrowseHeight = 602;
constexpr int32_t kBrowsePanelWidth = 300;
constexpr int32_t kFileItemHeight = 17;
constexpr int32_t kHeaderItemHeight = 15;
constexpr int32_t kSplitterHeight = 8;
// The controls above the list end at y = 232 (the group boxes start at 184 and are 48 high), so
// the list starts 4 pixels below them. LayoutLeftPanel uses the same value as the fixed top of the
// part that can be resized.
constexpr int32_t kListTop = 236;
// Within this time a second click on the same menu button does not open its menu again; see
// RepeatedClick.
constexpr uint32_t kRepeatClickMs = 400;

QString BrowseText(const std::string& text)
{
    return QString::fromStdString(text);
}

// stat follows symbolic links, so a link to a folder counts as one. A path that is missing or
// cannot be examined gives false.
bool IsBrowseFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A null text leaves the caption alone, for buttons that get an icon or a bitmap kind afterwards.
void PlaceBrowseButton(TXMButton& button, int32_t x, int32_t y, int32_t w, int32_t h, const char* text)
{
    button.setGeometry(x, y, w, h);
    if (text != nullptr) button.SetText(text);
}

vcl::TShiftState BrowseMouseShift(const QMouseEvent& event)
{
    // On a release, buttons() no longer holds the button that went up. Adding button() keeps it in
    // the shift state, so press and release report it alike.
    return vcl::ShiftStateOf(event.modifiers(), event.buttons() | event.button());
}

} // namespace

// --- The file list and the grid ---

TBrowseFileList::TBrowseFileList(QWidget* parent) : TListBox(parent)
{
    // With tracking on, moves arrive without a pressed button too, which the form needs to change
    // the cursor shape near the date column.
    viewport()->setMouseTracking(true);
}

// The base class handler is not called: the form's OnMouseDown decides about marks and then sets
// the current row itself. For the same reason the focus is taken here by hand.
void TBrowseFileList::mousePressEvent(QMouseEvent* event)
{
    vcl::TMouseButton button;
    if (!vcl::MouseButtonOf(event->button(), button)) return;
    setFocus();
    // The marks and the Shift anchor need the old cursor, so the form acts
    // before the list moves it.
    if (OnMouseDown)
        OnMouseDown(this, button, BrowseMouseShift(*event), event->position().toPoint().x(),
                    event->position().toPoint().y());
}

// The base class does not see the move, so dragging over the rows cannot change Qt's own
// selection.
void TBrowseFileList::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(this, BrowseMouseShift(*event), event->position().toPoint().x(),
                    event->position().toPoint().y());
}

void TBrowseFileList::mouseReleaseEvent(QMouseEvent* event)
{
    vcl::TMouseButton button;
    if (OnMouseUp && vcl::MouseButtonOf(event->button(), button))
        OnMouseUp(this, button, BrowseMouseShift(*event), event->position().toPoint().x(),
                  event->position().toPoint().y());
}

void TBrowseFileList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnDblClick) OnDblClick(this);
}

void TBrowseFileList::keyPressEvent(QKeyEvent* event)
{
    int32_t key = vcl::VirtualKeyOf(*event);
    if (OnKeyDown) OnKeyDown(this, key, vcl::ShiftStateOf(event->modifiers()));
    // The handler gets the key by reference and sets it to 0 once it has used it. Such a key must
    // not reach TListBox, which would act on it a second time.
    if (key == 0) {
        event->accept();
        return;
    }
    TListBox::keyPressEvent(event);
}

void TBrowseFileList::focusOutEvent(QFocusEvent* event)
{
    TListBox::focusOutEvent(event);
    if (OnExit) OnExit(this);
}

TThumbDrawGrid::TThumbDrawGrid(QWidget* parent) : TDrawGrid(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void TThumbDrawGrid::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units, so a delta of 240 gives 2 and -120 gives -1. The event is
    // accepted in any case, which keeps it from travelling on to the form's own wheelEvent.
    const int32_t notches = event->angleDelta().y() / 120;
    if (notches != 0 && OnWheel) OnWheel(notches);
    event->accept();
}

void TThumbDrawGrid::focusOutEvent(QFocusEvent* event)
{
    TDrawGrid::focusOutEvent(event);
    if (OnExit) OnExit(this);
    // The cursor cell is coloured differently with and without the focus, so the grid is repainted
    // here and on FocusIn.
    update();
}

bool TThumbDrawGrid::event(QEvent* event)
{
    // The arrows and Tab move the grid's cursor, not the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Backtab take the base class's route; other keys go straight to keyPressEvent and
        // are reported as handled to Qt's event dispatch.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return TDrawGrid::event(event);
        keyPressEvent(key);
        return true;
    }
    if (event->type() == QEvent::FocusIn) update();
    return TDrawGrid::event(event);
}

// --- The form ---

TFormBrowse* Browser()
{
    // An existing form is used again, so its folder, marks and grid size last from one showing to
    // the next. A new one gets the main window as its parent if that is a QWidget, otherwise none:
    // the cast then gives null.
    if (TFormBrowse* form = ExistingBrowser()) return form;
    QWidget* owner = nullptr;
    if (IMainForm* main = ApplicationMainForm()) owner = dynamic_cast<QWidget*>(main);
    return vcl::CreateForm<TFormBrowse>(owner);
}

TFormBrowse* ExistingBrowser()
{
    return vcl::FindForm<TFormBrowse>();
}

TFormBrowse::TFormBrowse(QWidget* parent) : TForm(parent), ImgPanel(new TImaPanel(&PanThumb))
{
    KeyPreview = true;
    HelpContext = kHelpTopic;
    SetCaption("Browse");
    resize(kBrowseWidth, kBrowseHeight);
    setAcceptDrops(true);
    // The controls come first: ConnectHandlers walks the menu items made by BuildControls, and
    // values set while building must not run handlers yet.
    BuildControls();
    ConnectHandlers();
}

TFormBrowse::~TFormBrowse() = default;

// Gives the controls their places in the wide panel. The heights of the file list and header list
// and the tops of the bottom buttons are just starting values, since LayoutLeftPanel sets them
// again from the window height. The widths matter: the layout keeps them.
void TFormBrowse::BuildControls()
{
    PanelFiles.setGeometry(0, 0, kBrowsePanelWidth, kBrowseHeight);
    PanThumb.SetColor(kThumbGridColor);
    CBDrive.setGeometry(6, 6, 206, 24);
    PlaceBrowseButton(ButDir, 216, 6, 36, 24, "...");
    // The favourite, update and sort buttons have no icon in the strips:
    // they carry short captions, as in the apply-macro window.
    PlaceBrowseButton(ButFav, 256, 6, 38, 24, "*");
    LBDir.setGeometry(6, 34, 288, 120);
    CBFilter.setGeometry(6, 158, 206, 24);
    PlaceBrowseButton(ButRefresh, 216, 158, 36, 24, "R");
    ButRefresh.setToolTip("Update");
    PlaceBrowseButton(ButSort, 256, 158, 38, 24, "A-Z");
    ButSort.setToolTip("Sort");
    PlaceBrowseButton(ButOpen, 6, 188, 52, 42, "Open");
    ButOpen.setEnabled(false);
    // The grid edits show their digit beside the arrows.
    GBPreview.setGeometry(62, 184, 128, 48);
    GBPreview.setTitle("Preview");
    PlaceBrowseButton(ButThumb, 4, 18, 36, 24, "Grid");
    // Columns and rows each range from 2 to 7. The edits stay disabled until ShowGrid turns the
    // grid on.
    for (TNumEdit* edit : {&EdTX, &EdTY}) {
        edit->MinValue = 2;
        edit->MaxValue = 7;
        edit->Increment = 1;
        edit->SetDecimals(0);
        edit->setEnabled(false);
    }
    EdTX.setGeometry(42, 18, 40, 24);
    EdTY.setGeometry(84, 18, 40, 24);
    GBSelected.setGeometry(194, 184, 100, 48);
    GBSelected.setTitle("Selected files");
    LabImages.setGeometry(6, 22, 44, 18);
    LabImages.SetText("0 / 0");
    PlaceBrowseButton(ButMenu, 52, 18, 44, 24, "Menu");
    ButMenu.setEnabled(false);
    LBFiles.SetStyle(vcl::lbOwnerDrawFixed);
    LBFiles.SetItemHeight(kFileItemHeight);
    PanBot.setCursor(Qt::SplitVCursor);
    PanBot.EraseBackground = true;
    PanBot.setFocusPolicy(Qt::NoFocus);
    // LayoutLeftPanel keeps the list's current width, so the 288 pixels set here (300 - 12) stay
    // until the panel is narrowed.
    LBFiles.setGeometry(6, kListTop, kBrowsePanelWidth - 12, 200);
    LBHeader.SetStyle(vcl::lbOwnerDrawFixed);
    LBHeader.SetItemHeight(kHeaderItemHeight);
    PlaceBrowseButton(ButSide, 6, 0, 30, 26, nullptr);
    ButSide.SetIconName("47_MenuLeft");
    PlaceBrowseButton(ButHelp, 40, 0, 30, 26, nullptr);
    ButHelp.SetBitmapKind(TBitmapKind::bkHelp);
    PlaceBrowseButton(ButClose, 204, 0, 90, 26, "Close");
    ButClose.SetBitmapKind(TBitmapKind::bkCancel);

    ImgPanel->Color = kThumbGridColor;
    ImgPanel->UpdateColors();
    DGTh.Color = kThumbGridColor;
    DGTh.GridLineWidth = 0;
    DGTh.hide();

    const std::pair<vcl::TMenuItem*, const char*> images[] = {
        {&Reset1, "Reset"},
        {nullptr, "-"},
        {&CopyFiles1, "Copy files"},
        {&MoveFiles1, "Move files"},
        {&DeleteFiles1, "Delete files"},
        {nullptr, "-"},
        {&SendPreprocessing1, "Send to Preprocessing"},
        {&SendApplyMacro1, "Send to Apply macro"},
        {&SendApplyScript1, "Send to Apply script"},
        {nullptr, "-"},
        {&CopyClipboard1, "Copy to clipboard"},
    };
    for (const auto& [item, caption] : images) {
        // A null entry in the table is a separator without a member of its own. It is created here
        // and kept in madeItems_, because the menu is handed a plain pointer to it.
        vcl::TMenuItem* target =
            item != nullptr ? item : madeItems_.emplace_back(std::make_unique<vcl::TMenuItem>(this)).get();
        target->SetCaption(caption);
        PMImages.Items().Add(target);
    }
    // Four sort keys in two directions give tags 1 to 8. FormCreate writes the captions from the
    // tags, and a click passes the tag to SortFiles.
    for (int32_t tag = 1; tag <= 8; ++tag) {
        auto* item = madeItems_.emplace_back(std::make_unique<vcl::TMenuItem>(this)).get();
        item->Tag = tag;
        PMSort.Items().Add(item);
    }
    // Twelve favourite slots: the item with tag n stands for entry n - 1 of Favourites.List.
    for (int32_t tag = 1; tag <= 12; ++tag) {
        auto* item = madeItems_.emplace_back(std::make_unique<vcl::TMenuItem>(this)).get();
        item->Tag = tag;
        PMFav.Items().Add(item);
    }
    TimerFileList.SetInterval(200);
    TimerFileList.SetEnabled(false);
    TimerThumb.SetInterval(100);
    TimerThumb.SetEnabled(false);
}

void TFormBrowse::ConnectHandlers()
{
    CBDrive.DirList = &LBDir;
    LBDir.OnChange = [this](vcl::TComponent*) { RefreshFileList(); };
    CBFilter.OnChange = [this](vcl::TComponent*) { RefreshFileList(); };
    ButRefresh.OnClick = [this](vcl::TComponent*) {
        // RefreshFileList stops when Files.Refresh returns false, so the remembered listing is
        // dropped first to have the folder read again.
        Files.ForgetListing();
        RefreshFileList();
    };
    ButDir.OnClick = [this](vcl::TComponent*) { ButDirClick(); };
    ButFav.OnClick = [this](vcl::TComponent*) {
        if (!RepeatedClick(&ButFav)) PopupBelow(PMFav, ButFav);
    };
    ButSort.OnClick = [this](vcl::TComponent*) {
        if (!RepeatedClick(&ButSort)) PopupBelow(PMSort, ButSort);
    };
    ButMenu.OnClick = [this](vcl::TComponent*) {
        if (!RepeatedClick(&ButMenu)) PopupBelow(PMImages, ButMenu);
    };
    ButOpen.OnClick = [this](vcl::TComponent*) { ButOpenClick(); };
    ButThumb.OnClick = [this](vcl::TComponent*) { ShowGrid(!GridShown()); };
    // The other dimension is taken from Grid, so one edit never changes both. LayoutRightPanel
    // then passes the new counts and cell sizes to the grid control.
    EdTX.OnChange = [this](vcl::TComponent*) {
        Grid.SetSize(EdTX.GetIntValue(), Grid.Rows);
        LayoutRightPanel();
    };
    EdTY.OnChange = [this](vcl::TComponent*) {
        Grid.SetSize(Grid.Cols, EdTY.GetIntValue());
        LayoutRightPanel();
    };
    ButSide.OnClick = [this](vcl::TComponent*) {
        // The click handler carries no shift state, so the modifiers are read from the keyboard at
        // that moment.
        ButSideClick(vcl::ShiftStateOf(QGuiApplication::keyboardModifiers()));
    };
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kHelpTopic); };
    ButClose.OnClick = [this](vcl::TComponent*) { Close(); };
    Reset1.OnClick = [this](vcl::TComponent*) {
        Files.MarkAll(false);
        UpdateSelectionInfo();
    };
    CopyFiles1.OnClick = [this](vcl::TComponent*) { CopyOrMoveFiles(false); };
    MoveFiles1.OnClick = [this](vcl::TComponent*) { CopyOrMoveFiles(true); };
    DeleteFiles1.OnClick = [this](vcl::TComponent*) { DeleteFiles(); };
    SendPreprocessing1.OnClick = [this](vcl::TComponent*) { SendTo(kActionPreprocess); };
    SendApplyMacro1.OnClick = [this](vcl::TComponent*) { SendTo(kActionApplyMacro); };
    SendApplyScript1.OnClick = [this](vcl::TComponent*) { SendTo(kActionApplyScript); };
    CopyClipboard1.OnClick = [this](vcl::TComponent*) { CopyToClipboard(); };
    for (int32_t i = 0; i < PMSort.Items().Count(); ++i) {
        vcl::TMenuItem* item = PMSort.Items().Items(i);
        item->OnClick = [this, item](vcl::TComponent*) { SortFiles(item->Tag); };
    }
    for (int32_t i = 0; i < PMFav.Items().Count(); ++i) {
        vcl::TMenuItem* item = PMFav.Items().Items(i);
        item->OnClick = [this, item](vcl::TComponent*) { FavouriteClick(item->Tag); };
    }

    LBFiles.OnDrawItem = [this](vcl::TComponent*, int32_t i, const TRect& r, vcl::TOwnerDrawState s) {
        DrawFileListItem(LBFiles, i, r, s, vcl::clWindowText, ldStrong, ColumnX);
    };
    LBHeader.OnDrawItem = [this](vcl::TComponent*, int32_t i, const TRect& r, vcl::TOwnerDrawState s) {
        DrawHeaderListItem(LBHeader, i, r, s);
    };
    // The signal comes from changes of the current row made in code as well as by the user, so
    // moving the row is enough to load the preview. Code that must move it quietly holds a
    // QSignalBlocker, as FillFileListBox and SortFiles do.
    QObject::connect(&LBFiles, &QListWidget::currentRowChanged, this, [this](int row) { SelectFile(row); });
    LBFiles.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton b, vcl::TShiftState s, int32_t x,
                                 int32_t y) { FileListMouseDown(b, s, x, y); };
    LBFiles.OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t x, int32_t) {
        if (draggingColumn_) {
            ColumnX = ClampDateColumn(x, LBFiles.viewport()->width());
            LBFiles.viewport()->update();
        }
        // The condition reads as (dragging or near the column) ? split : arrow. The split cursor
        // thus stays during a drag even when the clamped column no longer lies under the mouse.
        LBFiles.viewport()->setCursor(draggingColumn_ || NearDateColumn(x, ColumnX) ? Qt::SplitHCursor
                                                                                    : Qt::ArrowCursor);
    };
    LBFiles.OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState, int32_t, int32_t) {
        draggingColumn_ = false;
    };
    LBFiles.OnDblClick = [this](vcl::TComponent*) { FileListDblClick(); };
    LBFiles.OnKeyDown = [this](vcl::TComponent*, int32_t& key, vcl::TShiftState shift) {
        FileListKeyDown(key, shift);
    };
    // Losing the focus forgets the last clicked row, here and in the grid, so that a later click
    // does not refer back to a row from an earlier visit.
    LBFiles.OnExit = [this](vcl::TComponent*) { Files.LastClicked = -1; };

    PanBot.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState, int32_t, int32_t y) {
        draggingSplit_ = true;
        // The press position and the split of that moment are kept, and moves are computed from
        // them instead of from the previous move. Rounding therefore does not add up during a
        // drag.
        splitY0_ = y;
        split0_ = Split;
    };
    PanBot.OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t, int32_t y) {
        if (!draggingSplit_) return;
        Split = DraggedSplit(y, splitY0_, split0_);
        LayoutLeftPanel();
    };
    PanBot.OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState, int32_t, int32_t) {
        draggingSplit_ = false;
    };

    DGTh.OnDrawCell = [this](vcl::TComponent*, int32_t col, int32_t row, const TRect& rect) {
        DrawGridCell(col, row, rect);
    };
    DGTh.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton b, vcl::TShiftState s, int32_t x,
                              int32_t y) { GridMouseDown(b, s, x, y); };
    // The press before it has already made the cell's file the current row of the list, and
    // ShowGrid(false) loads the preview from that row. SelectFile alone would load none, as the
    // grid is still shown when it runs.
    DGTh.OnDblClick = [this](vcl::TComponent*) {
        SelectFile(Grid.CursorIndex());
        ShowGrid(false);
    };
    DGTh.OnKeyDown = [this](vcl::TComponent*, int32_t& key, vcl::TShiftState shift) {
        GridKeyDown(key, shift);
    };
    DGTh.OnWheel = [this](int32_t notches) {
        Grid.Wheel(notches);
        // Scrolling moves other files under the cursor cell, so its highlight is hidden until the
        // next click in a cell or key press in the grid.
        suppressGridCursor_ = true;
        DGTh.Invalidate();
    };
    DGTh.OnExit = [this](vcl::TComponent*) { Files.LastClicked = -1; };

    ImgPanel->OnPBoxPaint = [this](vcl::TComponent*) {
        if (Preview.UseHalf(*ImgPanel))
            ImgPanel->BlitHalfBitmap(Preview.Half, 0, 0, 0);
        else
            ImgPanel->BlitBitmap(Preview.Full, 0, 0, TBrowserPreview::Halftone(*ImgPanel), 0);
    };
    ImgPanel->PBox->OnDblClick = [this](vcl::TComponent*) { ShowGrid(true); };
    DragWithController(*ImgPanel);

    TimerFileList.OnTimer = [this](vcl::TComponent*) {
        // Switched off before the refresh, which makes this a single delayed refresh after the
        // first show.
        TimerFileList.SetEnabled(false);
        RefreshFileList();
    };
    TimerThumb.OnTimer = [this](vcl::TComponent*) { TimerThumbTimer(); };
}

void TFormBrowse::FormCreate()
{
    QKLang1.TranslateOwner();
    const char* keys[] = {"Name", "Extension", "Date", "Size"};
    for (int32_t i = 0; i < PMSort.Items().Count(); ++i) {
        vcl::TMenuItem* item = PMSort.Items().Items(i);
        // Odd tags sort upwards, even ones downwards, and two neighbours share a key. Tag 5 gives
        // (5 - 1) / 2 = 2, "Date +"; tag 6 gives 5 / 2 = 2, "Date -".
        item->SetCaption(
            BrowseText(Translate(keys[(item->Tag - 1) / 2]) + (item->Tag % 2 == 1 ? " +" : " -")));
    }
    // The grid gets both numbers before the edits do. Setting EdTX can run its handler, which
    // reads Grid.Rows, and would otherwise use the old row count.
    Grid.SetSize(GlobalOptions.Files.ThumbnailX, GlobalOptions.Files.ThumbnailY);
    EdTX.SetValue(Grid.Cols);
    EdTY.SetValue(Grid.Rows);
    Preview.AutoFit = GlobalOptions.Files.Autozoom;
    // A picture of the wide layout. ButSideClick returns to it when the panel widens, so it has to
    // be taken before the panel is narrowed for the first time.
    SaveControlLayout(savedLayout_,
                      {&CBDrive, &ButDir, &ButFav, &LBDir, &CBFilter, &ButRefresh, &ButSort, &ButOpen,
                       &GBPreview, &GBSelected, &LBFiles, &LBHeader, &ButSide, &ButHelp, &ButClose});
    savedPanelWidth_ = kBrowsePanelWidth;
    PrepareLook();
}

void TFormBrowse::FormShow()
{
    if (!shown_) {
        // Set before GoToFolder and the filter are touched, because RefreshFileList does nothing
        // while it is false.
        shown_ = true;
        // A configured folder shorter than 3 characters counts as not set.
        std::string start = GlobalOptions.Files.OpenDir;
        // Without a folder of its own the browser starts where the user last
        // was: its own folder until a file dialog was used, then the last
        // image folder (which stands in for the process's current folder
        // that those dialogs moved).
        if (start.size() < 3)
            start = GlobalOptions.FileDialogUsed ? GlobalOptions.Files.LastOpenDir
                                                 : GlobalOptions.Files.BrowseDir;
        GoToFolder(start);
        CBFilter.SetFilter(BrowseText(GlobalOptions.ImageFileFilter(true)));
        const int32_t filters = CBFilter.ItemCount();
        if (filters > 0)
            CBFilter.SetItemIndex(std::clamp(GlobalOptions.Preprocessing.LastFilter, 0, filters - 1));
        Favourites.Init(GlobalOptions.ConfigDir() + kFavBrowserFile, &PMFav);
        Favourites.Load(CurrentFolder());
        Favourites.UpdateMenu();
        // With the 288 x 120 folder list this gives a minimum of 814 x 310. The present size is
        // the upper limit, so setting the minimum never makes the window grow.
        setMinimumSize(std::min(3 * LBDir.width() - 50, width()),
                       std::min(3 * LBDir.height() - 50, height()));
        if (QWidget* owner = parentWidget()) move(owner->x() + 100, owner->y() + 50);
        // Maximised, its normal bounds kept for when the user restores it.
        setWindowState(windowState() | Qt::WindowMaximized);
        // The date column starts at a fixed share of the list width. A viewport without width
        // counts as 1 pixel here, and LayoutLeftPanel clamps the column again on each later
        // layout.
        ColumnX = RoundClamped(kDateColumnStart * std::max(1, LBFiles.viewport()->width()));
        TimerFileList.SetEnabled(true);
    }
    CBDrive.RefreshDrives();
    Preview.WheelSteps = 0;
    Preview.Create();
    // From here on the steps run at every show. Clearing Action makes sure that closing with
    // Escape or Close does not repeat the choice of the previous showing.
    Action = kActionNone;
    Sweep.Recheck = true;
    // FormClose stopped the timer; when the window was closed with the grid up, the sweep has to
    // be started again.
    if (GridShown()) StartThumbTimer();
    UpdateSelectionInfo();
}

void TFormBrowse::FormClose(vcl::TCloseAction&)
{
    TimerThumb.SetEnabled(false);
    GlobalOptions.Files.BrowseDir = CurrentFolder();
    // The item index is negative when no filter is chosen; the first filter is stored then.
    GlobalOptions.Preprocessing.LastFilter = std::max(0, CBFilter.ItemIndex());
    GlobalOptions.Files.ThumbnailX = Grid.Cols;
    GlobalOptions.Files.ThumbnailY = Grid.Rows;
    ReleaseLargePreview();
}

void TFormBrowse::FormDestroy()
{
    TimerThumb.SetEnabled(false);
    // The file name is handed over in the first FormShow. A form that was created but never shown
    // has none, and must not write an unread favourites list.
    if (!Favourites.FileName().empty()) Favourites.Save();
}

void TFormBrowse::GoToFolder(const std::string& path)
{
    // An empty path, a single character such as "/" and anything that is not a folder leave the
    // current folder as it is. The file list is not refreshed here; that is left to
    // LBDir.OnChange.
    if (path.size() <= 1 || !IsBrowseFolder(path)) return;
    LBDir.SetDirectory(path);
}

// Brings the file list up to date with folder and filter. When Files.Refresh returns false, the
// list box, cursor and scroll position stay untouched. Otherwise the grid returns to the first
// file and the thumbnail sweep starts over, since the old indices mean other files now.
void TFormBrowse::RefreshFileList()
{
    if (!shown_) return;
    if (!Files.Refresh(CurrentFolder(), CBFilter.Mask().toStdString())) return;
    FillFileListBox();
    Sweep.Recheck = true;
    Sweep.Restart();
    Grid.FileCount = Files.Count();
    Grid.First = 0;
    Grid.CursorCol = Grid.CursorRow = 0;
    UpdateSelectionInfo();
    DGTh.Invalidate();
}

void TFormBrowse::FillFileListBox()
{
    // Clearing and filling the box changes the current row several times. Without the blocker,
    // SelectFile would run for such passing rows and load previews.
    const QSignalBlocker quiet(&LBFiles);
    LBFiles.BeginUpdate();
    LBFiles.ClearItems();
    for (const auto& file : Files.Files)
        LBFiles.AddObject(BrowseText(file->Name), file.get());
    LBFiles.EndUpdate();
}

void TFormBrowse::SetMarked(int32_t index, bool marked)
{
    Files.SetMarked(index, marked);
    UpdateSelectionInfo();
}

void TFormBrowse::ToggleMark(int32_t index)
{
    Files.ToggleMark(index);
    UpdateSelectionInfo();
}

// To be called after a change of marks or of the current row. The menu works on marked files and
// needs at least one; Open also accepts the current row alone. Both views are repainted because
// both show the marks.
void TFormBrowse::UpdateSelectionInfo()
{
    const int32_t marked = Files.MarkedCount();
    LabImages.SetText(BrowseText(Files.SelectionInfo()));
    LabImages.setEnabled(marked > 0);
    ButMenu.setEnabled(marked > 0);
    ButOpen.setEnabled(marked > 0 || LBFiles.ItemIndex() >= 0);
    LBFiles.viewport()->update();
    DGTh.Invalidate();
}

void TFormBrowse::SortFiles(int32_t order)
{
    // Sorting changes the row numbers, so the current file is remembered by its path and looked up
    // again afterwards. The row is set with signals blocked, as the file is the same and its
    // preview need not be loaded again.
    const std::string current = FilePath(LBFiles.ItemIndex());
    Files.Sort(order);
    FillFileListBox();
    for (int32_t i = 0; i < Files.Count(); ++i)
        if (FilePath(i) == current) {
            const QSignalBlocker quiet(&LBFiles);
            LBFiles.SetItemIndex(i);
        }
    DGTh.Invalidate();
}

void TFormBrowse::SelectFile(int32_t index)
{
    // The signal reports -1 when the list has no current row; that and rows beyond the end are
    // ignored.
    if (index < 0 || index >= Files.Count()) return;
    Files.LastClicked = index;
    // While the grid is up no full image is loaded, which keeps moving through the files quick.
    // ShowGrid(false) loads the preview later.
    if (!GridShown()) LoadPreview(FilePath(index));
    // The grid follows the list just when the list has the focus. When the grid has it, its own
    // handlers have already placed the cursor, and moving it here again could scroll the page.
    if (LBFiles.hasFocus()) {
        Grid.ShowIndex(index);
        DGTh.Invalidate();
    }
    SetCaption(BrowseText(Translate("Browse") + "  " + Files.File(index)->Name));
    if (GridShown()) {
        LBHeader.ClearItems();
        // Runs of line ends count as one break, so "A\r\n\r\nB" gives the two lines "A" and "B".
        const QStringList lines = BrowseText(Cache.HeaderText(FilePath(index)))
                                      .split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts);
        for (const QString& line : lines)
            LBHeader.AddItem(line);
    }
    UpdateSelectionInfo();
}

void TFormBrowse::OpenChosenFiles()
{
    if (OVMasterImage == nullptr) return;
    const std::vector<std::string> marked = Files.MarkedPaths();
    if (!marked.empty()) {
        for (const std::string& path : marked)
            OVMasterImage->OpenFile(path, 0, false);
    } else if (const std::string path = FilePath(LBFiles.ItemIndex()); !path.empty()) {
        // Without marks the current file is opened, and that one file also enters the recent list
        // if a document came back. Marked files do not enter it from here.
        TAstroDocument* document = OVMasterImage->OpenFile(path, 0, false);
        IMainForm* main = ApplicationMainForm();
        if (document != nullptr && main != nullptr) main->AddRecentFile(path, document->IconBitmap());
    }
    Favourites.Add(CurrentFolder());
    Favourites.UpdateMenu();
}

void TFormBrowse::GetSelectedFiles(std::vector<std::string>& list)
{
    // The list stays as the caller passed it unless one of the Send commands closed the window.
    // Resetting Action makes the choice good for a single call: a second one returns without
    // files.
    if (Action < kActionPreprocess || Action > kActionApplyScript) return;
    Action = kActionNone;
    list = Files.MarkedPaths();
    Favourites.Add(CurrentFolder());
    Favourites.UpdateMenu();
}

// --- Preview ---

void TFormBrowse::LoadPreview(const std::string& path)
{
    const TBrowserPreview::TLoadResult result = Preview.Load(path, *ImgPanel);
    // With plSame or plEmpty the header list and the picture stay as they are, so there is nothing
    // to refill or repaint.
    if (result == TBrowserPreview::plSame || result == TBrowserPreview::plEmpty) return;
    FillHeaderList();
    ImgPanel->PBox->Invalidate();
}

void TFormBrowse::RenderPreview()
{
    Preview.Render(*ImgPanel);
    ImgPanel->PBox->Invalidate();
}

void TFormBrowse::ReleaseLargePreview()
{
    // True means that the preview's contents changed with the release, so header and picture have
    // to follow.
    if (Preview.ReleaseLarge(*ImgPanel)) {
        FillHeaderList();
        ImgPanel->PBox->Invalidate();
    }
}

void TFormBrowse::FillHeaderList()
{
    LBHeader.BeginUpdate();
    LBHeader.ClearItems();
    for (const std::string& line : Preview.HeaderLines)
        LBHeader.AddItem(BrowseText(line));
    LBHeader.EndUpdate();
}

void TFormBrowse::ShowGrid(bool on)
{
    ButThumb.SetDown(on);
    EdTX.setEnabled(on);
    EdTY.setEnabled(on);
    DGTh.setVisible(on);
    ImgPanel->setVisible(!on);
    // Cell sizes come from the panel size and the grid's counts, so the layout is brought up to
    // date before the cursor is placed.
    LayoutRightPanel();
    if (on) {
        // The file count is set before ShowIndex, which has to place the cursor among the current
        // files.
        Grid.FileCount = Files.Count();
        if (LBFiles.ItemIndex() >= 0) Grid.ShowIndex(LBFiles.ItemIndex());
        DGTh.setFocus();
        StartThumbTimer();
    } else {
        TimerThumb.SetEnabled(false);
        // Makes the next sweep check the thumbnails again, as files may change while the timer
        // stands still.
        Sweep.Recheck = true;
        LoadPreview(FilePath(LBFiles.ItemIndex()));
        ImgPanel->PBox->setFocus();
    }
}

void TFormBrowse::StartThumbTimer()
{
    TimerThumb.SetEnabled(true);
}

void TFormBrowse::TimerThumbTimer()
{
    // The timer stops itself once the grid can no longer be seen. FormShow and ShowGrid(true)
    // start it again.
    if (!isVisible() || !DGTh.isVisible() || !GridShown()) {
        TimerThumb.SetEnabled(false);
        Sweep.Recheck = true;
        return;
    }
    Grid.FileCount = Files.Count();
    // The sweep gets the paths through the first function and reports progress through the second,
    // which repaints the grid so that new thumbnails appear as they arrive.
    Sweep.Pass(
        Grid, [this](int32_t index) { return FilePath(index); }, Cache,
        [this](int32_t) { DGTh.Invalidate(); });
}

void TFormBrowse::DrawGridCell(int32_t col, int32_t row, const TRect& rect)
{
    vcl::TCanvas& canvas = DGTh.Canvas();
    const int32_t index = CellToIndex(col, row);
    const bool cursor = !suppressGridCursor_ && col == Grid.CursorCol && row == Grid.CursorRow;
    const TThumbCellColors colors = ThumbCellColors(cursor, DGTh.hasFocus(), Files.IsMarked(index));
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = colors.Background;
    // Background and lines are drawn before the test for a file, so cells after the last file are
    // painted as empty ones and keep nothing of an earlier page.
    canvas.FillRect(rect);
    canvas.Pen.Color = kThumbLineColor;
    canvas.MoveTo(rect.Right - 1, rect.Top);
    canvas.LineTo(rect.Right - 1, rect.Bottom - 1);
    canvas.LineTo(rect.Left - 1, rect.Bottom - 1);
    const TBrowserFile* file = Files.File(index);
    if (file == nullptr) return;
    const int32_t cellWidth = rect.Right - rect.Left;
    const std::string path = FilePath(index);
    if (vcl::TBitmap* bitmap = Cache.Bitmap(path)) {
        // 144 pixels per inch give 1.5. Anything below 96 counts as 1.0.
        const double scale = std::max(1.0, vcl::UiServices().PixelsPerInch() / 96.0);
        const TRect place = ThumbImageRect(rect, bitmap->Width(), bitmap->Height(), scale);
        const QSize size(place.Right - place.Left, place.Bottom - place.Top);
        const int32_t serial = Cache.Items[static_cast<size_t>(Cache.IndexOf(path))]->Serial;
        if (!size.isEmpty()) {
            // When the store of scaled pictures grows past twice TCachedBitmaps::kKeep, it is
            // emptied as a whole. The visible cells fill it again as they are painted.
            if (scaled_.size() > 2 * TCachedBitmaps::kKeep) scaled_.clear();
            TScaledThumb& thumb = scaled_[path];
            // A new entry has no picture of the wanted size and is built here. Later it is used
            // again until the cell size changes or the cache holds another bitmap for the path,
            // which the serial shows. This saves the smooth scaling at every repaint.
            if (thumb.Serial != serial || thumb.Image.size() != size)
                thumb = {serial, vcl::ImageOfBitmap(*bitmap).scaled(size, Qt::IgnoreAspectRatio,
                                                                    Qt::SmoothTransformation)};
            canvas.Draw(place.Left, place.Top, thumb.Image);
        }
    }
    canvas.Font.Size = 8;
    canvas.Font.Color = colors.Text;
    canvas.Brush.Style = vcl::bsClear;
    const std::string name = ThumbCellName(
        file->Name, cellWidth, [&canvas](const std::string& s) { return canvas.TextWidth(BrowseText(s)); });
    const QString text = BrowseText(name);
    const TPoint at = ThumbNamePosition(rect, canvas.TextWidth(text), canvas.TextHeight(text));
    canvas.TextOut(at.x, at.y, text);
}

// --- Mouse and keys ---

void TFormBrowse::FileListMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    const int32_t index = LBFiles.ItemAtPos({x, y}, true);
    // Near the date column a left press starts moving the column and leaves marks and current row
    // alone, even when it hits a file.
    if (button == vcl::mbLeft && NearDateColumn(x, ColumnX)) {
        draggingColumn_ = true;
        return;
    }
    if (button == vcl::mbRight) {
        if (index >= 0) Files.RightClick(index, y);
        UpdateSelectionInfo();
        return;
    }
    if (button != vcl::mbLeft || index < 0) return;
    // The marks are changed before the current row moves: SetItemIndex can run SelectFile, which
    // overwrites LastClicked, and a Shift click still needs the old value.
    if (shift.Contains(vcl::ssShift))
        Files.ShiftClick(index);
    else if (shift.Contains(vcl::ssCtrl))
        Files.ToggleMark(index);
    LBFiles.SetItemIndex(index);
    // Set here as well, because a click on the row that is already current sends no signal, while
    // LastClicked may be -1 since the list last lost the focus.
    Files.LastClicked = index;
    UpdateSelectionInfo();
}

void TFormBrowse::FileListDblClick()
{
    const int32_t index = LBFiles.ItemIndex();
    const vcl::TShiftState shift = vcl::ShiftStateOf(QGuiApplication::keyboardModifiers());
    if (shift.Contains(vcl::ssCtrl) || shift.Contains(vcl::ssShift)) {
        // With Ctrl or Shift held, a double click marks a series starting from the current row and
        // the window stays open.
        Files.MarkSeries(index);
        UpdateSelectionInfo();
        return;
    }
    ButOpenClick();
}

void TFormBrowse::FileListKeyDown(int32_t& key, vcl::TShiftState shift)
{
    using namespace vcl;
    const int32_t index = LBFiles.ItemIndex();
    const bool ctrl = shift.Contains(ssCtrl);
    auto go = [this](int32_t target) {
        // Targets outside the list are ignored, so stepping past either end leaves the row where
        // it is.
        if (target >= 0 && target < Files.Count()) LBFiles.SetItemIndex(target);
    };
    // Delete and Backspace take the marks away here and never touch the files; deleting is reached
    // through the menu.
    if (key == VK_DIVIDE || key == VK_DELETE || key == VK_BACK) {
        Files.MarkAll(false);
    } else if (key == VK_NUMPAD0 + 2 || key == VK_NUMPAD0 + 6) {
        go(index + 1);
    } else if (key == VK_NUMPAD0 + 8 || key == VK_NUMPAD0 + 4) {
        go(index - 1);
    } else if (key == VK_SPACE) {
        Files.InvertMarks();
    } else if (key == 'O') {
        if (ButOpen.isEnabled()) ButOpenClick();
    } else if (key == VK_RETURN || key == 'A' || key == VK_ADD || key == VK_NUMPAD0 + 5) {
        Files.ToggleMark(index);
    } else if ((ctrl && key == VK_UP) || key == VK_NUMPAD0 + 7) {
        go(Files.NextMarked(index, -1));
    } else if ((ctrl && key == VK_DOWN) || key == VK_NUMPAD0 + 1) {
        go(Files.NextMarked(index, 1));
    } else if (!((key >= VK_0 && key <= VK_9) || key == VK_NUMPAD0 + 3 || key == VK_NUMPAD0 + 9)) {
        return;
    }
    key = 0;
    UpdateSelectionInfo();
}

void TFormBrowse::GridMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    // The lower limit of 1 prevents a division by zero while the cells have no size.
    const int32_t col = x / std::max(1, DGTh.DefaultColWidth + 1);
    const int32_t row = y / std::max(1, DGTh.DefaultRowHeight + 1);
    if (col >= Grid.Cols || row >= Grid.Rows) return;
    DGTh.setFocus();
    suppressGridCursor_ = false;
    Grid.CursorCol = col;
    Grid.CursorRow = row;
    const int32_t index = Grid.CursorIndex();
    // A click on a cell after the last file moves the cursor and takes the focus, but changes
    // neither marks nor the current file.
    if (index < Files.Count()) {
        if (button == vcl::mbRight || (button == vcl::mbLeft && shift.Contains(vcl::ssCtrl)))
            Files.ToggleMark(index);
        else if (button == vcl::mbLeft && shift.Contains(vcl::ssShift))
            Files.ShiftClick(index);
        LBFiles.SetItemIndex(index);
        // Called directly as well, since SetItemIndex sends no signal when the file is already the
        // current row. The marks above come first because SelectFile replaces LastClicked.
        SelectFile(index);
    }
    UpdateSelectionInfo();
}

void TFormBrowse::GridKeyDown(int32_t& key, vcl::TShiftState shift)
{
    using namespace vcl;
    const bool ctrl = shift.Contains(ssCtrl);
    const int32_t index = Grid.CursorIndex();
    suppressGridCursor_ = false;
    if (ctrl && (key == VK_LEFT || key == VK_RIGHT)) {
        key = 0;
        return;
    }
    // -1 means that the current file stays, as after Enter, which just toggles the mark.
    int32_t target = -1;
    if ((ctrl && key == VK_UP) || key == VK_NUMPAD0 + 7) {
        target = Files.NextMarked(index, -1);
    } else if ((ctrl && key == VK_DOWN) || key == VK_NUMPAD0 + 1) {
        target = Files.NextMarked(index, 1);
    } else if (key == VK_RETURN || key == VK_NUMPAD0 + 5) {
        Files.ToggleMark(index);
    } else if (key == VK_DIVIDE || key == VK_DELETE) {
        Files.MarkAll(false);
    } else if (key == VK_SPACE) {
        key = 0;
        ShowGrid(false);
        return;
    } else if (Grid.CursorKey(key)) {
        // After a page key the highlight stays hidden, although the cursor has moved and its file
        // becomes the current one below.
        suppressGridCursor_ = key == VK_PRIOR || key == VK_NEXT;
        target = Grid.CursorIndex();
    } else {
        return;
    }
    key = 0;
    if (target >= 0 && target < Files.Count()) {
        // CursorKey has already moved the cursor, so this applies to jumps to a marked file, which
        // may lie on another page.
        if (target != Grid.CursorIndex()) Grid.ShowIndex(target);
        LBFiles.SetItemIndex(target);
    }
    UpdateSelectionInfo();
}

void TFormBrowse::PreviewKeyDown(int32_t& key, vcl::TShiftState shift)
{
    if (key == vcl::VK_SPACE) {
        key = 0;
        ShowGrid(true);
        return;
    }
    if (Preview.Key(key, shift.Contains(vcl::ssShift), shift.Contains(vcl::ssCtrl),
                    GlobalOptions.WheelZoomMode, *ImgPanel)) {
        key = 0;
        ImgPanel->PBox->Invalidate();
    }
}

void TFormBrowse::PreviewWheel(int32_t delta, vcl::TShiftState shift, bool middle)
{
    // Wheel events without vertical movement, such as sideways scrolling, report 0 and must not
    // count as a step down.
    if (delta == 0) return;
    Preview.Wheel(delta > 0, GlobalOptions.WheelZooms(shift), shift.Contains(vcl::ssShift),
                  shift.Contains(vcl::ssCtrl), middle, GlobalOptions.WheelZoomMode, *ImgPanel);
    ImgPanel->PBox->Invalidate();
}

void TFormBrowse::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    if (key == vcl::VK_ESCAPE) {
        key = 0;
        Close();
        return;
    }
    // Other keys are used here just when the preview has the focus. Otherwise they would be taken
    // away from the file list, the grid or an edit.
    if (ImgPanel->isVisible() && (ImgPanel->hasFocus() || ImgPanel->PBox->hasFocus()))
        PreviewKeyDown(key, shift);
}

void TFormBrowse::wheelEvent(QWheelEvent* event)
{
    if (!ImgPanel->isVisible() || !(ImgPanel->hasFocus() || ImgPanel->PBox->hasFocus())) {
        TForm::wheelEvent(event);
        return;
    }
    const vcl::TShiftState shift = vcl::ShiftStateOf(event->modifiers(), event->buttons());
    PreviewWheel(event->angleDelta().y(), shift, (event->buttons() & Qt::MiddleButton) != 0);
    event->accept();
}

// --- Actions ---

void TFormBrowse::ButOpenClick()
{
    // Action is stored before Close, so that it is already in place for whatever runs while the
    // window closes.
    Action = kActionOpen;
    Close();
}

void TFormBrowse::SendTo(int32_t action)
{
    Action = action;
    Close();
}

void TFormBrowse::CopyOrMoveFiles(bool move)
{
    // Lasts for the whole program run and is offered as the starting folder next time. It changes
    // only after an operation that succeeded, not when the dialog was merely confirmed.
    static std::string lastDestination;
    const vcl::TMenuItem& item = move ? MoveFiles1 : CopyFiles1;
    std::string folder = lastDestination;
    const std::string title = item.Caption().toStdString() + ": " + LabImages.Text().toStdString();
    if (!vcl::UiServices().FolderDialog(title, folder)) return;
    const std::vector<std::string> marked = Files.MarkedPaths();
    if (!marked.empty()) {
        // A move that fails or is cancelled partway has moved the files
        // before it: the list shows what the folder holds now, and the box
        // of the operation names the files left behind.
        if (platform::ShellCopyOrMoveFiles(move, marked, folder, true)) lastDestination = folder;
        // Done after copying too: the target may be the folder on display.
        Files.ForgetListing();
        RefreshFileList();
    }
    Favourites.Add(CurrentFolder());
    Favourites.UpdateMenu();
}

void TFormBrowse::DeleteFiles()
{
    const std::vector<std::string> marked = Files.MarkedPaths();
    if (marked.empty()) return;
    // Files that went to the trash before a failure are gone all the same.
    platform::ShellDeleteFiles(marked, true);
    Files.ForgetListing();
    RefreshFileList();
}

void TFormBrowse::CopyToClipboard()
{
    vcl::UiServices().SetClipboardText(FilesClipboardText(Files.MarkedPaths()));
}

void TFormBrowse::ButDirClick()
{
    std::string folder = CurrentFolder();
    // The dialog starts at the current folder and writes the choice back into the same string;
    // cancelling it changes nothing.
    if (vcl::UiServices().FolderDialog(Translate("Browse"), folder)) GoToFolder(folder);
}

void TFormBrowse::FavouriteClick(int32_t tag)
{
    // Tag 3 reads entry 2. A tag of 0 would wrap round to a huge index and fail the size test, so
    // it ends in the beep like an empty slot or a folder that no longer exists.
    const size_t i = static_cast<size_t>(tag - 1);
    if (i < Favourites.List.size() && IsBrowseFolder(Favourites.List[i]))
        GoToFolder(Favourites.List[i]);
    else
        vcl::Beep();
}

bool TFormBrowse::RepeatedClick(const void* button)
{
    const uint32_t now = platform::TickCount();
    // The unsigned difference stays right when the tick counter wraps: from 4294967200 to 100 it
    // gives 196, which is under 400 and counts as repeated.
    const bool repeated = button == lastButton_ && now - lastButtonTime_ < kRepeatClickMs;
    lastButton_ = button;
    // Stored for repeated clicks too, so in a quick series each click is measured against the one
    // just before it, not against the one that opened the menu.
    lastButtonTime_ = now;
    return repeated;
}

void TFormBrowse::PopupBelow(vcl::TPopupMenu& menu, QWidget& button)
{
    const QPoint at = button.mapToGlobal(QPoint(0, button.height()));
    menu.Popup(at.x(), at.y());
}

void TFormBrowse::ButSideClick(vcl::TShiftState shift)
{
    if (shift.Contains(vcl::ssShift) && shift.Contains(vcl::ssCtrl)) {
        // The panel changes sides.
        panelOnRight_ = !panelOnRight_;
        LayoutLeftPanel();
        LayoutRightPanel();
        return;
    }
    narrow_ = !narrow_;
    if (!narrow_) {
        // Widening goes back to the saved geometry instead of adding the losses again, so
        // switching to and fro cannot shift the controls bit by bit.
        RestoreControlLayout(savedLayout_);
        ButSide.SetIconName("47_MenuLeft");
    } else {
        const double scale = std::max(1.0, vcl::UiServices().PixelsPerInch() / 96.0);
        const TNarrowPanel n = NarrowPanel(savedPanelWidth_, ButOpen.width(), scale);
        for (QWidget* list : std::initializer_list<QWidget*>{&LBDir, &LBFiles, &LBHeader})
            list->resize(list->width() - n.ListLoss, list->height());
        for (QWidget* moved :
             std::initializer_list<QWidget*>{&ButSide, &ButHelp, &ButClose, &GBPreview, &GBSelected})
            moved->move(moved->x() - n.ListLoss, moved->y());
        for (QWidget* combo : std::initializer_list<QWidget*>{&CBDrive, &CBFilter})
            combo->resize(combo->width() - n.ComboLoss, combo->height());
        for (QWidget* moved : std::initializer_list<QWidget*>{&ButFav, &ButDir, &ButRefresh, &ButSort})
            moved->move(moved->x() - n.ComboLoss, moved->y());
        // The width shrinks by OpenLoss while the right edge moves left by ListLoss, the same
        // distance as the preview box beside it, so the gap between them stays. With losses of 10
        // and 4, x = 6 and width 52 become 12 and 42: the right edge goes from 58 to 54.
        ButOpen.setGeometry(ButOpen.x() + n.OpenLoss - n.ListLoss, ButOpen.y(), ButOpen.width() - n.OpenLoss,
                            ButOpen.height());
        ButSide.SetIconName("42_MenuRight");
    }
    // The saved layout also brings back the old heights and tops, so both panels are laid out
    // again for the present window size.
    LayoutLeftPanel();
    LayoutRightPanel();
}

// --- Layout ---

void TFormBrowse::LayoutLeftPanel()
{
    const int32_t panelWidth =
        narrow_ ? savedPanelWidth_ - NarrowPanel(savedPanelWidth_, 70, 1.0).PanelLoss : savedPanelWidth_;
    PanelFiles.setGeometry(panelOnRight_ ? width() - panelWidth : 0, 0, panelWidth, height());
    // The bottom strip of 32 pixels holds the buttons. In a window 602 high it starts at 570, and
    // the 26-pixel buttons stand from 573 to 599.
    const int32_t bottom = height() - 32;
    const int32_t listHeight = FileListHeight(Split, bottom, kSplitterHeight, kListTop);
    // Only position and height are new. The list keeps its own width because ButSideClick changes
    // it, and the splitter and header list below take the same width.
    LBFiles.setGeometry(6, kListTop, LBFiles.width() > 0 ? LBFiles.width() : panelWidth - 12, listHeight);
    PanBot.setGeometry(6, kListTop + listHeight, LBFiles.width(), kSplitterHeight);
    const int32_t headerTop = kListTop + listHeight + kSplitterHeight;
    // With a list 200 high the header starts at 236 + 200 + 8 = 444 and is 126 high when bottom is
    // 570. In a very low window the height stops at 0 instead of turning negative.
    LBHeader.setGeometry(6, headerTop, LBFiles.width(), std::max(0, bottom - headerTop));
    for (QWidget* button : std::initializer_list<QWidget*>{&ButSide, &ButHelp, &ButClose})
        button->move(button->x(), bottom + 3);
    ColumnX = ClampDateColumn(ColumnX, LBFiles.viewport()->width());
}

void TFormBrowse::LayoutRightPanel()
{
    // Reads the width that LayoutLeftPanel gave PanelFiles, so after a change of the left panel
    // this has to run second.
    const int32_t left = panelOnRight_ ? 0 : PanelFiles.width();
    PanThumb.setGeometry(left, 0, std::max(0, width() - PanelFiles.width()), height());
    // Preview and grid both fill the whole panel; ShowGrid decides which of them is visible.
    // Keeping both at full size lets them swap without another resize.
    ImgPanel->setGeometry(0, 0, PanThumb.width(), PanThumb.height());
    DGTh.setGeometry(0, 0, PanThumb.width(), PanThumb.height());
    DGTh.ColCount = Grid.Cols;
    DGTh.RowCount = Grid.Rows;
    DGTh.DefaultColWidth = Grid.CellWidth(PanThumb.width());
    DGTh.DefaultRowHeight = Grid.CellHeight(PanThumb.height());
    DGTh.Invalidate();
}

void TFormBrowse::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    LayoutLeftPanel();
    LayoutRightPanel();
}

void TFormBrowse::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormBrowse::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first dropped item counts, and it has to be a local file. Otherwise the drop is
    // left unaccepted.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    const std::string file = urls.first().toLocalFile().toStdString();
    GoToFolder(std::string(ExtractFilePath(file)));
    const QPoint at = PanThumb.mapFrom(this, event->position().toPoint());
    // The folder opens wherever the file is dropped; its preview loads just for a drop on the
    // right panel while the grid is off.
    if (PanThumb.rect().contains(at) && !GridShown() && platform::FileExists(file)) LoadPreview(file);
    event->acceptProposedAction();
}

} // namespace ov
