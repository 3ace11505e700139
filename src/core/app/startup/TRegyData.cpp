/*
 * Keeps the main window's bounds and the language in one section of a registry file. The overloads
 * without a registry argument open the program's own file and hand it to the others, so both ways
 * share the same key names.
 */
#include "app/startup/TRegyData.h"

#include "base/options/TOVOptions.h"
#include "platform/RegIniFile.h"

namespace ov {

void TRegyData::Load(const platform::TRegIniFile& registry)
{
    // The zeros for an absent size fail both Maximized and HasBounds, so a first run counts as
    // having no saved bounds.
    WindowX = registry.ReadInteger(RegyDataSection, "WindowX", 0);
    WindowY = registry.ReadInteger(RegyDataSection, "WindowY", 0);
    WindowW = registry.ReadInteger(RegyDataSection, "WindowW", 0);
    WindowH = registry.ReadInteger(RegyDataSection, "WindowH", 0);
    Language = registry.ReadString(RegyDataSection, "Language", "EN");
}

void TRegyData::Save(platform::TRegIniFile& registry, std::string_view lastPath) const
{
    registry.WriteInteger(RegyDataSection, "WindowX", WindowX);
    registry.WriteInteger(RegyDataSection, "WindowY", WindowY);
    registry.WriteInteger(RegyDataSection, "WindowW", WindowW);
    registry.WriteInteger(RegyDataSection, "WindowH", WindowH);
    registry.WriteString(RegyDataSection, "Language", Language);
    registry.WriteString(RegyDataSection, "LastPath", lastPath);
}

std::string RegistryFilePath()
{
    // The parts are joined as they are, so one of them has to bring the folder separator.
    return GlobalOptions.ConfigDir() + std::string(platform::RegistryFileName);
}

void TRegyData::Load()
{
    Load(platform::TRegIniFile(RegistryFilePath()));
}

void TRegyData::Save(std::string_view lastPath) const
{
    platform::TRegIniFile registry(RegistryFilePath());
    Save(registry, lastPath);
    registry.UpdateFile();
}

} // namespace ov
