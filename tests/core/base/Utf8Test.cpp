/*
 * Tests the UTF-8 helpers: decoding, counting, copying by character, and conversion from and to
 * UTF-16 and Latin-1. One sample recurs, with characters of one, two, three and four bytes, so
 * byte offsets, character counts and UTF-16 units all differ. Malformed input is never an error
 * here: a bad byte reads as the Latin-1 character of the same value, while code units or code
 * points that cannot be encoded become U+FFFD.
 */
#include "vcl/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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
    // The malformed rows include an overlong form (C0 80), an encoded surrogate (ED A0 80) and a
    // value above U+10FFFF (F4 90 80 80). Just one byte is consumed in these, so decoding goes on
    // with the very next byte and cannot swallow a good character, such as the A after C3.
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
    // Two characters take 1 + 2 bytes, hence offset 3. A count beyond the end stops at the size of
    // the text.
    EXPECT_EQ(Utf8Offset(text, 2), 3u);
    EXPECT_EQ(Utf8Offset(text, 3), 6u);
    EXPECT_EQ(Utf8Offset(text, 9), text.size());
}

TEST(Utf8, CopyTakesWholeCharacters)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x9B\xBC";
    // Positions count from 1, so this takes the second and third characters. A start of 0 acts
    // like 1, and a count that is too large stops at the end.
    EXPECT_EQ(Utf8Copy(text, 2, 2), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(Utf8Copy(text, 0, 1), "a");
    EXPECT_EQ(Utf8Copy(text, 1, 1), "a");
    EXPECT_EQ(Utf8Copy(text, 4, 9), "\xF0\x9D\x9B\xBC");
    EXPECT_EQ(Utf8Copy(text, 5, 1), "");
    EXPECT_EQ(Utf8Copy(text, 2, 0), "");
    EXPECT_EQ(Utf8Copy("", 1, 3), "");
}

TEST(Utf8, Utf16CodeUnits)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x9B\xBC\xFF";
    std::u16string units;
    ForEachUtf16Unit(text, [&units](char16_t unit) { units += unit; });
    // The fourth character needs a surrogate pair: 0x1D6FC - 0x10000 = 0xD6FC, whose upper bits
    // 0x35 give D835 and whose lower ten bits 0x2FC give DEFC.
    EXPECT_EQ(units, (std::u16string{u'a', 0x00E9, 0x20AC, 0xD835, 0xDEFC, 0x00FF}));
    EXPECT_EQ(Utf16Length(text), 6u);
    EXPECT_EQ(Utf16Length(""), 0u);

    // Offsets after at most N code units; the surrogate pair is never split.
    const std::vector<std::pair<size_t, size_t>> offsets = {{0, 0}, {1, 1},  {2, 3},  {3, 6},
                                                            {4, 6}, {5, 10}, {6, 11}, {9, 11}};
    // Four units would end between the surrogates, so the offset stays at 6, before the character;
    // five units include it and give 10.
    for (const auto& [count, offset] : offsets)
        EXPECT_EQ(Utf8OffsetOfUtf16(text, count), offset) << count;
}

