#include "base/options/TMiscOptions.h"

#include <algorithm>

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TMiscOptions, OV_MISC_OPTIONS_FIELDS)

void TMiscOptions::ApplyTaskbarStyle(vcl::TCreateParams& params) const
{
    if (MinimizeOnTaskbar) params.ExStyle |= vcl::WS_EX_APPWINDOW;
}

int32_t TMiscOptions::UndoLevels() const
{
    // Only an edited options file holds a value outside what the options
    // dialog admits; below 1 no operation could prepare its undo level.
    return std::clamp(platform::Is64BitBuild() ? UndoLevels64 : UndoLevels32, kMinUndoLevels, kMaxUndoLevels);
}

} // namespace ov
