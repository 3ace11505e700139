#pragma once

#include "script/TVariable.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

class IScriptOutput;
class TAstroDocument;

// The kind of one argument, two bits of TFuncParams::Signature.
enum TArgCode : uint32_t
{
    acUndefined = 0, // tag 1 (an undefined variable)
    acNumber = 1,    // a number or a boolean
    acString = 2,
    acOther = 3, // an array, above all
};

inline TArgCode ArgumentCode(const TVariable& value)
{
    switch (value.Tag) {
    case vtUndefined:
        return acUndefined;
    case vtNumber:
    case vtBoolean:
        return acNumber;
    case vtString:
        return acString;
    default:
        return acOther;
    }
}

// The call record of a built-in function: the machine fills it, the routine
// reads its arguments and leaves its result, a failure text, a wait or a new
// machine state, and whether the run slice may go on.
//
// A routine that does not accept its arguments returns with Result untouched
// (tag 0): the script stops with "Wrong function parameters". One that fails
// otherwise calls Fail with its message. See TBuiltinRow for the checks the
// tables do before a routine is called.
struct TFuncParams
{
    static constexpr int32_t kMaxArgs = 16;

    // A record without arguments.
    TFuncParams() { Args.fill(nullptr); }
    // The record of a call whose Count (at most kMaxArgs) arguments are the
    // values from First on, in source order; Signature gives their kinds.
    TFuncParams(TVariable* first, int32_t count);

    // The arguments in source order; entries at and above ArgCount are empty.
    std::array<TVariable*, kMaxArgs> Args;
    // Result slots 1 and 2 of the heap; Result2 is read by a two-name
    // assignment ("ra, dec = moonradec(jd)").
    TVariable* Result = nullptr;
    TVariable* Result2 = nullptr;
    // The script's output, may be null.
    IScriptOutput* OnOutput = nullptr;
    // The image document found by an image function earlier in this slice.
    TAstroDocument* Document = nullptr;
    // The kinds of the arguments, two bits each (TArgCode): the last argument
    // in bits 0-1, the first in the highest pair; read in base 4 it spells
    // the kinds from left to right (9: a string and a number).
    uint32_t Signature = 0;
    int32_t ArgCount = 0;
    // The milliseconds of a timed wait (NewState 2).
    int32_t WaitMs = 0;
    // The machine's state: running (1) on entry; 0 ends the script, 2 waits
    // WaitMs, 3 to 14 wait for devices and windows.
    uint8_t NewState = 0;
    std::string ErrorText;
    // True lets the machine go on with the current run slice.
    bool KeepRunning = false;

    double Number(int32_t i) const { return Args[static_cast<size_t>(i)]->Value; }
    std::u16string_view Text(int32_t i) const { return Args[static_cast<size_t>(i)]->Str.View(); }
    std::string TextUtf8(int32_t i) const { return Args[static_cast<size_t>(i)]->Str.Utf8(); }

    // Leaves the result unset with Text as the script's error.
    void Fail(std::string text)
    {
        Result->Tag = vtNone;
        ErrorText = std::move(text);
    }

    // --- The image functions (ImageFuncParams.cpp) ---
    // The active image document; without one "No images found" and null.
    TAstroDocument* RequireImage();
    // The document an earlier pixel call of this slice found, else
    // RequireImage, kept in Document for the rest of the slice.
    TAstroDocument* CurrentImage();
    // Pixel arithmetic of Code with at most two numbers: the first argument
    // (0 without any) and the second (else the first); history item with
    // both, boolean true.
    void ImageOperation2(int32_t code);
    // The filter manager's operation Code with parameter i = argument i, the
    // others unset; history item when it completed; "Filter stopped" when it
    // did not; boolean true.
    void ImageFilterArgs(int32_t code);
    // The two-image operation Code with the open image the one string
    // argument names; boolean true.
    void DualImageOperation(int32_t code);
    // One of the statistics of the main plane: 0 maximum, 1 minimum, 2 mean,
    // 3 standard deviation, 4 background.
    void ImageStatisticValue(int32_t index);
};

inline TFuncParams::TFuncParams(TVariable* first, int32_t count) : ArgCount(count)
{
    // Cleared four entries a step: as one fill the compiler makes it a string
    // store, whose start-up costs more than a quick built-in call itself.
    for (size_t i = 0; i < Args.size(); i += 4) {
        Args[i] = nullptr;
        Args[i + 1] = nullptr;
        Args[i + 2] = nullptr;
        Args[i + 3] = nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        Args[static_cast<size_t>(i)] = first + i;
        Signature = (Signature << 2) | static_cast<uint32_t>(ArgumentCode(first[i]));
    }
}

// A built-in routine.
using TNativeFunction = void (*)(TFuncParams& params);

} // namespace ov
