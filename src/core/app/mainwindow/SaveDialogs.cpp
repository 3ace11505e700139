#include "app/mainwindow/SaveDialogs.h"

#include <array>
#include <span>
#include <string_view>

namespace ov {

namespace {

struct TSaveFilter
{
    std::string_view Description;
    std::string_view Extension;
};

constexpr std::array<TSaveFilter, 8> kDataFilters = {{
    {"FITS, *.fit (32/16/8 bit)", ".fit"},
    {"FITS Compressed", ".fit"},
    {"FITS Not compressed", ".fit"},
    {"PNG-FITS, *.png (16/8 bit, Adu)", ".png"},
    {"TIFF, *.tif (16/8 bit, Adu)", ".tif"},
    {"ASCII, *.txt (32 bit)", ".txt"},
    {"RAW, *.raw (32 bit)", ".raw"},
    {"All files, *.*", ""},
}};

constexpr std::array<TSaveFilter, 7> kViewFilters = {{
    {"JPEG, *.jpg (8 bit)", ".jpg"},
    {"PNG, *.png (8 bit)", ".png"},
    {"PNG, *.png (16 bit)", ".png"},
    {"TIFF, *.tif (8 bit)", ".tif"},
    {"TIFF, *.tif (16 bit)", ".tif"},
    {"BMP, *.bmp (8 bit)", ".bmp"},
    {"All files, *.*", ""},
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
        filter += f.Extension.empty() ? std::string("*.*") : "*" + std::string(f.Extension);
    }
    return filter;
}

std::string SaveDialogExtension(bool data, int32_t filterIndex)
{
    const std::span<const TSaveFilter> filters = FiltersOf(data);
    if (filterIndex < 1 || filterIndex > static_cast<int32_t>(filters.size())) return {};
    return std::string(filters[static_cast<size_t>(filterIndex - 1)].Extension);
}

std::string SaveDialogTypeChangeName(bool data, int32_t filterIndex, const std::string& typedName)
{
    const std::string extension = SaveDialogExtension(data, filterIndex);
    if (extension.empty()) return {};
    std::string name = typedName.substr(typedName.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name + extension;
}

bool SaveDialogIs16BitView(bool data, int32_t filterIndex)
{
    return !data && (filterIndex == 3 || filterIndex == 5);
}

bool SaveDialogCompression(bool data, int32_t filterIndex, bool option)
{
    if (data && filterIndex == 2) return true;
    if (data && filterIndex == 3) return false;
    return option;
}

} // namespace ov
