#include "devicewindows/GuideCorrection.h"

#include "base/options/TOVOptions.h"
#include "devices/AdaptiveRA.h"
#include "devices/SideOfPier.h"
#include "devicewindows/TTelescopeControl.h"
#include "vcl/Format.h"

#include <cmath>

namespace ov {

namespace {

constexpr int32_t kCorrectionSettling = 1;
constexpr int32_t kCorrectionSettled = 2;

char OppositeGuideLetter(char letter)
{
    switch (letter) {
    case 'E':
        return 'W';
    case 'W':
        return 'E';
    case 'N':
        return 'S';
    default:
        return 'N';
    }
}

// The direction of the error in the image: the pulse's letter, turned round
// when the inversions changed the error's sign.
char GuideArrowLetter(char letter, double before, double after)
{
    return (before > 0.0) == (after > 0.0) ? letter : OppositeGuideLetter(letter);
}

} // namespace

TGuidePulses CorrectGuideErrors(double ra, double dec, const TGuideCorrectionRules& rules,
                                TGuideCorrector& window, TTelescopeControl* scope)
{
    const TGuideOptions& guide = GlobalOptions.Guide;
    int32_t& settled = window.Settled;
    const auto pulse = [&](const std::string& status, char arrow) {
        if (window.OnPulse) window.OnPulse(status, arrow);
    };
    const bool anyError = ra != 0.0 || dec != 0.0;
    const double raBefore = ra;
    const double decBefore = dec;
    // 1. The settle state moves on; the adaptive gain listens again.
    if (settled != kCorrectionSettling) AdaptiveRAResume(window.Gain);
    if (settled == kCorrectionSettling) settled = kCorrectionSettled;
    // 2. The other side of the pier turns RA round (and Dec, through
    // active optics).
    bool pierDiffers = false;
    if (guide.InvertPierSideRA && !PierSidesMatch(window.PierSide, guide.CalibrationSideOfPierIndex)) {
        ra = -ra;
        if (scope && scope->AOActive()) dec = -dec;
        pierDiffers = true;
    }
    // 3. The calibration's inversions; 4. the allowed Dec directions.
    if (guide.CalInvX(false)) ra = -ra;
    if (guide.CalInvY(false)) dec = -dec;
    if ((dec < 0.0 && !rules.DecSouth) || (dec > 0.0 && !rules.DecNorth)) dec = 0.0;
    // 5. The pulses.
    TGuidePulses sent;
    if (ra != 0.0 || dec != 0.0) {
        if (std::fabs(ra) > std::fabs(dec) || guide.DualAxis) {
            const char letter = ra > 0.0 ? 'W' : 'E';
            const double factor = AdaptiveRAUpdate(window.Gain, guide, ra, letter);
            if (scope && scope->GuideRA(ra * factor, window.Declination, sent.MsRA)) {
                settled = kCorrectionSettling;
                AdaptiveRASetDirection(window.Gain, letter);
                pulse(std::string("Pulse: ") + letter, GuideArrowLetter(letter, raBefore, ra));
            }
        }
        if (std::fabs(dec) > std::fabs(ra) || guide.DualAxis) {
            if (scope && scope->GuideDec(dec, sent.MsDec)) {
                settled = kCorrectionSettling;
                AdaptiveRAResume(window.Gain);
                const char letter = dec > 0.0 ? 'N' : 'S';
                pulse(std::string("Pulse: ") + letter, GuideArrowLetter(letter, decBefore, dec));
            }
        }
    }
    // 6. A quiet frame after a correction: the active optics may need a bump.
    if (settled == kCorrectionSettled && scope && (anyError || !rules.BumpNeedsError)) {
        sent.MsRA = scope->BumpMount(pierDiffers);
        sent.MsDec = 0;
        if (sent.MsRA > 0) pulse("AO Bump", ' ');
    }
    // 7. The first frame without a pulse starts the settling.
    if (settled != kCorrectionSettling) AdaptiveRAResume(window.Gain);
    if (settled == 0) settled = kCorrectionSettling;
    return sent;
}

std::string AdaptiveFactorsText(const TAdaptiveRA& gain)
{
    return vcl::Format("%4.3f %4.3f", {AdaptiveRAFactor(gain), AdaptiveRAMeanFactor(gain)});
}

} // namespace ov
