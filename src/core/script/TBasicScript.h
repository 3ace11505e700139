#pragma once

#include "script/ScriptOutput.h"
#include "script/TVMExecuter.h"
#include "script/TVMProgram.h"
#include "script/TVariableHeap.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The one object through which the script window drives the language: it
// owns the heap, the program and the machine, compiles a text and starts it,
// runs slices, reports the state, and turns every compile or run-time error
// into "message - Line n" with the line the editor marks. It catches only
// EOrvetica, and never shows anything.
//
//   TBasicScript script;
//   if (!script.Compile(text, &output)) show(script.GetErrorText());
//   while (script.IsRunning())
//       if (!script.RunSlice()) show(script.GetErrorText());   // and process messages
class TBasicScript
{
public:
    TBasicScript() = default;
    ~TBasicScript();
    TBasicScript(const TBasicScript&) = delete;
    TBasicScript& operator=(const TBasicScript&) = delete;

    TVariableHeap Heap;
    TVMProgram Program;
    TVMExecuter Executer;

    // The text CLS hands to the output routine.
    static std::string_view ClsMarker() { return kClsMarker; }

    // Compiles Source (UTF-8) and starts the machine (state 1): true. On an
    // error the machine stays stopped, ErrorText and ErrorLine tell it: false.
    bool Compile(std::string_view source, IScriptOutput* output);
    // One slice; false after a run-time error (the machine is then stopped).
    bool RunSlice();

    uint8_t GetState() const { return Executer.State; }
    bool IsRunning() const { return Executer.State == ssRunning; }
    bool IsWaiting() const { return Executer.State >= ssTimedWait; }
    // In a timed wait whose deadline has come (half a millisecond early
    // counts). Deadlines are taken on the 64-bit clock, so even the longest
    // wait (2,000,000 s) ends at its time.
    bool WaitExpired() const;

    void Stop() { Executer.State = ssStopped; }
    void Pause() { Executer.State = ssPaused; }
    // Nothing unless the state is State. A timed wait (2) ends only when its
    // deadline has come, at once when Forced; then the machine runs again.
    void Resume(uint8_t state, bool forced);

    const std::string& GetErrorText() const { return ErrorText; }
    int32_t GetErrorLine() const { return ErrorLine; }
    void ClearErrorLine() { ErrorLine = -1; }
    // The line the machine is on (the one the editor marks while running).
    int32_t CurrentLine() const { return Executer.CurrentLine(); }
    // The text of a variable (see VariableValueText); Found false when none.
    std::string GetVariableText(std::string_view name, bool& found) const;

    std::string ErrorText;
    int32_t ErrorLine = -1;

private:
    void SetError(const char* message, int32_t line);
};

} // namespace ov
