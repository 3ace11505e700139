/*
 * Plays the surroundings of a target runner, so that its steps can be tested without devices.
 * Requests are appended to Calls and answered from public fields that the test sets beforehand.
 * Slews, sequences and the centering window end after a number of polls, not after a time, so each
 * question about them uses up part of their life. Dates and the millisecond clock all come from
 * the one manual clock the test passes in.
 */
#pragma once

#include "base/SexagesimalTexts.h"
#include "devicewindows/TTargetRunner.h"
#include "platform/Clock.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::test {

// Records what the runner asks of the other windows; the devices answer as
// the fields say, and the slew and the sequence last a few ticks.
class TRecordingTargetRunnerHost : public ITargetRunnerHost
{
public:
    // The Julian date at clock reading 0.
    static constexpr double kJd0 = 2460400.25;

    // The clock is held by reference and must outlive this host.
    explicit TRecordingTargetRunnerHost(platform::TManualClock& clock) : clock_(clock) {}

    bool CameraConnected() override { return Camera; }
    bool CameraBusy() override { return Busy; }
    bool GuideCameraConnected() override { return GuideCamera; }
    bool AutosaveOn() override { return Autosave; }
    void SetAutosaveName(const std::string& name) override { AutosaveName = name; }
    void ShowSequencer() override { Calls.push_back("ShowSequencer"); }
    bool StartSequence(std::string& message) override
    {
        // Logged before the refusal is decided, so a refused start also appears in Calls. On
        // refusal the message is filled and the poll counter is left alone.
        Calls.push_back("StartSequence");
        if (!SequenceStarts) {
            message = "Camera is busy";
            return false;
        }
        sequenceLeft_ = SequenceTicks;
        return true;
    }
    // Each call spends one poll: with SequenceTicks at 2 the answers are true, true, false.
    // StopSequence does not touch the counter, so the remaining polls still answer true after a
    // stop.
    bool SequenceActive() override { return sequenceLeft_-- > 0; }
    void StopSequence(bool abort) override { Calls.push_back(abort ? "AbortSequence" : "StopSequence"); }
    void PauseSequence(bool pause) override { Calls.push_back(pause ? "PauseSequence" : "ResumeSequence"); }
    void StartCentering(double ra, double dec) override
    {
        Calls.push_back("StartCentering " + RADecToText(ra, dec));
        CenterOpen = true;
    }
    double ExposureProgress() override { return Fraction; }

    bool LoadSequence(const std::string& path) override
    {
        Calls.push_back("LoadSequence " + path);
        return SequenceLoads;
    }
    bool SequenceEmpty() override { return CurrentEmpty; }
    bool SequenceUsesWheel() override { return UsesWheel; }
    bool SequenceUsesFocuser() override { return UsesFocuser; }
    bool WheelConnected() override { return Wheel; }
    bool FocuserConnected() override { return Focuser; }

    bool TelescopeConnected() override { return Telescope; }
    bool GotoRaDec(double ra, double dec) override
    {
        Calls.push_back("Goto " + RADecToText(ra, dec));
        // Set even when GotoAccepted is false; IsSlewing then answers true twice before it answers
        // false.
        slewLeft_ = 2;
        return GotoAccepted;
    }
    bool ResolveTarget(const std::string& name, double& ra, double& dec) override
    {
        Calls.push_back("Resolve " + name);
        // The same coordinates are written for every name, and also when Resolves is false.
        ra = 5.5;
        dec = -10.25;
        return Resolves;
    }
    bool IsSlewing() override { return slewLeft_-- > 0; }
    void StopGoto() override { Calls.push_back("StopGoto"); }

    bool AutofocusWindowOpen() override { return false; }
    bool CenterWindowOpen() override
    {
        // The window survives one poll and closes on the second: the first finds centerPolls_ at 0
        // and raises it to 1, the next finds 1, closes and resets the count for another centering.
        // KeepCenterOpen is tested first, so no polls are counted while it is set.
        if (CenterOpen && !KeepCenterOpen && centerPolls_++ >= 1) {
            CenterOpen = false;
            centerPolls_ = 0;
        }
        return CenterOpen;
    }
    bool AutocenterSucceeded() override { return Centered; }

    bool StartOwnAutoguide() override
    {
        Calls.push_back("StartOwnAutoguide");
        return GuideStarts;
    }
    std::string OwnAutoguideState() override { return GuideState; }
    void WaitForGuideStar(double deadlineMs) override { GuideStarDeadline = deadlineMs; }
    void StopOwnAutoguide() override { Calls.push_back("StopOwnAutoguide"); }
    int32_t PHD2Guide(double pixels, double time, double timeOut) override
    {
        // Pixels are logged in tenths to keep one decimal in a whole number: 1.5 pixels, 10 and 60
        // give "PHD2Guide 15 10 60".
        Calls.push_back("PHD2Guide " + std::to_string(std::lround(pixels * 10)) + " " +
                        std::to_string(std::lround(time)) + " " + std::to_string(std::lround(timeOut)));
        return GuideStarts ? 1 : 0;
    }
    bool PHD2State(bool& stopped) override
    {
        // The comparison is case-sensitive. The default "Guiding" gives false with stopped false,
        // so a test of PHD2 guiding must set "guiding" in lower case.
        stopped = GuideState == "stopped" || GuideState == "error";
        return GuideState == "guiding";
    }
    int32_t PHD2StopCapture() override
    {
        Calls.push_back("PHD2StopCapture");
        return 1;
    }

    bool OrbitsLoaded() override { return false; }
    bool LoadOrbits(const std::string& folder) override
    {
        Calls.push_back("LoadOrbits " + folder);
        return OrbitsLoad;
    }

    double MsClock() override { return clock_.MsClock(); }
    // Clock milliseconds become days: a reading of 43200000 adds 0.5 and gives 2460400.75.
    // LocalTime advances by the same fraction, so the two stay in step.
    double JulianDate() override { return kJd0 + clock_.MsClock() / 86400000.0; }
    double LocalTime() override { return 46000.75 + clock_.MsClock() / 86400000.0; }

    void ShowWarning(const std::string& caption, const std::string& text) override
    {
        Warnings.push_back(caption + ": " + text);
    }
    void SelectCurrentRow() override {}
    void RepaintList() override { ++Repaints; }

    // The defaults let requests succeed with the devices connected, so a test changes only the
    // condition it is about.
    bool Camera = true, Busy = false, GuideCamera = true, Autosave = true, Telescope = true;
    bool Wheel = true, Focuser = true, UsesWheel = false, UsesFocuser = false, CurrentEmpty = false;
    bool SequenceStarts = true, SequenceLoads = true, GotoAccepted = true, Resolves = true;
    bool CenterOpen = false, KeepCenterOpen = false, Centered = true;
    bool GuideStarts = true, OrbitsLoad = true;
    std::string GuideState = "Guiding";
    int32_t SequenceTicks = 2;
    double Fraction = 0.0;
    double GuideStarDeadline = 0.0;
    int32_t Repaints = 0;
    std::string AutosaveName;
    std::vector<std::string> Calls;
    std::vector<std::string> Warnings;

private:
    platform::TManualClock& clock_;
    int32_t slewLeft_ = 0;
    int32_t sequenceLeft_ = 0;
    int32_t centerPolls_ = 0;
};

} // namespace ov::test
