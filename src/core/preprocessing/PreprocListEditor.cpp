/*
 * Changes the session's file lists on behalf of the window and tells it about each change through
 * optional handlers. Names, folders, browser items and image-list files all pass through
 * AddEntries, which applies the rules on duplicates, extensions and videos. An image-list file
 * given as a name is turned over to LoadImageListFile, which comes back to AddEntries with that
 * diversion switched off. Lists are indexed by kind, and separators inside a list divide it into
 * sessions. The entries live in the session and not here, so captions are worked out from it
 * afresh on each call.
 */
#include "preprocessing/PreprocListEditor.h"

#include "documents/uAstroDoc.h"
#include "platform/FileServices.h"
#include "preprocessing/PreprocFileNames.h"
#include "preprocessing/PreprocOptionRules.h"
#include "preprocessing/TILPFile.h"
#include "preprocessing/TPreprocSession.h"
#include "ui/FolderEntries.h"
#include "ui/ListHelpers.h"
#include "ui/Translate.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

namespace ov {

namespace {

constexpr size_t kEditorMaxMasterEntries = 100;
// At most this many missing names are collected for the report; the entries themselves are added
// all the same.
constexpr size_t kEditorMaxMissingNames = 10;
constexpr std::string_view kEditorSeparatorMark = "_._o_._";
constexpr std::array<std::string_view, 5> kEditorListNames = {"Images", "Dark frames", "Flat Fields",
                                                              "F.Dark Frames", "Bias"};

// Only A to Z change, so the bytes of other characters in a UTF-8 path stay as they are.
char EditorLowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The extension from the last "." of the name's last part, dot included;
// empty without one. A view into Name, so adding many names allocates
// nothing for it.
std::string_view EditorExtensionOf(std::string_view name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    const size_t slash = name.rfind('/');
    // A dot in a folder's name is no extension: "/a.b/c" has its last dot before its last slash
    // and gives an empty view.
    if (slash != std::string_view::npos && slash > dot) return {};
    return name.substr(dot);
}

bool EditorLessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return EditorLowerAscii(x) < EditorLowerAscii(y);
    });
}

bool EditorValidKind(int32_t kind)
{
    return kind >= 0 && kind < kPreprocListCount;
}

} // namespace

std::string PreprocListName(int32_t kind)
{
    // The defect list has no name in the table, so its kind gives an empty string, as does a kind
    // out of range.
    if (kind < 0 || kind >= static_cast<int32_t>(kEditorListNames.size())) return {};
    return std::string(kEditorListNames[static_cast<size_t>(kind)]);
}

// The session is held by reference and must outlive the editor.
TPreprocListEditor::TPreprocListEditor(TPreprocSession& session) : Session(session) {}

void TPreprocListEditor::Changed(int32_t kind)
{
    if (OnListChanged) OnListChanged(kind);
}

