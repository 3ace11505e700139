/*
 * Finds an installed command-line player and runs it as a child process. Play keeps that child in
 * playing_, so the next call can end it.
 */
#include "platform/SoundPlayer.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ov::platform {

std::vector<std::string> SoundPlayerCommand(const std::string& path, const std::string& pathList)
{
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(path, ec);
    if (ec || path.empty()) return {};
    for (const char* player : {"pw-play", "paplay", "aplay"}) {
        const std::string program = FindOnPath(player, pathList);
        if (!program.empty()) return {program, file.string()};
    }
    return {};
}

bool TSoundPlayer::Play(const std::string& path)
{
    // Released before a player is looked for, so the old sound ends even when this call then
    // returns false.
    playing_.reset();
    const char* pathList = std::getenv("PATH");
    const std::vector<std::string> command = SoundPlayerCommand(path, pathList ? pathList : "");
    if (command.empty()) return false;
    playing_ = TChildProcess::Start(command);
    return playing_ != nullptr;
}

} // namespace ov::platform
