#include "script/TVMExecuter.h"

#include "platform/Clock.h"
#include "script/BuiltinRegistry.h"
#include "script/ScriptOutput.h"
#include "script/ScriptTextLine.h"
#include "script/TBasicTokenizer.h"
#include "script/TFuncParams.h"
#include "script/TIBasicArray.h"
#include "script/TVMProgram.h"
#include "script/TVariableHeap.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"
#include "vcl/UiServices.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <string>

namespace ov {

namespace {

constexpr double kModuloQuotientLimit = 9.223372e18;
constexpr int32_t kMaxStringDrop = 10000;
// A PRINT comma pads to the next multiple of this many characters.
constexpr size_t kPrintZone = 17;
constexpr int32_t kMaxStack = TVariableStack::kMaxStackValues;

// The fused words of TVMExecuter::FuseProgram, numbered after the opcodes.
enum TFusedOpcode : uint8_t
{
    fxFORTEST = kOpcodeCount, // PUSHVAR limit, PUSHVAR step, FORSTEP slot, JUMPFALSE index
    fxVARADD,                 // PUSHVAR slot, ADD
    fxVARSUBTRACT,            // PUSHVAR slot, SUBTRACT
    fxVARMUL,                 // PUSHVAR slot, MUL
    fxVARDIV,                 // PUSHVAR slot, DIV
    fxVARMOD,                 // PUSHVAR slot, MOD
    fxJUMPFORTEST,            // JUMP to an fxFORTEST, and its four words
    fxADDSTORE,               // ADD, STORE slot
    fxPUSHVAR2,               // PUSHVAR slot, PUSHVAR slot
};
static_assert(fxPUSHVAR2 < (1 << kSizeOpcode), "the fused words do not fit the opcode field");

// The fused word for a PUSHVAR followed by an arithmetic operator; 0 for none.
uint8_t FusedArithmetic(TOpcode next)
{
    switch (next) {
    case opADD:
        return fxVARADD;
    case opSUBTRACT:
        return fxVARSUBTRACT;
    case opMUL:
        return fxVARMUL;
    case opDIV:
        return fxVARDIV;
    case opMOD:
        return fxVARMOD;
    default:
        return 0;
    }
}

[[noreturn, gnu::cold, gnu::noinline]] void ExecutionFail(const char* message)
{
    throw EOrvetica(message);
}

// Copies Source into Target like CopyValue, taking its text or array: for a
// popped entry, which nobody reads again.
inline void MoveValue(TVariable& target, TVariable& source)
{
    target.Tag = source.Tag;
    target.Value = source.Value;
    target.Routine = source.Routine;
    if (source.Tag == vtString)
        target.Str = std::move(source.Str);
    else if (source.Tag == vtArray)
        target.Arr = std::move(source.Arr);
}

double IntPower(double base, int64_t exponent)
{
    uint64_t y = static_cast<uint64_t>(exponent < 0 ? -exponent : exponent);
    double result = 1.0;
    while (y > 0) {
        while ((y & 1) == 0) {
            y >>= 1;
            base *= base;
        }
        --y;
        result *= base;
    }
    return exponent < 0 ? 1.0 / result : result;
}

// The comparisons of values that are not two numbers.
bool CompareOther(TOpcode opcode, const TVariable& left, const TVariable& right)
{
    if (left.Tag == vtString && right.Tag == vtString) {
        const int order = left.Str.View().compare(right.Str.View());
        switch (opcode) {
        case opEQ:
            return order == 0;
        case opNE:
            return order != 0;
        case opGT:
            return order > 0;
        case opGE:
            return order >= 0;
        case opLT:
            return order < 0;
        default:
            return order <= 0;
        }
    }
    // A boolean with a boolean or a number: equal when both are zero or both
    // are not (TRUE = 2 holds); they have no order.
    const bool booleans =
        (left.Tag == vtBoolean && right.IsNumeric()) || (right.Tag == vtBoolean && left.IsNumeric());
    if (booleans && (opcode == opEQ || opcode == opNE))
        return (left.IsTrue() == right.IsTrue()) == (opcode == opEQ);
    ExecutionFail("Wrong types for comparison");
}

// A binary operator on anything but two numbers (and CHAR, AGET, AND, OR and
// LINE on anything): Left takes the result.
[[gnu::noinline]] void BinaryOperation(TOpcode opcode, TVariable& left, TVariable& right)
{
    const bool texts = left.Tag == vtString && right.Tag == vtString;
    switch (opcode) {
    case opADD:
        if (!texts) ExecutionFail("Wrong types for addition");
        left.Str.Append(right.Str.View());
        return;
    case opSUBTRACT: {
        if (left.Tag != vtString || right.Tag != vtNumber) ExecutionFail("Wrong types for subtraction");
        // The last n units go; more than the text holds leaves it.
        const int32_t n = std::clamp(RoundClamped(right.Value), 0, kMaxStringDrop);
        if (static_cast<uint32_t>(n) <= left.Str.Length())
            left.Str.Truncate(left.Str.Length() - static_cast<uint32_t>(n));
        return;
    }
    case opMUL:
        ExecutionFail("Wrong types for multiplication");
    case opDIV:
        if (!texts) ExecutionFail("Wrong types for division");
        CheckScriptTextLength(size_t{left.Str.Length()} + 2 + right.Str.Length());
        left.Str.Append(u"\r\n");
        left.Str.Append(right.Str.View());
        return;
    case opMOD:
        ExecutionFail("Wrong types for modulo");
    case opPOW:
        ExecutionFail("Wrong types for power");
    case opLINE:
        if (left.Tag != vtString || right.Tag != vtNumber) ExecutionFail("Invalid type for {}");
        left.Str = TScriptText(ScriptTextLine(left.Str.View(), TruncSafe(right.Value)));
        return;
    case opCHAR: {
        if (right.Tag != vtNumber) ExecutionFail("Numeric index expected");
        if (left.Tag != vtString) ExecutionFail("String variable expected");
        // Indexes wrap around the text: the 4th of "abc" is "a".
        const int64_t n = TruncSafe(right.Value);
        const std::u16string_view text = left.Str.View();
        left.Str = n >= 1 && !text.empty()
                       ? TScriptText(
                             text.substr(static_cast<size_t>((n - 1) % static_cast<int64_t>(text.size())), 1))
                       : TScriptText();
        return;
    }
    case opAGET: {
        if (right.Tag != vtNumber) ExecutionFail("Numeric index required");
        if (left.Tag != vtArray) ExecutionFail("Function or Array not found");
        // Left may hold the last reference to the array: the element is
        // copied out before Left is overwritten.
        TVariable element;
        CopyValue(element, *left.Arr->Item(TruncSafe(right.Value) - 1));
        MoveValue(left, element);
        return;
    }
    case opAND:
    case opOR:
        if (left.Tag != vtBoolean || right.Tag != vtBoolean) ExecutionFail("Boolean value expected");
        left.Value =
            (opcode == opAND ? left.IsTrue() && right.IsTrue() : left.IsTrue() || right.IsTrue()) ? 1.0 : 0.0;
        return;
    default:
        // A comparison of two values that are not both numbers.
        left.SetBoolean(CompareOther(opcode, left, right));
        return;
    }
}

// The characters a number text may be framed by in an answer.
std::u16string_view TrimBlanks(std::u16string_view text)
{
    while (!text.empty() && text.front() <= u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() <= u' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

double ScriptPower(double base, double exponent)
{
    if (exponent == 0.0) return 1.0;
    if (base == 0.0 && exponent > 0.0) return 0.0;
    if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0)
        return IntPower(base, static_cast<int64_t>(exponent));
    if (base < 0.0) ExecutionFail("Invalid floating point operation");
    return std::exp(exponent * std::log(base));
}

double ScriptModulo(double left, double right)
{
    const double q = left / right;
    // Within the limit the whole part fits 64 bits: that and the sign are
    // std::trunc's result, without its library call.
    if (q > -kModuloQuotientLimit && q < kModuloQuotientLimit)
        return left - right * std::copysign(static_cast<double>(static_cast<int64_t>(q)), q);
    return left;
}

void TVMExecuter::FuseProgram()
{
    const auto count = static_cast<size_t>(Program->Count);
    const TVMInstruction* const words = Program->Words.data();
    fused_.assign(words, words + count);
    fusedProgram_ = Program;
    const auto opcodeAt = [words, count](size_t i) { return i < count ? OpcodeOf(words[i]) : opEND; };
    // The form a PUSHVAR takes by what follows it.
    const auto pushForm = [&opcodeAt](size_t i) -> uint8_t {
        if (opcodeAt(i) != opPUSHVAR) return 0;
        if (const uint8_t fused = FusedArithmetic(opcodeAt(i + 1))) return fused;
        if (opcodeAt(i + 1) != opPUSHVAR) return 0;
        if (opcodeAt(i + 2) == opFORSTEP && opcodeAt(i + 3) == opJUMPFALSE) return fxFORTEST;
        // Two values pushed, unless the second word has a form of its own.
        const bool secondFused = FusedArithmetic(opcodeAt(i + 2)) != 0 ||
                                 (opcodeAt(i + 2) == opPUSHVAR && opcodeAt(i + 3) == opFORSTEP);
        return secondFused ? 0 : fxPUSHVAR2;
    };
    for (size_t i = 0; i < count; ++i)
        if (const uint8_t fused = pushForm(i))
            fused_[i] = (words[i] & ~kMaskOpcode) | (uint64_t{fused} << kPosOpcode);
    const auto fuse = [this](size_t i, uint8_t fused) {
        fused_[i] = (fused_[i] & ~kMaskOpcode) | (uint64_t{fused} << kPosOpcode);
    };
    for (size_t i = 0; i < count; ++i) {
        const TOpcode opcode = opcodeAt(i);
        const int32_t target = OperandOf(words[i]);
        // The jump back of a FOR loop (NEXT, CONTINUE) to its test.
        if (opcode == opJUMP && target >= 0 && static_cast<size_t>(target) < count &&
            OpcodeOf(fused_[static_cast<size_t>(target)]) == static_cast<TOpcode>(fxFORTEST))
            fuse(i, fxJUMPFORTEST);
        // A sum kept in a variable ("s = s + x").
        if (opcode == opADD && opcodeAt(i + 1) == opSTORE) fuse(i, fxADDSTORE);
    }
}

void TVMExecuter::Start(const TVMProgram& program, TVariableHeap& heap, IScriptOutput* output)
{
    Program = &program;
    FuseProgram();
    Heap = &heap;
    OutputRoutine = output;
    Stack.Clear();
    PC = 0;
    State = ssRunning;
    CachedDocument = nullptr;
    PrintCount = 0;
    ++Generation;
}

int32_t TVMExecuter::CurrentLine() const
{
    return Program ? Program->GetLine(PC > 0 ? PC - 1 : 0) : 0;
}

void TVMExecuter::SaveSlice(uint32_t generation, int32_t pc, int32_t sp)
{
    // A run started meanwhile (a built-in's dialog let the window stop the
    // script and start another) owns the machine now.
    if (generation != Generation) return;
    PC = pc;
    Stack.Count = sp;
}

void TVMExecuter::FailUndefined(int32_t slot) const
{
    if (TVariableHeap::IsResultSlot(slot)) ExecutionFail("No result from subroutine");
    throw EOrvetica("Undefined variable: " + Utf8FromUtf16(Heap->Name(slot)));
}

void TVMExecuter::RunSlice()
{
    CachedDocument = nullptr;
    if (State != ssRunning || !Program || !Heap) return;
    CollectBasicArrayCyclesIfGrown();
    // The loop works on locals: the program counter, the stack top and the
    // bases of the code, the heap and the stack. They go back to the members
    // when the slice ends, also by an error, so the error knows its line.
    if (fusedProgram_ != Program || fused_.size() != static_cast<size_t>(Program->Count)) FuseProgram();
    const TVMInstruction* const code = fused_.data();
    const auto codeCount = static_cast<uint32_t>(Program->Count);
    TVariable* const heap = Heap->Items.data();
    const auto heapCount = static_cast<uint32_t>(Heap->Count);
    TVariable* const stack = Stack.Items.data();
    int32_t pc = PC;
    int32_t sp = Stack.Count;
    const uint32_t generation = Generation;
    const auto slot = [heap, heapCount](int32_t index) -> TVariable& {
        return heap[static_cast<uint32_t>(index) < heapCount ? static_cast<uint32_t>(index) : 0];
    };
    // The words PUSHVAR limit, PUSHVAR step, FORSTEP slot, JUMPFALSE index
    // from Head on, after Before words of their own, at once: when limit and
    // step are numbers and the stack has room for them and the slice for the
    // words. False (and nothing done) otherwise.
    int32_t budget = kSliceInstructions;
    const auto forTest = [&](int32_t head, int32_t before) {
        const TVariable& limit = slot(OperandOf(code[head]));
        const TVariable& step = slot(OperandOf(code[head + 1]));
        if (budget < before + 4 || sp + 2 > kMaxStack || limit.Tag != vtNumber || step.Tag != vtNumber)
            return false;
        const double limitValue = limit.Value;
        const double stepValue = step.Value;
        TVariable& variable = slot(OperandOf(code[head + 2]));
        variable.Value += stepValue;
        const bool more = stepValue >= 0 ? variable.Value <= limitValue : variable.Value >= limitValue;
        pc = more ? head + 4 : OperandOf(code[head + 3]);
        budget -= before + 3;
        return true;
    };
    if (codeCount == 0) {
        State = ssStopped;
        return;
    }
    try {
        for (; budget > 0; --budget) {
            // A jump beyond the program lands on its last word (the final END).
            const TVMInstruction word =
                code[static_cast<uint32_t>(pc) < codeCount ? static_cast<uint32_t>(pc) : codeCount - 1];
            ++pc;
            const int32_t a = OperandOf(word);
            switch (static_cast<uint8_t>(OpcodeOf(word))) {
            case opEND:
                State = ssStopped;
                goto sliceEnd;
            case opNOP:
                break;
            case opPOP:
                if (sp == 0) ThrowStackUnderflow();
                --sp;
                break;
            case opSTORE:
                if (sp == 0) ThrowStackUnderflow();
                MoveValue(slot(a), stack[sp--]);
                break;
            case opPUSHSEP:
                if (sp >= kMaxStack) ThrowStackOverflow();
                ++sp;
                stack[sp].Tag = vtSeparator;
                stack[sp].Value = a;
                break;
            case opPUSHCONST:
                if (sp >= kMaxStack) ThrowStackOverflow();
                stack[++sp].SetNumber(a);
                break;
            case fxFORTEST:
                if (forTest(pc - 1, 0)) break;
                goto pushVariable;
            case fxJUMPFORTEST:
                if (a >= 0 && forTest(a, 1)) break;
                goto jump;
            case fxPUSHVAR2: {
                const TVariable& first = slot(a);
                const TVariable& second = slot(OperandOf(code[pc]));
                if (budget >= 2 && sp + 2 <= kMaxStack && first.Tag > vtUndefined &&
                    second.Tag > vtUndefined) {
                    CopyValue(stack[++sp], first);
                    CopyValue(stack[++sp], second);
                    ++pc;
                    --budget;
                    break;
                }
                goto pushVariable;
            }
            case fxADDSTORE: {
                // Both words at once for two numbers, the sum going to the slot
                // as STORE moves it.
                if (budget >= 2 && sp >= 2 && stack[sp].Tag == vtNumber && stack[sp - 1].Tag == vtNumber) {
                    const TVariable& right = stack[sp--];
                    TVariable& left = stack[sp--];
                    left.Value += right.Value;
                    TVariable& target = slot(OperandOf(code[pc]));
                    target.Tag = vtNumber;
                    target.Value = left.Value;
                    target.Routine = left.Routine;
                    ++pc;
                    --budget;
                    break;
                }
                goto add;
            }
#define OV_FUSED_CASE(opcode, numbers)                                                                       \
    case opcode: {                                                                                           \
        const TVariable& right = slot(a);                                                                    \
        if (budget >= 2 && sp >= 1 && sp < kMaxStack && right.Tag == vtNumber &&                             \
            stack[sp].Tag == vtNumber) {                                                                     \
            TVariable& left = stack[sp];                                                                     \
            numbers;                                                                                         \
            ++pc;                                                                                            \
            --budget;                                                                                        \
            break;                                                                                           \
        }                                                                                                    \
        goto pushVariable;                                                                                   \
    }
                OV_FUSED_CASE(fxVARADD, left.Value += right.Value)
                OV_FUSED_CASE(fxVARSUBTRACT, left.Value -= right.Value)
                OV_FUSED_CASE(fxVARMUL, left.Value *= right.Value)
                OV_FUSED_CASE(fxVARDIV, left.Value /= right.Value)
                OV_FUSED_CASE(fxVARMOD, left.Value = ScriptModulo(left.Value, right.Value))
#undef OV_FUSED_CASE
            case opPUSHVAR:
            pushVariable : {
                const TVariable& value = slot(a);
                if (value.Tag <= vtUndefined) [[unlikely]]
                    FailUndefined(a);
                if (sp >= kMaxStack) ThrowStackOverflow();
                CopyValue(stack[++sp], value);
                break;
            }
            case opRETURN:
                if (sp == 0 || stack[sp].Tag != vtReturnAddress) ExecutionFail("RETURN without subroutine");
                pc = RoundClamped(stack[sp--].Value);
                break;
            case opJUMP:
            jump:
                if (a < 0) ExecutionFail("EXEC: unknown jump address");
                pc = a;
                break;
            case opJUMPFALSE:
                if (sp == 0) ThrowStackUnderflow();
                if (stack[sp].Tag != vtBoolean) ExecutionFail("Boolean expression expected");
                if (stack[sp--].Value == 0.0) pc = a;
                break;
            case opGOSUB:
                if (a < 0) ExecutionFail("EXEC: unknown call address");
                if (sp >= kMaxStack) ThrowStackOverflow();
                ++sp;
                stack[sp].Tag = vtReturnAddress;
                stack[sp].Value = pc;
                pc = a;
                break;
            case opCALLNATIVE:
                if (!ExecCallNative(sp)) goto sliceEnd;
                if (Generation != generation) return;
                break;
            case opENTERSUB:
                ExecEnterSubroutine(a, sp, pc);
                break;
            case opCLS:
                if (OutputRoutine) OutputRoutine->Write(std::string(kClsMarker));
                goto sliceEnd;
            case opPRINT:
                ExecPrint(a, sp);
                goto sliceEnd;
            case opINPUT:
                ExecInput(a, pc);
                if (Generation != generation) return;
                goto sliceEnd;
            case opDIM:
                ExecDim(a, sp);
                goto sliceEnd;
            case opTUPLE:
                ExecTuple(a, sp);
                goto sliceEnd;
            case opASET:
                if (ExecArraySet(a, sp)) goto sliceEnd;
                break;
            case opFORSTEP: {
                if (sp < 2) ThrowStackUnderflow();
                const TVariable& step = stack[sp--];
                TVariable& limit = stack[sp];
                if (step.Tag != vtNumber || limit.Tag != vtNumber)
                    ExecutionFail("For/Next requires a numeric range");
                TVariable& variable = slot(a);
                variable.Value += step.Value;
                limit.SetBoolean(step.Value >= 0 ? variable.Value <= limit.Value
                                                 : variable.Value >= limit.Value);
                break;
            }
            case opNEG:
                if (sp == 0) ThrowStackUnderflow();
                if (stack[sp].Tag != vtNumber) ExecutionFail("Wrong type for negation");
                stack[sp].Value = -stack[sp].Value;
                break;
            case opNOT:
                if (sp == 0) ThrowStackUnderflow();
                if (stack[sp].Tag != vtBoolean) ExecutionFail("Boolean value expected");
                stack[sp].Value = stack[sp].Value == 0.0 ? 1.0 : 0.0;
                break;
                // The binary operators remove the right operand and leave the
                // result in the left one's entry. Two numbers take the inline
                // path; everything else (texts, arrays, booleans, errors) goes
                // to BinaryOperation.
#define OV_BINARY_CASE(opcode, numbers)                                                                      \
    case opcode: {                                                                                           \
        if (sp < 2) ThrowStackUnderflow();                                                                   \
        TVariable& right = stack[sp--];                                                                      \
        TVariable& left = stack[sp];                                                                         \
        if (left.Tag == vtNumber && right.Tag == vtNumber) [[likely]] {                                      \
            numbers;                                                                                         \
        } else {                                                                                             \
            BinaryOperation(opcode, left, right);                                                            \
        }                                                                                                    \
        break;                                                                                               \
    }
            case opADD:
            add : {
                if (sp < 2) ThrowStackUnderflow();
                TVariable& right = stack[sp--];
                TVariable& left = stack[sp];
                if (left.Tag == vtNumber && right.Tag == vtNumber) [[likely]] {
                    left.Value += right.Value;
                } else {
                    BinaryOperation(opADD, left, right);
                }
                break;
            }
                OV_BINARY_CASE(opSUBTRACT, left.Value -= right.Value)
                OV_BINARY_CASE(opMUL, left.Value *= right.Value)
                OV_BINARY_CASE(opDIV, left.Value /= right.Value)
                OV_BINARY_CASE(opMOD, left.Value = ScriptModulo(left.Value, right.Value))
                OV_BINARY_CASE(opPOW, left.Value = ScriptPower(left.Value, right.Value))
                OV_BINARY_CASE(opEQ, left.SetBoolean(left.Value == right.Value))
                OV_BINARY_CASE(opNE, left.SetBoolean(left.Value != right.Value))
                OV_BINARY_CASE(opGT, left.SetBoolean(left.Value > right.Value))
                OV_BINARY_CASE(opGE, left.SetBoolean(left.Value >= right.Value))
                OV_BINARY_CASE(opLT, left.SetBoolean(left.Value < right.Value))
                OV_BINARY_CASE(opLE, left.SetBoolean(left.Value <= right.Value))
                OV_BINARY_CASE(opCHAR, BinaryOperation(opCHAR, left, right))
                OV_BINARY_CASE(opAGET, BinaryOperation(opAGET, left, right))
                OV_BINARY_CASE(opAND, BinaryOperation(opAND, left, right))
                OV_BINARY_CASE(opOR, BinaryOperation(opOR, left, right))
#undef OV_BINARY_CASE
            case opLINE: {
                if (sp < 2) ThrowStackUnderflow();
                TVariable& right = stack[sp--];
                BinaryOperation(opLINE, stack[sp], right);
                goto sliceEnd;
            }
            case opGOTOLABEL:
            case opGOSUBLABEL:
            case opELSEJUMP:
            case opBREAKJUMP:
            case opSUBSKIP:
            case opIFJUMP:
            case opLOOPEXIT:
                ExecutionFail("EXEC: Unknown jump kind");
            default:
                ExecutionFail("EXEC: Unknown command");
            }
        }
    sliceEnd:;
    } catch (const std::bad_alloc&) {
        // A script that asks for more memory than there is stops like any
        // other failing script, instead of taking the program down.
        SaveSlice(generation, pc, sp);
        throw EOrvetica("Out of memory");
    } catch (...) {
        SaveSlice(generation, pc, sp);
        throw;
    }
    SaveSlice(generation, pc, sp);
}

bool TVMExecuter::ExecCallNative(int32_t& sp)
{
    TVariable* const stack = Stack.Items.data();
    Heap->ClearResults();
    // The arguments lie above the function value in source order, the last
    // one on the top. They stay intact in their entries during the call.
    int32_t count = 0;
    for (;;) {
        if (sp == 0) ThrowStackUnderflow();
        if (stack[sp--].Tag == vtFunction) break;
        if (count == TFuncParams::kMaxArgs) ExecutionFail("EXEC: function variable expected");
        ++count;
    }
    const TVariable* function = &stack[sp + 1];
    TFuncParams params(&stack[sp + 2], count);
    params.Result = Heap->ResultSlot1();
    params.Result2 = Heap->ResultSlot2();
    params.OnOutput = OutputRoutine;
    params.Document = CachedDocument;
    params.NewState = State;
    if (!function->Routine || !function->Routine->Row || !function->Routine->Row->Routine)
        ExecutionFail("EXEC: function address is null");

    const uint8_t stateBefore = State;
    const uint32_t generation = Generation;
    function->Routine->Call(params);
    if (Generation != generation) return false;
    const TVariable& result = *Heap->ResultSlot1();
    if (result.Tag == vtNone)
        throw EOrvetica(params.ErrorText.empty() ? std::string("Wrong function parameters")
                                                 : params.ErrorText);
    CopyValue(stack[++sp], result);
    // A routine that shows a dialog lets the window process messages: a Stop
    // pressed meanwhile has changed the state, and the call must not undo it.
    if (State == stateBefore) {
        State = params.NewState;
        if (State == ssTimedWait) Deadline = static_cast<double>(platform::TickCount64()) + params.WaitMs;
    }
    CachedDocument = params.Document;
    return params.KeepRunning && State == ssRunning;
}

void TVMExecuter::ExecEnterSubroutine(int32_t slot, int32_t& sp, int32_t& pc)
{
    TVariable* const stack = Stack.Items.data();
    Heap->ClearResults();
    const TVariable& subroutine = Heap->GetItem(slot);
    if (subroutine.Tag != vtSubroutine) ExecutionFail("EXEC: subroutine variable expected");
    const int32_t n = RoundClamped(subroutine.Value);
    // Under the n arguments and the return address lies the marker the
    // caller pushed: the subroutine value itself.
    const TVariable& marker = n >= 0 && n + 1 < sp ? stack[sp - (n + 1)] : stack[0];
    if (marker.Tag != vtSubroutine || marker.Value != n) {
        // Reported on the caller's line.
        if (sp > 0 && stack[sp].Tag == vtReturnAddress) pc = RoundClamped(stack[sp].Value);
        ExecutionFail("Subroutine call with wrong number of parameters");
    }
    if (n == 0) return;
    // The parameters are the slots right before the subroutine's: the last
    // argument goes to the slot just before it.
    const double returnAddress = stack[sp--].Value;
    for (int32_t i = 0; i < n; ++i)
        MoveValue(Heap->GetItem(slot - 1 - i), stack[sp--]);
    ++sp;
    stack[sp].Tag = vtReturnAddress;
    stack[sp].Value = returnAddress;
}

void TVMExecuter::ExecPrint(int32_t count, int32_t& sp)
{
    if (count < 0 || count > sp) ThrowStackUnderflow();
    const TVariable* const items = &Stack.Items[static_cast<size_t>(sp - count + 1)];
    // Items alternate: values at even positions, separators between them.
    std::u16string line;
    bool comma = false;
    for (int32_t i = 0; i < count; ++i) {
        const TVariable& item = items[i];
        if (i % 2 == 1) {
            comma = item.Value == static_cast<double>(tkComma);
            continue;
        }
        if (i > 0) {
            if (comma)
                line.append(kPrintZone - line.size() % kPrintZone, u' ');
            else
                line += u' ';
        }
        if (!AppendScalarText(line, item)) {
            if (item.Tag == vtArray)
                line += item.Arr->AsText();
            else
                line += u'?';
        }
        CheckScriptTextLength(line.size());
    }
    sp -= count;
    if (OutputRoutine) OutputRoutine->Write(Utf8FromUtf16(line));
    ++PrintCount;
}

void TVMExecuter::ExecInput(int32_t operand, int32_t& pc)
{
    std::string prompt;
    bool prompted = false;
    int32_t target = operand;
    if (operand < 0) {
        const TVariable& promptSlot = Heap->GetItem(~operand);
        if (promptSlot.Tag == vtString) {
            prompt = promptSlot.Str.Utf8();
            prompted = true;
        }
        const TVMInstruction next = Program->GetInstruction(pc);
        if (OpcodeOf(next) != opINPUT || OperandOf(next) < 0) ExecutionFail("EXEC: input");
        ++pc;
        target = OperandOf(next);
    }
    const std::u16string name = Heap->Name(target);
    if (!prompted) prompt = Utf8FromUtf16(name) + " ?";
    const uint32_t generation = Generation;
    const std::optional<std::string> answer = vcl::UiServices().InputBox("INPUT", prompt, "");
    // The box lets the window work: a script stopped or restarted meanwhile
    // takes no answer.
    if (Generation != generation || State != ssRunning) return;
    const std::u16string text = Utf16FromUtf8(answer.value_or(std::string()));
    TVariable& variable = Heap->GetItem(target);
    double value = 0;
    const bool isNumber = TryTextToNumber(TrimBlanks(text), value);
    if (variable.Tag == vtString || name.find(u'$') != std::u16string::npos ||
        (!isNumber && variable.Tag != vtNumber)) {
        variable.SetText(text);
        return;
    }
    variable.SetNumber(value);
    if (!isNumber) ExecutionFail("INPUT: number expected");
}

void TVMExecuter::ExecDim(int32_t slot, int32_t& sp)
{
    TVariable& variable = Heap->GetItem(slot);
    if (variable.Tag != vtUndefined && variable.Tag != vtArray)
        ExecutionFail("DIM: variable is assigned yet");
    if (sp == 0) ThrowStackUnderflow();
    const TVariable& size = Stack.Items[static_cast<size_t>(sp--)];
    if (size.Tag != vtNumber) ExecutionFail("DIM size: numeric parameter expected");
    if (variable.Tag != vtArray) {
        variable.Arr = NewBasicArray();
    } else if (variable.Arr->Owner != slot) {
        // The array is shared with the variable it belongs to: resizing it in
        // place would change that one too.
        IBasicArray copy = NewBasicArray();
        copy->Assign(*variable.Arr);
        variable.Arr = std::move(copy);
    }
    variable.Tag = vtArray;
    variable.Arr->SetSize(TruncSafe(size.Value), slot);
}

void TVMExecuter::ExecTuple(int32_t count, int32_t& sp)
{
    if (count < 0 || count > sp) ThrowStackUnderflow();
    IBasicArray array = NewBasicArray();
    array->Elements.resize(static_cast<size_t>(count));
    TVariable* const first = &Stack.Items[static_cast<size_t>(sp - count + 1)];
    for (int32_t i = 0; i < count; ++i)
        MoveValue(array->Elements[static_cast<size_t>(i)], first[i]);
    sp -= count;
    // The popped entries leave room for the array.
    Stack.Items[static_cast<size_t>(++sp)].SetArray(std::move(array));
}

bool TVMExecuter::ExecArraySet(int32_t slot, int32_t& sp)
{
    if (sp < 2) ThrowStackUnderflow();
    TVariable& value = Stack.Items[static_cast<size_t>(sp--)];
    const TVariable& index = Stack.Items[static_cast<size_t>(sp--)];
    if (index.Tag != vtNumber) ExecutionFail("Numeric index required");
    TVariable& variable = Heap->GetItem(slot);
    if (variable.Tag != vtArray) ExecutionFail("Function or Array not found");
    // Copy on write: only the owner changes the array in place.
    const bool copied = variable.Arr->Owner != slot;
    if (copied) {
        IBasicArray copy = NewBasicArray();
        copy->Assign(*variable.Arr);
        copy->Owner = slot;
        variable.Arr = std::move(copy);
    }
    MoveValue(*variable.Arr->Item(TruncSafe(index.Value) - 1), value);
    return copied;
}

} // namespace ov
