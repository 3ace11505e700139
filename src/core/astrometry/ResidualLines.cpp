#include "astrometry/ResidualLines.h"

#include "vcl/Format.h"

#include <algorithm>
#include <functional>

namespace ov {

namespace {

constexpr size_t kResidualsPerLine = 3;

} // namespace

std::vector<std::string> ResidualLines(std::vector<float> residuals)
{
    std::sort(residuals.begin(), residuals.end(), std::greater<float>());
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
