#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ov::platform {

// A shared library loaded from the program's plug-in folder, and only from
// there: a plug-in runs with the user's rights, so whoever may replace the
// file or the folder it lies in must be no one but the user (or root).
//
//   std::string whyNot;
//   auto lib = TPluginLibrary::Load(GlobalOptions.ProgramFolder, "d64_sxvh.so", whyNot);
//   if (lib) init = reinterpret_cast<InitFn>(lib->Symbol("ccd_initialize"));
//
// The library is unloaded when the object is destroyed; every function taken
// from it must be forgotten first.
class TPluginLibrary
{
public:
    // Loads Folder + FileName with RTLD_NOW | RTLD_LOCAL (all symbols resolved
    // now, none shared with later libraries) after IsTrustedPluginFile. Null,
    // with the reason in WhyNot, when a check or the loader refuses it.
    static std::unique_ptr<TPluginLibrary> Load(const std::string& folder, std::string_view fileName,
                                                std::string& whyNot);

    ~TPluginLibrary();
    TPluginLibrary(const TPluginLibrary&) = delete;
    TPluginLibrary& operator=(const TPluginLibrary&) = delete;

    // The address of the exported symbol Name; null when the library has none.
    void* Symbol(const char* name) const;
    // The file that was loaded, links resolved.
    const std::string& Path() const { return path_; }

private:
    TPluginLibrary(void* handle, std::string path);

    void* handle_;
    std::string path_;
};

// Whether Folder + FileName may be loaded or run as part of the program.
// Refused, with the reason in WhyNot: a Folder that is not absolute; a FileName
// that is empty or holds "/" or ".."; a file that is missing or not a regular
// file; a file, or the folder that holds it (Folder itself and, for a link,
// the folder of the file it leads to), owned by someone other than the user or
// root, or writable by its group or by others. On success ResolvedPath is the
// file with every link resolved.
bool IsTrustedPluginFile(const std::string& folder, std::string_view fileName, std::string& resolvedPath,
                         std::string& whyNot);

} // namespace ov::platform
