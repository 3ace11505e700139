#include "ui/OptionsTexts.h"

#include "vcl/Format.h"

namespace ov {

std::string FormatSignedFloat(double value, int32_t decimals)
{
    std::string text = vcl::Format("%*.*f", {decimals + 2, decimals, value});
    // The sign goes right before the number, after any padding, so that the
    // text still reads back as a number.
    if (value > 0) text.insert(text.find_first_not_of(' '), 1, '+');
    return text;
}

std::string NormalizeExtensionText(std::string_view text)
{
    if (text.size() < 2) return "*.*";
    if (text[0] == '*' || text[1] == '.') return std::string(text);
    // A leading dot needs only the star: "*..raw" would match no file.
    if (text[0] == '.') return "*" + std::string(text);
    return "*." + std::string(text);
}

} // namespace ov
