#pragma once

#include "script/TVMProgram.h"
#include "script/TVariableStack.h"

#include <cstdint>
#include <vector>

namespace ov {

class IScriptOutput;
class TAstroDocument;
class TVariableHeap;

// The states of the script machine. Every state from 2 on is a wait: 2 for
// a time (until TVMExecuter::Deadline), 3 and 5 to 14 for devices and windows
// (12: paused by the user), ended by the script window; 4 is never set.
enum TScriptState : uint8_t
{
    ssStopped = 0,
    ssRunning = 1,
    ssTimedWait = 2,
    ssPaused = 12,
};

// The stack machine that runs a compiled script in slices of at most
// kSliceInstructions instructions, so that the window can process messages
// between them. A slice also ends after an instruction that shows or asks
// something (CLS, PRINT, INPUT), makes an array (DIM, TUPLE, an element write
// that copied), reads a line of a text, and after a built-in call that does
// not ask to go on. Errors are EOrvetica with the message alone; PC then
// stands after the failing instruction, whose line CurrentLine gives.
//
//   executer.Start(program, heap, &output);
//   while (executer.State == ssRunning) executer.RunSlice();
class TVMExecuter
{
public:
    static constexpr int32_t kSliceInstructions = 500;

    // The next instruction.
    int32_t PC = 0;
    const TVMProgram* Program = nullptr;
    TVariableHeap* Heap = nullptr;
    IScriptOutput* OutputRoutine = nullptr;
    TVariableStack Stack;
    uint8_t State = ssStopped;
    // The image document an image function found in this slice.
    TAstroDocument* CachedDocument = nullptr;
    // The end of a timed wait, in milliseconds of platform::TickCount64.
    double Deadline = 0;
    // PRINT lines written since the start.
    int32_t PrintCount = 0;
    // Counts the starts. A built-in that shows a dialog lets the window
    // process messages, which may stop this run and start another; the slice
    // that called it then leaves the machine to the new run.
    uint32_t Generation = 0;

    uint8_t GetState() const { return State; }
    void SetState(uint8_t state) { State = state; }

    // Binds the program, the heap and the output (may be null), clears the
    // stack and starts at instruction 0 (State 1).
    void Start(const TVMProgram& program, TVariableHeap& heap, IScriptOutput* output);
    // Runs one slice while the machine is running.
    void RunSlice();
    // The source line of the instruction before PC (of instruction 0 when PC
    // is 0): the one that ran last or failed.
    int32_t CurrentLine() const;

private:
    // The instructions that are too long to stay inline in the dispatch loop.
    // Sp and Pc are the loop's; each returns whether the slice may go on where
    // that depends on what it did.
    bool ExecCallNative(int32_t& sp);
    void ExecEnterSubroutine(int32_t slot, int32_t& sp, int32_t& pc);
    void ExecPrint(int32_t count, int32_t& sp);
    void ExecInput(int32_t operand, int32_t& pc);
    void ExecDim(int32_t slot, int32_t& sp);
    void ExecTuple(int32_t count, int32_t& sp);
    bool ExecArraySet(int32_t slot, int32_t& sp);
    [[noreturn]] void FailUndefined(int32_t slot) const;
    // The words the machine runs: the program's, where the first word of a
    // few common sequences (a FOR test, a variable with an arithmetic
    // operator) is replaced by one word that does the whole sequence when
    // its values are plain numbers, and else what its first word does. The
    // other words stay behind it, so jumps, lines and listings are as
    // compiled.
    void FuseProgram();
    std::vector<TVMInstruction> fused_;
    const TVMProgram* fusedProgram_ = nullptr;
    // Stores the slice's program counter and stack top, unless another run
    // has started since the slice began.
    void SaveSlice(uint32_t generation, int32_t pc, int32_t sp);
};

// Left ^ Right as the language computes it: an exponent of 0 gives 1, a base
// of 0 with a positive exponent 0; a whole exponent within 32 bits by
// repeated multiplication (negative bases allowed); otherwise
// exp(Right * ln(Left)), where a negative base raises "Invalid floating point
// operation".
double ScriptPower(double base, double exponent);

// Left MOD Right: Left - Right * (Left / Right truncated), which has the sign
// of Left; Left itself when the quotient is beyond +-9.223372e18, infinite or
// NaN (a division by zero included).
double ScriptModulo(double left, double right);

} // namespace ov
