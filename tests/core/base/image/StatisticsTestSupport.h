#pragma once

#include "base/image/TBWImage.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace ov {

// Sets the vector and multithreading switches for one test and restores them.
class TSwitches
{
public:
    TSwitches(bool sse, bool mt) : sse_(platform::GetPermitSSE()), mt_(platform::GetPermitMT())
    {
        platform::SetPermitSSE(sse);
        platform::SetPermitMT(mt);
    }
    ~TSwitches()
    {
        platform::SetPermitSSE(sse_);
        platform::SetPermitMT(mt_);
    }
    TSwitches(const TSwitches&) = delete;
    TSwitches& operator=(const TSwitches&) = delete;

private:
    bool sse_;
    bool mt_;
};

// The number in the value field of a header card, whatever the C locale.
inline double CardNumber(const std::string& card)
{
    size_t i = 10;
    while (i < card.size() && card[i] == ' ')
        ++i;
    double v = 0.0;
    std::from_chars(card.data() + i, card.data() + card.size(), v);
    return v;
}

// A plane of W x H filled with F(x, y).
template <class F> std::unique_ptr<TBWImage> PlaneOf(int32_t w, int32_t h, F f)
{
    auto p = std::make_unique<TBWImage>();
    p->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x)
            *p->PixelPtr(x, y) = static_cast<float>(f(x, y));
    }
    return p;
}

// The astropy test frame scale.fits (a 20 x 21 piece of a 2MASS H-band
// mosaic) as a plane: BITPIX 16 big-endian values times BSCALE plus BZERO,
// each computed in double and stored as float, FITS row 0 first.
inline std::unique_ptr<TBWImage> ReadScaleFits()
{
    std::ifstream in(std::string(ORVETICA_TEST_DATA) + "/fits/scale.fits", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    int32_t w = 0, h = 0;
    double bscale = 1.0, bzero = 0.0;
    size_t pos = 0;
    for (;; pos += 80) {
        EXPECT_LE(pos + 80, bytes.size());
        if (pos + 80 > bytes.size()) return nullptr;
        const std::string card = bytes.substr(pos, 80), key = card.substr(0, 8);
        if (key == "NAXIS1  ") w = static_cast<int32_t>(CardNumber(card));
        if (key == "NAXIS2  ") h = static_cast<int32_t>(CardNumber(card));
        if (key == "BSCALE  ") bscale = CardNumber(card);
        if (key == "BZERO   ") bzero = CardNumber(card);
        if (key == "END     ") break;
    }
    const size_t data = (pos / 2880 + 1) * 2880;
    EXPECT_GE(bytes.size(), data + 2 * static_cast<size_t>(w) * h);
    auto p = std::make_unique<TBWImage>();
    p->SetSize(w, h);
    for (int32_t i = 0; i < w * h; ++i) {
        const auto hi = static_cast<uint8_t>(bytes[data + 2 * i]),
                   lo = static_cast<uint8_t>(bytes[data + 2 * i + 1]);
        const auto raw = static_cast<int16_t>(static_cast<uint16_t>(hi << 8 | lo));
        p->Data[i] = static_cast<float>(raw * bscale + bzero);
    }
    return p;
}

} // namespace ov
