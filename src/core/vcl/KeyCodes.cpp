/*
 * Maps two separate runs of key numbers onto the digits 0 to 9.
 */
#include "vcl/KeyCodes.h"

namespace ov::vcl {

int32_t KeyToDigit(int32_t key)
{
    if (key >= VK_0 && key <= VK_9) return key - VK_0;
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return key - VK_NUMPAD0;
    return -1;
}

} // namespace ov::vcl
