#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// Names in scripts (variables, labels, subroutines, built-ins) match ignoring
// the case of the ASCII letters A-Z only.
inline char16_t AsciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}
bool SameTextAscii(std::u16string_view a, std::u16string_view b);

// The names of hidden heap slots. No script can write them: a name in a
// script begins with a letter or "_".
inline constexpr std::u16string_view kNullSlotName = u".LE. NULL";
inline constexpr std::u16string_view kDeletedName = u".DELETED.";

// ".USERFUNCRET." + N: result slot N (1 or 2) of a function or built-in.
std::u16string FunctionResultName(int32_t n);
// ".LN. " + the literal's text.
std::u16string NumberLiteralName(std::u16string_view text);
// ".LS. " + the literal's text.
std::u16string StringLiteralName(std::u16string_view text);
// ".LB. True" or ".LB. False".
std::u16string BooleanLiteralName(bool flag);
// ".TO." + N and ".STEP." + N: limit and step of the N-th FOR statement.
std::u16string ForLimitName(int32_t n);
std::u16string ForStepName(int32_t n);
// The same four names written into Buffer, which keeps its room from call to
// call: the compiler asks for them at every literal and FOR. The view is
// Buffer's, good until its next use.
std::u16string_view NumberLiteralName(std::u16string_view text, std::u16string& buffer);
std::u16string_view StringLiteralName(std::u16string_view text, std::u16string& buffer);
std::u16string_view ForLimitName(int32_t n, std::u16string& buffer);
std::u16string_view ForStepName(int32_t n, std::u16string& buffer);
// Name + "@" + Subroutine: a variable local to that subroutine.
std::u16string LocalVariableName(std::u16string_view name, std::u16string_view subroutine);

} // namespace ov
