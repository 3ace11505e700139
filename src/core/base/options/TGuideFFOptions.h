/*
 * Carries the guide camera's exposure and dark-frame settings as plain data, with no logic of its
 * own. The row list supplies the type, name and default of a setting to both the member
 * declarations and the field table behind Fields(), so a setting is added or changed in one place.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section GuideFFOptions of the options file, one row per field in key order.
#define OV_GUIDE_FF_OPTIONS_FIELDS(FIELD)                                                                    \
    FIELD(double, ExpoInit, 2.0)                                                                             \
    FIELD(double, ExpoMin, 0.2)                                                                              \
    FIELD(double, ExpoMax, 5.0)                                                                              \
    FIELD(double, PSNRMin, 36.0)                                                                             \
    FIELD(double, PSNRMax, 48.0)                                                                             \
    FIELD(double, PSNROpt, 40.0)                                                                             \
    FIELD(double, DarkExpo, 2.0)                                                                             \
    FIELD(double, DarkHotPixelsValue, 50.0)                                                                  \
    FIELD(int32_t, BinningIndex, 0)                                                                          \
    FIELD(int32_t, DarkCount, 8)                                                                             \
    FIELD(int32_t, DarkMethodIndex, 0)                                                                       \
    FIELD(int32_t, Zoom, 0)                                                                                  \
    FIELD(bool, ExtraBinning, false)                                                                         \
    FIELD(bool, DarkInMemory, true)                                                                          \
    FIELD(bool, DarkHotPixelsEnabled, false)                                                                 \
    FIELD(bool, SlitMode, false)                                                                             \
    FIELD(std::string, DarkFilename, "")

// Exposure control and darks of the guide camera.
class TGuideFFOptions
{
public:
    static constexpr std::string_view ClassName = "TGuideFFOptions";
    // Rows hold no limits, so nothing in this class keeps related values in order; code that sets
    // them has to. The defaults do fit together: ExpoInit 2.0 lies between ExpoMin 0.2 and ExpoMax
    // 5.0, and PSNROpt 40 between PSNRMin 36 and PSNRMax 48. DarkExpo starts equal to ExpoInit but
    // is a separate member, so changing one leaves the other as it was.
    OV_GUIDE_FF_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TGuideFFOptions>> Fields();
};

} // namespace ov
