/*
 * Turns a text such as "CTRL+A" into a key stroke and plays it on a sink. SendKeyText parses the
 * whole text before it sends the first key. ParseKeyText strips a modifier, then tries function
 * keys, the name table and single characters, in that order.
 */
#include "atlas/SendKeyText.h"

#include "vcl/KeyCodes.h"
#include "vcl/TextHelpers.h"

#include <array>
#include <string>

namespace ov {

namespace {

struct TNamedKey
{
    std::string_view Name;
    int32_t Key;
};

// Names must be in capitals, because the text is upper-cased before the comparison; aliases such
// as DEL and DELETE share one key.
constexpr std::array<TNamedKey, 25> kNamedKeys = {{
    {"MENU", vcl::VK_LMENU},     {"ALT", vcl::VK_LMENU},    {"RETURN", vcl::VK_RETURN},
    {"ENTER", vcl::VK_RETURN},   {"SPACE", vcl::VK_SPACE},  {"TAB", vcl::VK_TAB},
    {"DOWN", vcl::VK_DOWN},      {"UP", vcl::VK_UP},        {"LEFT", vcl::VK_LEFT},
    {"RIGHT", vcl::VK_RIGHT},    {"+", vcl::VK_ADD},        {"-", vcl::VK_SUBTRACT},
    {"/", vcl::VK_DIVIDE},       {".", vcl::VK_DECIMAL},    {"ESC", vcl::VK_ESCAPE},
    {"HOME", vcl::VK_HOME},      {"END", vcl::VK_END},      {"INS", vcl::VK_INSERT},
    {"BACKSPACE", vcl::VK_BACK}, {"DEL", vcl::VK_DELETE},   {"DELETE", vcl::VK_DELETE},
    {"PGUP", vcl::VK_PRIOR},     {"PAGEUP", vcl::VK_PRIOR}, {"PGDOWN", vcl::VK_NEXT},
    {"PAGEDOWN", vcl::VK_NEXT},
}};

// F1 to F12 from the one or two characters after the "F"; 1 when they are
// no number.
int32_t FunctionKey(std::string_view digits)
{
    int32_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return vcl::VK_F1;
        n = n * 10 + (c - '0');
    }
    if (n < 1) n = 1;
    if (n > 12) n = 12;
    return vcl::VK_F1 + n - 1;
}

} // namespace

bool ParseKeyText(std::string_view text, TKeyStroke& stroke)
{
    std::string key = UpperCaseAscii(TrimText(text));
    if (key.empty()) return false;
    TKeyStroke result;
    if (key.starts_with("CTRL+") || key.starts_with("CONTROL+"))
        result.Modifier = vcl::VK_CONTROL;
    else if (key.starts_with("ALT+"))
        result.Modifier = vcl::VK_LMENU;
    // Cuts through the first plus only, so "CTRL++" leaves "+", the numeric pad's key. "CTRL+"
    // alone leaves nothing and fails below.
    if (result.Modifier != 0) key.erase(0, key.find('+') + 1);

    // A digit from 1 to 9 must follow, so a plain "F" goes on to the single-character case.
    if (key.size() >= 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
        result.Key = FunctionKey(std::string_view(key).substr(1, 2));
    } else {
        for (const TNamedKey& named : kNamedKeys)
            if (named.Name == key) result.Key = named.Key;
        // The virtual-key numbers of digits and capital letters equal their ASCII codes, so "a",
        // upper-cased by now, gives 65.
        if (result.Key == 0 && key.size() == 1 && key[0] >= '0' && key[0] <= 'Z') result.Key = key[0];
    }
    if (result.Key == 0) return false;
    // Assigned only on success; a failed parse leaves the caller's stroke as it was.
    stroke = result;
    return true;
}

bool SendKeyText(std::string_view text, IKeySink& sink)
{
    TKeyStroke stroke;
    if (!ParseKeyText(text, stroke)) return false;
    if (stroke.Modifier != 0) sink.KeyDown(stroke.Modifier);
    sink.KeyDown(stroke.Key);
    sink.KeyUp(stroke.Key);
    if (stroke.Modifier != 0) sink.KeyUp(stroke.Modifier);
    return true;
}

} // namespace ov
