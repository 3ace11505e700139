/*
 * Keeps the weather station settings as one macro list, expanded into members here and handed to
 * the field definition macro in the .cpp, so that both follow the same rows.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section WeatherOptions of the options file, one row per field in key order.
#define OV_WEATHER_OPTIONS_FIELDS(FIELD)                                                                     \
    FIELD(std::string, AscomName, "")                                                                        \
    FIELD(int32_t, Protocol, 0)                                                                              \
    FIELD(int32_t, WindowX, 0)                                                                               \
    FIELD(int32_t, WindowY, 0)                                                                               \
    FIELD(double, ReadEvery, 3.0)                                                                            \
    FIELD(bool, AscomChooser, true)

// The weather station: driver and polling.
class TWeatherOptions
{
public:
    static constexpr std::string_view ClassName = "TWeatherOptions";
    // One public member per row, in row order. AscomName is empty by default, so readers must
    // expect a station without a driver name. ReadEvery is a plain number; nothing in this class
    // keeps it above zero.
    OV_WEATHER_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TWeatherOptions>> Fields();
};

} // namespace ov
