/*
 * Turns guide errors, options and calibrations into the strings shown to the user. Values for
 * whole-number formats are rounded first, and the signed texts take their sign from the rounded
 * value. CorrectionRAIndex and InvertPierSideRA decide whether declination and side of pier are
 * mentioned. Nothing is kept between calls; CalibrationAgeText reads the global options, the other
 * functions only their arguments.
 */
#include "devices/GuideTexts.h"

#include "base/NumericHelpers.h"
#include "base/options/TGuideOptions.h"
#include "base/options/TOVOptions.h"
#include "base/options/TPlateSolveOptions.h"
#include "devices/SideOfPier.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <cmath>

namespace ov {

namespace {

// To the nearest multiple of Step, halves to even.
double RoundToStep(double x, double step)
{
    // 1.234 with step 0.01 gives 123.4, then 123, then 1.23.
    return RoundClamped(x / step) * step;
}

} // namespace

std::string FormatSignedError(double v)
{
    const double rounded = RoundToStep(v, 0.01);
    const std::string text = vcl::Format("%4.2f", {rounded});
    // Testing the rounded value makes -0.004 read "+0.00".
    return rounded >= 0.0 ? "+" + text : text;
}

// The step is chosen from the unrounded value, so 3.99 uses 0.05 and becomes 4.0. Negative values,
// however large, use 0.01.
double RoundByMagnitude(double x)
{
    if (x >= 4.0) return RoundToStep(x, 0.1);
    if (x >= 2.0) return RoundToStep(x, 0.05);
    if (x >= 1.0) return RoundToStep(x, 0.02);
    return RoundToStep(x, 0.01);
}

std::string ProgressDots(int32_t counter)
{
    // Counting up gives two, three, two and one dots in turn. A negative counter has a negative
    // remainder, so it gets three dots unless it is a multiple of 4.
    switch (counter % 4) {
    case 0:
    case 2:
        return "..";
    case 3:
        return ".";
    default:
        return "...";
    }
}

std::string FormatPercentSigned(double x)
{
    // The limit of 99 holds the number to two digits: 1.0 gives 99.7 and then "+99", while 0.05
    // gives "+05".
    const int32_t percent = RoundClamped(ClampReal(x * 99.7, -99.0, 99.0));
    const std::string text = vcl::Format("%.2d", {percent});
    return percent >= 0 ? "+" + text : text;
}

std::string CalibrationAgeText()
{
    // Field 1.5, error 10 and FlippedMode 1 read "( 1.5 +- 10%Flip )".
    const TPlateSolveOptions& options = GlobalOptions.PlateSolve;
    return vcl::Format("( %3.1f +- %d%%", {options.FieldX, options.ErrorPercX}) +
           (options.FlippedMode == 1 ? "Flip )" : " )");
}

// Empty lines divide the summary into general settings, axis settings and calibration. Many
// entries are left out when they don't apply, so an entry has no fixed line index.
void GuideSettingsText(const TGuideOptions& o, std::vector<std::string>& lines)
{
    lines.clear();
    lines.push_back(vcl::Format("Star lost = %4.1f  pixels", {o.DontGuideMAX}));
    // The option is in seconds, the text in milliseconds: 0.25 shows as 250.
    if (o.PauseAfterPulse > 0.0)
        lines.push_back(
            vcl::Format("Pause after pulse = %d  ms", {RoundClamped(o.PauseAfterPulse * 1000.0)}));
    if (o.DualAxis) lines.push_back("Dual axis guide");
    if (o.BadSeeing) lines.push_back("Bad seeing guide");
    if (o.MaxPulseMilliSec < 2000)
        lines.push_back(vcl::Format("Maximum pulse = %d  ms", {o.MaxPulseMilliSec}));
    lines.push_back("");
    lines.push_back(vcl::Format("RA don't guide < %4.2f  pixels", {o.DontGuideRAMin}));
    std::string correction = "RA correction = ";
    // Index 0 is adaptive; any other shows the percentage, and 2 also adds the declination term.
    correction += o.CorrectionRAIndex != 0 ? vcl::Format("%d%%", {RoundClamped(o.CorrectionPercRA)})
                                           : std::string("Adaptive");
    if (o.CorrectionRAIndex == 2) correction += " + Cos(dec)";
    lines.push_back(correction);
    if (o.InvertPierSideRA) lines.push_back("RA invert by side of pier");
    lines.push_back(vcl::Format("DE don't guide < %4.2f  pixels", {o.DontGuideDEMin}));
    lines.push_back(vcl::Format("DE correction = %d%%", {RoundClamped(o.CorrectionPercDE)}));
    lines.push_back("DE backlash " + (o.BackLastAdaptive ? std::string("adaptive")
                                                         : vcl::Format("= %3.1f s", {o.BacklashTime})));
    // Both directions share one line, which is added only when at least one is disabled.
    std::string disabled;
    if (!o.EnableDecSouth) disabled += "South disabled   ";
    if (!o.EnableDecNorth) disabled += "North disabled   ";
    if (!disabled.empty()) lines.push_back(disabled);
    lines.push_back("");
    lines.push_back(o.CalibrateOnlyRA ? "CALIBRATION (only in RA)" : "CALIBRATION");
    lines.push_back("");
    std::string raLine = vcl::Format("RA = %.4g  pixel/sec", {o.RA1});
    // With the cosine term in use, the RA rate means little without the declination it was
    // measured at. The sign is dropped here, whereas CalibrationText keeps it.
    if (o.CorrectionRAIndex == 2)
        raLine += vcl::Format("  @  Dec%.2d", {RoundClamped(std::fabs(o.CalibrationDeclination))});
    lines.push_back(raLine);
    lines.push_back(vcl::Format("DE = %.4g  pixel/sec", {o.DE1}) + (o.InvY1 ? " (inverted)" : ""));
    lines.push_back(vcl::Format("Angle = %d\u00B0", {RoundClamped(o.Angle1)}));
    if (o.InvertPierSideRA && o.CalibrationSideOfPierIndex > 0)
        lines.push_back("Side of pier = " + SideOfPierText(o.CalibrationSideOfPierIndex));
}

std::string CalibrationText(const TGuideOptions& o, int32_t setup)
{
    // Any setup other than 2 selects the first calibration.
    const bool second = setup == 2;
    const double ra = o.CalInvX(second) ? -o.CalRA(second) : o.CalRA(second);
    const double dec = o.CalInvY(second) ? -o.CalDE(second) : o.CalDE(second);
    std::string text = vcl::Format("%4.2f  %4.2f  %.3d\u00B0", {ra, dec, RoundClamped(o.CalAngle(second))});
    // Either option brings in the side of pier, but only index 2 adds the declination.
    if (o.CorrectionRAIndex == 2 || o.InvertPierSideRA) {
        text += " @ " + SideOfPierLetter(o.CalibrationSideOfPierIndex);
        if (o.CorrectionRAIndex == 2) text += " Dec" + std::to_string(RoundClamped(o.CalibrationDeclination));
    }
    return text;
}

std::string CalibrationRAText(const TGuideOptions& o, int32_t setup)
{
    const bool second = setup == 2;
    // The rate appears as stored, without the sign that CalibrationText takes from CalInvX.
    return vcl::Format("CAL RA = %4.2f  %.3d\u00B0", {o.CalRA(second), RoundClamped(o.CalAngle(second))});
}

} // namespace ov
