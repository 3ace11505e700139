#pragma once

#include <QString>

#include <string>

namespace ov {

// The fonts of the screen as the program chooses them.

// The font Name is among the screen's fonts.
bool FontInstalled(const std::string& name);
// The screen font a window gets for the face Name (Name itself or its
// metric-compatible stand-in), as a font list spells it; "" when the screen
// has neither.
QString ScreenFace(const std::string& name);
// The fixed-pitch font of editors and reports for Name ("AUTO", or a font
// name): see MonoFont.h; the menu font and the caption height are the
// running application's.
std::string ChooseMonoFont(const std::string& name);

} // namespace ov
