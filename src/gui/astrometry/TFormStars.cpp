/*
 * Shows the stars of one document in a Qt grid and turns mouse, wheel and key input into row
 * moves, marks, sorting and highlights on the image. Input reaches eventFilter first, which hands
 * it to the Grid, Header and Bar methods. These change Table, which holds the row, marks and
 * order, and then refresh the view through ReloadGrid or a repaint. Table.Row counts from 1, while
 * model rows and star indexes count from 0, so the code converts at each crossing. Sideways
 * scrolling goes through the grid's hidden scroll bar, whose changes start TimerHBar to move the
 * slim bar PanHBar.
 */
#include "astrometry/TFormStars.h"

#include "astrometry/StarFiles.h"
#include "astrometry/StarGridDelegate.h"
#include "astrometry/StarGridFields.h"
#include "astrometry/StarWindowCommands.h"
#include "astrometry/fEditStar.h"
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ImaPanel.h"
#include "platform/Clock.h"
#include "tools/ToolWindowMaker.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/Application.h"
#include "vcl/KeyCodes.h"
#include "vcl/QtColors.h"
#include "vcl/QtInput.h"
#include "vcl/UiServices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace ov {

namespace {

// The enlarge button's size: 43 caption heights + 8 wide, 23 - 6 high.
constexpr TToolWindowValues kStarsWindowValues{"Stars", -10, 71, TToolSizeStep::Large, 43, 8, 23, -6};
// A press on the scroll strip that moves less than this and ends within
// kStarsBarClickMs is a click.
constexpr int32_t kStarsBarClickSlack = 5;
// Both conditions are strict: a press that moved 4 pixels and lasted 299 ms is a click, one of 5
// pixels or 300 ms is not.
constexpr uint64_t kStarsBarClickMs = 300;
// Cursor pixels (at 96 dpi) per column while the bar is dragged.
constexpr int32_t kStarsBarPixelsPerColumn = 16;
// Scaled by the screen's dpi when the client is resized; the two heights below are used as plain
// pixels.
constexpr int32_t kStarsBarWidth = 40;
constexpr int32_t kStarsBarHeight = 5;
constexpr int32_t kStarsStripHeight = 9;

// The columns from First on fit into ClientWidth + 4 pixels.
bool StarColumnsFitFrom(const std::vector<int32_t>& widths, int32_t first, int32_t clientWidth)
{
    int32_t sum = 0;
    for (size_t c = static_cast<size_t>(std::max(first, 0)); c < widths.size(); ++c)
        sum += widths[c];
    return sum <= clientWidth + 4;
}

} // namespace

// The panels and the grid are built in the initializer list because BuildGrid installs event
// filters on them. Each is a Qt child of the one around it, so the parent deletes them.
TFormStars::TFormStars(QWidget* parent)
    : TToolWindowForm(kStarsWindowValues, Sizes(), parent), PanClient(new THandlePanel(this)),
      PanDG(new THandlePanel(PanClient)), DG(new QTableView(PanDG)), PanHBar(new THandlePanel(PanClient))
{
    resize(520, 260);
    setMinimumSize(200, 80);
    PanClient->EraseBackground = true;
    PanDG->EraseBackground = true;
    // The grid's thin frame: the panel shows one pixel round it.
    PanDG->Color = vcl::clBtnShadow;
    PanHBar->EraseBackground = true;
    PanTop->OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                               int32_t) { CaptionUp(button, x); };
    // Works as a one-shot: a column change enables it and TimerHBarTimer switches it off again, so
    // a run of quick scroll steps need not move the bar at every step.
    TimerHBar.SetEnabled(false);
    TimerHBar.SetInterval(30);
    TimerHBar.OnTimer = [this](vcl::TComponent*) { TimerHBarTimer(); };
    BuildGrid();
    BuildMenu();
}

TFormStars::~TFormStars()
{
    // FormDestroy and LeaveFamily remove the window too, so by now it may already be out of the
    // list.
    StarsWindows().Remove(*this);
}

TToolWindowSizes& TFormStars::Sizes()
{
    // One object for the whole class, handed by reference to the base constructor, so the windows
    // share their sizes.
    static TToolWindowSizes sizes;
    return sizes;
}

