/*
 * Checks the script text that BuildSequenceScript makes from a TSequencerModel and a set of names.
 * The tests start from ScriptModel, fill in rows and generate; some lines are compared by
 * position, others by substring or by line count. Names come in the order title, separator,
 * folder, first index, last index, and a row as ticked, frame type, count, exposure, binning
 * index, focus ticked, focus text. No state passes between tests, since each builds its own model.
 */
#include "devicewindows/SequenceScript.h"

#include "devicewindows/TSequencerModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ov::test::sequence_script {

// Frame types 0 and 1 are dark and light, so the two filters here are types 2 and 3. The
// lower-case g lets a test see that the script writes G.
TSequencerModel ScriptModel()
{
    TSequencerModel model;
    model.SetFilterNames({"R-Red", "g-Green"}, 2);
    model.SetBinningNames({"1 X 1", "2 X 2"});
    return model;
}

std::vector<std::string> Generate(const TSequencerModel& model, const TSequenceScriptNames& names)
{
    return BuildSequenceScript(model, names);
}

// Matches part of a single line, and leading blanks in the text count, so it can check indentation
// as well.
bool Holds(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(SequenceScript, OneLightRowWithoutWheelOrFocuser)
{
    TSequencerModel model = ScriptModel();
    model.Rows[0] = {true, 1, 10, 30.0, 0, false, "0"};
    const std::vector<std::string> lines = Generate(model, {"M42", "-", "/data/night", 1, 10});
    // Binning index 0 is written as 1, the unticked focus as -1, and the folder gains its closing
    // slash.
    const std::vector<std::string> head = {"SeqName = \"M42\"",
                                           "SeqDir = \"/data/night/\"",
                                           "SeqSep = \"-\"",
                                           "IndexStart = 1",
                                           "IndexEnd = 10",
                                           "Setup()",
                                           "",
                                           "Sequence(\"light\", 10, 30, 1, -1)",
                                           "",
                                           "End"};
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<ptrdiff_t>(head.size())),
              head);
    // 42 subroutine lines less the wheel's 1 + 6 and the focuser's 1 + 5.
    EXPECT_EQ(lines.size(), 9u + 42u - 13u);
    EXPECT_FALSE(Holds(lines, "MoveWheel"));
    EXPECT_FALSE(Holds(lines, "MoveFocuser"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "End Function");
    // The blank line stays when the focuser subroutine after it is left out, so this script ends
    // with an empty line and not with End Sub.
    EXPECT_EQ(lines.back(), "");
    EXPECT_TRUE(Holds(lines, "     Camera.Start(exposure, command <> \"dark\")"));
}

TEST(SequenceScript, FilterRowsKeepTheWheelAndRepeatIndents)
{
    TSequencerModel model = ScriptModel();
    model.Rows[0] = {true, 0, 2, 0.0015, 1, true, "AF 100"};
    model.Rows[1] = {true, 2, 3, 120.0, 0, false, "0"};
    model.Rows[2] = {true, 3, 1, 1.5, 0, false, "0"};
    model.ShowFocuser = false;
    // A repeat puts a For and a Next line around the rows and indents the Sequence calls by one
    // blank.
    model.SetRepeat(3);
    const std::vector<std::string> lines = Generate(model, {"NGC 1", "", "", 5, 99});
    ASSERT_GT(lines.size(), 13u);
    EXPECT_EQ(lines[1], "SeqDir = \"\"");
    EXPECT_EQ(lines[2], "SeqSep = \"\"");
    EXPECT_EQ(lines[7], "For rep = 1 to 3");
    EXPECT_EQ(lines[8], " Sequence(\"dark\", 2, 0.0015, 2, -1)");
    EXPECT_EQ(lines[9], " Sequence(\"R\", 3, 120, 1, -1)");
    EXPECT_EQ(lines[10], " Sequence(\"G\", 1, 1.5, 1, -1)");
    EXPECT_EQ(lines[11], "Next rep");
    EXPECT_EQ(lines[12], "");
    EXPECT_TRUE(Holds(lines, "  If command <> \"dark\" And command <> \"light\" Then MoveWheel(command)"));
    EXPECT_TRUE(Holds(lines, "  Print \"Moving wheel to\" ; filter ; \"filter\"  "));
    EXPECT_FALSE(Holds(lines, "MoveFocuser")) << "the focuser column is hidden";
    // Thirteen lines run up to the blank after Next rep. The filter rows bring in the wheel's
    // seven lines, so only the focuser's six are missing: 13 + 42 - 6 = 49.
    EXPECT_EQ(lines.size(), 13u + 42u - 6u);

    model.ShowFocuser = true;
    const std::vector<std::string> withFocus = Generate(model, {"NGC 1", "", "", 5, 99});
    // An autofocus text becomes 99000000 plus its start position, so AF 100 gives 99000100.
    EXPECT_EQ(withFocus[8], " Sequence(\"dark\", 2, 0.0015, 2, 99000100)");
    EXPECT_EQ(withFocus.size(), 13u + 42u);
    EXPECT_EQ(withFocus.back(), "End Sub");
}

