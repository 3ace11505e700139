#pragma once

#include "script/TVariable.h"

#include <array>
#include <cstdint>

namespace ov {

// The evaluation stack of the script machine: at most kMaxStackValues values
// in entries 1 to Count (entry Count is the top); entry 0 stays cleared and is
// what Peek returns below the bottom. Entries are fixed, so pushing and popping
// never allocate; a popped entry keeps its value until the next push.
class TVariableStack
{
public:
    static constexpr int32_t kMaxStackValues = 200;

    int32_t Count = 0;
    std::array<TVariable, kMaxStackValues + 1> Items;

    // Count 0 and every entry cleared.
    void Clear();
    bool IsEmpty() const { return Count == 0; }

    // Copies Variable onto the top (CopyValue: its name is never copied);
    // "Stack overflow" when kMaxStackValues values are held.
    void Push(const TVariable& variable) { CopyValue(Grow(), variable); }
    void PushNumber(double x) { Grow().SetNumber(x); }
    void PushBoolean(bool flag) { Grow().SetBoolean(flag); }
    void PushReturnAddress(int32_t index);
    // A PRINT separator holding its token kind (5 comma, 45 semicolon).
    void PushSeparator(int32_t kind);

    // Copies the top into Variable and removes it; "Stack underflow" when empty.
    void PopInto(TVariable& variable);
    // Removes the top and returns it (valid until the next push).
    TVariable* Pop();
    // The entry N below the top (0: the top); entry 0 when N is not below Count.
    TVariable* Peek(int32_t n);
    // For a binary operator: Left (under the top, which stays and receives the
    // result) and Right (the top, removed); "Stack underflow" with fewer than
    // two values.
    void PopOperands(TVariable*& left, TVariable*& right);

private:
    // The entry above the top, now counted.
    TVariable& Grow();
};

// The two stack errors, thrown from the machine's inline paths too.
[[noreturn]] void ThrowStackOverflow();
[[noreturn]] void ThrowStackUnderflow();

} // namespace ov
