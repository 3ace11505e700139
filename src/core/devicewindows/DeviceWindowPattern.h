#pragma once

#include <string>
#include <string_view>

namespace ov {

// What the observatory device windows (rotator, switch boxes, weather
// station, safety monitor, dome, flat panel) share on their Setup page.

// The Options group names the stored driver while the chooser is skipped:
// "Options - " + AscomName + " " when the chooser box is unticked, visible
// and a name is stored, else "Options".
std::string HardwareGroupCaption(bool chooserChecked, bool chooserVisible, std::string_view ascomName);

} // namespace ov
