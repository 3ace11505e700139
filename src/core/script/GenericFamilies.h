#pragma once

#include "script/BuiltinRegistry.h"

#include <string_view>

namespace ov {

// The families of the generic built-in functions, one file each, found first
// by ResolveBasicFunction.
extern const TBuiltinFamily kGenericStringFunctions;
extern const TBuiltinFamily kGenericMathFunctions;
extern const TBuiltinFamily kGenericFileFunctions;
extern const TBuiltinFamily kGenericDialogFunctions;
extern const TBuiltinFamily kGenericTimeFunctions;
extern const TBuiltinFamily kGenericSystemFunctions;

// The number at the start of Text as "val" reads it: blanks skipped, an
// optional sign, digits with an optional "." and digits, an optional
// exponent; reading stops at the first character that does not fit (12abc
// gives 12); 0 when there is none.
double ScriptLeadingNumber(std::u16string_view text);

} // namespace ov
