/*
 * Carries the guide options to the dialog's values and back, and keeps them within the controls'
 * limits. The field tables tie control names to members of TGuideOptionsValues, and
 * LimitGuideOptionsValues walks the number and choice tables. Both directions pass through that
 * function, so out-of-range options are neither shown nor written back as they were. A new value
 * needs its table entry as well as a line in both copying functions.
 */
#include "devicewindows/GuideOptionsValues.h"

#include "base/NumericHelpers.h"
#include "base/options/TGuideOptions.h"
#include "vcl/Rounding.h"

#include <cmath>

namespace ov {

namespace {

// Each entry gives control, member, lower limit, upper limit, increment and decimals. The limits
// here are the ones LimitGuideOptionsValues applies, so changing one also changes what can be
// stored.
constexpr TGuideNumberField kGuideNumberFields[] = {
    {"EdX1", &TGuideOptionsValues::RA1, 0.1, 50.0, 0.1, 2},
    {"EdY1", &TGuideOptionsValues::DE1, 0.1, 50.0, 0.1, 2},
    {"EdAngle1", &TGuideOptionsValues::Angle1, -180.0, 180.0, 1.0, 1},
    {"EdCalibPulse", &TGuideOptionsValues::CalibrationPulse, 300.0, 3000.0, 100.0, 0},
    {"EdCalibDec", &TGuideOptionsValues::CalibrationDeclination, 0.0, 80.0, 1.0, 0},
    {"EDMaxDrift", &TGuideOptionsValues::StarLost, 0.5, 99.0, 0.5, 1},
    {"EdMaxPulse", &TGuideOptionsValues::MaxPulse, 1000.0, 5000.0, 100.0, 0},
    {"EdPausePulse", &TGuideOptionsValues::PauseAfterPulse, 0.0, 2000.0, 50.0, 0},
    {"EDMinDriftX", &TGuideOptionsValues::DeadBandRA, 0.05, 3.0, 0.01, 2},
    {"EdCorrRA", &TGuideOptionsValues::CorrectionRA, 0.0, 120.0, 5.0, 0},
    {"EDMinDriftY", &TGuideOptionsValues::DeadBandDE, 0.05, 3.0, 0.01, 2},
    {"EdCorrDE", &TGuideOptionsValues::CorrectionDE, 0.0, 120.0, 5.0, 0},
    {"EdBacklash", &TGuideOptionsValues::Backlash, 0.0, 1.9, 0.1, 1},
    {"EdX2", &TGuideOptionsValues::RA2, 0.1, 50.0, 0.1, 2},
    {"EdY2", &TGuideOptionsValues::DE2, 0.1, 50.0, 0.1, 2},
    {"EdAngle2", &TGuideOptionsValues::Angle2, -180.0, 180.0, 1.0, 1},
};

constexpr TGuideFlagField kGuideFlagFields[] = {
    {"CbInvX1", &TGuideOptionsValues::InvX1},
    {"CbInvY1", &TGuideOptionsValues::InvY1},
    {"CBCalibOnlyRA", &TGuideOptionsValues::CalibrateOnlyRA},
    {"CbBadSeeing", &TGuideOptionsValues::BadSeeing},
    {"CbAltAz", &TGuideOptionsValues::DualAxis},
    {"CBInvertRA", &TGuideOptionsValues::InvertPierSideRA},
    {"CBAutoBacklash", &TGuideOptionsValues::AdaptiveBacklash},
    {"CBNorth", &TGuideOptionsValues::PulseNorth},
    {"CBSouth", &TGuideOptionsValues::PulseSouth},
    {"CbInvX2", &TGuideOptionsValues::InvX2},
    {"CbInvY2", &TGuideOptionsValues::InvY2},
};

// The last figure is the number of items, so 3 allows the indexes 0 to 2. It has to follow the
// length of the list.
constexpr TGuideChoiceField kGuideChoiceFields[] = {
    {"CBCalibSidePier", &TGuideOptionsValues::CalibrationSideOfPier, 3},
    {"CBCorrRAMode", &TGuideOptionsValues::CorrectionRAMode, 3},
};

} // namespace

// Resets only this group and leaves the other members as they are. The figures repeat the initial
// values in the struct, so the two places must be changed together.
void TGuideOptionsValues::OptionsDefaults()
{
    StarLost = 6.5;
    DualAxis = false;
    BadSeeing = false;
    PauseAfterPulse = 100.0;
    MaxPulse = 3000.0;
}

void TGuideOptionsValues::RADefaults()
{
    DeadBandRA = 0.3;
    CorrectionRAMode = 0;
    CorrectionRA = 90.0;
    InvertPierSideRA = false;
}

void TGuideOptionsValues::DECDefaults()
{
    DeadBandDE = 0.35;
    CorrectionDE = 90.0;
    Backlash = 0.4;
    AdaptiveBacklash = true;
    PulseNorth = true;
    PulseSouth = true;
}

// The span refers to a constant table that lasts as long as the program, so callers may keep it.
std::span<const TGuideNumberField> GuideNumberFields()
{
    return kGuideNumberFields;
}

std::span<const TGuideFlagField> GuideFlagFields()
{
    return kGuideFlagFields;
}

std::span<const TGuideChoiceField> GuideChoiceFields()
{
    return kGuideChoiceFields;
}

// Works in place through the member pointers of the tables; flags need no limits. A MaxPulse of
// 9000 becomes 5000, and a CorrectionRAMode of 5 becomes 2.
void LimitGuideOptionsValues(TGuideOptionsValues& values)
{
    for (const TGuideNumberField& field : GuideNumberFields()) {
        double& value = values.*field.Value;
        // The finite test comes first because a NaN compares false with both limits. Infinity
        // takes this way too, so even a positive one ends at the lower limit.
        value = std::isfinite(value) ? ClampReal(value, field.Min, field.Max) : field.Min;
    }
    for (const TGuideChoiceField& field : GuideChoiceFields())
        values.*field.Value = ClampInt(values.*field.Value, 0, field.Count - 1);
}

TGuideOptionsValues GuideOptionsValues(const TGuideOptions& o)
{
    TGuideOptionsValues v;
    v.RA1 = o.RA1;
    v.DE1 = o.DE1;
    v.Angle1 = o.Angle1;
    v.InvX1 = o.InvX1;
    v.InvY1 = o.InvY1;
    v.RA2 = o.RA2;
    v.DE2 = o.DE2;
    v.Angle2 = o.Angle2;
    v.InvX2 = o.InvX2;
    v.InvY2 = o.InvY2;
    v.CalibrationPulse = o.CalibrationPulseMilliSec;
    v.CalibrateOnlyRA = o.CalibrateOnlyRA;
    v.CalibrationDeclination = o.CalibrationDeclination;
    v.CalibrationSideOfPier = o.CalibrationSideOfPierIndex;
    v.StarLost = o.DontGuideMAX;
    v.MaxPulse = o.MaxPulseMilliSec;
    // Shown in whole milliseconds; the options keep seconds.
    v.PauseAfterPulse = RoundClamped(o.PauseAfterPulse * 1000.0);
    v.BadSeeing = o.BadSeeing;
    v.DualAxis = o.DualAxis;
    v.DeadBandRA = o.DontGuideRAMin;
    v.CorrectionRAMode = o.CorrectionRAIndex;
    v.CorrectionRA = o.CorrectionPercRA;
    v.InvertPierSideRA = o.InvertPierSideRA;
    v.DeadBandDE = o.DontGuideDEMin;
    v.CorrectionDE = o.CorrectionPercDE;
    v.Backlash = o.BacklashTime;
    v.AdaptiveBacklash = o.BackLastAdaptive;
    v.PulseNorth = o.EnableDecNorth;
    v.PulseSouth = o.EnableDecSouth;
    // Limiting comes last, once the values are in the dialog's units. A calibration pulse of 4000
    // ms in the options is shown as 3000, and storing the values then writes 3000.
    LimitGuideOptionsValues(v);
    return v;
}

void StoreGuideOptionsValues(const TGuideOptionsValues& values, TGuideOptions& o, bool setup2)
{
    // Works on a copy, so the caller's values stay as entered even where the stored ones are
    // limited.
    TGuideOptionsValues v = values;
    LimitGuideOptionsValues(v);
    o.RA1 = v.RA1;
    o.DE1 = v.DE1;
    o.Angle1 = v.Angle1;
    o.InvX1 = v.InvX1;
    o.InvY1 = v.InvY1;
    // Without this flag the second calibration in the options stays untouched, although the values
    // always carry one.
    if (setup2) {
        o.RA2 = v.RA2;
        o.DE2 = v.DE2;
        o.Angle2 = v.Angle2;
        o.InvX2 = v.InvX2;
        o.InvY2 = v.InvY2;
    }
    // The dialog holds this as a double while the options keep whole milliseconds, hence the
    // rounding; MaxPulse below is treated alike.
    o.CalibrationPulseMilliSec = RoundClamped(v.CalibrationPulse);
    o.CalibrateOnlyRA = v.CalibrateOnlyRA;
    o.CalibrationDeclination = v.CalibrationDeclination;
    o.CalibrationSideOfPierIndex = v.CalibrationSideOfPier;
    o.DontGuideMAX = v.StarLost;
    o.MaxPulseMilliSec = RoundClamped(v.MaxPulse);
    // Back from milliseconds to seconds, the reverse of GuideOptionsValues: 100 becomes 0.1.
    o.PauseAfterPulse = v.PauseAfterPulse / 1000.0;
    o.BadSeeing = v.BadSeeing;
    o.DualAxis = v.DualAxis;
    o.DontGuideRAMin = v.DeadBandRA;
    o.CorrectionRAIndex = v.CorrectionRAMode;
    o.CorrectionPercRA = v.CorrectionRA;
    o.InvertPierSideRA = v.InvertPierSideRA;
    o.DontGuideDEMin = v.DeadBandDE;
    o.CorrectionPercDE = v.CorrectionDE;
    o.BacklashTime = v.Backlash;
    o.BackLastAdaptive = v.AdaptiveBacklash;
    o.EnableDecNorth = v.PulseNorth;
    o.EnableDecSouth = v.PulseSouth;
}

TGuideActiveFields GuideActiveFields(const TGuideOptionsValues& values)
{
    TGuideActiveFields active;
    // Mode 0 activates neither RA field, mode 1 only the correction, and mode 2 both the
    // correction and the declination.
    active.CorrectionRA = values.CorrectionRAMode != 0;
    active.CalibrationDeclination = values.CorrectionRAMode == 2;
    active.Backlash = !values.AdaptiveBacklash;
    active.CalibrationSideOfPier = values.InvertPierSideRA;
    return active;
}

} // namespace ov
