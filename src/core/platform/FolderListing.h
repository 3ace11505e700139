#pragma once

#include <string>
#include <vector>

namespace ov::platform {

// Fills List with the files of Folder whose names match the Windows wildcard
// Mask (see MatchesFileMask), hidden ones included, in the order the file
// system returns them: the bare names when NamesOnly is set, else Folder + "/"
// + name. Folders are not listed; a link counts as what it points to. List is
// cleared first and stays empty for an empty or unreadable Folder.
void ListFolderFiles(std::string folder, const std::string& mask, std::vector<std::string>& list,
                     bool namesOnly);

} // namespace ov::platform
