/*
 * Builds the shared values on first call; resetting overwrites them in place.
 */
#include "dialogs/LiveLastValues.h"

namespace ov {

TLiveLastValues& LiveLastValues()
{
    static TLiveLastValues values;
    return values;
}

void ResetLiveLastValues()
{
    LiveLastValues() = TLiveLastValues{};
}

} // namespace ov
