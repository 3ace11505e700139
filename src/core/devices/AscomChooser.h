#pragma once

#include <string>

namespace ov {

// The chooser of ASCOM devices: the user picks one device of a kind. The GUI
// installs its dialog through vcl::TFormFactory<IAscomChooser>; headless
// there is none, and the chooser cannot be created.
class IAscomChooser
{
public:
    virtual ~IAscomChooser() = default;
    // "Telescope", "FilterWheel", "Focuser", "Rotator", "Switch",
    // "CoverCalibrator", "ObservingConditions", "SafetyMonitor" or "Dome".
    std::string DeviceType;
    // The ProgID chosen, Preselect shown as the current choice; empty when
    // the user cancelled.
    virtual std::string Choose(const std::string& preselect) = 0;
};

// The installed chooser with its DeviceType set; raises EAscomError
// ("Chooser") when none can be made.
IAscomChooser& CreateAscomChooser(const std::string& deviceType);
// Frees it after a connect.
void ReleaseAscomChooser();
// The user's choice of a device of DeviceType, Preselect shown as the
// current one (empty when cancelled); the chooser is freed afterwards.
// Raises as CreateAscomChooser does.
std::string ChooseAscomDevice(const std::string& deviceType, const std::string& preselect);

} // namespace ov
