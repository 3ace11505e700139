/*
 * Keeps the list of extra filter operations: the user picks from the offered ones on the left, and
 * they become rows of the tree on the right. The tree is itself the storage, as Rows reads it back
 * into plain records and SetRows and AddRow write them, for the session and for filter files
 * alike. Double-clicks and drops both go through AddSelectedOperations. Edits of the rows and
 * clicks on the two check boxes end in Changed, while filling from a session or file does not call
 * it.
 */
#include "preprocessing/PreprocExtraOperations.h"

#include "preprocessing/PreprocOptionRules.h"
#include "preprocessing/TPreprocSession.h"
#include "vcl/ControlColors.h"
#include "vcl/LookControl.h"
#include "vcl/SystemColors.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>

#include <utility>

namespace ov {

namespace {

// The columns are the row's record, not only its display: Rows parses the code back from the text
// of its column, so AddRow and Rows must agree on every one of them.
enum TOperaColumn : int
{
    kColumnName = 0,
    kColumnValue = 1,
    kColumnTiming = 2,
    kColumnCode = 3,
    kColumnCount = 4,
};

} // namespace

TPreprocExtraOperations::TPreprocExtraOperations(vcl::TCustomForm* owner, QWidget* parent)
    : vcl::TGroupBox(parent), PMOpera(owner), MIDelete(owner), MIDeleteAll(owner)
{
    SetText("Filters");
    LabAvailable.SetText("Available");
    LabApply.SetText("Apply");
    CBOpera.SetText("Enable");
    RBAfter.SetText("After dark/flat correction");
    RBBefore.SetText("Before dark/flat correction");
    CBRemoveStars.SetText("Remove stars");
    RBAfter.SetChecked(true);

    LabAvailable.setGeometry(8, 18, 150, 16);
    LBOpera.setGeometry(8, 36, 150, 150);
    LabApply.setGeometry(166, 18, 280, 16);
    OperaLV.setGeometry(166, 36, 290, 150);
    CBOpera.setGeometry(8, 192, 100, 20);
    RBAfter.setGeometry(166, 192, 200, 20);
    RBBefore.setGeometry(166, 212, 200, 20);
    CBRemoveStars.setGeometry(8, 212, 150, 20);
    resize(464, 240);

    LBOpera.SetMultiSelect(true);
    LBOpera.setDragEnabled(true);
    LBOpera.setDragDropMode(QAbstractItemView::DragOnly);
    QObject::connect(&LBOpera, &QListWidget::itemDoubleClicked, this, [this] { AddSelectedOperations(); });

    OperaLV.setColumnCount(kColumnCount);
    OperaLV.setHeaderHidden(true);
    OperaLV.setRootIsDecorated(false);
    OperaLV.setSelectionBehavior(QAbstractItemView::SelectRows);
    OperaLV.setSelectionMode(QAbstractItemView::SingleSelection);
    OperaLV.setEditTriggers(QAbstractItemView::NoEditTriggers);
    OperaLV.setAcceptDrops(true);
    OperaLV.viewport()->setAcceptDrops(true);
    // Two filters are needed because Qt delivers an item view's drag and drop events to its
    // viewport, while key presses go to the view itself.
    OperaLV.viewport()->installEventFilter(this);
    OperaLV.installEventFilter(this);
    OperaLV.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&OperaLV, &QWidget::customContextMenuRequested, this, [this] {
        const QPoint at = QCursor::pos();
        PMOpera.Popup(at.x(), at.y());
    });

    MIDelete.SetCaption("Delete");
    MIDeleteAll.SetCaption("Delete all");
    PMOpera.Items().Add(&MIDelete);
    PMOpera.Items().Add(&MIDeleteAll);
    // The items are enabled anew each time the menu opens, by the same conditions under which the
    // delete methods act.
    PMOpera.OnPopup = [this] {
        MIDelete.SetEnabled(OperaLV.currentItem() != nullptr && OperaLV.currentItem()->isSelected());
        MIDeleteAll.SetEnabled(RowCount() > 0);
    };
    MIDelete.OnClick = [this](vcl::TComponent*) { DeleteSelectedRow(); };
    MIDeleteAll.OnClick = [this](vcl::TComponent*) { DeleteAllRows(); };

