#pragma once

namespace ov {

// Opens the modeless processing dialogs with live preview.
class TOVMasterLiveFilter
{
public:
    // A live dialog is open: commands that change pixels or open a
    // processing dialog refuse meanwhile.
    static bool IsBusy();
};

} // namespace ov
