#include "script/ScriptEvents.h"

#include "script/IFormScript.h"

namespace ov {

void PostScriptEvent(int32_t code)
{
    if (IFormScript* window = FormScript()) window->PostEvent(code);
}

namespace {

bool ScriptWaitsIn(uint8_t state)
{
    const IFormScript* window = FormScript();
    return window != nullptr && window->ExecutorState() == state;
}

} // namespace

bool ScriptWaitsForAutofocus()
{
    return ScriptWaitsIn(kWaitAutofocus);
}

bool ScriptWaitsForAutocenter()
{
    return ScriptWaitsIn(kWaitAutocenter);
}

bool ScriptWaitsForGuider()
{
    return ScriptWaitsIn(kWaitGuider);
}

bool ScriptWaitsForSequenceStep()
{
    return ScriptWaitsIn(kWaitSequenceStep);
}

uint8_t ScriptExecutorState()
{
    const IFormScript* window = FormScript();
    return window != nullptr ? window->ExecutorState() : 0;
}

std::string GetScriptVariableText(const std::string& name, bool& found)
{
    found = false;
    const IFormScript* window = FormScript();
    return window != nullptr ? window->VariableText(name, found) : std::string();
}

} // namespace ov
