#pragma once

namespace ov {

// The commands on the annotations of one document.
class TOVMasterAnnotation
{
};

} // namespace ov
