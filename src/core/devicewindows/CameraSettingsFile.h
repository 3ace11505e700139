#pragma once

#include <string>
#include <vector>

namespace ov {

class TCameraImageOptions;
class TCameraOptions;
class TSoundOptions;

// The camera settings file: the sound, camera and camera image options as
// three sections of an ini-style text, in that order, each an empty line,
// "[SoundOptions]" (and so on) and one Name=value line per field. Every
// field is written, so the fields the options dialog does not show carry
// whatever the objects hold.

// The lines of the file.
std::vector<std::string> CameraSettingsLines(const TSoundOptions& sound, const TCameraOptions& camera,
                                             const TCameraImageOptions& cameraImage);

// Writes the file as UTF-8 without byte-order mark; the old file stays as
// it was when the write fails (false).
bool SaveCameraSettingsFile(const std::string& path, const TSoundOptions& sound, const TCameraOptions& camera,
                            const TCameraImageOptions& cameraImage);

// Reads the three sections from the file into the objects: a missing file,
// section or key, or a value that does not convert, leaves the field as it
// was. False when the file cannot be read.
bool LoadCameraSettingsFile(const std::string& path, TSoundOptions& sound, TCameraOptions& camera,
                            TCameraImageOptions& cameraImage);

} // namespace ov
