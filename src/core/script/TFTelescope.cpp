/*
 * Carries out the mount and target-list functions of scripts through the telescope window or its
 * engine, and gives a plain failure value or does nothing when there is none. A script's wait for
 * a slew needs a slew already tracked, so Wait belongs after a GOTO. ScriptMoveRunning, kept on
 * the engine, links Pulse, which sets it for a long move, with EndScriptMoves, which stops that
 * move. The list functions get the engine's own list from TFTelescopeList::List, and recomputing
 * moving targets needs the minor-planet table loaded first.
 */
#include "script/TFTelescope.h"

#include "atlas/TMinorPlanets.h"
#include "base/options/TOVOptions.h"
#include "devices/IFormGUITelescope.h"
#include "devices/TATargetList.h"
#include "devices/TTelescope.h"
#include "devicewindows/IDeviceBridge.h"
#include "devicewindows/IFormGUIAutofocus.h"
#include "devicewindows/IFormGUICenter.h"
#include "devicewindows/TTelescopeControl.h"
#include "devicewindows/TelescopeMoves.h"
#include "documents/forms/IFormGUIMain.h"
#include "script/DeviceScriptSupport.h"
#include "script/GenericSupport.h"

#include <cstdlib>

namespace ov {

namespace {

// Null covers both a missing window and a window without an engine, so callers need a single test.
TTelescopeControl* TelescopeEngine()
{
    IFormGUITelescope* window = FormGUITelescope();
    return window != nullptr ? window->Control() : nullptr;
}

// The engine of a connected mount; null otherwise.
TTelescopeControl* ConnectedTelescopeEngine()
{
    TTelescopeControl* engine = TelescopeEngine();
    return engine != nullptr && engine->IsConnected() ? engine : nullptr;
}

} // namespace

bool TFTelescope::Connect()
{
    IFormGUITelescope* window = OpenTelescopeWindow();
    // A connected mount is not connected a second time. The window's Connect is not asked for its
    // outcome; the state read afterwards decides the answer.
    if (window != nullptr && !window->IsConnected()) window->Connect();
    return TelescopeIsConnected();
}

bool TFTelescope::ShowWindow()
{
    IDeviceBridge* bridge = DeviceBridge();
    // Without a bridge no window is shown, and the answer is just whether the mount is connected.
    return bridge != nullptr ? bridge->TelescopeShowWindow() : TelescopeIsConnected();
}

void TFTelescope::Disconnect()
{
    // Takes the window there is, where Connect opens one: without a window there is nothing to
    // disconnect.
    IFormGUITelescope* window = FormGUITelescope();
    if (window != nullptr && window->IsConnected()) window->Disconnect();
}

bool TFTelescope::IsSlewing()
{
    IFormGUITelescope* window = FormGUITelescope();
    return window != nullptr && window->IsSlewing();
}

bool TFTelescope::Wait(double ra, double dec, double tolerance)
{
    TTelescopeControl* engine = TelescopeEngine();
    // Only the end of a slew resumes the wait: with none tracked (a refused
    // GOTO before it) the script would stand here for good. Such a wait sets
    // no arrival target either, or the next unrelated slew would end only
    // near this one.
    if (engine == nullptr || engine->SlewState == TTelescopeControl::SlewIdle) return false;
    engine->SetGotoTarget(ra, dec, tolerance);
    return true;
}

bool TFTelescope::Goto(double ra, double dec)
{
    IFormGUITelescope* window = FormGUITelescope();
    return window != nullptr && window->GotoRaDec(ra, dec);
}

bool TFTelescope::GotoAz(double az, double alt)
{
    TTelescopeControl* engine = TelescopeEngine();
    return engine != nullptr && engine->GotoAltAz(az, alt);
}

bool TFTelescope::SyncTo(double ra, double dec)
{
    IFormGUITelescope* window = FormGUITelescope();
    return window != nullptr && window->SyncTo(ra, dec);
}

bool TFTelescope::Pulse(const std::string& direction, int32_t ms)
{
    IFormGUITelescope* window = FormGUITelescope();
    if (window == nullptr) return false;
    TTelescopeControl* engine = window->Control();
    if (engine == nullptr) {
        // Without an engine the move goes through the window. Its outcome is not checked, and
        // there is no place for the ScriptMoveRunning mark, so EndScriptMoves does not know of
        // this move.
        window->MoveDirection(direction, ms, false);
        return true;
    }
    const bool moved = engine->MoveDirection(direction, ms, false);
    // The script's moves go to the main driver.
    if (moved && engine->IsConnected() && engine->Main()->MoveFailed) return false;
    // Only a move that went out is one to stop later ("X" moves nothing).
    if (moved && std::llabs(int64_t{ms}) > kLongestTimedMoveMs) engine->ScriptMoveRunning = true;
    return true;
}

void TFTelescope::Stop()
{
    if (IFormGUITelescope* window = FormGUITelescope()) window->PressStop();
}

void TFTelescope::EndScriptMoves()
{
    TTelescopeControl* engine = TelescopeEngine();
    if (engine == nullptr || !engine->ScriptMoveRunning) return;
    // Cleared before the connection is tested, so the mark also goes when the mount is no longer
    // connected, and a later call cannot stop a move that is not the script's.
    engine->ScriptMoveRunning = false;
    if (engine->IsConnected()) engine->Main()->StopAll();
}

bool TFTelescope::MoveLeftRunning()
{
    const TTelescopeControl* engine = TelescopeEngine();
    return engine != nullptr && engine->ScriptMoveRunning;
}

void TFTelescope::Speed(int32_t n)
{
    if (IFormGUITelescope* window = FormGUITelescope()) window->SetMoveSpeed(n);
}

void TFTelescope::StartTracking()
{
    if (TTelescopeControl* engine = TelescopeEngine()) engine->StartTracking();
}

void TFTelescope::StopTracking()
{
    if (TTelescopeControl* engine = TelescopeEngine()) engine->StopTracking();
}

// Park and unpark leave a mount that says it cannot park alone, as their
// disabled buttons do; all three pause 100 ms before the command. A park
// the mount could not be asked for or did not take is a failure.
bool TFTelescope::Park()
{
    TTelescopeControl* engine = TelescopeEngine();
    if (engine == nullptr) return false;
    // Only a definite "cannot park" ends here, with true and no command sent. An unknown
    // capability goes on to the engine's Park, whose answer then counts.
    if (!engine->Capability(CanPark) && !engine->CapabilityUnknown(CanPark)) return true;
    return engine->Park();
}

void TFTelescope::Unpark()
{
    if (TTelescopeControl* engine = TelescopeEngine()) engine->Unpark();
}

void TFTelescope::FindHome()
{
    if (TTelescopeControl* engine = TelescopeEngine()) engine->FindHome();
}

bool TelescopeIsTracking()
{
    TTelescopeControl* engine = TelescopeEngine();
    // The reading is a number, not a flag: zero and negative values both give false, so false does
    // not always mean that the mount reported tracking as off.
    return engine != nullptr && engine->ReadTracking() > 0;
}

bool TelescopeIsParked()
{
    TTelescopeControl* engine = TelescopeEngine();
    return engine != nullptr && engine->AtPark() > 0;
}

bool TFTelescope::AtHome()
{
    TTelescopeControl* engine = TelescopeEngine();
    return engine != nullptr && engine->AtHome();
}

int32_t TFTelescope::PierSide()
{
    TTelescopeControl* engine = TelescopeEngine();
    const int32_t side = engine != nullptr ? engine->ReadSideOfPier() : -1;
    // Any reading other than 0 or 1 is folded into -1, so a script has just three values to
    // handle; a reading of 2, for example, gives -1.
    return side == 0 || side == 1 ? side : -1;
}

bool TFTelescope::SetPierSide(int32_t side)
{
    IFormGUITelescope* window = FormGUITelescope();
    return window != nullptr && window->SetSideOfPier(side);
}

bool TFTelescope::GetRaDec(double& ra, double& dec)
{
    ra = -1.0;
    dec = -1.0;
    IFormGUITelescope* window = FormGUITelescope();
    if (window != nullptr && window->ReadRaDec(ra, dec)) return true;
    // Set again because a failed read may already have written one of the two; the caller must not
    // see half a position.
    ra = -1.0;
    dec = -1.0;
    return false;
}

void TFTelescope::Send(const std::string& text)
{
    if (TTelescopeControl* engine = TelescopeEngine()) engine->SendCommand(text);
}

std::string TFTelescope::Receive()
{
    TTelescopeControl* engine = TelescopeEngine();
    return engine != nullptr ? engine->CommandReply() : std::string();
}

void TFTelescope::AoCenter()
{
    if (TTelescopeControl* engine = TelescopeEngine()) engine->CenterAO();
}

bool TFTelescope::AutoCenter(double exposure, int32_t binning, double ra, double dec)
{
    // Tested before the camera window is opened, so a refusal for this reason opens nothing.
    if (AutofocusWindowOpen() || CenterWindowOpen()) return false;
    IFormGUIMain* camera = OpenCameraControlWindow();
    if (camera == nullptr) return false;
    camera->StartCentering(true, exposure, binning, ra, dec);
    // Without a centre window (none can be made without windows) no run
    // started, and nothing would end the script's wait.
    return FormGUICenter() != nullptr;
}

bool TFTelescope::AutoCenterOk()
{
    return AutocenterSucceeded();
}

double TFTelescope::Jd()
{
    TTelescopeControl* engine = TelescopeEngine();
    return engine != nullptr ? engine->MountUtcJD() : 0.0;
}

bool TFTelescope::RightAscensionRate(double rate)
{
    TTelescopeControl* engine = ConnectedTelescopeEngine();
    // Main is asked only once the engine is known to be connected; the order of the two tests
    // matters.
    return engine != nullptr && engine->Main()->SetRaRate(rate);
}

bool TFTelescope::DeclinationRate(double rate)
{
    TTelescopeControl* engine = ConnectedTelescopeEngine();
    return engine != nullptr && engine->Main()->SetDecRate(rate);
}

bool TFTelescope::MeridianMonitorStart()
{
    IFormGUITelescope* window = FormGUITelescope();
    return window != nullptr && window->CheckMeridianSetup(true);
}

void TFTelescope::MeridianMonitorStop()
{
    if (IFormGUITelescope* window = FormGUITelescope()) window->StopMeridianMonitor();
}

bool TFTelescope::MeridianMonitorActive()
{
    IFormGUITelescope* window = FormGUITelescope();
    return window != nullptr && window->MeridianMonitorOn();
}

bool TFTelescope::MeridianMonitorFlipping()
{
    IFormGUITelescope* window = FormGUITelescope();
    // A flip counts only while the monitor is on; with the monitor off this is false, whatever
    // MeridianFlipBusy would say.
    return window != nullptr && window->MeridianMonitorOn() && window->MeridianFlipBusy();
}

// --- The target list ---

TATargetList* TFTelescopeList::List()
{
    // Called for its effect, not its result: the camera window makes the telescope window that
    // TelescopeEngine looks for. The list returned is a member of the engine, so callers must not
    // free it or keep it beyond the engine's life.
    OpenCameraControlWindow();
    TTelescopeControl* engine = TelescopeEngine();
    return engine != nullptr ? &engine->TargetList : nullptr;
}

void TFTelescopeList::Clear()
{
    if (TATargetList* list = List()) list->Clear();
}

int32_t TFTelescopeList::Count()
{
    const TATargetList* list = List();
    return list != nullptr ? list->Count() : 0;
}

namespace {

// Target N counted from 1; null when there is none.
TATargetItem* ListTarget(int32_t n)
{
    const TATargetList* list = TFTelescopeList::List();
    // Script target 1 is item 0. The bounds are left to GetItem: N = 0 asks for item -1.
    return list != nullptr ? list->GetItem(n - 1) : nullptr;
}

// The minor-planet table, loaded from the options' folder when it is empty;
// false when it stays empty.
bool MinorPlanetsLoaded()
{
    if (!GlobalMinorPlanets.IsEmpty()) return true;
    if (IFormGUITelescope* window = FormGUITelescope()) window->OpenMinorPlanets();
    // The table itself is tested again, so a load that failed and one that brought no entries give
    // the same false.
    return !GlobalMinorPlanets.IsEmpty();
}

// Target's position anew from its name; false when it cannot be computed.
bool RecomputeTarget(TATargetItem& target)
{
    TTelescopeControl* engine = TelescopeEngine();
    double ra = 0.0, dec = 0.0;
    // Resolved into locals first, so a name that cannot be placed leaves the target's old
    // coordinates untouched.
    if (engine == nullptr || !engine->ResolveTarget(target.Name, ra, dec)) return false;
    target.RA = ra;
    target.Dec = dec;
    return true;
}

} // namespace

bool TFTelescopeList::GetRaDec(int32_t n, double& ra, double& dec)
{
    const TATargetItem* target = ListTarget(n);
    ra = target != nullptr ? target->RA : -1.0;
    dec = target != nullptr ? target->Dec : -1.0;
    return target != nullptr;
}

std::string TFTelescopeList::Name(int32_t n)
{
    const TATargetItem* target = ListTarget(n);
    return target != nullptr ? target->Name : std::string("-1");
}

bool TFTelescopeList::Dynamic(int32_t n)
{
    const TATargetItem* target = ListTarget(n);
    return target != nullptr && target->IsDynamic();
}

int32_t TFTelescopeList::UpdateDynamicItem(int32_t n)
{
    TATargetItem* target = ListTarget(n);
    // Tested before the table, so a fixed or missing target gives 0 without loading anything; -1
    // can only come from a moving target.
    if (target == nullptr || !target->IsDynamic()) return 0;
    if (!MinorPlanetsLoaded()) return -1;
    return RecomputeTarget(*target) ? 1 : 0;
}

int32_t TFTelescopeList::UpdateDynamicAll()
{
    // Here the table comes first, so -1 is possible even when the list is empty or holds no moving
    // target.
    if (!MinorPlanetsLoaded()) return -1;
    // The list fetched once: each fetch opens the camera window.
    const TATargetList* list = List();
    bool any = false;
    for (int32_t i = 0; list != nullptr && i < list->Count(); ++i) {
        TATargetItem* target = list->GetItem(i);
        // A target that cannot be placed does not end the loop. With three moving targets of which
        // one is placed, the result is still 1, and the other two keep their old positions.
        if (target != nullptr && target->IsDynamic() && RecomputeTarget(*target)) any = true;
    }
    return any ? 1 : 0;
}

void TFTelescopeList::Delete(int32_t n)
{
    if (TATargetList* list = List()) list->Delete(n - 1);
}

std::string TargetListFilePath(const std::string& file)
{
    std::string path = ScriptPath(file);
    // A drive, a network path, a folder of its own ("./", "../") or a path
    // from the root stays as it is.
    if (path.find(':') != std::string::npos || path.find("//") != std::string::npos ||
        path.find("./") != std::string::npos || (!path.empty() && path.front() == '/'))
        return path;
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name, not to an extension. In "v1.2/stars"
    // the dot is at 2 and the slash at 4, so ".txt" is added; "stars.lst" stays as it is.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += ".txt";
    // Joined as it stands: no separator is added here, unlike in TFSequencer::SequenceFileName.
    return GlobalOptions.TelescopeListDir() + path;
}

bool TFTelescopeList::Open(const std::string& file, bool replace)
{
    TATargetList* list = List();
    return list != nullptr && list->LoadFromFile(TargetListFilePath(file), replace);
}

bool TFTelescopeList::Save(const std::string& file)
{
    const TATargetList* list = List();
    // Uses the ScriptPath result directly; the list folder and ".txt" that Open fills in are not
    // added when saving.
    return list != nullptr && list->SaveToFile(ScriptPath(file));
}

void TFTelescopeList::Sort()
{
    TATargetList* list = List();
    if (list == nullptr) return;
    // OptimizeOrder runs on the sorted list, so the final order is the one it leaves; swapping the
    // calls would let Sort undo its work.
    list->Sort();
    list->OptimizeOrder();
}

void TFTelescopeList::Add(const std::string& name, double ra, double dec, const std::string& sequence,
                          bool dynamic)
{
    if (TATargetList* list = List()) list->AddTarget(name, sequence, ra, dec, dynamic);
}

} // namespace ov
