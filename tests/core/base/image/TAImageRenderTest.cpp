/*
 * Tests how a TAImage is drawn into 32-bit bitmaps and how bitmaps are read back into its planes.
 * Images are filled with repeatable pseudo-random values, drawn with the scalar, SSE2, AVX2 and
 * threaded code by switching process-wide settings, and the results are compared pixel by pixel.
 * Where a faster route exists, such as drawing just the selection or looking pixels up by kept
 * table indexes, its output is held against a plainer route. Smaller tests work out single pixels
 * by hand. Because the switches are global, code that changes them holds a TSwitchGuard.
 */
#include "base/image/TAImage.h"

#include "base/display/TRowJob.h"
#include "base/image/ColorRowIndexes.h"
#include "base/image/DisplayRender.h"
#include "base/image/SelectionRender.h"
#include "platform/Processor.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ov {
namespace {

using vcl::TBitmap;
using vcl::TPixelFormat;

// Puts the vector-code, AVX2, direct and multithreading switches back when a
// test ends.
class TSwitchGuard
{
public:
    // SSE and multithreading can be read, so the guard remembers how they stood when it was made.
    TSwitchGuard() : sse_(platform::GetPermitSSE()), mt_(platform::GetPermitMT()) {}
    ~TSwitchGuard()
    {
        platform::SetPermitSSE(sse_);
        platform::SetPermitMT(mt_);
        // The two row job switches go back to fixed values, AVX2 on and direct off, not to what
        // they were. A guard that ends inside a block with direct drawing on therefore turns it
        // off for the rest of that block.
        SetRowJobAvx2(true);
        SetRowJobDirect(false);
    }
    // A copy would put the switches back a second time, possibly in the middle of a test.
    TSwitchGuard(const TSwitchGuard&) = delete;
    TSwitchGuard& operator=(const TSwitchGuard&) = delete;

private:
    bool sse_;
    bool mt_;
};

// Returns the rows from the bottom up, so element i belongs to element i of a plane's Data and the
// two can be compared with one index.
std::vector<uint32_t> Pixels(const TBitmap& bitmap)
{
    std::vector<uint32_t> out;
    // The cast makes the product a size_t before it is multiplied, so a large bitmap cannot
    // overflow a 32-bit int.
    out.reserve(static_cast<size_t>(bitmap.Width()) * bitmap.Height());
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        out.insert(out.end(), bitmap.Pixels32FromBottom(y), bitmap.Pixels32FromBottom(y) + bitmap.Width());
    return out;
}

// The bitmap takes the image's size and 32-bit format, because DrawBitmap32 leaves a bitmap of
// another size or format untouched.
TBitmap DrawInto(const TAImage& image)
{
    TBitmap bitmap(image.Width(), image.Height(), TPixelFormat::pf32bit);
    image.DrawBitmap32(bitmap);
    return bitmap;
}

std::vector<uint32_t> Draw(const TAImage& image)
{
    return Pixels(DrawInto(image));
}

// The sizes are compared first, as the row comparison reads as many pixels from b as a is wide.
// Whole 32-bit values are compared, so a difference in the unused top byte counts too.
bool SamePixels(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int32_t y = 0; y < a.Height(); ++y) {
        if (!std::equal(a.Pixels32FromBottom(y), a.Pixels32FromBottom(y) + a.Width(),
                        b.Pixels32FromBottom(y)))
            return false;
    }
    return true;
}

// Values spread over -200 .. 1300, beyond the levels 0 and 1000 on both
// sides, with some exactly at the levels.
void FillRandomPlane(TBWImage& plane, uint32_t seed)
{
    // Neighbouring seeds are spread apart by the multiplication; the unsigned arithmetic wraps by
    // definition, so the values repeat from run to run.
    uint32_t state = seed * 2654435761u;
    for (int32_t i = 0; i < plane.Count; ++i) {
        state = state * 1664525u + 1013904223u;
        // Two of each eleven pixels lie exactly on a level. As eleven is no multiple of a vector's
        // width, they land in changing positions within the vectors.
        const int32_t r = i % 11;
        // The shift leaves 20 bits, 0 to 1048575, which the factor maps to 0 up to just under
        // 1500, so the values end just under 1300.
        plane.Data[i] = r == 0   ? 0.0f
                        : r == 1 ? 1000.0f
                                 : -200.0f + static_cast<float>(state >> 12) * (1500.0f / 1048576.0f);
    }
}

// Each plane has its own seed, so a drawing routine that mixed up the channels would give other
// pixels. The same size and colour state give the same image each time.
void MakeRenderImage(TAImage& image, int32_t w, int32_t h, bool color)
{
    image.Resize(w, h, color);
    FillRandomPlane(*image.Main, 1);
    if (color) {
        FillRandomPlane(*image.Red, 2);
        FillRandomPlane(*image.Blue, 3);
    }
}

