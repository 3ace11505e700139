#pragma once

namespace ov {

// The tool windows, the star and catalogue tools, guiding and preprocessing
// commands.
class TOVMasterTool
{
};

} // namespace ov
