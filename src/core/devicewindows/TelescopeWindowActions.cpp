#include "devices/IFormGUITelescope.h"

#include "atlas/TMinorPlanets.h"
#include "base/options/TOVOptions.h"
#include "devicewindows/TTelescopeControl.h"
#include "vcl/MessageBoxes.h"

namespace ov {

// What every telescope window does alike: the moves go through its engine and
// the minor-planet table is shared by all.
void IFormGUITelescope::PressStop()
{
    if (TTelescopeControl* control = Control()) control->StopMoves(false);
}

int32_t IFormGUITelescope::SetMoveSpeed(int32_t speed)
{
    TTelescopeControl* control = Control();
    return control != nullptr ? control->SetMoveSpeed(speed) : 0;
}

bool IFormGUITelescope::OpenMinorPlanets()
{
    if (GlobalMinorPlanets.LoadFromFolder(GlobalOptions.Atlas.MPCOrbDir)) return true;
    vcl::ShowErrorBox("Catalog", "MPCORB.dat - Not found. " + GlobalOptions.Atlas.MPCOrbDir);
    return false;
}

} // namespace ov
