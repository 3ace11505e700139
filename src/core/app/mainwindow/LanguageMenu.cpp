/*
 * Builds the Language menu from the files in a folder. LanguageMenuItems collects the matching
 * names, sorts them and derives code, caption and hint from each; LanguageCodeOfHint later
 * recovers the code from the hint, so the hint must begin with it.
 */
#include "app/mainwindow/LanguageMenu.h"

#include "base/options/TOVOptions.h"
#include "platform/FolderListing.h"
#include "vcl/TextHelpers.h"

#include <algorithm>

namespace ov {

namespace {

constexpr std::string_view kLanguageFilePrefix = "qlng9_";
constexpr std::string_view kLanguageFileExt = ".ini";

bool IsLanguageFileName(std::string_view name)
{
    const std::string lower = LowerCaseAscii(name);
    // The length leaves room for exactly two characters between prefix and extension: 6 + 2 + 4 =
    // 12, as in "QLng9_IT.ini".
    return lower.size() == kLanguageFilePrefix.size() + 2 + kLanguageFileExt.size() &&
           lower.starts_with(kLanguageFilePrefix) && lower.ends_with(kLanguageFileExt);
}

} // namespace

std::vector<TLanguageItem> LanguageMenuItems(const std::string& folder)
{
    std::vector<std::string> names;
    platform::VisitFolderEntries(folder, false, [&names](std::string_view name, uint8_t attributes) {
        if ((attributes & platform::faDirectory) == 0 && IsLanguageFileName(name)) names.emplace_back(name);
    });
    std::sort(names.begin(), names.end());
    std::vector<TLanguageItem> items;
    for (const std::string& name : names) {
        TLanguageItem item;
        // Six from the end of a 12-character name is position 6, so "QLng9_IT.ini" gives "IT" in
        // the file's own letter case.
        item.Code = name.substr(name.size() - 6, 2);
        item.Caption = TOVOptions::LanguageCaption(item.Code);
        // Drops the leading "&", so "&Italiano" gives "IT - Italiano"; the min keeps substr in
        // range for an empty caption.
        item.Hint = item.Code + " - " + item.Caption.substr(std::min<size_t>(1, item.Caption.size()));
        items.push_back(std::move(item));
    }
    return items;
}

std::string LanguageCodeOfHint(const std::string& hint)
{
    return hint.substr(0, 2);
}

} // namespace ov
