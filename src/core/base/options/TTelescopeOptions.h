/*
 * Keeps the mount settings as one macro list of type, name and default, expanded here into public
 * members and handed to the field definition macro in the .cpp. A new setting thus needs one new
 * row, and members and field table cannot drift apart. Nearly everything is plain data that other
 * code reads and writes directly. The one computed value is CenterRegionFactor, which translates
 * the stored index on each call and keeps no result, so a change of CenterRegion takes effect at
 * the next call.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section TelescopeOptions of the options file, one row per field in key order.
#define OV_TELESCOPE_OPTIONS_FIELDS(FIELD)                                                                   \
    FIELD(std::string, AscomName, "")                                                                        \
    FIELD(std::string, AscomRelayName, "")                                                                   \
    FIELD(double, CenterPulseX, 5.0)                                                                         \
    FIELD(double, CenterPulseY, 3.0)                                                                         \
    FIELD(double, CenterGotoX, 12.0)                                                                         \
    FIELD(double, CenterGotoY, 8.0)                                                                          \
    FIELD(double, MoveX, 1.5)                                                                                \
    FIELD(double, MoveY, 1.5)                                                                                \
    FIELD(double, AscomStopTrackingRate, 0.0)                                                                \
    FIELD(double, MeridianTime, 0.0)                                                                         \
    FIELD(double, MinAltitude, 0.0)                                                                          \
    FIELD(int32_t, ProtocolA, 2)                                                                             \
    FIELD(int32_t, ProtocolB, 0)                                                                             \
    FIELD(int32_t, PortA, 0)                                                                                 \
    FIELD(int32_t, PortB, 1)                                                                                 \
    FIELD(int32_t, CGEModel, 0)                                                                              \
    FIELD(int32_t, CenterStars, 5)                                                                           \
    FIELD(int32_t, CenterRegion, 1)                                                                          \
    FIELD(int32_t, CenterSpeed, 1)                                                                           \
    FIELD(int32_t, MoveSpeedIndex, 0)                                                                        \
    FIELD(int32_t, EmulateStepIndex, 0)                                                                      \
    FIELD(int32_t, SettlePause, 0)                                                                           \
    FIELD(int32_t, WindowX, 0)                                                                               \
    FIELD(int32_t, WindowY, 0)                                                                               \
    FIELD(std::string, LastObject1, "18 53.7  +33 06")                                                       \
    FIELD(std::string, LastObject2, "18 53 42 +33 05 58")                                                    \
    FIELD(std::string, LastObject3, "M 51")                                                                  \
    FIELD(std::string, LastObject4, "DENEB")                                                                 \
    FIELD(bool, LX200HighPrecision, false)                                                                   \
    FIELD(bool, CGEDefaultSpeed, false)                                                                      \
    FIELD(bool, Star2000, false)                                                                             \
    FIELD(bool, ReadAziAlt, false)                                                                           \
    FIELD(bool, MoveEmulateGoto, false)                                                                      \
    FIELD(bool, AscomChooser, true)                                                                          \
    FIELD(bool, ShowSimulator, true)                                                                         \
    FIELD(bool, ConfirmLowGotos, false)                                                                      \
    FIELD(bool, AOBumpInvRA, false)                                                                          \
    FIELD(bool, AOBumpInvDEC, false)                                                                         \
    FIELD(bool, AOBumpSWAP, false)                                                                           \
    FIELD(bool, AOFastCenter, true)                                                                          \
    FIELD(bool, AOBumpMainConnection, false)                                                                 \
    FIELD(bool, GotoJNow, false)                                                                             \
    FIELD(bool, CenterInvX, false)                                                                           \
    FIELD(bool, CenterInvY, false)                                                                           \
    FIELD(bool, CenterSwap, false)                                                                           \
    FIELD(bool, CenterCosD, false)                                                                           \
    FIELD(bool, MeridianWaitExpo, false)                                                                     \
    FIELD(bool, MeridianCenter, false)                                                                       \
    FIELD(bool, MeridianMethodGoto, false)

// The mount and its window: drivers, ports, centring, moves, recent go-to targets and the meridian flip.
class TTelescopeOptions
{
public:
    // The class name as text, fixed at compile time and shared by all objects. It is not derived
    // from the class, so a rename has to change both.
    static constexpr std::string_view ClassName = "TTelescopeOptions";
    // Declares one public member per row, in row order. The rows are split at commas by the
    // preprocessor, so a default containing a comma outside quotes or parentheses would break the
    // expansion. CenterRegion is an index and not a size: the default 1 stands for a factor of 2.
    // An index out of range stays in the field as it is, since the limit is applied only when the
    // factor is asked for. The four LastObject texts mix coordinates with object names, so a
    // reader of them must accept both forms.
    OV_TELESCOPE_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TTelescopeOptions>> Fields();

    // The size factor of the centring region: 1, 2, 3, 4, 6 or 10 by
    // CenterRegion (limited to 0..5).
    double CenterRegionFactor() const;
};

} // namespace ov
