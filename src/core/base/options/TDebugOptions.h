/*
 * Collects simulated device behaviour and test switches in one object of plain values. One row
 * list generates the members here and, through the source file, the table that Fields() returns.
 * Code that has the table can walk the settings generically, while other code reads a member
 * directly by name. The existence of the table does not mean that the values are saved, so a new
 * row here needs no key in the options file.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// The fields of TDebugOptions in declaration order.
#define OV_DEBUG_OPTIONS_FIELDS(FIELD)                                                                       \
    FIELD(double, TelescopeAngle, 0.0)                                                                       \
    FIELD(double, TelescopeSpeedX, 4.5)                                                                      \
    FIELD(double, TelescopeSpeedY, 4.5)                                                                      \
    FIELD(double, AOSpeedX, 4.5)                                                                             \
    FIELD(double, AOSpeedY, 4.5)                                                                             \
    FIELD(double, AOAngle, 0.0)                                                                              \
    FIELD(double, CameraDimming, 1.0)                                                                        \
    FIELD(double, CameraDualStars, 0.0)                                                                      \
    FIELD(double, FocuserTemperature, 12.0)                                                                  \
    FIELD(int32_t, SideOfPier, 0)                                                                            \
    FIELD(int32_t, LastStarsPlateSolve, 0)                                                                   \
    FIELD(int32_t, Option1, 0)                                                                               \
    FIELD(int32_t, Option2, 0)                                                                               \
    FIELD(int32_t, Option3, 0)                                                                               \
    FIELD(bool, Generic, false)                                                                              \
    FIELD(bool, TelescopeInvY, false)                                                                        \
    FIELD(bool, TelescopePulseBackground, false)                                                             \
    FIELD(bool, AOInvY, false)                                                                               \
    FIELD(bool, CameraErrorDownload, false)                                                                  \
    FIELD(bool, CameraErrorStartExpo, false)                                                                 \
    FIELD(bool, CameraCrazyStars, false)                                                                     \
    FIELD(bool, ShowAdapt, false)                                                                            \
    FIELD(bool, ForceTriPattern, false)                                                                      \
    FIELD(bool, ForceSegPattern, false)

// Simulator and test settings of the debug dialog. Never stored: every run starts from these values.
class TDebugOptions
{
public:
    // A static constexpr member is implicitly inline, so it needs no definition in the source
    // file. The text must be edited by hand if the class is renamed, since it is not derived from
    // the type.
    static constexpr std::string_view ClassName = "TDebugOptions";
    // Rows are grouped by type: nine doubles, five integers, then ten switches, all of which start
    // false. CameraDimming is the one double that starts at 1.0, while CameraDualStars and both
    // angles start at 0.0. The telescope and the AO have their own speed pairs, each 4.5 on X and
    // Y, so changing one pair leaves the other as it was.
    OV_DEBUG_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TDebugOptions>> Fields();
};

} // namespace ov
