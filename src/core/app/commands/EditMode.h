#pragma once

#include <cstdint>

namespace ov {

// Switches the image edit mode of the options object: 0 normal, 1 free line
// profile, 2 annotations, 3 mask tools; the mode already current switches
// back to 0. The annotation editor and the mask tools palette open and close
// with their modes, and the main window's mode buttons follow.
void SetEditMode(int32_t mode);

} // namespace ov
