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

    // Every line written, without its time stamp ("FOCUSER  Disconnected").
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        const std::string text = Text();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) end = text.size();
            // "hh:nn:ss.zzz  " begins each line.
            if (end - start > 14) lines.push_back(text.substr(start + 14, end - start - 14));
            start = end + 2;
        }
        return lines;
    }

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
