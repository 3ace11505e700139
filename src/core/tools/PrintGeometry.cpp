/*
 * Reads a print scale from text and works out where a bitmap lands on the page at such a scale.
 * The placement shrinks and centres the page area first, fits the bitmap into that area, and adds
 * the area's offset last. Both functions work only on their arguments.
 */
#include "tools/PrintGeometry.h"

#include "vcl/Rounding.h"

#include <cstdint>

#include <algorithm>
#include <charconv>

namespace ov {

namespace {
constexpr int32_t kMinPrintScale = 5;
constexpr int32_t kMaxPrintScale = 100;
} // namespace

TRect PrintBitmapRect(int32_t pageWidth, int32_t pageHeight, int32_t bitmapWidth, int32_t bitmapHeight,
                      int32_t scale)
{
    int32_t w = pageWidth, h = pageHeight, x0 = 0, y0 = 0;
    // A scale of 100 or more uses the whole page. The products are 64-bit so that large pages
    // don't overflow: 2000 x 3000 at 50 gives 1000 x 1500 at offset 500, 750.
    if (scale < 100) {
        w = static_cast<int32_t>(static_cast<int64_t>(w) * scale / 100);
        h = static_cast<int32_t>(static_cast<int64_t>(h) * scale / 100);
        x0 = (pageWidth - w) / 2;
        y0 = (pageHeight - h) / 2;
    }
    // An empty bitmap or page has no aspect to keep: nothing is drawn.
    if (bitmapWidth <= 0 || bitmapHeight <= 0 || w <= 0 || h <= 0) return {x0, y0, x0, y0};
    const double aspect = static_cast<double>(bitmapHeight) / bitmapWidth;
    TRect r{};
    // The area is relatively taller than the bitmap, so the width limits. With that 1000 x 1500
    // area and a 400 x 300 bitmap, 1.5 > 0.75 gives d = 750 and Top = 375.
    if (static_cast<double>(h) / w > aspect) {
        const int32_t d = TruncSafe(aspect * w);
        r.Left = 0;
        r.Right = w;
        r.Top = (h - d) / 2;
        r.Bottom = r.Top + d;
    } else {
        const int32_t d = TruncSafe(static_cast<double>(bitmapWidth) / bitmapHeight * h);
        r.Top = 0;
        r.Bottom = h;
        r.Left = (w - d) / 2;
        r.Right = r.Left + d;
    }
    return {r.Left + x0, r.Top + y0, r.Right + x0, r.Bottom + y0};
}

int32_t PrintScaleFromText(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos) return kMaxPrintScale;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars accepts a minus but no plus.
    if (*begin == '+') ++begin;
    int64_t v = 0;
    const auto [stop, ec] = std::from_chars(begin, end, v);
    // On overflow from_chars leaves v at 0, so the sign comes from the text.
    if (ec == std::errc::result_out_of_range) return v < 0 || *begin == '-' ? kMinPrintScale : kMaxPrintScale;
    // Trailing characters disqualify the number: "50%" gives 100.
    if (ec != std::errc() || stop != end) return kMaxPrintScale;
    return static_cast<int32_t>(std::clamp<int64_t>(v, kMinPrintScale, kMaxPrintScale));
}

} // namespace ov
