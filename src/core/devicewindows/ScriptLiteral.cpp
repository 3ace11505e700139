#include "devicewindows/ScriptLiteral.h"

namespace ov {

namespace {

bool EndsScriptLiteral(char c)
{
    return c == '"' || c == '\r' || c == '\n' || c == '\0';
}

} // namespace

std::string ScriptStringExpression(std::string_view text)
{
    std::string expression;
    auto join = [&expression](std::string_view part) {
        if (!expression.empty()) expression += " + ";
        expression += part;
    };
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !EndsScriptLiteral(text[i])) continue;
        // A literal for the plain run before the character; none for an
        // empty run between two of them, but the text "" for an empty text.
        if (i > start || (i == text.size() && expression.empty()))
            join("\"" + std::string(text.substr(start, i - start)) + "\"");
        if (i < text.size()) join("Chr(" + std::to_string(static_cast<unsigned char>(text[i])) + ")");
        start = i + 1;
    }
    return expression;
}

} // namespace ov
