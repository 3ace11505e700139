#include "script/TBasicTokenizer.h"
#include "vcl/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {
namespace {

// Every token of Text up to the end, as "kind:text", with "@line" when the
// token is not on line 1.
std::string Scan(const std::u16string& text)
{
    TBasicTokenizer t(text);
    std::string out;
    t.Next();
    for (int guard = 0; guard < 1000; ++guard) {
        const TBasicToken& token = t.NextToken;
        out += (out.empty() ? "" : " ") + std::to_string(token.Kind) + ":" + Utf8FromUtf16(token.Text);
        if (token.Line != 1) out += "@" + std::to_string(token.Line);
        if (token.Kind == tkEndOfText) break;
        t.Next();
    }
    return out;
}

std::string Scan(std::string_view text)
{
    return Scan(Utf16FromUtf8(text));
}

struct TScanCase
{
    const char* Text;
    const char* Tokens;
};

TEST(ScriptTokenizer, EdgeCases)
{
    const TScanCase cases[] = {
        // A number or name with ":" at the start of a line is a label; later on
        // the line the same forms are ordinary tokens.
        {"10 print 10", "27:10 41:print 37:10 0:"},
        {"10: x", "27:10 24:x 0:"},
        {"start : x = start", "27:start 24:x 15: 24:start 0:"},
        {"x: y: z", "27:x 24:y 4: 24:z 0:"},
        {"print\n20 cls", "41:print 8: 27:20@2 3:cls@2 0:@2"},
        // "end" with if/while/sub/function is one token without text; another
        // F/I/S/W word makes it invalid; alone it stays END.
        {"end if", "12: 0:"},
        {"END   While", "13: 0:"},
        {"end\tsub", "14: 0:"},
        {"End Function", "14: 0:"},
        {"endif endwhile endsub endfunction", "12: 13: 14: 14: 0:"},
        {"End For x", "55:End 24:x 0:"},
        {"end", "11: 0:"},
        {"end\nx", "11: 8: 24:x@2 0:@2"},
        {"end 5", "11: 37:5 0:"},
        // Numbers: a leading point gets a 0, an exponent takes its sign, two
        // points make an invalid token, "#" after a number is dropped.
        {"x = .5", "24:x 15: 37:0.5 0:"},
        {"x = 1.5e-3 + 2E+2", "24:x 15: 37:1.5e-3 39: 37:2E+2 0:"},
        {"x = 1.2.3", "24:x 15: 55:1.2.3 0:"},
        {"x = 12# + 1", "24:x 15: 37:12 39: 37:1 0:"},
        // The text ends right after an exponent letter: nothing is read past it.
        {"x = 1e", "24:x 15: 55:1e 0:"},
        {"x = 1E", "24:x 15: 55:1E 0:"},
        {"x = 1e\ny", "24:x 15: 55:1e 8: 24:y@2 0:@2"},
        {"x = 1ex", "24:x 15: 55:1ex 0:"},
        // Hexadecimal in decimal, as 32-bit two's complement.
        {"x = &HFF", "24:x 15: 37:255 0:"},
        {"x = &hffffffff", "24:x 15: 37:-1 0:"},
        {"x = &H7FFFFFFF", "24:x 15: 37:2147483647 0:"},
        {"x = &H0000000001", "24:x 15: 37:1 0:"},
        {"x = &H", "24:x 15: 55:$ 0:"},
        {"x = &H100000000", "24:x 15: 55:$100000000 0:"},
        {"x = &5", "24:x 15: 55: 37:5 0:"},
        // Comments end the line with the text "REM" and count it once.
        {"x = 1 ' say \"hi\"\ny", "24:x 15: 37:1 8:REM 24:y@2 0:@2"},
        {"rem all of this\r\ny", "8:REM 24:y@2 0:@2"},
        {"REM", "8:REM 0:@2"},
        {"remark = 1", "24:remark 15: 37:1 0:"},
        // Strings have no escapes; quotes, colons and apostrophes inside do not
        // cut; an unclosed string leaves the next line alone.
        {"print \"a:b'c\"", "41:print 51:a:b'c 0:"},
        {"print \"abc\nx", "41:print 35:abc 8: 24:x@2 0:@2"},
        {"print \"\"", "41:print 51: 0:"},
        // Keywords in any case keep their text; one-letter words never are.
        {"PRINT If tHeN", "41:PRINT 25:If 52:tHeN 0:"},
        {"call gosub exit break", "18:call 18:gosub 2:exit 2:break 0:"},
        {"function sub", "49:function 49:sub 0:"},
        {"image.open$ x_1 a#b", "24:image.open$ 24:x_1 24:a#b 0:"},
        {"<= <> < >= > = ^ [ ] { } ( ) ; , - * / +",
         "29: 36: 28: 23: 22: 15: 40: 47: 46: 21: 20: 44: 43: 45: 5: 30: 32: 48: 39: 0:"},
        {"x ? y", "24:x 55:? 24:y 0:"},
        {"a\r\rb\n\nc", "24:a 8: 8:@2 24:b@3 8:@3 8:@4 24:c@5 0:@5"},
        {"", "0:"},
    };
    for (const TScanCase& c : cases)
        EXPECT_EQ(Scan(c.Text), c.Tokens) << c.Text;
}

TEST(ScriptTokenizer, ScansEveryCharacterAndStopsAtTheFirstZero)
{
    EXPECT_EQ(Scan(u"x = \u00e9"), "24:x 15: 55:\u00e9 0:");
    EXPECT_EQ(Scan(std::u16string(u"x\0y", 3)), "24:x 0:");
}

TEST(ScriptTokenizer, KeywordKinds)
{
    EXPECT_EQ(TBasicTokenizer::KeywordKind(u"x"), tkIdentifier);
    EXPECT_EQ(TBasicTokenizer::KeywordKind(u"Mod"), tkMod);
    EXPECT_EQ(TBasicTokenizer::KeywordKind(u"CONTINUE"), tkContinue);
    EXPECT_EQ(TBasicTokenizer::KeywordKind(u"endfunctions"), tkIdentifier);
    EXPECT_EQ(TBasicTokenizer::KeywordKind(u"print$"), tkIdentifier);
}

TEST(ScriptTokenizer, TextToNumberTakesTheWholeTextOrNothing)
{
    struct TCase
    {
        const char16_t* Text;
        bool Ok;
        double Value;
    };
    const TCase cases[] = {
        {u"12", true, 12},    {u"-1", true, -1},    {u"+2.5", true, 2.5},  {u"0.5", true, 0.5},
        {u"1.", true, 1},     {u"1e3", true, 1000}, {u"1E-2", true, 0.01}, {u"1e", false, 0},
        {u"1.2.3", false, 0}, {u"inf", false, 0},   {u"nan", false, 0},    {u"0x10", false, 0},
        {u" 1", false, 0},    {u"", false, 0},      {u".", false, 0},      {u"1e400", false, 0},
        {u"12abc", false, 0}, {u"-", false, 0},
    };
    for (const TCase& c : cases) {
        double value = -99;
        EXPECT_EQ(TryTextToNumber(c.Text, value), c.Ok) << Utf8FromUtf16(c.Text);
        EXPECT_EQ(value, c.Value) << Utf8FromUtf16(c.Text);
        EXPECT_EQ(TextToNumber(c.Text), c.Value);
    }
}

// The FOR ordinal and the subroutine context, as every pass sees them.
TEST(ScriptTokenizer, ContextIsTheSameInEveryPass)
{
    const std::u16string text = u"for i = 1 to 2\nnext\nsub f(a, b)\nfor j = 1 to 2\nnext\nendsub\nx = 1";
    TBasicTokenizer t(text);
    for (int pass = 0; pass < 3; ++pass) {
        t.Reset();
        EXPECT_EQ(t.NextKind(), tkEndOfLine);
        std::vector<std::string> seen;
        for (t.Next(); t.NextKind() != tkEndOfText; t.Next()) {
            const TBasicToken& token = t.NextToken;
            if (token.Kind == tkFor) seen.push_back("for" + std::to_string(t.State.ForCount));
            if (token.Kind == tkIdentifier)
                seen.push_back(Utf8FromUtf16(token.Text) +
                               (t.State.InSub ? "@" + Utf8FromUtf16(t.State.SubName) : "") +
                               (t.State.InHeader ? "h" : ""));
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"for1", "i", "f@fh", "a@fh", "b@fh", "for2", "j@f", "x"}))
            << "pass " << pass;
    }
}

} // namespace
} // namespace ov
