/*
 * Monitors the mount's hour angle and carries out the meridian flip, one short step per timer
 * tick. CheckMeridianSetup must pass first: it reads the position into FlipRA and FlipDec and
 * switches the timer on. TimerMeridianTimer then counts down to the flip time and walks MerState
 * through closing manual windows, waiting for the exposure, stopping the guider, flipping,
 * centring and restarting the guider. A failed step sets MerStopped instead of going on. The
 * manual flip methods at the end run outside this sequence, though MeridianManualGoto writes the
 * same FlipRA and FlipDec.
 */
#include "devicewindows/TTelescopeControl.h"

#include "astrometry/IOVMasterTool.h"
#include "base/SexagesimalTexts.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TACamera.h"
#include "devices/TPHD2.h"
#include "devices/TTelescope.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IFormGUICenter.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "documents/forms/IFormGUIMain.h"
#include "platform/Clock.h"
#include "ui/CommandSlot.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr char kFlipCaption[] = "Meridian flip";
constexpr uint32_t kExposureWaitMs = 1800000;
constexpr uint32_t kAutoguideSettleMs = 60000;
constexpr uint32_t kPHD2SettleMs = 120000;
// A flip slew still reported after this long is taken as lost.
constexpr uint32_t kFlipSlewMs = 600000;

void FlipLog(const std::string& text)
{
    LogWrite(LogMeridianFlip, text, false);
}

// The "Flip at:" minutes, whole and within the edit's range.
int32_t FlipMinutes()
{
    return std::clamp(static_cast<int32_t>(std::nearbyint(GlobalOptions.Telescope.MeridianTime)), -120, 120);
}

} // namespace

void TTelescopeControl::MeridianError(const std::string& text, bool quiet)
{
    // Quiet holds back only the message box; the log line is written either way, so an unattended
    // run still leaves a trace.
    if (!quiet) vcl::ShowInfoBox(kFlipCaption, text);
    LogWrite(LogMeridianFlip, text, true);
}

void TTelescopeControl::MeridianChanged()
{
    if (OnMeridianChanged) OnMeridianChanged();
}

bool TTelescopeControl::MainCameraBusy()
{
    return Cameras.Camera != nullptr && Cameras.Camera->IsExposureBusy();
}

TPHD2* TTelescopeControl::MeridianPHD2()
{
    return PHD2 ? PHD2() : nullptr;
}

bool TTelescopeControl::ReadFlipPosition()
{
    double ra = 0.0, dec = 0.0;
    // FlipRA, in hours, and FlipDec change only after a good read. A failed read leaves the
    // previous position in place.
    if (!IsConnected() || !MainDriver->ReadRaDec(ra, dec)) return false;
    FlipRA = ra;
    FlipDec = dec;
    return true;
}

double TTelescopeControl::HourAngleSeconds(bool read)
{
    if (read) ReadFlipPosition();
    // A failed read is ignored here and the last good position is used. The clock is read on each
    // call, so the angle advances between mount reads too. Degrees become hours and then seconds:
    // 7.5 degrees is 0.5 h, or 1800 s. Negative means east of the meridian.
    return HourAngleDeg(FlipRA * 15.0, GlobalOptions.Observatory.Lon, UtcNowJulian()) / 15.0 * 3600.0;
}

double TTelescopeControl::SecondsPastFlip(bool read)
{
    // Zero or more means the flip is due. With 10 minutes set, an hour angle of 900 s gives 300,
    // five minutes overdue. Negative minutes flip before the meridian: with -5, the flip is due at
    // -300 s.
    return HourAngleSeconds(read) - FlipMinutes() * 60.0;
}

std::string TTelescopeControl::SecondsToHMS(double s)
{
    // The formatter takes a fraction of a day: 5400 s is 0.0625 and shows as 01:30:00. The callers
    // pass absolute values and show the sign in words.
    return vcl::FormatDateTime("hh:nn:ss", s / 86400.0);
}

