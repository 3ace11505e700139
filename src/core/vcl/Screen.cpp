/*
 * Passes the resolution query straight to the installed UiServices.
 */
#include "vcl/Screen.h"

#include "vcl/UiServices.h"

namespace ov::vcl {

int32_t ScreenPixelsPerInch()
{
    return UiServices().PixelsPerInch();
}

} // namespace ov::vcl
