/*
 * Forwards switch reads and writes to the driver of one of two switch boxes, which differ here in
 * their number and their options object. A call fetches the driver anew through Switch() and falls
 * back to a default when there is none. Writes also leave a log line with their result, through
 * the same two log methods that callers use for switches they set themselves.
 */
#include "devices/TGlobalSwitch.h"

#include "base/NumberTexts.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TSwitch.h"
#include "vcl/Format.h"

namespace ov {

const TDeviceFamily TGlobalSwitch::kFamily{"Switch", LogSwitch};

TGlobalSwitch::TGlobalSwitch(int32_t number) : TGlobalDevice(kFamily, number), number_(number) {}

TSwitchOptions& TGlobalSwitch::Options() const
{
    // A number of 1 or less takes the options of the first box, a higher one those of the second.
    return number_ > 1 ? GlobalOptions.Switch2 : GlobalOptions.Switch;
}

TSwitch* TGlobalSwitch::Switch() const
{
    // The cast is unchecked: it holds as long as MakeDriver below returns nothing but switch
    // drivers.
    return static_cast<TSwitch*>(Driver());
}

std::unique_ptr<TDeviceDriver> TGlobalSwitch::MakeDriver(int32_t kind)
{
    return MakeSwitch(kind);
}

bool TGlobalSwitch::Connect(int32_t kind, bool direct, bool silent)
{
    return ConnectCommon(kind, direct, silent, Options().AscomName);
}

void TGlobalSwitch::SetupDialog()
{
    if (TSwitch* box = Switch()) box->SetupDialog();
}

int32_t TGlobalSwitch::SwitchCount()
{
    TSwitch* box = Switch();
    return box ? box->MaxSwitch() : 16;
}

bool TGlobalSwitch::SetSwitch(int32_t id, int32_t on)
{
    TSwitch* box = Switch();
    // The null test must come first, as it guards the call. Any nonzero value switches on, yet the
    // line shows the number as given: 5 reaches the driver as true and is logged as 5.
    const bool ok = box != nullptr && box->SetSwitch(id, on != 0);
    LogSetSwitch(id, on, ok);
    return ok;
}

void TGlobalSwitch::LogSetSwitch(int32_t id, int32_t on, bool ok) const
{
    // Asked before formatting, so that no text is built while logging is off.
    if (LogEnabled()) Log(vcl::Format("SetValue: %d %d  result: %s", {id, on, BoolToText(ok)}));
}

void TGlobalSwitch::LogSetSwitchValue(int32_t id, double value, bool ok) const
{
    if (LogEnabled()) Log(vcl::Format("SetValue: %d %g  result: %s", {id, value, BoolToText(ok)}));
}

bool TGlobalSwitch::SetSwitchValue(int32_t id, double value)
{
    TSwitch* box = Switch();
    const bool ok = box != nullptr && box->SetSwitchValue(id, value);
    LogSetSwitchValue(id, value, ok);
    return ok;
}

bool TGlobalSwitch::GetSwitch(int32_t id, int32_t& state)
{
    // Cleared before the driver is asked, so the caller never sees its old value when there is no
    // driver. The three reads below do the same.
    state = 0;
    TSwitch* box = Switch();
    return box != nullptr && box->GetSwitch(id, state);
}

bool TGlobalSwitch::GetSwitchValue(int32_t id, double& value)
{
    value = 0.0;
    TSwitch* box = Switch();
    return box != nullptr && box->GetSwitchValue(id, value);
}

bool TGlobalSwitch::GetMinValue(int32_t id, double& value)
{
    value = 0.0;
    TSwitch* box = Switch();
    return box != nullptr && box->MinSwitchValue(id, value);
}

bool TGlobalSwitch::GetMaxValue(int32_t id, double& value)
{
    value = 0.0;
    TSwitch* box = Switch();
    return box != nullptr && box->MaxSwitchValue(id, value);
}

std::string TGlobalSwitch::GetSwitchName(int32_t id)
{
    TSwitch* box = Switch();
    return box ? box->GetSwitchName(id) : std::string();
}

bool TGlobalSwitch::CanWrite(int32_t id)
{
    TSwitch* box = Switch();
    return box != nullptr && box->CanWrite(id);
}

} // namespace ov
