#pragma once

#include "vcl/SystemColors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// What the drive, folder, filter and file controls compute without a
// window. On Linux the drives are the mounted volumes, "/" standing for the
// system drive, and a folder's path items are "/" and then each folder.

// The highlight of a selected or focused entry (Strong: a marker entry of a
// file list), from the window colour: darker on a light window (green above
// 0x60), lighter on a dark one, a little more for the focused entry.
vcl::TColor FileCtlHighlightColor(bool focused, bool strong);

// The number of path separators ("/") in Path.
int32_t CountBackslashes(std::string_view path);

// The path items of Folder: "/" and then each folder name ("/a/b" -> "/",
// "a", "b"); only "/" for an empty or relative path.
std::vector<std::string> FolderPathItems(std::string_view folder);
// The folder that path item Index of Items stands for.
std::string FolderOfPathItem(const std::vector<std::string>& items, int32_t index);

// The indent of a folder-list entry: path item Index at Index x 4 + 2, a
// subfolder of Directory at (separators in Directory) x 4 + 6.
int32_t DirListIndent(bool pathItem, int32_t index, std::string_view directory);

// The kinds of drives the drive list tells apart by their glyphs.
enum class TDriveKind : uint8_t
{
    Removable,
    Optical,
    Fixed,
    Network
};
// The kind of a volume mounted at RootPath with the file system FsType.
TDriveKind DriveKindOf(std::string_view rootPath, std::string_view fsType);
// A volume the drive list shows: "/" and volumes holding the user's files,
// not the system's own (kernel, run-time and package mounts).
bool IsUserVolume(std::string_view rootPath, std::string_view fsType);

} // namespace ov
