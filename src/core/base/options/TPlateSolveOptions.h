#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section PlateSolveOptions1 of the options file, one row per field in key order.
#define OV_PLATE_SOLVE_OPTIONS_FIELDS(FIELD)                                                                 \
    FIELD(double, FieldX, 15.0)                                                                              \
    FIELD(double, PixelRatio, 1.0)                                                                           \
    FIELD(double, OCAstro, 1.25)                                                                             \
    FIELD(double, OCPhoto, 0.8)                                                                              \
    FIELD(int32_t, ErrorPercX, 2)                                                                            \
    FIELD(int32_t, ErrorRot, 180)                                                                            \
    FIELD(int32_t, CPUCores, 2)                                                                              \
    FIELD(int32_t, FlippedMode, 0)                                                                           \
    FIELD(bool, MeridianFlip, false)                                                                         \
    FIELD(std::string, SearchName, "M 67")

// Plate solving: field, tolerances and the last star-field search.
class TPlateSolveOptions
{
public:
    static constexpr std::string_view ClassName = "TPlateSolveOptions";
    OV_PLATE_SOLVE_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TPlateSolveOptions>> Fields();

    // Whether a solution from Count stars is trusted: 5, 6 or 7 stars, or 4
    // with an error below 2.5 percent. The dialogs mark the star count as a
    // warning when it is not.
    static bool MinStarsAcceptable(int32_t count, double errorPercent);
};

} // namespace ov
