#include "devices/TAscomFW.h"

#include "base/options/TOVOptions.h"
#include "devices/AscomChooser.h"
#include "devices/DeviceLog.h"
#include "devices/TDeviceDriver.h"
#include "vcl/MessageBoxes.h"
#include "vcl/TextHelpers.h"
#include "vcl/UiServices.h"

#include <string>

namespace ov {

namespace {

constexpr size_t kShortestProgId = 3;

// A failed connect: the box (when interactive) and the log line.
void AscomWheelFailure(bool interactive, const char* box, const char* line)
{
    if (interactive) vcl::ShowErrorBox("ASCOM", box);
    LogWrite(LogFilterWheel, line, true);
}

// The chooser's answer, the stored ProgID preselected when it is one;
// raises when the chooser cannot be made or fails.
std::string ChooseWheelProgId(const std::string& stored)
{
    return ChooseAscomDevice("FilterWheel", stored.size() >= kShortestProgId ? stored : std::string());
}

} // namespace

bool TAscomFW::Connect(int32_t port, int32_t parameter, bool interactive)
{
    PortNumber = port;
    Parameter = parameter;
    std::string& stored = GlobalOptions.FilterWheel.AscomName;
    std::string progId;
    if ((!interactive || !UseChooser) && stored.size() >= kShortestProgId) {
        progId = stored;
    } else {
        try {
            progId = ChooseWheelProgId(stored);
        } catch (const std::exception&) {
            AscomWheelFailure(interactive, "ASCOM driver not found.", "ASCOM driver not found");
            return false;
        }
    }
    if (progId.empty()) return false;
    try {
        driver_ = std::make_unique<TAscomDriver>(TAscomDriver::Create(progId, Timeouts));
    } catch (const EAscomError&) {
        driver_.reset();
    }
    // A ProgID of another kind of device (a mount) is no wheel: connecting
    // it would take that device from its own window.
    if (!driver_ || !SameTextIgnoringCase(driver_->Address().Type, "filterwheel")) {
        driver_.reset();
        AscomWheelFailure(interactive, "ASCOM filter wheel or driver not found.",
                          "ASCOM filter wheel or driver not found");
        return false;
    }
    stored = progId;
    try {
        driver_->Put("Connected", {{"Connected", AlpacaBool(true)}});
    } catch (const EAscomError& e) {
        // Only a connection the wheel may have taken is undone: one it
        // turned down may be another program's, on a shared server.
        if (e.Refused())
            driver_.reset();
        else
            AscomAbandonConnect(driver_);
        AscomWheelFailure(interactive, "Filter wheel not recognized.", "ASCOM filter wheel not recognized");
        return false;
    }
    CurrentFilter = 0;
    return true;
}

bool TAscomFW::GotoFilter(int32_t n, bool)
{
    if (!driver_) return false;
    try {
        driver_->Put("Position", {{"Position", AlpacaNumber(n - 1)}});
    } catch (const EAscomError&) {
        LogWrite(LogFilterWheel, "ASCOM exception while setting Position", true);
        return false;
    }
    CurrentFilter = n;
    return true;
}

int32_t TAscomFW::Position()
{
    if (!driver_) return 0;
    try {
        const int32_t position = driver_->GetInt("Position");
        return position < 0 ? 0 : position + 1;
    } catch (const EAscomError&) {
        return 0;
    }
}

bool TAscomFW::IsMoving()
{
    if (!driver_) return false;
    try {
        return driver_->GetInt("Position") == -1;
    } catch (const EAscomError&) {
        return false;
    }
}

void TAscomFW::Disconnect()
{
    if (!driver_) return;
    try {
        driver_->Put("Connected", {{"Connected", AlpacaBool(false)}});
    } catch (const EAscomError&) {
        LogWrite(LogFilterWheel, "ASCOM exception during disconnection", true);
    }
    driver_.reset();
}

void TAscomFW::SetupDialog()
{
    if (driver_) vcl::UiServices().OpenUrl(driver_->SetupUrl());
}

} // namespace ov
