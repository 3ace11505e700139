#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {
namespace {

TEST(Utf8, NextDecodesWellFormedSequences)
{
    struct Case
    {
        std::string text;
        char32_t expected;
        size_t length;
    };
    const std::vector<Case> cases = {
        {"A", U'A', 1},
        {"\xC3\xA9", U'\u00E9', 2},
        {"\xE2\x82\xAC", U'\u20AC', 3},
        {"\xF0\x9D\x9B\xBC", U'\U0001D6FC', 4},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
        // Not UTF-8: the lead byte stands for itself.
        {"\xFF", 0xFF, 1},
        {"\xC3", 0xC3, 1},
        {"\xC3"
         "A",
         0xC3, 1},
        {"\xC0\x80", 0xC0, 1},
        {"\xED\xA0\x80", 0xED, 1},
        {"\xF4\x90\x80\x80", 0xF4, 1},
        {"\x80", 0x80, 1},
    };
    for (const Case& c : cases) {
        size_t pos = 0;
        EXPECT_EQ(Utf8Next(c.text, pos), c.expected) << c.text;
        EXPECT_EQ(pos, c.length) << c.text;
    }
}

TEST(Utf8, LengthAndOffsetCountCharacters)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x9B\xBC";
    EXPECT_EQ(Utf8Length(text), 4u);
    EXPECT_EQ(Utf8Length("\xFF\xFE"), 2u);
    EXPECT_EQ(Utf8Length(""), 0u);
    EXPECT_EQ(Utf8Offset(text, 0), 0u);
    EXPECT_EQ(Utf8Offset(text, 2), 3u);
    EXPECT_EQ(Utf8Offset(text, 3), 6u);
    EXPECT_EQ(Utf8Offset(text, 9), text.size());
}

TEST(Utf8, AppendRoundTripsEveryEncodingLength)
{
    for (char32_t ch :
         {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
        std::string text;
        Utf8Append(text, ch);
        size_t pos = 0;
        EXPECT_EQ(Utf8Next(text, pos), ch);
        EXPECT_EQ(pos, text.size());
    }
    std::string replaced;
    Utf8Append(replaced, 0xD800);
    Utf8Append(replaced, 0x110000);
    EXPECT_EQ(replaced, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
} // namespace ov
