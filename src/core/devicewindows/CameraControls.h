#pragma once

#include "vcl/SystemColors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;
class TCameraOptions;
struct TBinningData;

namespace vcl {
class TBitmap;
}

// The rules of the camera window's controls that set the next exposure:
// exposure-time texts and steps, the binning button, the subframe and the
// cooler texts. The window shows what they give.

// --- Exposure time ---

// The exposure box read as seconds ("." as separator): false for a text
// that is no number or a negative one, which the window replaces by
// kDefaultExposureText.
bool ReadExposureSeconds(const std::string& text, double& seconds);
inline constexpr double kDefaultExposureSeconds = 10.0;
inline constexpr const char* kDefaultExposureText = "10.0";

// The text a stepped exposure shows: 0 below 0.00001, "%.3g" with a
// fraction, "%g" for whole seconds.
std::string ExposureStepText(double seconds);

// The text a started exposure adds to the list of the exposure box.
std::string RememberedExposureText(double seconds);

// A held step button of the exposure time: the step is applied at once,
// again 700 ms later, then on every timer tick until the button is let go.
//
//   TExposureStepper stepper;
//   seconds = stepper.Press(1000, seconds, now);    // +1 s at once
//   if (stepper.RepeatDue(now)) seconds = stepper.Repeat(seconds, now);
//   stepper.Release();
class TExposureStepper
{
public:
    static constexpr double kRepeatDelayMs = 700.0;

    // Seconds + StepMs / 1000; arms the repeat.
    double Press(int32_t stepMs, double seconds, double nowMs);
    void Release() { heldStepMs_ = 0; }
    bool Held() const { return heldStepMs_ != 0; }
    bool RepeatDue(double nowMs) const;
    // Seconds + the held step.
    double Repeat(double seconds) const;

private:
    int32_t heldStepMs_ = 0;
    double nextRepeatMs_ = 0.0;
};

// --- Binning ---

// The binning button's caption for a mode name: its first seven characters,
// an upper-case X in the second or third place in lower case; "1 x 1" for no
// name.
std::string BinningButtonText(const std::string& name);

// The binning lists of the camera window, filled after a connection: the
// main camera's modes (Settings page and binning button), its focus modes
// (focus and centering lists) and the binnings of a guide sensor, each
// with the entry chosen.
struct TBinningLists
{
    std::vector<std::string> Main;
    int32_t MainIndex = 0;
    std::vector<std::string> Focus;
    int32_t FocusIndex = 0;
    // The centering list copies the focus list with its last entry chosen.
    int32_t CenterIndex = 0;
    std::vector<std::string> Guide;
    int32_t GuideIndex = 0;

    // After a main-camera connection: the remembered entries (LastBinning,
    // LastBinningFocusCCD with RememberBinningCCD; LastBinningFocusGUD with
    // RememberBinningGUD), else the first, clamped to the lists. The guide
    // list changes only when the driver has a guide sensor's binnings.
    void FillFromMainDriver(const TBinningData& data, const TCameraOptions& options);
    // After a guide-camera connection: the guide driver's focus modes.
    void FillFromGuideDriver(const TBinningData& data, const TCameraOptions& options);
};

// --- Subframe ---

// A subframe in percent of the shown frame.
struct TSubframePercent
{
    double X = 0.0;
    double Y = 0.0;
    double W = 100.0;
    double H = 100.0;

    bool operator==(const TSubframePercent&) const = default;
};

// Fractions of a selection (0..1) as percent with one decimal: each x 1000,
// truncated, / 10.
TSubframePercent SubframeFromFractions(double left, double top, double width, double height);

// The last subframe taken from a selection, as fractions of its image.
struct TSubframeSelection
{
    double X = 0.0;
    double Y = 0.0;
    double W = 0.0;
    double H = 0.0;
};

// "From selection": the rectangle selected on Document (may be null) as
// fractions of its size, rows counted from the far edge; without one the
// last rectangle taken, when it has a size. The rectangle used is
// remembered in Last and Subframe takes it in percent; the status the
// window shows is returned: "OK", "Reusing previous subframe", or "No
// rectangle selected on the image" (Subframe and Last unchanged).
std::string SubframeFromSelection(const TAstroDocument* document, TSubframeSelection& last,
                                  TSubframePercent& subframe);

// The whole frame: offsets that add up to 0 and sides that add up to 200.
bool IsFullFrame(const TSubframePercent& subframe);

// The read-only summary of the Settings page: "100%" for the whole frame,
// else "%dx%d %%" of the truncated width and height.
std::string SubframeSummary(const TSubframePercent& subframe);

// --- Cooler ---

// " Setpoint temperature = %3.1f°": the question before a set point is sent.
std::string SetpointQuestionText(double target);
// "Setpoint = %3.1f°": the status after a set point was sent.
std::string SetpointStatusText(double target);
// "Warming" below the target, else "Cooling", + " ramp. Please confirm".
std::string RampQuestionCaption(double current, double target);
// The set point, the current temperature, their difference and the minutes,
// one a line.
std::string RampQuestionText(double target, double current, int32_t minutes);

// --- Filter ---

// The filter list's letter of a filter name: its first character in upper
// case (a to z only); "" for no name.
std::string FilterListLetter(const std::string& name);

// The colour -1 of TintButtonGlyph: a gradient across the glyph.
inline constexpr vcl::TColor kTintGradient = 0xFFFFFFFFu;

// Every pixel of Glyph (24 or 32 bits) that differs from its top-left pixel,
// the background, takes Color; kTintGradient gives each column one of
// Gradient's three colours by the third of the width it lies in.
void TintButtonGlyph(vcl::TBitmap& glyph, vcl::TColor color, const vcl::TColor (&gradient)[3]);

} // namespace ov