bool TTelescopeControl::CheckMeridianSetup(bool automatic)
{
    if (GlobalOptions.Observatory.IsDefaultSite()) {
        MeridianError("Please setup the observatory coordinates in the Options.", automatic);
        return false;
    }
    if (!IsConnected()) {
        MeridianError("Telescope not connected.", false);
        return false;
    }
    if (automatic && OnMeridianShowPage) OnMeridianShowPage();
    const int32_t side = MainDriver->ReadSideOfPier();
    if (side != 0 && side != 1) {
        MeridianError("Cannot read the side of pier of the mount.", automatic);
        return false;
    }
    // Side 0 needs no flip, so the method returns true without starting the timer. True therefore
    // means that nothing was wrong, not that the monitor runs; MeridianTimerOn tells that.
    if (side == 0) {
        if (!automatic) vcl::ShowInfoBox(kFlipCaption, "Telescope is already at East position.");
        return true;
    }
    // The tick handler can stop and restart only the full-frame autoguide window and PHD2, so an
    // open subframe guide window rules the flip out.
    if (GuideWindowOpen()) {
        MeridianError("Subframe autoguide not supported. Please use the fullframe autoguide", automatic);
        return false;
    }
    // Every tick until the next read works from this position: never one
    // left by an earlier run, nor the 0 h of a window that never read it.
    if (!ReadFlipPosition()) {
        MeridianError("Cannot read telescope coordinates.", automatic);
        return false;
    }
    if (!automatic) {
        // The position was read just above, so no second read is needed. Above 0 the flip is
        // already due, and from there down to -120 s it is less than two minutes off; both ask
        // first. At -300 the monitor starts without a question.
        const double x = SecondsPastFlip(false);
        if (x > 0.0) {
            if (vcl::AskOkCancel(kFlipCaption, "Meridian flip will be done immediately.\rDo you want to "
                                               "proceed anyway?") != vcl::IDOK)
                return false;
        } else if (x > -120.0) {
            if (vcl::AskOkCancel(kFlipCaption, "Meridian flip will be done in less than 2 minutes.\rDo you "
                                               "want to proceed anyway?") != vcl::IDOK)
                return false;
        }
    }
    // With the counter at 0 the first two ticks work from the position read above, and the third
    // is the first to read the mount again.
    MeridianTag = 0;
    MeridianTimerOn = true;
    MerState = 0;
    MeridianChanged();
    return true;
}

void TTelescopeControl::StopMeridianMonitor()
{
    MeridianTimerOn = false;
    MerState = MerStopped;
    MeridianLabel = "Not active";
    MeridianChanged();
}

