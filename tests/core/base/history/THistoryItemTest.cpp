/*
 * Covers a single history entry: its defaults, its copying, the texts shown to the user, and the
 * one-line form used in history files. The small builders below make filter entries and event
 * entries, and the tests compare what the entry produces with exact strings. Display text carries
 * a time or a position and can be translated; the file line carries a numeric code instead, and
 * reading trusts that code alone. The later tests join both directions, writing an entry and
 * reading it back, and then feed the reader malformed lines.
 */
#include "base/history/THistoryItem.h"

#include "base/TimeUTC.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace ov;

namespace {

// Parameters fill the array from the front and the rest keep the unset value given by the
// constructor. The copy does not check the length, so the list must not be longer than Params.
THistoryItem Filter(uint8_t code, std::initializer_list<double> params, bool masked = false,
                    const std::string& text = std::string(kVoidText))
{
    THistoryItem item;
    item.Kind = kHistoryKindFilter;
    item.FilterKind = code;
    std::copy(params.begin(), params.end(), item.Params.begin());
    item.Masked = masked;
    item.Text = text;
    return item;
}

// FilterKind stays at its default of 60, and that is what makes the file line use the event codes
// from 900 up.
THistoryItem Event(uint8_t kind, const std::string& text, bool masked = false)
{
    THistoryItem item;
    item.Kind = kind;
    item.Text = text;
    item.Masked = masked;
    return item;
}

// A line of the text form: Body (ASCII), blanks up to 68 characters, then Code.
std::string FileLine(const std::string& body, const std::string& code)
{
    // size() counts bytes, hence the ASCII condition. The comparison comes first because the
    // subtraction is unsigned and would wrap for a body longer than 68.
    return body + std::string(body.size() < 68 ? 68 - body.size() : 0, ' ') + code;
}

// A fake translator: the angle brackets show exactly which pieces of a text went through
// translation.
std::string Angled(const std::string& text)
{
    return "<" + text + ">";
}

} // namespace

TEST(THistoryItem, NewEntryIsAnUnsetEventStampedNow)
{
    // The stamp is local time, so the UTC offset is added on both sides, and the two readings
    // bracket the moment of construction.
    const double before = NowUTC() + LocalUTCOffset();
    THistoryItem item;
    const double after = NowUTC() + LocalUTCOffset();
    EXPECT_EQ(item.Kind, 0);
    EXPECT_EQ(item.FilterKind, 60);
    EXPECT_GE(item.Time, before);
    EXPECT_LE(item.Time, after);
    // The number is spelled out instead of using kUnsetParam, so the default itself is pinned.
    for (double p : item.Params)
        EXPECT_EQ(p, -123456789.5);
    EXPECT_EQ(item.Text, "<void>");
    EXPECT_EQ(item.DisplayText, "");
    EXPECT_FALSE(item.Masked);
    EXPECT_FALSE(item.ParamsMissing);
    EXPECT_FALSE(item.Replayed);
}

TEST(THistoryItem, AssignToCopiesEveryField)
{
    // Each field is moved off its default, since a field that AssignTo forgot would otherwise
    // still compare equal to the one in a fresh copy.
    THistoryItem source = Filter(47, {1.5, -2}, true, "some text");
    source.Time = 45000.25;
    source.DisplayText = "cached";
    source.ParamsMissing = true;
    source.Replayed = true;
    THistoryItem copy;
    source.AssignTo(copy);
    EXPECT_EQ(copy.Kind, source.Kind);
    EXPECT_EQ(copy.FilterKind, source.FilterKind);
    EXPECT_EQ(copy.Time, source.Time);
    EXPECT_EQ(copy.Params, source.Params);
    EXPECT_EQ(copy.Text, source.Text);
    EXPECT_EQ(copy.DisplayText, source.DisplayText);
    EXPECT_TRUE(copy.Masked);
    EXPECT_TRUE(copy.ParamsMissing);
    EXPECT_TRUE(copy.Replayed);
}

