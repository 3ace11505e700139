#pragma once

#include "platform/ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace ov::platform {

// The argument vector that plays the sound file Path with the first player
// found in the colon-separated folder list PathList (the form of $PATH):
// PipeWire's pw-play, PulseAudio's paplay, then ALSA's aplay. The file is
// given by its absolute path, so no name is ever read as an option. Empty when
// no player is installed.
std::vector<std::string> SoundPlayerCommand(const std::string& path, const std::string& pathList);

// Plays sound files in the background, one at a time: a new sound stops the
// one still playing, as does the end of the TSoundPlayer.
class TSoundPlayer
{
public:
    // Starts playing Path; false when no player could be started.
    bool Play(const std::string& path);

private:
    std::unique_ptr<TChildProcess> playing_;
};

} // namespace ov::platform
