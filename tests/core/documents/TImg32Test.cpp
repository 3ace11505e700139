/*
 * Checks a 32-bit pixel surface in its three forms of storage: plain memory, a bitmap of its own
 * and a bitmap attached from outside. The edge cases are a table of small checks, each run once
 * per storage, so the drawing, copying, loading and tinting calls must behave alike wherever the
 * pixels live. Row 0 is the bottom row throughout, and the expected pixels are listed in that
 * order. Separate tests cover what differs between the storages, namely alignment, attaching,
 * detaching and resizing, as well as the free colour functions and the tinting of whole rows.
 */
#include "documents/drawing/TImg32.h"

#include "core/documents/SurfaceTestSupport.h"
#include "vcl/EOrvetica.h"
#include "vcl/SystemColors.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::Dump;
using test::FillNumbered;
using test::NameOf;
using test::Numbered;
using test::TStorage;
using test::TSurface;

using vcl::TBitmap;
using vcl::TPixelFormat;

// The pixels of a W x H surface, rows from the bottom, each given by Pixel.
std::vector<uint32_t> Expected(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& pixel)
{
    // The order, x running fastest, matches the surface's index x + y * w, so the result can be
    // compared with a dump element by element.
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            out.push_back(pixel(x, y));
    return out;
}

// The check receives the storage as an argument and builds its own surfaces, so nothing carries
// over from one run to the next.
struct TCase
{
    const char* what;
    std::function<void(TStorage)> check;
};

