#pragma once

#include "base/fits/TFitsStrings.h"

#include <string>
#include <vector>

namespace ov::test {

// A header of exactly these lines.
inline TFitsStrings HeaderOfCards(const std::vector<std::string>& cards)
{
    TFitsStrings h;
    for (const std::string& card : cards)
        h.Add(card);
    return h;
}

// The minimal header (SIMPLE ... NAXIS2, END) with these cards added before END.
inline TFitsStrings MinimalHeaderWith(const std::vector<std::string>& cards)
{
    TFitsStrings h;
    h.SetMinimal();
    for (const std::string& card : cards)
        h.AddCard(card);
    return h;
}

// The cards of a minimal header between NAXIS2 and END.
inline std::vector<std::string> UserCards(const TFitsStrings& h)
{
    return std::vector<std::string>(h.Lines().begin() + 5, h.Lines().end() - 1);
}

} // namespace ov::test