std::optional<QPoint>& TFormStars::SavedPosition()
{
    static std::optional<QPoint> position;
    return position;
}

std::function<bool(TStarItem&)>& TFormStars::StarEditor()
{
    // Returned by reference so that a caller can assign another editor; the default opens the
    // dialog.
    static std::function<bool(TStarItem&)> editor = [](TStarItem& star) { return EditStarDialog(star); };
    return editor;
}

void TFormStars::BuildGrid()
{
    model_ = new TStarGridModel(*this, this);
    header_ = new TStarGridHeader(*this, DG);
    DG->setHorizontalHeader(header_);
    DG->setModel(model_);
    DG->setItemDelegate(new TStarGridDelegate(*this, DG));
    DG->verticalHeader()->hide();
    DG->setShowGrid(false);
    // The view selects nothing itself; only its current index moves, and the delegate tints that
    // row and the marked ones.
    DG->setSelectionMode(QAbstractItemView::NoSelection);
    DG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scrolling by item makes the horizontal scroll bar's value a column number instead of pixels.
    // FirstVisibleColumn, SetFirstVisibleColumn and the bar's arithmetic depend on it.
    DG->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    DG->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The bar is hidden but still keeps the scroll position, which the code reads and sets.
    DG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DG->setTabKeyNavigation(false);
    DG->setFrameShape(QFrame::NoFrame);
    DG->setFocusPolicy(Qt::StrongFocus);
    // Keys arrive at the table itself, mouse and wheel events at its viewport, so both need the
    // filter. The header has a viewport of its own.
    DG->installEventFilter(this);
    DG->viewport()->installEventFilter(this);
    header_->viewport()->installEventFilter(this);
    PanDG->installEventFilter(this);
    PanHBar->installEventFilter(this);
    PanClient->installEventFilter(this);
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would stay with the old one.
    QObject::connect(DG->selectionModel(), &QItemSelectionModel::currentChanged,
                     [this](const QModelIndex& current, const QModelIndex&) {
                         // An index without a row must not reach Table, whose rows start at 1.
                         if (!current.isValid()) return;
                         Table.SetRow(current.row() + 1);
                         UpdateTitleSelected(Table.Row);
                         // GridWheel calls RememberWheel on a Shift turn before it moves the row,
                         // which is how such a turn can highlight the new star on the image from
                         // here.
                         if (Table.WheelTurnedRecently())
                             Table.HighlightStarOnImage(Table.SelectedStarIndex());
                     });
    QObject::connect(DG->horizontalScrollBar(), &QScrollBar::valueChanged, [this](int) {
        // Compares with the column the bar was last placed for, so a change that ends at the same
        // column starts nothing.
        if (FirstVisibleColumn() != lastFirstColumn_) TimerHBar.SetEnabled(true);
    });
}

void TFormStars::FormCreate()
{
    NameTitle = Translate("Name");
    Table.SortColumn = -1;
    Table.ClearMarks();
    SetFontSize(GlobalOptions.Misc.BigFonts);
    // The fields and BaseWidth must be set before SetupColumns, which takes the column count and
    // widths from them.
    InitStarGridFields(GlobalOptions.Stars);
    BaseWidth = StarGridBaseWidth(kDesignedColumnWidth, vcl::UiServices().PixelsPerInch());
    SetupColumns();
    PanHBar->Color = SkinShiftColor(vcl::SysColor(vcl::clBtnFace), 0x383838, 0x1C1C1C);
    PanHBar->hide();
    // Added before StartFrame, so the count passed there includes this window.
    StarsWindows().Add(*this);
    StartFrame(*PanClient, StarsWindows().Count());
    UpdateTitle();
}

void TFormStars::FormShow()
{
    TToolWindowForm::FormShow();
    // The exchange clears the flag even when no position is saved, so a window first shown without
    // one is not moved by a later showing.
    if (!std::exchange(firstShow_, false) || !SavedPosition()) return;
    move(*SavedPosition());
    // Stored after the move, so the offset belongs to the new place.
    ChildWindow.StoreOffset(*this);
}

