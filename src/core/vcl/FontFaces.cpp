#include "vcl/FontFaces.h"

#include "vcl/UiServices.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace ov::vcl {

namespace {

// Faces drawn to the same advance widths as the face they stand in for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kMetricStandIns = {{
    {"Arial", "Liberation Sans"},
    {"Arial", "Arimo"},
    {"Courier New", "Liberation Mono"},
    {"Courier New", "Cousine"},
    {"Times New Roman", "Liberation Serif"},
    {"Times New Roman", "Tinos"},
    {"Calibri", "Carlito"},
    {"Cambria", "Caladea"},
}};

} // namespace

bool IsFaceFor(std::string_view requested, std::string_view resolved)
{
    // Tested first, since two empty names would otherwise pass as equal.
    if (requested.empty() || resolved.empty()) return false;
    if (requested == resolved) return true;
    // The table works one way: "Arial" accepts "Arimo", but "Arimo" does not accept "Arial".
    for (const auto& [face, standIn] : kMetricStandIns)
        if (requested == face && resolved == standIn) return true;
    return false;
}

std::string IUiServices::ResolvedFontFamily(const std::string& name)
{
    const std::vector<std::string> families = FontFamilies();
    return std::find(families.begin(), families.end(), name) != families.end() ? name : std::string();
}

std::string InstalledFace(const std::string& name)
{
    std::string resolved = UiServices().ResolvedFontFamily(name);
    return IsFaceFor(name, resolved) ? resolved : std::string();
}

bool FontFaceInstalled(const std::string& name)
{
    return !InstalledFace(name).empty();
}

} // namespace ov::vcl
