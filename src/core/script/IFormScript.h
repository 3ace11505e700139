#pragma once

#include "vcl/WindowFamily.h"

#include <cstdint>
#include <string>

namespace ov {

// The script window as the main window reaches it. It registers itself with
// SetFormScript while it lives.
class IFormScript
{
public:
    virtual ~IFormScript() = default;

    // Resolves Name (a library script 1-8, else a file, in the scripts folder
    // when it has no folder), loads it and runs it.
    virtual void RunScriptByName(const std::string& name) = 0;
    // The program is ending: the window must not ask or wait any more.
    virtual void SetClosing() = 0;
    // Queues a script event (see TScriptEventCode); safe from any thread.
    virtual void PostEvent(int32_t code) = 0;
    // The machine's state byte.
    virtual uint8_t ExecutorState() const = 0;
    // The text of a script variable; Found false when there is none.
    virtual std::string VariableText(const std::string& name, bool& found) const = 0;
};

// The script window, null while it does not exist.
inline IFormScript* FormScript()
{
    return vcl::WindowSlot<IFormScript>();
}
inline void SetFormScript(IFormScript* window)
{
    vcl::WindowSlot<IFormScript>() = window;
}

} // namespace ov
