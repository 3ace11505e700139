#include "base/options/ProgressHooks.h"

#include "base/ImageProgressHook.h"

namespace ov {

bool ProgressHookFull()
{
    // A negative plane index and count leave the window open.
    return ImageProgress(1, 1, -1, -1);
}

void ProgressHookClear()
{
    ImageProgress(1, 1, 0, 0);
}

} // namespace ov