TEST(TAImageRender, RowZeroIsTheBottomScanLine)
{
    TAImage image;
    image.Resize(3, 2, false);
    image.Main->Fill(0.0f);
    // The single white pixel lies in row 0 and off the centre line between the rows, so a drawing
    // that is upside down would put it in the other scan line.
    image.Main->SetPixel(1, 0, 255.0f);
    image.SetLevels(0.0f, 255.0f, 0);
    TBitmap bitmap(3, 2, TPixelFormat::pf32bit);
    image.DrawBitmap32(bitmap);
    const uint32_t* top = reinterpret_cast<const uint32_t*>(bitmap.ScanLine(0));
    const uint32_t* bottom = reinterpret_cast<const uint32_t*>(bitmap.ScanLine(1));
    EXPECT_EQ(bottom[1], 0xFFFFFFu);
    EXPECT_EQ(bottom[0], 0u);
    EXPECT_EQ(top[1], 0u);
}

TEST(TAImageRender, EqualLevelsDrawAThreshold)
{
    for (const bool color : {false, true}) {
        TAImage image;
        image.Resize(3, 1, color);
        // Set before the values and levels, so that the image counts as real-valued and the
        // differences of 0.1 and 0.01 around the level make sense.
        image.FloatData = true;
        const float values[] = {99.9f, 100.0f, 100.01f};
        for (int32_t x = 0; x < 3; ++x)
            image.SetPixelRGB(x, 0, values[x], values[x], values[x]);
        // Equal levels leave no range to divide by, so drawing turns into a comparison: 100.01 is
        // white, while 100 itself stays black.
        image.SetLevels(100.0f, 100.0f, 0);
        const std::vector<uint32_t> p = Draw(image);
        EXPECT_EQ(p[0], 0u) << color;
        EXPECT_EQ(p[1], 0u) << color;
        EXPECT_EQ(p[2], 0xFFFFFFu) << color;
    }
}

TEST(TAImageRender, AValueAtTheWhiteLevelIs255)
{
    TAImage image;
    image.Resize(4, 1, false);
    image.FloatData = true;
    image.Main->Data[0] = 1000.0f;
    image.Main->Data[1] = 999.99f;
    image.Main->Data[2] = 990.0f;
    image.Main->Data[3] = 0.0f;
    // The custom curve: its own top entry need not be 255.
    image.SetLevels(0.0f, 1000.0f, TAVisu::kCurveCustom);
    const std::vector<uint32_t> p = Draw(image);
    // The pixel exactly at the white level is 255 whatever the table says. The next one, 999.99 *
    // 4.095 = 4094.96, rounds to entry 4095 and does take the table's last byte.
    EXPECT_EQ(p[0], 0xFFFFFFu);
    EXPECT_EQ(p[1], image.Visu.ByteLut[4095] * 0x010101u);
    // 990 * 4.095 = 4054.05, so entry 4054. The index is rounded, not cut off, and the expected
    // entry has to be worked out in the same way.
    const int32_t entry = static_cast<int32_t>(std::nearbyint(990.0f * (4095.0f / 1000.0f)));
    EXPECT_EQ(p[2], image.Visu.ByteLut[entry] * 0x010101u);
    EXPECT_EQ(p[3], 0u);
}

TEST(TAImageRender, PaletteKindsOfMonoAndColour)
{
    TAImage mono;
    mono.Resize(2, 1, false);
    mono.Main->Data[0] = 0.0f;
    mono.Main->Data[1] = 255.0f;
    // The levels are those of a new image, 0 and 255, so the two pixels fall on the first and the
    // last palette entry.
    mono.SetPaletteKind(TAPalette::kFlame, 0);
    EXPECT_EQ(Draw(mono),
              (std::vector<uint32_t>{mono.Visu.Palette.Packed[0], mono.Visu.Palette.Packed[255]}));

    TAImage color;
    color.Resize(1, 1, true);
    color.SetPixelRGB(0, 0, 255.0f, 0.0f, 255.0f);
    EXPECT_EQ(Draw(color)[0], 0xFF00FFu);
    color.SetPaletteKind(TAPalette::kNegative, 0);
    // A colour image has each channel inverted by the negative palette, so magenta turns into
    // green.
    EXPECT_EQ(Draw(color)[0], 0x00FF00u);
    // False colours by luminance: 0.375 * 255 = 95.625, entry 1536 of the
    // linear table, byte 96.
    color.SetPixelRGB(0, 0, 255.0f, 0.0f, 0.0f);
    color.SetPaletteKind(TAPalette::kRainbow, 0);
    EXPECT_EQ(Draw(color)[0], color.Visu.Palette.Packed[96]);
}

