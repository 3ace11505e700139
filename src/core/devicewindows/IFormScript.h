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
    // Queues an event code (TScriptEvent) that the window handles from its
    // event loop, never within the caller.
    virtual void PostEvent(uint8_t code) = 0;
    // The state of the script machine (TScriptState; the waits from 2 on).
    virtual uint8_t ExecutorState() const = 0;
    // The text of a script variable (the remote link); Found false when there
    // is none.
    virtual std::string VariableText(const std::string& name, bool& found) const
    {
        (void)name;
        found = false;
        return {};
    }

    // The sequence runner's script hook: loads a script file into the
    // editor, clears the output pane, compiles and runs the editor's text
    // (Clear: the output first). A window that cannot answers false.
    virtual bool LoadScriptFile(const std::string& path)
    {
        (void)path;
        return false;
    }
    virtual void ClearOutput() {}

    // The output pane shows N text lines (scripts' "output.setlines").
    virtual void SetOutputLines(int32_t n) { (void)n; }
    // The script window is the active window (scripts' "keyboardctrl").
    virtual bool IsActiveWindow() const { return false; }
    virtual bool CompileAndRun(bool clear)
    {
        (void)clear;
        return false;
    }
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
