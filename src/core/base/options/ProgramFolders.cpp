/*
 * Works out where configuration, user files and temporary files go, and creates the folders that
 * the public calls promise. The helpers in the unnamed namespace only build names: an environment
 * variable comes first, then the desktop's own settings, then a place under the home folder. An
 * empty string means "unknown" throughout, and AddBackslash keeps it empty so that the next
 * fallback can still test for it. Creation happens afterwards, through ForceFolder or
 * platform::PreparePrivateFolder. Nothing is cached, so a changed environment shows in the next
 * call.
 */
#include "base/options/ProgramFolders.h"

#include "platform/FileServices.h"
#include "platform/TextFileUTF8.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace ov {

namespace {

std::string Environment(const char* name)
{
    // An unset variable gives a null pointer, from which a std::string must not be built. Unset
    // and set to nothing both come back as the empty string, so callers treat them alike.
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
    // sysconf gives -1 when the system names no limit; cast to size_t that would ask for an
    // enormous buffer, hence the fixed size instead.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    // getpwuid_r returns 0 with found left null when the user has no account entry, so both are
    // tested. pw_dir points into buffer, and the return copies it into a string before buffer is
    // destroyed.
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
        // HomeFolder ends with "/", so ".config/" can be appended directly: "/home/u/" gives
        // "/home/u/.config/".
        const std::string home = HomeFolder();
        if (!home.empty()) base = home + ".config/";
    }
    return base;
}

// The documents folder the desktop names in its user-dirs.dirs file (the
// folder is translated on many desktops: "Dokumente", "Documenti"); empty when
// the file or the line is missing.
std::string UserDirsDocumentsFolder(const std::string& home)
{
    // Without a base the path would be just "user-dirs.dirs", and a file of that name in the
    // current folder would be read.
    const std::string base = ConfigBaseFolder();
    if (base.empty()) return {};
    const std::optional<std::vector<std::string>> lines =
        platform::LoadStringListUTF8(base + "user-dirs.dirs");
    if (!lines) return {};
    for (const std::string& line : *lines) {
        // Comment lines, other keys and malformed values all give an empty string, so the first
        // line with a usable documents folder wins.
        const std::string folder = UserDirsValue(line, "XDG_DOCUMENTS_DIR", home);
        if (!folder.empty()) return folder;
    }
    return {};
}

std::string DocumentsFolder()
{
    // Each source is asked only when the one before gave nothing. With no source and no home
    // folder the result stays empty, and UserFilesPath then returns a path relative to the current
    // folder, such as "Orvetica/".
    std::string documents = XdgFolder("XDG_DOCUMENTS_DIR");
    const std::string home = HomeFolder();
    if (documents.empty()) documents = UserDirsDocumentsFolder(home);
    if (documents.empty() && !home.empty()) documents = home + "Documents/";
    return documents;
}

// The user-files folder for Name, not created.
std::string UserFilesPath(std::string_view name)
{
    // The variable names the complete folder: name is not appended, so different names share it.
    // Unlike the XDG variables, it may also hold a relative path.
    std::string folder = AddBackslash(Environment("ORVETICA_USER_DIR"));
    if (folder.empty()) folder = DocumentsFolder() + std::string(name) + "/";
    return folder;
}

// The private temporary folder's name; nothing is created.
std::string PrivateTempPath()
{
    return UserFilesPath(ProductFolderName) + "Temp/";
}

} // namespace

std::string UserDirsValue(std::string_view line, std::string_view key, const std::string& home)
{
    // The file's own rule: KEY="$HOME/relative" or KEY="/absolute", nothing else.
    if (line.size() < key.size() + 3 || !line.starts_with(key) || line.substr(key.size(), 2) != "=\"" ||
        !line.ends_with('"'))
        return {};
    // The length test above asks for three characters beyond the key: "=", the opening quote and a
    // separate closing quote. With only two, a line ending in =" would take its one quote for
    // both, and remove_suffix would run on an empty view.
    std::string_view value = line.substr(key.size() + 2);
    value.remove_suffix(1);
    // Absolute values are handled before home is tested, so they work even when the home folder is
    // unknown.
    if (value.starts_with('/')) return AddBackslash(std::string(value));
    if (home.empty()) return {};
    // Home must already end with "/", as HomeFolder returns it, since it is handed back as it is
    // here and joined without a separator below. With home "/home/u/", the value $HOME/Dokumente
    // loses its first 6 characters and gives "/home/u/Dokumente/".
    if (value == "$HOME") return home;
    if (!value.starts_with("$HOME/")) return {};
    return AddBackslash(home + std::string(value.substr(6)));
}

std::string AddBackslash(std::string path)
{
    // An empty path stays empty; adding "/" to it would turn "unknown" into the root folder.
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string ExecutableFolder()
{
    std::error_code ec;
    // The error_code overload reports a failed read through ec instead of throwing. A link to
    // "/opt/ov/prog" gives "/opt/ov/".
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

std::string PrivateTempFolder()
{
    // This call also creates the user-files folder, the parent of Temp/, before Temp/ is prepared.
    // The same path is the fallback when the preparation fails.
    const std::string userFiles = UserFilesFolder(ProductFolderName);
    const std::string folder = PrivateTempPath();
    return platform::PreparePrivateFolder(folder) ? folder : userFiles;
}

std::string ReadablePrivateTempFolder()
{
    const std::string userFiles = UserFilesFolder(ProductFolderName);
    const std::string folder = PrivateTempPath();
    return platform::PreparePrivateFolder(folder, platform::TLooseFolder::Refuse) ? folder : userFiles;
}

std::string StandInFolder(std::string_view windowsFolder)
{
    // The comparison is exact and case counts, so "c:\temp" comes back unchanged. PrivateTempPath
    // only names the folder, so resolving an option default creates nothing on disk; the home
    // folder can come back empty.
    if (windowsFolder == "C:\\") return HomeFolder();
    if (windowsFolder == "C:\\Temp" || windowsFolder == "C:\\Temp\\") return PrivateTempPath();
    return std::string(windowsFolder);
}

std::string ConfigFolder(std::string_view name, const std::string& programFolder)
{
    // As with ORVETICA_USER_DIR, the value is the complete folder and name is not appended. It is
    // created below if needed, and it takes precedence over a "Config/" folder beside the program.
    std::string folder = AddBackslash(Environment("ORVETICA_CONFIG_DIR"));
    if (folder.empty()) {
        std::error_code ec;
        const std::string beside = AddBackslash(programFolder) + "Config/";
        // An empty programFolder would make beside the relative path "Config/", so a folder of
        // that name in the current folder could be taken by mistake. The folder must already
        // exist, and the early return passes by ForceFolder. An error in the check counts as "no
        // such folder".
        if (!programFolder.empty() && std::filesystem::is_directory(beside, ec)) return beside;
        folder = ConfigBaseFolder() + std::string(name) + "/";
    }
    ForceFolder(folder);
    return folder;
}

std::string UserFilesFolder(std::string_view name)
{
    const std::string folder = UserFilesPath(name);
    ForceFolder(folder);
    return folder;
}

void ForceFolder(const std::string& folder)
{
    // With an error_code argument a failure to create the folder does not throw; ec is then
    // dropped, so a caller that needs the folder learns of a failure only when it uses the path.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
}

} // namespace ov
