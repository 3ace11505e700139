/*
 * Holds a device's single driver through its life: installed by a connect, used through Driver(),
 * then moved out and freed by Disconnect. A failed or raising connect ends in Disconnect too, so
 * no half-connected driver stays behind. Log lines pass through Log, which drops them for LogNone
 * and otherwise adds the facade's prefix.
 */
#include "devices/TGlobalDevice.h"

#include "devices/DeviceLog.h"
#include "devices/TDeviceDriver.h"
#include "vcl/MessageBoxes.h"

namespace ov {

std::string DevicePrefix(int32_t number)
{
    return number > 1 ? "(" + std::to_string(number) + ") " : std::string();
}

TGlobalDevice::TGlobalDevice(const TDeviceFamily& family, int32_t number)
    : family_(family), prefix_(DevicePrefix(number))
{
}

TGlobalDevice::~TGlobalDevice()
{
    Disconnect();
}

void TGlobalDevice::Disconnect()
{
    if (!driver_) return;
    // Freed even when the device does not answer.
    const std::unique_ptr<TDeviceDriver> driver = std::move(driver_);
    // driver_ is already null here, so HasDriver is false while the device is being told. If this
    // call raises, the local pointer still frees the driver, but "Disconnected" is not logged.
    driver->Disconnect();
    Log("Disconnected");
}

bool TGlobalDevice::IsAscom() const
{
    return driver_ != nullptr && driver_->Ascom != nullptr;
}

void TGlobalDevice::Log(std::string_view text, bool isError) const
{
    if (family_.LogCategory != LogNone) LogWrite(family_.LogCategory, prefix_ + std::string(text), isError);
}

void TGlobalDevice::Adopt(std::unique_ptr<TDeviceDriver> driver)
{
    Disconnect();
    driver_ = std::move(driver);
}

bool TGlobalDevice::ConnectCommon(int32_t kind, bool direct, bool silent, std::string& ascomName)
{
    if (driver_) return true;
    std::unique_ptr<TDeviceDriver> made = MakeDriver(kind);
    if (!made) return false;
    made->LogPrefix = prefix_;
    // Installed before it connects, because ConnectedName and Disconnect find the driver through
    // driver_.
    driver_ = std::move(made);
    bool connected = false;
    try {
        connected = driver_->Connect(ascomName, direct);
    } catch (...) {
        Disconnect();
        throw;
    }
    if (connected) {
        if (driver_->Ascom) {
            ascomName = driver_->ProgId;
            Log("Connected: " + driver_->ProgId);
        } else {
            Log("Connected: " + ConnectedName());
        }
        return true;
    }
    if (!silent) {
        if (driver_->ErrorText.empty())
            vcl::Beep();
        else
            vcl::ShowErrorBox(family_.Caption, driver_->ErrorText);
    }
    Disconnect();
    return false;
}

} // namespace ov
