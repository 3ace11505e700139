/*
 * Lets scripts and dialogs connect, move and query the focusers the program holds under the
 * numbers 1 and 2. Connecting runs through ConnectFocuserNumber, which opens the camera window,
 * connects with the protocol in the focuser's options and then refreshes the displays. Moves,
 * readings and compensation go through ConnectedFocuser, which gives null unless focuser 1 is
 * connected; these calls then do nothing or give a fixed answer.
 */
#include "script/TFFocuser.h"

#include "base/options/TFocuserOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/SequenceSteps.h"
#include "devices/TGlobalFocuser.h"
#include "devicewindows/IDeviceBridge.h"
#include "devicewindows/IFormGUISubFocus.h"
#include "documents/forms/IFormGUIMain.h"
#include "script/DeviceScriptSupport.h"

namespace ov {

namespace {

constexpr int32_t kProtocolSimulator = 0;
constexpr int32_t kProtocolAscom = 2;

// The focus window polls the focuser anew; the focuser's own window shows it.
void RefreshFocuserDisplays(int32_t number)
{
    if (IFormGUISubFocus* focus = FormGUISubFocus()) focus->UpdateFocuserTimer();
    if (IDeviceBridge* bridge = DeviceBridge()) bridge->FocuserChanged(number);
}

bool ConnectFocuserNumber(int32_t number)
{
    OpenCameraControlWindow();
    TGlobalFocuser* focuser = GlobalFocuser(number);
    if (focuser == nullptr) return false;
    // The result is kept until the displays are refreshed, so they also follow a failed attempt.
    const bool connected = focuser->Connect(focuser->Options().Protocol, true, true);
    RefreshFocuserDisplays(number);
    return connected;
}

TGlobalFocuser* ConnectedFocuser()
{
    TGlobalFocuser* focuser = GlobalFocuser(1);
    return focuser != nullptr && focuser->IsConnected() ? focuser : nullptr;
}

// The protocol is written into the focuser's options and stays there, so a later plain
// ConnectFocuser uses it too.
void SetProtocol(int32_t protocol)
{
    OpenCameraControlWindow();
    if (TGlobalFocuser* focuser = GlobalFocuser(1)) focuser->Options().Protocol = protocol;
}

} // namespace

bool ConnectFocuser()
{
    return ConnectFocuserNumber(1);
}

bool TFFocuser::ConnectAscom()
{
    SetProtocol(kProtocolAscom);
    return ConnectFocuser();
}

bool TFFocuser::ConnectSimulator()
{
    SetProtocol(kProtocolSimulator);
    return ConnectFocuser();
}

void TFFocuser::Disconnect()
{
    // Without the main form nothing happens, not even the refresh.
    if (FormGUIMain() == nullptr) return;
    if (TGlobalFocuser* focuser = GlobalFocuser(1)) focuser->Disconnect();
    RefreshFocuserDisplays(1);
}

bool TFFocuser::ShowWindow()
{
    // The bridge opens the camera window itself.
    if (IDeviceBridge* bridge = DeviceBridge()) return bridge->FocuserShowWindow();
    OpenCameraControlWindow();
    return FocuserIsConnected();
}

bool TFFocuser::FocusString(int32_t position)
{
    return IsNoFocusMove(position);
}

// Only converts the text; the move is a separate call to GotoAbsolute or GotoRelative.
int32_t TFFocuser::Goto(const std::string& text)
{
    return ParseFocusPosition(text);
}

void TFFocuser::GotoAbsolute(int32_t position)
{
    if (TGlobalFocuser* focuser = ConnectedFocuser()) focuser->GotoAbsolute(position);
}

void TFFocuser::GotoRelative(int32_t steps)
{
    if (TGlobalFocuser* focuser = ConnectedFocuser()) focuser->GotoRelative(steps);
}

bool TFFocuser::IsMoving()
{
    TGlobalFocuser* focuser = ConnectedFocuser();
    return focuser != nullptr && focuser->IsMoving();
}

// Without a connected focuser this is the value 0; an empty optional can come only from
// ReadPosition.
std::optional<int32_t> TFFocuser::Position()
{
    TGlobalFocuser* focuser = ConnectedFocuser();
    if (focuser == nullptr) return 0;
    return focuser->ReadPosition();
}

double TFFocuser::Temperature()
{
    TGlobalFocuser* focuser = ConnectedFocuser();
    // 99 is the answer without a connected focuser, where Position gives 0.
    return focuser != nullptr ? focuser->GetTemperature() : 99.0;
}

std::string TFFocuser::Name()
{
    // The focuser need not be connected here, unlike for the readings above; the question marks
    // mean there is no focuser 1.
    TGlobalFocuser* focuser = GlobalFocuser(1);
    return focuser != nullptr ? focuser->DriverName() : std::string("???");
}

bool TFFocuser::SoftwareCompensation(bool on)
{
    if (TGlobalFocuser* focuser = ConnectedFocuser()) {
        focuser->SetSoftwareTempComp(on);
        focuser->Refresh = true;
    }
    return true;
}

// The answer tells whether the focuser offers compensation, not whether it is now on: switching it
// off gives true as well.
bool TFFocuser::AscomCompensation(bool on)
{
    TGlobalFocuser* focuser = ConnectedFocuser();
    if (focuser == nullptr || !focuser->TempCompAvailable()) return false;
    focuser->SetTempComp(on);
    focuser->Refresh = true;
    return true;
}

bool TFFocuser2::Connect()
{
    return ConnectFocuserNumber(2);
}

bool TFFocuser2::ShowWindow()
{
    // The bridge opens the camera window itself.
    if (IDeviceBridge* bridge = DeviceBridge()) return bridge->Focuser2ShowWindow();
    OpenCameraControlWindow();
    return Focuser2IsConnected();
}

} // namespace ov
