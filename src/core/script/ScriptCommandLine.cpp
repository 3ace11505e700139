/*
 * Walks the line once, tracking whether it is inside quotes and whether an argument has begun, and
 * emits each argument at an unquoted blank or at the end.
 */
#include "script/ScriptCommandLine.h"

namespace ov {

std::vector<std::string> SplitScriptCommandLine(std::string_view line)
{
    std::vector<std::string> argv;
    std::string current;
    bool inArgument = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                current += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
            // Set by quotes as well, so a bare "" yields an empty argument instead of vanishing.
            inArgument = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inArgument) argv.push_back(std::move(current));
            // A moved-from string has no specified content, so it is cleared before reuse.
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) argv.push_back(std::move(current));
    return argv;
}

} // namespace ov
