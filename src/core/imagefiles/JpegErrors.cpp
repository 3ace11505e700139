/*
 * Turns libjpeg's fatal errors into a longjmp and silences its messages.
 */
#include "imagefiles/JpegErrors.h"

namespace ov {

void JpegJumpOut(j_common_ptr info)
{
    // Manager is the first member of TJpegErrors, so both share one address.
    std::longjmp(reinterpret_cast<TJpegErrors*>(info->err)->Jump, 1);
}

void JpegOutputNothing(j_common_ptr) {}

} // namespace ov
