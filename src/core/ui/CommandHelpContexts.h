#pragma once

#include <cstdint>

namespace ov {

// The help contexts of the main menu's commands, as far as the prompts they
// ask with carry them: a prompt's help button opens the page of its
// command's context (ShowHelpContext).

// A command that runs an image operation has the context of that operation
// (its operation code above this base).
inline constexpr int32_t kOperationHelpBase = 3000;
constexpr int32_t OperationHelpContext(int32_t code)
{
    return kOperationHelpBase + code;
}

// Edit › Pixels: the page of the pixel editor it opens.
inline constexpr int32_t kEditPixelsHelpContext = 214;
// The commands that are no image operation.
inline constexpr int32_t kSelectPointHelpContext = 2060;
inline constexpr int32_t kGrowthCurveHelpContext = 2061;
inline constexpr int32_t kMaskFromStarsHelpContext = 2062;

} // namespace ov
