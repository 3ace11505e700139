#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// An image-list file (".ilp"): line 1 begins "#ILP"; "#" lines open sections
// ("#light" or any "#filter..." for light frames, "#darkframe", "#flatfield",
// "#flatfielddarkframe", "#bias"); the other lines are file names. Lines from
// line 2 up to the first section are light frames.
//
//   TILPFile ilp;
//   int32_t first = 0, count = 0;
//   if (ilp.LoadFromFile(name)) ilp.GetSection(kIlpDarkFrames, 0, first, count);
class TILPFile
{
public:
    // The kinds of a section, by the preprocessing window's list index.
    static constexpr int32_t kLights = 0;
    static constexpr int32_t kDarkFrames = 1;
    static constexpr int32_t kFlatFields = 2;
    static constexpr int32_t kFlatDarks = 3;
    static constexpr int32_t kBias = 4;

    std::vector<std::string> Lines;

    // Clears and reads the file (left empty when it cannot be read); IsValid.
    bool LoadFromFile(const std::string& name);
    // More than one line, and line 1 begins "#ILP".
    bool IsValid() const;
    // The lines of the section of Kind (for light frames the one at
    // LightIndex among the light and filter sections, from 0): First is the
    // index (from 0) of its first file line, Count the lines up to the next
    // "#" line or the end. Both 0 when there is none.
    void GetSection(int32_t kind, int32_t lightIndex, int32_t& first, int32_t& count) const;
    // The light and filter section headers without their "#", as written;
    // empty when there are fewer than two.
    std::vector<std::string> GetFilterSections() const;
};

} // namespace ov
