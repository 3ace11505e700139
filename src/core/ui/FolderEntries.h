#pragma once

#include "platform/FolderListing.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The kinds of entries a file list shows (its FileType): the file
// attributes it asks for (see platform::TFileAttribute), and ftNormal for
// files with none of them.
enum TFileTypeFlag : uint8_t
{
    ftReadOnly = platform::faReadOnly,
    ftHidden = platform::faHidden,
    ftSystem = platform::faSysFile,
    ftVolumeID = platform::faVolumeID,
    ftDirectory = platform::faDirectory,
    ftArchive = platform::faArchive,
    ftNormal = 0x80
};
using TFileType = uint8_t;

// One entry of a file list: a file's name, or a folder's as "[name]".
struct TFolderEntry
{
    std::string Text;
    bool Folder = false;
};

// The entries of Folder for a file list: Mask is split at ";" and each part
// lists the entries whose names match it (MatchesFileMask), so an entry
// matching two parts comes twice, except that the part "*.fz" leaves out
// names holding ".fits.fz" (in any case) within their last ten characters,
// which the other FITS parts list. An entry with a hidden, system or folder
// attribute that FileType does not ask for is left out, and without
// ftNormal so is one that has none of FileType's attributes. Folders come as
// "[name]" ("[..]" outside the root). The entries are sorted by their texts
// without regard to ASCII case. Empty for a folder that cannot be read.
std::vector<TFolderEntry> ReadFolderEntries(const std::string& folder, const std::string& mask,
                                            TFileType fileType);

} // namespace ov