// All adding ends here. FromList applies the extension rules, which browser items skip because the
// user picked them one by one. Divert lets a first name that is an image list or a session file be
// loaded in place of adding. The result counts entries pushed onto this list, so a diverted call
// returns 0, as does a bad kind or a full master list.
int32_t TPreprocListEditor::AddEntries(int32_t kind, const std::vector<std::string>& names, bool fromList,
                                       bool divert)
{
    if (!EditorValidKind(kind)) return 0;
    auto& list = Session.Lists[static_cast<size_t>(kind)];
    // Only the count before adding limits a master list: a drop of 300 names
    // onto an empty one takes them all.
    if (kind != kListImages && list.size() >= kEditorMaxMasterEntries) return 0;

    if (divert && !names.empty()) {
        const std::string_view firstExt = EditorExtensionOf(names.front());
        // Only the first name is looked at. The image list fills the five frame lists, so Kind and
        // the other names play no part.
        if (SameTextIgnoringCase(firstExt, ".ilp")) {
            LoadImageListFile(names.front());
            return 0;
        }
        // The extension alone is not enough: a text file without the session mark goes on as an
        // ordinary name.
        if (SameTextIgnoringCase(firstExt, ".txt") && names.size() == 1 &&
            IsPreprocessingSessionFile(names.front())) {
            if (OnLoadSessionFile) {
                OnLoadSessionFile(names.front());
            } else {
                std::vector<std::string> missing;
                Session.LoadSessionFile(names.front(), missing);
            }
            return 0;
        }
    }

    // Names that share one extension pass whatever the filter says; the filter is consulted only
    // for a mixed set.
    bool sameExtension = true;
    if (fromList && !names.empty()) {
        const std::string_view first = EditorExtensionOf(names.front());
        sameExtension = std::all_of(names.begin(), names.end(), [first](const std::string& name) {
            return SameTextIgnoringCase(EditorExtensionOf(name), first);
        });
    }
    const std::string filter = LowerCaseAscii(FilterItemText);
    std::string lowerExt;

    // A set of the present names spares a search through the whole list for each new one. It must
    // follow each change made to the list in the loop below.
    std::unordered_set<std::string> present;
    if (!AllowDuplicates) {
        present.reserve(list.size() + names.size());
        present.insert(list.begin(), list.end());
    }
    int32_t added = 0;
    for (const std::string& name : names) {
        // An empty name ends the adding; names after it are not looked at.
        if (name.empty()) break;
        const std::string_view ext = EditorExtensionOf(name);
        if (fromList) {
            if (ext.empty()) continue;
            if (!sameExtension) {
                lowerExt.assign(ext);
                std::transform(lowerExt.begin(), lowerExt.end(), lowerExt.begin(), EditorLowerAscii);
                const size_t at = filter.find(lowerExt);
                // The extension has to stand behind at least one character of the filter text: in
                // "*.fit;*.fts" the search for ".fit" finds position 1 and passes.
                if (at == std::string::npos || at < 1) continue;
            }
        }
        if (!AllowDuplicates && present.contains(name)) continue;
        const bool avi = !IsCommentLine(name) && SameTextIgnoringCase(ext, ".avi");
        const bool ser = !IsCommentLine(name) && SameTextIgnoringCase(ext, ".ser");
        // Videos are accepted in the images list only.
        if ((avi || ser) && kind != kListImages) continue;
        // The defect list keeps only the newest entry; a video replaces
        // frames of another kind.
        const bool replace =
            kind == kListDefect || (avi && !Session.FirstImageIsAvi()) || (ser && !Session.FirstImageIsSer());
        // The set is emptied together with the list; otherwise a name just removed would still
        // count as a duplicate and be refused. For the images list this means that frames added
        // earlier in the same call go too when a video of another kind follows.
        if (replace) {
            list.clear();
            present.clear();
        }
        list.push_back(name);
        if (!AllowDuplicates) present.insert(name);
        ++added;
    }
    // The handler runs even when every name was skipped, but not after the early returns above.
    Changed(kind);
    SetColourCameraHint(false);
    return added;
}

int32_t TPreprocListEditor::AddNames(int32_t kind, const std::vector<std::string>& names)
{
    return AddEntries(kind, names, true, true);
}

int32_t TPreprocListEditor::AddFolder(int32_t kind, const std::string& folder)
{
    std::string prefix = folder;
    // The slash is added only when missing, since entry names are simply appended to the prefix.
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<std::string> names;
    for (const TFolderEntry& entry : ReadFolderEntries(folder, "*.*", ftNormal))
        if (!entry.Folder) names.push_back(prefix + entry.Text);
    return AddEntries(kind, names, true, true);
}

int32_t TPreprocListEditor::AddBrowserFiles(int32_t kind, const TPreprocBrowserFiles& files)
{
    // The folder that comes with the items wins; BrowserFolder serves when it is empty.
    std::string prefix = files.Folder.empty() ? BrowserFolder : files.Folder;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<std::string> names;
    for (size_t i = 0; i < files.Items.size(); ++i) {
        const TPreprocBrowserItem& item = files.Items[i];
        const bool current = files.TakeCurrent && static_cast<int32_t>(i) == files.Current;
        // A mark overrules both the selection and the current item.
        if ((!item.Selected && !current) || item.Marked) continue;
        // An open-image entry is not a file, so it gets no folder in front.
        names.push_back(IsDocumentEntry(item.Name) ? item.Name : prefix + item.Name);
    }
    // Neither the extension rules nor the diversion apply here, so an ".ilp" file chosen in the
    // browser becomes an ordinary entry.
    return AddEntries(kind, names, false, false);
}