TEST(TAImageRender, WrongBitmapsAreLeftAlone)
{
    TAImage image;
    image.Resize(4, 3, false);
    image.Main->Fill(200.0f);
    // The bitmaps start out as zeros and the image is a uniform 200, so a single pixel drawn by
    // mistake would show up as a non-zero value.
    TBitmap wrongFormat(4, 3, TPixelFormat::pf24bit);
    image.DrawBitmap32(wrongFormat);
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t i = 0; i < wrongFormat.BytesPerRow(); ++i)
            EXPECT_EQ(wrongFormat.ScanLine(row)[i], 0);
    // One size too narrow, one too high, and an empty bitmap that has no rows to write to.
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{3, 3}, {4, 4}, {0, 0}}) {
        TBitmap wrongSize(w, h, TPixelFormat::pf32bit);
        image.DrawBitmap32(wrongSize);
        for (const uint32_t p : Pixels(wrongSize))
            EXPECT_EQ(p, 0u);
    }
}

// The scalar path, the vector path (SSE2 and, where the processor has it,
// AVX2) and the two-thread path of one image.
struct TPaths
{
    TBitmap Scalar;
    TBitmap Sse2;
    TBitmap Vector;
    TBitmap Threads;
};

// Calls render four times, so render must build a new bitmap from unchanged input each time. On a
// processor without AVX2 the Vector result is drawn by the SSE2 code again.
template <class Render> TPaths RenderAllPaths(Render render)
{
    // Made before the first switch is touched, so the settings come back even if render throws.
    TSwitchGuard guard;
    TPaths p;
    // The switches are opened one after another: scalar on one thread, SSE2 alone, AVX2 allowed,
    // and threads on top. A mismatch in one result thus points to the step that was added last.
    platform::SetPermitSSE(false);
    platform::SetPermitMT(false);
    p.Scalar = render();
    platform::SetPermitSSE(true);
    SetRowJobAvx2(false);
    p.Sse2 = render();
    SetRowJobAvx2(true);
    p.Vector = render();
    platform::SetPermitMT(true);
    p.Threads = render();
    return p;
}

TEST(TAImageRender, AllPathsDrawTheSamePixelsAroundTheThresholds)
{
    struct Case
    {
        int32_t w;
        int32_t h;
        bool color;
        std::vector<int32_t> curves;
    };
    // Tiny images, just below and at the threads' threshold (76,800 pixels)
    // with tables of every shape, and below and at the two-thread threshold
    // of colour (2,000,000) with the custom curve, whose top entry need not
    // be 255. Odd widths leave tails in every row and blocks that start
    // inside rows.
    const std::vector<int32_t> allCurves = {0, 7, -3, 1001, TAVisu::kCurveCustom};
    const std::vector<int32_t> custom = {TAVisu::kCurveCustom};
    // 319 x 240 is 76,560 pixels and 320 x 240 exactly 76,800; 1999 x 1000 is 1,999,000 and 2000 x
    // 1000 exactly 2,000,000. A routine that treats the limit itself wrongly is caught by the
    // second of each pair.
    const Case cases[] = {
        {1, 1, true, allCurves},
        {7, 3, true, allCurves},
        {13, 5, false, allCurves},
        {181, 150, true, allCurves},
        {319, 240, true, allCurves},
        {320, 240, true, allCurves},
        {319, 240, false, allCurves},
        {320, 240, false, allCurves},
        {1999, 1000, true, custom},
        {2000, 1000, true, custom},
        {2001, 1001, true, custom},
        // Mono above one chunk of the threads (1,048,576 pixels), a chunk
        // starting inside a row.
        {2001, 1001, false, custom},
    };
    for (const Case& c : cases) {
        // The pixels are made once for each size; the curves and palettes below change just the
        // display state.
        TAImage image;
        MakeRenderImage(image, c.w, c.h, c.color);
        for (const int32_t curve : c.curves) {
            image.SetLevels(0.0f, 1000.0f, curve);
            for (const int32_t palette : {0, 1, 3}) {
                image.SetPaletteKind(palette, 0);
                const TPaths p = RenderAllPaths([&] { return DrawInto(image); });
                const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h) + " curve " +
                                         std::to_string(curve) + " palette " + std::to_string(palette);
                // The scalar drawing is the reference for the other three, so a fault it shares
                // with them is not seen here; the tests with fixed pixel values cover the scalar
                // result.
                EXPECT_TRUE(SamePixels(p.Scalar, p.Sse2)) << what;
                EXPECT_TRUE(SamePixels(p.Scalar, p.Vector)) << what;
                EXPECT_TRUE(SamePixels(p.Scalar, p.Threads)) << what;
            }
        }
    }
}

