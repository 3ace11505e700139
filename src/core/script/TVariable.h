#pragma once

#include "script/ScriptRef.h"
#include "script/ScriptText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The type tag of a script value. 6 is not used.
enum TVarTag : uint8_t
{
    vtNone = 0,          // cleared, or a result slot not yet written
    vtUndefined = 1,     // a variable never assigned; a function's "no value"
    vtNumber = 2,        // Value
    vtReturnAddress = 3, // Value = instruction index (stack only)
    vtBoolean = 4,       // Value = 1.0 or 0.0; any other non-zero value counts as true
    vtString = 5,        // Str
    vtArray = 7,         // Arr
    vtFunction = 8,      // Routine (a built-in function)
    vtSubroutine = 9,    // Value = number of parameters
    vtSeparator = 10,    // Value = token kind of a PRINT separator (stack only)
};

class TIBasicArray;
void ScriptAddRef(TIBasicArray* array);
void ScriptRelease(TIBasicArray* array);
// The counted reference through which every value holds its array.
using IBasicArray = TScriptRef<TIBasicArray>;

struct TBuiltinFunction;

// A script value: a heap slot, a stack entry, an array element or a built-in
// argument. Only the field the tag names is meaningful; copies made by the
// machine (CopyValue) leave the others as they were, so a field of another
// kind may still hold an old text or array.
//
// The name of a heap slot is kept by the heap beside the slot
// (TVariableHeap::Name), since stack entries and array elements never have
// one.
struct TVariable
{
    double Value = 0.0;
    const TBuiltinFunction* Routine = nullptr;
    IBasicArray Arr;
    TScriptText Str;
    TVarTag Tag = vtNone;

    // The results a built-in routine sets.
    void SetNumber(double x)
    {
        Tag = vtNumber;
        Value = x;
    }
    void SetBoolean(bool flag)
    {
        Tag = vtBoolean;
        Value = flag ? 1.0 : 0.0;
    }
    void SetText(TScriptText text)
    {
        Tag = vtString;
        Str = std::move(text);
    }
    void SetText(std::u16string_view units) { SetText(TScriptText(units)); }
    void SetTextUtf8(std::string_view text) { SetText(TScriptText::FromUtf8(text)); }
    void SetArray(IBasicArray array)
    {
        Tag = vtArray;
        Arr = std::move(array);
    }
    // A function that gives no value.
    void SetNoValue() { Tag = vtUndefined; }

    bool IsNumeric() const { return Tag == vtNumber || Tag == vtBoolean; }
    // The value read as a boolean: anything but 0.0 is true, NaN included.
    bool IsTrue() const { return Value != 0.0; }
};

// Copies a value the way the stack does: Tag, Value and Routine, the text
// only for a string and the array only for an array.
inline void CopyValue(TVariable& target, const TVariable& source)
{
    target.Tag = source.Tag;
    target.Value = source.Value;
    target.Routine = source.Routine;
    if (source.Tag == vtString)
        target.Str = source.Str;
    else if (source.Tag == vtArray)
        target.Arr = source.Arr;
}

// Value 0, no routine, text and array released, tag 0.
void ClearVariable(TVariable& variable);

// Appends the text of a number, boolean or string as PRINT and array texts
// show it ("%.10g", "True"/"False", the text itself); false for other tags.
bool AppendScalarText(std::u16string& out, const TVariable& value);

// Appends an ASCII text (a number's digits) to a UTF-16 text.
void AppendAscii(std::u16string& out, std::string_view text);

} // namespace ov
