/*
 * Checks how the text description of a plug-in dialog becomes parameter rows, how the rows turn
 * back into a text of values, and how single values are then fetched from that text by address.
 * ParsePluginDescription feeds the first two steps, while TPluginParamSlots works on a values text
 * of its own. RowText flattens a parsed row so that a table of lines can be compared as strings.
 */
#include "app/plugins/PluginDescription.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ov::test {

namespace plugin_description_test {

// A row as text: kind, label and its values, for the table below.
std::string RowText(const TPluginParam& p)
{
    // The enumerator's number leads the text, so the table also pins those numbers: 1 number, 2
    // text, 3 check, 4 list.
    std::string text = std::to_string(static_cast<int>(p.Kind)) + " " + p.Label + ":";
    switch (p.Kind) {
    case TPluginParamKind::Number:
        return text + std::to_string(p.Value) + " " + std::to_string(p.Minimum) + " " +
               std::to_string(p.Maximum) + " " + std::to_string(p.Increment);
    case TPluginParamKind::Check:
        return text + (p.Value != 0.0 ? "checked" : "unchecked");
    case TPluginParamKind::Text:
        return text + "[" + p.Text + "]";
    case TPluginParamKind::List: {
        for (const std::string& item : p.Items)
            text += item + "|";
        // Selected counts from zero while the description counts from one, so a 3 in the line
        // shows as 2 here.
        return text + std::to_string(p.Selected);
    }
    }
    return text;
}

struct TGrammarCase
{
    const char* Line;
    const char* Row; // empty: no row
};

TEST(PluginDescription, EachLineMakesItsRowOrNone)
{
    // In the Comma case 2,5 is read as 2.5, but 1e3 splits into 1 and 3, which become maximum and
    // increment, and the final 1 is left over. For BOOLEAN, 0.4 counts as off and -0.6 as on. A
    // list choice of 7 among three items falls back to the last, and a missing one selects the
    // first.
    const TGrammarCase cases[] = {
        {"\"Sigma\" NUMBER 1.5 0.1 10 0.1", "1 Sigma:1.500000 0.100000 10.000000 0.100000"},
        {"\"Sigma\" NUMBER 1.5 0.1 10", ""},
        {"\"Comma\" NUMBER 2,5 -1 1e3 1", "1 Comma:2.500000 -1.000000 1.000000 3.000000"},
        {"\"On\" BOOLEAN 1", "3 On:checked"},
        {"\"Off\" BOOLEAN 0.4", "3 Off:unchecked"},
        {"\"Negative\" BOOLEAN -0.6", "3 Negative:checked"},
        {"\"None\" BOOLEAN", ""},
        {"\"Name\" STRING \"M 31\"", "2 Name:[M 31]"},
        {"\"Name\" STRING M31", ""},
        {"\"Method\" LIST \"Fast\" \"Slow\" \"Best\" 3", "4 Method:Fast|Slow|Best|2"},
        {"\"Method\" LIST \"Fast\" \"Slow\" \"Best\" 7", "4 Method:Fast|Slow|Best|2"},
        {"\"Method\" LIST \"Fast\" \"Slow\" \"Best\"", "4 Method:Fast|Slow|Best|0"},
        {"\"Method\" LIST \"Fast\" \"Slow\" 0", "4 Method:Fast|Slow|0"},
        {"\"Empty\" LIST 2", ""},
        // The keywords are looked for in their order, not along the line.
        {"\"Both\" LIST \"a\" NUMBER 1 2 3 4", "1 Both:1.000000 2.000000 3.000000 4.000000"},
        // Upper case with the blank, and after the label only.
        {"\"Lower\" number 1 2 3 4", ""},
        {"\"NUMBER 1 2 3 4\"", ""},
        {"No label NUMBER 1 2 3 4", ""},
        {"", ""},
    };
    for (const TGrammarCase& c : cases) {
        const TPluginDescription description = ParsePluginDescription(c.Line);
        if (*c.Row == 0) {
            EXPECT_TRUE(description.Params.empty()) << c.Line;
            continue;
        }
        // A fatal check, because the next line reads the first row and must not run on an empty
        // list.
        ASSERT_EQ(description.Params.size(), 1u) << c.Line;
        EXPECT_EQ(RowText(description.Params[0]), c.Row) << c.Line;
        EXPECT_FALSE(description.HasHelp);
    }
}

TEST(PluginDescription, LinesSplitAtAnyLineBreakAndStopAtTenRows)
{
    // Of two HELP lines the later one counts, and the blanks inside its quotes are trimmed.
    // Neither uses up one of the ten rows.
    std::string text = "\"old.txt\" HELP \r\n\" manual.pdf \" HELP\r\n";
    const char* breaks[] = {"\r\n", "\n", "\r"};
    // The index i % 3 varies the line break: P1 ends in a line feed, P2 in a carriage return, P3
    // in both. The eleventh row is one too many and is dropped.
    for (int i = 1; i <= 11; ++i)
        text += "\"P" + std::to_string(i) + "\" BOOLEAN 1" + breaks[i % 3];
    const TPluginDescription description = ParsePluginDescription(text);
    ASSERT_EQ(description.Params.size(), static_cast<size_t>(kMaxPluginParams));
    EXPECT_EQ(description.Params.front().Label, "P1");
    EXPECT_EQ(description.Params.back().Label, "P10");
    EXPECT_TRUE(description.HasHelp);
    EXPECT_EQ(description.HelpFile, "manual.pdf");
}

TEST(PluginDescription, ValuesTextHasOneLinePerRow)
{
    const TPluginDescription description =
        ParsePluginDescription("\"A\" NUMBER 1.5 0.1 10 0.1\r\"B\" STRING \"x y\"\r\"C\" BOOLEAN 1\r"
                               "\"D\" LIST \"u\" \"v\" 2\r\"E\" NUMBER 50 0 10 1\r\"F\" NUMBER 50 3 3 1");
    // List choices are written counting from one again. Row E is limited from 50 to its maximum of
    // 10, while F, whose minimum and maximum are both 3, keeps its 50.
    EXPECT_EQ(PluginValuesText(description.Params), "1.5\r\"x y\"\r1\r2\r10\r50");
}

TEST(PluginDescription, ParamSlotsAnswerNumbersAndTexts)
{
    TPluginParamSlots slots;
    slots.Clear();
    const std::string values = "1.5\r\"x y\"\r1\r\r2,25\rjunk";
    // Reads through the returned address, so it may be used just for rows that do not answer 0.
    const auto number = [&](int32_t row) { return *reinterpret_cast<const double*>(slots.Get(values, row)); };
    EXPECT_EQ(number(1), 1.5);
    EXPECT_STREQ(reinterpret_cast<const char*>(slots.Get(values, 2)), "x y");
    EXPECT_EQ(number(3), 1.0);
    // An empty row has no address at all, whereas the unreadable text in row 6 has one, holding 0.
    EXPECT_EQ(slots.Get(values, 4), 0);
    EXPECT_EQ(number(5), 2.25);
    EXPECT_EQ(number(6), 0.0);
    // Row numbers start at 1: 0 and -1 lie before the first row, 7 is past the six present, and 11
    // is above the limit of ten.
    for (const int32_t row : {0, -1, 7, 11})
        EXPECT_EQ(slots.Get(values, row), 0) << row;
    // Each row keeps its own number while another is asked.
    const auto* first = reinterpret_cast<const double*>(slots.Get(values, 1));
    slots.Get(values, 5);
    EXPECT_EQ(*first, 1.5);
}

} // namespace plugin_description_test

} // namespace ov::test