void TFormStars::changeEvent(QEvent* event)
{
    TToolWindowForm::changeEvent(event);
    // A hidden or collapsed window leaves the saved position as it was.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() &&
        !ChildWindow.Collapsed)
        SavedPosition() = pos();
}

void TFormStars::FormDestroy()
{
    StarsWindows().Remove(*this);
}

void TFormStars::LeaveFamily()
{
    StarsWindows().Remove(*this);
}

void TFormStars::FormClose(vcl::TCloseAction& action)
{
    // The flags are cleared before the marks are drawn again, so no star stays highlighted on the
    // image once the window is gone.
    if (TAstroDocument* document = Document()) {
        for (TStarItem& star : document->Stars.Items())
            star.Highlighted = false;
        document->ShowStarMarks(true, false);
    }
    TimerHBar.SetEnabled(false);
    TToolWindowForm::FormClose(action);
}

void TFormStars::ClearContent()
{
    Table.Document = nullptr;
    ReloadGrid();
}

void TFormStars::CaptionUp(vcl::TMouseButton button, int32_t x)
{
    switch (ChildWindow.CaptionMouseUp(*PanTop, button, x)) {
    case crClose:
        Close();
        break;
    case crLock:
        // An unpinned window goes over to the active document at once; in the other cases only the
        // caption is painted again.
        if (!ChildWindow.Pinned && ActiveDocument() != nullptr && ActiveDocument() != Document())
            SetDocument(ActiveDocument(), false);
        else
            UpdateTitle();
        break;
    case crCollapse:
        RollUpStep();
        break;
    case crMaximize:
        SizeStep();
        break;
    default:
        break;
    }
}

// --- IFormStars ---

void TFormStars::SetDocument(TAstroDocument* document, bool force)
{
    // Both tests come before Table is touched, so when either one stops the call, the rows, marks
    // and title stay with the present document.
    if (TakeStarWindowsSuppressed()) return;
    if (!TakeDocument(document, force)) return;
    // Set before UpdateTitle, which takes the star count from Table. The marks are dropped because
    // they belong to the former list.
    Table.Document = document;
    Table.ClearMarks();
    UpdateTitle();
    ReloadGrid();
}

void TFormStars::Refresh()
{
    SetupColumns();
    ReloadGrid();
}

void TFormStars::DocumentChanged(TAstroDocument* document)
{
    // Without the null test a null argument would match a window that has no document.
    if (document == nullptr || document != Document()) return;
    UpdateTitle();
    ReloadGrid();
}

void TFormStars::DocumentClosing(TAstroDocument* document)
{
    DocumentClosed(document);
}

bool TFormStars::ExpandForDocument(TAstroDocument* document)
{
    return RestoreForDocument(document);
}

bool TFormStars::CollapseForDocument(TAstroDocument* document)
{
    return CollapseToDocument(document);
}

int32_t TFormStars::SelectedStarIndex() const
{
    return Table.SelectedStarIndex();
}

void TFormStars::SelectStarAt(int32_t x, int32_t y)
{
    // A negative index means no star was hit and the row stays; otherwise star 0 is row 1.
    const int32_t index = Table.StarAtClick(x, y, Width());
    if (index >= 0) SelectRow(index + 1);
}

void TFormStars::MoveSelection(bool forward)
{
    if (Table.StarCount() > 0) SelectRow(Table.MovedRow(forward));
}

void TFormStars::RestoreSelection()
{
    Table.RestoreSelection();
}

// --- Layout and grid ---

void TFormStars::SetFontSize(bool big)
{
    QFont font = DG->font();
    font.setPointSize(big ? 9 : 8);
    DG->setFont(font);
    header_->setFont(font);
    // "Ap" has both a tall letter and a descender, so the box covers either; 4 pixels are added as
    // spacing. A box 12 high gives rows and a header of 16.
    const int32_t rowHeight = QFontMetrics(font).boundingRect(QStringLiteral("Ap")).height() + 4;
    DG->verticalHeader()->setMinimumSectionSize(1);
    DG->verticalHeader()->setDefaultSectionSize(rowHeight);
    header_->setFixedHeight(rowHeight);
}