// Replaces the five frame lists one after the other with the lines of the chosen section.
// Reporting and the offer of sections wait until all lists are filled, so the handlers see the
// finished set-up.
bool TPreprocListEditor::LoadImageListFile(const std::string& fileName)
{
    ImageListFileName = fileName;
    TILPFile ilp;
    // Reading comes before any list is cleared, so a file that cannot be read costs no entries.
    if (!ilp.LoadFromFile(fileName)) return false;
    if (OnResetCaption) OnResetCaption();
    const int32_t section = FilterChoiceShown ? ImageListSection : 0;
    std::vector<std::string> missing;
    for (int32_t kind = kListImages; kind <= kListBias; ++kind) {
        Session.Lists[static_cast<size_t>(kind)].clear();
        int32_t first = 0;
        int32_t count = 0;
        ilp.GetSection(kind, section, first, count);
        std::vector<std::string> names;
        // The second condition stops at the end of the file's lines when a section claims more
        // than there are.
        for (int32_t i = first; i < first + count && i < static_cast<int32_t>(ilp.Lines.size()); ++i) {
            const std::string& line = ilp.Lines[static_cast<size_t>(i)];
            if (line.find_first_not_of(" \t") == std::string::npos) continue;
            // Separators and open images have no file on disk, so they are not tested for
            // existence.
            if (missing.size() < kEditorMaxMissingNames && !IsListSeparator(line) && !IsDocumentEntry(line) &&
                !platform::FileExists(line))
                missing.push_back(line);
            names.push_back(line);
        }
        // Without the diversion: a list naming an image list (itself or
        // another) has that name skipped as an entry of its own, never loaded.
        AddEntries(kind, names, true, false);
    }
    if (!missing.empty() && OnReportMissingFiles) OnReportMissingFiles(missing);
    // The choice is offered only while none is shown, so a reload for a chosen section does not
    // offer it again.
    if (!FilterChoiceShown && OnFilterChoice) {
        const std::vector<std::string> sections = ilp.GetFilterSections();
        if (sections.size() >= 2) OnFilterChoice(sections);
    }
    return true;
}

void TPreprocListEditor::DeleteEntries(int32_t kind, std::vector<int32_t> indices)
{
    if (!EditorValidKind(kind)) return;
    auto& list = Session.Lists[static_cast<size_t>(kind)];
    // Deleting from the highest index down keeps the remaining indices valid. With {1, 3, 3} the
    // repeat is dropped, then entry 3 goes and after it entry 1.
    std::sort(indices.begin(), indices.end(), std::greater<>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (int32_t index : indices)
        if (index >= 0 && index < static_cast<int32_t>(list.size())) list.erase(list.begin() + index);
    Changed(kind);
}

void TPreprocListEditor::ClearList(int32_t kind)
{
    if (!EditorValidKind(kind)) return;
    Session.Lists[static_cast<size_t>(kind)].clear();
    Changed(kind);
}

// Each pass sorts one run of entries up to the next separator, so no file moves into another
// session.
void TPreprocListEditor::SortSessions(int32_t kind)
{
    if (!EditorValidKind(kind)) return;
    auto& list = Session.Lists[static_cast<size_t>(kind)];
    auto begin = list.begin();
    while (begin != list.end()) {
        auto end = std::find_if(begin, list.end(), [](const std::string& e) { return IsListSeparator(e); });
        // A stable sort keeps the order of names that differ only in case.
        std::stable_sort(begin, end, EditorLessIgnoringCase);
        // The next run begins behind the separator; at the end of the list there is none to step
        // over.
        begin = end == list.end() ? end : end + 1;
    }
    Changed(kind);
}

bool TPreprocListEditor::CanAddSession(int32_t kind) const
{
    if (!EditorValidKind(kind) || kind == kListDefect) return false;
    const auto& list = Session.Lists[static_cast<size_t>(kind)];
    // An empty list or one that ends in a separator is refused, so a new separator cannot open a
    // session right behind an empty one.
    return !list.empty() && !IsListSeparator(list.back());
}

bool TPreprocListEditor::AddSession(int32_t kind)
{
    if (!CanAddSession(kind)) return false;
    Session.Lists[static_cast<size_t>(kind)].push_back(std::string(kEditorSeparatorMark) +
                                                       std::to_string(Session.SessionCount(kind) + 1));
    Changed(kind);
    return true;
}

void TPreprocListEditor::MoveToTop(int32_t kind, int32_t index)
{
    if (!EditorValidKind(kind)) return;
    auto& list = Session.Lists[static_cast<size_t>(kind)];
    if (index <= 0 || index >= static_cast<int32_t>(list.size())) return;
    // The entries above move down by one and keep their order: a, b, c, d with index 2 becomes c,
    // a, b, d.
    std::rotate(list.begin(), list.begin() + index, list.begin() + index + 1);
    Changed(kind);
}

// Duplicates are refused here whatever AllowDuplicates says.
void TPreprocListEditor::InsertNames(int32_t kind, int32_t index, const std::vector<std::string>& names)
{
    if (!EditorValidKind(kind)) return;
    auto& list = Session.Lists[static_cast<size_t>(kind)];
    std::unordered_set<std::string> present(list.begin(), list.end());
    std::vector<std::string> fresh;
    for (const std::string& name : names)
        if (!name.empty() && present.insert(name).second) fresh.push_back(name);
    const size_t at =
        index >= 0 && index < static_cast<int32_t>(list.size()) ? static_cast<size_t>(index) : list.size();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), fresh.begin(), fresh.end());
    Changed(kind);
}

