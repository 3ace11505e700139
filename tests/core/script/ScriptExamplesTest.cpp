/*
 * Checks the script templates both as text and by running them. The text tests compare whole line
 * lists, each a head of its own followed by a common body. The run tests keep a template's lines
 * up to its file routine, give that routine a body that prints its argument, and run the result in
 * the test runner. The output then shows which paths the template would have opened.
 */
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

// A template the script window writes, run with the program's own functions
// up to its file routine, which here prints the path it is given instead of
// opening an image. Error gets the engine's error.
std::string RunTemplate(const std::vector<std::string>& lines, std::string& error)
{
    TScriptRunner runner;
    // Must come after the runner is built, because its constructor installs the test built-ins,
    // which lack the functions the templates call.
    SetScriptBuiltins(nullptr);
    std::string source;
    for (const std::string& line : lines) {
        source += line + "\n";
        // The routine's first line is kept and everything after it dropped, so the print below
        // becomes its whole body.
        if (line == "Sub ProcessFile(filename)") break;
    }
    source += "  print filename\nEnd Sub\n";
    const std::string output = runner.Run(source);
    // The error belongs to the runner, which is gone once this function returns.
    error = runner.Error;
    return output;
}

// The body the four templates end with, for the user to fill in.
const std::vector<std::string> kTemplateBody = {"For i = 1 To UBound(files)",
                                                "  ProcessFile(folder + files(i))",
                                                "Next i",
                                                "",
                                                "Sub ProcessFile(filename)",
                                                "   Image.Open(filename)",
                                                "   'Insert here your commands",
                                                "   Pause(0.5)",
                                                "   'filename = FilePrefix(filename, \"P_\")",
                                                "   'Image.Save(filename)",
                                                "   Image.Close",
                                                "End Sub"};

TEST(ScriptExamples, EveryTemplateEndsWithTheFileRoutineToFillIn)
{
    std::vector<std::string> images2Body = kTemplateBody;
    // This template has no folder variable, so its loop passes each selected file as it is.
    images2Body[1] = "  ProcessFile(files(i))";
    const struct
    {
        std::vector<std::string> Lines;
        std::vector<std::string> Head;
        // Held by reference, so both bodies must outlive the table.
        const std::vector<std::string>& Body;
    } cases[] = {
        {ScriptTemplateSelectedImages1({"/d/a.fit", "/d/b.fit"}),
         {"folder = \"/d/\"", "Dim files(2)", "files(1) = \"a.fit\"", "files(2) = \"b.fit\"", ""},
         kTemplateBody},
        {ScriptTemplateSelectedImages2(),
         {"initialFolder = \"\"", "files = SelectFiles(initialFolder, \"*.fit\")",
          "' files will be selected everytime the script is executed", ""},
         images2Body},
        {ScriptTemplateSelectedFolder1("/d"),
         {"folder = \"/d/\"", "", "files = FindFilesArray(folder, \"*.fit\")", ""},
         kTemplateBody},
        {ScriptTemplateSelectedFolder2(),
         {"initialFolder = \"\"", "folder = SelectDir(initialFolder, \"Select a folder\")",
          "' folder will be selected everytime the script is executed",
          "files = FindFilesArray(folder, \"*.fit\")", ""},
         kTemplateBody},
    };
    for (const auto& c : cases) {
        // Head and body are compared as one list, so a lost or added blank line between them fails
        // as well.
        std::vector<std::string> expected = c.Head;
        expected.insert(expected.end(), c.Body.begin(), c.Body.end());
        EXPECT_EQ(c.Lines, expected);
    }
}

TEST(ScriptExamples, HostileFileNamesComeBackWholeThroughTheSelectedImagesScript)
{
    const std::string folder = "/data/night \"1\" : print \"x/";
    // These names hold characters that mean something in a script: a quote ends a string, a colon
    // separates statements and an apostrophe starts a comment. The template has to write them so
    // that they remain part of the text.
    const std::vector<std::string> files = {folder + "M 31 \" : Script.Stop : x = \".fit",
                                            folder + "a\\b.fit", folder + "c'.fit"};
    std::string error;
    // Each path must come back unchanged, in the given order, one output line per file.
    EXPECT_EQ(RunTemplate(ScriptTemplateSelectedImages1(files), error),
              files[0] + "\n" + files[1] + "\n" + files[2]);
    EXPECT_EQ(error, "");
}

TEST(ScriptExamples, AHostileFolderComesBackWholeThroughTheSelectedFolderScript)
{
    // The script searches a real folder, so the file has to exist on disk before the run.
    platform::test::TTempFolder temp;
    const std::string folder = temp.Path() + "/night \"2\" : print \"x";
    std::filesystem::create_directory(folder);
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // script looks for it.
    std::ofstream(folder + "/M 42.fit") << "x";
    // With or without a closing slash, the folder must lead to the same path with a single slash
    // before the file name.
    for (const std::string& given : {folder, folder + "/"}) {
        std::string error;
        EXPECT_EQ(RunTemplate(ScriptTemplateSelectedFolder1(given), error), folder + "/M 42.fit") << given;
        EXPECT_EQ(error, "") << given;
    }
}

} // namespace ov::test::script_examples_test
