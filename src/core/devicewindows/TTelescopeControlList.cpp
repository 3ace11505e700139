/*
 * Loads, saves, sorts and trims the telescope's target list, and works out which menu commands
 * apply to it. Files and the clipboard go through the same TargetList loader, and its LoadError
 * decides how a failed file is reported. Opening and saving share listFolder_, so each dialog
 * starts where the last chosen file was.
 */
#include "base/options/TOVOptions.h"
#include "devicewindows/TTelescopeControl.h"
#include "ui/FileListClipboard.h"
#include "vcl/Cursors.h"
#include "vcl/FileDialogParams.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

namespace ov {

namespace {

constexpr char kTargetListFilter[] =
    "Text files, *.txt|*.txt|Comma separated values, *.csv|*.csv|All files, *.*|*.*";

} // namespace

void TTelescopeControl::TargetListRefused()
{
    // A refused line is named so the user can mend the file; a file that
    // could not be read at all only beeps.
    if (TargetList.LoadError.empty())
        vcl::Beep();
    else
        vcl::ShowErrorBox("Target list", TargetList.LoadError);
}

std::string TTelescopeControl::TargetListFolder()
{
    // Both dialogs start in the list folder the first time only.
    if (listFolder_.empty()) listFolder_ = GlobalOptions.TelescopeListDir();
    return listFolder_;
}

bool TTelescopeControl::OpenTargetList(bool append)
{
    vcl::TFileDialogParams params;
    params.Filter = kTargetListFilter;
    params.InitialDir = TargetListFolder();
    if (!vcl::UiServices().OpenFileDialog(params)) return false;
    // Keeps everything up to the last slash: "/a/b.txt" gives "/a/". Without a slash, npos + 1 is
    // 0 and the folder becomes empty, so the next dialog starts in the default folder again.
    listFolder_ = params.FileName.substr(0, params.FileName.find_last_of('/') + 1);
    // The second argument asks the loader to replace the list, hence the negation.
    if (TargetList.LoadFromFile(params.FileName, !append)) return true;
    TargetListRefused();
    return false;
}

bool TTelescopeControl::SaveTargetList()
{
    if (TargetList.Count() == 0) return false;
    vcl::TFileDialogParams params;
    params.Filter = kTargetListFilter;
    params.InitialDir = TargetListFolder();
    params.DefaultExt = "txt";
    params.OverwritePrompt = true;
    if (!vcl::UiServices().SaveFileDialog(params)) return false;
    listFolder_ = params.FileName.substr(0, params.FileName.find_last_of('/') + 1);
    if (TargetList.SaveToFile(params.FileName)) return true;
    vcl::ShowErrorBox("Target list", "Cannot save file:\r" + params.FileName);
    return false;
}

bool TTelescopeControl::PasteTargetList()
{
    // The clipboard goes in under a special file name, and false adds its targets to the present
    // ones.
    if (TargetList.LoadFromFile(std::string(TargetListClipboard), false)) return true;
    vcl::Beep();
    return false;
}

void TTelescopeControl::SortTargetList()
{
    TargetList.Sort();
    vcl::THourglass hourglass;
    TargetList.OptimizeOrder();
}

bool TTelescopeControl::DeleteTarget(int32_t index)
{
    // The current target cannot be deleted, as it is in use. The index is checked first.
    if (!TargetList.ValidIndex(index) || TargetList.GetItem(index) == TargetList.Current()) return false;
    return TargetList.Delete(index);
}

TTargetListMenu TTelescopeControl::TargetListMenu(int32_t selected, bool readClipboard) const
{
    TTargetListMenu menu;
    const bool any = TargetList.Count() > 0;
    const bool running = TargetList.Current() != nullptr;
    menu.Save = menu.Sort = any;
    menu.Delete = TargetList.ValidIndex(selected) && TargetList.GetItem(selected) != TargetList.Current();
    // Deleting everything would take the current target too, so it is offered only when there is
    // none.
    menu.DeleteAll = any && !running;
    if (readClipboard && ClipboardHasText()) {
        const std::string text = vcl::UiServices().ClipboardText();
        // A cheap test for target lines: a quoted name and a signed number, as in "M31" 00 42 44
        // +41 16 09. The loader still judges the text when it is pasted.
        menu.Paste = text.find('"') != std::string::npos && text.find_first_of("+-") != std::string::npos;
    }
    return menu;
}

} // namespace ov
