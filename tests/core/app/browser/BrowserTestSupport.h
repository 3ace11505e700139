#pragma once

#include "core/app/browser/GreyFitsFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ov::test {

// A fresh folder for one test under Base (the system's temporary folder by
// default), removed with everything in it at the end.
class TBrowserTempFolder
{
public:
    explicit TBrowserTempFolder(const std::string& base = std::filesystem::temp_directory_path().string())
    {
        std::string pattern = base + "/ovbrowserXXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed in " << base;
        path_ = pattern;
    }
    ~TBrowserTempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TBrowserTempFolder(const TBrowserTempFolder&) = delete;
    TBrowserTempFolder& operator=(const TBrowserTempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& content = {}) const
    {
        const std::string file = *this / name;
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::string path_;
};

} // namespace ov::test
