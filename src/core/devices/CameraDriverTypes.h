#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ov {

// The readout modes and binning names of a camera driver, as GetModes fills
// them for the camera window.
struct TBinningData
{
    int32_t ModeCount = 0;      // 0..8
    int32_t FocusModeCount = 0; // how many of the first modes suit focusing
    int32_t BinningCount = 0;   // 0..3
    std::array<std::string, 8> ModeNames;
    // "1 x 1", "2 x 2", "3 x 3" for drivers with an integrated guide sensor.
    std::array<std::string, 3> BinningNames;
};

// The answer of a relay function: the driver's pointer-sized value, and for
// code 1 (the relay's or wheel's name) its text, copied at once.
struct TRelayReply
{
    intptr_t Value = 0;
    std::string Text;
};

} // namespace ov
