#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::platform {

// Fills List with the files of Folder whose names match the Windows wildcard
// Mask (see MatchesFileMask), hidden ones included, in the order the file
// system returns them: the bare names when NamesOnly is set, else Folder + "/"
// + name. Folders are not listed; a link counts as what it points to. List is
// cleared first and stays empty for an empty or unreadable Folder.
void ListFolderFiles(std::string folder, const std::string& mask, std::vector<std::string>& list,
                     bool namesOnly);

// The attributes a Windows file search reports, as they are found here: a
// name beginning with "." (but "..") is hidden, a file the user may not write
// is read-only, every regular file is archived, and nothing is a system file
// or a volume label.
enum TFileAttribute : uint8_t
{
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20
};

// Calls Visit with the name and attributes of every file and folder of
// Folder but "." (and ".." in "/"), in the order the file system returns
// them; a link counts as what it points to, and other entries (sockets,
// devices, broken links) are left out. The read-only and archive bits of
// files are found only with FileBits (an access check per file). False when
// Folder cannot be read.
bool VisitFolderEntries(const std::string& folder, bool fileBits,
                        const std::function<void(std::string_view name, uint8_t attributes)>& visit);

// The data file Name inside Folder, its name compared without regard to ASCII
// case: Folder + "/" + the name as stored, the exact spelling first, else the
// first other spelling in byte order. Empty when there is none, and for a Name
// that could reach beyond Folder or match more than one name (empty, "." or
// "..", with "/", "*" or "?").
std::string FindFolderFile(const std::string& folder, std::string_view name);

// The entry SubPath inside Folder, found part by part as FindFolderFile finds
// a name: "u4b/z001" is the file z001 of the folder u4b, each spelt in any
// ASCII case ("U4B/Z001" finds it too); a trailing "/" ("UCAC3B/") asks for a
// folder instead of a file. Folder + "/" + the parts as stored, or empty when
// any part is missing or could leave Folder (an empty part, "." or "..", "*"
// or "?").
std::string FindFolderSubPath(const std::string& folder, std::string_view subPath);

} // namespace ov::platform
