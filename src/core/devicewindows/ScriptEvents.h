#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ov {

namespace vcl {
class TCustomForm;
}

// The codes the device windows post to the script window to end a script's
// wait. Each resumes only the wait it belongs to; the others do nothing.
enum TScriptEvent : uint8_t
{
    seImageReady = 100,       // an exposure arrived as an image (wait 3)
    seDownloadError = 101,    // the exposure gave no image: the script stops
    seTelescopeStopped = 102, // the slew ended (wait 7)
    seAutofocusDone = 103,    // wait 9
    seWheelIdle = 104,        // wait 6
    seFocuserIdle = 105,      // wait 5
    seEndWait = 106,          // a timed wait ends at once
    seGuiderReady = 107,      // guiding settled or the guider window closed (wait 8)
    seRun = 108,              // presses Run
    seStop = 109,             // presses Stop
    seCenteringDone = 110,    // wait 10
    seStarNetDone = 111,      // wait 11
    seSequenceDone = 112,     // the camera window's sequence ended (wait 13)
    seSequenceStepDone = 113, // one frame of that sequence is done (wait 14)
    seTelescopeLost = 114,    // the slew's state could not be read in time: wait 7 fails
};

// The machine states of the waits for devices and windows (besides the
// timed wait 2 and the pause 12 of TScriptState).
constexpr uint8_t kScriptStateWaitsCamera = 3;
constexpr uint8_t kScriptStateWaitsFocuser = 5;
constexpr uint8_t kScriptStateWaitsWheel = 6;
constexpr uint8_t kScriptStateWaitsTelescope = 7;
constexpr uint8_t kScriptStateWaitsGuider = 8;
constexpr uint8_t kScriptStateWaitsAutofocus = 9;
constexpr uint8_t kScriptStateWaitsAutocenter = 10;
constexpr uint8_t kScriptStateWaitsStarNet = 11;
constexpr uint8_t kScriptStateWaitsSequence = 13;
constexpr uint8_t kScriptStateWaitsSequenceStep = 14;

// Posts Code to the script window, which handles it from its event loop;
// nothing without a script window.
void PostScriptEvent(uint8_t code);
// The script waits for the guider (state 8); false without a script window.
bool ScriptWaitsForGuider();
// The script waits for one sequence frame (state 14); false without a
// script window.
bool ScriptWaitsForSequenceStep();
// The script waits for an autofocus run (state 9) or a centring run (state
// 10); false without a script window.
bool ScriptWaitsForAutofocus();
bool ScriptWaitsForAutocenter();
// The machine's state, 0 without a script window (the remote link).
uint8_t ScriptExecutorState();
// The text of a script variable; Found false when there is none or no window.
std::string GetScriptVariableText(const std::string& name, bool& found);

// Makes the script window when missing, places it next to NextToForm (the
// main window when null or hidden; Reposition asks that an existing window
// be placed again) and shows it. The script window's unit installs the
// maker; without one nothing happens.
void ShowScriptWindow(vcl::TCustomForm* nextToForm, bool reposition);
std::function<void(vcl::TCustomForm*, bool)>& ScriptWindowShower();

} // namespace ov
