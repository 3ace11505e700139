#pragma once

#include "base/fits/TFitsStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ov {

// The header as the bytes of a FITS file: 80-column cards, blank-filled to a
// whole 2880-byte block, then a zero-filled data unit of DataBytes.
inline std::string FitsFileOf(const TFitsStrings& h, size_t dataBytes)
{
    constexpr size_t kBlock = 2880;
    std::string bytes;
    for (const std::string& card : h.Lines()) {
        EXPECT_LE(card.size(), 80u) << card;
        bytes += card;
        bytes.append(80 - std::min<size_t>(card.size(), 80), ' ');
    }
    bytes.append((kBlock - bytes.size() % kBlock) % kBlock, ' ');
    const size_t dataBlocks = (dataBytes + kBlock - 1) / kBlock;
    bytes.append(dataBlocks * kBlock, '\0');
    return bytes;
}

} // namespace ov
