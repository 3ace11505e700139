#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov::platform {

// The user's registry key as a text file of sections "[Name]" with lines
// "Key=value": the values the program would keep under its registry key. As
// in the registry, section and key names compare without regard to case and
// integers are stored as their decimal text. The file is read when the
// object is made; writes change the object until UpdateFile writes it whole
// (through a temporary file, so a failed write keeps the old one).
class TRegIniFile
{
public:
    explicit TRegIniFile(std::string fileName);

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // The value as a decimal integer; Default when it is missing or not one.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);

    // Writes the file when something changed; false when that failed.
    bool UpdateFile();
    const std::string& FileName() const { return fileName_; }

private:
    // The line of Key in Section (-1: none) and the section's last line.
    int32_t FindKey(std::string_view section, std::string_view key, int32_t& sectionEnd) const;

    std::string fileName_;
    std::vector<std::string> lines_;
    bool modified_ = false;
};

// The file that stands in for the program's registry key, in the
// configuration folder.
constexpr std::string_view RegistryFileName = "OrveticaRegistry.ini";

} // namespace ov::platform
