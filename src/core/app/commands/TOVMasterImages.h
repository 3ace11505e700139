#pragma once

#include "app/commands/TOVMasterGroup.h"

namespace ov {

// The commands on all open image documents: finding, choosing, applying to
// all, closing and arranging.
class TOVMasterImages : public TOVMasterGroup
{
};

} // namespace ov