TEST(SequenceScript, Separators)
{
    TSequencerModel model = ScriptModel();
    model.Rows[0] = {true, 1, 1, 1.0, 0, false, "0"};
    struct TSeparatorCase
    {
        std::string Text, Separator;
    };
    // Only the first character counts: #x gives #. A letter or a slash falls back to the
    // underscore, while an empty text stays empty.
    for (const TSeparatorCase& c : std::vector<TSeparatorCase>{{" ", " "},
                                                               {"#x", "#"},
                                                               {",", ","},
                                                               {"-", "-"},
                                                               {".", "."},
                                                               {";", ";"},
                                                               {"=", "="},
                                                               {"@", "@"},
                                                               {"_", "_"},
                                                               {"~", "~"},
                                                               {"a", "_"},
                                                               {"/", "_"},
                                                               {"", ""}}) {
        EXPECT_EQ(Generate(model, {"T", c.Text, "", 1, 2})[2], "SeqSep = \"" + c.Separator + "\"") << c.Text;
    }
    // A quote is no name separator.
    EXPECT_EQ(Generate(model, {"T", "\"", "", 1, 2})[2], "SeqSep = \"_\"");
}

TEST(SequenceScript, QuotesAndLineBreaksStayInsideTheirStrings)
{
    TSequencerModel model = ScriptModel();
    model.Rows[0] = {true, 1, 1, 1.0, 0, false, "0"};
    const std::vector<std::string> plain = Generate(model, {"M31", "_", "/a", 1, 2});
    const std::vector<std::string> lines = Generate(model, {"M\"31\"\r\nEnd", "_", "/a\nb", 1, 2});
    // Equal line counts show that the CR LF in the title and the LF in the folder opened no new
    // script lines.
    ASSERT_EQ(lines.size(), plain.size());
    EXPECT_EQ(lines[0], "SeqName = \"M\" + Chr(34) + \"31\" + Chr(34) + Chr(13) + Chr(10) + \"End\"");
    EXPECT_EQ(lines[1], "SeqDir = \"/a\" + Chr(10) + \"b/\"");
    for (size_t i = 2; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], plain[i]) << i;

    // A filter whose letter is a quote.
    model.SetFilterNames({"\"-Odd"}, 1);
    // Type 2 is the model's single filter, whose letter is the quote itself, so the call holds a
    // bare Chr(34) with no empty strings joined to it.
    model.Rows[0] = {true, 2, 1, 1.0, 0, false, "0"};
    EXPECT_TRUE(Holds(Generate(model, {"M31", "_", "", 1, 2}), "Sequence(Chr(34), 1, 1, 1, -1)"));
}

} // namespace ov::test::sequence_script
