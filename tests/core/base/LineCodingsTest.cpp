/*
 * Pins two ways to store text on one line. The line break coding swaps single characters and loses
 * the text's own marks, while the percent coding turns text into printable ASCII and restores
 * valid UTF-8 exactly. Decoding also has to accept damaged input, where "?" or the replacement
 * character takes the place of what cannot be read.
 */
#include "base/LineCodings.h"

#include <gtest/gtest.h>

using namespace ov;

TEST(LineCodings, LineBreaksBecomeOneLineAndBackLossily)
{
    // CR becomes "`" and LF becomes "|", so the text's own "`" and "|" first have to give way to
    // "'" and "/".
    const std::string text = "a\r\nb|c`d\ne";
    const std::string encoded = EncodeLineBreaks(text);
    EXPECT_EQ(encoded, "a`|b/c'd|e");
    EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
    // The breaks come back; the text's own "|" and "`" do not.
    EXPECT_EQ(DecodeLineBreaks(encoded), "a\r\nb/c'd\ne");
    EXPECT_EQ(EncodeLineBreaks("é\n°"), "é|°");
    EXPECT_EQ(DecodeLineBreaks("x'y/z"), "x'y/z");
}

TEST(LineCodings, EscapeText)
{
    const struct
    {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"100%", "100%25"},
        {"a b~", "a b~"},
        {"\t\x7f", "%09%7F"},
        {"é", "%E9"},
        {"\xC3\xBF", "%FF"},
        {"€", "%u20AC"},
        {"\xC4\x80", "%u0100"},
        {"😀", "%uD83D%uDE00"},
        {"\xFF", "%FF"}, // a stray byte counts as its Latin-1 character
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeText(c.text), c.escaped) << c.text;
}

TEST(LineCodings, UnescapeText)
{
    const struct
    {
        const char* escaped;
        const char* text;
    } cases[] = {
        {"%u00E9", "é"},
        {"%e9", "é"},
        {"a%20b", "a b"},
        {"%u0041", "A"},
        {"%uD83D%uDE00", "😀"},
        {"%zz", "?"},
        {"%zzabc", "?abc"},
        {"%", "?"},
        {"x%4", "x?"},
        {"%u12", "?"},
        {"%uZZZZ!", "?!"},
        {"%uD83D", "\xEF\xBF\xBD"},
        {"%uD83Dx", "\xEF\xBF\xBDx"},
        {"%uDE00%uD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnescapeText(c.escaped), c.text) << c.escaped;
}

TEST(LineCodings, EscapeRoundTrip)
{
    const std::string text = "50% \"quoted\"\r\n\t°é€😀~\x01";
    const std::string escaped = EscapeText(text);
    for (const char c : escaped)
        EXPECT_TRUE(c >= 32 && c <= 126) << int(c);
    EXPECT_EQ(UnescapeText(escaped), text);
}
