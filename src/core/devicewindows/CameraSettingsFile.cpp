/*
 * Saves and loads three option objects as one text by passing each in turn to the shared ini field
 * routines. Saving builds all lines in memory before the file is written.
 */
#include "devicewindows/CameraSettingsFile.h"

#include "base/options/OptionsIni.h"
#include "base/options/TCameraImageOptions.h"
#include "base/options/TCameraOptions.h"
#include "base/options/TSoundOptions.h"
#include "platform/TextFileUTF8.h"

namespace ov {

std::vector<std::string> CameraSettingsLines(const TSoundOptions& sound, const TCameraOptions& camera,
                                             const TCameraImageOptions& cameraImage)
{
    std::vector<std::string> lines;
    // Each call adds to the same list, so the order of the calls is the order of the sections.
    IniWriteObjectFields(lines, sound, 0);
    IniWriteObjectFields(lines, camera, 0);
    IniWriteObjectFields(lines, cameraImage, 0);
    return lines;
}

bool SaveCameraSettingsFile(const std::string& path, const TSoundOptions& sound, const TCameraOptions& camera,
                            const TCameraImageOptions& cameraImage)
{
    return platform::SaveStringListUTF8(path, CameraSettingsLines(sound, camera, cameraImage), false);
}

bool LoadCameraSettingsFile(const std::string& path, TSoundOptions& sound, TCameraOptions& camera,
                            TCameraImageOptions& cameraImage)
{
    const std::optional<std::vector<std::string>> lines = platform::LoadStringListUTF8(path);
    // Leaves before any object is touched, so an unreadable file changes none of the options.
    if (!lines) return false;
    // Each object is given the lines of the whole file and picks out its own section.
    IniReadObjectFields(*lines, sound, 0);
    IniReadObjectFields(*lines, camera, 0);
    IniReadObjectFields(*lines, cameraImage, 0);
    return true;
}

} // namespace ov
