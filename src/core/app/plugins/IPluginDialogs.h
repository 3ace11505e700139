#pragma once

#include "vcl/WindowFamily.h"

#include <cstdint>
#include <string>

namespace ov {

// The parameter dialogs that plug-ins describe in text, as the host callback
// reaches them: one dialog per name, made on first use and kept for the run.
// The GUI installs its registry with SetPluginDialogs; tests install fakes.
class IPluginDialogs
{
public:
    virtual ~IPluginDialogs() = default;

    // Builds (or reuses) the dialog Name from Description and Flags and shows
    // it modally; true when it ended with OK as a plain parameter dialog.
    virtual bool Execute(const std::string& name, const std::string& description, int32_t flags) = 0;
    // Whether a dialog of that name exists (case ignored).
    virtual bool Exists(const std::string& name) = 0;
    // The address of the value of parameter Number (from 1) of dialog Name:
    // a 64-bit float, or a NUL-terminated text for a text parameter; null when
    // there is no such dialog or parameter. Valid until the same slot is
    // asked again or the dialog is set up anew.
    virtual const void* GetParam(const std::string& name, int32_t number) = 0;
    // Enables or disables the label and control of parameter Number; nothing
    // for an unknown name or number.
    virtual void EnableParam(const std::string& name, int32_t number, bool enabled) = 0;
};

// The installed dialogs; null when none are (plug-in dialogs then do nothing).
inline IPluginDialogs* PluginDialogs()
{
    return vcl::WindowSlot<IPluginDialogs>();
}
inline void SetPluginDialogs(IPluginDialogs* dialogs)
{
    vcl::WindowSlot<IPluginDialogs>() = dialogs;
}

} // namespace ov
