/*
 * Checks how an observation report is started, extended, saved and coloured as plain lines of
 * text. A report is a vector of strings: a template is expanded into its first lines, the
 * observatory code is searched for near its top, and new ADES lines are chosen by looking at what
 * it already holds. Colouring is tested through ColorMap, which turns the colour of each character
 * into a letter so that a whole line can be compared as one string.
 */
#include "astrometry/MpcReportText.h"
#include "astrometry/IFormText.h"
#include "astrometry/ReportLineColors.h"
#include "base/options/TObservatoryOptions.h"
#include "vcl/JulianDates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::test {

namespace mpc_report_text_test {

using TLines = std::vector<std::string>;

// 2024-03-05 07:09 local.
double ReportNow()
{
    return JulianToDateTime(JulianDate(2024, 3, 5.0)) + (7 * 60 + 9) / 1440.0;
}

TEST(MpcReportText, NewReportFromEitherTemplate)
{
    TObservatoryOptions options;
    options.FormatADES = false;
    // A bar ends a line, back-quotes are dropped and the date placeholder is matched in any letter
    // case. Both expected lists close with one empty line, although the ADES template below does
    // not end in a bar.
    options.MPCReport = "COD 123`|ACK made %date|NET x %DaTe``|``|";
    EXPECT_EQ(NewMpcReportLines(options, ReportNow()),
              (TLines{"COD 123", "ACK made 2024/03/05 07:09", "NET x 2024/03/05 07:09", ""}));

    options.FormatADES = true;
    // The line with the placeholder is also reworded to begin with "! line Report", while the
    // similar line without it is left as it is.
    options.MPCReportAdes = "# version=2022`|! report created on %DATE`|! report created on x";
    EXPECT_EQ(
        NewMpcReportLines(options, ReportNow()),
        (TLines{"# version=2022", "! line Report created on 2024/03/05 07:09", "! report created on x", ""}));

    options.MPCReportAdes = "";
    EXPECT_EQ(NewMpcReportLines(options, ReportNow()), TLines{});
}

TEST(MpcReportText, ObservatoryCodeFromTheFirstElevenLines)
{
    const struct
    {
        TLines Lines;
        const char* Code;
    } cases[] = {
        {{"COD J95"}, "J95"},
        {{"# x", "cod  A12   rest"}, "A12"},
        {{"! mpcCode  C51 more"}, "C51"},
        {{"! MPCCODE X"}, "X"},
        {{"CON name", "TEL scope"}, "???"},
        {{"", "", "", "", "", "", "", "", "", "", "", "COD 999"}, "???"},
        {{"", "", "", "", "", "", "", "", "", "", "COD 998"}, "998"},
        {{"! mpccode 111", "COD 222"}, "111"},
        {{}, "???"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObservatoryCodeOf(c.Lines), c.Code);
}

TEST(MpcReportText, AdesHeaderOnlyWhenTheColumnsChange)
{
    const std::string header = "provID       |mode|stn |obsTime";
    const std::string photometric = header + "|mag  ";
    TLines report = {"! mpcCode XXX"};
    auto add = [&](const std::string& line, const std::string& h) {
        // The range expression is evaluated once, before the first push, so the header decision is
        // made on the report without the new line.
        for (const std::string& l : AdesLinesToAppend(report, line, h))
            report.push_back(l);
    };
    add("a", header);
    add("b", header);
    add("c", photometric);
    add("d", photometric);
    EXPECT_EQ(report, (TLines{"! mpcCode XXX", header, "a", "b", photometric, "c", "d"}));
    // A foreign header now comes last. The photometric header stands further up, but it no longer
    // governs what follows, so it has to be repeated before the next line.
    report.push_back("permID       |mode");
    add("e", photometric);
    EXPECT_EQ(report.back(), "e");
    EXPECT_EQ(report[report.size() - 2], photometric);
}

TEST(MpcReportText, TrimSaveNamesFontAndCaret)
{
    // Trailing empty lines shrink to a single one, while the empty line between a and b stays.
    TLines lines = {"a", "", "b", "", ""};
    TrimTrailingEmptyLines(lines);
    EXPECT_EQ(lines, (TLines{"a", "", "b", ""}));
    TLines none;
    TrimTrailingEmptyLines(none);
    EXPECT_TRUE(none.empty());

    EXPECT_EQ(TextSaveName("/r/report", true), "/r/report.psv");
    EXPECT_EQ(TextSaveName("/r/report", false), "/r/report.txt");
    EXPECT_EQ(TextSaveName("/r/report.log", true), "/r/report.log");
    // The dot belongs to the folder, not to the file name, so the extension is still added.
    EXPECT_EQ(TextSaveName("/r.d/report", true), "/r.d/report.psv");

    EXPECT_EQ(StepReportFontDelta(6, 1), 6);
    EXPECT_EQ(StepReportFontDelta(-3, -1), -3);
    EXPECT_EQ(StepReportFontDelta(0, 1), 1);
    EXPECT_EQ(CaretPositionText("Line", "Column", 3, 12), "Line:  3   Column: 12");
    EXPECT_TRUE(IsDroppableTextFile("/x/A.PSV"));
    EXPECT_TRUE(IsDroppableTextFile("/x/a.htm"));
    EXPECT_FALSE(IsDroppableTextFile("/x/a.fits"));
    EXPECT_FALSE(IsDroppableTextFile("/x/txt"));
}

// The colouring of a line as a string: "s" shaded, "b" blue, "g" grey,
// "r" red, "o" brown (orange), "p" purple, "B" blue on shade, "." none.
std::string ColorMap(TTextKind kind, const std::string& line)
{
    // The six values are distinct so that a colour can be told from its number. A colour that
    // matches none of the tested ones falls through to 'p', and 'G' stands for grey on shade.
    const TReportPalette palette{1, 2, 3, 4, 5, 6};
    std::string map;
    for (const TLineCharColor& c : ReportLineColors(kind, line, palette)) {
        if (c.Back == palette.Shade)
            map += c.Fore == palette.Blue ? 'B' : c.Fore == palette.Grey ? 'G' : 's';
        else if (c.Fore == kKeepColor)
            map += '.';
        else
            map += c.Fore == palette.Blue    ? 'b'
                   : c.Fore == palette.Grey  ? 'g'
                   : c.Fore == palette.Red   ? 'r'
                   : c.Fore == palette.Brown ? 'o'
                                             : 'p';
    }
    return map;
}

TEST(MpcReportText, ColouringTable)
{
    const std::string observation =
        "     J95D01Z  C2024 03 05.29722 18 00 00.00 +45 00 00.0          18.5 V      J95";
    ASSERT_EQ(observation.size(), 80u);
    // Shading covers columns 1-12, 16-31, 33-43, 45-55, 66-71 and 78-80: designation, date, the
    // two coordinates, magnitude with band, and station code. The note in column 15 is blue, and
    // the gaps keep their own colour.
    const std::string observationMap = "ssssssssssss..bssssssssssssssss.sssssssssss.sssssssssss.........."
                                       "ssssss......sss";
    // The kind matters as much as the text: the same semicolon line is brown in a photometry
    // database and plain in the editor. A quoted name is purple, quotes included, when it follows
    // the coordinates but not when it opens the line.
    const struct
    {
        TTextKind Kind;
        std::string Line;
        std::string Map;
    } cases[] = {
        {TTextKind::MpcReport, "COD J95", "sss...."},
        {TTextKind::MpcReport, "# version", "sssssssss"},
        {TTextKind::MpcReport, "provID|mode", "ssssssGssss"},
        {TTextKind::MpcReport, "! mpcCode", "bbbbbbbbb"},
        {TTextKind::MpcReport, " 2024|CCD", ".....g..."},
        {TTextKind::MpcReport, "|abc", "ssss"},
        {TTextKind::MpcReport, "abc", "..."},
        {TTextKind::MpcReport, observation, observationMap},
        // Free text: blanks at 2 and 7, at 4 and 9, or a letter at 32.
        {TTextKind::MpcReport, "a cdef hij", ".........."},
        {TTextKind::MpcReport, "abc efgh jk", "..........."},
        {TTextKind::MpcReport, std::string(31, 'x') + "y" + std::string(12, ' '), std::string(44, '.')},
        {TTextKind::MpcReport, "abcdefg", "sssssss"},
        {TTextKind::PhotometryDatabase, "; comment", "ooooooooo"},
        {TTextKind::PhotometryDatabase, "# Orvetica stars database", std::string(25, 'r')},
        {TTextKind::PhotometryDatabase, "#stars database", "..............."},
        {TTextKind::PhotometryDatabase, "12 00 00 +10 00 00 \"Vega\"", "...................pppppp"},
        {TTextKind::PhotometryDatabase, "\"x\" 12 00", "........."},
        {TTextKind::Editor, "; comment", "........."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(ColorMap(c.Kind, c.Line), c.Map);
    }
}

TEST(MpcReportText, DarkSkinLiftsShadeAndBlue)
{
    const TReportPalette light = ReportPalette(false, 0xFFFFFF);
    const TReportPalette dark = ReportPalette(true, 0x202020);
    EXPECT_EQ(light.Brown, 0x0080C0u);
    EXPECT_EQ(dark.Brown, 0x7098A8u);
    EXPECT_EQ(light.Purple, 0x9000E0u);
    EXPECT_EQ(dark.Purple, 0xC091FFu);
    // Compares the low byte with that of the light skin on the same background: the dark skin adds
    // 32, capped at 255 so that it cannot spill into the next colour byte.
    EXPECT_EQ(dark.Shade & 0xFF, std::min<uint32_t>(255, (ReportPalette(false, 0x202020).Shade & 0xFF) + 32));
}

} // namespace mpc_report_text_test

} // namespace ov::test
