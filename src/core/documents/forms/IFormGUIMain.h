#pragma once

#include "vcl/WindowFamily.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov {

class IFormGUISeq;
class IPHD2;
class TPHD2;
class TACamera;
class TASequence;
class TAstroDocument;
struct TFocusStarRecord;

// The camera control window as the documents reach it. It registers itself
// with SetFormGUIMain while it lives.
class IFormGUIMain
{
public:
    virtual ~IFormGUIMain() = default;

    // A rectangle was selected on an image: the "Focus on selected" button
    // becomes usable.
    virtual void EnableFocusOnSelected() = 0;
    // Document is closing: when it is the window's automatic dark or flat
    // frame, that automatic calibration is switched off.
    virtual void ForgetCalibrationImage(TAstroDocument* document) = 0;

    // The main camera is connected.
    virtual bool CameraConnected() const = 0;
    // At the program's close: the window stores its sequence and camera
    // settings, its binnings and the device windows' positions in the
    // options object, and is then released.
    virtual void SaveOptions() = 0;
    virtual void SaveBinnings() = 0;
    virtual void SaveWindowPositions() = 0;
    virtual void Release() = 0;
    // Shows Text in the window's status line.
    virtual void SetStatus(const std::string& text, bool highlight) = 0;
    // Presses the button that opens the script window.
    virtual void ClickScripts() = 0;
    // Presses the button that opens the telescope window.
    virtual void ClickTelescope() {}
    // Whether the window's sequence runs (TASequence::IsActive); a script
    // waiting for the whole sequence resumes when it does not.
    virtual bool SequenceActive() const { return false; }
    // Opens the full-frame autoguide window, or restores it from minimised;
    // a camera window that has none opens nothing.
    virtual void ShowAutoguide() {}
    // The window's guiding-program client; null while it has none.
    virtual IPHD2* PHD2() { return nullptr; }
    // The same client whole, for the scripts' "phd." functions; null while
    // the window has none.
    virtual TPHD2* GuidingProgram() { return nullptr; }

    // --- Focus and guide requests (Focus/Guide page, scripts, the focusing
    // and guiding windows); a camera window without them does nothing ---

    // Starts the focus window (Guide false) or a guide window on the star
    // selected on the active image, for the main camera or the guide camera;
    // from a script Star is required and tells whether a star was found.
    virtual void StartFocusGuide(bool /*guide*/, bool /*guideCamera*/, bool /*fromScript*/,
                                 TFocusStarRecord* /*star*/)
    {
    }
    // A full guide frame as a new "Guider" image: camera mode 1 the main
    // camera's guide sensor, 2 the guide camera; Seconds below 0: the page's
    // guide exposure.
    virtual void TakeGuideFrame(int32_t /*cameraMode*/, double /*seconds*/) {}
    // Scripts: one full guide-camera frame; false when it cannot be taken.
    virtual bool StartFocusExposure(double /*seconds*/) { return false; }
    // The page's guide exposure, clamped to 0..5 s.
    virtual void SetFocusExposure(double /*seconds*/) {}
    // A legacy guide plug-in's first, thrown-away exposure, once after its
    // connection; Pending tells whether it is still due.
    virtual void ClearGuideChip() {}
    virtual bool ClearGuideChipPending() { return false; }
    // Opens the full-frame autofocus window; RunAutofocus(true) also runs it
    // to its end.
    virtual void ShowAutofocus() {}
    virtual void RunAutofocus(bool /*run*/) {}

    // The sequence runner's operations for scripts, the target runner and
    // the telescope window. StartSequence leaves "OK" or the reason in
    // Message; without a runner nothing starts.
    virtual bool StartSequence(std::string& message)
    {
        message = "Camera not connected";
        return false;
    }
    virtual void StopSequence(bool refreshStart) { (void)refreshStart; }
    virtual void AbortSequence() {}
    virtual void PauseSequence() {}
    virtual void ResumeSequence() {}
    virtual void ShowSequencer() {}
    // A dither request; with Wait the call returns after the settle time.
    virtual void Dither(bool wait) { (void)wait; }
    // Opens the centring window on the target (negative RA and Dec for
    // none); an exposure of 0 or more with a binning of 1 or more replaces
    // the window's own.
    virtual void StartCentering(bool automatic, double exposure, int32_t binning, double ra, double dec)
    {
        (void)automatic;
        (void)exposure;
        (void)binning;
        (void)ra;
        (void)dec;
    }
    // The telescope window's object name becomes the sequence's file name
    // while no sequence runs.
    virtual void ShowNextTarget() {}

    // --- Scripts (the same calls reach the window and the camera engine of
    // a run without windows) ---

    // Shows the window (restored when minimised), or hides it.
    virtual void ShowWindow() {}
    virtual void HideWindow() {}
    // The main camera (Guide false) or the guide camera; null without one.
    virtual TACamera* Camera(bool /*guide*/) { return nullptr; }
    // The driver list of the main or the guide camera and its selection.
    virtual std::vector<std::string> DriverNames(bool /*guide*/) { return {}; }
    virtual int32_t DriverIndex(bool /*guide*/) { return -1; }
    // Selects the entry and presses that camera's SETUP without a sender (no
    // driver dialog).
    virtual void SelectDriverAndSetup(bool /*guide*/, int32_t /*index*/) {}
    // The camera controls, or the guider controls, greyed after a disconnect.
    virtual void DisableCameraControls() {}
    virtual void DisableGuiderControls() {}
    // The exposure time ("%.6g") into the exposure box.
    virtual void ShowExposureTime(double /*seconds*/) {}
    // Starts one exposure of the box's time; false when refused.
    virtual bool StartExposureStep(bool /*dark*/, bool /*pauseFirst*/) { return false; }
    // Presses START (which stops a running exposure).
    virtual void PressStart() {}
    // The exposure binning list takes Index, with AlsoFocus the focus
    // binning list too, each clamped to its list.
    virtual void SetBinningIndex(int32_t /*index*/, bool /*alsoFocus*/) {}
    // The guide binning list takes Index, clamped.
    virtual void SetGuideBinningIndex(int32_t /*index*/) {}
    // The four subframe edits (percent) and their OK pressed without a sender.
    virtual void SetSubframePercent(double /*width*/, double /*height*/, double /*x*/, double /*y*/) {}
    // "Automatic dark frame" ticked or unticked; the active image made the
    // automatic dark without a chooser.
    virtual void SetAutoDark(bool /*on*/) {}
    virtual void SelectAutoDark() {}
    // The sequence: the sequencer window, the Sequence page's boxes and
    // edits, and the sequence's state.
    virtual IFormGUISeq* SequenceWindow() { return nullptr; }
    virtual void SetAutosave(bool /*on*/) {}
    virtual void SetSequenceNewWindow(bool /*on*/) {}
    virtual std::string SequenceFolder() { return {}; }
    virtual void SetSequenceFile(const std::string& /*name*/, const std::string& /*folder*/) {}
    virtual TASequence* Sequence() { return nullptr; }
};

// The camera window, null while it does not exist.
inline IFormGUIMain* FormGUIMain()
{
    return vcl::WindowSlot<IFormGUIMain>();
}
inline void SetFormGUIMain(IFormGUIMain* window)
{
    vcl::WindowSlot<IFormGUIMain>() = window;
}

// Makes the camera window on first use; the camera window's unit installs
// it. Without one the window cannot be made.
inline std::function<void()>& FormGUIMainMaker()
{
    static std::function<void()> maker;
    return maker;
}

} // namespace ov