TEST(TAImageRender, DirectSwitchDrawsTheLinearCurveWithoutTheTable)
{
    // 320 x 240 takes the vector path on the calling thread, 2000 x 1000 the
    // two-thread blocks.
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{320, 240}, {2000, 1000}}) {
        TAImage image;
        MakeRenderImage(image, w, h, true);
        image.SetLevels(0.0f, 1000.0f, 0);
        float white = image.Visu.White;
        const float scale255 = DisplayScale4095(image.Visu.Black, white).Scale255;
        // The expected byte of the direct form: the value is clamped to the levels, scaled to
        // 0..255 and rounded once. Black is 0 here, so nothing is subtracted. A value of 3 gives
        // 0.765, so 1, while the table takes entry 12 and 12 / 16 gives 0.
        const auto direct = [&](const TBWImage& plane, int32_t i) {
            return static_cast<uint32_t>(std::nearbyint(std::clamp(plane.Data[i], 0.0f, white) * scale255));
        };

        // Made inside the loop, so the second size also starts with direct drawing off and its
        // table drawing really uses the table.
        TSwitchGuard guard;
        platform::SetPermitSSE(true);
        platform::SetPermitMT(true);
        const std::vector<uint32_t> table = Draw(image);
        SetRowJobDirect(true);
        const std::vector<uint32_t> p = Draw(image);
        // Differences are counted and checked once, since an expectation for each of two million
        // pixels would flood the output on a failure.
        int32_t wrong = 0;
        int32_t differ = 0;
        for (int32_t i = 0; i < image.PixelCount(); ++i) {
            // Main is the green channel: blue goes to the low byte, green to the second and red to
            // the third.
            wrong += p[i] !=
                     direct(*image.Blue, i) + 256u * direct(*image.Main, i) + 65536u * direct(*image.Red, i);
            differ += p[i] != table[i];
        }
        EXPECT_EQ(wrong, 0) << w;
        // The table floors the index by 16 where the direct form rounds.
        EXPECT_GT(differ, 0) << w;

        // Another curve, another palette or the scalar path keep the table.
        image.SetLevels(0.0f, 1000.0f, -3);
        // Drawn with the direct switch on and then compared with the switch off. Equal pixels mean
        // that the switch has no effect on this curve.
        const std::vector<uint32_t> arc = Draw(image);
        SetRowJobDirect(false);
        EXPECT_EQ(arc, Draw(image)) << w;
        image.SetLevels(0.0f, 1000.0f, 0);
        SetRowJobDirect(true);
        image.SetPaletteKind(TAPalette::kNegative, 0);
        const std::vector<uint32_t> negative = Draw(image);
        // The switch goes off before the comparison drawing; otherwise both sides would be drawn
        // in the same way and prove nothing.
        SetRowJobDirect(false);
        EXPECT_EQ(negative, Draw(image)) << w;
        image.SetPaletteKind(TAPalette::kGray, 0);
        // With SSE off the scalar code runs, which must give the table's pixels from the start of
        // the loop even though direct drawing is on again.
        platform::SetPermitSSE(false);
        SetRowJobDirect(true);
        EXPECT_EQ(Draw(image), table) << w;
    }
}

// Three tables of different shapes for the colour balance.
std::array<uint8_t, 3 * TRowJob::kTableSize> BalanceTables()
{
    std::array<uint8_t, 3 * TRowJob::kTableSize> t{};
    // The first table rises, the second falls and the third climbs three times as fast and wraps.
    // Entry 2048 is 128 in the first, 255 - 128 = 127 in the second and 6144 / 16 = 384, wrapped
    // to 128, in the third.
    for (int32_t i = 0; i < TRowJob::kTableSize; ++i) {
        t[i] = static_cast<uint8_t>(i >> 4);
        t[TRowJob::kTableSize + i] = static_cast<uint8_t>(255 - (i >> 4));
        t[2 * TRowJob::kTableSize + i] = static_cast<uint8_t>((i * 3 >> 4) & 255);
    }
    return t;
}

TEST(TAImageRender, ColourRowsWithLevelsPerChannel)
{
    TAImage image;
    image.Resize(2, 1, true);
    image.SetPixelRGB(0, 0, 50.0f, 50.0f, 50.0f);
    image.SetPixelRGB(1, 0, 300.0f, 300.0f, 300.0f);
    const auto tables = BalanceTables();
    TBitmap bitmap(2, 1, TPixelFormat::pf32bit);
    // The levels come in pairs of black and white for red, green and blue, but the tables lie in
    // the order green, red, blue. Value 50 gives red 127, green 64 and blue 128, so pixel 0 is
    // 0x7F4080. Pixel 1 is white even in red, whose falling table ends at a low byte, so values
    // above the white level do not go through the table.
    image.RenderColorRows(bitmap, tables, 0.0f, 100.0f, 0.0f, 200.0f, 40.0f, 60.0f);
    const std::vector<uint32_t> p = Pixels(bitmap);
    // Pixel 0: red 50 of 0..100 at entry 2048 (2047.5, even) of the falling
    // table, green 50 of 0..200 at entry 1024, blue at entry 2048 of the third.
    EXPECT_EQ(p[0], tables[2 * TRowJob::kTableSize + 2048] + 256u * tables[1024] +
                        65536u * tables[TRowJob::kTableSize + 2048]);
    // Pixel 1: above every white level.
    EXPECT_EQ(p[1], 0xFFFFFFu);

    // A mono image shows its plane in all three channels.
    TAImage mono;
    mono.Resize(1, 1, false);
    mono.Main->Data[0] = 50.0f;
    TBitmap one(1, 1, TPixelFormat::pf32bit);
    mono.RenderColorRows(one, tables, 0.0f, 100.0f, 0.0f, 200.0f, 40.0f, 60.0f);
    // Equal values in three planes and a single mono plane must lead to the same pixel, as each
    // channel still applies its own levels and table.
    EXPECT_EQ(Pixels(one)[0], p[0]);
}

