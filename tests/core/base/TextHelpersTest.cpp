/*
 * Checks helpers for UTF-8 text: character classes, trimming, case changes, searching, hashing and
 * the deletion of marked blocks of lines. Case and class rules apply to ASCII only, so accented
 * letters pass through unchanged, while positions and counts are in whole characters rather than
 * bytes. Many tests run a table of cases and name the failing one in the message. Helpers that
 * change their argument in place get a fresh copy for each case.
 */
#include "vcl/TextHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {
namespace {

TEST(TextHelpers, CharacterClassesAreAsciiOnly)
{
    // Both ends of the range are tested, and below them the characters directly outside it, where
    // an off-by-one comparison would show.
    for (char32_t ch : {U'0', U'5', U'9'})
        EXPECT_TRUE(IsDigitChar(ch));
    // U+0663 is an Arabic-Indic digit three, U+FF11 a full-width one.
    for (char32_t ch : {U'/', U':', U'a', U'\u0663', U'\uFF11'})
        EXPECT_FALSE(IsDigitChar(ch));
    for (char32_t ch : {U'A', U'Z', U'a', U'z', U'm'})
        EXPECT_TRUE(IsLetterChar(ch));
    for (char32_t ch : {U'@', U'[', U'`', U'{', U'7', U'\u00E9'})
        EXPECT_FALSE(IsLetterChar(ch));
}

TEST(TextHelpers, BlankTextsAndDigits)
{
    // The text with the zero character is given an explicit length, because a plain literal would
    // end at the zero.
    const std::vector<std::pair<std::string, bool>> blank = {
        {"", true},     {" \t\r\n", true}, {std::string("\0\x01 ", 3), true},
        {" a ", false}, {"!", false},      {"é", false},
    };
    for (const auto& [text, expected] : blank)
        EXPECT_EQ(TextIsBlank(text), expected) << '"' << text << '"';

    EXPECT_FALSE(HasDigit(""));
    EXPECT_FALSE(HasDigit("Orion Nebula"));
    EXPECT_TRUE(HasDigit("M42"));
}

TEST(TextHelpers, TrimRemovesControlCharactersAndBlanks)
{
    EXPECT_EQ(TrimText(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimRightText(" \t a b \r\n"), " \t a b");
    EXPECT_EQ(TrimText(std::string("\0x\0", 3)), "x");
    EXPECT_EQ(TrimText("   "), "");
    EXPECT_EQ(TrimRightText(""), "");
    // C2 A0 is the no-break space in UTF-8; it is not treated as a blank, and its bytes must not
    // be cut apart.
    EXPECT_EQ(TrimText("\xC2\xA0é\xC2\xA0"), "\xC2\xA0é\xC2\xA0");
}

TEST(TextHelpers, UpperCaseAsciiLeavesOtherCharacters)
{
    EXPECT_EQ(UpperCaseAscii("naxis1 = été"), "NAXIS1 = éTé");
    EXPECT_EQ(UpperCaseAscii(""), "");
    EXPECT_EQ(LowerCaseAscii("D64_SXVH.SO ÉTÉ"), "d64_sxvh.so ÉtÉ");
    EXPECT_EQ(LowerCaseAscii(""), "");
}

TEST(TextHelpers, CapitalizeFirstTouchesOnlyALeadingLowerCaseLetter)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"abc", "Abc"}, {"zeta", "Zeta"}, {"Abc", "Abc"}, {"1abc", "1abc"},
        {"", ""},       {"éa", "éa"},     {" a", " a"},
    };
    for (const auto& [text, expected] : cases) {
        std::string t = text;
        CapitalizeFirst(t);
        EXPECT_EQ(t, expected);
    }
}

TEST(TextHelpers, StripAmpersandsRemovesEveryAmpersand)
{
    EXPECT_EQ(StripAmpersands("&File"), "File");
    // A doubled ampersand leaves nothing behind, not even one, so the two spaces around it remain.
    EXPECT_EQ(StripAmpersands("Save && Exit"), "Save  Exit");
    EXPECT_EQ(StripAmpersands("a&b&"), "ab");
    EXPECT_EQ(StripAmpersands(""), "");
}

