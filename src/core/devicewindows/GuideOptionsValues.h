#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ov {

class TGuideOptions;

// What the "Calibration and Options" dialog shows, one value per control in
// the dialog's units: the pause after a pulse in milliseconds (the options
// keep seconds), everything else as the options keep it. Setup 1 is the
// mount's calibration, setup 2 that of the active-optics bridge.
//
// The dialog fills its controls from GuideOptionsValues, reads them back into
// a copy and hands that copy to StoreGuideOptionsValues on "OK". The ".gud"
// files are the control-state store's lines of the dialog's controls.
struct TGuideOptionsValues
{
    double RA1 = 4.5;
    double DE1 = 4.5;
    double Angle1 = 0.0;
    bool InvX1 = false;
    bool InvY1 = false;
    double RA2 = 4.5;
    double DE2 = 4.5;
    double Angle2 = 0.0;
    bool InvX2 = false;
    bool InvY2 = false;
    double CalibrationPulse = 800.0; // ms
    bool CalibrateOnlyRA = false;
    double CalibrationDeclination = 0.0;
    int32_t CalibrationSideOfPier = 0; // "None", "East", "West"
    double StarLost = 6.5;             // pixels
    double MaxPulse = 3000.0;          // ms
    double PauseAfterPulse = 100.0;    // ms
    bool BadSeeing = false;
    bool DualAxis = false;
    double DeadBandRA = 0.3;      // pixels
    int32_t CorrectionRAMode = 0; // "Adaptive", "User defined", "User + Cos(dec)"
    double CorrectionRA = 90.0;   // percent
    bool InvertPierSideRA = false;
    double DeadBandDE = 0.35;
    double CorrectionDE = 90.0;
    double Backlash = 0.4; // seconds
    bool AdaptiveBacklash = true;
    bool PulseNorth = true;
    bool PulseSouth = true;

    // "Default values" of the "Options", "RA" and "DEC" groups.
    void OptionsDefaults();
    void RADefaults();
    void DECDefaults();
};

// The dialog's form name, under which the store files its controls.
inline constexpr std::string_view kGuideOptionsFormName = "FormGUIOptGuide";

// A number edit of the dialog: its control, its value and its limits.
struct TGuideNumberField
{
    std::string_view Control;
    double TGuideOptionsValues::*Value;
    double Min;
    double Max;
    double Increment;
    int32_t Decimals;
};

struct TGuideFlagField
{
    std::string_view Control;
    bool TGuideOptionsValues::*Value;
};

// A drop-down list: Count items, the value their index.
struct TGuideChoiceField
{
    std::string_view Control;
    int32_t TGuideOptionsValues::*Value;
    int32_t Count;
};

// Every control of the dialog, in the order of its groups; the AO bridge's
// (setup 2) last.
std::span<const TGuideNumberField> GuideNumberFields();
std::span<const TGuideFlagField> GuideFlagFields();
std::span<const TGuideChoiceField> GuideChoiceFields();

// Numbers within their edits' limits (a value that is no number takes the
// lower limit), list indexes within their lists, as the controls hold them.
void LimitGuideOptionsValues(TGuideOptionsValues& values);

// The dialog's values of Options, limited as the controls limit them.
TGuideOptionsValues GuideOptionsValues(const TGuideOptions& options);
// "OK": Values (limited first) into Options; the calibration of setup 2 only
// with Setup2 (a ".gud" file was opened), so editing the hidden AO bridge
// alone never changes it.
void StoreGuideOptionsValues(const TGuideOptionsValues& values, TGuideOptions& options, bool setup2);

// The fields shown in the window colour, the others in the button face: they
// matter only in some modes, and stay editable either way.
struct TGuideActiveFields
{
    bool CorrectionRA = false;           // the RA mode is not "Adaptive"
    bool CalibrationDeclination = false; // the RA mode is "User + Cos(dec)"
    bool Backlash = false;               // adaptive backlash is off
    bool CalibrationSideOfPier = false;  // "Invert if different Side of pier"
};
TGuideActiveFields GuideActiveFields(const TGuideOptionsValues& values);

} // namespace ov
