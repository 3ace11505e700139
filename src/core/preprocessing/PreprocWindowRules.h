#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

class TPPRecent;
class TPreprocListEditor;

// What the preprocessing window's OK and Cancel decide, the leftovers of
// the combine engine and the free-space captions, without any window.

// How OK ends.
enum class TPreprocOkResult
{
    StayOnOptions, // the DSLR question was cancelled
    StayOnFiles,   // the missing-file question was cancelled
    CloseOk,
    CloseCancel, // nothing to run: closes as Cancel without a message
};

// What OK works on besides the set-up itself.
struct TPreprocOkContext
{
    TPreprocListEditor& Lists;
    TPPRecent& Recent;
    // The recent-lists box: its first item, then the stored captions.
    std::vector<std::string>& RecentItems;
    // The chosen item of the file-type filter.
    int32_t LastFilter = 0;
    // Stores the controls the window keeps across program starts.
    std::function<void()> StoreControls;
};

// OK: leading separators of the images list go, the DSLR demosaic and the
// missing-file questions are asked, the set-up is stored among the recent
// lists, leftovers of crashed runs are deleted, the kept controls and the
// options are stored. The options' preprocessing folder becomes the browser
// folder when the window closes with OK.
TPreprocOkResult PreprocOkClick(TPreprocOkContext& context);

// Cancel: leftovers are deleted; with a preview shown the browser folder and
// the filter are remembered.
void PreprocCancelClick(TPreprocListEditor& lists, bool previewShown, int32_t lastFilter);

// The first and last entry of each list that are files are tested (the
// defect list only when a defect box is on); the first missing one of each
// list is collected.
std::vector<std::string> PreprocMissingListFiles(const TPreprocListEditor& lists);

// Deletes what crashed combine runs of this user left in Folder: private
// block folders whose lock no living engine holds, with their block files
// and lock. A folder without a lock file, another user's, and everything
// else are left alone. The number of folders removed.
int32_t DeleteTempFiles(const std::string& folder);

// Caption + " (%3.1f Gb %s)" with the free space of Folder's disk and the
// lower-cased "Available", when that space is above 0; else Caption.
std::string DiskSpaceCaption(std::string_view caption, const std::string& folder);

} // namespace ov
