#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

namespace platform {
class TRegIniFile;
}

// The section of the registry file that holds the record.
constexpr std::string_view RegyDataSection = "Misc";

// The main window's bounds and the language, kept in the registry file
// (section "Misc"). WindowW = WindowH = 9 means the window was maximised;
// any other size of 9 or less means no bounds were saved.
struct TRegyData
{
    int32_t WindowX = 0;
    int32_t WindowY = 0;
    int32_t WindowW = 0;
    int32_t WindowH = 0;
    std::string Language = "EN";

    // The whole record; absent values take the defaults above.
    void Load(const platform::TRegIniFile& registry);
    // The whole record, then "LastPath" (never read back), in this order.
    void Save(platform::TRegIniFile& registry, std::string_view lastPath) const;

    // The same on the program's registry file in the configuration folder;
    // Save writes the file at once, and a failed write is ignored.
    void Load();
    void Save(std::string_view lastPath) const;

    bool Maximized() const { return WindowW == 9 && WindowH == 9; }
    bool HasBounds() const { return WindowW > 9 && WindowH > 9; }
};

// The program's registry file: RegistryFileName in the configuration folder.
std::string RegistryFilePath();

} // namespace ov
