#pragma once

#include <string>
#include <vector>

namespace ov {

// The residuals of a calibration window's memo: largest first, each "0.00",
// three to a line separated by single blanks.
std::vector<std::string> ResidualLines(std::vector<float> residuals);

} // namespace ov