void TFormStars::SetupColumns()
{
    // The view must know the new column count before widths can be set on its columns.
    model_->Reset();
    ColumnWidths.clear();
    for (int32_t c = 0; c < StarGridColumnCount(); ++c) {
        ColumnWidths.push_back(StarColumnWidth(FieldOfColumn(c), BaseWidth));
        DG->setColumnWidth(c, ColumnWidths.back());
    }
    // The reset may drop the view's current index; Table.Row still holds the row, so it is put
    // back from there.
    SelectRow(Table.Row);
}

void TFormStars::ReloadGrid()
{
    if (Table.Reload()) {
        DG->setUpdatesEnabled(false);
        // Read before the reset, after which CurrentColumn could only fall back to the first
        // visible column.
        const int32_t column = CurrentColumn();
        model_->Reset();
        DG->setCurrentIndex(model_->index(Table.Row - 1, std::max(column, 0)));
        DG->setUpdatesEnabled(true);
    }
    // Done even when Reload asks for no new rows, since values, order or marks can change while
    // the count stays the same.
    DG->viewport()->update();
    header_->viewport()->update();
}

void TFormStars::ReloadAndSelect(int32_t row)
{
    // The row goes to the title only; the grid's current row comes from Table.Row in ReloadGrid.
    if (Document() == nullptr) return;
    Table.ClearMarks();
    ReloadGrid();
    UpdateTitleSelected(row);
}

void TFormStars::UpdateTitle()
{
    // Passes -1 in the place where UpdateTitleSelected passes the row.
    ChildWindow.SetCaption(Translate("Stars"), Document(), -1, Table.StarCount());
    ChildWindow.PaintCaption(*PanTop, false);
}

void TFormStars::UpdateTitleSelected(int32_t row)
{
    ChildWindow.SetCaption(Translate("Stars"), Document(), row, Table.StarCount());
    ChildWindow.PaintCaption(*PanTop, false);
    DG->viewport()->update();
}

int32_t TFormStars::FirstVisibleColumn() const
{
    return DG->horizontalScrollBar()->value();
}

void TFormStars::SetFirstVisibleColumn(int32_t column)
{
    DG->horizontalScrollBar()->setValue(column);
}

int32_t TFormStars::FirstColumnToFit() const
{
    // The ov:: is needed: inside the class the plain name finds this member, which takes no
    // arguments.
    return ov::FirstColumnToFit(ColumnWidths, DG->viewport()->width());
}

int32_t TFormStars::CurrentColumn() const
{
    const QModelIndex current = DG->currentIndex();
    return current.isValid() ? current.column() : FirstVisibleColumn();
}

void TFormStars::SelectRow(int32_t row)
{
    int32_t column = CurrentColumn();
    const int32_t first = FirstVisibleColumn();
    // With first 3 and FirstColumnToFit 6, column 5 is kept, while columns 1 and 8 both become 3.
    if (column < first || column > FirstColumnToFit()) column = first;
    Table.SetRow(row);
    // Built from Table.Row rather than from the argument, so the grid follows what SetRow stored.
    // If the model has no such row, the current index stays.
    const QModelIndex index = model_->index(Table.Row - 1, column);
    if (index.isValid()) DG->setCurrentIndex(index);
    DG->viewport()->update();
}

// --- The scroll bar ---

void TFormStars::TimerHBarTimer()
{
    TimerHBar.SetEnabled(false);
    const int32_t first = FirstVisibleColumn();
    lastFirstColumn_ = first;
    PanHBar->setVisible(first != 0);
    const int32_t count = static_cast<int32_t>(ColumnWidths.size());
    // During a drag BarMove places the bar by the mouse, and a second placing here would pull it
    // away. Fewer than two columns would make the division below fail or mean nothing.
    if (dragging_ || count < 2) return;
    // Spreads the columns over the client width: with 14 columns and 520 pixels, column 4 gives 4
    // * 520 / 13 = 160. The last column gives 520, which PlaceBar limits to 479 for a bar 40 wide.
    PlaceBar(first * PanClient->width() / (count - 1));
}

