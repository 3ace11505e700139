#pragma once

namespace ov {

// The commands on the selection mask of one document.
class TOVMasterMask
{
};

} // namespace ov
