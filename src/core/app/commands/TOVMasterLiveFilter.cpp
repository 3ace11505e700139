#include "app/commands/TOVMasterLiveFilter.h"

#include "dialogs/LiveDialogs.h"

namespace ov {

bool TOVMasterLiveFilter::IsBusy()
{
    for (TLiveDialog kind : AllLiveDialogs())
        if (LiveDialog(kind) != nullptr) return true;
    return false;
}

} // namespace ov