TEST(TAImageRender, ColourRowsRefuseShortTablesAndWrongBitmaps)
{
    TAImage image;
    image.Resize(2, 2, true);
    const auto tables = BalanceTables();
    TBitmap bitmap(2, 2, TPixelFormat::pf32bit);
    // One entry short is enough to refuse. The drawing must not start at all, because a pixel near
    // the white level would read past the end of the last table.
    image.RenderColorRows(bitmap, std::span<const uint8_t>(tables.data(), tables.size() - 1), 0.0f, 1.0f,
                          0.0f, 1.0f, 0.0f, 1.0f);
    for (const uint32_t p : Pixels(bitmap))
        EXPECT_EQ(p, 0u);
    // One row more than the image has; the tables are complete this time, so the size alone causes
    // the refusal.
    TBitmap other(2, 3, TPixelFormat::pf32bit);
    image.RenderColorRows(other, tables, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    for (const uint32_t p : Pixels(other))
        EXPECT_EQ(p, 0u);
}

TEST(TAImageRender, ColourRowsDrawTheSamePixelsOnAllPaths)
{
    const auto tables = BalanceTables();
    // 319 x 240 lies just below the 76,800 pixels at which threads come in for smaller images, and
    // 2001 x 1000 just above the 2,000,000 of the two-thread colour drawing.
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{319, 240}, {2001, 1000}}) {
        TAImage image;
        MakeRenderImage(image, w, h, true);
        const TPaths p = RenderAllPaths([&] {
            TBitmap bitmap(w, h, TPixelFormat::pf32bit);
            // Each channel has its own range, so code that used one channel's levels for another
            // would give other pixels.
            image.RenderColorRows(bitmap, tables, -50.0f, 900.0f, 0.0f, 1000.0f, 100.0f, 1100.0f);
            return bitmap;
        });
        EXPECT_TRUE(SamePixels(p.Scalar, p.Sse2)) << w;
        EXPECT_TRUE(SamePixels(p.Scalar, p.Vector)) << w;
        EXPECT_TRUE(SamePixels(p.Scalar, p.Threads)) << w;
    }
}

