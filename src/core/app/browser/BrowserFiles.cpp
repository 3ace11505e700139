/*
 * Lists a folder's files by wildcard mask and keeps the marks, order and Shift anchor that clicks
 * work on. Refresh is the entry: when folder or mask changes it has ListBrowserFiles walk the
 * folder once, replaces the list and resets the anchor. Marks live in the file records, which the
 * list holds by pointer, so sorting carries them along while a new listing starts without them.
 * Index arguments are positions in the current list, and the single-file methods go through the
 * range check of File or repeat it.
 */
#include "app/browser/BrowserFiles.h"

#include "base/FileNameHelpers.h"
#include "platform/FileMask.h"
#include "platform/FolderFiles.h"
#include "ui/ListClicks.h"
#include "vcl/TextHelpers.h"

#include <algorithm>

namespace ov {

namespace {

// Under "*.fz" the files that the FITS part "*.fit*" lists already.
bool ListedAsFits(std::string_view name)
{
    // The length test keeps the start offset from wrapping below zero for short names. ".fits.fz"
    // has eight characters, so a ten-character tail still finds it with up to two characters
    // behind it.
    const std::string tail = LowerCaseAscii(name.substr(name.size() > 10 ? name.size() - 10 : 0));
    return tail.find(".fits.fz") != std::string::npos;
}

int32_t CompareIgnoringCase(std::string_view a, std::string_view b)
{
    return LowerCaseAscii(a).compare(LowerCaseAscii(b));
}

template <class T> int32_t CompareValues(T a, T b)
{
    // Comparing instead of subtracting keeps large 64-bit sizes from overflowing or being cut to
    // 32 bits.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

TBrowserFileList ListBrowserFiles(const std::string& folder, const std::string& mask, int32_t limit)
{
    // The parts in their order, each a list of its own, filled in one walk of
    // the folder: a name matching two parts is listed under both, as a search
    // per part would list it.
    std::vector<std::string> parts;
    // Without a further ";" find gives npos, which min turns into the mask's length; start then
    // passes the end and the loop stops. Empty parts are dropped, so "*.fit*;;*.fz" gives two
    // parts and an empty mask none.
    for (size_t start = 0; start <= mask.size();) {
        const size_t end = std::min(mask.find(';', start), mask.size());
        if (end > start) parts.push_back(mask.substr(start, end - start));
        start = end + 1;
    }
    const auto cap = static_cast<size_t>(std::max(0, limit));
    std::vector<TBrowserFileList> lists(parts.size());
    // The cap holds for each part's list here; the total is cut when the lists are joined.
    auto takes = [&](size_t p, std::string_view name) {
        return lists[p].size() < cap && platform::MatchesFileMask(name, parts[p]) &&
               !(parts[p] == "*.fz" && ListedAsFits(name));
    };
    platform::VisitFolderFiles(
        folder,
        [&](std::string_view name) {
            if (name.front() == '.') return false;
            for (size_t p = 0; p < parts.size(); ++p)
                if (takes(p, name)) return true;
            return false;
        },
        [&](const platform::TFolderFile& entry) {
            // The name filter only said that some part matches, so each part is asked again. A
            // name under two parts gets two records, each with its own mark.
            for (size_t p = 0; p < parts.size(); ++p) {
                if (!takes(p, entry.Name)) continue;
                auto file = std::make_unique<TBrowserFile>();
                file->Name = entry.Name;
                file->Size = entry.Size;
                file->Time = platform::LocalDateTimeOf(entry.Modified);
                lists[p].push_back(std::move(file));
            }
            // Turns false once the first part's list is full: that list leads the result and fills
            // the cap alone, so later parts could add nothing.
            return lists.empty() || lists[0].size() < cap;
        });
    TBrowserFileList files;
    // Joins the lists in mask order. With a limit of 3 and two lists of 2, both files of the first
    // and one of the second remain.
    for (TBrowserFileList& list : lists)
        for (auto& file : list)
            if (files.size() < cap) files.push_back(std::move(file));
    return files;
}

bool BrowserFileLess(const TBrowserFile& a, const TBrowserFile& b, int32_t order)
{
    // Orders pair up as ascending and descending of one key: 5 and 6 both give key 2 (date), and
    // the even 6 descends.
    const int32_t key = (order - 1) / 2;
    const bool descending = order % 2 == 0;
    int32_t c = 0;
    switch (key) {
    case 0:
        c = CompareIgnoringCase(a.Name, b.Name);
        break;
    case 1:
        c = CompareIgnoringCase(LowerCaseFileExt(a.Name), LowerCaseFileExt(b.Name));
        break;
    case 2:
        c = CompareValues(a.Time, b.Time);
        break;
    default:
        c = CompareValues(a.Size, b.Size);
        break;
    }
    if (descending) c = -c;
    // Runs after the sign change, so ties go by name ascending in descending orders too. Equal
    // dates stay equal and keep their previous order through the stable sort.
    if (c == 0 && (key == 1 || key == 3)) c = CompareIgnoringCase(a.Name, b.Name);
    return c < 0;
}

void SortBrowserFiles(TBrowserFileList& files, int32_t order)
{
    // Other orders leave the list as it is; without this test order 0 would come out as key 0
    // descending.
    if (order < 1 || order > 8) return;
    std::stable_sort(files.begin(), files.end(),
                     [order](const auto& a, const auto& b) { return BrowserFileLess(*a, *b, order); });
}

bool TBrowserFiles::Refresh(const std::string& folder, const std::string& mask)
{
    const std::string key = folder + mask;
    if (key == listedKey_) return false;
    // Stored whatever the listing finds, so a folder that gave no files is not walked again until
    // ForgetListing or another folder or mask.
    listedKey_ = key;
    Folder = folder;
    Files = ListBrowserFiles(folder, mask);
    LastClicked = -1;
    return true;
}

std::string TBrowserFiles::FilePath(int32_t index) const
{
    const TBrowserFile* file = File(index);
    if (file == nullptr) return {};
    // The empty test must come first, since back() needs at least one character.
    return (!Folder.empty() && Folder.back() == '/' ? Folder : Folder + "/") + file->Name;
}

const TBrowserFile* TBrowserFiles::File(int32_t index) const
{
    // The record stays owned by Files: the pointer survives a sort, which only moves the owners,
    // but not a new listing.
    return index >= 0 && index < Count() ? Files[static_cast<size_t>(index)].get() : nullptr;
}

bool TBrowserFiles::IsMarked(int32_t index) const
{
    const TBrowserFile* file = File(index);
    return file != nullptr && file->Marked;
}

void TBrowserFiles::SetMarked(int32_t index, bool marked)
{
    if (index >= 0 && index < Count()) Files[static_cast<size_t>(index)]->Marked = marked;
}

void TBrowserFiles::ToggleMark(int32_t index)
{
    SetMarked(index, !IsMarked(index));
}

int32_t TBrowserFiles::MarkedCount() const
{
    return static_cast<int32_t>(
        std::count_if(Files.begin(), Files.end(), [](const auto& f) { return f->Marked; }));
}

void TBrowserFiles::MarkAll(bool marked)
{
    for (auto& file : Files)
        file->Marked = marked;
}

void TBrowserFiles::InvertMarks()
{
    for (auto& file : Files)
        file->Marked = !file->Marked;
}

void TBrowserFiles::RightClick(int32_t index, int32_t y)
{
    if (PairListClick(y)) {
        // The first click of the pair has already toggled one mark. With 10 files and none marked
        // before, 1 is marked now, so all get marked; with 5 marked, all are cleared.
        MarkAll(Count() < 3 || MarkedCount() < 2);
        return;
    }
    ToggleMark(index);
}

void TBrowserFiles::ShiftClick(int32_t index)
{
    if (index < 0 || index >= Count()) return;
    // An anchor outside the list falls back to the clicked file. The range works both ways: anchor
    // 7 and index 3 mark 3 to 7, and marks elsewhere stay.
    const int32_t from = LastClicked >= 0 && LastClicked < Count() ? LastClicked : index;
    for (int32_t i = std::min(from, index); i <= std::max(from, index); ++i)
        SetMarked(i, true);
    LastClicked = index;
}

void TBrowserFiles::MarkSeries(int32_t index)
{
    const TBrowserFile* clicked = File(index);
    if (clicked == nullptr) return;
    const std::string series = MaskNameCounters(clicked->Name);
    int32_t matches = 0;
    for (auto& file : Files) {
        file->Marked = MaskNameCounters(file->Name) == series;
        if (file->Marked) ++matches;
    }
    // The clicked file matches itself, so a count of 1 means it has no companions.
    if (matches < 2) MarkAll(false);
}

int32_t TBrowserFiles::NextMarked(int32_t from, int32_t step) const
{
    // From itself is not tested, so -1 with step 1 starts at the first file, and Count() with step
    // -1 at the last. Step must not be 0.
    for (int32_t i = from + step; i >= 0 && i < Count(); i += step)
        if (IsMarked(i)) return i;
    return -1;
}

std::vector<std::string> TBrowserFiles::MarkedPaths() const
{
    std::vector<std::string> paths;
    for (int32_t i = 0; i < Count(); ++i)
        if (IsMarked(i)) paths.push_back(FilePath(i));
    return paths;
}

std::string TBrowserFiles::SelectionInfo() const
{
    return std::to_string(MarkedCount()) + " / " + std::to_string(Count());
}

void TBrowserFiles::Sort(int32_t order)
{
    SortBrowserFiles(Files, order);
}

} // namespace ov
