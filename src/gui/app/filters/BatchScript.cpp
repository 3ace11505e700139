/*
 * Forwards a batch's calls to whatever script window ScriptWindow() returns at that moment, and
 * turns a missing window into a no-op or false.
 */
#include "app/filters/BatchScript.h"

#include "script/fScript.h"
#include "vcl/FormFactory.h"

#include <memory>

namespace ov {

void InstallBatchScript(std::function<TFormScript*()> show)
{
    // The factory keeps the callback, and each TBatchScript it makes gets a copy.
    vcl::TFormFactory<IBatchScript>::Install(
        [show = std::move(show)] { return std::make_unique<TBatchScript>(show); });
}

void TBatchScript::ShowBesideMainWindow()
{
    if (show_) show_();
}

void TBatchScript::LoadLibraryScript(int32_t n)
{
    if (TFormScript* script = ScriptWindow()) script->LoadLibraryScript(n);
}

void TBatchScript::DetectPrintStatements()
{
    if (TFormScript* script = ScriptWindow()) script->DetectPrintStatements();
}

bool TBatchScript::CompileAndRun(bool clearOutput)
{
    TFormScript* script = ScriptWindow();
    // False covers both a failed run and no window to run in.
    return script != nullptr && script->CompileAndRun(clearOutput);
}

bool TBatchScript::IsWaiting() const
{
    const TFormScript* script = ScriptWindow();
    return script != nullptr && script->IsWaiting();
}

void TBatchScript::StopScript()
{
    if (TFormScript* script = ScriptWindow()) script->StopScript();
}

} // namespace ov
