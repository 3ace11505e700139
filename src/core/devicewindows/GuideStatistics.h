#pragma once

#include <cstdint>
#include <string>

namespace ov {

struct TGuideHistory;

// The scroll offset of the time graphs while the left button drags them: the
// distance dragged in graph steps (GraphZoom pixels a sample) added to the
// offset at the press, kept within -1..10000.
int32_t DraggedGraphOffset(int32_t pressX, int32_t nowX, int32_t graphZoom, int32_t pressOffset);

// A dead band after its "+" (Direction > 0) or "-" button: 0.01 pixel up or
// down, kept within 0.05..3 pixels.
double StepDeadBand(double pixels, int32_t direction);

// The guide log of History as the clipboard takes it: each line followed by
// a line break (CR LF, as in the file).
std::string GuideLogClipboardText(const TGuideHistory& history);

// The guide log of History into the file Path; the program's write-error box
// and false when it cannot be written.
bool SaveGuideLog(const TGuideHistory& history, const std::string& path);

} // namespace ov
