/*
 * Passes events and state queries to the form FormScript returns; with no form, events are dropped
 * and both queries answer false.
 */
#include "script/ScriptEvents.h"

#include "script/IFormScript.h"

namespace ov {

void PostScriptEvent(uint8_t code)
{
    if (IFormScript* script = FormScript()) script->PostEvent(code);
}

bool ScriptWaitsForGuider()
{
    const IFormScript* script = FormScript();
    return script && script->ExecutorState() == kScriptStateWaitsGuider;
}

bool ScriptWaitsForSequenceStep()
{
    const IFormScript* script = FormScript();
    return script && script->ExecutorState() == kScriptStateWaitsSequenceStep;
}

std::function<void(vcl::TCustomForm*, bool)>& ScriptWindowShower()
{
    // Starts empty and is set through the returned reference; being function-local, it exists from
    // the first call on, whatever the static initialization order.
    static std::function<void(vcl::TCustomForm*, bool)> shower;
    return shower;
}

void ShowScriptWindow(vcl::TCustomForm* nextToForm, bool reposition)
{
    if (ScriptWindowShower()) ScriptWindowShower()(nextToForm, reposition);
}

} // namespace ov
