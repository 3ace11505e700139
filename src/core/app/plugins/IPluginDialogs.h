#pragma once

#include "vcl/WindowFamily.h"

#include <cstdint>
#include <string>

namespace ov {

// The parameter dialogs plug-ins describe, as the host callback reaches
// them: one dialog per name (compared without regard to case), made at its
// first use and kept to the end. The GUI installs its dialogs here; while
// none is installed the callback's dialog commands answer as for an
// unknown name.
class IPluginDialogs
{
public:
    virtual ~IPluginDialogs() = default;

    // Makes (or reuses) the dialog Name from Description and Flags
    // (PI_DIALOG_*) and shows it modally; 1 when it ended with OK as a plain
    // parameter dialog, else 0 (also when the dialog ran the plug-in's
    // processing to its end).
    virtual int64_t ShowDialog(const std::string& name, const std::string& description, int32_t flags) = 0;
    // False when no dialog has the name. Otherwise Address is the current
    // value of row Number (1-based): a double, or for a text row its
    // NUL-terminated text; 0 for no such row. The value stays put until the
    // same row is asked again or the dialog is set up again.
    virtual bool GetParam(const std::string& name, int32_t number, int64_t& address) = 0;
    // Enables or disables row Number's label and control; an unknown name or
    // number does nothing.
    virtual void EnableParam(const std::string& name, int32_t number, bool enabled) = 0;
};

inline IPluginDialogs* PluginDialogs()
{
    return vcl::WindowSlot<IPluginDialogs>();
}
inline void SetPluginDialogs(IPluginDialogs* dialogs)
{
    vcl::WindowSlot<IPluginDialogs>() = dialogs;
}

} // namespace ov
