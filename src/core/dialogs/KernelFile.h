#pragma once

#include <string>
#include <vector>

namespace ov {

class TKernelGrid;

// The kernel file ".cnv": "15", "15", "MONO", then the 225 cell texts from
// the kernel's bottom row up, each row from the left, lines ending CR LF.
// It is read as a text image, so any size, "COLOR" files and ".txt" files of
// the same layout open too; the grid takes the bottom-left 15 x 15 grey values.

// The file's lines for the grid, each cell's text as written in it.
std::vector<std::string> KernelFileLines(const TKernelGrid& grid);
// Reads FileName into the grid ("%.6g"; cells beyond the file 0); false,
// silently, when it is not a text image. Caption (the dialog's) is cut
// before a " - " after its first character, then " - " and the file's name
// are appended.
bool ReadKernelFile(TKernelGrid& grid, const std::string& fileName, std::string& caption);
// Writes the grid to FileName through a temporary file; on failure the write
// error box, false.
bool WriteKernelFile(const TKernelGrid& grid, const std::string& fileName);

// The open and save dialogs in the convolution folder, then the above; false
// when cancelled.
bool LoadKernelFile(TKernelGrid& grid, std::string& caption);
bool SaveKernelFile(const TKernelGrid& grid);

} // namespace ov
