/*
 * Lets the user choose and order the open images to blink, by moving them between a list of
 * available images and a list of selected ones. The item vectors in Lists are the real state; the
 * list boxes are rebuilt from them by ShowLists, and ReadSelection copies the user's row selection
 * back before items are moved by a drag. RunBlinkImageSelection creates the dialog, fills it,
 * shows it and remembers the accepted choice for the Previous button. Mouse and key events of both
 * boxes come through eventFilter, which turns them into drops, moves and focus changes.
 */
#include "tools/fSelectMulti.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "tools/IFormBlinkFull.h"
#include "ui/IMainForm.h"
#include "ui/ListPainters.h"
#include "ui/Translate.h"
#include "vcl/EOrvetica.h"
#include "vcl/KeyCodes.h"
#include "vcl/QtInput.h"
#include "vcl/UiServices.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <memory>

namespace ov {

namespace {

QString QSel(const std::string& text)
{
    return QString::fromStdString(text);
}

// The open documents by serial, oldest first.
std::vector<TAstroDocument*> OpenDocumentsOldestFirst()
{
    std::vector<TAstroDocument*> documents;
    if (OVMasterImages == nullptr) return documents;
    const int32_t n = OVMasterImages->Count();
    try {
        // Indexes start at 1 here, and an index without a document is skipped.
        for (int32_t i = 1; i <= n; ++i)
            if (TAstroDocument* d = OVMasterImages->FindByIndex(i)) documents.push_back(d);
    } catch (const EOrvetica&) {
        // The windows changed under the walk: what was found stands.
    }
    return documents;
}

bool PreviousStillOpen(const TBlinkSelectMemory& memory)
{
    if (!memory.HasPrevious || OVMasterImages == nullptr) return false;
    std::vector<TAstroDocument*> documents;
    for (const auto& [document, serial] : memory.PreviousSelection)
        documents.push_back(document);
    // This test must come before the serials are read, because a remembered pointer may belong to
    // a document closed since then.
    if (!OVMasterImages->ContainsAll(documents)) return false;
    // A new document can be created at the address of a closed one. The pointer alone would then
    // match, but the serial differs.
    return std::all_of(memory.PreviousSelection.begin(), memory.PreviousSelection.end(),
                       [](const auto& entry) { return entry.first->Serial == entry.second; });
}

} // namespace

TBlinkSelectMemory& BlinkSelectMemory()
{
    // Outlives the dialog, which is created anew for each selection, so the last choice and sort
    // kind last for the program's run.
    static TBlinkSelectMemory memory;
    return memory;
}

TFormMultiSelect::TFormMultiSelect() : vcl::TForm(dynamic_cast<QWidget*>(ApplicationMainForm()))
{
    resize(438, 289);
    Label2.setGeometry(8, 4, 180, 18);
    LBAva.setGeometry(8, 24, 190, 220);
    LabSelected.setGeometry(240, 4, 180, 18);
    LBSel.setGeometry(240, 24, 190, 220);
    ButSortAva.setGeometry(176, 0, 22, 22);
    ButSortSel.setGeometry(408, 0, 22, 22);
    ButAll.setGeometry(204, 80, 30, 26);
    ButPrevious.setGeometry(8, 254, 100, 26);
    ButOk.setGeometry(250, 254, 85, 26);
    ButCa.setGeometry(345, 254, 85, 26);
    for (vcl::TListBox* list : {&LBAva, &LBSel}) {
        list->SetMultiSelect(true);
        list->SetStyle(vcl::lbOwnerDrawFixed);
        // Both filters are needed: mouse events arrive at the viewport, key presses at the list
        // itself.
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
        list->OnDrawItem = [list](vcl::TComponent*, int32_t i, const TRect& r, vcl::TOwnerDrawState s) {
            DrawListItem(*list, i, r, s, vcl::clWindowText, 0);
        };
        QObject::connect(list, &QListWidget::itemClicked, [this, list] { ListClick(*list); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, [this, list] { ListDblClick(*list); });
    }
    ButOk.ModalResult = vcl::mrOk;
    ButCa.ModalResult = vcl::mrCancel;
    ButCa.Cancel = true;
    ButAll.OnClick = [this](vcl::TComponent*) { ButAllClick(); };
    ButPrevious.OnClick = [this](vcl::TComponent*) { ButPreviousClick(); };
    ButSortAva.OnClick = [this](vcl::TComponent*) { SortClick(LBAva); };
    ButSortSel.OnClick = [this](vcl::TComponent*) { SortClick(LBSel); };
    // Notes when the menu closed and for which list, so that SortClick can tell a click that
    // closed the menu from a new one.
    PMSort.OnClose = [this] { sortClosed_.Start(SortTarget); };
    struct TSortItem
    {
        vcl::TMenuItem* Item;
        const char* Word;
        const char* Sign;
        TBlinkSort Kind;
    };
    for (const TSortItem s : {TSortItem{&NameP1, "Name", " +", TBlinkSort::NameUp},
                              TSortItem{&NameM1, "Name", " -", TBlinkSort::NameDown},
                              TSortItem{&DateP1, "Date", " +", TBlinkSort::DateUp},
                              TSortItem{&DateM1, "Date", " -", TBlinkSort::DateDown}}) {
        s.Item->Tag = static_cast<int32_t>(s.Kind);
        s.Item->SetCaption(QSel(Translate(s.Word) + s.Sign));
        // The handler keeps its own copy, since s is gone after this pass of the loop.
        const TBlinkSort kind = s.Kind;
        s.Item->OnClick = [this, kind](vcl::TComponent*) { Sort(kind); };
        PMSort.Items().Add(s.Item);
    }
}

void TFormMultiSelect::FormCreate()
{
    SetText(QSel(Translate("Blink")));
    Label2.SetText(QSel(Translate("Available")));
    ButAll.SetText(QSel(Translate("All")));
    ButPrevious.SetText(QSel(Translate("Previous")));
    ButOk.SetText(QSel(Translate("OK")));
    ButCa.SetText(QSel(Translate("Cancel")));
    Highlighted = nullptr;
    PreviousLoaded = false;
    const int32_t ppi = vcl::UiServices().PixelsPerInch();
    // Row heights grow only above 110 pixels per inch. At 144, a height of 17 becomes 144 * 16 /
    // 96 = 24.
    if (ppi > 110)
        for (vcl::TListBox* list : {&LBAva, &LBSel})
            list->SetItemHeight(ppi * (list->ItemHeight() - 1) / 96);
    ShowLists();
    PrepareLook();
}

std::vector<TBlinkListItem>& TFormMultiSelect::ItemsOf(vcl::TListBox& list)
{
    return &list == &LBSel ? Lists.Selection : Lists.Available;
}

// Has to run after the form is created and before it is shown. Without an active document the
// lists stay as they are.
void TFormMultiSelect::FillLists()
{
    TAstroDocument* active = ActiveDocument();
    if (active == nullptr) return;
    // ListClick compares the other images with this size and adds theirs to the caption when it
    // differs.
    ReferenceWidth = active->Width();
    ReferenceHeight = active->Height();
    std::vector<TBlinkListItem> others;
    for (TAstroDocument* d : OpenDocumentsOldestFirst())
        if (d != active) others.push_back(BlinkListItemOf(*d));
    Lists.Fill(BlinkListItemOf(*active), others);
    ShowLists();
}

// Throws away all rows and builds them again in the order of the items, so row i is always item i.
// Selection made in the boxes since the last ReadSelection is lost here.
void TFormMultiSelect::ShowLists()
{
    for (vcl::TListBox* list : {&LBAva, &LBSel}) {
        const std::vector<TBlinkListItem>& items = ItemsOf(*list);
        list->BeginUpdate();
        list->ClearItems();
        for (const TBlinkListItem& item : items)
            list->AddItem(QSel(item.Document != nullptr ? item.Document->GetDisplayName() : item.FileName));
        for (size_t i = 0; i < items.size(); ++i)
            list->SetSelected(static_cast<int32_t>(i), items[i].Selected);
        list->EndUpdate();
    }
    LabSelected.SetText(QSel(Lists.CountText()));
    ButOk.setEnabled(Lists.OkEnabled());
}

// Relies on the rows still matching the items, so it must run before the vectors are changed.
void TFormMultiSelect::ReadSelection(vcl::TListBox& list)
{
    std::vector<TBlinkListItem>& items = ItemsOf(list);
    for (size_t i = 0; i < items.size(); ++i)
        items[i].Selected = list.Selected(static_cast<int32_t>(i));
}

void TFormMultiSelect::Unhighlight()
{
    // The document may have been closed since it was highlighted, so it is looked up before it is
    // touched.
    if (Highlighted != nullptr && OVMasterImages != nullptr && OVMasterImages->Contains(Highlighted))
        Highlighted->SetSelectedState(false);
    Highlighted = nullptr;
}

void TFormMultiSelect::ListClick(vcl::TListBox& list)
{
    // Comes before the early returns, so at most one document is highlighted and a click on no
    // valid row leaves none.
    Unhighlight();
    const int32_t i = list.ItemIndex();
    std::vector<TBlinkListItem>& items = ItemsOf(list);
    if (i < 0 || i >= static_cast<int32_t>(items.size())) return;
    TAstroDocument* d = items[static_cast<size_t>(i)].Document;
    if (d == nullptr) return;
    d->BringToFront();
    d->SetSelectedState(true);
    Highlighted = d;
    std::string caption = d->GetDisplayName();
    // For an image of 800 x 600 among others of a different size, the caption reads "name  [800 x
    // 600]".
    if (d->Width() != ReferenceWidth || d->Height() != ReferenceHeight)
        caption += "  [" + std::to_string(d->Width()) + " x " + std::to_string(d->Height()) + "]";
    SetText(QSel(caption));
}

void TFormMultiSelect::ListDblClick(vcl::TListBox& list)
{
    const int32_t i = list.ItemIndex();
    if (i < 0) return;
    TBlinkSelectionLists::SelectSeries(ItemsOf(list), i);
    // The rebuild loses the current row, so it is set again, and the selection is then read back
    // to keep the items equal to what the box shows.
    ShowLists();
    list.SetItemIndex(i);
    ReadSelection(list);
}

void TFormMultiSelect::DropOn(vcl::TListBox& target, vcl::TListBox& source, int32_t sourceRow, int32_t y)
{
    // Both boxes are read first, because the moves below work on the Selected flags of the items
    // and not on the rows.
    ReadSelection(LBAva);
    ReadSelection(LBSel);
    // A drop within the selected list changes the order by one row; a drop from the other list
    // moves all its selected rows. A drop of the available list on itself does nothing.
    if (&target == &LBSel && &source == &LBSel) {
        const int32_t to = LBSel.ItemAtPos({8, y}, true);
        Lists.Reorder(sourceRow, to);
    } else if (&target == &LBSel) {
        TBlinkSelectionLists::MoveSelected(Lists.Available, Lists.Selection);
    } else if (&target == &LBAva && &source == &LBSel) {
        TBlinkSelectionLists::MoveSelected(Lists.Selection, Lists.Available);
    }
    ShowLists();
}

// True tells eventFilter to swallow the key. Delete and Return move the current row alone, however
// many rows are selected.
bool TFormMultiSelect::ListKey(vcl::TListBox& list, int32_t key)
{
    if (&list == &LBSel) {
        if (key == vcl::VK_DELETE) {
            TBlinkSelectionLists::MoveItem(Lists.Selection, LBSel.ItemIndex(), Lists.Available);
            ShowLists();
            return true;
        }
        if (key == vcl::VK_RIGHT) {
            LBSel.clearSelection();
            LBAva.setFocus();
            return true;
        }
        return key == vcl::VK_LEFT;
    }
    if (key == vcl::VK_RETURN) {
        TBlinkSelectionLists::MoveItem(Lists.Available, LBAva.ItemIndex(), Lists.Selection);
        ShowLists();
        return true;
    }
    if (key == vcl::VK_LEFT) {
        LBAva.clearSelection();
        LBSel.setFocus();
        return true;
    }
    return key == vcl::VK_RIGHT;
}

void TFormMultiSelect::ButAllClick()
{
    // ButPreviousClick empties the available list, so All would find nothing there. The lists are
    // filled again from the open documents first.
    if (PreviousLoaded) {
        PreviousLoaded = false;
        FillLists();
    }
    for (TBlinkListItem& item : Lists.Available)
        item.Selected = true;
    TBlinkSelectionLists::MoveSelected(Lists.Available, Lists.Selection);
    ShowLists();
}

void TFormMultiSelect::ButPreviousClick()
{
    const TBlinkSelectMemory& memory = BlinkSelectMemory();
    // A blink needs two images, so a shorter memory is not loaded.
    if (memory.PreviousSelection.size() <= 1) return;
    Lists.Available.clear();
    Lists.Selection.clear();
    // The remembered pointers are used without a test here; RunBlinkImageSelection shows the
    // button only after checking that they are all still open.
    for (const auto& [document, serial] : memory.PreviousSelection)
        Lists.Selection.push_back(BlinkListItemOf(*document));
    ShowLists();
    PreviousLoaded = true;
}

void TFormMultiSelect::SortClick(vcl::TListBox& target)
{
    // A click on the button while the menu is open closes the menu first; without this test the
    // same click would open it again.
    if (sortClosed_.IsQuickRepeat(&target)) return;
    // Sort and the menu's OnClose both read this, so it has to be set before the popup.
    SortTarget = &target;
    if (target.ItemCount() == 0) return;
    TSMyButton& button = &target == &LBAva ? ButSortAva : ButSortSel;
    const QPoint at = button.mapToGlobal(QPoint(0, button.height()));
    PMSort.Popup(at.x(), at.y());
}

void TFormMultiSelect::Sort(TBlinkSort kind)
{
    BlinkSelectMemory().SortKind = static_cast<int32_t>(kind);
    if (SortTarget == nullptr) return;
    TBlinkSelectionLists::Sort(ItemsOf(*SortTarget), kind);
    ShowLists();
}

// The order of the selected list is the order of the result, so dragging and sorting decide it.
std::vector<TAstroDocument*> TFormMultiSelect::Chosen() const
{
    std::vector<TAstroDocument*> chosen;
    for (const TBlinkListItem& item : Lists.Selection)
        chosen.push_back(item.Document);
    return chosen;
}

TFormMultiSelect::~TFormMultiSelect()
{
    // The lists go one after the other, and the filter looks at both: it must
    // not see the events of the first one's teardown.
    for (vcl::TListBox* list : {&LBAva, &LBSel}) {
        list->viewport()->removeEventFilter(this);
        list->removeEventFilter(this);
    }
}

void TFormMultiSelect::FormClose(vcl::TCloseAction&)
{
    Unhighlight();
}

bool TFormMultiSelect::eventFilter(QObject* watched, QEvent* event)
{
    for (vcl::TListBox* list : {&LBAva, &LBSel}) {
        if (watched == list && event->type() == QEvent::KeyPress) {
            const int32_t key = vcl::VirtualKeyOf(*static_cast<QKeyEvent*>(event));
            if (ListKey(*list, key)) return true;
        }
        if (watched != list->viewport()) continue;
        auto* mouse = dynamic_cast<QMouseEvent*>(event);
        if (mouse == nullptr) continue;
        const QPoint p = mouse->position().toPoint();
        if (event->type() == QEvent::MouseButtonPress) {
            if (mouse->button() == Qt::RightButton) {
                // The right button selects the row under the pointer without starting a drag, and
                // the items are updated at once.
                list->ClickSelect(p.x(), p.y());
                ReadSelection(*list);
                return true;
            }
            if (mouse->button() == Qt::LeftButton) {
                (list == &LBSel ? LBAva : LBSel).clearSelection();
                // Only notes where a drag may begin. The event is not swallowed, so the box still
                // does its normal selection.
                dragSource_ = list;
                dragRow_ = list->ItemAtPos({8, p.y()}, true);
            }
        } else if (event->type() == QEvent::MouseButtonRelease && dragSource_ != nullptr) {
            vcl::TListBox* source = dragSource_;
            // Cleared before the drop is handled, so one press leads to one drop at most.
            dragSource_ = nullptr;
            // Qt sends the release to the widget where the button was pressed, so the real target
            // has to be found from the screen position.
            QWidget* under = QApplication::widgetAt(mouse->globalPosition().toPoint());
            for (vcl::TListBox* target : {&LBAva, &LBSel}) {
                if (under != target->viewport() || (target == source && target == &LBAva)) continue;
                // Press and release on the same row are a plain click. Pressed on row 3 and
                // released on row 5, it goes on to DropOn with source row 3.
                if (target == source &&
                    target->ItemAtPos(
                        {8, target->viewport()->mapFromGlobal(mouse->globalPosition().toPoint()).y()},
                        true) == dragRow_)
                    continue;
                DropOn(*target, *source, dragRow_,
                       target->viewport()->mapFromGlobal(mouse->globalPosition().toPoint()).y());
            }
        }
    }
    return vcl::TForm::eventFilter(watched, event);
}

std::vector<TAstroDocument*> RunBlinkImageSelection()
{
    std::unique_ptr<TFormMultiSelect> form(vcl::CreateForm<TFormMultiSelect>());
    form->FillLists();
    TBlinkSelectMemory& memory = BlinkSelectMemory();
    form->ButPrevious.setVisible(PreviousStillOpen(memory));
    // Cancel, or fewer than two images, returns an empty list and leaves the remembered selection
    // untouched.
    if (form->ShowModal() != vcl::mrOk) return {};
    std::vector<TAstroDocument*> chosen = form->Chosen();
    if (chosen.size() < 2) return {};
    memory.PreviousSelection.clear();
    // The serial is stored beside the pointer so that PreviousStillOpen can recognise the same
    // document later.
    for (TAstroDocument* d : chosen)
        memory.PreviousSelection.emplace_back(d, d->Serial);
    memory.HasPrevious = true;
    return chosen;
}

void InstallBlinkImageSelection()
{
    SetBlinkImagesSelector(RunBlinkImageSelection);
}

} // namespace ov
