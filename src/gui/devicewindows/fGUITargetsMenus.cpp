/*
 * Builds the two menus of the target list window and carries out their items. Opening a menu asks
 * MenuState what the selected row, the list and the run allow and greys the items to match. The
 * click handlers check the state again before they act, because the run can move on while a menu
 * is open. Work on sequences goes to runner_, while opening, saving, sorting and pasting are
 * passed to the telescope window, whose engine holds the shared target list.
 */
#include "app/HelpTopics.h"
#include "base/options/TOVOptions.h"
#include "devices/TATargetList.h"
#include "devicewindows/TTelescopeControl.h"
#include "devicewindows/fGUITargets.h"
#include "devicewindows/fGUITelescope.h"
#include "vcl/FileDialogParams.h"
#include "vcl/UiServices.h"

#include <utility>

namespace ov {

namespace {

// The sequence file dialog (OpenDlgSeq).
constexpr char kSequenceFilter[] = "Sequence files, *.txt|*.txt|All files, *.*|*.*";

} // namespace

void TFormGUITargets::BuildMenus()
{
    const std::pair<vcl::TMenuItem*, const char*> listItems[] = {{&ChangeSequence1, "Change sequence"},
                                                                 {&ResetSequence1, "Reset sequence"},
                                                                 {&Delete1, "Delete"},
                                                                 {&DeleteAll1, "Delete all"},
                                                                 {&PasteTarget1, "Paste target"},
                                                                 {&SortTargets1, "Sort targets"},
                                                                 {&Help1, "Help"}};
    for (const auto& [item, caption] : listItems) {
        item->SetCaption(caption);
        PMList.Items().Add(item);
    }
    const std::pair<vcl::TMenuItem*, const char*> mainItems[] = {
        {&ChangeSequence2, "Change sequence"},
        {&CopySequence1, "Copy sequence to all targets"},
        {&ResetAllSequences1, "Reset all to <Current> sequence"},
        {&OpenList1, "Open target list"},
        {&AppendList1, "Append target list"},
        {&SaveList1, "Save target list"},
        {&SortList1, "Sort target list"},
        {&Help2, "Help"}};
    for (const auto& [item, caption] : mainItems) {
        item->SetCaption(caption);
        MenuMain.Items().Add(item);
    }
    AppendList1.Tag = 99;

    PMList.OnPopup = [this] { PMListPopup(); };
    MenuMain.OnPopup = [this] { MenuMainPopup(); };
    // The press on "Menu" that closes the menu must not open it again.
    MenuMain.OnClose = [this] { menuShown_.Start(&ButMenu); };
    // Both items share one handler but are allowed under different conditions, so the sender is
    // passed on for ChangeSequenceClick to choose the right one.
    for (vcl::TMenuItem* item : {&ChangeSequence1, &ChangeSequence2})
        item->OnClick = [this](vcl::TComponent* sender) { ChangeSequenceClick(sender); };
    ResetSequence1.OnClick = [this](vcl::TComponent*) { ResetSequenceClick(); };
    CopySequence1.OnClick = [this](vcl::TComponent*) { CopySequenceClick(); };
    ResetAllSequences1.OnClick = [this](vcl::TComponent*) { ResetAllSequencesClick(); };
    Delete1.OnClick = [this](vcl::TComponent*) { DeleteClick(); };
    DeleteAll1.OnClick = [this](vcl::TComponent*) { DeleteAllClick(); };
    PasteTarget1.OnClick = [this](vcl::TComponent*) { PasteTargetClick(); };
    for (vcl::TMenuItem* item : {&SortTargets1, &SortList1})
        item->OnClick = [this](vcl::TComponent*) { SortTargetsClick(); };
    // The sender is the only thing that tells OpenListClick whether to append or to replace the
    // list.
    for (vcl::TMenuItem* item : {&OpenList1, &AppendList1})
        item->OnClick = [this](vcl::TComponent* sender) { OpenListClick(sender); };
    SaveList1.OnClick = [this](vcl::TComponent*) { SaveListClick(); };
    for (vcl::TMenuItem* item : {&Help1, &Help2})
        item->OnClick = [](vcl::TComponent*) { ShowHelpContext(kHelpContext); };
}

// The engine judges the row against the list and, when asked, the clipboard; the runner then turns
// that answer into the final state for the same row. Both must get the same index, so it is read
// once.
TTargetMenuState TFormGUITargets::MenuState(bool readClipboard) const
{
    const int32_t row = LBTargets.ItemIndex();
    return runner_->MenuState(row, telescope_.Engine().TargetListMenu(row, readClipboard));
}

// This menu has the paste item, so it asks for the clipboard to be read; the main menu has none
// and leaves the clipboard alone.
void TFormGUITargets::PMListPopup()
{
    const TTargetMenuState menu = MenuState(true);
    ChangeSequence1.SetEnabled(menu.RowSelected);
    ResetSequence1.SetEnabled(menu.RowSelected);
    Delete1.SetEnabled(menu.Delete);
    DeleteAll1.SetEnabled(menu.DeleteAll);
    PasteTarget1.SetEnabled(menu.Paste);
    SortTargets1.SetEnabled(menu.Sort);
}

void TFormGUITargets::MenuMainPopup()
{
    const TTargetMenuState menu = MenuState();
    ChangeSequence2.SetEnabled(menu.MainChangeSequence);
    CopySequence1.SetEnabled(menu.RowSelected);
    ResetAllSequences1.SetEnabled(menu.ResetAllSequences);
    // Opening replaces the list and so needs a stopped run. AppendList1 is left as it is, because
    // appending is also accepted while a run goes on.
    OpenList1.SetEnabled(runner_->State() == TTargetRunner::StateStop);
    SaveList1.SetEnabled(menu.Save);
    SortList1.SetEnabled(menu.Sort);
}

void TFormGUITargets::ButMenuClick()
{
    if (menuShown_.IsQuickRepeat(&ButMenu)) return;
    // Started here as well as in OnClose, so that a second click right after the first counts as a
    // repeat too.
    menuShown_.Start(&ButMenu);
    // The menu opens at the button's lower left corner, given in screen coordinates: for a button
    // 25 pixels high that is the point (0, 25) inside it.
    const QPoint at = ButMenu.mapToGlobal(QPoint(0, ButMenu.height()));
    MenuMain.Popup(at.x(), at.y());
}

// Acts as the "Open target list" item, so it replaces the list and is refused during a run.
void TFormGUITargets::ButGotoOpenClick()
{
    OpenListClick(&OpenList1);
}

void TFormGUITargets::ChangeSequenceClick(vcl::TComponent* sender)
{
    const TTargetMenuState menu = MenuState();
    if (!(sender == &ChangeSequence2 ? menu.MainChangeSequence : menu.RowSelected)) return;
    // Read before the dialog opens, so the chosen file goes to the row that was selected when the
    // user asked for it.
    const int32_t row = LBTargets.ItemIndex();
    vcl::TFileDialogParams params;
    params.Filter = kSequenceFilter;
    params.DefaultExt = "txt";
    params.InitialDir = GlobalOptions.SequenceDir();
    // Cancelling the dialog leaves the target's sequence unchanged.
    if (!vcl::UiServices().OpenFileDialog(params)) return;
    runner_->SetSequence(row, TargetSequenceName(params.FileName));
}

void TFormGUITargets::ResetSequenceClick()
{
    if (MenuState().RowSelected) runner_->SetSequence(LBTargets.ItemIndex(), "");
}

void TFormGUITargets::CopySequenceClick()
{
    if (MenuState().RowSelected) runner_->CopySequenceToAll(LBTargets.ItemIndex());
}

void TFormGUITargets::ResetAllSequencesClick()
{
    if (MenuState().ResetAllSequences) runner_->ResetAllSequences();
}

// The row is read first because deleting changes the list. Afterwards the same index is selected
// again, which is now the following target: with five targets, deleting index 2 selects the former
// index 3. Deleting index 4 leaves no valid index 4, so no row is selected here.
void TFormGUITargets::DeleteClick()
{
    const int32_t row = LBTargets.ItemIndex();
    if (!MenuState().Delete || !telescope_.Engine().DeleteTarget(row)) return;
    RepaintList();
    if (list_.ValidIndex(row)) LBTargets.SetItemIndex(row);
}

void TFormGUITargets::DeleteAllClick()
{
    if (MenuState().DeleteAll) runner_->DeleteAll();
}

// The clipboard is read again, as its content may have changed since the menu opened.
void TFormGUITargets::PasteTargetClick()
{
    if (MenuState(true).Paste && telescopeAlive_) telescope_.MenuPaste1Click();
}

void TFormGUITargets::SortTargetsClick()
{
    if (MenuState().Sort && telescopeAlive_) telescope_.MenuSort1Click();
}

void TFormGUITargets::OpenListClick(vcl::TComponent* sender)
{
    const bool append = sender == &AppendList1;
    // Replacing the list would take the target being processed from the run.
    if (!telescopeAlive_ || (!append && runner_->State() != TTargetRunner::StateStop)) return;
    // MenuOpen1Click compares the sender with the telescope window's own append item. Passing
    // AppendList1 of this window instead would be taken for "open" and replace the list.
    telescope_.MenuOpen1Click(append ? &telescope_.MenuAppend1 : &telescope_.MenuOpen1);
}

void TFormGUITargets::SaveListClick()
{
    if (MenuState().Save && telescopeAlive_) telescope_.MenuSave1Click();
}

} // namespace ov