std::vector<int32_t> TPreprocListEditor::RemoveDocumentEntry(const std::string& displayName)
{
    // The text must equal the stored entry exactly, brackets and blanks included.
    const std::string entry = "[ " + displayName + " ]";
    std::vector<int32_t> changed;
    // The defect list is searched as well, and the handler is called only for lists that lost an
    // entry.
    for (int32_t kind = 0; kind < kPreprocListCount; ++kind)
        if (std::erase(Session.Lists[static_cast<size_t>(kind)], entry) > 0) {
            changed.push_back(kind);
            Changed(kind);
        }
    return changed;
}

void TPreprocListEditor::ClearFrameLists()
{
    // ClearList reports each kind itself, so five changes are announced even if some lists were
    // empty already.
    for (int32_t kind = kListImages; kind <= kListBias; ++kind)
        ClearList(kind);
}

void TPreprocListEditor::DropLeadingSeparators()
{
    auto& list = Session.Lists[kListImages];
    // With nothing but separators the search ends at the list's end, and the whole list is
    // emptied.
    const auto firstFile =
        std::find_if_not(list.begin(), list.end(), [](const std::string& e) { return IsListSeparator(e); });
    if (firstFile == list.begin()) return;
    list.erase(list.begin(), firstFile);
    Changed(kListImages);
}

std::string TPreprocListEditor::ListLabel(int32_t kind) const
{
    if (kind < kListImages || kind > kListBias) return {};
    std::string label = Translate(kEditorListNames[static_cast<size_t>(kind)]);
    // The test counts entries, while the number shown counts files, so separators can bring the
    // number into view without adding to it.
    if (Session.ListCount(kind) >= 2) label += " " + std::to_string(Session.FileCount(kind));
    return label;
}

std::string TPreprocListEditor::WindowCaption(int32_t kind, int32_t index) const
{
    if (!EditorValidKind(kind) || index < 0 || index >= Session.ListCount(kind))
        return Translate("Preprocessing");
    const auto& list = Session.Lists[static_cast<size_t>(kind)];
    const std::string& entry = list[static_cast<size_t>(index)];
    if (IsListSeparator(entry)) return Translate("Preprocessing");
    // The range includes the entry itself, so positions start at 1. For a file, a separator and a
    // second file, index 2 gives position 2.
    const auto position = std::count_if(list.begin(), list.begin() + index + 1,
                                        [](const std::string& e) { return !IsListSeparator(e); });
    return std::to_string(position) + "/" + std::to_string(Session.FileCount(kind)) + " " + entry;
}

} // namespace ov
