#pragma once

#include "devices/TGlobalDevice.h"

#include <cstdint>
#include <string>

namespace ov {

// The facades of the cover/calibrator and of the dome, whose connect chooses
// the kind of driver from its arguments instead of taking a kind index, and
// replaces a driver that lost its connection.
class TGlobalChosenDevice : public TGlobalDevice
{
public:
    using TGlobalDevice::TGlobalDevice;

protected:
    // 1. a driver that is still connected: true; one that is not: Disconnect;
    // 2. the kind: with UseOptionsKind, Protocol 0 the simulator and any
    //    other value ASCOM; else Simulator the simulator; else ASCOM for a
    //    stored ProgID holding "." or ChooseAnew; else false, nothing made;
    // 3. ChooseAnew empties the ProgID (the chooser preselects nothing) and
    //    clears Direct;
    // 4. the driver connects to the ProgID with Direct;
    // 5. connected: an ASCOM driver's ProgID goes into AscomName and
    //    "Connected: " + ProgID is logged, else "Connected: " +
    //    ConnectedName();
    // 6. failed: unless Direct the error box (family caption, the driver's
    //    error text) or, for an empty text, a beep; then Disconnect.
    bool ConnectChosen(bool useOptionsKind, bool direct, bool chooseAnew, bool simulator, int32_t protocol,
                       std::string& ascomName);
    // The driver's own Connected; may raise.
    virtual bool DriverConnected() = 0;
};

} // namespace ov
