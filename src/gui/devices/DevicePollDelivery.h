#pragma once

namespace ov {

// Device status polls deliver their answers through the GUI thread's event
// loop, so their reads run off it and a silent device holds no window.
void InstallDevicePollDelivery();

} // namespace ov
