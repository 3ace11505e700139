/*
 * Resolves a plug-in's real path, checks who could alter the file and its folders, and loads it
 * with the dynamic loader. TPluginLibrary::Load runs IsTrustedPluginFile first and opens the
 * resolved path it returns, not the one the caller named. The first check that fails writes its
 * reason to whyNot and ends the sequence.
 */
#include "platform/PluginLibrary.h"

#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::platform {

namespace {

// The path with links and "." or ".." resolved; empty when it does not exist.
std::string RealPath(const std::string& path)
{
    // Given a null buffer, realpath allocates the result, which must be released with free.
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// Why a file or folder could have been changed by someone else than the
// user or root; empty when it could not.
std::string UnsafeOwnership(const struct stat& st)
{
    if (st.st_uid != geteuid() && st.st_uid != 0) return "owned by another user";
    // Mode 0755 passes, while 0775 is refused for its group write bit.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "writable by other users";
    return {};
}

bool TrustedFolder(const std::string& folder, std::string& whyNot)
{
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        whyNot = "Plug-in folder not found: " + folder;
        return false;
    }
    if (const std::string reason = UnsafeOwnership(st); !reason.empty()) {
        whyNot = "Plug-in folder " + reason + ": " + folder;
        return false;
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // For "/a.so" the slash is at 0 and the folder is "/", not an empty string; "/opt/x/a.so"
    // gives "/opt/x".
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool IsTrustedPluginFile(const std::string& folder, std::string_view fileName, std::string& resolvedPath,
                         std::string& whyNot)
{
    // Cleared first, so a refusal cannot leave a path from an earlier call.
    resolvedPath.clear();
    if (folder.empty() || folder.front() != '/') {
        whyNot = "Plug-in folder is not an absolute path";
        return false;
    }
    // The test for ".." looks at the whole name, so "a..b.so" is refused too.
    if (fileName.empty() || fileName.find('/') != std::string_view::npos ||
        fileName.find("..") != std::string_view::npos) {
        whyNot = "Invalid plug-in name: " + std::string(fileName);
        return false;
    }
    const std::string realFolder = RealPath(folder);
    if (realFolder.empty()) {
        whyNot = "Plug-in folder not found: " + folder;
        return false;
    }
    if (!TrustedFolder(realFolder, whyNot)) return false;
    const std::string file = realFolder + "/" + std::string(fileName);
    const std::string realFile = RealPath(file);
    struct stat st;
    if (realFile.empty() || stat(realFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        whyNot = "Plug-in not found: " + file;
        return false;
    }
    if (const std::string reason = UnsafeOwnership(st); !reason.empty()) {
        whyNot = "Plug-in " + reason + ": " + file;
        return false;
    }
    // If a.so in the plug-in folder links to /srv/q/a.so, /srv/q must pass the same folder check.
    // Without a link both folders are equal and the second check is skipped.
    const std::string linkedFolder = FolderOf(realFile);
    if (linkedFolder != realFolder && !TrustedFolder(linkedFolder, whyNot)) return false;
    resolvedPath = realFile;
    return true;
}

std::unique_ptr<TPluginLibrary> TPluginLibrary::Load(const std::string& folder, std::string_view fileName,
                                                     std::string& whyNot)
{
    std::string path;
    if (!IsTrustedPluginFile(folder, fileName, path, whyNot)) return nullptr;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* error = dlerror();
        whyNot = error ? error : "Cannot load " + path;
        return nullptr;
    }
    return std::unique_ptr<TPluginLibrary>(new TPluginLibrary(handle, std::move(path)));
}

TPluginLibrary::TPluginLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

TPluginLibrary::~TPluginLibrary()
{
    // The handle is never null here, since Load creates the object only after dlopen succeeded.
    dlclose(handle_);
}

void* TPluginLibrary::Symbol(const char* name) const
{
    return dlsym(handle_, name);
}

} // namespace ov::platform