TEST(TextHelpers, CharacterPositionsAndCountsAreInCharacters)
{
    // Positions count from 1, which leaves 0 free to mean that the character does not occur.
    EXPECT_EQ(LastCharPos('a', "banana"), 6);
    EXPECT_EQ(LastCharPos('b', "banana"), 1);
    EXPECT_EQ(LastCharPos('x', "banana"), 0);
    EXPECT_EQ(LastCharPos('a', ""), 0);
    // Byte offsets would give 6 and 4 here.
    EXPECT_EQ(LastCharPos('.', "Ä.b.c"), 4);
    EXPECT_EQ(LastCharPos(U'é', "éaé"), 3);

    EXPECT_EQ(CountChar('a', "banana"), 3);
    EXPECT_EQ(CountChar(U'é', "éaé"), 2);
    EXPECT_EQ(CountChar(U'°', "12°34'"), 1);
    EXPECT_EQ(CountChar('x', ""), 0);

    // The fallback applies to empty text only; otherwise the whole first character is decoded,
    // even if it takes two bytes.
    EXPECT_EQ(FirstCharOr("", U'?'), U'?');
    EXPECT_EQ(FirstCharOr("abc", U'?'), U'a');
    EXPECT_EQ(FirstCharOr("éa", U'?'), U'é');
}

TEST(TextHelpers, ReplaceCharInPlaceReplacesWholeCharacters)
{
    struct Case
    {
        std::string text;
        char32_t from;
        char32_t to;
        std::string expected;
    };
    // A replacement may change the length in bytes: é shrinks from two bytes to one, and a blank
    // grows into the two bytes of °.
    const std::vector<Case> cases = {
        {"a.b.c", '.', '_', "a_b_c"},
        {"é-é", U'é', 'e', "e-e"},
        {"12 34", ' ', U'°', "12°34"},
        {"abc", 'x', 'y', "abc"},
        // A stray byte that is not UTF-8 stays as it was.
        {"\xFF"
         "a",
         'a', 'b',
         "\xFF"
         "b"},
    };
    for (const Case& c : cases) {
        std::string t = c.text;
        ReplaceCharInPlace(t, c.from, c.to);
        EXPECT_EQ(t, c.expected);
    }
}

// The hash as it is defined on UTF-16 text.
int32_t ReferenceHash(const std::u16string& text)
{
    // For "a" this gives 5381 * 33 + 97 = 177670. The unsigned type makes the overflow of long
    // texts wrap in a defined way, and masking the top bit at the end keeps the result from being
    // negative.
    uint32_t h = 5381;
    for (char16_t unit : text)
        h = h * 33u + (unit & 0xFFu);
    return static_cast<int32_t>(h & 0x7FFFFFFFu);
}

TEST(TextHelpers, HashDJB2MatchesTheHashOfUtf16Text)
{
    EXPECT_EQ(HashDJB2(""), 5381);
    EXPECT_EQ(HashDJB2("a"), 177670);
    EXPECT_EQ(HashDJB2("ab"), 5863208);
    // Ω is U+03A9, so only 0xA9 counts; 𝛼 is a surrogate pair in UTF-16.
    const std::vector<std::pair<std::string, std::u16string>> texts = {
        {"M42_20240105_001.fit", u"M42_20240105_001.fit"},
        {"Ω Centauri", u"Ω Centauri"},
        {"𝛼 Lyr", u"𝛼 Lyr"},
        {"a long text whose hash wraps around 32 bits many times over",
         u"a long text whose hash wraps around 32 bits many times over"},
    };
    for (const auto& [utf8, utf16] : texts) {
        EXPECT_EQ(HashDJB2(utf8), ReferenceHash(utf16)) << utf8;
        EXPECT_GE(HashDJB2(utf8), 0);
    }
    // A Latin-1 byte hashes like the character it stands for.
    EXPECT_EQ(HashDJB2("\xE9"), HashDJB2("é"));
}

