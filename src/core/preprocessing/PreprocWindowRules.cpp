/*
 * Carries out what the preprocessing window's OK and Cancel do, and clears spill folders that
 * earlier runs left on disk. PreprocOkClick first puts its questions, with PreprocMissingListFiles
 * supplying the names for the second, and stores recent lists and options once both are passed.
 * Both buttons call DeleteTempFiles, which lists the matching folders and hands each to
 * RemoveLeftoverSpillFolder. That helper relies on an exclusive file lock to tell an abandoned
 * folder from one in use. Results go to GlobalOptions, the session's lists and the recent-lists
 * box, which the functions share.
 */
#include "preprocessing/PreprocWindowRules.h"

#include "base/FileNameHelpers.h"
#include "base/options/TOVOptions.h"
#include "platform/FileServices.h"
#include "preprocessing/PreprocListEditor.h"
#include "preprocessing/TPPRecent.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/TSigmaMan.h"
#include "ui/ListHelpers.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/TextHelpers.h"
#include "vcl/UiServices.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

// Length of the tail after kSpillFolderPrefix. IsSpillFolderName demands exactly this many further
// characters but does not look at which they are.
constexpr size_t kRulesSpillRandomChars = 6;

// The block files of a spill folder: "PreProc" + four digits + ".tmp".
bool IsSpillBlockFileName(std::string_view name)
{
    // 7 letters, 4 digits and 4 characters of extension make 15. The length is tested first
    // because the digit test below reads positions 7 to 10 without a check of its own.
    // "PreProc0012.tmp" passes, "PreProc012.tmp" fails on length.
    if (name.size() != 15 || !name.starts_with("PreProc") || !name.ends_with(".tmp")) return false;
    return std::all_of(name.begin() + 7, name.begin() + 11, [](char c) { return c >= '0' && c <= '9'; });
}

bool IsSpillFolderName(std::string_view name)
{
    return name.size() == kSpillFolderPrefix.size() + kRulesSpillRandomChars &&
           name.starts_with(kSpillFolderPrefix);
}

// Removes a spill folder that its engine left behind. The lock is taken
// first: a living engine holds it, and a folder without one may be an
// engine that has only just made it.
bool RemoveLeftoverSpillFolder(int parentFd, const std::string& name)
{
    // Opened relative to the parent's descriptor, and every later step uses the descriptors, so a
    // path renamed meanwhile cannot redirect the deletion. O_NOFOLLOW refuses a symbolic link that
    // carries a matching name.
    const int folderFd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0) return false;
    struct stat info
    {
    };
    // In a temporary folder shared by several users, a folder of another owner is left as it is.
    if (fstat(folderFd, &info) != 0 || info.st_uid != geteuid()) {
        close(folderFd);
        return false;
    }
    const std::string lockName(kSpillLockName);
    // Without O_CREAT a missing lock file makes the open fail, which leads to the same early
    // return as a lock that is held.
    const int lockFd = openat(folderFd, lockName.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    // LOCK_NB makes the call fail at once when an engine holds the lock; otherwise the window
    // would hang until that run ended.
    if (lockFd < 0 || flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (lockFd >= 0) close(lockFd);
        close(folderFd);
        return false;
    }
    // The names are collected before the first unlink, so the folder does not change while readdir
    // walks it.
    std::vector<std::string> blocks;
    // closedir also closes the descriptor it was given, so the stream gets a duplicate and
    // folderFd stays usable for the unlinkat calls.
    if (DIR* dir = fdopendir(dup(folderFd))) {
        while (const dirent* entry = readdir(dir))
            if (IsSpillBlockFileName(entry->d_name)) blocks.emplace_back(entry->d_name);
        closedir(dir);
    }
    for (const std::string& block : blocks)
        unlinkat(folderFd, block.c_str(), 0);
    // The lock file goes after the blocks and while the lock is still held, so the blocks are
    // deleted under its protection.
    unlinkat(folderFd, lockName.c_str(), 0);
    close(lockFd);
    close(folderFd);
    // A directory can be removed only when empty. A file that is not a block or the lock therefore
    // keeps the folder in place, and the result is false.
    return unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

} // namespace

// Testing just the two ends keeps the check quick for lists of hundreds of files, at the price
// that a gap in the middle goes unnoticed here.
std::vector<std::string> PreprocMissingListFiles(const TPreprocListEditor& lists)
{
    const TPreprocSession& session = lists.Session;
    std::vector<std::string> missing;
    for (int32_t kind = kListImages; kind <= kListDefect; ++kind) {
        if (kind == kListDefect && !session.CBDmapIm && !session.CBDmapFl) continue;
        const auto& list = session.Lists[static_cast<size_t>(kind)];
        if (list.empty()) continue;
        // A list of one entry is tested once, since its front and back are the same string.
        std::vector<const std::string*> tested{&list.front()};
        if (list.size() > 1) tested.push_back(&list.back());
        for (const std::string* entry : tested) {
            // These entries are not paths on disk: separators, comment lines and images already
            // open in the program. A file test would report them as missing.
            if (IsListSeparator(*entry) || entry->starts_with('#') || entry->starts_with("[ #")) continue;
            if (!platform::FileExists(*entry)) {
                missing.push_back(*entry);
                // One name per list is enough for the question, so a list with both ends missing
                // adds a single line to the message.
                break;
            }
        }
    }
    return missing;
}

