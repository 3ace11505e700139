/*
 * Turns a formula's error word into a message box; an unknown word shows none but still returns
 * true, unlike "Stop".
 */
#include "tools/FormulaErrorBox.h"

#include "ui/Translate.h"
#include "vcl/MessageBoxes.h"

namespace ov {

bool ShowFormulaError(const std::string& error)
{
    if (error.empty()) return false;
    if (error == "Syntax")
        vcl::ShowErrorBox(Translate("Formula"), Translate("Syntax error"));
    else if (error == "Math")
        vcl::ShowErrorBox(Translate("Formula"), Translate("Math error"));
    return error != "Stop";
}

} // namespace ov