// The colour rows drawn where a selection is, the copy elsewhere: the pixels
// of RenderColorRows followed by the mask drawn over the copy, on every
// path, for a soft-edged selection with empty, partly and wholly selected
// rows, mono and colour; a mask of another size falls back to the two steps.
TEST(TAImageRender, ColourRowsInASelectionDrawTheRenderedRowsUnderTheMask)
{
    const auto tables = BalanceTables();
    const TColorRowLevels levels{tables, -50.0f, 900.0f, 0.0f, 1000.0f, 100.0f, 1100.0f};
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{37, 29}, {401, 300}}) {
        for (const bool color : {false, true}) {
            TAImage image;
            MakeRenderImage(image, w, h, color);
            image.Mask.Allocate();
            image.Mask.Fill(0);
            // For 37 x 29 the ellipse is given the corners (7, 7) and (34, 24), so the rows near
            // the top and the bottom stay without selection.
            image.Mask.FillEllipse(w / 5, h / 4, w - 3, h - h / 5, TAMask::kFull, true);
            // A soft band through the ellipse, one fully selected row and a
            // stray pixel in an otherwise empty row.
            for (int32_t x = 0; x < w; ++x) {
                // The product sweeps the band through many partial values: 977 at x = 1, 35172 at
                // x = 36, and in the wide image it wraps at x = 68 to 900.
                image.Mask.SetValue(x, h / 2, static_cast<uint16_t>((x * 977) % 65536));
                image.Mask.SetValue(x, h / 3, TAMask::kFull);
            }
            image.Mask.SetValue(w - 1, 1, 300);
            // The copy gets a pattern that changes from pixel to pixel, so a pixel taken from the
            // wrong place or drawn where nothing is selected stands out. The top byte is kept
            // zero.
            TBitmap copy(w, h, TPixelFormat::pf32bit);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    copy.Pixels32FromBottom(y)[x] =
                        static_cast<uint32_t>(x * 2654435761u + y * 40503u) & 0xFFFFFFu;
            // The reference: the whole image is drawn first, then the mask puts the copy back
            // where nothing is selected and mixes the two along soft edges.
            const auto twoSteps = [&] {
                TBitmap bitmap(w, h, TPixelFormat::pf32bit);
                image.RenderColorRows(bitmap, tables, levels.BlackR, levels.WhiteR, levels.BlackG,
                                      levels.WhiteG, levels.BlackB, levels.WhiteB);
                image.Mask.DrawOverBitmap2(bitmap, copy);
                return bitmap;
            };
            // The routine under test writes each pixel in one go, so it must reproduce the mixing
            // of the two steps exactly, not just nearly.
            const auto onePass = [&] {
                TBitmap bitmap(w, h, TPixelFormat::pf32bit);
                RenderColorRowsInSelection(image, bitmap, copy, levels);
                return bitmap;
            };
            // Both routes run with the same switches and are compared setting by setting.
            const TPaths want = RenderAllPaths(twoSteps);
            const TPaths got = RenderAllPaths(onePass);
            const std::string what =
                std::to_string(w) + " x " + std::to_string(h) + " colour " + std::to_string(color);
            EXPECT_TRUE(SamePixels(want.Scalar, got.Scalar)) << what;
            EXPECT_TRUE(SamePixels(want.Sse2, got.Sse2)) << what;
            EXPECT_TRUE(SamePixels(want.Vector, got.Vector)) << what;
            EXPECT_TRUE(SamePixels(want.Threads, got.Threads)) << what;
        }
    }
    TAImage image;
    MakeRenderImage(image, 20, 10, true);
    image.Mask.Allocate();
    image.Mask.Fill(0);
    // One row less than the image. Nothing is selected, so a fitting copy would be shown
    // everywhere; getting the plain colour rows instead proves that the mask was left out.
    TBitmap small(20, 9, TPixelFormat::pf32bit);
    TBitmap bitmap(20, 10, TPixelFormat::pf32bit);
    TBitmap plain(20, 10, TPixelFormat::pf32bit);
    RenderColorRowsInSelection(image, bitmap, small, levels);
    image.RenderColorRows(plain, tables, levels.BlackR, levels.WhiteR, levels.BlackG, levels.WhiteG,
                          levels.BlackB, levels.WhiteB);
    EXPECT_TRUE(SamePixels(bitmap, plain));
}

// Pixels that are not numbers or not finite, set over a filled image.
void PutUnusableValues(TAImage& image)
{
    const float odd[3] = {std::nanf(""), HUGE_VALF, -HUGE_VALF};
    TBWImage* planes[3] = {image.Main.get(), image.Red.get(), image.Blue.get()};
    for (int32_t p = 0; p < 3; ++p) {
        // A mono image has no red and blue plane, so their pointers are null here.
        if (planes[p] == nullptr) continue;
        // Each plane starts at its own offset and goes on in steps of five, so the bad values
        // rarely meet in one pixel. In the main plane elements 0, 5 and 10 get NaN, minus infinity
        // and plus infinity. In a 1 x 1 image just the main plane is hit, since the others start
        // beyond its end.
        for (int32_t i = p; i < planes[p]->Count; i += 5)
            planes[p]->Data[i] = odd[(i + p) % 3];
    }
}

