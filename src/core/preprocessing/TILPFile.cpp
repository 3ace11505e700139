/*
 * Reads an image-list file into lines and finds the sections in it by scanning for "#" lines.
 * LoadFromFile must come first; GetSection and GetFilterSections then work on Lines and yield
 * nothing while IsValid is false. Both count light sections by the same test from line index 1, so
 * a position in the list of GetFilterSections serves as lightIndex for GetSection.
 */
#include "preprocessing/TILPFile.h"

#include "platform/TextFileUTF8.h"
#include "vcl/TextHelpers.h"

#include <array>
#include <string_view>

namespace ov {

namespace {

// Section names by kind; light frames have two forms of their own.
constexpr std::array<std::string_view, 5> kSectionNames{"", "#darkframe", "#flatfield", "#flatfielddarkframe",
                                                        "#bias"};

bool IsSectionLine(std::string_view line)
{
    return !line.empty() && line[0] == '#';
}

// Filter headers match by their beginning, since the filter's name follows; case and surrounding
// blanks do not count.
bool IsLightSection(std::string_view line)
{
    const std::string name = LowerCaseAscii(TrimText(line));
    return name == "#light" || name.starts_with("#filter");
}

} // namespace

bool TILPFile::LoadFromFile(const std::string& name)
{
    Lines.clear();
    if (auto lines = platform::LoadStringListUTF8(name)) Lines = std::move(*lines);
    return IsValid();
}

bool TILPFile::IsValid() const
{
    return Lines.size() > 1 && Lines[0].starts_with("#ILP");
}

void TILPFile::GetSection(int32_t kind, int32_t lightIndex, int32_t& first, int32_t& count) const
{
    first = 0;
    count = 0;
    // IsValid also guarantees the second line that is read just below.
    if (!IsValid() || kind < 0 || kind >= static_cast<int32_t>(kSectionNames.size())) return;
    const auto n = static_cast<int32_t>(Lines.size());
    const bool leadingSection = IsSectionLine(Lines[1]);
    int32_t header = -1;
    for (int32_t i = 1; i < n && header < 0; ++i) {
        const std::string& line = Lines[static_cast<size_t>(i)];
        if (!IsSectionLine(line)) continue;
        if (kind == kLights) {
            if (!IsLightSection(line)) continue;
            // The index counts down at each light section passed, so the section that meets it at
            // 0 is the one wanted.
            if (lightIndex == 0)
                header = i;
            else
                --lightIndex;
        } else if (LowerCaseAscii(TrimText(line)) == kSectionNames[static_cast<size_t>(kind)]) {
            header = i;
        }
    }
    // For "#ILP", "a", "b", "#darkframe", "c" no light header is found, but line index 1 is a
    // plain name, so the lights are first = 1, count = 2. The dark frames have their header at 3
    // and give first = 4, count = 1.
    if (header < 0 && (kind != kLights || leadingSection)) return;
    first = header < 0 ? 1 : header + 1;
    int32_t last = first;
    while (last < n && !IsSectionLine(Lines[static_cast<size_t>(last)]))
        ++last;
    count = last - first;
}

std::vector<std::string> TILPFile::GetFilterSections() const
{
    std::vector<std::string> names;
    if (!IsValid()) return names;
    for (size_t i = 1; i < Lines.size(); ++i)
        if (IsSectionLine(Lines[i]) && IsLightSection(Lines[i])) names.push_back(Lines[i].substr(1));
    // A single light section leaves nothing to choose between.
    if (names.size() < 2) names.clear();
    return names;
}

} // namespace ov