void TTelescopeControl::TimerMeridianTimer()
{
    if (!IsConnected()) {
        StopMeridianMonitor();
        return;
    }
    ++MeridianTag;
    // The mount is read on every fourth tick only.
    const double ha = HourAngleSeconds(MeridianTag % 4 == 3);
    const std::string haText =
        "HA = " + SecondsToHMS(std::fabs(ha)) + (ha < 0.0 ? " East" : " West") + "    ";
    // Passing false keeps this on the same position as the hour angle above, so the two times in
    // the label agree.
    const double rem = SecondsPastFlip(false);
    // This test also stands in front of a sequence already under way. If the minutes option is
    // raised so that the time left turns negative again, MerState holds where it is until the flip
    // is due once more.
    if (rem < 0.0) {
        MeridianLabel = haText + "Timer = " + SecondsToHMS(std::fabs(rem));
        MeridianChanged();
        return;
    }
    // The first due tick only logs and shows a zero timer; the work starts with state 1 on the
    // next one.
    if (MerState <= 0) {
        MerState = 1;
        FlipLog("Initializing. " + haText);
        MeridianLabel = haText + "Timer = 00:00:00";
        MeridianChanged();
        return;
    }
    const std::string prefix = haText + "Status = ";
    const auto show = [&](const std::string& text) {
        MeridianLabel = prefix + text;
        MeridianChanged();
    };
    const uint32_t now = platform::TickCount();
    TPHD2* phd = MeridianPHD2();
    IFormGUIAutoguide* autoguide = FormGUIAutoguide();
    // Each state either ends the tick or falls through to the next one.
    switch (MerState) {
    case 1:
        MerState = 2;
        // Starts the clock for the exposure wait in state 2, which is why this state has to end
        // the tick before any waiting is judged.
        MerWaitStart = now;
        show("Initializing ...");
        if (OnMeridianCloseManual) OnMeridianCloseManual();
        return;
    case 2: {
        const TTelescopeOptions& options = GlobalOptions.Telescope;
        // Centring needs the camera as well, so it waits for the exposure even when the wait
        // option is off. After 1800000 ms, 30 minutes, the flip goes ahead although the camera is
        // still busy.
        if ((options.MeridianWaitExpo || options.MeridianCenter) && MainCameraBusy() &&
            TickDistance(now, MerWaitStart) < kExposureWaitMs) {
            show("Waiting exposure ...");
            return;
        }
        MerState = 3;
        [[fallthrough]];
    }
    case 3:
        // Moving the state on before the stop command means it is sent once, and the guider has
        // until the next tick to stop. With no guider running, the flip goes out in this same
        // tick.
        MerState = 4;
        if (AutoguideWindowOpen() && autoguide != nullptr) {
            FlipLog("Stopping guide. ");
            show("Stopping guide ...");
            autoguide->Stop();
            return;
        }
        if (phd != nullptr && phd->IsRunning()) {
            FlipLog("Stopping PHD guide. ");
            show("Stopping PHD guide");
            phd->StopCapture();
            return;
        }
        [[fallthrough]];
    case 4:
        MerState = 5;
        FlipSentTick = now;
        // One method asks the driver for pier side 0. The other sends a GOTO to the position the
        // mount already points at and leaves the change of side to the mount.
        if (!GlobalOptions.Telescope.MeridianMethodGoto) {
            show("Flipping ...");
            if (SetSideOfPier(0)) {
                FlipLog("Command SideOfPier sent");
            } else {
                vcl::Beep();
                LogWrite(LogMeridianFlip, "Setting SideOfPier failed.", true);
                MeridianLabel = "SideOfPier failed.";
                MerState = MerStopped;
                MeridianChanged();
            }
        } else {
            show("Flipping (GOTO) ...");
            if (GotoRaDec(FlipRA, FlipDec)) {
                FlipLog("Command SideOfPier sent");
            } else {
                MeridianLabel = "GOTO failed.";
                MerState = MerStopped;
                MeridianChanged();
            }
        }
        return;
    case 5:
        // Without GOTO the status timer never follows the slew, so there is
        // nothing to wait for; a driver that keeps reporting a slew must not
        // hold the camera's sequence for ever.
        if (IsSlewing() && Capability(CanGoto)) {
            // Returning without touching MerState repeats this test on the next tick.
            if (TickDistance(now, FlipSentTick) < kFlipSlewMs) return;
            LogWrite(LogMeridianFlip, "Flip slew not ended after 10 minutes.", true);
            MeridianLabel = "Flip slew not ended.";
            MerState = MerStopped;
            MeridianChanged();
            return;
        }
        MerState = 6;
        [[fallthrough]];
    case 6:
        if (!GlobalOptions.Telescope.MeridianCenter) {
            // State 8 makes the test in case 7 false, so the fall-through does not wait for a
            // centring window that this sequence never opened.
            MerState = 8;
        } else {
            FlipLog("Centering.");
            show("Centering ...");
            // The centring window's own exposure and binning, no target: it
            // centres on where the mount points.
            if (IFormGUIMain* camera = FormGUIMain()) camera->StartCentering(true, -1.0, -1, -1.0, -1.0);
            MerState = 7;
            return;
        }
        [[fallthrough]];
    case 7:
        if (MerState == 7 && CenterWindowOpen()) return;
        MerState = 8;
        [[fallthrough]];
    case 8:
        // Set before the restart so that the request is sent once; later ticks only wait in state
        // 9.
        MerState = 9;
        if (AutoguideWindowOpen() && autoguide != nullptr) {
            FlipLog("Restarting autoguide.");
            show("Starting guide ...");
            autoguide->RequestRestart();
            GuideRestartTick = platform::TickCount();
            return;
        }
        if (phd != nullptr && phd->Connected()) {
            FlipLog("Restarting PHD autoguide.");
            show("Starting PHD guide");
            if (IOVMasterTool* tool = CommandSlot<IOVMasterTool>()) tool->PHD2Guide();
            GuideRestartTick = platform::TickCount();
            return;
        }
        [[fallthrough]];
    case 9: {
        // When state 8 restarted nothing, GuideRestartTick is left from earlier. That does no harm
        // in the fall-through, as both waits below need a guider that state 8 would have
        // restarted. Otherwise the autoguide gets 60 s and PHD2 120 s, after which the sequence
        // ends anyway.
        const uint32_t since = TickDistance(platform::TickCount(), GuideRestartTick);
        if (AutoguideWindowOpen() && autoguide != nullptr &&
            autoguide->RunState != IFormGUIAutoguide::RunGuiding && since < kAutoguideSettleMs)
            return;
        if (phd != nullptr && phd->Connected() && !phd->SettleDone() && since < kPHD2SettleMs) return;
        FlipLog("Settling.");
        show("Settling ...");
        MerState = MerStopped;
        return;
    }
    default:
        // Takes MerStopped, set by a finished or failed sequence. The last label therefore stays
        // up for one tick before the monitor is switched off.
        StopMeridianMonitor();
        return;
    }
}