void TFormStars::PlaceBar(int32_t x)
{
    // Kept at 0 or above because std::clamp needs its upper bound not to lie below the lower one,
    // as it would in a very narrow client.
    const int32_t limit = std::max(0, PanClient->width() - PanHBar->width() - 1);
    PanHBar->move(std::clamp(x, 0, limit), PanHBar->y());
}

void TFormStars::CentreBarVertically()
{
    const int32_t strip = PanClient->height() - PanDG->height();
    // With a strip of 9 and a bar of 5 the bar sits 2 pixels below the grid's panel.
    PanHBar->move(PanHBar->x(), PanDG->height() + (strip - PanHBar->height()) / 2);
    // Places the bar at its own x again, so that it is brought back inside after the client became
    // narrower.
    PlaceBar(PanHBar->x());
}

void TFormStars::BarPress(int32_t x)
{
    // Records the state that BarMove and BarRelease measure from. The vertical position is stored
    // by eventFilter right after this call.
    dragging_ = true;
    pressX_ = x;
    pressFirstColumn_ = FirstVisibleColumn();
    pressBarX_ = PanHBar->x();
    pressTime_ = platform::TickCount64();
    PanHBar->show();
}

void TFormStars::BarMove(int32_t x)
{
    if (!dragging_) return;
    const int32_t first = FirstVisibleColumn();
    const int32_t count = static_cast<int32_t>(ColumnWidths.size());
    // Once the remaining columns fit, the drag can go no further right; otherwise it may reach the
    // fourth column from the end, or 0 in a short table.
    const int32_t limit =
        StarColumnsFitFrom(ColumnWidths, first, DG->viewport()->width()) ? first : std::max(count - 4, 0);
    // At least 1, as it is a divisor.
    const int32_t step = std::max(ScaleByDpi(kStarsBarPixelsPerColumn), 1);
    // Counted from the press, not from the last move, so no rounding adds up: at 96 dpi, 50 pixels
    // right from column 2 gives 50 / 16 + 2 = 5.
    SetFirstVisibleColumn(std::clamp((x - pressX_) / step + pressFirstColumn_, 0, limit));
    PlaceBar(pressBarX_ + x - pressX_);
}

void TFormStars::BarRelease(int32_t x, int32_t y, bool onPanel)
{
    if (!dragging_) return;
    // Cleared first, so that a timer started by the scrolling below may place the bar again.
    dragging_ = false;
    const bool click = std::abs(x - pressX_) < kStarsBarClickSlack &&
                       std::abs(y - pressY_) < kStarsBarClickSlack &&
                       platform::TickCount64() - pressTime_ < kStarsBarClickMs;
    if (click && onPanel) {
        // A click in the left half jumps to the first column, one in the right half to the end of
        // the table.
        if (x < width() / 2) {
            SetFirstVisibleColumn(0);
        } else {
            SetFirstVisibleColumn(FirstColumnToFit());
            // PlaceBar cuts the full width down to the rightmost place.
            PlaceBar(PanClient->width());
        }
    }
    if (FirstVisibleColumn() == 0) PlaceBar(0);
    PanHBar->setVisible(FirstVisibleColumn() != 0);
    lastFirstColumn_ = FirstVisibleColumn();
}

// --- Mouse and keys ---

void TFormStars::GridMouseDown(int32_t row, int32_t column, bool shift, bool ctrl)
{
    const int32_t index = row - 1;
    const int32_t field = FieldOfColumn(column);
    // The empty last row has an index equal to the star count and is turned away here.
    if (Document() == nullptr || index < 0 || index >= Table.StarCount() || field < 0) return;
    Table.HighlightStarOnImage(index);
    // Shift is tested first, so Ctrl+Shift acts as Shift. A Shift+click outside the two reference
    // columns just highlights the star and keeps the marks.
    if (shift) {
        if (field == kStarFieldAstroRef || field == kStarFieldPhotoRef) ToggleReference(field, index);
    } else if (ctrl) {
        Table.ToggleMark(index);
    } else {
        Table.ClearMarks();
    }
    DG->viewport()->update();
}

void TFormStars::ToggleReference(int32_t field, int32_t index)
{
    // Expects one of the two reference fields, as whatever is not the first counts as the second.
    // GridMouseDown and GridKeyDown check that there is a document before they call.
    const bool changed =
        field == kStarFieldAstroRef ? Table.ToggleAstroRef(index) : Table.TogglePhotoRef(index);
    if (!changed) return;
    Document()->DrawStarMarks();
    ReloadGrid();
}

