#pragma once

#include <cstdint>
#include <string>

namespace ov {

// The events that end a script's wait, posted to the script window by the
// windows that finish the work (see TScriptRunControl::HandleEvent).
enum TScriptEventCode : int32_t
{
    kScriptEventImageArrived = 100,     // state 3: resume
    kScriptEventDownloadError = 101,    // state 3: "Camera download error", stop
    kScriptEventTelescopeStopped = 102, // state 7
    kScriptEventAutofocusDone = 103,    // state 9
    kScriptEventWheelIdle = 104,        // state 6
    kScriptEventFocuserIdle = 105,      // state 5
    kScriptEventEndWait = 106,          // state 2, at once
    kScriptEventGuiderReady = 107,      // state 8, at once
    kScriptEventRun = 108,              // Run pressed
    kScriptEventStop = 109,             // Stop pressed
    kScriptEventCenteringDone = 110,    // state 10
    kScriptEventStarnetDone = 111,      // state 11
    kScriptEventSequenceDone = 112,     // state 13
    kScriptEventSequenceStep = 113,     // state 14
};

// The machine states the events and the window's timer wait on (besides
// the timed wait 2 and the pause 12 of TScriptState).
enum TScriptWaitState : uint8_t
{
    kWaitCamera = 3,
    kWaitFocuser = 5,
    kWaitWheel = 6,
    kWaitTelescope = 7,
    kWaitGuider = 8,
    kWaitAutofocus = 9,
    kWaitAutocenter = 10,
    kWaitStarnet = 11,
    kWaitSequence = 13,
    kWaitSequenceStep = 14,
};

// Posts Code to the script window, which handles it when its event loop
// next turns; nothing when there is no script window. Any thread may post.
void PostScriptEvent(int32_t code);

// Whether the script window exists and its machine waits in state 9, 10, 8
// or 14: the windows that post the matching event when they close or stop
// ask first.
bool ScriptWaitsForAutofocus();
bool ScriptWaitsForAutocenter();
bool ScriptWaitsForGuider();
bool ScriptWaitsForSequenceStep();

// The machine's state (0 without script window), for the remote link.
uint8_t ScriptExecutorState();
// The text of a script variable; Found false when there is none (or no window).
std::string GetScriptVariableText(const std::string& name, bool& found);

} // namespace ov
