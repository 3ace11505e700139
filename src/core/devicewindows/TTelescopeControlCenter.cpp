/*
 * Corrects the mount's pointing from images, in two ways. The plate-solving path compares where
 * the mount thinks it is with where the active image lies and sends one GOTO with the difference
 * added; the end of that slew is picked up again through CentrePending, which closes the memo. The
 * manual path takes a point as fractions of the image and moves it towards the centre by GOTO or
 * by timed pulses. Progress is gathered in MemoCenter and shown through OnCenterMemo. RA is in
 * hours towards the mount and in degrees towards images, hence the factors of 15.
 */
#include "devicewindows/TTelescopeControl.h"

#include "base/NumericHelpers.h"
#include "base/SexagesimalTexts.h"
#include "base/TimeUTC.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/GuideTexts.h"
#include "devices/TTelescope.h"
#include "documents/DocumentResolution.h"
#include "documents/forms/IFormGUIMain.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "vcl/Cursors.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace ov {

namespace {

constexpr char kNoImage[] = "*** No image found ***";
constexpr char kNoCoordinates[] = "*** Image has not coordinates ***";
constexpr char kNoGoto[] = "*** No GOTO done yet ***";
// In degrees, about 0.004 arcseconds.
constexpr double kSameImage = 1e-6;
// Above this search zone solving takes long enough to show it.
constexpr double kSlowZoneDeg = 5.0;
constexpr uint32_t kCenterGotoPauseMs = 500;

// |cos(Dec)|, held at 0.1 so that offsets near the pole grow at most tenfold.
double CenterCosFactor(double dec)
{
    return std::max(std::fabs(std::cos(dec * std::numbers::pi / 180.0)), 0.1);
}

// The options' inversions first, then the swap of the two axes.
template <typename T> void OrientCenterOffsets(T& x, T& y)
{
    // The inversions refer to the axes before the swap: with CenterInvX and CenterSwap on, (3, -2)
    // becomes (-3, -2) and then (-2, -3).
    const TTelescopeOptions& options = GlobalOptions.Telescope;
    if (options.CenterInvX) x = -x;
    if (options.CenterInvY) y = -y;
    if (options.CenterSwap) std::swap(x, y);
}

} // namespace

// Only appends; the callers fire OnCenterMemo once their lines are complete.
void TTelescopeControl::CenterLine(const std::string& text)
{
    MemoCenter.push_back(text);
}

// The callback fires even when not connected, so that the window shows the emptied memo.
void TTelescopeControl::CenterPlateOnly(int32_t mode)
{
    MemoCenter.clear();
    MemoCenterFace = true;
    if (IsConnected()) CenterPlateSteps(mode);
    if (OnCenterMemo) OnCenterMemo();
}