    CBOpera.OnClick = [this](vcl::TComponent*) {
        CBOperaClick();
        Changed();
    };
    CBRemoveStars.OnClick = [this](vcl::TComponent*) {
        // The question comes before Changed, so the listener sees the box as it stands after a
        // refusal has unticked it.
        CBRemoveStarsClick();
        Changed();
    };
    // No click has happened yet, so the colours are matched to the box's initial state by hand.
    CBOperaClick();
}

void TPreprocExtraOperations::resizeEvent(QResizeEvent* event)
{
    vcl::TGroupBox::resizeEvent(event);
    LabApply.resize(width() - LabApply.x() - 8, LabApply.height());
    OperaLV.resize(width() - OperaLV.x() - 8, OperaLV.height());
}

TPreprocExtraOperations::~TPreprocExtraOperations()
{
    // The tree is a member and is destroyed after this body but before the QObject base, which
    // would otherwise drop the filter. Without the removal, events sent during its destruction
    // could reach an object already partly gone.
    OperaLV.viewport()->removeEventFilter(this);
    OperaLV.removeEventFilter(this);
}

void TPreprocExtraOperations::FillAvailable()
{
    LBOpera.ClearItems();
    for (const TOfferedOperation& offered : OfferedOperations()) {
        auto* item = new QListWidgetItem(QString::fromStdString(offered.Caption));
        // The code travels with the item, so AddSelectedOperations does not depend on the caption
        // or on the position in the list.
        item->setData(Qt::UserRole, offered.Code);
        LBOpera.addItem(item);
    }
}

std::vector<TFilterListRow> TPreprocExtraOperations::Rows() const
{
    std::vector<TFilterListRow> rows;
    rows.reserve(static_cast<size_t>(OperaLV.topLevelItemCount()));
    for (int i = 0; i < OperaLV.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = OperaLV.topLevelItem(i);
        TFilterListRow row;
        row.Caption = item->text(kColumnName).toStdString();
        row.Value = item->text(kColumnValue).toStdString();
        // The timing is read from the flag stored beside the text, so the wording shown can change
        // without harming the rows.
        row.After = item->data(kColumnTiming, Qt::UserRole).toBool();
        row.Code = item->text(kColumnCode).toInt();
        rows.push_back(std::move(row));
    }
    return rows;
}

// Replaces all rows, and an empty vector leaves the tree empty. Changed is not called, so a caller
// that needs the listener told must do it.
void TPreprocExtraOperations::SetRows(const std::vector<TFilterListRow>& rows)
{
    OperaLV.clear();
    for (const TFilterListRow& row : rows)
        AddRow(row);
}

int32_t TPreprocExtraOperations::RowCount() const
{
    return OperaLV.topLevelItemCount();
}

void TPreprocExtraOperations::LoadFromSession(const TPreprocSession& s)
{
    // With the handlers taken off, setting the boxes can neither raise the star removal question
    // nor report a change while a session is loading.
    const auto operaClick = std::exchange(CBOpera.OnClick, nullptr);
    const auto starsClick = std::exchange(CBRemoveStars.OnClick, nullptr);
    CBOpera.SetChecked(s.CBOpera);
    CBRemoveStars.SetChecked(s.CBRemoveStars);
    CBOpera.OnClick = operaClick;
    CBRemoveStars.OnClick = starsClick;
    SetRows(s.OperaLV);
    // The handler was off when the box was set, so the colours are brought up to date here.
    CBOperaClick();
}

void TPreprocExtraOperations::StoreToSession(TPreprocSession& s) const
{
    // The before/after choice is not stored on its own: it only applies to rows about to be added,
    // and each row carries its own flag.
    s.CBOpera = CBOpera.Checked();
    s.CBRemoveStars = CBRemoveStars.Checked();
    s.OperaLV = Rows();
}

void TPreprocExtraOperations::LoadFilterList(const std::string& fileName)
{
    std::vector<TFilterListRow> rows = Rows();
    // The qualifier is required: inside this class the plain name would find the method, which
    // hides the free function of the same name.
    ov::LoadFilterList(rows, fileName);
    SetRows(rows);
}

bool TPreprocExtraOperations::SaveFilterList(const std::string& fileName) const
{
    return ov::SaveFilterList(Rows(), fileName);
}

