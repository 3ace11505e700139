#pragma once

// Headers for the world-coordinate tests: cards from the fixture files in
// data/wcs (raw 80-column card streams, or text with one card a line) and
// from card lists, as a card list and as the 80-column stream that wcslib
// parses.

#include "base/fits/TFitsStrings.h"
#include "core/base/fits/FitsCardsTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace ov::test {

// The cards of a fixture up to and including END, each padded to 80 columns.
inline std::vector<std::string> FixtureCards(const std::string& name)
{
    const std::string path = std::string(ORVETICA_TEST_DATA) + "/wcs/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> cards;
    const bool lines = text.find('\n') != std::string::npos;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = lines ? text.find('\n', pos) : pos + 80;
        if (end == std::string::npos || end > text.size()) end = text.size();
        std::string card = text.substr(pos, end - pos);
        pos = lines ? end + 1 : end;
        if (!card.empty() && card.back() == '\r') card.pop_back();
        card.resize(80, ' ');
        cards.push_back(card);
        if (FitsIsEndCard(card)) break;
    }
    return cards;
}

// A minimal header (SIMPLE ... NAXIS2, END) with the given cards before END.
inline TFitsStrings HeaderWith(std::initializer_list<std::string> cards)
{
    TFitsStrings h;
    h.SetImageFormat(100, 80, 16, false);
    for (const std::string& card : cards)
        h.AddCard(card);
    return h;
}

// KEYWORD = value as a card.
inline std::string NumberCard(const std::string& keyword, double value)
{
    return FitsKeyword8(keyword) + "= " + FitsFormatFloat(value);
}

// The cards of the header as one stream of 80-column cards.
inline std::string CardStream(const TFitsStrings& h)
{
    std::string stream;
    for (const std::string& line : h.Lines()) {
        std::string card = line.substr(0, 80);
        card.resize(80, ' ');
        stream += card;
    }
    return stream;
}

} // namespace ov::test
