#pragma once

#include "script/TVariable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

class TBasicTokenizer;

// Finds the built-in function of a script name (see ResolveBasicFunction).
using TFunctionResolver = const TBuiltinFunction* (*)(std::u16string_view name);

// Every named value of a compiled script, addressed by index: variables,
// literals, the built-in functions and subroutines the script names, the FOR
// temporaries and the two result slots. Slot 0 is the null slot handed out
// for bad indexes, slots 1 and 2 are the results of the last function call.
class TVariableHeap
{
public:
    static constexpr int32_t kMaxSlots = 1000000;
    static constexpr int32_t kResultSlot1 = 1;
    static constexpr int32_t kResultSlot2 = 2;

    TVariableHeap() { Reset(); }

    // Slots in use.
    int32_t Count = 0;
    // The slots; room beyond Count is kept for growth.
    std::vector<TVariable> Items;

    // Three slots: ".LE. NULL" and the two undefined result slots.
    void Reset();

    // The slot, or slot 0 for an index not in 1 to Count - 1.
    TVariable& GetItem(int32_t index);
    // The slot's name (a local shows as name@subroutine).
    const std::u16string& Name(int32_t index) const;

    // The first slot named exactly Name; else the last one whose name equals
    // it ignoring letter case; else 0.
    int32_t IndexOf(std::u16string_view name) const;
    bool Exists(std::u16string_view name) const;     // exactly
    bool ExistsText(std::u16string_view name) const; // ignoring letter case

    // New slots; nothing happens when the name is there in any letter case
    // (AddString: exactly, so literals differing in case are distinct).
    void AddNumber(std::u16string_view name, double value);
    void AddBoolean(std::u16string_view name, bool flag);
    void AddVariable(std::u16string_view name);
    void AddString(std::u16string_view name, std::u16string_view text);
    // Always appends a subroutine slot (Value = ParameterCount); a slot found
    // by IndexOf(Name) before is renamed ".DELETED." so that the name leads
    // to the subroutine only.
    void AddSubroutine(std::u16string_view name, int32_t parameterCount);

    static bool IsResultSlot(int32_t index) { return index == kResultSlot1 || index == kResultSlot2; }
    // Tags of slots 1 and 2 set to 0 (none).
    void ClearResults()
    {
        Items[kResultSlot1].Tag = vtNone;
        Items[kResultSlot2].Tag = vtNone;
    }
    TVariable* ResultSlot1() { return &Items[kResultSlot1]; }
    TVariable* ResultSlot2() { return &Items[kResultSlot2]; }

    // The variable pre-pass of the compiler over the whole text.
    void CollectVariables(TBasicTokenizer& tokenizer);
    // Every slot still undefined is offered to Resolver by its name; a name
    // that resolves makes the slot that built-in function.
    void ResolveFunctions(TFunctionResolver resolver);

private:
    // Makes room for one more slot; "Too many variables" at kMaxSlots.
    void Grow();
    // Appends a slot named Name and returns it.
    TVariable& Append(std::u16string_view name, TVarTag tag);
    // The same for a name no slot has in any letter case; null (and no new
    // slot) when one has it.
    TVariable* AppendNewName(std::u16string_view name, TVarTag tag);
    void Rename(int32_t index, std::u16string_view name);
    // Adds the slot to, or takes it from, the chain of its name.
    void Link(int32_t index);
    void Unlink(int32_t index);

    // The slots of one name ignoring letter case, in slot order, linked
    // through nextSameName_. The chains lie in an open-addressed table
    // (linear probing, at most half full) that keeps no key: a name is
    // hashed ignoring letter case and compared with its chain's first slot.
    struct TNameChain
    {
        uint32_t Hash = 0;
        int32_t First = -1; // -1: an empty entry
        int32_t Last = -1;
    };
    static uint32_t HashName(std::u16string_view name);
    // The entry of Name's chain, or the empty entry where it would go.
    size_t FindChain(std::u16string_view name, uint32_t hash) const;
    void EraseChain(size_t entry);
    void GrowChains();

    std::vector<std::u16string> names_;
    std::vector<TNameChain> chains_; // a power of two entries
    size_t chainCount_ = 0;
    std::vector<int32_t> nextSameName_; // per slot; -1 ends a chain
};

// The text of a variable for a query from outside (the remote link): a number
// with six decimals ("0.000000"), True/False, a string's text, an array's
// AsText; other tags an empty text. Found is false (and the text empty) when
// no slot has the name.
std::string VariableValueText(const TVariableHeap& heap, std::string_view name, bool& found);

} // namespace ov
