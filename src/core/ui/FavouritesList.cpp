#include "ui/FavouritesList.h"

#include "platform/TextFileUTF8.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace ov {

void TFavouritesList::Init(const std::string& fileName, int32_t capacity)
{
    List.clear();
    fileName_ = fileName;
    capacity_ = std::max(capacity, 0);
}

bool TFavouritesList::Load(const std::string& defaultEntry)
{
    bool read = false;
    std::error_code error;
    if (std::filesystem::exists(fileName_, error)) {
        if (std::optional<std::vector<std::string>> lines = platform::LoadStringListUTF8(fileName_)) {
            List = std::move(*lines);
            read = true;
        }
    }
    if (List.empty() && !defaultEntry.empty()) {
        List.push_back(defaultEntry);
        return true;
    }
    return read;
}

bool TFavouritesList::Save() const
{
    const std::optional<std::vector<std::string>> stored = platform::LoadStringListUTF8(fileName_);
    if (stored ? *stored == List : List.empty()) return true;
    return platform::SaveStringListUTF8(fileName_, List, true);
}

void TFavouritesList::Add(const std::string& entry)
{
    std::erase_if(List, [&](const std::string& item) { return SameTextIgnoringCase(item, entry); });
    List.insert(List.begin(), entry);
    if (static_cast<int32_t>(List.size()) > capacity_) List.resize(static_cast<size_t>(capacity_));
}

} // namespace ov