// tRA, tDec is the mount's reading, gRA, gDec the wanted position (RA in hours for both) and iRA,
// iDec the image centre in degrees. An early return leaves MemoCenterFace true; it turns false
// only when a correction is about to be sent.
void TTelescopeControl::CenterPlateSteps(int32_t mode)
{

    double tRA = -1.0, tDec = -1.0;
    // A negative RA marks "no position". Both values are reset after a failed read, which may have
    // left something in them.
    if (Capability(CanReadCoordinates) && !MainDriver->ReadRaDec(tRA, tDec)) tRA = tDec = -1.0;
    double gRA = tRA, gDec = tDec;
    // The reference image is handled by CenterPlateWindow; here the memo stays empty.
    if (mode == CenterReferenceImage) return;
    CenterLine("Center:");
    if (tRA < 0.0) {
        CenterLine("*** Cannot read telescope ***");
        return;
    }
    TAstroDocument* document = nullptr;
    if (mode == CenterLastGoto) {
        gRA = LastGotoRA;
        gDec = LastGotoDec;
        if (gRA < 0.0) {
            CenterLine(kNoGoto);
            return;
        }
    } else if (mode == CenterSelectedPoint) {
        document = ActiveDocument();
        double x = 0.0, y = 0.0;
        if (document == nullptr) {
            CenterLine(kNoImage);
            return;
        }
        if (!document->HasAstrometry()) {
            CenterLine(kNoCoordinates);
            return;
        }
        if (!document->GetPointPosition(0, x, y)) {
            CenterLine("*** No point selected ***");
            return;
        }
        // The image answers in degrees, while gRA is kept in hours.
        document->Image->PixelToSkyDeg(x, y, gRA, gDec);
        gRA /= 15.0;
    }
    CenterLine("  " + RADecToText(gRA * 15.0, gDec));
    CenterLine("");
    CenterLine("Current image:");

    // A selected point relies on the astrometry the image already has; the other modes solve the
    // image now, searching around the mount's position.
    if (mode != CenterSelectedPoint) {
        document = ActiveDocument();
        if (document == nullptr) {
            CenterLine(kNoImage);
            return;
        }
        const TTelescopeOptions& options = GlobalOptions.Telescope;
        const double zone = options.CenterRegionFactor();
        if (zone > kSlowZoneDeg) vcl::CursorAppStart();
        const bool solved = document->PlateSolve(tRA * 15.0, tDec, zone, zone, options.CenterStars,
                                                 GlobalOptions.PlateSolve.FieldX);
        vcl::CursorDefault();
        if (!solved) {
            CenterLine("*** Plate solve failed ***");
            CenterLine("      " + CalibrationAgeText());
            vcl::Beep();
            return;
        }
        document->UpdateMainMenu();
    }

    double iRA = 0.0, iDec = 0.0;
    document->GetTargetCoordinates(iRA, iDec);
    std::string suffix;
    // The image centre is precessed to match a mount working in JNow. For a selected point it
    // stays as the image gives it, because the point comes from the same image: their difference
    // is what counts and can be added to the mount's reading.
    if (GlobalOptions.Telescope.GotoJNow && mode != CenterSelectedPoint) {
        PrecessFromJ2000(NowUTCJulian(), iRA, iDec);
        suffix = " (JNow)";
    }
    // The same image centre as last time: the image did not change since
    // the previous correction.
    if (std::fabs(iRA - LastImageRA) < kSameImage && std::fabs(iDec - LastImageDec) < kSameImage)
        MemoCenter.back() += " (obsolete)";
    // Being the same image only adds a note to the "Current image:" heading; the correction is
    // still sent.
    LastImageRA = iRA;
    LastImageDec = iDec;
    CenterLine("  " + RADecToText(iRA, iDec) + suffix);
    CenterLine("");
    CenterLine("Telescope:");
    CenterLine("  " + RADecToText(tRA * 15.0, tDec));
    MemoCenterFace = false;

    // The mount's pointing error (where it thinks it is less where the
    // image says it is) added to the target.
    CentrePending = true;
    // With a target of 5.00 h, a mount reading of 5.02 h and an image centre of 75.15 degrees
    // (5.01 h), the mount is sent to 5.01 h. The flag is set before the call so that a slew ending
    // early still finds it.
    GotoRaDec(gRA + (tRA - iRA / 15.0), gDec + (tDec - iDec));
}

void TTelescopeControl::CenterSlewEnded()
{
    // Slews that no centring started leave the memo alone.
    if (!CentrePending) return;
    CentrePending = false;
    // The two empty lines go; the memo then ends in a separate "OK".
    if (MemoCenter.size() >= 5) {
        if (MemoCenter.size() > 5) MemoCenter.erase(MemoCenter.begin() + 5);
        MemoCenter.erase(MemoCenter.begin() + 2);
    }
    CenterLine("");
    CenterLine("OK");
    if (OnCenterMemo) OnCenterMemo();
}

// Only the last GOTO and the reference image supply a target; the other modes pass -1 for both
// coordinates.
void TTelescopeControl::CenterPlateWindow(int32_t mode)
{
    MemoCenter.clear();
    MemoCenterFace = true;
    double ra = -1.0, dec = -1.0;
    const auto report = [this](const char* text) {
        CenterLine(text);
        if (OnCenterMemo) OnCenterMemo();
    };
    if (MainCameraBusy()) {
        report("Camera is busy");
        return;
    }
    if (mode == CenterLastGoto) {
        if (LastGotoRA < 0.0) {
            report(kNoGoto);
            return;
        }
        ra = LastGotoRA;
        dec = LastGotoDec;
    } else if (mode == CenterReferenceImage) {
        TAstroDocument* document = ActiveDocument();
        if (document == nullptr) {
            report(kNoImage);
            return;
        }
        if (!document->HasAstrometry()) {
            report(kNoCoordinates);
            return;
        }
        document->GetTargetCoordinates(ra, dec);
        ra /= 15.0;
    }
    if (OnCenterMemo) OnCenterMemo();
    if (IFormGUIMain* camera = FormGUIMain()) camera->StartCentering(false, -1.0, -1, ra, dec);
}