const TCase kCases[] = {
    {"reads outside give 0, the wrapped or the nearest pixel",
     [](TStorage st) {
         // Width and height differ, so a mix-up of the two would show in the wrapped and clamped
         // results.
         TSurface t(st, 5, 4);
         FillNumbered(t.Surface);
         const TImg32& s = t.Surface;
         EXPECT_EQ(s.GetPixel(-1, 0), 0u);
         EXPECT_EQ(s.GetPixel(5, 0), 0u);
         EXPECT_EQ(s.GetPixel(0, 4), 0u);
         EXPECT_EQ(s.GetPixelWrapped(-1, 0), Numbered(4, 0));
         // 7 wraps to 7 - 5 = 2 and -6 to -6 + 8 = 2. A plain C++ remainder would give -2 for the
         // row, so negative coordinates need an extra step.
         EXPECT_EQ(s.GetPixelWrapped(7, -6), Numbered(2, 2));
         EXPECT_EQ(s.GetPixelClamped(-5, 4 + 3), Numbered(0, 3));
         EXPECT_EQ(s.GetPixelClamped(9, -2), Numbered(4, 0));
         EXPECT_EQ(s.CenterPixel(), Numbered(2, 2));
         // ClampPoint changes its arguments in place: -3 becomes 0 and 99 becomes the last row, 3.
         int32_t x = -3, y = 99;
         s.ClampPoint(x, y);
         EXPECT_EQ(x, 0);
         EXPECT_EQ(y, 3);
         EXPECT_EQ(*s.PixelPtr(3, 2), Numbered(3, 2));
     }},
    {"writes outside are ignored",
     [](TStorage st) {
         TSurface t(st, 3, 2);
         t.Surface.Fill(7);
         // One point beyond each side. (3, 0) is the telling one: its index 3 + 0 * 3 = 3 is
         // inside the memory and belongs to pixel (0, 1), so checking the index alone would
         // overwrite that pixel.
         for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {3, 0}, {0, -1}, {0, 2}})
             t.Surface.SetPixel(x, y, 9);
         EXPECT_EQ(Dump(t.Surface), std::vector<uint32_t>(6, 7));
     }},
    {"same-size SetSize keeps the pixels",
     [](TStorage st) {
         TSurface t(st, 3, 2);
         FillNumbered(t.Surface);
         // Remembered to show that a resize to the same size does not reallocate. Callers holding
         // the pointer can go on using it, and an attached surface keeps drawing into its bitmap.
         const uint32_t* before = t.Surface.Pixels;
         t.Surface.SetSize(3, 2);
         EXPECT_EQ(t.Surface.Pixels, before);
         EXPECT_EQ(Dump(t.Surface), Expected(3, 2, Numbered));
     }},
    {"FillRect takes its corners in any order and clips",
     [](TStorage st) {
         TSurface a(st, 8, 7), b(st, 8, 7), c(st, 8, 7);
         for (TImg32* s : {&a.Surface, &b.Surface, &c.Surface})
             s->Fill(0);
         // The same rectangle given from opposite corners; both corners are part of it, so it
         // covers 4 by 4 pixels.
         a.Surface.FillRect(5, 5, 2, 2, 0xABCDEF);
         b.Surface.FillRect(2, 2, 5, 5, 0xABCDEF);
         EXPECT_EQ(Dump(a.Surface), Expected(8, 7, [](int32_t x, int32_t y) {
                       return x >= 2 && x <= 5 && y >= 2 && y <= 5 ? 0xABCDEFu : 0u;
                   }));
         EXPECT_EQ(Dump(a.Surface), Dump(b.Surface));
         // Clipping and reversed rows together: columns -3..1 become 0..1 and rows 20..5 become
         // 5..6.
         c.Surface.FillRect(-3, 20, 1, 5, 1);
         EXPECT_EQ(Dump(c.Surface),
                   Expected(8, 7, [](int32_t x, int32_t y) { return x <= 1 && y >= 5 ? 1u : 0u; }));
     }},
    {"lines and frames, bounds inclusive",
     [](TStorage st) {
         TSurface t(st, 6, 5);
         t.Surface.Fill(0);
         // Unlike FillRect, the line functions do not sort their bounds, so a start beyond the end
         // draws nothing.
         t.Surface.HLine(5, 2, 1, 9); // backwards: nothing
         t.Surface.VLine(1, 3, 0, 9); // backwards: nothing
         EXPECT_EQ(Dump(t.Surface), std::vector<uint32_t>(30, 0));
         // Both spans reach over an edge and are clipped, to columns 0..2 and to rows 3..4.
         t.Surface.HLine(-2, 2, 0, 1);
         t.Surface.VLine(5, 3, 9, 2);
         // Columns 1..3 and rows 2..4 leave a single inner pixel, (2, 3), which must keep its 0.
         t.Surface.FrameRect(1, 3, 2, 4, 3); // x1, x2, then y1, y2
         EXPECT_EQ(Dump(t.Surface), Expected(6, 5, [](int32_t x, int32_t y) -> uint32_t {
                       if (y == 0 && x <= 2) return 1;
                       if (x == 5 && y >= 3) return 2;
                       const bool frame = (x >= 1 && x <= 3 && (y == 2 || y == 4)) ||
                                          ((x == 1 || x == 3) && y >= 2 && y <= 4);
                       return frame ? 3 : 0;
                   }));
     }},
    {"CopyFrom: a whole copy, the centre of a larger source, a border around a smaller",
     [](TStorage st) {
         TSurface source(st, 10, 10), same(st, 10, 10), small(st, 4, 4), large(st, 12, 12), left(st, 4, 3);
         FillNumbered(source.Surface);
         same.Surface.CopyFrom(source.Surface, true);
         EXPECT_EQ(Dump(same.Surface), Dump(source.Surface));
         // Centring a source of 10 in a target of 4 skips (10 - 4) / 2 = 3 pixels at each side.
         small.Surface.CopyFrom(source.Surface, true);
         EXPECT_EQ(Dump(small.Surface),
                   Expected(4, 4, [](int32_t x, int32_t y) { return Numbered(x + 3, y + 3); }));
         // Filled with ones so that the border of one pixel, (12 - 10) / 2, shows that CopyFrom
         // writes 0 there and does not leave the old content.
         large.Surface.Fill(0xFFFFFFFF);
         large.Surface.CopyFrom(source.Surface, true);
         EXPECT_EQ(Dump(large.Surface), Expected(12, 12, [](int32_t x, int32_t y) {
                       return x >= 1 && x <= 10 && y >= 1 && y <= 10 ? Numbered(x - 1, y - 1) : 0u;
                   }));
         // Without centring, the copy starts at (0, 0) of the source, the bottom left corner, and
         // is cut to the target's size.
         left.Surface.CopyFrom(source.Surface, false);
         EXPECT_EQ(Dump(left.Surface), Expected(4, 3, Numbered));
     }},
    {"LoadPixels inverts the alpha byte only when asked",
     [](TStorage st) {
         TSurface t(st, 2, 1);
         const uint32_t words[] = {0xFF102030u, 0x00102030u};
         // Inverting maps FF to 00 and 00 to FF in the top byte, while the three colour bytes pass
         // through.
         t.Surface.LoadPixels(words, true);
         EXPECT_EQ(Dump(t.Surface), (std::vector<uint32_t>{0x00102030u, 0xFF102030u}));
         t.Surface.LoadPixels(words, false);
         EXPECT_EQ(Dump(t.Surface), (std::vector<uint32_t>{0xFF102030u, 0x00102030u}));
     }},
    {"LoadRGB24 rows 12 bytes apart with AlignRows, 9 without",
     [](TStorage st) {
         // Three pixels take 9 bytes, padded to 12 when rows align to 4 bytes, so two rows need
         // 24. The packed reading uses the first 18.
         alignas(4) std::array<uint8_t, 24> bytes{};
         for (size_t i = 0; i < bytes.size(); ++i)
             bytes[i] = static_cast<uint8_t>(i + 1);
         TSurface t(st, 3, 2);
         t.Surface.LoadRGB24(bytes.data(), true);
         // The first byte of a triple goes to the lowest bits and the top byte stays 0. Pixel (0,
         // 1) starts at offset 12 when aligned and gives 0x0F0E0D; packed, it starts at 9 and
         // gives 0x0C0B0A.
         const auto pixelAt = [&](size_t offset) {
             return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
                    static_cast<uint32_t>(bytes[offset + 2]) << 16;
         };
         EXPECT_EQ(Dump(t.Surface),
                   Expected(3, 2, [&](int32_t x, int32_t y) { return pixelAt(12 * y + 3 * x); }));
         t.Surface.LoadRGB24(bytes.data(), false);
         EXPECT_EQ(Dump(t.Surface),
                   Expected(3, 2, [&](int32_t x, int32_t y) { return pixelAt(9 * y + 3 * x); }));
     }},
    {"tints keep each channel within 255 and the transparency byte",
     [](TStorage st) {
         TSurface t(st, 1, 1);
         // One tint with the pixel before and after it. TintChannel adds 16 to the low byte for 0,
         // 20 to the third byte for 1 and 6 to the second byte for any other value tried, so -7
         // acts like 2. FA + 10 hex would be 10A and stops at FF.
         struct Tint
         {
             std::function<void(TImg32&)> apply;
             uint32_t before;
             uint32_t after;
         };
         // The TintFrom functions keep one channel and derive the other two from it by integer
         // division. Red C9 is 201 and gives 100, blue 5B is 91 and gives 45, but green is divided
         // by 4: 83 hex is 131 and gives 32.
         const Tint tints[] = {
             {[](TImg32& s) { s.TintChannel(0); }, 0x7F0000FAu, 0x7F0000FFu},
             {[](TImg32& s) { s.TintChannel(0); }, 0x00000010u, 0x00000020u},
             {[](TImg32& s) { s.TintChannel(1); }, 0x00F00000u, 0x00FF0000u},
             {[](TImg32& s) { s.TintChannel(2); }, 0x00000100u, 0x00000700u},
             {[](TImg32& s) { s.TintChannel(-7); }, 0x0000FC00u, 0x0000FF00u},
             {[](TImg32& s) { s.TintFromRed(); }, 0x11C91234u, 0x11C96464u},
             {[](TImg32& s) { s.TintFromBlue(); }, 0x0012345Bu, 0x002D2D5Bu},
             {[](TImg32& s) { s.TintFromGreen(); }, 0x00FF83FFu, 0x00208320u},
         };
         for (const Tint& tint : tints) {
             t.Surface.SetPixel(0, 0, tint.before);
             tint.apply(t.Surface);
             EXPECT_EQ(t.Surface.GetPixel(0, 0), tint.after) << std::hex << tint.before;
         }
     }},
};