// The curve dialog's drag steps look the pixels up by their table indexes:
// with and without a selection, at any width (runs shorter than a vector,
// one row), mono and colour, values beyond the levels and not finite, the
// pixels are those drawn from the planes; the indexes serve new tables, are
// taken again for new levels or another image, and a selection that grows
// takes the columns it adds.
TEST(TAImageRender, CurveIndexesDrawThePixelsOfThePlanes)
{
    const auto tables = BalanceTables();
    auto other = tables;
    // Gives tables of another shape. The sum can pass 255, for instance 255 - 0 + 6 = 261, and the
    // cast then wraps it to 5, which is as good as another byte here.
    for (size_t i = 0; i < other.size(); ++i)
        other[i] = static_cast<uint8_t>(255 - other[i] / 2 + (i % 7));
    // The three sets differ on purpose: otherTables changes the tables alone, so kept indexes stay
    // usable, while otherLevels changes the levels and makes them invalid. Its red pair is 10 and
    // 10, which also covers a channel without a range.
    const TColorRowLevels levels{tables, -50.0f, 900.0f, 0.0f, 1000.0f, 100.0f, 1100.0f};
    const TColorRowLevels otherTables{other, -50.0f, 900.0f, 0.0f, 1000.0f, 100.0f, 1100.0f};
    const TColorRowLevels otherLevels{other, 10.0f, 10.0f, -300.0f, 700.0f, 500.0f, 1400.0f};
    // The reference, drawn straight from the planes without indexes.
    const auto plain = [](const TAImage& image, const TColorRowLevels& l) {
        TBitmap bitmap(image.Width(), image.Height(), TPixelFormat::pf32bit);
        image.RenderColorRows(bitmap, l.Tables, l.BlackR, l.WhiteR, l.BlackG, l.WhiteG, l.BlackB, l.WhiteB);
        return bitmap;
    };
    // Draws through the indexes the caller keeps: they are taken from the planes if they do not
    // fit and just looked up if they do, so their state carries over from one call to the next.
    const auto indexed = [](const TAImage& image, const TColorRowLevels& l, TColorRowIndexes& indexes) {
        TBitmap bitmap(image.Width(), image.Height(), TPixelFormat::pf32bit);
        RenderColorRowsIndexed(image, bitmap, l, &indexes);
        return bitmap;
    };
    for (const auto& [w, h] :
         std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {7, 1}, {37, 29}, {401, 300}}) {
        for (const bool color : {false, true}) {
            const std::string what =
                std::to_string(w) + " x " + std::to_string(h) + " colour " + std::to_string(color);
            TAImage image;
            MakeRenderImage(image, w, h, color);
            PutUnusableValues(image);
            TColorRowIndexes indexes;
            const TPaths got = RenderAllPaths([&] {
                // Without clearing, the scalar run would fill the indexes and the other three
                // would merely look them up, leaving the vector and threaded code that takes them
                // untested.
                indexes.Clear();
                return indexed(image, levels, indexes);
            });
            const TBitmap want = plain(image, levels);
            EXPECT_TRUE(SamePixels(want, got.Scalar)) << what;
            EXPECT_TRUE(SamePixels(want, got.Sse2)) << what;
            EXPECT_TRUE(SamePixels(want, got.Vector)) << what;
            EXPECT_TRUE(SamePixels(want, got.Threads)) << what;
            // The indexes left by the last of the four runs are used from here on. They depend on
            // pixels and levels, not on the tables, so they fit otherTables as well.
            EXPECT_TRUE(indexes.Matches(image, levels)) << what;
            EXPECT_TRUE(indexes.Matches(image, otherTables)) << what;
            EXPECT_TRUE(SamePixels(plain(image, otherTables), indexed(image, otherTables, indexes))) << what;
            EXPECT_FALSE(indexes.Matches(image, otherLevels)) << what;
            // This drawing finds indexes that do not fit and has to take them anew; using the old
            // ones would show the former levels.
            EXPECT_TRUE(SamePixels(plain(image, otherLevels), indexed(image, otherLevels, indexes))) << what;

            // A selection drawn over a copy, then grown by a soft band and a
            // wholly selected row.
            image.Mask.Allocate();
            image.Mask.Fill(0);
            image.Mask.FillEllipse(w / 3, h / 3, w - w / 4, h - h / 4, TAMask::kFull, true);
            TBitmap copy(w, h, TPixelFormat::pf32bit);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    copy.Pixels32FromBottom(y)[x] =
                        static_cast<uint32_t>(x * 2654435761u + y * 40503u) & 0xFFFFFFu;
            // A null pointer draws without indexes and so serves as the reference for the same
            // selection.
            const auto selected = [&](const TColorRowLevels& l, TColorRowIndexes* with) {
                TBitmap bitmap(w, h, TPixelFormat::pf32bit);
                RenderColorRowsInSelection(image, bitmap, copy, l, with);
                return bitmap;
            };
            // Starts empty and is first filled under the small selection, so it need not hold the
            // columns outside it.
            TColorRowIndexes drag;
            EXPECT_TRUE(SamePixels(selected(levels, nullptr), selected(levels, &drag))) << what;
            // The whole of row 0 and the band in the middle now reach pixels the first drawing did
            // not need.
            for (int32_t x = 0; x < w; ++x) {
                image.Mask.SetValue(x, h / 2, static_cast<uint16_t>((x * 977) % 65536));
                image.Mask.SetValue(x, 0, TAMask::kFull);
            }
            // The levels are unchanged, so the kept indexes still count as fitting, and the added
            // columns have to be filled in before they are looked up. A column that was missed
            // would show wrong pixels here.
            EXPECT_TRUE(SamePixels(selected(otherTables, nullptr), selected(otherTables, &drag))) << what;

            // The planes of another image of the same size are not those the
            // indexes were taken from.
            TAImage second;
            // The seeds are the same as for the first image, so the pixels agree except where the
            // unusable values were put. Size and levels agree too, so Matches has to tell the two
            // images apart by something else.
            MakeRenderImage(second, w, h, color);
            EXPECT_FALSE(drag.Matches(second, otherTables)) << what;
            EXPECT_TRUE(SamePixels(plain(second, otherTables), indexed(second, otherTables, drag))) << what;
        }
    }
}

