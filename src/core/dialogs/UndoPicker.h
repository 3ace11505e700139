#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;

// The line of an undo level whose image has no history.
inline constexpr const char* kUnknownUndoLine = "?          ?";

// One line per undo level of Document, newest first: line i names the
// operation that made image i (the last entry of that level's history, its
// display text computed once and kept in the entry).
std::vector<std::string> UndoPickerLines(TAstroDocument& document,
                                         const std::function<std::string(const std::string&)>& translate);
// The levels to undo when line Index is chosen: Index + 1 within 1..1000.
int32_t UndoPickerLevel(int32_t index);

} // namespace ov
