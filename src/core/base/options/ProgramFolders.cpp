#include "base/options/ProgramFolders.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace ov {

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// An XDG folder variable counts only with an absolute path, as the XDG rules say.
std::string XdgFolder(const char* name)
{
    const std::string value = Environment(name);
    return value.starts_with('/') ? AddBackslash(value) : std::string();
}

std::string AccountHomeFolder()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return {};
    return found->pw_dir;
}

// The base of the configuration folders; empty when the home folder is unknown,
// so that the product folder lands in the current folder.
std::string ConfigBaseFolder()
{
    std::string base = XdgFolder("XDG_CONFIG_HOME");
    if (base.empty()) {
        const std::string home = HomeFolder();
        if (!home.empty()) base = home + ".config/";
    }
    return base;
}

std::string DocumentsFolder()
{
    std::string documents = XdgFolder("XDG_DOCUMENTS_DIR");
    if (documents.empty()) {
        const std::string home = HomeFolder();
        if (!home.empty()) documents = home + "Documents/";
    }
    return documents;
}

} // namespace

std::string AddBackslash(std::string path)
{
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string ExecutableFolder()
{
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return AddBackslash(program.parent_path().string());
}

std::string HomeFolder()
{
    std::string home = Environment("HOME");
    if (home.empty()) home = AccountHomeFolder();
    return AddBackslash(home);
}

std::string SystemTempFolder()
{
    const std::string temp = Environment("TMPDIR");
    return AddBackslash(temp.empty() ? std::string("/tmp") : temp);
}

std::string StandInFolder(std::string_view windowsFolder)
{
    if (windowsFolder == "C:\\") return HomeFolder();
    if (windowsFolder == "C:\\Temp") return SystemTempFolder();
    return std::string(windowsFolder);
}

std::string ConfigFolder(std::string_view name, const std::string& programFolder)
{
    std::string folder = AddBackslash(Environment("ORVETICA_CONFIG_DIR"));
    if (folder.empty()) {
        std::error_code ec;
        const std::string beside = AddBackslash(programFolder) + "Config/";
        if (!programFolder.empty() && std::filesystem::is_directory(beside, ec)) return beside;
        folder = ConfigBaseFolder() + std::string(name) + "/";
    }
    ForceFolder(folder);
    return folder;
}

std::string UserFilesFolder(std::string_view name)
{
    std::string folder = AddBackslash(Environment("ORVETICA_USER_DIR"));
    if (folder.empty()) folder = DocumentsFolder() + std::string(name) + "/";
    ForceFolder(folder);
    return folder;
}

void ForceFolder(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
}

} // namespace ov
