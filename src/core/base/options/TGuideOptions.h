/*
 * Combines a flat list of stored guiding settings with accessors that treat ten of them as two
 * calibration setups. The fields stay flat so that the row list can describe them one by one for
 * the field table, while callers pass a bool instead of choosing between names ending in 1 and 2.
 * The accessors work directly on the members, so a value set through them is the value the field
 * table sees. SetupIndex takes no part in this: the caller decides which setup it means on each
 * call.
 */
#pragma once

#include "base/options/OptionsField.h"
#include "base/options/ProgramFolders.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section GuideOptions of the options file, one row per field in key order.
#define OV_GUIDE_OPTIONS_FIELDS(FIELD)                                                                       \
    FIELD(int32_t, SetupIndex, 0)                                                                            \
    FIELD(double, RA1, 4.5)                                                                                  \
    FIELD(double, DE1, 4.5)                                                                                  \
    FIELD(double, Angle1, 0.0)                                                                               \
    FIELD(double, RA2, 4.5)                                                                                  \
    FIELD(double, DE2, 4.5)                                                                                  \
    FIELD(double, Angle2, 0.0)                                                                               \
    FIELD(double, BumpPercent2, 90.0)                                                                        \
    FIELD(bool, InvX1, false)                                                                                \
    FIELD(bool, InvY1, false)                                                                                \
    FIELD(bool, InvX2, false)                                                                                \
    FIELD(bool, InvY2, false)                                                                                \
    FIELD(double, DontGuideRAMin, 0.3)                                                                       \
    FIELD(double, DontGuideDEMin, 0.35)                                                                      \
    FIELD(double, DontGuideMAX, 6.5)                                                                         \
    FIELD(double, PauseAfterPulse, 0.1)                                                                      \
    FIELD(double, BacklashTime, 0.4)                                                                         \
    FIELD(bool, DitherSpiral, true)                                                                          \
    FIELD(bool, DitherPHD, false)                                                                            \
    FIELD(bool, DitherBlind, false)                                                                          \
    FIELD(bool, DualAxis, false)                                                                             \
    FIELD(bool, BadSeeing, false)                                                                            \
    FIELD(bool, SlitMode, false)                                                                             \
    FIELD(bool, BackLastAdaptive, true)                                                                      \
    FIELD(bool, EnableDecSouth, true)                                                                        \
    FIELD(bool, EnableDecNorth, true)                                                                        \
    FIELD(bool, CalibrateOnlyRA, false)                                                                      \
    FIELD(bool, InvertPierSideRA, false)                                                                     \
    FIELD(bool, FlipH, false)                                                                                \
    FIELD(bool, FlipV, false)                                                                                \
    FIELD(bool, EnableBump, false)                                                                           \
    FIELD(bool, DitherModeBlind, false)                                                                      \
    FIELD(bool, DitherModePHD, false)                                                                        \
    FIELD(int32_t, DitherSizeX, 2)                                                                           \
    FIELD(int32_t, DitherSizeY, 2)                                                                           \
    FIELD(int32_t, DitherSizeRA, 500)                                                                        \
    FIELD(int32_t, DitherSizeDec, 500)                                                                       \
    FIELD(int32_t, DitherPeriod, 1)                                                                          \
    FIELD(int32_t, GraphZoom, 3)                                                                             \
    FIELD(int32_t, CalibrationPulseMilliSec, 800)                                                            \
    FIELD(int32_t, MaxPulseMilliSec, 3000)                                                                   \
    FIELD(int32_t, CalibrationSideOfPierIndex, 0)                                                            \
    FIELD(int32_t, CorrectionRAIndex, 0)                                                                     \
    FIELD(double, CalibrationDeclination, 0.0)                                                               \
    FIELD(double, CorrectionPercRA, 90.0)                                                                    \
    FIELD(double, CorrectionPercDE, 90.0)                                                                    \
    FIELD(double, DitherWMessageTimeOut, 5.0)                                                                \
    FIELD(double, DitherPHDAmount, 3.0)                                                                      \
    FIELD(double, DitherPHDPixel, 0.8)                                                                       \
    FIELD(double, DitherPHDTime, 5.0)                                                                        \
    FIELD(double, DitherPHDTimeOut, 20.0)                                                                    \
    FIELD(std::string, SaveFolder, StandInFolder("C:\\Temp\\"))

// Autoguiding: two calibration setups, correction limits and dithering.
class TGuideOptions
{
public:
    static constexpr std::string_view ClassName = "TGuideOptions";
    // The calibration defaults exist twice, in the rows and in ResetCalibration. The constructor
    // body runs after the members are initialised, so for RA, DE, Angle, InvX, InvY and
    // BumpPercent2 the values from ResetCalibration win. Changing such a default in its row alone
    // therefore has no effect on a new object; change both. The other members, such as
    // MaxPulseMilliSec or the dither settings, keep their row defaults and are left alone by a
    // later reset.
    OV_GUIDE_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TGuideOptions>> Fields();

    // Starts with ResetCalibration's values.
    TGuideOptions();

    // The calibration of setup 2 when Setup2 is true, else of setup 1: the
    // right-ascension rate (RA1/RA2), the declination rate (DE1/DE2), the
    // angle (Angle1/Angle2) and the inversions (InvX1/InvX2, InvY1/InvY2).
    double CalRA(bool setup2) const;
    // Returns the stored rate unchanged, with no check for zero, so a caller that divides by it
    // must check first.
    double CalDE(bool setup2) const;
    // Gives back the number exactly as it was set; it is neither wrapped nor normalised to a
    // range.
    double CalAngle(bool setup2) const;
    // The inversions are kept apart from the angle: setting one never adjusts the other.
    bool CalInvX(bool setup2) const;
    // Independent of CalInvX, so all four combinations of the two flags can occur in a setup.
    bool CalInvY(bool setup2) const;
    // Writes one setup and leaves the other alone: after a reset, SetCalRA(5.0, true) makes
    // CalRA(true) return 5.0 while CalRA(false) still returns 4.5.
    void SetCalRA(double value, bool setup2);
    // Stores the value as given, without a range check, as the other setters do.
    void SetCalDE(double value, bool setup2);
    // The number comes first and the setup second. Both convert implicitly, so swapped arguments
    // still compile and would store 0 or 1 as the angle.
    void SetCalAngle(double value, bool setup2);
    // Both parameters are bool, so the compiler can't catch a swap: SetCalInvX(true, false) sets
    // InvX1 to true, whereas SetCalInvX(false, true) sets InvX2 to false.
    void SetCalInvX(bool value, bool setup2);
    // Takes its arguments in the same order as SetCalInvX, value before setup.
    void SetCalInvY(bool value, bool setup2);

    // Both setups to rates 4.5, angle 0 and no inversion; BumpPercent2 90.
    void ResetCalibration();
};

} // namespace ov
