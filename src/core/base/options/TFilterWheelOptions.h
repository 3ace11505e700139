/*
 * Holds the connection, motion and naming settings of a filter wheel. The row list produces the
 * members here and the table behind Fields() in the source file. Nothing in the class ties the
 * number of filters to the names: FilterCount is a plain integer, and twelve name members exist
 * whatever it says. Code that uses both has to limit itself to the names that exist and count from
 * FN1, not from zero.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section FilterWheelOptions of the options file, one row per field in key order.
#define OV_FILTER_WHEEL_OPTIONS_FIELDS(FIELD)                                                                \
    FIELD(std::string, AscomName, "")                                                                        \
    FIELD(int32_t, Protocol, 1)                                                                              \
    FIELD(int32_t, FilterCount, 5)                                                                           \
    FIELD(int32_t, ComPort, 1)                                                                               \
    FIELD(int32_t, HomeyerTiming, 500)                                                                       \
    FIELD(int32_t, WindowX, 0)                                                                               \
    FIELD(int32_t, WindowY, 0)                                                                               \
    FIELD(double, MoveTime, 5.0)                                                                             \
    FIELD(std::string, FN1, "R-Red")                                                                         \
    FIELD(std::string, FN2, "G-Green")                                                                       \
    FIELD(std::string, FN3, "B-Blue")                                                                        \
    FIELD(std::string, FN4, "C-Clear")                                                                       \
    FIELD(std::string, FN5, "O-Opaque")                                                                      \
    FIELD(std::string, FN6, "N-Gray")                                                                        \
    FIELD(std::string, FN7, "M-Magenta")                                                                     \
    FIELD(std::string, FN8, "C-Cyan")                                                                        \
    FIELD(std::string, FN9, "Y-Yellow")                                                                      \
    FIELD(std::string, FN10, "I-Infrared")                                                                   \
    FIELD(std::string, FN11, "V-Violet")                                                                     \
    FIELD(std::string, FN12, "A-AntiUV")                                                                     \
    FIELD(bool, CommandOnSameFilter, true)                                                                   \
    FIELD(bool, RotateInSameDirection, true)                                                                 \
    FIELD(bool, AscomAutoConnection, false)                                                                  \
    FIELD(bool, AscomChooser, true)                                                                          \
    FIELD(bool, FirstDevice, true)

// The filter wheel: driver, port, timing and the names of its twelve filters ("R-Red": a letter, "-", a
// description).
class TFilterWheelOptions
{
public:
    // Constant at compile time and shared by all objects, so it adds nothing to the size of an
    // instance.
    static constexpr std::string_view ClassName = "TFilterWheelOptions";
    // FilterCount starts at 5 while all twelve names are filled, so FN6 to FN12 have text even
    // though they lie beyond the starting count. The letter before the dash is not a unique key:
    // FN4 "C-Clear" and FN8 "C-Cyan" both begin with C, and a search by letter alone stops at
    // whichever is tested first. Protocol and ComPort both start at 1, not 0, so a zeroed object
    // would differ from a newly constructed one.
    OV_FILTER_WHEEL_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TFilterWheelOptions>> Fields();
};

} // namespace ov