TEST(Utf8, AppendRoundTripsEveryEncodingLength)
{
    // These are the first and last code points of the one, two, three and four byte forms, where a
    // wrong limit would choose the wrong length.
    for (char32_t ch :
         {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
        std::string text;
        Utf8Append(text, ch);
        size_t pos = 0;
        EXPECT_EQ(Utf8Next(text, pos), ch);
        EXPECT_EQ(pos, text.size());
    }
    std::string replaced;
    // A surrogate and a value above U+10FFFF have no UTF-8 form, so one replacement character is
    // appended for each.
    Utf8Append(replaced, 0xD800);
    Utf8Append(replaced, 0x110000);
    EXPECT_EQ(replaced, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, BytesThatAreNotUtf8ReadAsLatin1)
{
    struct Case
    {
        std::string bytes;
        std::string text;
    };
    // The choice between UTF-8 and Latin-1 is made sequence by sequence, not for the whole text:
    // in the last row FF is converted while the valid C3 A9 behind it is kept.
    const std::vector<Case> cases = {
        {"", ""},
        {"plain", "plain"},
        {"Citt\xC3\xA0 \xE2\x98\x85", "Citt\xC3\xA0 \xE2\x98\x85"}, // well-formed: unchanged
        {"Citt\xE0", "Citt\xC3\xA0"},                               // Latin-1 à
        {"\xB0", "\xC2\xB0"},                                       // the degree sign
        {"\xC3", "\xC3\x83"},                                       // a lead byte at the end
        {"\xC0\x80", "\xC3\x80\xC2\x80"},                           // an overlong NUL: two Latin-1 characters
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},               // an encoded surrogate
        {"\xE2\x82", "\xC3\xA2\xC2\x82"},                           // a cut sequence
        {"a\xFF\xC3\xA9", "a\xC3\xBF\xC3\xA9"},                     // a stray byte before a good character
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8FromUtf8OrLatin1(c.bytes), c.text) << c.bytes;
}

TEST(Utf8, Latin1BytesBecomeTheirCharacters)
{
    // A byte pair that would be well-formed UTF-8 is still two Latin-1 characters.
    EXPECT_EQ(Utf8FromLatin1("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(Utf8FromLatin1("\xC3\xA9"), "\xC3\x83\xC2\xA9");
    // The lengths are given because the text holds a NUL, at which a plain literal would end.
    EXPECT_EQ(Utf8FromLatin1(std::string("a\0\x7F\xFF", 4)), std::string("a\0\x7F\xC3\xBF", 5));
    EXPECT_EQ(Utf8FromLatin1(""), "");
}

TEST(Utf8, Utf16InBothByteOrders)
{
    // "aé€𝛼": U+0061, U+00E9, U+20AC, U+1D6FC (the surrogate pair D835 DEFC).
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x9B\xBC";
    // Five code units of two bytes each; the explicit length keeps the zero bytes.
    const std::string little("a\0\xE9\0\xAC\x20\x35\xD8\xFC\xDE", 10);
    const std::string big("\0a\0\xE9\x20\xAC\xD8\x35\xDE\xFC", 10);
    EXPECT_EQ(Utf8FromUtf16(little, false), text);
    EXPECT_EQ(Utf8FromUtf16(big, true), text);

    const std::string replacement = "\xEF\xBF\xBD";
    // A high surrogate without its low one, a low one alone, and an odd last byte.
    EXPECT_EQ(Utf8FromUtf16(std::string("\x35\xD8"
                                        "a\0",
                                        4),
                            false),
              replacement + "a");
    // The text ends in the middle of a pair, which gives a single replacement character.
    EXPECT_EQ(Utf8FromUtf16(std::string("\x35\xD8", 2), false), replacement);
    // The literal is in two pieces because a hex escape takes in as many hex digits as follow, and
    // the letter a would become part of \xDE.
    EXPECT_EQ(Utf8FromUtf16(std::string("\xFC\xDE"
                                        "a\0",
                                        4),
                            false),
              replacement + "a");
    // The last byte has no partner to form a code unit with, so it is replaced rather than
    // dropped.
    EXPECT_EQ(Utf8FromUtf16(std::string("a\0b", 3), false), "a" + replacement);
    EXPECT_EQ(Utf8FromUtf16("", true), "");
}

TEST(Utf8, Utf16CodeUnitsBothWays)
{
    // "aé€𝛼" again: four characters, five code units.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x9B\xBC";
    const std::u16string units = u"a\u00E9\u20AC\U0001D6FC";
    EXPECT_EQ(units.size(), 5u);
    EXPECT_EQ(Utf16FromUtf8(text), units);
    EXPECT_EQ(Utf8FromUtf16(units), text);
    // A stray byte reads as its Latin-1 character; lone surrogates become U+FFFD.
    EXPECT_EQ(Utf16FromUtf8("caf\xE9"), u"caf\u00E9");
    EXPECT_EQ(Utf8FromUtf16(std::u16string_view(u"\xD835"
                                                u"a"
                                                u"\xDEFC",
                                                3)),
              "\xEF\xBF\xBD"
              "a\xEF\xBF\xBD");
    // A NUL unit is ordinary content and does not end the conversion.
    EXPECT_EQ(Utf8FromUtf16(std::u16string_view(u"\0", 1)), std::string(1, '\0'));
}

} // namespace
} // namespace ov
