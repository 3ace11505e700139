#pragma once

#include <string>
#include <vector>

namespace ov::platform {

// The file operations the image browser offers on the files the user
// marked, done here without any shell: deleting moves the files into the
// desktop trash, from which the file manager can put them back; copying and
// moving ask before a file of the same name is replaced.

// Moves every file of Names (full paths) to the trash of the freedesktop.org
// desktop trash standard: the home trash ($XDG_DATA_HOME/Trash, by default
// ~/.local/share/Trash) for files on its volume, else the volume's own
// "$topdir/.Trash/$uid" (when an administrator made a sticky ".Trash") or
// "$topdir/.Trash-$uid", each file beside its ".trashinfo" record. Nothing is
// ever deleted for good: a file no trash takes stays where it is and is
// named in an error box. With Confirm the user is asked first (a "No" does
// nothing and gives false). True when every file went to the trash.
bool ShellDeleteFiles(const std::vector<std::string>& names, bool confirm);

// Copies (or moves) every file of Names into the folder Destination under
// its own name. A copy keeps the modification time and the permissions and
// appears only once complete (it is written beside the target and renamed);
// a move renames the file, or between file systems copies it and then
// removes the original. A file of the same name in Destination is replaced
// without a question unless Confirm, in which case the user answers Yes
// (replace), No (skip this file) or Cancel (stop here). A file onto itself
// is skipped. True when the operation ran to its end without a failure or a
// Cancel; failures are named in an error box.
bool ShellCopyOrMoveFiles(bool move, const std::vector<std::string>& names, const std::string& destination,
                          bool confirm);

// The trash folder (holding "files" and "info") that takes the file Path
// (see ShellDeleteFiles); empty when the file or every trash is out of reach.
std::string TrashFolderFor(const std::string& path);

} // namespace ov::platform
