#include "devices/TGlobalSwitch.h"

#include "base/NumberTexts.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TAscomSwitch.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"

namespace ov {

TGlobalSwitch::TGlobalSwitch(int32_t number)
    : number_(number), prefix_(number > 1 ? "(" + std::to_string(number) + ") " : std::string())
{
}

TGlobalSwitch::~TGlobalSwitch()
{
    Disconnect();
}

TSwitchOptions& TGlobalSwitch::Options() const
{
    return number_ > 1 ? GlobalOptions.Switch2 : GlobalOptions.Switch;
}

void TGlobalSwitch::Log(const std::string& text, bool isError) const
{
    LogWrite(LogSwitch, prefix_ + text, isError);
}

bool TGlobalSwitch::Connect(int32_t kind, bool direct, bool silent)
{
    if (driver_) return true;
    driver_ = MakeSwitch(kind);
    if (!driver_) return false;
    driver_->LogPrefix = prefix_;
    if (driver_->Connect(Options().AscomName, direct)) {
        if (IsAscom()) {
            Options().AscomName = driver_->ProgId;
            Log("Connected: " + driver_->ProgId);
        } else {
            Log("Connected: Simulator");
        }
        return true;
    }
    if (!silent) {
        if (driver_->ErrorText.empty())
            vcl::Beep();
        else
            vcl::ShowErrorBox("Switch", driver_->ErrorText);
    }
    Disconnect();
    return false;
}

void TGlobalSwitch::Disconnect()
{
    if (!driver_) return;
    driver_->Disconnect();
    driver_.reset();
    Log("Disconnected");
}

void TGlobalSwitch::SetupDialog()
{
    if (driver_) driver_->SetupDialog();
}

bool TGlobalSwitch::IsAscom() const
{
    return dynamic_cast<const TAscomSwitch*>(driver_.get()) != nullptr;
}

int32_t TGlobalSwitch::SwitchCount()
{
    return driver_ ? driver_->MaxSwitch() : 16;
}

bool TGlobalSwitch::SetSwitch(int32_t id, int32_t on)
{
    const bool ok = driver_ && driver_->SetSwitch(id, on != 0);
    if (LogEnabled()) Log(vcl::Format("SetValue: %d %d  result: %s", {id, on, BoolToText(ok)}));
    return ok;
}

bool TGlobalSwitch::SetSwitchValue(int32_t id, double value)
{
    const bool ok = driver_ && driver_->SetSwitchValue(id, value);
    if (LogEnabled()) Log(vcl::Format("SetValue: %d %g  result: %s", {id, value, BoolToText(ok)}));
    return ok;
}

bool TGlobalSwitch::GetSwitch(int32_t id, int32_t& state)
{
    if (!driver_) {
        state = 0;
        return false;
    }
    return driver_->GetSwitch(id, state);
}

bool TGlobalSwitch::GetSwitchValue(int32_t id, double& value)
{
    if (!driver_) {
        value = 0.0;
        return false;
    }
    return driver_->GetSwitchValue(id, value);
}

bool TGlobalSwitch::GetMinValue(int32_t id, double& value)
{
    if (!driver_) {
        value = 0.0;
        return false;
    }
    return driver_->MinSwitchValue(id, value);
}

bool TGlobalSwitch::GetMaxValue(int32_t id, double& value)
{
    if (!driver_) {
        value = 0.0;
        return false;
    }
    return driver_->MaxSwitchValue(id, value);
}

std::string TGlobalSwitch::GetSwitchName(int32_t id)
{
    return driver_ ? driver_->GetSwitchName(id) : std::string();
}

bool TGlobalSwitch::CanWrite(int32_t id)
{
    return driver_ && driver_->CanWrite(id);
}

} // namespace ov