// The order matters: both questions come before anything is stored or deleted, so a refusal leaves
// the options, the recent lists and the disk as they were. The separators dropped at the start
// stay dropped even then.
TPreprocOkResult PreprocOkClick(TPreprocOkContext& context)
{
    TPreprocListEditor& lists = context.Lists;
    TPreprocSession& session = lists.Session;
    vcl::IUiServices& ui = vcl::UiServices();

    // Done first because the caption further down takes item 0 of the images list as the first
    // file name.
    lists.DropLeadingSeparators();

    // Asked when raw frames are to be aligned and none of the three demosaic settings is on; a
    // single one of them suffices to skip the question.
    if (session.FirstImageIsRaw() && session.AlignMode != kAlignNone &&
        !GlobalOptions.Dslr.DCColorSynthesis && !session.CBDemosaicRGB && !session.CBDemosaicCMY) {
        const std::string text =
            Translate("Stacking DSLR images requires Demosaic.") + "\n" + Translate("Continue anyway?");
        if (ui.MessageBox(Translate("Warning"), text, vcl::MB_OKCANCEL | vcl::MB_ICONWARNING) != vcl::IDOK)
            return TPreprocOkResult::StayOnOptions;
    }

    const std::vector<std::string> missing = PreprocMissingListFiles(lists);
    if (!missing.empty()) {
        std::string text = Translate("Cannot find file") + "\n";
        for (const std::string& name : missing)
            text += "\n" + name;
        text += "\n\n" + Translate("Continue anyway?");
        if (ui.MessageBox(Translate("Warning"), text, vcl::MB_OKCANCEL | vcl::MB_ICONWARNING) != vcl::IDOK)
            return TPreprocOkResult::StayOnFiles;
    }

    const int32_t images = session.FileCount(kListImages);
    const int32_t masters = session.ListCount(kListDark) + session.ListCount(kListFlat) +
                            session.ListCount(kListFDark) + session.ListCount(kListBias);
    const std::string caption = TPPRecent::DescribeList(
        images, masters, std::string(ExtractFileName(session.ListItem(kListImages, 0))),
        std::string(ExtractFileName(session.ListItem(kListImages, session.ListCount(kListImages) - 1))));
    // The caption is empty when there are neither images nor masters, and then nothing is added to
    // the recent lists.
    if (!caption.empty()) {
        std::vector<std::string>& items = context.RecentItems;
        // Item 0 is the box's heading and not a stored set. It must exist before the next two
        // lines, which work from begin() + 1.
        if (items.empty()) items.push_back(Translate("Recent files") + " ...");
        // An equal caption is taken out and put back at the top, so a set used again moves up
        // without appearing twice.
        items.erase(std::remove(items.begin() + 1, items.end(), caption), items.end());
        items.insert(items.begin() + 1, caption);
        // The tag is 10 plus the list kind, which keeps it at the two digits TPPRecent accepts.
        // Empty lists are stored too, as a header without entries. The defect list is left out;
        // its first entry goes to the options below.
        for (int32_t kind = kListImages; kind <= kListBias; ++kind)
            context.Recent.StoreList(caption, 10 + kind, session.Lists[static_cast<size_t>(kind)]);
    }

    // Safe to call while another instance is combining, because folders with a held lock are
    // skipped.
    DeleteTempFiles(session.TempFolder());
    if (context.StoreControls) context.StoreControls();

    TPreprocessingOptions& options = GlobalOptions.Preprocessing;
    options.DefectMap =
        session.Lists[kListDefect].empty() ? std::string() : session.Lists[kListDefect].front();
    options.DefectMapMode = session.CBDefectMapMode;

    // Without frames to run, the browser folder is not remembered and the window closes as Cancel,
    // yet the remaining options are stored in both cases.
    const bool run = session.HasFrames();
    if (run) GlobalOptions.Files.PreprocDir = lists.BrowserFolder;
    options.FractionalAlign = session.CBFractional;
    options.LastFilter = context.LastFilter;
    return run ? TPreprocOkResult::CloseOk : TPreprocOkResult::CloseCancel;
}

// The clean-up comes before the preview test, so it takes place on every cancel.
void PreprocCancelClick(TPreprocListEditor& lists, bool previewShown, int32_t lastFilter)
{
    DeleteTempFiles(lists.Session.TempFolder());
    if (!previewShown) return;
    GlobalOptions.Files.PreprocDir = lists.BrowserFolder;
    GlobalOptions.Preprocessing.LastFilter = lastFilter;
}

int32_t DeleteTempFiles(const std::string& folder)
{
    // A folder that is missing or cannot be read simply counts as nothing removed.
    const int parentFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return 0;
    std::vector<std::string> candidates;
    if (DIR* dir = fdopendir(dup(parentFd))) {
        while (const dirent* entry = readdir(dir))
            if (IsSpillFolderName(entry->d_name)) candidates.emplace_back(entry->d_name);
        closedir(dir);
    }
    int32_t removed = 0;
    for (const std::string& name : candidates)
        if (RemoveLeftoverSpillFolder(parentFd, name)) ++removed;
    close(parentFd);
    return removed;
}

std::string DiskSpaceCaption(std::string_view caption, const std::string& folder)
{
    std::string text(caption);
    // An empty folder name counts as no space and gives the bare caption. With 12.34 free, "Temp"
    // becomes "Temp (12.3 Gb available)" in English.
    const double gb = folder.empty() ? 0.0 : platform::DiskFreeGB(folder);
    if (gb > 0.0) text += vcl::Format(" (%3.1f Gb %s)", {gb, LowerCaseAscii(Translate("Available"))});
    return text;
}

} // namespace ov
