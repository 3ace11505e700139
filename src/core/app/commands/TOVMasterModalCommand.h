#pragma once

namespace ov {

// The processing commands that run through modal dialogs.
class TOVMasterModalCommand
{
};

} // namespace ov