void TPreprocExtraOperations::AddSelectedOperations()
{
    std::vector<int32_t> codes;
    for (int i = 0; i < LBOpera.count(); ++i)
        if (LBOpera.item(i)->isSelected()) codes.push_back(LBOpera.item(i)->data(Qt::UserRole).toInt());
    std::vector<TFilterListRow> rows = Rows();
    // New rows are expected at the end of the vector, so only those from this index on go into the
    // tree. With 3 rows present and 2 added, before is 3 and rows 3 and 4 are appended; the
    // existing items and the selection stay untouched.
    const size_t before = rows.size();
    if (AddExtraOperations(rows, codes, RBAfter.Checked(), AskParams) == 0) return;
    for (size_t i = before; i < rows.size(); ++i)
        AddRow(rows[i]);
    Changed();
}

void TPreprocExtraOperations::DeleteSelectedRow()
{
    QTreeWidgetItem* current = OperaLV.currentItem();
    if (current == nullptr || !current->isSelected()) return;
    // Deleting a tree item also takes it out of the tree, which then may have another current
    // item. That one is selected, since this method demands a selected current row, and so Delete
    // can be pressed repeatedly.
    delete current;
    if (QTreeWidgetItem* focused = OperaLV.currentItem()) focused->setSelected(true);
    Changed();
}

void TPreprocExtraOperations::DeleteAllRows()
{
    if (RowCount() == 0) return;
    OperaLV.clear();
    Changed();
}

// Shows whether the filters are on through colours and the enabled look; the rows are kept, so
// switching off and on again loses nothing.
void TPreprocExtraOperations::CBOperaClick()
{
    const bool on = CBOpera.Checked();
    for (QWidget* list : {static_cast<QWidget*>(&LBOpera), static_cast<QWidget*>(&OperaLV)}) {
        vcl::SetControlColor(*list, on ? vcl::clWindow : vcl::clBtnFace);
        vcl::SetControlFontColor(*list, on ? vcl::clWindowText : vcl::clGrayText);
    }
    vcl::SetControlsEnabledLook({&LabAvailable, &LabApply, &CBRemoveStars, &RBAfter, &RBBefore}, on);
}

void TPreprocExtraOperations::CBRemoveStarsClick()
{
    // Only ticking the box asks; the test's order lets unticking pass without a question.
    if (!CBRemoveStars.Checked() || RemoveStarsAccepted()) return;
    // The handler is put aside while the tick is taken back, so that undoing it does not count as
    // another click.
    const auto click = std::exchange(CBRemoveStars.OnClick, nullptr);
    CBRemoveStars.SetChecked(false);
    CBRemoveStars.OnClick = click;
}

bool TPreprocExtraOperations::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == OperaLV.viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt's drag enter and drag move events both derive from QDropEvent, so one cast serves
            // the two.
            auto* drag = static_cast<QDropEvent*>(event);
            // Only drags from the list of offered operations are taken; for others false hands the
            // event on to the tree's own handling.
            if (drag->source() != &LBOpera) return false;
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->source() != &LBOpera) return false;
            // The action is a copy because Qt's item views may remove the dragged items from the
            // source after a move, and the offered list must stay whole.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The dropped data and position are ignored: the operations still selected in the
            // source list are added, after the existing rows.
            AddSelectedOperations();
            return true;
        }
        default:
            return false;
        }
    }
    if (watched == &OperaLV && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelectedRow();
        // Returning true stops the key here, so the tree does not handle it as well.
        return true;
    }
    return vcl::TGroupBox::eventFilter(watched, event);
}

void TPreprocExtraOperations::AddRow(const TFilterListRow& row)
{
    // Constructing the item with the tree as parent appends it as the last top-level row and gives
    // the tree its ownership.
    auto* item = new QTreeWidgetItem(&OperaLV);
    item->setText(kColumnName, QString::fromStdString(row.Caption));
    item->setText(kColumnValue, QString::fromStdString(row.Value));
    item->setText(kColumnTiming, QString::fromStdString(row.TimingText()));
    // Rows reads this flag, not the text shown in the same column.
    item->setData(kColumnTiming, Qt::UserRole, row.After);
    item->setText(kColumnCode, QString::number(row.Code));
}

void TPreprocExtraOperations::Changed()
{
    if (OnChange) OnChange();
}

} // namespace ov
