/*
 * Maps port numbers to device paths. ListSerialDevices scans /dev and yields an ordered list,
 * which the caller hands to ComPortPath; that function consults the ini file first and uses the
 * list as a fallback. The ini file is read again on each lookup, so edits take effect without a
 * restart.
 */
#include "platform/SerialPortNames.h"

#include "platform/TextFileUTF8.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace ov::platform {

namespace {

// The number comes first in each pair, so sorting the pairs orders devices numerically: ttyUSB2
// before ttyUSB10, which a sort by name would reverse.
struct TSerialFamily
{
    const char* Prefix;
    std::vector<std::pair<int32_t, std::string>> Found;
};

// The number after Prefix in Name, -1 when Name is not Prefix and digits.
int32_t DeviceNumber(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    int32_t number = -1;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    const auto [end, ec] = std::from_chars(first, last, number);
    // All the rest must be digits: with prefix "ttyS", "ttyS4" gives 4, while "ttyS" and "ttyS4x"
    // give -1.
    return ec == std::errc() && end == last ? number : -1;
}

} // namespace

std::string SerialPortFromIni(const std::string& configDir, int32_t number)
{
    const auto lines = LoadStringListUTF8((std::filesystem::path(configDir) / "SerialPorts.ini").string());
    if (!lines) return {};
    const std::string key = "COM" + std::to_string(number);
    for (const std::string& line : *lines) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos ||
            !SameTextIgnoringCase(TrimText(std::string_view(line).substr(0, eq)), key))
            continue;
        const std::string path(TrimText(std::string_view(line).substr(eq + 1)));
        // The first line with the key decides; a relative path there gives an empty result and
        // later lines are not tried.
        return path.starts_with('/') ? path : std::string();
    }
    return {};
}

std::vector<std::string> ListSerialDevices()
{
    TSerialFamily families[] = {{"ttyUSB", {}}, {"ttyACM", {}}, {"ttyS", {}}};
    std::error_code ec;
    // The error code keeps a failure to open /dev from throwing; the list is then empty.
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string name = entry.path().filename().string();
        for (TSerialFamily& family : families) {
            const int32_t n = DeviceNumber(name, family.Prefix);
            if (n >= 0) family.Found.emplace_back(n, entry.path().string());
        }
    }
    std::vector<std::string> devices;
    for (TSerialFamily& family : families) {
        std::sort(family.Found.begin(), family.Found.end());
        for (auto& found : family.Found)
            devices.push_back(std::move(found.second));
    }
    return devices;
}

std::string ComPortPath(int32_t number, const std::string& configDir, const std::vector<std::string>& devices)
{
    if (number < 1 || number > 32) return {};
    std::string path = SerialPortFromIni(configDir, number);
    // Ports count from 1 and the list from 0: port 3 takes devices[2], and only if at least three
    // devices were found.
    if (path.empty() && static_cast<size_t>(number) <= devices.size())
        path = devices[static_cast<size_t>(number - 1)];
    return path;
}

} // namespace ov::platform
