/*
 * Holds the settings of a telescope cover as plain public members generated from a row list. The
 * same list feeds the table returned by Fields(), so members and table cannot drift apart. Reading
 * or assigning a member triggers no check and no device action in this class.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section CoverOptions of the options file, one row per field in key order.
#define OV_COVER_OPTIONS_FIELDS(FIELD)                                                                       \
    FIELD(std::string, AscomName, "")                                                                        \
    FIELD(int32_t, Protocol, 0)                                                                              \
    FIELD(int32_t, WindowX, 0)                                                                               \
    FIELD(int32_t, WindowY, 0)                                                                               \
    FIELD(double, ReadEvery, 2.0)                                                                            \
    FIELD(double, Value1, 50.0)                                                                              \
    FIELD(double, Value2, 100.0)                                                                             \
    FIELD(bool, ReadActive, false)                                                                           \
    FIELD(bool, AscomChooser, true)

// The telescope cover: driver, polling and its two brightness values.
class TCoverOptions
{
public:
    static constexpr std::string_view ClassName = "TCoverOptions";
    // Value1 starts at 50.0 and Value2 at 100.0, and both accept any double. ReadActive starts
    // false, although ReadEvery already holds 2.0, so the interval is set independently of the
    // switch.
    OV_COVER_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TCoverOptions>> Fields();
};

} // namespace ov
