/*
 * Moves files to the trash and copies or moves them into a folder, collecting the names that
 * failed and showing them in one message box. Deleting picks a trash folder on the file's own
 * volume, claims a free name there by writing its record, and then renames the file into place.
 * Copying writes a temporary file beside the target and renames it last, and moving copies only
 * when a rename cannot cross volumes. One file's failure does not stop the rest of the list.
 */
#include "platform/ShellFileOperations.h"

#include "platform/FileDescriptor.h"
#include "vcl/MessageBoxes.h"
#include "vcl/TextHelpers.h"
#include "vcl/UiServices.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace ov::platform {

namespace {

constexpr const char* kOperationsCaption = "Files";

std::string HomeOfUser()
{
    // A relative HOME is ignored, since the trash would then depend on the current folder.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* account = getpwuid(getuid()); account != nullptr && account->pw_dir != nullptr)
        return account->pw_dir;
    return {};
}

std::string HomeTrashFolder()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        return std::string(data) + "/Trash";
    const std::string home = HomeOfUser();
    return home.empty() ? std::string() : home + "/.local/share/Trash";
}

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".".
std::string ParentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A path that ends in "/" gives an empty name.
std::string BaseNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes Folder (and its missing parents) with mode 0700; true when it is a
// folder afterwards.
bool MakeFolders(const std::string& folder)
{
    struct stat st;
    // lstat does not follow links, so a symbolic link at this place counts as no folder and the
    // call fails.
    if (lstat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string parent = ParentOf(folder);
    // ParentOf returns "/" for "/" and "." for ".", so the comparison stops the recursion there.
    if (parent != folder && !MakeFolders(parent)) return false;
    // EEXIST covers another process making the folder between the lstat and the mkdir.
    return mkdir(folder.c_str(), 0700) == 0 ||
           (errno == EEXIST && lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

// A trash folder with its two subfolders, made when missing; a link in its
// place is refused, since the files would end up where it points.
bool PrepareTrash(const std::string& trash)
{
    if (!MakeFolders(trash)) return false;
    struct stat st;
    // The folder must belong to this user, even when it existed before.
    if (lstat(trash.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    for (const char* sub : {"/files", "/info"}) {
        const std::string folder = trash + sub;
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

// The top folder of the volume holding Folder: the last ancestor on the same
// device.
std::string VolumeTop(const std::string& folder, dev_t device)
{
    // For a file in "/media/usb/a" on a stick mounted at "/media/usb", the walk goes up to
    // "/media/usb" and stops there, because "/media" is on another device.
    std::string top = folder;
    while (top != "/") {
        const std::string parent = ParentOf(top);
        struct stat st;
        if (stat(parent.c_str(), &st) != 0 || st.st_dev != device) break;
        top = parent;
    }
    return top;
}

// The volume's trash of this user: "$topdir/.Trash/$uid" when the
// administrator's ".Trash" is a real sticky folder, else "$topdir/.Trash-$uid".
std::string VolumeTrash(const std::string& top)
{
    // For the root volume the base is empty, which avoids a path starting with "//".
    const std::string base = top == "/" ? std::string() : top;
    const std::string uid = std::to_string(getuid());
    struct stat st;
    const std::string shared = base + "/.Trash";
    // When the shared folder is unsuitable or this user's part of it cannot be prepared, the
    // user's own folder below is tried instead.
    if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0 &&
        PrepareTrash(shared + "/" + uid))
        return shared + "/" + uid;
    const std::string own = base + "/.Trash-" + uid;
    return PrepareTrash(own) ? own : std::string();
}

// Percent-encodes each part of the path (the separators stay), as the Path
// key of a trash record wants it.
std::string EncodeTrashPath(std::string_view path)
{
    std::string out;
    for (size_t start = 0;;) {
        const size_t slash = path.find('/', start);
        // "/a/b" is handled as "", "a" and "b", with the slashes added back between them. For the
        // last part the count is npos, which takes the rest of the text.
        out += PercentEncode(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) return out;
        out += '/';
        start = slash + 1;
    }
}

std::string LocalDeletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // The result has 19 characters and carries no time zone.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Writes the record "info/<name>.trashinfo" for a name that no other record
// holds (O_EXCL claims it) and returns that name; empty when none could be
// written. Name, name.2, name.3, ... are tried in turn.
std::string ClaimTrashName(const std::string& trash, const std::string& name, const std::string& recordPath)
{
    const std::string record =
        "[Trash Info]\nPath=" + EncodeTrashPath(recordPath) + "\nDeletionDate=" + LocalDeletionDate() + "\n";
    // For "report" the candidates are "report", "report.2" and so on up to "report.9999", after
    // which the claim fails.
    for (int32_t n = 1; n < 10000; ++n) {
        const std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
        const std::string info = trash + "/info/" + candidate + ".trashinfo";
        struct stat st;
        // A file can lie here without a record. Its name is skipped, because the later rename
        // would silently replace it.
        if (lstat((trash + "/files/" + candidate).c_str(), &st) == 0) continue;
        const TFd fd(open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd.Get() < 0) {
            // Another record holds this name, perhaps one written a moment ago by another process,
            // so the next number is tried.
            if (errno == EEXIST) continue;
            return {};
        }
        if (write(fd.Get(), record.data(), record.size()) != static_cast<ssize_t>(record.size())) {
            // A partly written record is removed, which also frees the claimed name.
            unlink(info.c_str());
            return {};
        }
        return candidate;
    }
    return {};
}

// The path a file takes in a volume's trash record: relative to the top of
// the volume.
std::string RecordPathIn(const std::string& path, const std::string& top)
{
    // With top "/media/usb" and path "/media/usb/a/b", the cut at 11 leaves "a/b". The root has no
    // such prefix to cut, so its paths stay absolute.
    if (top == "/") return path;
    return path.substr(top.size() + 1);
}

// Where the file Path (found with St) goes: the trash folder and the path
// its record names.
struct TTrashPlace
{
    std::string Folder;
    std::string RecordPath;
};

// Prefers the home trash, but only on the file's own device, because MoveToTrash relies on rename,
// which cannot cross devices. Home records keep the absolute path, volume records a relative one.
// An empty Folder means that no trash could be prepared.
TTrashPlace FindTrash(const std::string& path, const struct stat& st)
{
    const std::string home = HomeTrashFolder();
    struct stat homeStat;
    // The folder is made before the stat, since its device is known only once it exists. It may
    // therefore be created even when the file ends up in another trash.
    if (!home.empty() && MakeFolders(home) && stat(home.c_str(), &homeStat) == 0 &&
        homeStat.st_dev == st.st_dev && PrepareTrash(home))
        return {home, path};
    const std::string top = VolumeTop(ParentOf(path), st.st_dev);
    return {VolumeTrash(top), RecordPathIn(path, top)};
}

bool MoveToTrash(const std::string& path)
{
    struct stat st;
    // lstat makes a symbolic link itself go to the trash, not the file it points to.
    if (path.empty() || path[0] != '/' || lstat(path.c_str(), &st) != 0) return false;
    const TTrashPlace place = FindTrash(path, st);
    if (place.Folder.empty()) return false;
    // The record comes before the move: it reserves the name, so no two files get the same place.
    const std::string name = ClaimTrashName(place.Folder, BaseNameOf(path), place.RecordPath);
    if (name.empty()) return false;
    if (rename(path.c_str(), (place.Folder + "/files/" + name).c_str()) == 0) return true;
    // Without the file the record would describe nothing, so it is withdrawn.
    unlink((place.Folder + "/info/" + name + ".trashinfo").c_str());
    return false;
}

// Copies the regular file Source to Target through a temporary file beside
// Target, with Source's permissions and times; false (Target untouched) on
// any failure.
bool CopyFileKeepingTime(const std::string& source, const std::string& target)
{
    const TFd in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    // The type is checked on the open descriptor, so the file tested is the one that gets copied.
    if (in.Get() < 0 || fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The temporary file shares the target's folder so that the final rename stays on one file
    // system. mkstemp replaces the X characters in this string, which afterwards holds the real
    // name.
    std::string temporary = ParentOf(target) + "/." + BaseNameOf(target) + ".XXXXXX";
    const TFd out(mkstemp(temporary.data()));
    if (out.Get() < 0) return false;
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(in.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A return of 0 is the end of the file; a negative one is a read error and fails the
            // copy.
            ok = n == 0;
            break;
        }
        // A write may take only part of the buffer: if 40000 of 65536 bytes are accepted, the next
        // round sends the remaining 25536.
        for (ssize_t done = 0; done < n && ok;) {
            const ssize_t w = write(out.Get(), buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
        if (!ok) break;
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    // The order matters: the times are set after the last write, which would change them, and the
    // data is flushed before the rename makes it visible under the target name. The first failing
    // step skips the rest.
    ok = ok && fchmod(out.Get(), st.st_mode & 07777) == 0 && futimens(out.Get(), times) == 0 &&
         fsync(out.Get()) == 0 && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

bool MoveFileAcross(const std::string& source, const std::string& target)
{
    if (rename(source.c_str(), target.c_str()) == 0) return true;
    // Only a move between file systems is worth copying; other rename errors would not be cured by
    // it.
    if (errno != EXDEV) return false;
    if (!CopyFileKeepingTime(source, target)) return false;
    // If the source cannot be removed, both files exist and the move counts as failed.
    return unlink(source.c_str()) == 0;
}

void ReportFailures(const std::string& what, const std::vector<std::string>& failed)
{
    if (failed.empty()) return;
    std::string text = what;
    for (const std::string& name : failed)
        text += "\r\n" + name;
    vcl::ShowErrorBox("ERROR", text);
}

} // namespace

// Not a pure query: finding the folder can create it and its subfolders. The result is empty for a
// relative or missing path.
std::string TrashFolderFor(const std::string& path)
{
    struct stat st;
    if (path.empty() || path[0] != '/' || lstat(path.c_str(), &st) != 0) return {};
    return FindTrash(path, st).Folder;
}

bool ShellDeleteFiles(const std::vector<std::string>& names, bool confirm)
{
    if (names.empty()) return true;
    if (confirm) {
        const std::string text = names.size() == 1
                                     ? "Move \"" + BaseNameOf(names[0]) + "\" to the trash?"
                                     : "Move these " + std::to_string(names.size()) + " files to the trash?";
        // Any answer but Yes, including a closed box, cancels the whole deletion.
        if (vcl::AppMessageBox(kOperationsCaption, text,
                               vcl::MB_YESNO | vcl::MB_ICONQUESTION | vcl::MB_TASKMODAL | vcl::MB_TOPMOST) !=
            vcl::IDYES)
            return false;
    }
    std::vector<std::string> failed;
    for (const std::string& name : names)
        if (!MoveToTrash(name)) failed.push_back(name);
    ReportFailures("Cannot move to the trash:", failed);
    return failed.empty();
}

bool ShellCopyOrMoveFiles(bool move, const std::vector<std::string>& names, const std::string& destination,
                          bool confirm)
{
    struct stat folder;
    if (destination.empty() || stat(destination.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        ReportFailures("Cannot find the folder:", {destination});
        return false;
    }
    const std::string base = destination.back() == '/' ? destination : destination + "/";
    std::vector<std::string> failed;
    for (const std::string& source : names) {
        const std::string target = base + BaseNameOf(source);
        struct stat from, to;
        // stat follows links, so a link to a regular file is accepted, while folders and missing
        // files are listed as failed.
        if (stat(source.c_str(), &from) != 0 || !S_ISREG(from.st_mode)) {
            failed.push_back(source);
            continue;
        }
        if (stat(target.c_str(), &to) == 0) {
            // Equal device and inode mean that source and target are the same file, so there is
            // nothing to do and it is not counted as a failure.
            if (to.st_dev == from.st_dev && to.st_ino == from.st_ino) continue;
            if (S_ISDIR(to.st_mode)) {
                failed.push_back(source);
                continue;
            }
            if (confirm) {
                const int32_t answer = vcl::AppMessageBox(
                    kOperationsCaption, "Replace the file \"" + target + "\"?",
                    vcl::MB_YESNOCANCEL | vcl::MB_ICONQUESTION | vcl::MB_TASKMODAL | vcl::MB_TOPMOST);
                // No skips just this file and does not count as a failure.
                if (answer == vcl::IDNO) continue;
                if (answer != vcl::IDYES) {
                    // Cancel ends the run: files already handled stay where they are, and failures
                    // so far are still reported.
                    ReportFailures(move ? "Cannot move:" : "Cannot copy:", failed);
                    return false;
                }
            }
        }
        // Both ways replace an existing target, so without confirm this happens unasked.
        const bool ok = move ? MoveFileAcross(source, target) : CopyFileKeepingTime(source, target);
        if (!ok) failed.push_back(source);
    }
    ReportFailures(move ? "Cannot move:" : "Cannot copy:", failed);
    return failed.empty();
}

} // namespace ov::platform
