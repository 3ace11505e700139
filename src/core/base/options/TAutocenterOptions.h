/*
 * Holds the settings of automatic centring as a list of rows, each with a type, a name and a
 * value. The class expands the list with OV_OPTIONS_MEMBER to get its data members, and the .cpp
 * expands the same list again for Fields(), so a new row reaches both places.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section AutocenterOptions of the options file, one row per field in key order.
#define OV_AUTOCENTER_OPTIONS_FIELDS(FIELD)                                                                  \
    FIELD(double, Exposure, 3.0)                                                                             \
    FIELD(double, AutoCloseTime, 5.0)                                                                        \
    FIELD(int32_t, BinningIndex, 1)                                                                          \
    FIELD(bool, ExtraBinning, false)                                                                         \
    FIELD(bool, FullScreen, false)                                                                           \
    FIELD(bool, AutoClose, false)                                                                            \
    FIELD(bool, AutoStart, false)                                                                            \
    FIELD(bool, WaitTelescope, true)                                                                         \
    FIELD(bool, SyncTelescope, false)

// Automatic centring by plate solving.
class TAutocenterOptions
{
public:
    static constexpr std::string_view ClassName = "TAutocenterOptions";
    // Rows become members in list order, so moving a row also moves its member. A row's name must
    // be a valid identifier and unique in the class.
    OV_AUTOCENTER_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TAutocenterOptions>> Fields();
};

} // namespace ov
