/*
 * Builds the Options caption; an unticked, visible chooser with the name "Sim" gives "Options -
 * Sim ".
 */
#include "devicewindows/DeviceWindowPattern.h"

namespace ov {

std::string HardwareGroupCaption(bool chooserChecked, bool chooserVisible, std::string_view ascomName)
{
    if (!chooserChecked && chooserVisible && !ascomName.empty())
        return "Options - " + std::string(ascomName) + " ";
    return "Options";
}

} // namespace ov
