/*
 * Forwards rotator calls to the driver and adds the reverse setting to the common connect. Moves,
 * Sync and SetSkyOffset raise without a driver; position and motion reads give defaults, and
 * SetupDialog and SetReverse do nothing. Move requests are logged before the driver gets them, so
 * a line shows the request, not its success.
 */
#include "devices/TGlobalRotator.h"

#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TRotator.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"

namespace ov {

const TDeviceFamily TGlobalRotator::kFamily{"Rotator", LogRotator};

TGlobalRotator::TGlobalRotator() : TGlobalDevice(kFamily, 1) {}

TRotator* TGlobalRotator::Rotator() const
{
    return static_cast<TRotator*>(Driver());
}

std::unique_ptr<TDeviceDriver> TGlobalRotator::MakeDriver(int32_t kind)
{
    return MakeRotator(kind);
}

bool TGlobalRotator::Connect(int32_t kind, bool direct, bool silent)
{
    // ConnectCommon would also return true here, but returning early keeps the reverse setting of
    // a running driver from being reset to the stored option.
    if (HasDriver()) return true;
    if (!ConnectCommon(kind, direct, silent, GlobalOptions.Rotator.AscomName)) return false;
    SetReverse(GlobalOptions.Rotator.ReverseMovement);
    return true;
}

void TGlobalRotator::SetupDialog()
{
    if (TRotator* rotator = Rotator()) rotator->SetupDialog();
}

double TGlobalRotator::GetPosition()
{
    TRotator* rotator = Rotator();
    return rotator ? rotator->Position() : 0.0;
}

std::optional<double> TGlobalRotator::ReadPosition()
{
    TRotator* rotator = Rotator();
    if (!rotator) return std::nullopt;
    // PositionUnknown must be read after Position, since it tells whether that reading succeeded.
    const double angle = rotator->Position();
    if (rotator->PositionUnknown) return std::nullopt;
    return angle;
}

bool TGlobalRotator::IsMoving()
{
    TRotator* rotator = Rotator();
    return rotator != nullptr && rotator->IsMoving();
}

void TGlobalRotator::CheckConnected() const
{
    if (!HasDriver()) throw EOrvetica("Rotator not connected");
}

void TGlobalRotator::GotoAbsolute(double skyAngle)
{
    CheckConnected();
    LogGotoAbsolute(skyAngle);
    Rotator()->MoveAbsolute(skyAngle);
}

void TGlobalRotator::LogGotoAbsolute(double skyAngle) const
{
    // Four significant digits: 123.456 is logged as 123.5.
    if (LogEnabled()) Log(vcl::Format("Goto Absolute: %.4g", {skyAngle}));
}

void TGlobalRotator::GotoRelative(double degrees)
{
    CheckConnected();
    if (LogEnabled()) Log(vcl::Format("Goto Relative: %.4g", {degrees}));
    Rotator()->Move(degrees);
}

bool TGlobalRotator::SetSkyOffset(double skyAngle)
{
    CheckConnected();
    Rotator()->SetSkyOffset(skyAngle);
    // The result comes from the driver's flag after the call: false means the position could not
    // be read.
    return !Rotator()->PositionUnknown;
}

void TGlobalRotator::Sync(double skyAngle)
{
    CheckConnected();
    Rotator()->Sync(skyAngle);
}

void TGlobalRotator::SetReverse(bool on)
{
    if (TRotator* rotator = Rotator()) rotator->Reverse = on;
}

} // namespace ov
