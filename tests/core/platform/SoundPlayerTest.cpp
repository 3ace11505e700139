/*
 * Checks how a sound file is matched with an installed player program and then played by a
 * separate process. Small shell scripts in temporary folders stand in for the players, found
 * through a search path given as an argument or through PATH.
 */
#include "platform/SoundPlayer.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace ov::platform {
namespace {

using test::ReadBytes;
using test::TTempFolder;

std::string Program(const TTempFolder& folder, const std::string& name, const std::string& script)
{
    const std::string path = folder.Write(name, "#!/bin/sh\n" + script);
    chmod(path.c_str(), 0755);
    return path;
}

TEST(SoundPlayer, CommandTakesThePreferredPlayerAndAnAbsolutePath)
{
    TTempFolder alsa, pulse, wav;
    const std::string aplay = Program(alsa, "aplay", "");
    const std::string paplay = Program(pulse, "paplay", "");
    const std::string file = wav.Write("-end.wav", "RIFF");

    // paplay wins although the folder with aplay is searched first, so the ranking of players
    // outweighs the order of folders.
    EXPECT_EQ(SoundPlayerCommand(file, alsa.Path() + ":" + pulse.Path()),
              (std::vector<std::string>{paplay, file}));
    EXPECT_EQ(SoundPlayerCommand(file, alsa.Path()), (std::vector<std::string>{aplay, file}));
    EXPECT_TRUE(SoundPlayerCommand(file, wav.Path()).empty());
    EXPECT_TRUE(SoundPlayerCommand("", alsa.Path()).empty());

    // A relative name that looks like an option is handed over as a path.
    const std::filesystem::path previous = std::filesystem::current_path();
    // The relative name is resolved against the current directory, which belongs to the whole
    // process and is therefore put back before anything can end the test early.
    std::filesystem::current_path(wav.Path());
    const std::vector<std::string> command = SoundPlayerCommand("-end.wav", alsa.Path());
    std::filesystem::current_path(previous);
    ASSERT_EQ(command.size(), 2u);
    EXPECT_EQ(command[1], file);
}

TEST(SoundPlayer, PlaysInTheBackgroundWithTheFileAsItsOnlyArgument)
{
    TTempFolder bin, wav;
    const std::string log = bin / "log";
    // The script writes under another name and then renames, so the log never appears half
    // written. mv needs its full path because PATH holds just the script's folder.
    Program(bin, "pw-play",
            "printf '%s|' \"$@\" > '" + log + ".tmp' && /bin/mv '" + log + ".tmp' '" + log + "'\n");
    const std::string file = wav.Write("done; rm -rf x.wav", "RIFF");

    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    setenv("PATH", bin.Path().c_str(), 1);
    TSoundPlayer player;
    const bool started = player.Play(file);
    // Restored before the assertion, which would otherwise leave the changed PATH behind when it
    // fails.
    setenv("PATH", saved.c_str(), 1);
    ASSERT_TRUE(started);

    // Waits at most about 10 seconds, 1000 rounds of 10 ms, for the background process.
    for (int i = 0; i < 1000 && !std::filesystem::exists(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The script prints a bar after each argument, so one bar at the end means the name arrived
    // whole, despite its spaces and semicolon.
    EXPECT_EQ(ReadBytes(log), file + "|");

    setenv("PATH", wav.Path().c_str(), 1);
    EXPECT_FALSE(player.Play(file));
    setenv("PATH", saved.c_str(), 1);
}

} // namespace
} // namespace ov::platform
