#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TFitsStrings;

// The card tests and the annotation reader of the history and annotation
// cards (see TFitsStrings, "History and annotation cards").

// Line Index is a history item card: exactly 80 characters, "HISTORY " first,
// "A" in column 77 and digits in columns 78 and 80 (79 is not looked at).
bool FitsIsHistoryItemCard(const TFitsStrings& header, int32_t index);
// Line Index begins with "HISTORY   {_".
bool FitsIsHistoryContinuation(const TFitsStrings& header, int32_t index);

// The annotation texts of the annotation cards among Source, any list of
// lines: each text is columns 19 to 79 of its cards, filling blanks included.
// A text ends with its card that has "}" in column 80; a card with neither
// "_" nor "}" there, or any other line, drops what was collected so far.
void FitsLoadAnnotations(const std::vector<std::string>& source, std::vector<std::string>& annotations);

} // namespace ov
