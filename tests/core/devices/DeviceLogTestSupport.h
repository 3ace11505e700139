#pragma once

#include "core/platform/TempFolder.h"
#include "devices/DeviceLog.h"
#include "platform/FolderListing.h"

#include <string>
#include <vector>

namespace ov::test {

// The night log written into a folder of its own while the fixture lives.
class TDeviceLogCapture
{
public:
    TDeviceLogCapture()
    {
        ResetDeviceLog();
        LogSetup(folder_.Path(), true);
    }
    ~TDeviceLogCapture() { ResetDeviceLog(); }

    // Every log file's text, one after the other.
    std::string Text() const
    {
        std::vector<std::string> files;
        platform::ListFolderFiles(folder_.Path(), "*.txt", files, false);
        std::string text;
        for (const std::string& file : files)
            text += platform::test::ReadBytes(file);
        return text;
    }

private:
    platform::test::TTempFolder folder_;
};

} // namespace ov::test
