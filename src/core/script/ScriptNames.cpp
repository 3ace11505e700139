/*
 * Builds the names of hidden heap slots and of subroutine locals by joining a prefix or a
 * separator with a number or a text. Literal and FOR names come in two forms, one returning its
 * own string and one filling the caller's buffer; both use the same prefix constants, so they give
 * the same name for the same input.
 */
#include "script/ScriptNames.h"

#include <string>

namespace ov {

namespace {

std::u16string_view NumberName(std::u16string_view prefix, int32_t n, std::u16string& buffer)
{
    buffer.assign(prefix);
    // The digits and a possible minus sign are ASCII, so widening each char gives its UTF-16 unit:
    // ".TO." and 3 make ".TO.3".
    for (const char c : std::to_string(n))
        buffer += static_cast<char16_t>(c);
    return buffer;
}

std::u16string NumberName(std::u16string_view prefix, int32_t n)
{
    std::u16string name;
    NumberName(prefix, n, name);
    return name;
}

// Text must not point into buffer, which is overwritten with the prefix before text is read.
std::u16string_view PrefixedName(std::u16string_view prefix, std::u16string_view text, std::u16string& buffer)
{
    buffer.assign(prefix);
    buffer += text;
    return buffer;
}

constexpr std::u16string_view kNumberLiteralPrefix = u".LN. ";
constexpr std::u16string_view kStringLiteralPrefix = u".LS. ";
constexpr std::u16string_view kForLimitPrefix = u".TO.";
constexpr std::u16string_view kForStepPrefix = u".STEP.";

} // namespace

// Folding never changes the length, so differing sizes settle the answer at once.
bool SameTextAscii(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::u16string FunctionResultName(int32_t n)
{
    return NumberName(u".USERFUNCRET.", n);
}

// The spelling is kept, so "1.0" and "1.00" get different names.
std::u16string NumberLiteralName(std::u16string_view text)
{
    return std::u16string(kNumberLiteralPrefix) + std::u16string(text);
}

std::u16string StringLiteralName(std::u16string_view text)
{
    return std::u16string(kStringLiteralPrefix) + std::u16string(text);
}

std::u16string_view NumberLiteralName(std::u16string_view text, std::u16string& buffer)
{
    return PrefixedName(kNumberLiteralPrefix, text, buffer);
}

std::u16string_view StringLiteralName(std::u16string_view text, std::u16string& buffer)
{
    return PrefixedName(kStringLiteralPrefix, text, buffer);
}

std::u16string BooleanLiteralName(bool flag)
{
    return flag ? u".LB. True" : u".LB. False";
}

std::u16string ForLimitName(int32_t n)
{
    return NumberName(kForLimitPrefix, n);
}

std::u16string ForStepName(int32_t n)
{
    return NumberName(kForStepPrefix, n);
}

std::u16string_view ForLimitName(int32_t n, std::u16string& buffer)
{
    return NumberName(kForLimitPrefix, n, buffer);
}

std::u16string_view ForStepName(int32_t n, std::u16string& buffer)
{
    return NumberName(kForStepPrefix, n, buffer);
}

// Variable "x" in subroutine "Show" gives "x@Show"; the case of both is kept.
std::u16string LocalVariableName(std::u16string_view name, std::u16string_view subroutine)
{
    std::u16string local(name);
    local += u'@';
    local += subroutine;
    return local;
}

} // namespace ov
