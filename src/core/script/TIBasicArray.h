#pragma once

#include "script/TVariable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The most elements an array may have; DIM asks for more gives an empty array.
inline constexpr int32_t kMaxArrayElements = 1000000;

// A script array: elements indexed from 1 in scripts (from 0 here), shared by
// every value that refers to it through an IBasicArray. Owner is the heap slot
// of the variable that may change it in place; any other holder copies it
// before writing an element (copy on write, see TVMExecuter). Arrays made by
// a tuple belong to no variable (Owner -1).
class TIBasicArray
{
public:
    ~TIBasicArray();
    TIBasicArray(const TIBasicArray&) = delete;
    TIBasicArray& operator=(const TIBasicArray&) = delete;

    size_t Refs = 0;
    std::vector<TVariable> Elements;
    int32_t Owner = -1;

    // Owner := Owner; the length becomes Count, or 0 when Count exceeds
    // kMaxArrayElements; new elements are undefined, existing ones stay. A
    // negative Count raises "Negative array size".
    void SetSize(int32_t count, int32_t owner);
    // The element with the 0-based Index; "Array index out of bounds: (" +
    // (Index + 1) + ")" outside the array.
    TVariable* Item(int32_t index);
    int32_t Count() const { return static_cast<int32_t>(Elements.size()); }
    // "{ " and each element followed by a blank ("%.10g" numbers,
    // True/False, texts as they are, "{}" for an array, "?" for anything
    // else), then "}".
    std::u16string AsText() const;
    // Copies the length and every element of Source.
    void Assign(const TIBasicArray& source);

private:
    // Arrays live only behind counted references (NewBasicArray).
    TIBasicArray();
    friend IBasicArray NewBasicArray();
    friend void CollectBasicArrayCycles();
    // Every live array of this thread is in one list, for the cycle collector.
    TIBasicArray* prevLive_ = nullptr;
    TIBasicArray* nextLive_ = nullptr;
    size_t gcRefs_ = 0;
    bool reachable_ = false;
};

// A new empty array (Owner -1).
IBasicArray NewBasicArray();

// An array can come to hold itself ("a(1) = a"), and counted references never
// free such a cycle. The collector frees every array that only arrays refer
// to: whatever a value (a heap slot, a stack entry, a call's record) holds is
// kept. It runs when a script is compiled and when its facade goes, and
// during a run whenever the live arrays have doubled since the last pass.
void CollectBasicArrayCycles();
void CollectBasicArrayCyclesIfGrown();
// The arrays alive on this thread.
size_t LiveBasicArrays();

} // namespace ov
