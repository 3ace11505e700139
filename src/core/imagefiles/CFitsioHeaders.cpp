/*
 * Walks a FITS file block by block and judges its 80-column cards before CFITSIO sees them.
 * CFitsioCanReadHeaders drives the walk: each card with a numeric keyword must hold number text,
 * and the cards of a compressed image are also gathered in one header. That header can be judged
 * only once it is complete, so CompressedTileCardsUsable runs when the next header starts and once
 * more after the last block. The first bad card or header ends the walk with false.
 */
#include "imagefiles/CFitsioHeaders.h"

#include "base/fits/FitsFileBlocks.h"
#include "base/fits/TFitsStrings.h"
#include "platform/FileServices.h"
#include "vcl/EOrvetica.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ov {

namespace {

// Keywords the library reads as numbers while it parses a header, alone or
// followed by a number (NAXIS1, ZTILE2, ...).
bool IsNumericKeyword(std::string_view key)
{
    static constexpr std::string_view kExact[] = {
        "BITPIX",  "NAXIS",    "PCOUNT", "GCOUNT",   "TFIELDS", "THEAP",  "BLANK",
        "BSCALE",  "BZERO",    "EXTVER", "EXTLEVEL", "ZBITPIX", "ZNAXIS", "ZPCOUNT",
        "ZGCOUNT", "ZDITHER0", "ZBLANK", "ZSCALE",   "ZZERO",   "ZVAL1",  "ZVAL2"};
    static constexpr std::string_view kNumbered[] = {"NAXIS", "TBCOL", "TSCAL", "TZERO", "ZNAXIS", "ZTILE"};
    // NAXIS and ZNAXIS stand in both lists: alone they match here, with a number below. TZERO
    // alone matches neither.
    if (std::find(std::begin(kExact), std::end(kExact), key) != std::end(kExact)) return true;
    for (const std::string_view prefix : kNumbered)
        if (key.size() > prefix.size() && key.starts_with(prefix) &&
            std::all_of(key.begin() + static_cast<std::ptrdiff_t>(prefix.size()), key.end(),
                        [](char c) { return IsDigitChar(static_cast<unsigned char>(c)); }))
            return true;
    return false;
}

// The value of an 80-column card with a value indicator, up to its comment.
std::optional<std::string_view> CardValue(std::string_view card)
{
    if (card.size() < 10 || card.substr(8, 2) != "= ") return std::nullopt;
    std::string_view value = card.substr(10);
    // Without a slash, find gives npos and the whole value stays. A slash inside quoted text cuts
    // too, which does not matter for numeric keywords, as the quote itself already fails the
    // number check.
    return value.substr(0, value.find('/'));
}

// A whole number of a card as the library reads it into a long (the value
// cut toward zero); Fallback when the card is missing or out of range, where
// the library keeps its default too.
double LibraryLong(const TFitsStrings& header, const std::string& keyword, double fallback)
{
    bool found = false;
    const double value = header.GetFloat(keyword, found);
    // The limit lies just under the largest 64-bit long, about 9.22e18. Cutting matters to the
    // callers: a tile side of 0.9 becomes 0 and is refused.
    return found && std::fabs(value) < 9.2e18 ? std::trunc(value) : fallback;
}

} // namespace

bool IsFitsNumberText(std::string_view value)
{
    size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < value.size() && value[at] == ' ')
            ++at;
    };
    const auto digits = [&] {
        const size_t start = at;
        while (at < value.size() && IsDigitChar(static_cast<unsigned char>(value[at])))
            ++at;
        return at - start;
    };
    skipBlanks();
    if (at < value.size() && (value[at] == '+' || value[at] == '-')) ++at;
    size_t mantissa = digits();
    if (at < value.size() && value[at] == '.') {
        ++at;
        mantissa += digits();
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, while ".", a lone sign
    // and a blank value fail.
    if (mantissa == 0) return false;
    if (at < value.size() && (value[at] == 'E' || value[at] == 'e' || value[at] == 'D' || value[at] == 'd')) {
        ++at;
        if (at < value.size() && (value[at] == '+' || value[at] == '-')) ++at;
        if (digits() == 0) return false;
    }
    skipBlanks();
    // Anything left after the trailing blanks fails the value, such as the 3 in "12 3".
    return at == value.size();
}

bool CompressedTileCardsUsable(const TFitsStrings& header)
{
    const double axes = LibraryLong(header, "ZNAXIS", 0.0);
    if (axes < 1 || axes > 6) return true;
    for (int32_t n = 1; n <= static_cast<int32_t>(axes); ++n) {
        const std::string axis = "ZNAXIS" + std::to_string(n);
        if (!header.HasKey(axis)) return true;
        const double length = LibraryLong(header, axis, 0.0);
        // With ZNAXIS1 = 300 and no ZTILE cards the sides are 300 for the first axis and 1 for the
        // others. An axis length of 0 without ZTILE1 gives a side of 0 and is refused.
        if (LibraryLong(header, "ZTILE" + std::to_string(n), n == 1 ? length : 1.0) < 1) return false;
    }
    bool found = false;
    const std::string type = UpperCaseAscii(header.GetString("ZCMPTYPE", found));
    if (type != "RICE_1" && type != "RICE_ONE") return true;
    double blockSize = LibraryLong(header, "ZVAL1", 16.0);
    const double bytePix = LibraryLong(header, "ZVAL2", 4.0);
    // Swapped cards ZVAL1 = 4 and ZVAL2 = 32 give a block size of 32. ZVAL1 = 0 with ZVAL2 = 4 is
    // not taken as swapped, so the size stays 0 and fails.
    if (blockSize < 16 && bytePix > 8) blockSize = bytePix;
    return blockSize >= 1;
}

bool CFitsioCanReadHeaders(const std::string& fileName)
{
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    if (file == nullptr) return false;
    try {
        TFitsHduWalker walker(file.get());
        TFitsStrings header;
        bool compressed = false;
        while (const std::optional<TFitsBlock> block = walker.Next()) {
            if (walker.AtHeaderStart()) {
                // A header may span several blocks, so the previous one is judged here, before
                // Clear drops its cards.
                if (compressed && !CompressedTileCardsUsable(header)) return false;
                header.Clear();
                compressed = false;
                if (!walker.InPrimary()) FitsIsImageExtensionBlock(*block, compressed);
            }
            for (size_t at = 0; at < kFitsBlockSize; at += kFitsCardSize) {
                const std::string_view card(block->data() + at, kFitsCardSize);
                const std::optional<std::string_view> value = CardValue(card);
                // Applies to every header, compressed or not. Cards without "= ", such as
                // comments, have no value and pass.
                if (value && IsNumericKeyword(TrimRightText(card.substr(0, 8))) && !IsFitsNumberText(*value))
                    return false;
                if (compressed) header.Add(std::string(card));
            }
        }
        // No further header start follows the last header, so it is judged here.
        return !compressed || CompressedTileCardsUsable(header);
    } catch (const EOrvetica&) {
        return false;
    }
}

} // namespace ov
