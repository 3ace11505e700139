/*
 * Edits the macro slots in place while the dialog is open, so the way back is a snapshot: Execute
 * takes it before showing, and FormClose restores it unless OK has set ok_. The list boxes are
 * only a text view, in which a line's index is also the index of its step. Handlers therefore
 * change the slot first and then rebuild or update the list. Slots count from 1, while pages and
 * the Edits and Lists arrays count from 0. Names wait in the edits and reach the options when the
 * form closes after OK.
 */
#include "dialogs/fDeMacro.h"

#include "app/HelpTopics.h"
#include "base/history/THistoryList.h"
#include "base/options/TOVOptions.h"
#include "dialogs/HistoryView.h"
#include "ui/IMainForm.h"
#include "ui/Translate.h"
#include "ui/TranslatedText.h"
#include "vcl/FormFactory.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/SystemColors.h"
#include "vcl/UiServices.h"

#include <QDropEvent>
#include <QEvent>
#include <QMouseEvent>

#include <functional>

namespace ov {

namespace {

constexpr int32_t kDefMacroHelp = 706;
constexpr const char* kMacroFileFilter = "Macro files, *.mac|*.mac|All files, *.*|*.*";

vcl::TFileDialogParams MacroDialogParams()
{
    vcl::TFileDialogParams params;
    params.Filter = kMacroFileFilter;
    params.DefaultExt = "mac";
    params.InitialDir = GlobalOptions.MacroDir();
    return params;
}

// Slot must be from 1 to 8, as it indexes the table unchecked; kMacroSlotCount must therefore not
// exceed the eight names. The pointer leads into GlobalOptions itself, so a write through it
// changes the option.
std::string* MacroNameField(int32_t slot)
{
    TFilterOptions& f = GlobalOptions.Filters;
    std::string* fields[] = {&f.Macro1, &f.Macro2, &f.Macro3, &f.Macro4,
                             &f.Macro5, &f.Macro6, &f.Macro7, &f.Macro8};
    return fields[slot - 1];
}

} // namespace

TFormDefMacro::TFormDefMacro(QWidget* parent) : vcl::TForm(parent)
{
    setWindowTitle(TranslatedText("Define Macro"));
    resize(640, 420);
    PageMacro.setGeometry(8, 8, 400, 370);
    for (int32_t n = 1; n <= kMacroSlotCount; ++n) {
        // The page starts without a parent and addTab takes it over. The label, edit and list are
        // its children and are deleted with it.
        auto* page = new QWidget;
        auto* label = new vcl::TLabel(page);
        label->setText(TranslatedText("Name"));
        label->setGeometry(8, 10, 60, 20);
        auto* edit = new vcl::TEdit(page);
        edit->setGeometry(70, 8, 310, 22);
        edit->setText(QStringLiteral("Macro %1").arg(n));
        auto* list = new vcl::TListBox(page);
        list->setGeometry(8, 38, 372, 290);
        list->SetMultiSelect(true);
        list->SetStyle(vcl::lbOwnerDrawFixed);
        list->SetItemHeight(18);
        list->OnDrawItem = [this, list](vcl::TComponent*, int32_t index, const TRect& rect,
                                        vcl::TOwnerDrawState state) { DrawLine(*list, index, rect, state); };
        list->setDragEnabled(true);
        list->setAcceptDrops(true);
        // Qt delivers mouse and drag events of a list to its viewport, so the filter has to sit
        // there and not on the list.
        list->viewport()->installEventFilter(this);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(list, &QWidget::customContextMenuRequested, list, [this, list](const QPoint& at) {
            // The enabled states are worked out just before the menu opens. The position of the
            // request is in viewport coordinates, hence the mapping through the viewport.
            PrepareMenu();
            const QPoint global = list->viewport()->mapToGlobal(at);
            PMenu.Popup(global.x(), global.y());
        });
        Edits[static_cast<size_t>(n - 1)] = edit;
        Lists[static_cast<size_t>(n - 1)] = list;
        PageMacro.addTab(page, QStringLiteral("   %1").arg(n));
    }
    LabFilter.setText(TranslatedText("Filter"));
    LabFilter.setGeometry(420, 12, 60, 20);
    EdFilter.setGeometry(470, 10, 160, 22);
    EdFilter.OnChange = [this](vcl::TComponent*) { FillFilters(); };
    LBFilters.setGeometry(420, 40, 210, 338);
    LBFilters.setDragEnabled(true);
    QObject::connect(&LBFilters, &QListWidget::itemDoubleClicked, &LBFilters,
                     [this](QListWidgetItem*) { LBFiltersDblClick(); });

    // Cancel has no action of its own because its ModalResult closes the dialog.
    const struct
    {
        vcl::TButton* button;
        const char* caption;
        int32_t x;
        std::function<void()> action;
    } buttons[] = {
        {&ButHistory, "Processing history", 8, [this] { ButHistoryClick(); }},
        {&ButReset, "Reset", 220, [this] { ButResetClick(); }},
        {&ButOk, "OK", 380, [this] { ButOkClick(); }},
        {&ButCa, "Cancel", 465, nullptr},
        {&ButHelp, "Help", 550, [] { ShowHelpContext(kDefMacroHelp); }},
    };
    for (const auto& b : buttons) {
        b.button->setText(TranslatedText(b.caption));
        b.button->setGeometry(b.x, 386, b.button == &ButHistory ? 200 : 80, 26);
        // The action is copied into the handler, since the table ends with the constructor. An
        // empty action is left out because calling an empty std::function throws.
        if (b.action) b.button->OnClick = [action = b.action](vcl::TComponent*) { action(); };
    }
    ButCa.Cancel = true;
    ButCa.ModalResult = vcl::mrCancel;
    ButOk.SetDefault(true);
    HelpContext = kDefMacroHelp;
    KeyPreview = true;

    const struct
    {
        vcl::TMenuItem* item;
        QString caption;
        std::function<void()> action;
    } menu[] = {
        {&Delete1, TranslatedText("Delete"), [this] { DeleteClick(); }},
        {&DeleteAll1, TranslatedText("Delete all") + QStringLiteral("    "), [this] { ButResetClick(); }},
        {&Edit1, TranslatedText("Edit"), [this] { EditClick(); }},
        {&Disable1, TranslatedText("Disable"), [this] { DisableClick(); }},
        {&Copy1, TranslatedText("Copy"), [this] { CopyClick(false); }},
        {&CopyAll1, TranslatedText("Copy all"), [this] { CopyClick(true); }},
        {&Paste1, TranslatedText("Paste"), [this] { PasteClick(); }},
        {&Open1, TranslatedText("Open"), [this] { OpenClick(); }},
        {&Save1, TranslatedText("Save"), [this] { SaveClick(); }},
    };
    for (const auto& m : menu) {
        m.item->SetCaption(m.caption);
        m.item->OnClick = [action = m.action](vcl::TComponent*) { action(); };
        PMenu.Items().Add(m.item);
    }
    FillFilters();
}

bool TFormDefMacro::Execute(TAstroDocument* document)
{
    document_ = document;
    // The snapshot must exist before the form is shown, as edits go straight into the slots.
    // Resetting ok_ keeps an earlier OK from counting for this run.
    snapshot_ = std::make_unique<TMacroSnapshot>();
    ok_ = false;
    ShowModal();
    return ok_;
}

void TFormDefMacro::FormShow()
{
    // The stored page counts from 1 and the page index from 0. A stored 0 is clamped to 1 and
    // opens index 0.
    PageMacro.SetActivePageIndex(std::clamp(MacroDefinerLastPage(), 1, kMacroSlotCount) - 1);
    for (int32_t n = 1; n <= kMacroSlotCount; ++n) {
        // A default name is only a hint: OK asks for a name of its own, so
        // it is not offered as one.
        vcl::TEdit& edit = *Edits[static_cast<size_t>(n - 1)];
        const std::string name = GlobalOptions.Filters.GetMacro(n);
        edit.setPlaceholderText(QString::fromStdString(DefaultMacroName(n)));
        edit.setText(IsDefaultMacroName(name, n) ? QString() : QString::fromStdString(name));
        FillList(n);
    }
    const THistoryList* history = MacroSourceHistory().get();
    // A missing history and one without filters are treated alike: the button is hidden.
    const bool withHistory = history != nullptr && history->FilterCount() > 0;
    ButHistory.setVisible(withHistory);
    if (withHistory) ButHistory.setText(QString::fromStdString(MacroHistoryCaption(*history)));
}

void TFormDefMacro::FormClose(vcl::TCloseAction&)
{
    // Stored ahead of the early return, so the page is remembered after Cancel too.
    MacroDefinerLastPage() = CurrentSlot();
    if (!ok_) {
        // The slots as they were at show, also when the macro file does not
        // exist yet or could not be written.
        if (snapshot_) snapshot_->Restore();
        return;
    }
    for (int32_t n = 1; n <= kMacroSlotCount; ++n) {
        vcl::TEdit& edit = *Edits[static_cast<size_t>(n - 1)];
        // An empty slot goes back to its default name, whatever was typed. The edit is changed
        // first because the next statement reads the name from it.
        if (IsMacroSlotEmpty(n)) edit.setText(QString::fromStdString(DefaultMacroName(n)));
        *MacroNameField(n) = edit.text().toStdString();
    }
    // The menu is refreshed after the loop so that it can show the new names; without a main form
    // there is nothing to refresh.
    if (IMainForm* main = ApplicationMainForm()) main->UpdateMacroMenu();
}

void TFormDefMacro::FormKeyDown(int32_t& key, vcl::TShiftState)
{
    // KeyPreview brings Delete here first. Without the focus test it would remove macro lines
    // while the user is correcting text in the name edit.
    if (key != vcl::VK_DELETE || !CurrentList().hasFocus()) return;
    key = 0;
    DeleteClick();
}

void TFormDefMacro::FillFilters()
{
    LBFilters.ClearItems();
    for (int32_t code : MacroOperationCodes(EdFilter.text().toStdString())) {
        LBFilters.AddItem(QString::fromStdString(MacroOperationName(code)));
        // The new item is the last one. Its code is stored with it because row numbers shift with
        // the filter text and do not identify an operation.
        LBFilters.item(LBFilters.ItemCount() - 1)->setData(Qt::UserRole, code);
    }
}

void TFormDefMacro::FillList(int32_t slot)
{
    vcl::TListBox& list = *Lists[static_cast<size_t>(slot - 1)];
    list.ClearItems();
    TMacroSlot* macro = MacroSlots(slot);
    // A slot without a macro leaves the list empty.
    if (macro == nullptr) return;
    for (size_t i = 0; i < macro->Count(); ++i)
        list.AddItem(QString::fromStdString(MacroLineText(macro->Step(i))));
}

void TFormDefMacro::DrawLine(vcl::TListBox& list, int32_t index, const TRect& rect,
                             vcl::TOwnerDrawState state)
{
    vcl::TCanvas& canvas = list.Canvas();
    const QString text = list.Item(index);
    // A line holds a name and a value separated by a bar, or just a name. In a rectangle from 0 to
    // 372, "Blur|3" draws "Blur" at x 2 and "3" at x 184.
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    const bool selected = (state & vcl::odSelected) != 0;
    canvas.Brush.Color = vcl::SysColor(selected ? vcl::clHighlight : vcl::clWindow);
    canvas.FillRect(rect);
    canvas.Font.Color = selected ? vcl::clHighlightText : vcl::clWindowText;
    canvas.TextOut(rect.Left + 2, rect.Top + 1, bar < 0 ? text : text.left(bar));
    if (bar < 0) return;
    const QString value = text.mid(bar + 1);
    // An opening "<" marks the value of a disabled step. It is greyed only when not selected, so
    // that it stays readable on the highlight colour.
    const bool disabled = value.startsWith(QLatin1Char('<'));
    if (disabled && !selected) canvas.Font.Color = 0x747474;
    canvas.TextOut((rect.Left + rect.Right - 4) / 2, rect.Top + 1, value);
}

// Returns the indexes in ascending order, and an empty list when nothing is selected.
std::vector<int32_t> TFormDefMacro::SelectedLines() const
{
    std::vector<int32_t> lines;
    const vcl::TListBox& list = CurrentList();
    for (int32_t i = 0; i < list.ItemCount(); ++i)
        if (list.Selected(i)) lines.push_back(i);
    return lines;
}

void TFormDefMacro::DropOnList(QWidget* source, int32_t y)
{
    vcl::TListBox& list = CurrentList();
    TMacroSlot& macro = CurrentMacro();
    // A drag from the list onto itself moves a line, and y picks the target. One from LBFilters
    // adds an operation and ignores y.
    if (source == &list) {
        const int32_t from = list.ItemIndex();
        if (from < 0) return;
        const int32_t at = MoveMacroLine(macro, from, list.ItemAtPos({8, y}, true));
        FillList(CurrentSlot());
        // FillList has cleared the selection, so the moved line is selected again at the position
        // MoveMacroLine returned.
        list.SetItemIndex(at);
        list.SetSelected(at, true);
        return;
    }
    if (source == &LBFilters && LBFilters.ItemIndex() >= 0) {
        // The code comes from the item's data, as its row depends on the current filter.
        const int32_t code = LBFilters.item(LBFilters.ItemIndex())->data(Qt::UserRole).toInt();
        if (DropMacroOperation(macro, code, document_)) FillList(CurrentSlot());
    }
}

void TFormDefMacro::LBFiltersDblClick()
{
    // A double click takes the path of a drop from LBFilters, where y is not used, so -1 is just a
    // filler.
    DropOnList(&LBFilters, -1);
}

void TFormDefMacro::ButHistoryClick()
{
    const THistoryList* history = MacroSourceHistory().get();
    if (history == nullptr) return;
    MacroFromHistory(CurrentMacro(), *history);
    FillList(CurrentSlot());
}

void TFormDefMacro::ButResetClick()
{
    CurrentMacro().Clear();
    // Slot and list are emptied together, which keeps them matched without FillList.
    CurrentList().ClearItems();
    MacrosChanged = true;
}

void TFormDefMacro::ButOkClick()
{
    const int32_t slot = CurrentSlot();
    vcl::TEdit& edit = *Edits[static_cast<size_t>(slot - 1)];
    // Only the name of the current slot is checked. On refusal no modal result is set, so the
    // dialog stays open with the focus in the name edit.
    if (!MacroNameAcceptable(CurrentMacro().Empty(), edit.text().toStdString(), slot)) {
        edit.setFocus();
        vcl::ShowInfoBox(Translate("Macro"), Translate("Please choose a name for the Macro."));
        return;
    }
    // FormClose reads ok_ to choose between keeping the edits and restoring the snapshot, so it
    // has to be set before the modal result ends the dialog.
    ok_ = true;
    SaveMacros();
    SetModalResult(vcl::mrOk);
}

void TFormDefMacro::DeleteClick()
{
    vcl::TListBox& list = CurrentList();
    const int32_t former = list.ItemIndex();
    DeleteMacroLines(CurrentMacro(), SelectedLines());
    FillList(CurrentSlot());
    if (list.ItemCount() == 0) return;
    const int32_t at = former >= 0 && former < list.ItemCount() ? former : list.ItemCount() - 1;
    list.SetItemIndex(at);
    list.SetSelected(at, true);
}

void TFormDefMacro::EditClick()
{
    vcl::TListBox& list = CurrentList();
    const int32_t index = list.ItemIndex();
    // A false result means no change was made, so the list and its selection are left alone.
    if (!EditMacroLine(CurrentMacro(), index, document_)) return;
    FillList(CurrentSlot());
    list.SetItemIndex(index);
    list.SetSelected(index, true);
}

void TFormDefMacro::DisableClick()
{
    vcl::TListBox& list = CurrentList();
    const int32_t index = list.ItemIndex();
    // ItemIndex is -1 without a current line, and Step needs an index below Count.
    if (index < 0 || index >= static_cast<int32_t>(CurrentMacro().Count())) return;
    TIPFilter& step = CurrentMacro().Step(static_cast<size_t>(index));
    step.Disabled = !step.Disabled;
    MacrosChanged = true;
    // Only this line's text changes, so it is replaced in place and the list need not be rebuilt.
    list.SetItem(index, QString::fromStdString(MacroLineText(step)));
}

void TFormDefMacro::CopyClick(bool all)
{
    vcl::TListBox& list = CurrentList();
    std::vector<int32_t> lines = SelectedLines();
    // Copy all replaces the selection with every index from 0 to the last.
    if (all) {
        lines.clear();
        for (int32_t i = 0; i < list.ItemCount(); ++i)
            lines.push_back(i);
    }
    if (lines.empty()) return;
    // Made at the first real copy; until then its absence keeps Paste disabled in PrepareMenu. It
    // belongs to the form and not to a slot, so lines can be copied from one page to another.
    if (!clipboard_) clipboard_ = std::make_unique<TMacroClipboard>();
    CopyMacroLines(CurrentMacro(), list.ItemCount(), lines, *clipboard_);
}

void TFormDefMacro::PasteClick()
{
    if (!clipboard_) return;
    vcl::TListBox& list = CurrentList();
    // A list can have a current line without a selection. The current line counts only when
    // something is selected; otherwise -1 says that no line was chosen.
    const int32_t before = list.SelCount() > 0 ? list.ItemIndex() : -1;
    const int32_t last = PasteMacroLines(CurrentMacro(), before, *clipboard_);
    FillList(CurrentSlot());
    // A negative result gives no pasted line to select.
    if (last < 0) return;
    list.SetItemIndex(last);
    list.SetSelected(last, true);
}

void TFormDefMacro::OpenClick()
{
    vcl::TFileDialogParams params = MacroDialogParams();
    if (!vcl::UiServices().OpenFileDialog(params)) return;
    ImportMacro(CurrentSlot(), params.FileName);
    // The name from the file goes only into the edit here; the option follows in FormClose after
    // OK.
    Edits[static_cast<size_t>(CurrentSlot() - 1)]->setText(
        QString::fromStdString(MacroNameFromFile(params.FileName)));
    MacrosChanged = true;
    FillList(CurrentSlot());
}

void TFormDefMacro::SaveClick()
{
    vcl::TFileDialogParams params = MacroDialogParams();
    params.OverwritePrompt = true;
    if (!vcl::UiServices().SaveFileDialog(params)) return;
    // The slot is exported as edited so far, without waiting for OK.
    ExportMacro(CurrentSlot(), params.FileName);
}

void TFormDefMacro::PrepareMenu()
{
    const vcl::TListBox& list = CurrentList();
    const bool lines = list.ItemCount() > 0;
    const bool selection = lines && list.SelCount() > 0;
    // A single line that is current counts as chosen even when it is not selected, because Edit
    // and Disable act on ItemIndex and not on the selection.
    const bool editable = selection || (list.ItemCount() == 1 && list.ItemIndex() == 0);
    Paste1.SetEnabled(clipboard_ != nullptr);
    CopyAll1.SetEnabled(lines);
    Save1.SetEnabled(lines);
    DeleteAll1.SetEnabled(lines);
    Copy1.SetEnabled(selection);
    Delete1.SetEnabled(selection);
    Edit1.SetEnabled(editable);
    Disable1.SetEnabled(editable);
    const int32_t index = list.ItemIndex();
    // The range is tested before Step is called, so an empty list or one without a current line
    // just shows no check mark.
    Disable1.SetChecked(index >= 0 && index < static_cast<int32_t>(CurrentMacro().Count()) &&
                        CurrentMacro().Step(static_cast<size_t>(index)).Disabled);
}

bool TFormDefMacro::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed before the first page is added, so events can arrive while there is
    // no current list to compare with.
    if (PageMacro.ActivePageIndex() < 0) return vcl::TForm::eventFilter(watched, event);
    vcl::TListBox& list = CurrentList();
    if (watched != list.viewport()) return vcl::TForm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        // Returning true keeps the list's own drag handling from running as well.
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        QObject* source = drop->source();
        DropOnList(source == &list ? static_cast<QWidget*>(&list) : static_cast<QWidget*>(&LBFilters),
                   drop->position().toPoint().y());
        // After a move, Qt's item views remove the dragged rows from the source. Reporting
        // IgnoreAction prevents that, since DropOnList has already updated the slot and the list.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
    }
    case QEvent::MouseButtonPress: {
        // Only the first slot's list drops its selection on a click below
        // its lines.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (&list == Lists[0] && mouse->button() == Qt::LeftButton &&
            list.ItemAtPos({8, mouse->position().toPoint().y()}, true) < 0)
            list.clearSelection();
        // The press goes on to the list, which still handles the click itself.
        return false;
    }
    default:
        return false;
    }
}

void InstallFormDefMacro()
{
    vcl::TFormFactory<IFormDefMacro>::Install([]() -> std::unique_ptr<IFormDefMacro> {
        // The result converts to a pointer to IFormDefMacro and is deleted through it, so that
        // interface needs a virtual destructor.
        return std::unique_ptr<TFormDefMacro>(vcl::CreateForm<TFormDefMacro>());
    });
}

} // namespace ov
