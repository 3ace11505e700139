/*
 * Resets script values and turns the scalar ones into UTF-16 text, appending to the caller's
 * string so that a longer text can be built piece by piece.
 */
#include "script/TVariable.h"

#include "script/TIBasicArray.h"

namespace ov {

void ClearVariable(TVariable& variable)
{
    variable.Value = 0.0;
    variable.Routine = nullptr;
    variable.Str = TScriptText();
    variable.Arr.reset();
    variable.Tag = vtNone;
}

void AppendAscii(std::u16string& out, std::string_view text)
{
    // Without the step through unsigned char, a negative char would be sign-extended, 0xE9
    // becoming 0xFFE9.
    for (const char c : text)
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
}

bool AppendScalarText(std::u16string& out, const TVariable& value)
{
    switch (value.Tag) {
    case vtNumber:
        AppendAscii(out, ScriptNumberText(value.Value));
        return true;
    case vtBoolean:
        out += value.IsTrue() ? u"True" : u"False";
        return true;
    case vtString:
        out += value.Str.View();
        return true;
    default:
        return false;
    }
}

} // namespace ov