TEST(TextHelpers, SameTextIgnoringCaseFoldsOnlyAsciiLetters)
{
    struct Case
    {
        std::string a, b;
        bool same;
    };
    // The characters @, [, ` and { lie directly beside the letter ranges, so a comparison that
    // merely ignored the case bit would fail on them.
    const std::vector<Case> cases = {
        {"[FileOptions]", "[fileoptions]", true},
        {"", "", true},
        {"abc", "abcd", false},
        {"abc", "ab", false},
        {" FileOptions", "FileOptions", false},
        {"\xC3\xA9", "\xC3\x89", false}, // é and É: not ASCII
        {"@[`{", "@[`{", true},
        {"@", "`", false}, // 0x40 and 0x60 differ by the case bit but are no letters
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameTextIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(TextHelpers, FindLineContainingIgnoresCaseAndStartsAtStart)
{
    const std::vector<std::string> lines = {"[Camera]", "Gain=100", "[Mount]", "gain=5"};
    struct Case
    {
        std::string text;
        int32_t start;
        int32_t expected;
    };
    // The start index is included in the search, a negative one counts as 0, and one past the end
    // finds nothing. An empty text matches no line.
    const std::vector<Case> cases = {
        {"GAIN", 0, 1},  {"GAIN", 1, 1},    {"GAIN", 2, 3},  {"[mount]", 0, 2}, {"Exposure", 0, -1},
        {"gain", 4, -1}, {"gain", 100, -1}, {"gain", -3, 1}, {"", 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindLineContaining(c.text, lines, c.start), c.expected) << c.text << " from " << c.start;
    }
    EXPECT_EQ(FindLineContaining("x", {}, 0), -1);
}

// Each line carries its original index, so the expected lists show directly which lines were
// deleted.
std::vector<std::string> NumberedLines(int32_t count)
{
    std::vector<std::string> lines;
    for (int32_t i = 0; i < count; ++i)
        lines.push_back("L" + std::to_string(i));
    return lines;
}

TEST(TextHelpers, DeleteMarkedLinesRemovesBothBlocks)
{
    std::vector<std::string> lines = NumberedLines(10);
    lines[2] = "#A begin";
    lines[6] = "#B end";
    const std::vector<std::string> expected = {"L0", "L1", "L4", "L5", "L9"};

    std::vector<std::string> t = lines;
    DeleteMarkedLines(t, "#A", 2, "#B", 3);
    EXPECT_EQ(t, expected);
}

// The Mark2 block goes first; the Mark1 block keeps the index found before
// anything was deleted, so with Mark2 above Mark1 the lines that slid up into
// its place go.
TEST(TextHelpers, DeleteMarkedLinesDeletesTheMark2BlockFirst)
{
    struct TCase
    {
        std::vector<std::string> Lines;
        int32_t Count1, Count2;
        std::vector<std::string> Expected;
    };
    // In the first case #B and x1 go, leaving x2, #A, y1, y2, z. The index 3 found earlier for #A
    // now points at y2, so that line is deleted and #A stays.
    const TCase cases[] = {
        {{"#B", "x1", "x2", "#A", "y1", "y2", "z"}, 1, 2, {"x2", "#A", "y1", "z"}},
        {{"L0", "L1", "#B", "L3", "L4", "L5", "#A", "L7", "L8", "L9"},
         3,
         2,
         {"L0", "L1", "L4", "L5", "#A", "L7"}},
        {{"#A", "x1", "#B", "y1"}, 1, 1, {"x1", "y1"}},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> lines = c.Lines;
        DeleteMarkedLines(lines, "#A", c.Count1, "#B", c.Count2);
        EXPECT_EQ(lines, c.Expected) << ::testing::PrintToString(c.Lines);
    }
}

TEST(TextHelpers, DeleteMarkedLinesUsesTheLastMarkedLine)
{
    std::vector<std::string> lines = NumberedLines(8);
    lines[1] = "#A";
    lines[4] = "x #A x";
    lines[6] = "#B";
    DeleteMarkedLines(lines, "#A", 1, "#B", 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"L0", "#A", "L2", "L3", "L5", "L7"}));
}

TEST(TextHelpers, DeleteMarkedLinesSkipsLinesPastTheEndAndOverlaps)
{
    std::vector<std::string> lines = NumberedLines(6);
    lines[1] = "#A";
    lines[2] = "#B";
    DeleteMarkedLines(lines, "#A", 3, "#B", 10);
    EXPECT_EQ(lines, (std::vector<std::string>{"L0"}));
}

TEST(TextHelpers, DeleteMarkedLinesNeedsBothMarks)
{
    // Marks are case-sensitive, so "#B" does not match "#b", and an empty mark counts as not
    // found. If either mark is missing, the other block stays as well.
    const std::vector<std::string> original = {"#A", "L1", "#b", "L3"};
    for (const auto& [mark1, mark2] : std::vector<std::pair<std::string, std::string>>{
             {"#A", "#B"}, {"#C", "#b"}, {"", "#b"}, {"#A", ""}}) {
        std::vector<std::string> lines = original;
        DeleteMarkedLines(lines, mark1, 1, mark2, 1);
        EXPECT_EQ(lines, original) << mark1 << " / " << mark2;
    }
}

} // namespace
} // namespace ov
