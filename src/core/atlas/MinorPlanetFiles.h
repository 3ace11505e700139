#pragma once

#include "atlas/TMinorPlanets.h"

#include <array>
#include <string_view>

namespace ov {

// What a line of an orbit file is: no orbit (a header), an orbit, or an
// orbit line whose elements cannot be read whole.
enum class TOrbitLineKind
{
    None,
    Orbit,
    Malformed
};

// The epoch of the last line: the lines of a file share a few epochs, each
// read once.
struct TPackedEpochCache
{
    std::array<char, 5> Packed{};
    double Epoch = 0.0;
    bool Valid = false;
};

// Reads one line of MPCORB.DAT into Item (set only for an orbit); Epochs
// carries the epoch of the previous lines read with it.
TOrbitLineKind ParseMpcOrbLine(std::string_view line, TMPItem& item, TPackedEpochCache& epochs);

} // namespace ov
