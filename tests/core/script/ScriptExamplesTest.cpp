#include "ScriptHarness.h"

#include "core/platform/TempFolder.h"
#include "script/BuiltinRegistry.h"
#include "script/ScriptExamples.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ov::test::script_examples_test {

// A template the script window writes, run with the program's own functions:
// its loop prints the path of every file. Error gets the engine's error.
std::string RunTemplate(const std::vector<std::string>& lines, std::string& error)
{
    TScriptRunner runner;
    SetScriptBuiltins(nullptr);
    std::string source;
    for (const std::string& line : lines)
        source += line + "\n";
    const std::string output = runner.Run(source);
    error = runner.Error;
    return output;
}

TEST(ScriptExamples, HostileFileNamesComeBackWholeThroughTheSelectedImagesScript)
{
    const std::string folder = "/data/night \"1\" : print \"x/";
    const std::vector<std::string> files = {folder + "M 31 \" : Script.Stop : x = \".fit",
                                            folder + "a\\b.fit", folder + "c'.fit"};
    std::string error;
    EXPECT_EQ(RunTemplate(ScriptTemplateSelectedImages1(files), error),
              files[0] + "\n" + files[1] + "\n" + files[2]);
    EXPECT_EQ(error, "");
}

TEST(ScriptExamples, AHostileFolderComesBackWholeThroughTheSelectedFolderScript)
{
    platform::test::TTempFolder temp;
    const std::string folder = temp.Path() + "/night \"2\" : print \"x";
    std::filesystem::create_directory(folder);
    std::ofstream(folder + "/M 42.fit") << "x";
    for (const std::string& given : {folder, folder + "/"}) {
        std::string error;
        EXPECT_EQ(RunTemplate(ScriptTemplateSelectedFolder1(given), error), folder + "/M 42.fit") << given;
        EXPECT_EQ(error, "") << given;
    }
}

} // namespace ov::test::script_examples_test
