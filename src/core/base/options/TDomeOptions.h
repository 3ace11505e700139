/*
 * Stores the dome's driver choice, window position and polling interval as plain members. Members
 * and field table come from one row list, so a new setting needs one new row and no edit in the
 * source file.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section DomeOptions of the options file, one row per field in key order.
#define OV_DOME_OPTIONS_FIELDS(FIELD)                                                                        \
    FIELD(std::string, AscomName, "")                                                                        \
    FIELD(int32_t, Protocol, 0)                                                                              \
    FIELD(int32_t, WindowX, 0)                                                                               \
    FIELD(int32_t, WindowY, 0)                                                                               \
    FIELD(double, ReadEvery, 1.5)                                                                            \
    FIELD(bool, AscomChooser, true)

// The dome: driver and polling.
class TDomeOptions
{
public:
    static constexpr std::string_view ClassName = "TDomeOptions";
    // Several names here also occur in TCoverOptions, but the defaults are separate: ReadEvery
    // starts at 1.5 here and at 2.0 there.
    OV_DOME_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TDomeOptions>> Fields();
};

} // namespace ov
