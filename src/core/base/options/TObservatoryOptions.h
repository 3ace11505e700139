#pragma once

#include "base/options/OptionsField.h"

#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section ObservatoryOptions of the options file, one row per field in key
// order. Angles in degrees, longitude east positive.
#define OV_OBSERVATORY_OPTIONS_FIELDS(FIELD)                                                                 \
    FIELD(std::string, Origin, "")                                                                           \
    FIELD(std::string, Observer, "")                                                                         \
    FIELD(std::string, Telescope, "")                                                                        \
    FIELD(std::string, Camera, "")                                                                           \
    FIELD(double, Lon, -10.0)                                                                                \
    FIELD(double, Lat, 45.0)                                                                                 \
    FIELD(double, Diameter, 300.0)                                                                           \
    FIELD(double, Focal, 1800.0)

// The observing site and its instrument, written into the headers of
// imported and saved images.
class TObservatoryOptions
{
public:
    static constexpr std::string_view ClassName = "TObservatoryOptions";
    OV_OBSERVATORY_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TObservatoryOptions>> Fields();
};

} // namespace ov
