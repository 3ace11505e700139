/*
 * Declares the stored rotator settings as one row list of type, name and default, which the class
 * expands into members and the source file into the table behind Fields(). A field added to the
 * class by hand, outside the list, would exist in the object but be missing from that table.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section RotatorOptions of the options file, one row per field in key order.
#define OV_ROTATOR_OPTIONS_FIELDS(FIELD)                                                                     \
    FIELD(std::string, AscomName, "")                                                                        \
    FIELD(int32_t, Protocol, 0)                                                                              \
    FIELD(int32_t, WindowX, 0)                                                                               \
    FIELD(int32_t, WindowY, 0)                                                                               \
    FIELD(bool, ReverseMovement, false)                                                                      \
    FIELD(bool, SyncHardware, false)                                                                         \
    FIELD(bool, AscomChooser, true)                                                                          \
    FIELD(bool, AtlasReverseAngle, false)

// The rotator: driver, window and direction.
class TRotatorOptions
{
public:
    static constexpr std::string_view ClassName = "TRotatorOptions";
    // Gives a new object an empty AscomName, AscomChooser on and the other switches off, with the
    // window position at 0, 0.
    OV_ROTATOR_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TRotatorOptions>> Fields();
};

} // namespace ov
