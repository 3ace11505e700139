/*
 * Connects the device windows with the script window: events go to it, its state and variables are
 * read back. FormScript is asked anew at each call, so no pointer outlives the window here.
 */
#include "devicewindows/ScriptEvents.h"

#include "devicewindows/IFormScript.h"

namespace ov {

void PostScriptEvent(uint8_t code)
{
    if (IFormScript* script = FormScript()) script->PostEvent(code);
}

uint8_t ScriptExecutorState()
{
    const IFormScript* script = FormScript();
    // 0 equals none of the wait states.
    return script ? script->ExecutorState() : 0;
}

bool ScriptWaitsForGuider()
{
    return FormScript() && ScriptExecutorState() == kScriptStateWaitsGuider;
}

bool ScriptWaitsForSequenceStep()
{
    return FormScript() && ScriptExecutorState() == kScriptStateWaitsSequenceStep;
}

bool ScriptWaitsForAutofocus()
{
    return FormScript() && ScriptExecutorState() == kScriptStateWaitsAutofocus;
}

bool ScriptWaitsForAutocenter()
{
    return FormScript() && ScriptExecutorState() == kScriptStateWaitsAutocenter;
}

std::string GetScriptVariableText(const std::string& name, bool& found)
{
    // Set first, so that it also holds without a window.
    found = false;
    const IFormScript* script = FormScript();
    return script ? script->VariableText(name, found) : std::string();
}

std::function<void(vcl::TCustomForm*, bool)>& ScriptWindowShower()
{
    // Built on first use, so a maker can be installed during static initialization in any order.
    static std::function<void(vcl::TCustomForm*, bool)> shower;
    return shower;
}

void ShowScriptWindow(vcl::TCustomForm* nextToForm, bool reposition)
{
    // Calling an empty std::function would throw.
    if (ScriptWindowShower()) ScriptWindowShower()(nextToForm, reposition);
}

} // namespace ov
