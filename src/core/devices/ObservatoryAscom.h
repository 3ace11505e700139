#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TAscomDriver;

// How a connect of an observatory device's ASCOM driver ended.
enum class TDeviceOpening : uint8_t
{
    Connected,
    Cancelled,     // the chooser gave no ProgID
    NoChooser,     // the chooser could not be made
    NotCreated,    // no driver for the ProgID
    NotResponding, // the driver did not take Connected := true
};

// The connect of an observatory kind: the ProgID from the chooser of
// DeviceType ("Switch", "Dome"...) or, with Direct, the stored one, the
// driver object made for it, Connected := true. A stored ProgID shorter than
// 4 characters opens the chooser with nothing preselected. AlpacaType is
// the device type the ProgID must name ("switch", "dome"...). On success
// Driver holds the connected driver and ProgId its ProgID; otherwise Driver
// is empty.
TDeviceOpening OpenAscomDevice(const std::string& deviceType, const std::string& alpacaType,
                               const std::string& stored, bool direct, std::unique_ptr<TAscomDriver>& driver,
                               std::string& progId);

// Connected := false, a failure only reported by the result; the driver is
// let go in every case.
bool CloseAscomDevice(std::unique_ptr<TAscomDriver>& driver);

// The kind index (0 simulator, 1 ASCOM) a cover or dome connect asks for:
// with UseOptionsKind the stored Protocol (0 simulator, any other ASCOM);
// otherwise Simulator, else ASCOM for a stored ProgID holding "." or for
// ChooseAnew; -1 when none applies.
int32_t RequestedDeviceKind(bool useOptionsKind, int32_t protocol, const std::string& storedProgId,
                            bool chooseAnew, bool simulator);

} // namespace ov