TEST(TAImageRender, LoadFromBitmapTakesRowsFromTheBottom)
{
    TBitmap bitmap(2, 2, TPixelFormat::pf24bit);
    // Top scan line: blue, green, red bytes of (10, 20, 30) and (40, 50, 60).
    const uint8_t top[] = {30, 20, 10, 60, 50, 40};
    std::copy(std::begin(top), std::end(top), bitmap.ScanLine(0));
    // Byte 1 of the bottom line is the green of its first pixel, which must arrive in Main at (0,
    // 0).
    bitmap.ScanLine(1)[1] = 77;
    TAImage image;
    image.Resize(2, 2, true);
    // The result is 2 for this 2 x 2 bitmap; a refused bitmap gives 0.
    EXPECT_EQ(image.LoadFromBitmap(bitmap, false), 2);
    EXPECT_EQ(image.Red->GetPixel(0, 1), 10.0f);
    EXPECT_EQ(image.Main->GetPixel(0, 1), 20.0f);
    EXPECT_EQ(image.Blue->GetPixel(0, 1), 30.0f);
    EXPECT_EQ(image.Red->GetPixel(1, 1), 40.0f);
    EXPECT_EQ(image.Main->GetPixel(0, 0), 77.0f);

    // A mono image takes the green byte; the fourth byte of 32-bit is skipped.
    TBitmap wide(1, 1, TPixelFormat::pf32bit);
    // Red is 0x0A or 10, green 0x14 or 20 and blue 0x1E or 30. The top byte FF would show up as
    // 255 if it were taken for a channel.
    wide.Pixels32FromBottom(0)[0] = 0xFF0A141Eu;
    TAImage mono;
    mono.Resize(1, 1, false);
    EXPECT_EQ(mono.LoadFromBitmap(wide, false), 1);
    EXPECT_EQ(mono.Main->Data[0], 20.0f);
}

TEST(TAImageRender, LoadFromBitmapConvertsOtherFormatsOnlyWhenAsked)
{
    TBitmap indexed(1, 1, TPixelFormat::pf8bit);
    indexed.ColorTable[5] = 0x0A141Eu;
    indexed.ScanLine(0)[0] = 5;
    TAImage image;
    image.Resize(1, 1, true);
    // A byte can never load as -1, so a pixel that still holds it was certainly not written.
    image.SetPixelRGB(0, 0, -1.0f, -1.0f, -1.0f);
    EXPECT_EQ(image.LoadFromBitmap(indexed, false), 0);
    EXPECT_EQ(image.Main->Data[0], -1.0f);
    EXPECT_EQ(indexed.PixelFormat(), TPixelFormat::pf8bit);
    // Permission to convert changes the caller's bitmap itself: it is a 24-bit bitmap afterwards.
    // A caller that needs the palette format must keep its own copy.
    EXPECT_EQ(image.LoadFromBitmap(indexed, true), 1);
    EXPECT_EQ(indexed.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(image.Red->Data[0], 10.0f);
    EXPECT_EQ(image.Main->Data[0], 20.0f);
    EXPECT_EQ(image.Blue->Data[0], 30.0f);

    // The format is right and conversion is allowed, so the refusal is due to the size alone, and
    // the pixels of the earlier load stay.
    TBitmap other(2, 1, TPixelFormat::pf24bit);
    EXPECT_EQ(image.LoadFromBitmap(other, true), 0);
    EXPECT_EQ(image.Main->Data[0], 20.0f);
}

TEST(TAImageRender, SetPixelRGBStoresOnlyInside)
{
    TAImage image;
    image.Resize(2, 2, true);
    image.Main->Fill(0.0f);
    image.Red->Fill(0.0f);
    image.Blue->Fill(0.0f);
    image.SetPixelRGB(1, 1, 1.0f, 2.0f, 3.0f);
    // As a plain element index (2, 0) would be element 2, the pixel (0, 1). It must not be
    // written, so x and y are checked separately here, unlike in CopyPixelTo.
    image.SetPixelRGB(2, 0, 9.0f, 9.0f, 9.0f);
    image.SetPixelRGB(0, -1, 9.0f, 9.0f, 9.0f);
    EXPECT_EQ(image.Red->GetPixel(1, 1), 1.0f);
    EXPECT_EQ(image.Main->GetPixel(1, 1), 2.0f);
    EXPECT_EQ(image.Blue->GetPixel(1, 1), 3.0f);
    // Elements 0 to 2 are the pixels other than (1, 1), which is element 3 and the one that was
    // set.
    for (const TBWImage* plane : {image.Main.get(), image.Red.get(), image.Blue.get()})
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(plane->Data[i], 0.0f);
    TAImage mono;
    mono.Resize(1, 1, false);
    // A mono image keeps the green value and drops the other two; no grey value is worked out.
    mono.SetPixelRGB(0, 0, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(mono.Main->Data[0], 2.0f);
}

} // namespace
} // namespace ov
