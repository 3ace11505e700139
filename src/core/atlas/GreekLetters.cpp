/*
 * Converts between letter numbers, English names and UTF-8 characters, all three tied to one table
 * order.
 */
#include "atlas/GreekLetters.h"

#include "vcl/TextHelpers.h"

#include <array>

namespace ov {

namespace {

// The position in this table is the letter number, so the second "Sigma" must stay: without it
// "Tau" to "Omega" would move down by one and no longer match their Unicode characters.
constexpr std::array<std::string_view, kGreekLetterCount> kGreekLetterNames = {
    "Alpha", "Beta",   "Gamma",   "Delta", "Epsilon", "Zeta",    "Eta",  "Theta", "Iota",
    "Kappa", "Lambda", "Mu",      "Nu",    "Xi",      "Omicron", "Pi",   "Rho",   "Sigma",
    "Sigma", "Tau",    "Upsilon", "Phi",   "Chi",     "Psi",     "Omega"};

constexpr char32_t kSmallAlpha = 0x03B1;

} // namespace

std::string GreekLetterName(int32_t n)
{
    if (n < 0 || n >= kGreekLetterCount) return {};
    return std::string(kGreekLetterNames[static_cast<size_t>(n)]);
}

int32_t GreekLetterIndex(std::string_view text)
{
    for (size_t i = 0; i < kGreekLetterNames.size(); ++i)
        if (SameTextIgnoringCase(kGreekLetterNames[i], text)) return static_cast<int32_t>(i);
    return -1;
}

std::string GreekLetterSymbol(int32_t n)
{
    if (n < 0 || n >= kGreekLetterCount) return {};
    // Every letter lies in U+0391..U+03FF: two bytes of UTF-8.
    const char32_t c = kSmallAlpha + static_cast<char32_t>(n);
    // Letter 0, U+03B1, gives 0xCE 0xB1; letter 24, U+03C9, gives 0xCF 0x89.
    return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
}

} // namespace ov