TEST(TImg32, EdgeCasesOfEveryStorage)
{
    for (const TCase& c : kCases)
        for (const TStorage st : {TStorage::Plain, TStorage::OwnBitmap, TStorage::Attached}) {
            // The checks share their source lines across the three storages, so without this trace
            // a failure would not tell which case and storage it came from.
            SCOPED_TRACE(std::string(c.what) + ", " + NameOf(st));
            c.check(st);
        }
}

TEST(TImg32, PlainMemoryIsAlignedWithRowsInOrder)
{
    // Built with false, the surface allocates its pixels without a bitmap, and nothing exists
    // before the first SetSize.
    TImg32 surface(false);
    EXPECT_FALSE(surface.HasPixels());
    surface.SetSize(3, 2);
    EXPECT_EQ(surface.Count, 6);
    EXPECT_FALSE(surface.HasBitmap());
    ASSERT_TRUE(surface.HasPixels());
    // The start address must be a multiple of 16, a promise of the plain storage that other code
    // may build on.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(surface.Pixels) % 16, 0u);
    surface.SetPixel(2, 1, 0x123456);
    EXPECT_EQ(surface.Pixels[2 + 1 * 3], 0x123456u);
    TImg32 other(true);
    other.SetSize(3, 2);
    // SameSize compares dimensions and not storage: the other surface was constructed with the
    // opposite flag.
    EXPECT_TRUE(surface.SameSize(other));
    surface.Clear();
    EXPECT_EQ(surface.Pixels, nullptr);
    EXPECT_EQ(surface.Width, 0);
    // With a width of 0 there is no nearest pixel, and wrapping would divide by zero, so both
    // reads have to catch the empty surface first.
    EXPECT_EQ(surface.GetPixelClamped(0, 0), 0u);
    EXPECT_EQ(surface.GetPixelWrapped(0, 0), 0u);
    surface.SetSize(0, 5);
    EXPECT_FALSE(surface.HasPixels());
    // 65536 * 65536 is 2^32, which becomes 0 in 32 bits. The size must be refused before a product
    // that wrapped could lead to a tiny allocation.
    EXPECT_THROW(surface.SetSize(65536, 65536), EOrvetica);
}

