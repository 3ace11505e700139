/*
 * Translates between plug-in files in a folder and the names shown for them. Both listings use one
 * helper that cuts prefix and extension off each file name, upper-cases the stem and looks it up
 * in a table; the reverse lookup and the file name builder lead back to a file. The hosted listing
 * only appends, while the plain one clears its list, so the plain one has to run first.
 */
#include "devices/CameraPluginNames.h"

#include "platform/FolderListing.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ov {

namespace {

// Lookups compare exactly, so stems must be in upper case. "CANON" stands in both columns with
// different meanings: translating "CANON_NATIVE" twice would end at "CANON OLD", so convert a name
// only once.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kDisplayNames = {{
    {"SXVH", "SX COMMON"},
    {"SXTRIUS", "SX T18/46/56"},
    {"LODESTAR", "SX LODESTAR"},
    {"CANON_NATIVE", "CANON"},
    {"CANON", "CANON OLD"},
}};

// The display names of the plug-ins of Folder whose names begin with Prefix,
// in name order.
std::vector<std::string> PluginDisplayNames(const std::string& folder, std::string_view prefix)
{
    std::vector<std::string> files;
    platform::ListFolderFiles(folder, std::string(prefix) + "*" + std::string(CameraPluginExtension), files,
                              true);
    // Sorted by file name before translation, so "SX COMMON" takes the place of its stem sxvh.
    std::sort(files.begin(), files.end());
    std::vector<std::string> names;
    for (const std::string& file : files) {
        if (file.find("_Guide") != std::string::npos) continue;
        // Keeps the unsigned length below from wrapping around.
        if (file.size() < prefix.size() + CameraPluginExtension.size()) continue;
        const std::string_view stem = std::string_view(file).substr(
            prefix.size(), file.size() - prefix.size() - CameraPluginExtension.size());
        names.push_back(CameraPluginToDisplayName(UpperCaseAscii(stem)));
    }
    return names;
}

} // namespace

bool IsCameraSimulatorFile(std::string_view fileName)
{
    return fileName == CameraSimulatorFile || fileName == CameraSimulatorFile64;
}

bool IsGuiderSimulatorFile(std::string_view fileName)
{
    return fileName == GuiderSimulatorFile || fileName == GuiderSimulatorFile64;
}

void ListCameraPlugins(const std::string& folder, std::vector<std::string>& list)
{
    list.clear();
    list.emplace_back("SIMULATOR");
    for (std::string& name : PluginDisplayNames(folder, "d64_"))
        list.push_back(std::move(name));
}

void ListHostedCameraPlugins(const std::string& folder, std::vector<std::string>& list)
{
    for (std::string& name : PluginDisplayNames(folder, "d_")) {
        // List grows during the loop, so hosted files whose stems differ only in case also yield
        // one entry.
        const bool held = std::any_of(list.begin(), list.end(), [&name](const std::string& n) {
            return SameTextIgnoringCase(n, name);
        });
        if (!held) list.push_back(std::move(name));
    }
}

std::string CameraPluginToDisplayName(std::string_view stem)
{
    for (const auto& [plugin, shown] : kDisplayNames)
        if (plugin == stem) return std::string(shown);
    return std::string(stem);
}

std::string CameraDisplayToPluginName(std::string_view shown)
{
    for (const auto& [plugin, display] : kDisplayNames)
        if (display == shown) return std::string(plugin);
    return std::string(shown);
}

std::string CameraPluginFileName(char role, std::string_view stem, bool hosted)
{
    std::string name(1, role);
    name += hosted ? "_" : "64_";
    // Expects a stem, not a display name: "SX COMMON" would give "sx common", so
    // CameraDisplayToPluginName comes first.
    name += LowerCaseAscii(TrimText(stem));
    name += CameraPluginExtension;
    return name;
}

bool IsCameraPluginOf(std::string_view fileName, std::string_view roles,
                      std::initializer_list<std::string_view> stems)
{
    // Stems may be in any case because the builder lowers them, but fileName must match exactly.
    for (const char role : roles)
        for (const std::string_view stem : stems)
            for (const bool hosted : {true, false})
                if (fileName == CameraPluginFileName(role, stem, hosted)) return true;
    return false;
}

} // namespace ov
