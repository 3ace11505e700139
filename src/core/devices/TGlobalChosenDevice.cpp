/*
 * Picks a driver kind from the caller's flags, has the derived facade make that driver, and
 * installs it through Adopt before connecting it. The later steps reach the new driver through
 * Driver(), so the failure path shows its error text before Disconnect frees it. The caller's
 * ProgID is overwritten only after an ASCOM driver has connected.
 */
#include "devices/TGlobalChosenDevice.h"

#include "devices/TDeviceDriver.h"
#include "vcl/MessageBoxes.h"

namespace ov {

namespace {

// The kind index (0 simulator, 1 ASCOM) the arguments ask for; -1 for none.
int32_t ChosenDeviceKind(bool useOptionsKind, int32_t protocol, const std::string& storedProgId,
                         bool chooseAnew, bool simulator)
{
    if (useOptionsKind) return protocol == 0 ? 0 : 1;
    if (simulator) return 0;
    if (chooseAnew || storedProgId.find('.') != std::string::npos) return 1;
    return -1;
}

} // namespace

bool TGlobalChosenDevice::ConnectChosen(bool useOptionsKind, bool direct, bool chooseAnew, bool simulator,
                                        int32_t protocol, std::string& ascomName)
{
    if (HasDriver()) {
        if (DriverConnected()) return true;
        Disconnect();
    }
    std::string progId = ascomName;
    const int32_t kind = ChosenDeviceKind(useOptionsKind, protocol, progId, chooseAnew, simulator);
    std::unique_ptr<TDeviceDriver> made = kind < 0 ? nullptr : MakeDriver(kind);
    if (!made) return false;
    Adopt(std::move(made));
    // Only the local copy is emptied, so a failed connect leaves the caller's ProgID as it was.
    // With Direct cleared, a failure is also made known to the user.
    if (chooseAnew) {
        progId.clear();
        direct = false;
    }
    bool connected = false;
    try {
        connected = Driver()->Connect(progId, direct);
    } catch (...) {
        Disconnect();
        throw;
    }
    if (connected) {
        if (Driver()->Ascom) {
            ascomName = Driver()->ProgId;
            Log("Connected: " + Driver()->ProgId);
        } else {
            Log("Connected: " + ConnectedName());
        }
        return true;
    }
    if (!direct) {
        if (Driver()->ErrorText.empty())
            vcl::Beep();
        else
            vcl::ShowErrorBox(Family().Caption, Driver()->ErrorText);
    }
    Disconnect();
    return false;
}

} // namespace ov