int32_t TTelescopeControl::MeridianManualCheck()
{
    return IsConnected() ? MainDriver->ReadSideOfPier() : -1;
}

bool TTelescopeControl::MeridianManualSide(int32_t side)
{
    if (!IsConnected()) return false;
    if (vcl::AskOkCancel("Telescope", "Please confirm, do you want to perform the meridian flip ?") !=
        vcl::IDOK)
        return false;
    // A refusal is shown, yet the method still returns true. False means that nothing was tried,
    // because the mount is not connected or the user cancelled.
    if (!SetSideOfPier(side))
        vcl::ShowWarningBox("Telescope",
                            "Setting SideOfPier failed.\r\rIt's possible that the command is not "
                            "supported by\rthe driver, or the mount refused to execute it.");
    return true;
}

bool TTelescopeControl::MeridianManualGoto(int32_t minutes)
{
    if (!IsConnected()) return false;
    // Only the declination is needed, to keep it unchanged by the GOTO, but the read also replaces
    // the FlipRA used by a running monitor.
    if (!ReadFlipPosition()) {
        vcl::ShowErrorBox("Telescope", "Cannot read telescope coordinates.");
        return true;
    }
    // The sidereal time folded into [-12, 12] h, less the minutes; the GOTO
    // wraps it into [0, 24).
    const double targetRA =
        HourAngleDeg(0.0, GlobalOptions.Observatory.Lon, UtcNowJulian()) / 15.0 - minutes / 60.0;
    if (vcl::AskOkCancel("Telescope", "Please confirm, do you want to perform a GOTO near the meridian "
                                      "?\r\rRA,Dec = " +
                                          RADecToText(targetRA * 15.0, FlipDec)) != vcl::IDOK)
        return false;
    if (!GotoRaDec(targetRA, FlipDec))
        vcl::ShowWarningBox("Telescope", "GOTO command not accepted by the mount.");
    return true;
}

} // namespace ov
