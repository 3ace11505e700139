#include "script/TBasicScript.h"

#include "platform/Clock.h"
#include "script/TBasicCompiler.h"
#include "script/TIBasicArray.h"
#include "vcl/EOrvetica.h"

#include <string>

namespace ov {

namespace {
constexpr double kDeadlineSlackMs = 0.5;
}

bool TBasicScript::Compile(std::string_view source, IScriptOutput* output)
{
    ErrorText.clear();
    ErrorLine = -1;
    Executer.State = ssStopped;
    // The script window's text always ends with a line break, which closes a
    // single-line IF on the last line; texts from elsewhere get one too.
    std::string text(source);
    if (text.empty() || (text.back() != '\n' && text.back() != '\r')) text += "\r\n";
    TBasicCompiler compiler;
    try {
        compiler.Compile(Program, Heap, text);
    } catch (const EOrvetica& e) {
        SetError(e.what(), compiler.CurrentLine());
        CollectBasicArrayCycles();
        return false;
    }
    // The last run's values are gone with the heap, its cycles of arrays too.
    Executer.Stack.Clear();
    CollectBasicArrayCycles();
    Executer.Start(Program, Heap, output);
    return true;
}

TBasicScript::~TBasicScript()
{
    Heap.Reset();
    Executer.Stack.Clear();
    CollectBasicArrayCycles();
}

bool TBasicScript::RunSlice()
{
    try {
        Executer.RunSlice();
    } catch (const EOrvetica& e) {
        Executer.State = ssStopped;
        SetError(e.what(), Executer.CurrentLine());
        return false;
    }
    return true;
}

void TBasicScript::SetError(const char* message, int32_t line)
{
    ErrorLine = line;
    ErrorText = std::string(message) + " - Line " + std::to_string(line);
}

bool TBasicScript::WaitExpired() const
{
    return Executer.State == ssTimedWait &&
           Executer.Deadline < static_cast<double>(platform::TickCount64()) + kDeadlineSlackMs;
}

void TBasicScript::Resume(uint8_t state, bool forced)
{
    if (Executer.State != state) return;
    if (state == ssTimedWait) {
        if (forced) Executer.Deadline = static_cast<double>(platform::TickCount64()) - 1;
        if (!WaitExpired()) return;
    }
    Executer.State = ssRunning;
}

std::string TBasicScript::GetVariableText(std::string_view name, bool& found) const
{
    return VariableValueText(Heap, name, found);
}

} // namespace ov
