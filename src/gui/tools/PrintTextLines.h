#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QPrinter;

namespace ov {

// Prints Lines in "Courier New" sized so that 80 characters fill the page
// between its margins, a new page whenever the next line would start below
// the bottom margin; a SizeChange above 0 enlarges the font by
// (SizeChange + 10) / 10. False when the printer cannot be started.
bool PrintTextLines(QPrinter& printer, const std::vector<std::string>& lines, int32_t sizeChange);

} // namespace ov