TEST(TImg32, AttachedBitmapKeepsRowZeroAtTheBottom)
{
    TBitmap bitmap(4, 3, TPixelFormat::pf32bit);
    TImg32 surface(false);
    // AttachBitmap returns the address of the bottom row, the same one that Pixels then holds, so
    // drawing goes straight into the bitmap's memory.
    EXPECT_EQ(surface.AttachBitmap(bitmap), bitmap.Pixels32FromBottom(0));
    EXPECT_EQ(surface.Pixels, Bitmap32BottomRow(bitmap));
    EXPECT_TRUE(surface.Attached);
    // The surface was constructed with false; attaching switches it to bitmap storage, which is
    // why the later resize creates a bitmap and not plain memory.
    EXPECT_TRUE(surface.UseBitmap);
    EXPECT_EQ(surface.Count, 12);
    surface.SetPixel(0, 0, 0xABCDEF);
    surface.SetPixel(3, 2, 0x010203);
    // Surface row 0 is the bitmap's bottom row, top-down row 2.
    EXPECT_EQ(bitmap.Pixels32FromBottom(0)[0], 0xABCDEFu);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(bitmap.ScanLine(2))[0], 0xABCDEFu);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(bitmap.ScanLine(0))[3], 0x010203u);

    // Resizing makes a bitmap of the surface's own; the attached one stays.
    surface.SetSize(5, 5);
    EXPECT_FALSE(surface.Attached);
    ASSERT_NE(surface.Bitmap, nullptr);
    EXPECT_NE(surface.Bitmap, &bitmap);
    EXPECT_EQ(surface.Bitmap->Width(), 5);
    surface.SetPixel(4, 4, 7);
    EXPECT_EQ(surface.Bitmap->Pixels32FromBottom(4)[4], 7u);
    EXPECT_EQ(bitmap.Width(), 4);
    // The pixel drawn before the resize is still in the outside bitmap, so detaching neither
    // clears nor resizes what the surface does not own.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(bitmap.ScanLine(2))[0], 0xABCDEFu);
    surface.SetSize(2, 6);
    EXPECT_EQ(surface.Bitmap->Height(), 6);
}

TEST(TImg32, OnlyThirtyTwoBitBitmapsAttach)
{
    // Declared before the surface and thus destroyed after it, so the surface does not outlive the
    // bitmap it points to.
    TBitmap own(2, 2, TPixelFormat::pf32bit);
    TImg32 surface(true);
    surface.AttachBitmap(own);
    TBitmap rgb24(3, 3, TPixelFormat::pf24bit);
    // A try block and not EXPECT_THROW, because the message is checked too.
    try {
        surface.AttachBitmap(rgb24);
        ADD_FAILURE() << "a 24-bit bitmap was attached";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "BMP not 32 bit");
    }
    // The refused call leaves the earlier attachment and size as they were, so the format has to
    // be tested before any member changes.
    EXPECT_EQ(surface.Bitmap, &own);
    EXPECT_EQ(surface.Width, 2);
}

