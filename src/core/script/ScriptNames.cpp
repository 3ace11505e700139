#include "script/ScriptNames.h"

#include <string>

namespace ov {

namespace {

std::u16string NumberName(std::u16string_view prefix, int32_t n)
{
    std::u16string name(prefix);
    for (const char c : std::to_string(n))
        name += static_cast<char16_t>(c);
    return name;
}

} // namespace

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

std::u16string NumberLiteralName(std::u16string_view text)
{
    return std::u16string(u".LN. ") + std::u16string(text);
}

std::u16string StringLiteralName(std::u16string_view text)
{
    return std::u16string(u".LS. ") + std::u16string(text);
}

std::u16string BooleanLiteralName(bool flag)
{
    return flag ? u".LB. True" : u".LB. False";
}

std::u16string ForLimitName(int32_t n)
{
    return NumberName(u".TO.", n);
}

std::u16string ForStepName(int32_t n)
{
    return NumberName(u".STEP.", n);
}

std::u16string LocalVariableName(std::u16string_view name, std::u16string_view subroutine)
{
    std::u16string local(name);
    local += u'@';
    local += subroutine;
    return local;
}

} // namespace ov
