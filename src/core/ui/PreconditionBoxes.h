#pragma once

#include <string>

namespace ov {

// The messages of a command whose precondition failed: an information box
// titled with the command's caption, its text translated.
void NeedOneImage(const std::string& caption);
void NeedTwoImages(const std::string& caption);
void NeedThreeImages(const std::string& caption);
void NeedCalibration(const std::string& caption);
void NeedStars(const std::string& caption);
void NeedSelection(const std::string& caption);

} // namespace ov
