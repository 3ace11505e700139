/*
 * Holds the settings of an autofocus run as one row list that is expanded twice: here into data
 * members, and in the .cpp into the descriptors that Fields() hands out. Fields() returns a span,
 * which owns nothing, so the descriptors behind it have to outlive its callers.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section AutofocusOptions of the options file, one row per field in key order.
#define OV_AUTOFOCUS_OPTIONS_FIELDS(FIELD)                                                                   \
    FIELD(double, Exposure, 3.0)                                                                             \
    FIELD(int32_t, Step, 200)                                                                                \
    FIELD(int32_t, Positions, 7)                                                                             \
    FIELD(int32_t, DarkFrames, 0)                                                                            \
    FIELD(int32_t, BinningIndex, 1)                                                                          \
    FIELD(int32_t, SubframeIndex, 0)                                                                         \
    FIELD(int32_t, MethodIndex, 3)                                                                           \
    FIELD(int32_t, ExtraBinningIndex, 0)                                                                     \
    FIELD(bool, ExtraBinning, false)                                                                         \
    FIELD(bool, PauseAutoguidePHD, false)

// Full-frame autofocus runs.
class TAutofocusOptions
{
public:
    static constexpr std::string_view ClassName = "TAutofocusOptions";
    // Exposure, BinningIndex and ExtraBinning also occur in TAutocenterOptions, but the two
    // classes share no base: these are separate members, and changing one leaves the other alone.
    OV_AUTOFOCUS_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TAutofocusOptions>> Fields();
};

} // namespace ov
