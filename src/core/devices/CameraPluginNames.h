#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// Camera plug-ins are shared libraries in the program's folder named by role
// and interface: "d64_<stem>.so" for the main camera and "g64_<stem>.so" for
// the guide camera when the program loads them itself, "d_<stem>.so" and
// "g_<stem>.so" when the plug-in host runs them in its own process. The
// lists show the stem in upper case, or its display name.

constexpr std::string_view CameraPluginExtension = ".so";

// The built-in simulators; these names are never loaded from disk.
constexpr std::string_view CameraSimulatorFile = "d_simulator.so";
constexpr std::string_view CameraSimulatorFile64 = "d64_simulator.so";
constexpr std::string_view GuiderSimulatorFile = "g_simulator.so";
constexpr std::string_view GuiderSimulatorFile64 = "g64_simulator.so";

bool IsCameraSimulatorFile(std::string_view fileName);
bool IsGuiderSimulatorFile(std::string_view fileName);

// "SIMULATOR", then the display name of every "d64_*.so" file of Folder in
// name order. Names holding "_Guide" (exactly so written) are the guide
// halves of a driver and are skipped. Duplicates stay.
void ListCameraPlugins(const std::string& folder, std::vector<std::string>& list);
// Adds the display name of every "d_*.so" file of Folder (the hosted
// plug-ins) in name order, with the same filters, unless List already holds
// it in any case.
void ListHostedCameraPlugins(const std::string& folder, std::vector<std::string>& list);

// The display name of a stem ("SXVH" is shown as "SX COMMON") and back; texts
// outside the table are returned as they are.
std::string CameraPluginToDisplayName(std::string_view stem);
std::string CameraDisplayToPluginName(std::string_view shown);

// Role letter ('d' main, 'g' guide), "_" for a hosted plug-in or "64_", the
// stem trimmed and in lower case, ".so": ('g', "SXVH", false) -> "g64_sxvh.so".
std::string CameraPluginFileName(char role, std::string_view stem, bool hosted);

// FileName is the plug-in of one of the Stems for one of the Roles ('d'
// main, 'g' guide), hosted or not: ("g64_ascom.so", "g", {"ascom"}) is true.
bool IsCameraPluginOf(std::string_view fileName, std::string_view roles,
                      std::initializer_list<std::string_view> stems);

} // namespace ov
