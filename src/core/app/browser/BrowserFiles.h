#pragma once

#include "ui/ListHelpers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov {

// One file of the image browser's list: the record the list painters read
// (time, 64-bit size, mark) and the file's name.
struct TBrowserFile : TFileItem
{
    std::string Name;
};

using TBrowserFileList = std::vector<std::unique_ptr<TBrowserFile>>;

// A folder lists at most this many files.
inline constexpr int32_t kMaxBrowserFiles = 10000;

// The files of Folder under Mask: its parts (split at ";") in order, each
// matched as a Windows wildcard; regular files only, hidden (dot) files left
// out, at most Limit in all. Under the part "*.fz" a name holding ".fits.fz"
// (any case) within its last ten characters is skipped, since the FITS part
// "*.fit*" lists it already. An unreadable folder lists nothing.
TBrowserFileList ListBrowserFiles(const std::string& folder, const std::string& mask,
                                  int32_t limit = kMaxBrowserFiles);

// The sort orders of the sort menu: 1 name, 3 extension, 5 date, 7 size
// ascending; one more descends by the key alone (ties of extension and size
// go by name ascending, case-insensitive, in every order).
bool BrowserFileLess(const TBrowserFile& a, const TBrowserFile& b, int32_t order);
void SortBrowserFiles(TBrowserFileList& files, int32_t order);

// The file list of the image browser with its marks, as the window shows
// it: listing only when folder or mask changed, sorting, the click and key
// rules of the marks, and the paths handed to the other windows.
class TBrowserFiles
{
public:
    std::string Folder;
    TBrowserFileList Files;
    // The anchor of Shift clicks; -1 for none.
    int32_t LastClicked = -1;

    int32_t Count() const { return static_cast<int32_t>(Files.size()); }
    // Lists Folder under Mask unless that folder and mask were the last
    // listed; true when it listed. The list keeps the folder's own order.
    bool Refresh(const std::string& folder, const std::string& mask);
    // The next Refresh lists again.
    void ForgetListing() { listedKey_.clear(); }

    // Folder + "/" + the file's name; empty for an index outside the list.
    std::string FilePath(int32_t index) const;
    const TBrowserFile* File(int32_t index) const;

    // Mark access; indices outside the list are ignored (false).
    bool IsMarked(int32_t index) const;
    void SetMarked(int32_t index, bool marked);
    void ToggleMark(int32_t index);
    int32_t MarkedCount() const;
    void MarkAll(bool marked);
    void InvertMarks();

    // A right click on Index at list row position Y: toggles its mark; the
    // second of two at the same Y within 400 ms (PairListClick) instead marks
    // all files when fewer than 3 are listed or fewer than 2 are marked, else
    // clears every mark.
    void RightClick(int32_t index, int32_t y);
    // Shift + click: marks every file from the last clicked one (this one
    // alone without one) to Index; Index becomes the last clicked file.
    void ShiftClick(int32_t index);
    // Ctrl or Shift + double click: exactly the files whose names equal this
    // one's under MaskNameCounters are marked, every other mark cleared; when
    // no other file matches, none stays marked.
    void MarkSeries(int32_t index);
    // The next (Step 1) or previous (Step -1) marked file after From; -1
    // when there is none.
    int32_t NextMarked(int32_t from, int32_t step) const;

    // The full paths of the marked files in list order.
    std::vector<std::string> MarkedPaths() const;
    // "marked / listed".
    std::string SelectionInfo() const;

    // Sorts the list once (see BrowserFileLess); the next listing gives the
    // folder's own order again.
    void Sort(int32_t order);

private:
    std::string listedKey_;
};

} // namespace ov
