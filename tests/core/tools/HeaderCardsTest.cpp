/*
 * Checks which columns of a FITS header card get a colour, which rows refuse typing, and how strip
 * drags and clicks turn into columns. Handmade cards from Card are compared with span lists built
 * by ValueKeyword, Grey and Blue. With CFITSIO available, cards read from real files go through
 * the same rule, and each coloured string or comment is held against the library's own parse.
 */
#include "tools/HeaderCards.h"

#include "base/Colors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef ORVETICA_TEST_CFITSIO
#include <fitsio.h>
#endif

namespace ov::test::header_cards {

// The base colour from which keyword backgrounds are tinted; it is both passed to the rule and
// used to build the expected spans.
constexpr vcl::TColor kFace = 0xF0F0F0;

// Columns in a span count from 1 and include both ends. The true flag marks a background colour,
// as opposed to the text colours of Grey and Blue.
TCardSpan ValueKeyword()
{
    return {1, 8, true, ColorSub(ColorAdd(kFace, 0x100200), 0x000010)};
}

TCardSpan Grey(int32_t first, int32_t last)
{
    return {first, last, false, 0x808080};
}

TCardSpan Blue(int32_t first, int32_t last)
{
    return {first, last, false, BlueTextColor()};
}

// A card of columns from 1: Text placed at Column over blanks.
std::string Card(std::initializer_list<std::pair<int32_t, std::string>> parts, size_t length = 80)
{
    // Columns from 1 become offsets from 0. Text overwrites the blanks, so it must end within the
    // length or the card grows longer than asked.
    std::string card(length, ' ');
    for (const auto& [column, text] : parts)
        card.replace(static_cast<size_t>(column - 1), text.size(), text);
    return card;
}

TEST(HeaderCardSpansTest, ColouringCases)
{
    // A quoted string starts at column 11: 'M31 ' with its quotes ends at 11 + 6 - 1 = 16. If it
    // closes before column 31, the comment slash must stand at column 32, and one at 18 stays
    // uncoloured. A longer string shifts this: 28 letters and two quotes end at 40, and the slash
    // at 42 counts. An unclosed string loses its comment colour too. A value card needs its = at
    // column 9, while a bare COMMENT is coloured even when short.
    const struct
    {
        const char* name;
        std::string line;
        std::vector<TCardSpan> spans;
    } cases[] = {
        {"short line", "NAXIS", {}},
        {"comment card",
         Card({{1, "COMMENT"}, {9, "= 'x' / not a value"}}),
         {{1, 7, true, ColorAdd(kFace, 0x000800)}}},
        {"history card", Card({{1, "HISTORY"}, {11, "'quoted'"}}), {{1, 7, true, ColorAdd(kFace, 0x000206)}}},
        {"number with comment",
         Card({{1, "NAXIS"}, {9, "="}, {30, "2"}, {32, "/ axes"}}),
         {ValueKeyword(), Grey(32, 80)}},
        {"string closing before 31",
         Card({{1, "OBJECT"}, {9, "="}, {11, "'M31 '"}, {32, "/ name"}}),
         {ValueKeyword(), Blue(11, 16), Grey(32, 80)}},
        {"no slash at 32",
         Card({{1, "OBJECT"}, {9, "="}, {11, "'M31 '"}, {18, "/ name"}}),
         {ValueKeyword(), Blue(11, 16)}},
        {"string closing at 40",
         Card({{1, "OBJECT"}, {9, "="}, {11, "'" + std::string(28, 'a') + "'"}, {42, "/ c"}}),
         {ValueKeyword(), Blue(11, 40), Grey(42, 80)}},
        {"no closing quote",
         Card({{1, "OBJECT"}, {9, "="}, {11, "'unfinished"}, {32, "/ c"}}),
         {ValueKeyword()}},
        {"doubled quote ends the search",
         Card({{1, "OBJECT"}, {9, "="}, {11, "'O''Neil'"}, {32, "/ c"}}),
         {ValueKeyword(), Blue(11, 13), Grey(32, 80)}},
        {"slash without =", Card({{1, "NOEQUAL"}, {32, "/ c"}}), {}},
        {"short value card", Card({{1, "A"}, {9, "="}}, 9), {ValueKeyword()}},
        {"comment card shorter than 80", "COMMENT", {{1, 7, true, ColorAdd(kFace, 0x000800)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HeaderCardSpans(c.line, kFace), c.spans);
    }
}

TEST(HeaderCardSpansTest, ProtectionCoversTheFirstFiveRows)
{
    // Rows -1 and 5 to 7 lie on both sides of the protected range 0 to 4; without protection no
    // row is refused.
    for (int32_t row = -1; row < 8; ++row) {
        EXPECT_EQ(HeaderTypingRefused(true, row), row >= 0 && row <= 4) << row;
        EXPECT_FALSE(HeaderTypingRefused(false, row)) << row;
    }
}

TEST(HeaderCardSpansTest, StripDragAndClick)
{
    EXPECT_EQ(HeaderStripColumn(10, 40, 8), 15);
    // The pixel distance divides toward zero: -15 / 8 gives -1, hence column 9 and not 8.
    EXPECT_EQ(HeaderStripColumn(10, -15, 8), 9);
    // Results stay within 0 and 70: 10 - 25 is raised to 0, and 60 + 25 in the next case is cut to
    // 70.
    EXPECT_EQ(HeaderStripColumn(10, -200, 8), 0);
    EXPECT_EQ(HeaderStripColumn(60, 200, 8), 70);
    EXPECT_EQ(HeaderStripClickColumn(100, 0, 10, 300), 0);
    EXPECT_EQ(HeaderStripClickColumn(100, -50, 200, 300), 29);
    // -1 is the answer without a column. Compared with the call above, just the second argument
    // differs, 5 in place of -50.
    EXPECT_EQ(HeaderStripClickColumn(100, 5, 200, 300), -1);
    EXPECT_EQ(HeaderStripClickColumn(300, 0, 200, 300), -1);
}

#ifdef ORVETICA_TEST_CFITSIO
// The cards of a FITS file's first header up to END.
std::vector<std::string> FileCards(const std::string& path)
{
    // Binary mode keeps the bytes as stored; header cards are 80 characters each with no line ends
    // between them.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> cards;
    // A trailing piece shorter than 80 bytes is dropped. A file that cannot be read gives no
    // cards, which the size check in the test catches.
    for (size_t at = 0; at + 80 <= bytes.size(); at += 80) {
        std::string card = bytes.substr(at, 80);
        cards.push_back(card);
        // The END card is stored before the loop stops. The blank in the pattern keeps a longer
        // keyword that begins with END from stopping it.
        if (card.starts_with("END ")) break;
    }
    return cards;
}

// Strips blanks from both ends and nothing else; the empty check comes first because back and
// front need a character.
std::string Trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    return text;
}

// Where the rule colours a value's string and its comment, CFITSIO's parse
// of the card finds the same string and the same comment.
TEST(HeaderCardSpansTest, RealHeadersAgreeWithCfitsio)
{
    for (const char* name : {"o4sp040b0_raw.fits", "history_header.fits"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> cards = FileCards(std::string(ORVETICA_TEST_DATA "/fits/") + name);
        ASSERT_GT(cards.size(), 5u);
        int32_t greyed = 0, quoted = 0, keywords = 0;
        for (const std::string& card : cards) {
            SCOPED_TRACE(card);
            const std::vector<TCardSpan> spans = HeaderCardSpans(card, kFace);
            char value[FLEN_VALUE] = {0}, comment[FLEN_COMMENT] = {0};
            // CFITSIO routines do nothing when status comes in with an error, so each card starts
            // from 0 and one failure cannot carry over.
            int status = 0;
            fits_parse_value(const_cast<char*>(card.c_str()), value, comment, &status);
            for (const TCardSpan& span : spans) {
                // A keyword background has no counterpart in the parsed value or comment, so it is
                // merely counted.
                if (span.Background) {
                    ++keywords;
                    continue;
                }
                if (span.Color == 0x808080) {
                    ++greyed;
                    ASSERT_EQ(card[static_cast<size_t>(span.First - 1)], '/');
                    EXPECT_EQ(span.Last, 80);
                    // First counts from 1, so used as an offset it points just behind the slash,
                    // where the comment text begins.
                    EXPECT_EQ(Trimmed(card.substr(static_cast<size_t>(span.First))), Trimmed(comment));
                } else {
                    ++quoted;
                    // Offset 10 is column 11, the opening quote. The length Last - 10 takes in the
                    // closing quote: columns 11 to 16 give 6 characters, and CFITSIO's value keeps
                    // its quotes too.
                    const std::string shown = card.substr(10, static_cast<size_t>(span.Last - 10));
                    // CFITSIO reads a doubled quote as part of the string.
                    if (std::string(value).find("''") == std::string::npos) {
                        EXPECT_EQ(shown, Trimmed(value));
                    }
                }
            }
            // The reverse check: an unquoted value with its slash at column 32 must end in a grey
            // span, so a missed comment fails as well.
            if (card[8] == '=' && card.size() >= 32 && card[31] == '/' && card[10] != '\'') {
                EXPECT_FALSE(spans.empty() || spans.back().Color != 0x808080);
            }
        }
        // Minimum counts keep the test from passing when the rule colours nothing and the loops
        // above compare nothing.
        EXPECT_GT(greyed, 2);
        EXPECT_GT(keywords, 3);
        if (std::string(name) == "o4sp040b0_raw.fits") {
            EXPECT_GT(quoted, 3);
        }
    }
}
#endif

} // namespace ov::test::header_cards