void TFormStars::GridDblClick(int32_t row)
{
    // With 12 stars, rows 1 to 12 open the editor and the empty row 13 does not.
    if (row >= 1 && row - 1 < Table.StarCount()) Edit1Click();
}

void TFormStars::HeaderClick(int32_t column)
{
    const int32_t field = FieldOfColumn(column);
    // The field number, not the column number, goes to the sort, because the shown columns vary
    // with the chosen fields.
    if (Document() == nullptr || field < 0 || field >= kStarFieldCount) return;
    Table.SortByField(field);
    ReloadGrid();
}

void TFormStars::ZoomImage(bool in)
{
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    if (in)
        document->ZoomIn();
    else
        document->ZoomOut();
    // Handles waiting events before the highlight is drawn again. Arbitrary handlers may run here,
    // so callers must not use a document pointer they took earlier; GridWheel and GridKeyDown
    // return straight after.
    QCoreApplication::processEvents();
    // The pump may have closed the document or this window's view of it.
    document = Document();
    if (document != nullptr && document->IsStarHighlighted())
        document->HighlightStar(Table.SelectedStarIndex(), 2, true, true);
}

bool TFormStars::GridWheel(bool up, bool shift, bool ctrl)
{
    // False leaves the turn to the grid itself.
    if (Document() == nullptr) return false;
    if (ctrl) {
        ZoomImage(up);
        return true;
    }
    // Must come before the move, because the current row's change handler asks for it while
    // MoveSelection runs.
    if (shift) Table.RememberWheel();
    MoveSelection(!up);
    return true;
}

bool TFormStars::GridKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    TAstroDocument* document = Document();
    if (document == nullptr) return false;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const int32_t index = Table.SelectedStarIndex();
    switch (key) {
    case Qt::Key_Space:
        Edit1Click();
        return true;
    case Qt::Key_1:
        Table.ToggleMark(index);
        DG->viewport()->update();
        return true;
    case Qt::Key_A:
        ToggleReference(kStarFieldAstroRef, index);
        return true;
    case Qt::Key_P:
        ToggleReference(kStarFieldPhotoRef, index);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ctrl && shift) {
            // Saved first, since reading the file again may change Table.Row.
            const int32_t row = Table.Row;
            ReopenStarFile(Table);
            ReloadAndSelect(row);
        } else {
            Table.HighlightStarOnImage(index);
        }
        return true;
    case Qt::Key_S:
        // Shift+S goes to the document and plain S restores the selection. With Ctrl nothing
        // happens, yet the key still counts as taken.
        if (shift && !ctrl)
            document->SendKey(vcl::VirtualKeyOf(key, modifiers), vcl::ShiftStateOf(modifiers));
        else if (!shift && !ctrl)
            Table.RestoreSelection();
        return true;
    case Qt::Key_Delete:
        if (ctrl) return false;
        DeleteCurrent1Click();
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        ZoomImage(key == Qt::Key_Plus);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // Without Shift the grid keeps its own Home and End; with it they move the selection as a
        // wheel turn does.
        if (!shift) return false;
        MoveSelection(key == Qt::Key_End);
        return true;
    default:
        return false;
    }
}

void TFormStars::GridKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    // The grid moves the row itself on key down, so the image follows on release: with Shift or
    // Alt the star is highlighted, otherwise the highlight is dropped and the star's info shown.
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (modifiers.testFlag(Qt::ShiftModifier) || modifiers.testFlag(Qt::AltModifier)) {
            Table.HighlightStarOnImage(Table.SelectedStarIndex());
        } else {
            Table.HighlightNothing();
            document->ShowStarInfo(Table.SelectedStarIndex());
        }
    } else if ((key == Qt::Key_Left || key == Qt::Key_Right) && FirstVisibleColumn() != lastFirstColumn_) {
        TimerHBar.SetEnabled(true);
    }
}

