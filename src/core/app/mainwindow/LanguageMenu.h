#pragma once

#include <string>
#include <vector>

namespace ov {

// One item of the Language menu: a language file found in the language
// folder.
struct TLanguageItem
{
    std::string Code;    // two letters ("IT")
    std::string Caption; // the menu caption ("&Italiano", "&Extra" unknown)
    std::string Hint;    // code, " - " and the caption without its "&"
};

// The language files "QLng9_*.ini" (letters in any case) of Folder, in name
// order: the code is the two characters before ".ini". English is the
// menu's own item and is not listed here.
std::vector<TLanguageItem> LanguageMenuItems(const std::string& folder);

// The code a language item's hint stands for: its first two characters.
std::string LanguageCodeOfHint(const std::string& hint);

} // namespace ov