TEST(TImg32, ColourFunctions)
{
    // Puts the system colours into a known state, so the two expected highlight values do not
    // depend on what ran earlier in the same process.
    vcl::ResetSystemColors();
    struct Case
    {
        const char* what;
        std::function<uint32_t()> result;
        uint32_t expected;
    };
    // Takes the pixel by value and hands the copy to a function that works in place, which lets a
    // table row treat it as an expression with a result.
    const auto apply = [](uint32_t pixel, const std::function<void(uint32_t&)>& f) {
        f(pixel);
        return pixel;
    };
    // Channels are limited one by one, without a carry into the next: 80 + 90 hex is 110 and
    // becomes FF, and 10 - 20 becomes 0. The rows that start with a top byte set expect it to be 0
    // afterwards, unlike the tints, which keep it. Blend weights run from 0 to 256 and not to 255,
    // so that dividing by 256 still gives the pure colour at the upper end.
    const Case cases[] = {
        {"add saturates",
         [&] { return apply(0xFF80F010u, [](uint32_t& p) { AddColorSat(p, 0x00901020u); }); }, 0x00FFFF30u},
        {"sub stops at 0",
         [&] { return apply(0x7F80F010u, [](uint32_t& p) { SubColorSat(p, 0x00901020u); }); }, 0x0000E000u},
        {"blend 0 keeps the pixel",
         [&] { return apply(0x55102030u, [](uint32_t& p) { BlendColor256(p, 0xFFFFFF, 0); }); }, 0x00102030u},
        {"blend 256 takes the colour",
         [&] { return apply(0x00102030u, [](uint32_t& p) { BlendColor256(p, 0x405060, 256); }); },
         0x00405060u},
        // (0x10 * 192 + 0xF0 * 64) div 256 = 0x48 per channel.
        {"blend a quarter",
         [&] { return apply(0x00101010u, [](uint32_t& p) { BlendColor256(p, 0xF0F0F0, 64); }); },
         0x00484848u},
        {"swap red and blue", [&] { return apply(0xFF123456u, SwapRedBlueInPlace); }, 0x00563412u},
        // The button face of the light scheme is $F0F0F0; the highlight $D77800
        // (TColor) becomes the pixel $0078D7; the top bytes of the index count not.
        {"system colour", [] { return SysColorToPixel(vcl::COLOR_HIGHLIGHT); }, 0x000078D7u},
        {"system colour by its low byte", [] { return SysColorToPixel(0x7F00 | vcl::COLOR_HIGHLIGHT); },
         0x000078D7u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result(), c.expected) << c.what;

    // Aligning moves a pointer up to the next multiple of 16 and leaves an aligned one alone:
    // offsets 1 and 15 go to 16, while 0 and 16 stay.
    alignas(16) uint8_t block[48];
    for (const size_t offset : {0u, 1u, 15u, 16u}) {
        uint8_t* p = block + offset;
        AlignPointer16(p);
        EXPECT_EQ(p, block + (offset + 15) / 16 * 16) << offset;
    }
}

// Every byte value in every channel on rows wider than one block of four and
// with a remainder: the tinted byte saturates at 255, the others stay.
TEST(TImg32, TintsOfWholeRowsMatchThePixelRule)
{
    for (const TStorage st : {TStorage::Plain, TStorage::Attached}) {
        // 7 * 40 = 280 pixels are enough for the 256 byte values, and 7 splits into a block of
        // four and a remainder of three.
        TSurface t(st, 7, 40);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                // 37 is odd, so 256 consecutive multiples of it taken modulo 256 hit each byte
                // value once. The XOR merely permutes the values within a channel, so coverage
                // stays complete while the channels differ from each other.
                const auto v = static_cast<uint32_t>((y * 7 + x) * 37 % 256);
                t.Surface.SetPixel(x, y, v * 0x01010101u ^ 0x00A5005Au);
            }
        const std::vector<uint32_t> before = Dump(t.Surface);
        for (const int32_t which : {0, 1, 2}) {
            // A fresh copy for each tint, since tinting works in place and a second one would
            // otherwise start from changed pixels.
            TSurface tinted(st, 7, 40);
            for (int32_t y = 0; y < 40; ++y)
                for (int32_t x = 0; x < 7; ++x)
                    tinted.Surface.SetPixel(x, y, t.Surface.GetPixel(x, y));
            tinted.Surface.TintChannel(which);
            // Restates the tint rule independently of the surface's own code: the number selects
            // the bit position here and the amount added on the next line. A change to the tint
            // amounts has to be made here as well.
            const int32_t shift = which == 0 ? 0 : which == 1 ? 16 : 8;
            const uint32_t add = which == 0 ? 16 : which == 1 ? 20 : 6;
            const std::vector<uint32_t> after = Dump(tinted.Surface);
            // An assertion that stops the test, because the loop indexes both vectors by the size
            // of the first.
            ASSERT_EQ(after.size(), before.size());
            for (size_t i = 0; i < before.size(); ++i) {
                const uint32_t channel = std::min((before[i] >> shift & 0xFFu) + add, 255u);
                // Clears the tinted byte and puts the limited sum in its place, so the comparison
                // also covers the two other channels and the top byte. A third byte of F0 with 20
                // added would be 260 and is held at 255.
                const uint32_t want = (before[i] & ~(0xFFu << shift)) | channel << shift;
                ASSERT_EQ(after[i], want) << NameOf(st) << " " << which << " " << i;
            }
        }
    }
}

} // namespace
} // namespace ov