bool TFormStars::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == DG->viewport()) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return TToolWindowForm::eventFilter(watched, event);
            const QModelIndex index = DG->indexAt(mouse->position().toPoint());
            if (!index.isValid()) return TToolWindowForm::eventFilter(watched, event);
            if (type == QEvent::MouseButtonDblClick) {
                GridDblClick(index.row() + 1);
                return true;
            }
            // Comes first, so that the change handler has set Table.Row before the click is
            // handled. Returning true then keeps the press from the view.
            DG->setCurrentIndex(index);
            GridMouseDown(index.row() + 1, index.column(), mouse->modifiers().testFlag(Qt::ShiftModifier),
                          mouse->modifiers().testFlag(Qt::ControlModifier));
            return true;
        }
        if (type == QEvent::Wheel) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            // Some platforms report a turn with a modifier held as horizontal, so x is used when y
            // is 0.
            const int delta =
                wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
            if (delta == 0) return true;
            return GridWheel(delta > 0, wheel->modifiers().testFlag(Qt::ShiftModifier),
                             wheel->modifiers().testFlag(Qt::ControlModifier));
        }
    } else if (watched == header_->viewport() &&
               (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            HeaderPressed = true;
            header_->viewport()->update();
            return true;
        }
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && HeaderPressed) {
            HeaderPressed = false;
            header_->viewport()->update();
            const int column = header_->logicalIndexAt(mouse->position().toPoint());
            // logicalIndexAt looks only at x for a horizontal header, so the rectangle test is
            // what rejects a release above or below it and lets the user cancel a press.
            if (column >= 0 && header_->rect().contains(mouse->position().toPoint())) HeaderClick(column);
            return true;
        }
    } else if (watched == DG) {
        if (type == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Escape skips GridKeyDown and goes straight to the base form.
            if (key->key() == Qt::Key_Escape) return TToolWindowForm::eventFilter(watched, event);
            if (GridKeyDown(key->key(), key->modifiers())) return true;
        } else if (type == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A held key sends repeated releases; skipping them makes GridKeyUp act once, when the
            // key is let go.
            if (!key->isAutoRepeat()) GridKeyUp(key->key(), key->modifiers());
        }
    } else if ((watched == PanHBar || watched == PanDG || watched == PanClient) &&
               (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                type == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Window coordinates, because the bar moves under the mouse and positions relative to it
        // would shift during the drag.
        const int32_t x = static_cast<int32_t>(mouse->scenePosition().x());
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            BarPress(x);
            pressY_ = static_cast<int32_t>(mouse->scenePosition().y());
            return true;
        }
        if (type == QEvent::MouseMove) {
            BarMove(x);
            return dragging_;
        }
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            // The strip under the grid belongs to the grid's panel: a
            // click there jumps as one on the panel does.
            BarRelease(x, static_cast<int32_t>(mouse->scenePosition().y()), watched != PanHBar);
            return true;
        }
    } else if (watched == PanClient && type == QEvent::Resize) {
        // A client of 520 by 200 gives a panel of 520 by 191 and a grid of 518 by 189, which
        // leaves the one-pixel frame and the strip for the bar. The event then goes on to the base
        // filter.
        PanDG->setGeometry(0, 0, PanClient->width(), std::max(PanClient->height() - kStarsStripHeight, 0));
        DG->setGeometry(1, 1, std::max(PanDG->width() - 2, 0), std::max(PanDG->height() - 2, 0));
        PanHBar->resize(ScaleByDpi(kStarsBarWidth), kStarsBarHeight);
        CentreBarVertically();
    }
    return TToolWindowForm::eventFilter(watched, event);
}

void InstallStarsWindow()
{
    // The first function creates the form, the second shows it. The form starts at the main
    // window's corner, and FormShow moves it to the saved position if there is one.
    ToolWindowMaker<IFormStars>() = {[]() -> IFormStars* {
                                         auto* form =
                                             vcl::CreateForm<TFormStars>(vcl::ApplicationMainWindow());
                                         if (const QWidget* main = vcl::ApplicationMainWindow())
                                             form->move(main->pos());
                                         return form;
                                     },
                                     [](IFormStars& w) { dynamic_cast<TFormStars&>(w).ShowToolWindow(); }};
}

} // namespace ov
