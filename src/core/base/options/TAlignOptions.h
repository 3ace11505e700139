/*
 * Holds the star-alignment settings and describes them for the options file. The list macro is
 * expanded twice, here into public members with defaults and in the .cpp into the table behind
 * Fields(), so members and keys cannot drift apart. A new object starts with the defaults, and
 * IniReadObjectFields then replaces those for which the section holds a value that converts.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section AlignOptions of the options file, one row per field in key order.
#define OV_ALIGN_OPTIONS_FIELDS(FIELD)                                                                       \
    FIELD(int32_t, Stars, 30)                                                                                \
    FIELD(int32_t, ScaleMax, 2)                                                                              \
    FIELD(int32_t, Order, 1)                                                                                 \
    FIELD(int32_t, Radius, 50)                                                                               \
    FIELD(double, RotationMax, 45.0)                                                                         \
    FIELD(double, ADUMax, 95000.0)                                                                           \
    FIELD(double, FWHMin, 1.2)                                                                               \
    FIELD(double, FWHMax, 14.5)                                                                              \
    FIELD(bool, LogFile, false)                                                                              \
    FIELD(bool, Distortions, false)

// Star alignment: how many and which stars, and the transform accepted.
class TAlignOptions
{
public:
    // Together with Fields() this meets the OptionsClass concept that the ini templates require.
    // The first character is dropped for the section line, giving "[AlignOptions]".
    static constexpr std::string_view ClassName = "TAlignOptions";
    // The row FIELD(int32_t, Stars, 30) becomes the member Stars with default 30 and the line
    // "Stars=30" in the file. Reading asks only that the text converts to the type; no range or
    // order is checked here, so FWHMin may come back above FWHMax.
    OV_ALIGN_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TAlignOptions>> Fields();
};

} // namespace ov
