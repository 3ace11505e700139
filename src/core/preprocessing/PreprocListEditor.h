#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov {

class TPreprocSession;

// One item of the browser's file list as the adding rules see it: a file
// name without folder, or an open-image entry "[ #n name ]".
struct TPreprocBrowserItem
{
    std::string Name;
    bool Selected = false;
    // Marked by the user: never added.
    bool Marked = false;
};

// The browser's file list as a source of entries: its folder, its items and
// the current one. TakeCurrent: the adding comes from a key while the list
// has the focus and at most one item is selected, so the current item is
// taken too.
struct TPreprocBrowserFiles
{
    std::string Folder;
    std::vector<TPreprocBrowserItem> Items;
    int32_t Current = -1;
    bool TakeCurrent = false;
};

// The preprocessing window's decisions on the file lists of the program's
// set-up (TPreprocSession): how entries get into a list from names, a folder
// or the browser, the list editing, the captions, and image-list files. The
// window forwards its controls' events here and shows the lists afterwards.
//
//   TPreprocListEditor lists(PreprocSession());
//   lists.OnListChanged = [&](int32_t kind) { UpdateListLabel(kind); };
//   lists.AddNames(kListDark, names);
class TPreprocListEditor
{
public:
    explicit TPreprocListEditor(TPreprocSession& session);

    TPreprocSession& Session;

    // A file may appear twice in a list (off when the window is made).
    bool AllowDuplicates = false;
    // The browser's folder, with a trailing "/".
    std::string BrowserFolder;
    // The text of the chosen item of the file-type filter; names of mixed
    // extensions must have theirs in it.
    std::string FilterItemText;

    // The image-list file on display and its chosen light or filter section;
    // the section is used only while the filter choice is shown.
    std::string ImageListFileName;
    int32_t ImageListSection = 0;
    bool FilterChoiceShown = false;

    // A list's entries changed: its caption follows.
    std::function<void(int32_t kind)> OnListChanged;
    // A single session file was given instead of frames: the window loads
    // and reports it. Without a handler the set-up loads it quietly.
    std::function<void(const std::string& fileName)> OnLoadSessionFile;
    // Missing files of an image list, to be reported once after loading.
    std::function<void(const std::vector<std::string>& missing)> OnReportMissingFiles;
    // The window caption goes back to "Preprocessing".
    std::function<void()> OnResetCaption;
    // An image list with two or more light or filter sections was loaded
    // while no choice was shown: the window offers their names.
    std::function<void(const std::vector<std::string>& sections)> OnFilterChoice;

    // --- Adding (the window's LBImagesDragDrop) ---

    // Names given by code, each a path or an open-image entry. A first name
    // ending ".ilp" loads that image list instead; a lone ".txt" file that
    // begins "#PRE" loads as a session. The number of entries added.
    int32_t AddNames(int32_t kind, const std::vector<std::string>& names);
    // Every file of Folder, in the file list's order, by the same rules.
    int32_t AddFolder(int32_t kind, const std::string& folder);
    // The selected, unmarked items of the browser (and the current one when
    // Files.TakeCurrent), the folder put in front of file names.
    int32_t AddBrowserFiles(int32_t kind, const TPreprocBrowserFiles& files);

    // Loads the image-list file into the five frame lists (the defect list
    // stays), from its first light or filter section unless the filter
    // choice is shown; missing files are reported after loading, then a
    // choice of sections is offered. False, with nothing changed, when it is
    // not an image-list file.
    bool LoadImageListFile(const std::string& fileName);

    // --- Editing ---

    // Deletes the entries at the (0-based) indices.
    void DeleteEntries(int32_t kind, std::vector<int32_t> indices);
    void ClearList(int32_t kind);
    // Sorts the entries of each session among themselves in text order
    // without regard to case; separators stay where they are.
    void SortSessions(int32_t kind);
    // The list's last entry is a file and the list is not the defect list.
    bool CanAddSession(int32_t kind) const;
    // Appends the separator of the next session when CanAddSession.
    bool AddSession(int32_t kind);
    // Moves entry Index to the top.
    void MoveToTop(int32_t kind, int32_t index);
    // Inserts the names at Index (at the end when outside the list),
    // skipping names the list holds already.
    void InsertNames(int32_t kind, int32_t index, const std::vector<std::string>& names);
    // Removes the open-image entry of Display name from every list that
    // holds it; the kinds that changed.
    std::vector<int32_t> RemoveDocumentEntry(const std::string& displayName);
    // "Reset": every list but the defect list emptied.
    void ClearFrameLists();
    // Separators at the top of the images list are dropped.
    void DropLeadingSeparators();

    // --- Captions ---

    // "Images", "Dark frames", "Flat Fields", "F.Dark Frames", "Bias"
    // (translated), with a blank and the number of files from 2 entries on;
    // empty for the defect list.
    std::string ListLabel(int32_t kind) const;
    // The window caption while entry Index of a list is selected: its
    // position among the files, "/", the files, a blank and the entry;
    // "Preprocessing" for a separator or no entry.
    std::string WindowCaption(int32_t kind, int32_t index) const;

private:
    int32_t AddEntries(int32_t kind, const std::vector<std::string>& names, bool fromList, bool divert);
    void Changed(int32_t kind);
};

// The English name of a list's caption.
std::string PreprocListName(int32_t kind);

} // namespace ov
