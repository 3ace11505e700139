/*
 * Opens and closes the ASCOM driver of an observatory device and decides which kind of device a
 * connect asks for. Opening goes from choosing a ProgID through making the driver and checking its
 * device type to switching it on, and each stage that fails has its own result. The caller's
 * driver pointer is filled only after the last stage.
 */
#include "devices/ObservatoryAscom.h"

#include "devices/AscomChooser.h"
#include "devices/AscomDriver.h"

namespace ov {

namespace {

// The ProgID to connect to; raises when the chooser cannot be made.
std::string ChooseObservatoryProgId(const std::string& deviceType, const std::string& stored, bool direct)
{
    const bool usable = stored.size() >= 4;
    if (usable && direct) return stored;
    struct TChooserRelease
    {
        // The guard exists before the chooser is made, so the release also runs when making it or
        // choosing raises an exception.
        ~TChooserRelease() { ReleaseAscomChooser(); }
    } release;
    IAscomChooser& chooser = CreateAscomChooser(deviceType);
    return chooser.Choose(usable ? stored : std::string());
}

} // namespace

TDeviceOpening OpenAscomDevice(const std::string& deviceType, const std::string& alpacaType,
                               const std::string& stored, bool direct, std::unique_ptr<TAscomDriver>& driver,
                               std::string& progId)
{
    // The previous driver goes first, so the caller is left without one on each path that ends
    // early.
    driver.reset();
    std::string chosen;
    try {
        chosen = ChooseObservatoryProgId(deviceType, stored, direct);
    } catch (const std::exception&) {
        return TDeviceOpening::NoChooser;
    }
    if (chosen.empty()) return TDeviceOpening::Cancelled;
    std::unique_ptr<TAscomDriver> made;
    try {
        made = std::make_unique<TAscomDriver>(TAscomDriver::Create(chosen));
    } catch (const EAscomError&) {
        return TDeviceOpening::NotCreated;
    }
    // A ProgID of another kind of device would send this kind's members to it.
    if (made->Address().Type != alpacaType) return TDeviceOpening::NotCreated;
    // Stored before the driver is switched on: after NotResponding the caller already has the new
    // ProgID, while the earlier failures leave it unchanged.
    progId = chosen;
    try {
        made->Put("Connected", {{"Connected", AlpacaBool(true)}});
    } catch (const EAscomError&) {
        return TDeviceOpening::NotResponding;
    }
    driver = std::move(made);
    return TDeviceOpening::Connected;
}

bool CloseAscomDevice(std::unique_ptr<TAscomDriver>& driver)
{
    if (!driver) return true;
    bool ok = true;
    try {
        driver->Put("Connected", {{"Connected", AlpacaBool(false)}});
    } catch (const EAscomError&) {
        ok = false;
    }
    driver.reset();
    return ok;
}

int32_t RequestedDeviceKind(bool useOptionsKind, int32_t protocol, const std::string& storedProgId,
                            bool chooseAnew, bool simulator)
{
    // The order sets the precedence: the options kind overrides the rest, and the simulator wins
    // over a stored ProgID.
    if (useOptionsKind) return protocol == 0 ? 0 : 1;
    if (simulator) return 0;
    if (chooseAnew || storedProgId.find('.') != std::string::npos) return 1;
    return -1;
}

} // namespace ov
