#include "base/options/TMiscOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TMiscOptions, OV_MISC_OPTIONS_FIELDS)

void TMiscOptions::ApplyTaskbarStyle(vcl::TCreateParams& params) const
{
    if (MinimizeOnTaskbar) params.ExStyle |= vcl::WS_EX_APPWINDOW;
}

int32_t TMiscOptions::UndoLevels() const
{
    return platform::Is64BitBuild() ? UndoLevels64 : UndoLevels32;
}

} // namespace ov
