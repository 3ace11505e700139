#include "ui/FileControlRules.h"

#include "base/Colors.h"

#include <algorithm>
#include <array>

namespace ov {

namespace {

bool IsLightForFileControls(vcl::TColor window)
{
    return ((window >> 8) & 0xFF) > 0x60;
}

bool UnderFolder(std::string_view path, std::string_view folder)
{
    return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

} // namespace

vcl::TColor FileCtlHighlightColor(bool focused, bool strong)
{
    const TColor window = vcl::SysColor(vcl::clWindow);
    if (IsLightForFileControls(window)) {
        const TColor c = ColorSub(window, strong ? 0x040810 : 0x041216);
        return focused ? ColorSub(c, 0x040808) : c;
    }
    const TColor c = ColorAdd(window, strong ? 0x581808 : 0x602008);
    return focused ? ColorAdd(c, 0x141408) : c;
}

int32_t CountBackslashes(std::string_view path)
{
    return static_cast<int32_t>(std::count(path.begin(), path.end(), '/'));
}

std::vector<std::string> FolderPathItems(std::string_view folder)
{
    std::vector<std::string> items{"/"};
    if (!folder.starts_with('/')) return items;
    size_t start = 1;
    while (start < folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string_view::npos) end = folder.size();
        if (end > start) items.emplace_back(folder.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::string FolderOfPathItem(const std::vector<std::string>& items, int32_t index)
{
    std::string folder = "/";
    const int32_t last = std::min(index, static_cast<int32_t>(items.size()) - 1);
    for (int32_t i = 1; i <= last; ++i) {
        if (i > 1) folder += '/';
        folder += items[static_cast<size_t>(i)];
    }
    return folder;
}

int32_t DirListIndent(bool pathItem, int32_t index, std::string_view directory)
{
    return pathItem ? index * 4 + 2 : CountBackslashes(directory) * 4 + 6;
}

TDriveKind DriveKindOf(std::string_view rootPath, std::string_view fsType)
{
    static constexpr std::array<std::string_view, 2> optical = {"iso9660", "udf"};
    static constexpr std::array<std::string_view, 9> network = {"nfs", "nfs4",       "cifs",  "smb3", "smbfs",
                                                                "9p",  "fuse.sshfs", "davfs", "afs"};
    if (std::find(optical.begin(), optical.end(), fsType) != optical.end()) return TDriveKind::Optical;
    if (std::find(network.begin(), network.end(), fsType) != network.end()) return TDriveKind::Network;
    for (std::string_view media : {"/media", "/run/media", "/mnt"})
        if (UnderFolder(rootPath, media) && rootPath != media) return TDriveKind::Removable;
    return TDriveKind::Fixed;
}

bool IsUserVolume(std::string_view rootPath, std::string_view fsType)
{
    if (rootPath == "/") return true;
    static constexpr std::array<std::string_view, 8> systemTypes = {
        "tmpfs", "devtmpfs", "squashfs", "overlay", "proc", "sysfs", "cgroup2", "efivarfs"};
    if (std::find(systemTypes.begin(), systemTypes.end(), fsType) != systemTypes.end()) return false;
    for (std::string_view system : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot", "/var/lib", "/etc"})
        if (UnderFolder(rootPath, system))
            return UnderFolder(rootPath, "/run/media") && rootPath != "/run/media";
    return true;
}

} // namespace ov
