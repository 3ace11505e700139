#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ov {

struct TAdaptiveRA;
class TTelescopeControl;

// The correction both guide windows make of each frame: their errors along
// the calibrated axes (pixels) become the telescope window's guide pulses.
// The full-frame autoguider and the subframe guide window differ only in
// what these rules say.
struct TGuideCorrectionRules
{
    // Dec errors of each sign that may be corrected: the options' Dec
    // enables in the full-frame window, the "Ds" and "Dn" boxes in the
    // subframe window.
    bool DecSouth = true;
    bool DecNorth = true;
    // The active optics' bump check after a quiet frame runs only when one
    // of the two errors is not 0 (the subframe window).
    bool BumpNeedsError = false;
};

// The window's state a correction reads and moves on.
struct TGuideCorrector
{
    // 0 no correction yet, 1 the latest correction sent a pulse, 2 the latest
    // sent none.
    int32_t& Settled;
    TAdaptiveRA& Gain;
    // Side of pier read at the start plus 1 (0 not read), and the mount's
    // declination (degrees, 0 when not read).
    int32_t PierSide = 0;
    double Declination = 0.0;
    // A pulse went out: "Pulse: " and its letter, and the letter of the
    // error's direction in the image; "AO Bump" has no letter; an empty
    // text when no pulse went out.
    std::function<void(const std::string& status, char arrow)> OnPulse;
};

// The milliseconds of the pulses sent (each with the pause after it).
struct TGuidePulses
{
    int32_t MsRA = 0;
    int32_t MsDec = 0;
    int32_t Total() const { return MsRA + MsDec; }
};

// One correction: the settle state and the adaptive gain move on, the other
// side of the pier and the calibration's inversions turn the errors round,
// the Dec rules zero what may not be corrected, RA and Dec pulses go to the
// telescope window (the larger error only, unless both axes are corrected
// at once), and a quiet frame after a correction asks for a bump. No wait:
// the window decides how to let the pulses run out.
TGuidePulses CorrectGuideErrors(double ra, double dec, const TGuideCorrectionRules& rules,
                                TGuideCorrector& window, TTelescopeControl* scope);

// The developer's view of the adaptive gain: its factor now and its mean.
std::string AdaptiveFactorsText(const TAdaptiveRA& gain);

} // namespace ov
