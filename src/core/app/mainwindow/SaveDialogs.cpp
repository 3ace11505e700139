/*
 * Supplies the filter lists of the two save dialogs and turns the dialog's answer into a file
 * name, a sample depth and a compression choice. Two tables drive it, picked by the data flag. The
 * dialog's filter index counts from 1 and is the position in the chosen table, so the tables and
 * the index numbers in the last two functions must change together.
 */
#include "app/mainwindow/SaveDialogs.h"

#include "base/FileNameHelpers.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace ov {

namespace {

// A type lists every extension its files are found under (the folder's
// existing .fits or .tiff files show too) and writes the first.
struct TSaveFilter
{
    std::string_view Description;
    // Separated by semicolons, each a star followed by the extension; SaveDialogFileName relies on
    // this form when it cuts the star off.
    std::string_view Patterns;
    // Empty means the type imposes no extension, and the name is then left as the user gave it.
    std::string_view Extension;
};

constexpr std::array<TSaveFilter, 8> kDataFilters = {{
    {"FITS, *.fit (32/16/8 bit)", "*.fit;*.fts;*.fits", ".fit"},
    {"FITS Compressed", "*.fit;*.fits;*.fz", ".fit"},
    {"FITS Not compressed", "*.fit;*.fts;*.fits", ".fit"},
    {"PNG-FITS, *.png (16/8 bit, Adu)", "*.png", ".png"},
    {"TIFF, *.tif (16/8 bit, Adu)", "*.tif;*.tiff", ".tif"},
    {"ASCII, *.txt (32 bit)", "*.txt", ".txt"},
    {"RAW, *.raw (32 bit)", "*.raw", ".raw"},
    {"All files, *.*", "*.*", ""},
}};

constexpr std::array<TSaveFilter, 7> kViewFilters = {{
    {"JPEG, *.jpg (8 bit)", "*.jpg;*.jpeg", ".jpg"},
    {"PNG, *.png (8 bit)", "*.png", ".png"},
    {"PNG, *.png (16 bit)", "*.png", ".png"},
    {"TIFF, *.tif (8 bit)", "*.tif;*.tiff", ".tif"},
    {"TIFF, *.tif (16 bit)", "*.tif;*.tiff", ".tif"},
    {"BMP, *.bmp (8 bit)", "*.bmp", ".bmp"},
    {"All files, *.*", "*.*", ""},
}};

std::span<const TSaveFilter> FiltersOf(bool data)
{
    if (data) return kDataFilters;
    return kViewFilters;
}

} // namespace

std::string SaveDialogFilter(bool data)
{
    std::string filter;
    for (const TSaveFilter& f : FiltersOf(data)) {
        if (!filter.empty()) filter += '|';
        filter += f.Description;
        filter += '|';
        filter += f.Patterns;
    }
    return filter;
}

std::string SaveDialogExtension(bool data, int32_t filterIndex)
{
    const std::span<const TSaveFilter> filters = FiltersOf(data);
    // An index outside 1 to the table's size gives an empty extension, and the callers return on
    // that before they index the table themselves.
    if (filterIndex < 1 || filterIndex > static_cast<int32_t>(filters.size())) return {};
    return std::string(filters[static_cast<size_t>(filterIndex - 1)].Extension);
}

std::string SaveDialogFileName(bool data, int32_t filterIndex, const std::string& chosen)
{
    const std::string extension = SaveDialogExtension(data, filterIndex);
    if (extension.empty()) return chosen;
    const std::string chosenExtension = LowerCaseFileExt(chosen);
    std::string_view patterns = FiltersOf(data)[static_cast<size_t>(filterIndex - 1)].Patterns;
    // Walks through the list one pattern at a time. For "*.fit;*.fts;*.fits" the first end is 5,
    // so ".fit" is compared and six characters are dropped. The last pattern has no semicolon, and
    // the two min calls keep its end and the removal within the text.
    while (!chosenExtension.empty() && !patterns.empty()) {
        const size_t end = std::min(patterns.find(';'), patterns.size());
        if (patterns.substr(1, end - 1) == chosenExtension) return chosen;
        patterns.remove_prefix(std::min(end + 1, patterns.size()));
    }
    // The extension is not one the type lists, so "m31.jpg" saved as FITS becomes "m31.fit".
    return ChangeFileExt(chosen, extension);
}

std::string SaveDialogTypeChangeName(bool data, int32_t filterIndex, const std::string& typedName)
{
    const std::string extension = SaveDialogExtension(data, filterIndex);
    if (extension.empty()) return {};
    // Without a slash the search returns npos, and adding 1 wraps it to 0, so the whole name is
    // kept.
    std::string name = typedName.substr(typedName.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    // A dot in first place does not start an extension: ".m31" becomes ".m31.fit" instead of
    // losing its whole name.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name + extension;
}

bool SaveDialogIs16BitView(bool data, int32_t filterIndex)
{
    return !data && (filterIndex == 3 || filterIndex == 5);
}

bool SaveDialogCompression(bool data, int32_t filterIndex, bool option)
{
    // Filters 2 and 3 override the user's option, and only in the data dialog; the same numbers
    // mean PNG types in the view dialog.
    if (data && filterIndex == 2) return true;
    if (data && filterIndex == 3) return false;
    return option;
}

} // namespace ov