TEST(THistoryItem, ParamsText)
{
    const double u = kUnsetParam;
    // Each set value is followed by two blanks and unset ones are skipped. Two more blanks go in
    // front of the second group, whose start depends on the code: with 18 it is index 5, so 1.5
    // ends in four blanks; with 56 it is index 1, so the gap follows the 10.
    const struct
    {
        uint8_t code;
        std::initializer_list<double> params;
        const char* text;
    } cases[] = {
        {18, {}, ""},
        // The gap of the second group (index 5 for most codes) comes even
        // when no parameter follows it.
        {18, {1.5}, "1.5    "},
        {18, {1, u, 3}, "1  3    "},
        {18, {1, 2, 3, 4, 5, 6}, "1  2  3  4  5    6  "},
        {56, {10, 20, 30}, "10    20  30  "},
        // No gap in front of the first parameter written.
        {56, {u, 20}, "20  "},
        {52, {1, 2, 3, 4, 5, 6, 7}, "1  2  3  4  5  6    7  "},
        {18, {1.0 / 3, 0.1, -2.5e-3, 65535, 1e20}, "0.333333333333333  0.1  -0.0025  65535  1E20    "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Filter(c.code, c.params).ParamsText(), c.text) << c.text;
}

TEST(THistoryItem, DescriptionText)
{
    const double u = kUnsetParam;
    // The flag outranks the stored 1.5: the description must be a question mark.
    THistoryItem missing = Filter(18, {1.5});
    missing.ParamsMissing = true;
    // Code 61 takes an image but no parameters, so the flag adds no question mark behind the file
    // name.
    THistoryItem missingImageOp = Filter(61, {}, false, "/data/dark.fit");
    missingImageOp.ParamsMissing = true;
    // Binning shows its factor twice and adds [average] when the second parameter is 1. Image
    // operations show the file name after the last slash of either kind, or a question mark
    // without one; codes such as 68 and 104 then add their parameters or a second question mark.
    // In other texts a carriage return becomes a bar and a line feed becomes a blank.
    const struct
    {
        THistoryItem item;
        std::string text;
    } cases[] = {
        {Filter(74, {2, 1}), "2 x 2  [average]"},
        {Filter(74, {3, 0.5}), "3 x 3"},
        {Filter(74, {1.5, u}), "1.5 x 1.5"},
        {Filter(61, {}, false, "/data/flats/flat.fit"), "flat.fit"},
        {Filter(62, {}, false, "C:\\images\\dark.fit"), "dark.fit"},
        {Filter(61, {}), "?"},
        {missingImageOp, "dark.fit"},
        {Filter(68, {3}, false, "/a/b.fit"), "b.fit  3    "},
        {Filter(68, {}, false, "/a/b.fit"), "b.fit  ?"},
        {Filter(104, {}), "?  ?"},
        {missing, "?"},
        {Filter(58, {}, false, "a+b"), "a+b"},
        {Filter(58, {2}, false, "x*2"), "2    x*2"},
        {Filter(58, {}, false, "line1\r\nline2\nend"), "line1| line2 end"},
        {Event(8, "abc"), "abc"},
        {Event(8, ""), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.item.DescriptionText(), c.text) << c.text;
}

TEST(THistoryItem, DescriptionIsCutTo200Characters)
{
    EXPECT_EQ(Filter(58, {}, false, std::string(300, 'x')).DescriptionText(), std::string(200, 'x'));
    // Each accent takes two bytes, so a cut at 200 bytes would keep only 97 of them behind the
    // parameter and split the next one.
    std::string accents;
    for (int i = 0; i < 300; ++i)
        accents += "é";
    std::string expected = "7    ";
    for (int i = 0; i < 195; ++i)
        expected += "é";
    // Five characters of parameters and blanks, then 195 whole characters.
    EXPECT_EQ(Filter(58, {7}, false, accents).DescriptionText(), expected);
}

TEST(THistoryItem, ToTextShowsTimeOrPosition)
{
    THistoryItem gauss = Filter(18, {1.5}, true);
    // Time counts days, and its fraction is the time of day; the whole days do not show up in the
    // text.
    gauss.Time = 45000 + (13 * 3600 + 2 * 60 + 3) / 86400.0;
    EXPECT_EQ(gauss.ToText(4), " 13:02:03     Gauss    1.5     [Mask]");
    // A negative position drops the prefix, even though the entry has a time.
    EXPECT_EQ(gauss.ToText(-1), "Gauss    1.5     [Mask]");
    // A time of zero means unknown, as after reading a file, so the position is shown instead:
    // counted from one and padded to two digits, 0 becomes 01 and 149 becomes 150.
    gauss.Time = 0;
    EXPECT_EQ(gauss.ToText(0), " 01)      Gauss    1.5     [Mask]");
    EXPECT_EQ(gauss.ToText(11), " 12)      Gauss    1.5     [Mask]");
    EXPECT_EQ(gauss.ToText(149), " 150)      Gauss    1.5     [Mask]");
}

TEST(THistoryItem, ToTextForms)
{
    // Code 60 does have a name, but an entry carrying it is shown as question marks.
    THistoryItem noOperation = Filter(kFilterKindOther, {});
    THistoryItem binning = Filter(74, {2, 1}, true);
    // A filter keeps the four blanks behind its name even when nothing follows, while an event
    // without text shows its name alone. The unnamed code 200 leaves just the blanks and its
    // parameters.
    const struct
    {
        THistoryItem item;
        const char* text;
    } cases[] = {
        {Filter(13, {}), "Deinterlace    "},
        {Filter(13, {}, true), "Deinterlace     [Mask]"},
        {binning, "Binning    2 x 2  [average]   [Mask]"},
        {noOperation, "???"},
        {Event(8, "abc"), "Script    abc"},
        {Event(8, "abc", true), "Script    abc   [Mask]"},
        {Event(8, "<void>"), "Script"},
        {Event(19, ""), "Image -> FFT"},
        {Event(0, "x"), "<None>    x"},
        {Filter(200, {1}), "    1    "},
    };
    // The row is copied because the table is const and the time has to be cleared.
    for (auto c : cases) {
        c.item.Time = 0;
        EXPECT_EQ(c.item.ToText(-1), c.text) << c.text;
    }
}

TEST(THistoryItem, ToTextTranslatesNamesAndTheMaskWord)
{
    THistoryItem gauss = Filter(18, {1.5}, true);
    gauss.Time = 0;
    // The name and the word inside the mark are translated separately; position, parameters and
    // brackets stay as they are.
    EXPECT_EQ(gauss.ToText(0, Angled), " 01)      <Gauss>    1.5     [<Mask>]");
    THistoryItem script = Event(8, "abc", true);
    script.Time = 0;
    // The event's own text must not reach the translator.
    EXPECT_EQ(script.ToText(-1, Angled), "<Script>    abc   [<Mask>]");
    // The mark goes behind the translated text's second-to-last character,
    // counted in characters, not bytes.
    const auto endsInBlankAndAccent = [](const std::string& text) { return text + " é"; };
    EXPECT_EQ(script.ToText(-1, endsInBlankAndAccent), "Script é    abc   [Mask é]");
    THistoryItem noText = Event(8, "<void>", true);
    EXPECT_EQ(noText.ToText(-1, endsInBlankAndAccent), "Script é [Mask é]");
}

TEST(THistoryItem, FileLines)
{
    const double u = kUnsetParam;
    // A filter writes A and its code in three digits, an event 900 plus its kind, so kind 8 gives
    // A908. Parameters stop at the first unset one: the 4 behind the gap in the Shift row is lost.
    // Inside a text, quotes and backquotes become apostrophes and a bar becomes a slash, which
    // frees the backquote and the bar to stand for carriage return and line feed.
    const struct
    {
        THistoryItem item;
        std::string line;
    } cases[] = {
        {Filter(18, {1.5}, true), FileLine("Gauss: 1.5 [Mask]", "A018")},
        {Event(8, "abc"), FileLine("Script \"abc\"", "A908")},
        {Event(8, "abc", true), FileLine("Script \"abc\" [Mask]", "A908")},
        {Filter(13, {}), FileLine("Deinterlace", "A013")},
        {Filter(0, {}), FileLine("Add constant", "A000")},
        {Filter(107, {1}), FileLine("Local histogram equalization: 1", "A107")},
        {Event(29, "<void>"), FileLine("Wavelet", "A929")},
        {Event(0, ""), FileLine("<None>", "A900")},
        {Filter(47, {-3.5, 2, u, 4}), FileLine("Shift: -3.5 2", "A047")},
        {Filter(58, {1, 2}, false, "a*2"), FileLine("Formula \"a*2\" 1 2", "A058")},
        {Event(8, "say \"hi\"\r\nbye|x`"), FileLine("Script \"say 'hi'`|bye/x'\"", "A908")},
        {Filter(18, {1.0 / 3, 1e-6, 1e20}), FileLine("Gauss: 0.333333333333333 1E-6 1E20", "A018")},
        // Past 68 characters the code follows without blanks.
        {Event(8, std::string(70, 'x')), "Script \"" + std::string(70, 'x') + "\"A908"},
        // No line for entries without a code of their own.
        {Filter(kFilterKindOther, {1}), ""},
        {Filter(108, {1}), ""},
        {Event(30, "abc"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistoryItemToFileLine(c.item), c.line) << c.line;
}

TEST(THistoryItem, FileLinesArePaddedInCharacters)
{
    const std::string line = HistoryItemToFileLine(Event(8, "é°"));
    // The body has 11 characters in 13 bytes, so 57 blanks bring it to 68 characters; padding by
    // bytes would add two too few.
    EXPECT_EQ(line, "Script \"é°\"" + std::string(57, ' ') + "A908");
}

TEST(THistoryItem, FromFileLineRefusesNonEntries)
{
    // An entry needs at least seven characters, must not start with "#" or ";", and must end in a
    // capital A with three digits. The number has to be 0 to 107 or 900 to 929, and even one blank
    // behind it spoils the match.
    const char* lines[] = {
        "",
        "A018",
        "GaA018",
        "ééA018", // six characters, eight bytes
        "# Orvetica 8 Processing history",
        "#",
        "#auss: 1.5                A018",
        ";auss: 1.5                A018",
        "Gauss: 1.5                B018",
        "Gauss: 1.5                a018",
        "Gauss: 1.5                A150",
        "Script \"abc\"             A950",
        "Gauss: 1.5                A108",
        "Gauss: 1.5                A899",
        "Script                    A930",
        "Gauss: 1.5                A01x",
        "Gauss: 1.5                A 18",
        "Gauss: 1.5                A+18",
        "Gauss: 1.5                A-01",
        "Gauss: 1.5                A1018",
        "Gauss: 1.5                A018 ",
    };
    for (const char* line : lines) {
        // The entry starts with values of its own, so a reader that reset or filled it before
        // checking the whole code would be caught.
        THistoryItem item = Filter(47, {7}, true, "kept");
        item.Time = 123;
        EXPECT_FALSE(item.FromFileLine(line)) << line;
        // A refused line leaves the entry as it was.
        EXPECT_EQ(item.FilterKind, 47) << line;
        EXPECT_EQ(item.Params[0], 7) << line;
        EXPECT_EQ(item.Text, "kept") << line;
        EXPECT_EQ(item.Time, 123) << line;
        EXPECT_TRUE(item.Masked) << line;
    }
}

TEST(THistoryItem, FromFileLineReadsTheCodeNotTheName)
{
    // Numbers below 900 set FilterKind and make the entry a filter; from 900 up they set Kind and
    // leave FilterKind at 60. A901 is therefore an entry of the filter kind without a filter code.
    const struct
    {
        const char* line;
        uint8_t kind;
        uint8_t filterKind;
    } cases[] = {
        {"GauA018", 1, 18},     {"Whatever: 1   A000", 1, 0}, {"x      A107", 1, 107},
        {"Gauss  A060", 1, 60}, {"Script A900", 0, 60},       {"Script A901", 1, 60},
        {"Script A908", 8, 60}, {"Script A929", 29, 60},      {"ééééééA018", 1, 18},
    };
    for (const auto& c : cases) {
        THistoryItem item;
        EXPECT_TRUE(item.FromFileLine(c.line)) << c.line;
        EXPECT_EQ(item.Kind, c.kind) << c.line;
        EXPECT_EQ(item.FilterKind, c.filterKind) << c.line;
        // The line holds no time, and zero makes ToText fall back to the position.
        EXPECT_EQ(item.Time, 0) << c.line;
    }
}

TEST(THistoryItem, FromFileLineStartsFromAFreshEntry)
{
    // Everything is preset, so anything left over from the old entry would show: the 8 in the
    // second parameter must turn into the unset value.
    THistoryItem item = Filter(47, {7, 8, 9}, true, "old");
    item.DisplayText = "old line";
    item.ParamsMissing = true;
    item.Replayed = true;
    ASSERT_TRUE(item.FromFileLine(FileLine("Gauss: 1.5", "A018")));
    EXPECT_EQ(item.Params[0], 1.5);
    EXPECT_EQ(item.Params[1], kUnsetParam);
    EXPECT_EQ(item.Text, "<void>");
    EXPECT_EQ(item.DisplayText, "");
    EXPECT_FALSE(item.Masked);
    EXPECT_FALSE(item.ParamsMissing);
    EXPECT_FALSE(item.Replayed);
}

TEST(THistoryItem, FromFileLineFields)
{
    const double u = kUnsetParam;
    // The mark is searched from the end of the line, and a closed one is left out when the numbers
    // are read. After that the first colon or quote decides: a colon starts the parameters, a
    // quote starts a text with the parameters behind it.
    const struct
    {
        std::string line;
        bool masked;
        std::string text;
        std::vector<double> params; // the rest unset
    } cases[] = {
        {FileLine("Gauss: 1.5 [Mask]", "A018"), true, "<void>", {1.5}},
        {FileLine("Script \"abc\"", "A908"), false, "abc", {}},
        {FileLine("Script \"abc\" [Mask]", "A908"), true, "abc", {}},
        {FileLine("Shift: -3.5 2", "A047"), false, "<void>", {-3.5, 2}},
        {FileLine("Formula \"a*2\" 1 2", "A058"), false, "a*2", {1, 2}},
        {FileLine("Deinterlace", "A013"), false, "<void>", {}},
        // Without a colon or a quote nothing past the name is read.
        {FileLine("Gauss 1.5", "A018"), false, "<void>", {}},
        // A mark at the very start is not one.
        {FileLine("[Mask] 1.5", "A018"), false, "<void>", {}},
        // A mark without "]" still marks; nothing is deleted.
        {FileLine("Gauss: 1.5 [Mask", "A018"), true, "<void>", {1.5}},
        {FileLine("Gauss: 1.5 [Mask 2", "A018"), true, "<void>", {1.5, 2}},
        // Everything up to "]" goes with the mark.
        {FileLine("Gauss: 1.5 [Mask 2] 3", "A018"), true, "<void>", {1.5, 3}},
        // A text without its closing quote loses its last character.
        {"Script \"abcd A908", false, "abcd", {}},
        {"Script \"abcdA908", false, "abc", {}},
        {"Script \"A908", false, "", {}},
        // Line breaks come back; the apostrophes that replaced quotes stay.
        {FileLine("Script \"say 'hi'`|bye/x\"", "A908"), false, "say 'hi'\r\nbye/x", {}},
        // Exponent texts fall apart into two numbers at the letter.
        {FileLine("Gauss: 1E-6", "A018"), false, "<void>", {1, -6}},
        {FileLine("Gauss: 1E20 7", "A018"), false, "<void>", {1, 20, 7}},
        // A number beyond a double is skipped; the next one still counts.
        {FileLine("Gauss: " + std::string(400, '9') + " 7", "A018"), false, "<void>", {7}},
        {FileLine("Gauss: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18", "A018"),
         false,
         "<void>",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {FileLine("Gauss: abc", "A018"), false, "<void>", {}},
        // A colon after the first quote belongs to the text.
        {FileLine("Formula \"a>0?b:c\" 2", "A058"), false, "a>0?b:c", {2}},
        {FileLine("Script \"12:30\"", "A908"), false, "12:30", {}},
        // A quote after the colon is only a separator.
        {FileLine("Gauss: 1.5 \"x\" 2", "A018"), false, "<void>", {1.5, 2}},
        // The entry's mark is the last one; a text that mentions it stays whole.
        {FileLine("Script \"see [Mask] x\" [Mask]", "A908"), true, "see [Mask] x", {}},
    };
    for (const auto& c : cases) {
        THistoryItem item;
        ASSERT_TRUE(item.FromFileLine(c.line)) << c.line;
        EXPECT_EQ(item.Masked, c.masked) << c.line;
        EXPECT_EQ(item.Text, c.text) << c.line;
        // The whole array is compared, so a number too many or a value in the wrong slot fails
        // too. In the row with 18 numbers the last two find no slot and are dropped.
        for (size_t i = 0; i < item.Params.size(); ++i)
            EXPECT_EQ(item.Params[i], i < c.params.size() ? c.params[i] : u) << c.line << " [" << i << "]";
    }
}

TEST(THistoryItem, FileLineRoundTrips)
{
    // Fills all sixteen slots, from -7 to 11.75 in steps that a double holds exactly, so the
    // comparison can be strict.
    THistoryItem all = Filter(99, {});
    for (int i = 0; i < 16; ++i)
        all.Params[i] = i * 1.25 - 7;
    // The numbers are picked to survive the text form, with no more than 15 digits and no exponent
    // in the written line. A value like 1e-6 would not do: it is written as 1E-6 and read back as
    // 1 and -6.
    const THistoryItem items[] = {
        Filter(18, {1.5}, true),
        Filter(47, {-3.5, 2.25, 0.1, 1e-4, 123456789012345}),
        all,
        Filter(13, {}),
        Filter(61, {}, true, "/data/flats/master flat.fit"),
        Filter(89, {0.5, 1}, false, "/a/b.fit"),
        Event(8, "abc"),
        Event(8, "<void>"),
        Event(24, "Ménage à trois °"),
        Event(8, "two\r\nlines"),
        Event(8, "a \"quoted: text\" [Mask] here", true),
    };
    for (const auto& source : items) {
        const std::string line = HistoryItemToFileLine(source);
        THistoryItem back;
        ASSERT_TRUE(back.FromFileLine(line)) << line;
        EXPECT_EQ(back.FilterKind, source.FilterKind) << line;
        // A FilterKind other than 60 is what the line stores, and reading it back makes the entry
        // a filter.
        EXPECT_EQ(back.Kind, source.FilterKind == kFilterKindOther ? source.Kind : kHistoryKindFilter)
            << line;
        EXPECT_EQ(back.Params, source.Params) << line;
        EXPECT_EQ(back.Masked, source.Masked) << line;
        EXPECT_EQ(back.Time, 0) << line;
        // Writing the entry again must give the same line, which holds even where the first pass
        // replaced quotes, because apostrophes are written unchanged.
        EXPECT_EQ(HistoryItemToFileLine(back), line);
    }
    // Texts survive but for their quotes, which become apostrophes.
    THistoryItem back;
    ASSERT_TRUE(back.FromFileLine(HistoryItemToFileLine(Event(8, "a \"quoted: text\" [Mask] here", true))));
    EXPECT_EQ(back.Text, "a 'quoted: text' [Mask] here");
    ASSERT_TRUE(back.FromFileLine(HistoryItemToFileLine(Event(24, "Ménage à trois °"))));
    EXPECT_EQ(back.Text, "Ménage à trois °");
    ASSERT_TRUE(back.FromFileLine(HistoryItemToFileLine(Event(8, "two\r\nlines"))));
    EXPECT_EQ(back.Text, "two\r\nlines");
}

TEST(THistoryItem, HostileLinesNeverCrash)
{
    // Each line ends in a valid code, so each must be accepted however broken the part before it
    // is. The long ones reach a megabyte to strain the searches for quotes, colons and marks; the
    // row with a NUL byte passes its length of 15 so that it is not cut short.
    std::vector<std::string> lines = {
        std::string(1 << 20, 'x') + "A018",
        ": " + std::string(1 << 20, '1') + "A018",
        std::string(1 << 16, '"') + "A908",
        std::string(1 << 16, ':') + "A018",
        std::string(1 << 16, '[') + "[Mask" + std::string(1 << 16, ']') + "A018",
        "\"\"\"\"\"\"A908",
        "[Mask]]]]]A018",
        "A018A018A018",
        std::string("\xff\xfe\x00\x01garbageA018", 15),
        "Gauss: \xc3 1 \xe2\x82 2 A018",
        "Gauss: -.- ,,, 1..2 --3 +-4 A018",
        "Gauss: 1e99999 1E-99999 nan inf A018",
    };
    for (const auto& line : lines) {
        THistoryItem item;
        // Only the first 40 bytes go into a failure message, since a line can be a megabyte long.
        EXPECT_TRUE(item.FromFileLine(line)) << line.substr(0, 40);
        // What was read must also be fit for writing and showing; the values themselves are not
        // checked here.
        EXPECT_FALSE(HistoryItemToFileLine(item).empty());
        EXPECT_FALSE(item.ToText(0).empty());
    }
}
