/*
 * Keeps the values in a fixed array whose entry 0 is never counted, so Count is both the number of
 * values and the index of the top. Pushes go through Grow, which tests the limit before raising
 * Count, and the pops test for enough values before lowering it. Peek throws nothing and falls
 * back to entry 0.
 */
#include "script/TVariableStack.h"

#include "vcl/EOrvetica.h"

namespace ov {

void ThrowStackOverflow()
{
    throw EOrvetica("Stack overflow");
}

void ThrowStackUnderflow()
{
    throw EOrvetica("Stack underflow");
}

void TVariableStack::Clear()
{
    for (TVariable& entry : Items)
        ClearVariable(entry);
    Count = 0;
}

TVariable& TVariableStack::Grow()
{
    if (Count >= kMaxStackValues) ThrowStackOverflow();
    return Items[static_cast<size_t>(++Count)];
}

void TVariableStack::PushReturnAddress(int32_t index)
{
    TVariable& entry = Grow();
    entry.Tag = vtReturnAddress;
    entry.Value = index;
}

void TVariableStack::PushSeparator(int32_t kind)
{
    TVariable& entry = Grow();
    entry.Tag = vtSeparator;
    entry.Value = kind;
}

void TVariableStack::PopInto(TVariable& variable)
{
    CopyValue(variable, *Pop());
}

TVariable* TVariableStack::Pop()
{
    if (Count == 0) ThrowStackUnderflow();
    return &Items[static_cast<size_t>(Count--)];
}

TVariable* TVariableStack::Peek(int32_t n)
{
    if (n < 0 || n >= Count) return &Items[0];
    return &Items[static_cast<size_t>(Count - n)];
}

void TVariableStack::PopOperands(TVariable*& left, TVariable*& right)
{
    if (Count < 2) ThrowStackUnderflow();
    // With Count 5, right is entry 5 and left is entry 4, which stays counted as the new top.
    right = &Items[static_cast<size_t>(Count--)];
    left = &Items[static_cast<size_t>(Count)];
}

} // namespace ov
