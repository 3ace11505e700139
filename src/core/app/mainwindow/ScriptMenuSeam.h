#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ov {

// What the Macro menu's script items need of the script window: opening it
// beside the main window with an end notification, loading library script
// N into it, and the name stored for slot N (empty when none is set). The
// script window installs these; until it does, the script items stay
// disabled.
struct TScriptMenuSeam
{
    std::function<void(std::function<void()> onEnded)> ShowScriptWindow;
    std::function<void(int32_t slot)> LoadLibraryScript;
    std::function<std::string(int32_t slot)> ScriptName;

    bool Installed() const { return ShowScriptWindow && LoadLibraryScript && ScriptName; }
};

inline TScriptMenuSeam& ScriptMenuSeam()
{
    static TScriptMenuSeam seam;
    return seam;
}

} // namespace ov