// A point right of the centre lowers RA: fx 0.75 with CenterGotoX 30 gives 0.25 * -30 / 900 =
// -0.0083 h, or 7.5 arcminutes, before the options' inversions and the cosine.
bool TTelescopeControl::CenterGoto(double fx, double fy)
{
    double ra = 0.0, dec = 0.0;
    if (!ReadRaDec(ra, dec)) {
        vcl::Beep();
        return false;
    }
    const TTelescopeOptions& options = GlobalOptions.Telescope;
    // 900 arcminutes of sky pass in an hour of RA.
    double dRA = (fx - 0.5) * -options.CenterGotoX / 900.0;
    double dDec = (fy - 0.5) * options.CenterGotoY / 60.0;
    OrientCenterOffsets(dRA, dDec);
    double targetRA = ra + dRA / CenterCosFactor(dec);
    double targetDec = dec + dDec;
    // Near 0 h the offset may leave [0, 24), which drivers refuse.
    NormalizeRADec(targetRA, targetDec);
    MainDriver->Goto(targetRA, targetDec);
    platform::SleepMs(kCenterGotoPauseMs);
    return true;
}

void TTelescopeControl::CenterPulse(double fx, double fy)
{
    if (!IsConnected()) return;
    const TTelescopeOptions& options = GlobalOptions.Telescope;
    // CenterPulseX and CenterPulseY are seconds for the whole image side: fx 0.75 with 40 gives
    // 10000 ms. Positive means west and north.
    int32_t mx = RoundClamped((fx - 0.5) * options.CenterPulseX * 1000.0);
    int32_t my = RoundClamped((fy - 0.5) * options.CenterPulseY * 1000.0);
    OrientCenterOffsets(mx, my);
    if (options.CenterCosD) {
        double ra = 0.0, dec = 0.0;
        // Away from the equator the RA pulse is lengthened, at Dec 60 from 10000 to 20000 ms;
        // without a position it stays as it is.
        const double c = ReadRaDec(ra, dec) ? CenterCosFactor(dec) : 1.0;
        mx = RoundClamped(mx / c);
    }
    // The reads may pump; the mount may be gone.
    if (!IsConnected()) return;
    const int32_t speed = options.CenterSpeed;
    const int32_t moveSpeed = options.MoveSpeedIndex;
    // The options count speeds from 0, the driver from 1. The Move page's speed is put back after
    // the pulses, if the mount is still connected.
    if (speed != moveSpeed) MainDriver->SetGuideRate(speed + 1);
    if (mx < 0)
        MainDriver->MoveEast(-mx);
    else
        MainDriver->MoveWest(mx);
    if (my < 0)
        MainDriver->MoveSouth(-my);
    else
        MainDriver->MoveNorth(my);
    if (speed != moveSpeed && IsConnected()) MainDriver->SetGuideRate(moveSpeed + 1);
}

// The mount is read before the document is checked, so an unreadable mount is reported even
// without an image.
std::string TTelescopeControl::PlateSolveAtMount(TAstroDocument* document)
{
    double ra = 0.0, dec = 0.0;
    if (!Capability(CanReadCoordinates) || !MainDriver->ReadRaDec(ra, dec))
        return "Plate solve: Cannot read telescope";
    if (document == nullptr) return "Plate solve: Failed";
    const TTelescopeOptions& options = GlobalOptions.Telescope;
    // The search zone is held between 1 and 4 degrees, whatever the options ask.
    const double zone = ClampReal(options.CenterRegionFactor(), 1.0, 4.0);
    const bool solved = document->PlateSolve(ra * 15.0, dec, zone, zone, options.CenterStars,
                                             GlobalOptions.PlateSolve.FieldX);
    document->UpdateMainMenu();
    return solved ? "OK" : "Plate solve: Failed";
}

// Replaces all earlier lines of the memo with this single one.
void TTelescopeControl::ShowCalibration()
{
    MemoCenter.assign(1, CalibrationAgeText());
    if (OnCenterMemo) OnCenterMemo();
}

} // namespace ov
