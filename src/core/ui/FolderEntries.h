#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The kinds of entries a file list shows (its FileType), with the bits of
// the file attributes they stand for. On Linux a name beginning with "." is
// hidden, a file the user may not write is read-only, every regular file
// counts as archived, and nothing is a system file or a volume label.
enum TFileTypeFlag : uint8_t
{
    ftReadOnly = 0x01,
    ftHidden = 0x02,
    ftSystem = 0x04,
    ftVolumeID = 0x08,
    ftDirectory = 0x10,
    ftArchive = 0x20,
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
