#include "astrometry/ResidualLines.h"

#include "vcl/Format.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace ov {

namespace {

constexpr size_t kResidualsPerLine = 3;

} // namespace

std::vector<std::string> ResidualLines(std::vector<float> residuals)
{
    // Largest first; a residual that is no number goes last rather than
    // breaking the order.
    std::sort(residuals.begin(), residuals.end(),
              [](float a, float b) { return std::isnan(b) ? !std::isnan(a) : a > b; });
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < residuals.size(); ++i) {
        if (!line.empty()) line += ' ';
        line += vcl::FormatFloat("0.00", residuals[i]);
        if ((i + 1) % kResidualsPerLine == 0) {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

} // namespace ov
