/*
 * Drives a cover and flat-field calibrator through an ASCOM driver. Connect fills Driver and
 * ProgId, and the later calls reach the device through Device(), which raises EAscomError while
 * there is no driver. Commands and brightness calls catch that error and return false, whereas the
 * state reads let it through to the caller.
 */
#include "devices/TAscomCover.h"

#include "base/Rounding.h"
#include "devices/AscomDriver.h"
#include "devices/ObservatoryAscom.h"
#include "vcl/UiServices.h"

#include <algorithm>

namespace ov {

TAscomDriver& TAscomCover::Device()
{
    if (!Driver) throw EAscomError("Connected", "not connected");
    return *Driver;
}

bool TAscomCover::Connect(const std::string& progId, bool direct)
{
    ErrorText.clear();
    // A cancelled chooser returns false with ErrorText still empty; the other failures each leave
    // a text.
    switch (OpenAscomDevice("CoverCalibrator", "covercalibrator", progId, direct, Driver, ProgId)) {
    case TDeviceOpening::Connected:
        return true;
    case TDeviceOpening::Cancelled:
        break;
    case TDeviceOpening::NoChooser:
        ErrorText = "ASCOM driver not found.";
        break;
    case TDeviceOpening::NotCreated:
        ErrorText = "ASCOM CoverCalibrator not found.";
        break;
    case TDeviceOpening::NotResponding:
        ErrorText = "ASCOM CoverCalibrator is not responding.";
        break;
    }
    return false;
}

void TAscomCover::Disconnect()
{
    CloseAscomDevice(Driver);
}

bool TAscomCover::Connected()
{
    return Device().GetBool("Connected");
}

void TAscomCover::SetupDialog()
{
    vcl::UiServices().OpenUrl(Device().SetupUrl());
}

int32_t TAscomCover::MaxBrightness()
{
    try {
        return Device().GetInt("MaxBrightness");
    } catch (const EAscomError&) {
        return 0;
    }
}

bool TAscomCover::Call(const char* member)
{
    try {
        Device().Put(member);
        return true;
    } catch (const EAscomError&) {
        return false;
    }
}

bool TAscomCover::SetCalibrator(double brightness)
{
    const int32_t maximum = MaxBrightness();
    if (maximum <= 0) return false;
    // The negated test also sends NaN to CalibratorOff, so the clamp and rounding below never see
    // it.
    if (!(brightness > 0.0)) return Call("CalibratorOff");
    // With a maximum of 200, brightness 0.25 gives level 50, and 1.7 is clamped to 1.0 and gives
    // 200.
    const int32_t level = RoundClamped(std::clamp(brightness, 0.0, 1.0) * maximum);
    try {
        Device().Put("CalibratorOn", {{"Brightness", AlpacaNumber(level)}});
        return true;
    } catch (const EAscomError&) {
        return false;
    }
}

bool TAscomCover::GetBrightness(double& brightness)
{
    // Set before the first exit, so both failure paths leave -1.
    brightness = -1.0;
    const int32_t maximum = MaxBrightness();
    if (maximum <= 0) return false;
    try {
        // The cast forces a floating division: 50 of 200 gives 0.25, where integer division would
        // give 0.
        brightness = Device().GetInt("Brightness") / static_cast<double>(maximum);
        return true;
    } catch (const EAscomError&) {
        return false;
    }
}

int32_t TAscomCover::CoverState()
{
    return Device().GetInt("CoverState");
}

int32_t TAscomCover::CalibratorState()
{
    return Device().GetInt("CalibratorState");
}

bool TAscomCover::OpenCover()
{
    return Call("OpenCover");
}

bool TAscomCover::CloseCover()
{
    return Call("CloseCover");
}

bool TAscomCover::HaltCover()
{
    return Call("HaltCover");
}

} // namespace ov
