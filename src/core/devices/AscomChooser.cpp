/*
 * Makes the installed chooser on demand, gives it the device type and frees it once the user has
 * chosen or an error was raised.
 */
#include "devices/AscomChooser.h"

#include "devices/AscomDriver.h"
#include "vcl/FormFactory.h"

namespace ov {

IAscomChooser& CreateAscomChooser(const std::string& deviceType)
{
    IAscomChooser* chooser = vcl::TFormFactory<IAscomChooser>::Ensure();
    if (chooser == nullptr) throw EAscomError("Chooser", "no chooser is installed");
    chooser->DeviceType = deviceType;
    return *chooser;
}

void ReleaseAscomChooser()
{
    vcl::TFormFactory<IAscomChooser>::Release();
}

std::string ChooseAscomDevice(const std::string& deviceType, const std::string& preselect)
{
    struct TChooserRelease
    {
        // Runs after the result has been built, so the returned text outlives the chooser.
        ~TChooserRelease() { ReleaseAscomChooser(); }
    } release;
    return CreateAscomChooser(deviceType).Choose(preselect);
}

} // namespace ov
