#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// Tests on the names and files of a preprocessing run's lists.

// An open-image entry or a comment: not empty and beginning "#".
bool IsCommentLine(std::string_view text);
// The name ends in ".avi", ".AVI" or ".Avi", judged by the first occurrence
// of that form ("a.avi.avi" is not a video name, nor is "a.aVi").
bool IsAviFileName(std::string_view name);
// The same for ".ser", ".SER" and ".Ser".
bool IsSerFileName(std::string_view name);
// The list entry of frame Index of a video: the path without its extension
// and the index as five digits ("/v/jup.avi", 7 gives "/v/jup00007").
std::string VideoFrameEntryName(std::string_view videoPath, int32_t index);

// The file exists, can be read and begins with the four bytes "#PRE" (a
// byte-order mark in front does not count).
bool IsPreprocessingSessionFile(const std::string& name);
// For entry J (above 0) of the list: the earlier entries that hold entry J's
// file name in their text and have the same file name.
int32_t CountNameClashes(const std::vector<std::string>& list, int32_t j);
// The file name of FileName in Folder (a "/" added between them when needed).
std::string SaveDirFileName(std::string_view fileName, std::string_view folder);

} // namespace ov
