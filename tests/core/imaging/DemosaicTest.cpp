/*
 * Checks how a one-plane mosaic frame becomes a colour or mono image, for the four 2x2 Bayer
 * patterns and for X-Trans. A typical test paints or randomises a TBWImage, sizes a TAImage and
 * lets Demosaic fill it; green lands in Main, red and blue in their own planes. Many checks
 * compare floats exactly, so even a reordered sum in the tested code can fail them. The X-Trans
 * tests also call single steps directly and rely on offsets in the global options. The closing
 * scene test starts from a known colour image, samples it into a mosaic, guesses the pattern,
 * rebuilds the colours and measures the error in decibels.
 */
#include "imaging/Demosaic.h"

#include "base/image/ColorFilterPattern.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "core/imaging/ImagingTestSupport.h"
#include "documents/uAstroDoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <random>
#include <vector>

#if defined(ORVETICA_TEST_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

namespace ov {
namespace {

using test::FillPlaneWith;
using test::FillRandom;
using test::PaintPlane;
using test::SamePixels;
using test::TSseGuard;
using test::TThreadsGuard;

// Resets the global options on both sides of each test, because the X-Trans tests write
// GlobalOptions.Demosaic.TrOffX and TrOffY. Without the reset their offsets would leak into
// whichever test runs next in the same process.
class DemosaicTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetGlobalOptions(); }
    void TearDown() override { ResetGlobalOptions(); }
};

float At(const TBWImage& p, int32_t x, int32_t y)
{
    return p.GetPixelFast(x, y);
}

TEST_F(DemosaicTest, CodesSizesAndPatterns)
{
    // Runs past both ends of the known codes: only 1 to 3 give a full-size result and only 4 to 7
    // a mono one. So -1, 8 and 9 count as binned colour, just like 0.
    for (int32_t code = -1; code <= 9; ++code) {
        EXPECT_EQ(DemosaicIsBinned(code), code < 1 || code > 3) << code;
        EXPECT_EQ(DemosaicIsColor(code), code < 4 || code > 7) << code;
    }
    const struct
    {
        // Indices outside 0 to 2 share the layout of 3, negative ones included, so 7 and -2 both
        // expect red at row 1, column 0.
        int32_t Index, RedRow, RedColumn;
    } patterns[] = {{0, 1, 1}, {1, 0, 0}, {2, 0, 1}, {3, 1, 0}, {7, 1, 0}, {-2, 1, 0}};
    for (const auto& p : patterns) {
        const TBayerPattern b = TBayerPattern::FromIndex(p.Index);
        EXPECT_EQ(b.RedRow, p.RedRow) << p.Index;
        EXPECT_EQ(b.RedColumn, p.RedColumn) << p.Index;
    }

    TAImage out;
    // Halving rounds down: a 5 by 7 frame gives 2 by 3, and the odd last column and row have no
    // output pixel.
    out.SetDemosaicSize(5, 7, kDemosaicBinning);
    EXPECT_TRUE(out.HasSize(2, 3));
    EXPECT_TRUE(out.IsColor());
    out.SetDemosaicSize(5, 7, kDemosaicFourGradients);
    EXPECT_TRUE(out.HasSize(5, 7));
    EXPECT_TRUE(out.IsColor());
    out.SetDemosaicSize(5, 7, kDemosaicRed);
    EXPECT_TRUE(out.HasSize(2, 3));
    EXPECT_FALSE(out.IsColor());

    // The new document takes its size from the frame and its plane count from the code, so 40 by
    // 30 stays full-size colour for bilinear and becomes 20 by 15 mono for grey.
    TBWImage frame;
    frame.SetSize(40, 30);
    const std::unique_ptr<TAstroDocument> full = frame.NewDemosaicDocument(kDemosaicBilinear);
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->Image->HasSize(40, 30));
    EXPECT_TRUE(full->Image->IsColor());
    const std::unique_ptr<TAstroDocument> half = frame.NewDemosaicDocument(kDemosaicGrey);
    ASSERT_TRUE(half);
    EXPECT_TRUE(half->Image->HasSize(20, 15));
    EXPECT_FALSE(half->Image->IsColor());
}

// Pattern 1: red at even rows and columns, blue at odd ones.
TEST_F(DemosaicTest, BinningTakesEachCell)
{
    TBWImage frame;
    frame.SetSize(5, 5);
    // The odd last row and column hold 1e6, so any read of them would show at once. Elsewhere the
    // value names its place: the cell at (1, 1) covers 22, 23, 32 and 33, giving red 22, blue 33
    // and green (23 + 32) / 2 = 27.5.
    PaintPlane(frame, [](int32_t x, int32_t y) { return x == 4 || y == 4 ? 1e6 : 10 * y + x; });
    TAImage out;
    out.SetDemosaicSize(frame.Width, frame.Height, kDemosaicBinning);
    out.Demosaic(frame, 1, kDemosaicBinning, false);
    ASSERT_TRUE(out.HasSize(2, 2));
    for (int32_t i = 0; i < 2; ++i) {
        for (int32_t j = 0; j < 2; ++j) {
            const int32_t x = 2 * j, y = 2 * i;
            EXPECT_EQ(At(*out.Red, j, i), At(frame, x, y));
            EXPECT_EQ(At(*out.Blue, j, i), At(frame, x + 1, y + 1));
            EXPECT_EQ(At(*out.Main, j, i), (At(frame, x + 1, y) + At(frame, x, y + 1)) * 0.5f);
        }
    }

    // A half-size output always gets binning; any index beyond 0..2 acts as 3.
    TAImage asBilinear;
    asBilinear.SetDemosaicSize(frame.Width, frame.Height, kDemosaicBinning);
    asBilinear.Demosaic(frame, 1, kDemosaicBilinear, false);
    EXPECT_TRUE(SamePixels(asBilinear, out));
    TAImage three, seven;
    three.SetDemosaicSize(frame.Width, frame.Height, kDemosaicBinning);
    seven.SetDemosaicSize(frame.Width, frame.Height, kDemosaicBinning);
    three.Demosaic(frame, 3, kDemosaicBinning, false);
    seven.Demosaic(frame, 7, kDemosaicBinning, false);
    EXPECT_TRUE(SamePixels(three, seven));
    // Pattern 3 has red in the odd row and even column, so output (1, 1), whose cell starts at
    // frame (2, 2), takes red from frame (2, 3), which holds 32.
    EXPECT_EQ(At(*three.Red, 1, 1), At(frame, 2, 3));
}

TEST_F(DemosaicTest, BinningNeedsTwiceTheOutput)
{
    TBWImage frame;
    // A 4 by 4 output needs 8 by 8 samples and the frame is one column short. Demosaic then leaves
    // the output alone, so the 5 it was filled with must survive.
    frame.SetSize(7, 8);
    FillPlaneWith(frame, 100.0f);
    TAImage out;
    out.Resize(4, 4, true);
    out.Fill(5.0f);
    out.Demosaic(frame, 3, kDemosaicBinning, false);
    EXPECT_EQ(At(*out.Main, 0, 0), 5.0f);
    // And full-size algorithms write nothing into a mono output.
    TAImage mono;
    mono.Resize(7, 8, false);
    mono.Fill(5.0f);
    mono.Demosaic(frame, 3, kDemosaicBilinear, false);
    EXPECT_EQ(At(*mono.Main, 3, 3), 5.0f);
}

TEST_F(DemosaicTest, SingleChannelCodesAndTheirTints)
{
    TBWImage frame;
    frame.SetSize(4, 2);
    // Pattern 3: red at (odd row, even column), blue at (even row, odd column).
    PaintPlane(frame, [](int32_t x, int32_t y) {
        const bool red = y % 2 == 1 && x % 2 == 0, blue = y % 2 == 0 && x % 2 == 1;
        return red ? 300 : blue ? 60 : 100 + x;
    });
    // Row 0 of the first cell has its green at column 0 (100) and row 1 at column 1 (101), so g is
    // 100.5. The painted value depends on the column so that taking just one of the two greens
    // would fail.
    const float r = 300.0f, b = 60.0f, g = (100.0f + 101.0f) * 0.5f;
    struct TCase
    {
        int32_t Code;
        float Main, Red, Blue;
    };
    // In a colour output a single-channel code tints the picture. Green gives 100.5 in Main and
    // 0.7 times that in red and blue; red gives 300 in Main and blue but about 428.57 in red. Grey
    // puts (300 + 100.5 + 60) / 3 = 153.5 in all three planes, and the unknown code 9 acts as
    // binning.
    const TCase cases[] = {
        {kDemosaicBinning, g, r, b},
        {kDemosaicGreen, g, 0.7f * g, 0.7f * g},
        {kDemosaicRed, r, r * 1.42857146f, r},
        {kDemosaicBlue, b, b, b * 1.42857146f},
        {kDemosaicGrey, (r + g + b) * 0.333333343f, (r + g + b) * 0.333333343f, (r + g + b) * 0.333333343f},
        {9, g, r, b},
    };
    for (const TCase& c : cases) {
        TAImage out;
        out.Resize(2, 1, true);
        out.Demosaic(frame, 3, c.Code, false);
        EXPECT_EQ(At(*out.Main, 0, 0), c.Main) << c.Code;
        EXPECT_EQ(At(*out.Red, 0, 0), c.Red) << c.Code;
        EXPECT_EQ(At(*out.Blue, 0, 0), c.Blue) << c.Code;
        // A mono output gets the same Main value without the tints; for the colour codes that is
        // the green mean.
        TAImage mono;
        mono.Resize(2, 1, false);
        mono.Demosaic(frame, 3, c.Code, false);
        EXPECT_EQ(At(*mono.Main, 0, 0), c.Main) << c.Code;
    }
}

// Pattern 3, row 0 holds green and blue: the green pixel at column 0 mirrors
// column -1 onto column 1.
TEST_F(DemosaicTest, BilinearMirrorsAtTheBorder)
{
    TBWImage frame;
    frame.SetSize(6, 6);
    // The square of x makes the left and right neighbours differ by more than a straight ramp
    // would, so a wrong mirror or a skipped neighbour shows.
    PaintPlane(frame, [](int32_t x, int32_t y) { return 1 + x * x + 7 * y; });
    TAImage out;
    out.SetDemosaicSize(6, 6, kDemosaicBilinear);
    out.Demosaic(frame, 3, kDemosaicBilinear, false);
    // (0, 0): green on a blue row: B from the row, R from the column.
    EXPECT_EQ(At(*out.Main, 0, 0), At(frame, 0, 0));
    // Mirroring makes both horizontal neighbours the pixel at column 1, so blue is 2 * 2 / 2 = 2.
    // In the same way red is 8, from row 1 counted twice.
    EXPECT_EQ(At(*out.Blue, 0, 0), 2.0f * At(frame, 1, 0) * 0.5f);
    EXPECT_EQ(At(*out.Red, 0, 0), 2.0f * At(frame, 0, 1) * 0.5f);
    // (2, 1): red pixel inside.
    const float h = At(frame, 1, 1) + At(frame, 3, 1), v = At(frame, 2, 0) + At(frame, 2, 2);
    // The measured red, 12, is kept. Green is the mean of the four side neighbours, (26 + 24) / 4
    // = 12.5, and blue the mean of the four corners, (2 + 10 + 16 + 24) / 4 = 13.
    EXPECT_EQ(At(*out.Red, 2, 1), At(frame, 2, 1));
    EXPECT_EQ(At(*out.Main, 2, 1), (h + v) * 0.25f);
    EXPECT_EQ(At(*out.Blue, 2, 1),
              (At(frame, 1, 0) + At(frame, 3, 0) + At(frame, 1, 2) + At(frame, 3, 2)) * 0.25f);
}

// Every algorithm returns a flat frame unchanged in every plane.
TEST_F(DemosaicTest, FlatFramesStayFlat)
{
    TBWImage frame;
    frame.SetSize(26, 19);
    FillPlaneWith(frame, 1234.0f);
    // Codes 0 to 3 cover binning and the three full-size algorithms. The comparison is exact, so
    // weights that add up to only nearly one would fail here, as would a border pixel that misses
    // a neighbour.
    for (int32_t code = 0; code <= 3; ++code) {
        for (const bool xtrans : {false, true}) {
            TAImage out;
            out.SetDemosaicSize(frame.Width, frame.Height, code);
            out.Demosaic(frame, 3, code, xtrans);
            for (const TBWImage* p : {out.Main.get(), out.Red.get(), out.Blue.get()}) {
                for (int32_t i = 0; i < p->Count; ++i)
                    ASSERT_EQ(p->Data[i], 1234.0f) << "code " << code << " x-trans " << xtrans << " at " << i;
            }
        }
    }
    // X-Trans half size with the tints of the single-channel codes.
    const struct
    {
        // The X-Trans tints are not those of the Bayer codes: the chosen channel is raised by 1.4
        // rather than 1.42857146, and grey lowers red and blue to 0.7 instead of leaving the three
        // planes equal.
        int32_t Code;
        float Red, Blue;
    } tints[] = {{kDemosaicGreen, 0.7f, 0.7f},
                 {kDemosaicRed, 1.4f, 1.0f},
                 {kDemosaicBlue, 1.0f, 1.4f},
                 {kDemosaicGrey, 0.7f, 0.7f}};
    for (const auto& t : tints) {
        TAImage out;
        // Half of 26 by 19, with the odd last row dropped.
        out.Resize(13, 9, true);
        out.Demosaic(frame, 0, t.Code, true);
        EXPECT_EQ(At(*out.Main, 5, 5), 1234.0f) << t.Code;
        EXPECT_FLOAT_EQ(At(*out.Red, 5, 5), 1234.0f * t.Red) << t.Code;
        EXPECT_FLOAT_EQ(At(*out.Blue, 5, 5), 1234.0f * t.Blue) << t.Code;
    }
}

// Patterns 0 and 1 (and 2 and 3) exchange the places of red and blue.
TEST_F(DemosaicTest, PairedPatternsExchangeRedAndBlue)
{
    TBWImage frame;
    frame.SetSize(37, 29);
    FillRandom(frame, 13, 0.0f, 60000.0f);
    for (int32_t code = 0; code <= 3; ++code) {
        // Index 0 has red at (row 1, column 1) and index 1 at (0, 0); 2 and 3 differ in both
        // coordinates too. The green sites therefore coincide, and Main must match exactly while
        // red and blue trade planes.
        for (const int32_t first : {0, 2}) {
            TAImage a, b;
            a.SetDemosaicSize(frame.Width, frame.Height, code);
            b.SetDemosaicSize(frame.Width, frame.Height, code);
            a.Demosaic(frame, first, code, false);
            b.Demosaic(frame, first + 1, code, false);
            EXPECT_TRUE(SamePixels(*a.Main, *b.Main)) << code << " " << first;
            EXPECT_TRUE(SamePixels(*a.Red, *b.Blue)) << code << " " << first;
            EXPECT_TRUE(SamePixels(*a.Blue, *b.Red)) << code << " " << first;
        }
    }
}

// Bit for bit the same with and without threads and SSE lanes.
TEST_F(DemosaicTest, ResultsDoNotDependOnThePath)
{
    TBWImage frame;
    // 131 columns are no multiple of four, so a loop over four-float SSE lanes has a remainder to
    // handle in every row.
    frame.SetSize(131, 67);
    FillRandom(frame, 11, 0.0f, 60000.0f);
    for (int32_t code = 1; code <= 3; ++code) {
        TAImage fast, plain;
        fast.SetDemosaicSize(frame.Width, frame.Height, code);
        plain.SetDemosaicSize(frame.Width, frame.Height, code);
        {
            // The guards live in a block of their own so that each setting covers one Demosaic
            // call and has ended before the other path starts.
            const TThreadsGuard threads(true);
            const TSseGuard sse(true);
            fast.Demosaic(frame, 2, code, false);
        }
        {
            const TThreadsGuard threads(false);
            const TSseGuard sse(false);
            plain.Demosaic(frame, 2, code, false);
        }
        EXPECT_TRUE(SamePixels(fast, plain)) << code;
    }
}

// The gradient estimates stay within the range of the neighbours they come from.
TEST_F(DemosaicTest, GradientsClampToTheirNeighbours)
{
    TBWImage frame;
    frame.SetSize(40, 40);
    FillRandom(frame, 5, 0.0f, 1000.0f);
    TAImage out;
    out.SetDemosaicSize(40, 40, kDemosaicFourGradients);
    out.Demosaic(frame, 3, kDemosaicFourGradients, false);
    const TBayerPattern p = TBayerPattern::FromIndex(3);
    // Stays two pixels off the border, where the neighbours read below all exist and no mirroring
    // takes part.
    for (int32_t y = 2; y < 38; ++y) {
        for (int32_t x = 2; x < 38; ++x) {
            // Skips the green sites. What remains are red or blue pixels, whose green is estimated
            // from the four side neighbours.
            if ((x & 1) != p.ColorColumn(y)) continue;
            const float n[4] = {At(frame, x, y - 1), At(frame, x, y + 1), At(frame, x - 1, y),
                                At(frame, x + 1, y)};
            const float g = At(*out.Main, x, y);
            EXPECT_GE(g, *std::min_element(n, n + 4));
            EXPECT_LE(g, *std::max_element(n, n + 4));
            const float d[4] = {At(frame, x - 1, y - 1), At(frame, x + 1, y - 1), At(frame, x - 1, y + 1),
                                At(frame, x + 1, y + 1)};
            // On a red row the pixel itself is red, so the missing colour is blue, and its samples
            // sit at the four corners; on a blue row it is the other way round.
            const float other = At(p.IsRedRow(y) ? *out.Blue : *out.Red, x, y);
            EXPECT_GE(other, *std::min_element(d, d + 4));
            EXPECT_LE(other, *std::max_element(d, d + 4));
        }
    }
}

// ---- X-Trans ----

TEST_F(DemosaicTest, XTransOddPatternExchangesRedAndBlue)
{
    // Puts the origin of the repeating X-Trans cell at frame (1, 2), so a cell column c and row r
    // appear at frame (1 + c, 2 + r).
    GlobalOptions.Demosaic.TrOffX = 1;
    GlobalOptions.Demosaic.TrOffY = 2;
    TBWImage frame;
    frame.SetSize(11, 11);
    FillRandom(frame, 9, 0.0f, 5000.0f);
    TAImage even, odd;
    even.Resize(11, 11, true);
    odd.Resize(11, 11, true);
    // For X-Trans only the parity of the pattern index is at work here: 0 and 3 must give the same
    // green and exchange red and blue.
    even.Demosaic(frame, 0, kDemosaicBilinear, true);
    odd.Demosaic(frame, 3, kDemosaicBilinear, true);
    EXPECT_TRUE(SamePixels(*even.Main, *odd.Main));
    EXPECT_TRUE(SamePixels(*even.Red, *odd.Blue));
    EXPECT_TRUE(SamePixels(*even.Blue, *odd.Red));
    // Eleven columns are too few to detect the phase: the options' stays,
    // and the red samples of the cell at (1, 2) come through inside.
    EXPECT_EQ(GlobalOptions.Demosaic.TrOffX, 1);
    EXPECT_EQ(GlobalOptions.Demosaic.TrOffY, 2);
    // Cell row 1, column 2 is red: frame (3, 3).
    EXPECT_EQ(At(*even.Red, 3, 3), At(frame, 3, 3));
    // Cell row 0, column 5 is red: frame (6, 2); column 2 blue: frame (3, 2).
    EXPECT_EQ(At(*even.Red, 6, 2), At(frame, 6, 2));
    EXPECT_EQ(At(*even.Blue, 3, 2), At(frame, 3, 2));
}

// Offsets from the options file may hold anything; ASan watches the reads.
TEST_F(DemosaicTest, XTransOffsetsOutsideTheCellStayInBounds)
{
    TBWImage frame;
    frame.SetSize(11, 9);
    FillRandom(frame, 4, 0.0f, 5000.0f);
    // The values lie below, just above and far beyond a cell of six, and each is also used negated
    // for the other axis. 2000000000 still fits an int32_t after negation, so the test itself does
    // not overflow.
    for (const int32_t off : {-1, 7, -13, 2000000000}) {
        GlobalOptions.Demosaic.TrOffX = off;
        GlobalOptions.Demosaic.TrOffY = -off;
        for (const int32_t code : {kDemosaicBinning, kDemosaicBilinear, kDemosaicRed}) {
            for (const int32_t pattern : {0, 1}) {
                TAImage out;
                out.SetDemosaicSize(frame.Width, frame.Height, code);
                out.Demosaic(frame, pattern, code, true);
                for (int32_t i = 0; i < out.Main->Count; ++i)
                    ASSERT_TRUE(std::isfinite(out.Main->Data[i]));
            }
        }
    }
}

TEST_F(DemosaicTest, XTransNegativeSamplesCountAsMissing)
{
    GlobalOptions.Demosaic.TrOffX = 0;
    GlobalOptions.Demosaic.TrOffY = 0;
    TBWImage frame;
    frame.SetSize(11, 11);
    FillPlaneWith(frame, 100.0f);
    // (5, 0) is red in the cell at (0, 0); (5, 2) is green and has it as a
    // neighbour, as does the missing red at (4, 1).
    *frame.PixelPtr(5, 0) = -50.0f;
    *frame.PixelPtr(5, 1) = -70.0f;
    TAImage out;
    out.Resize(11, 11, true);
    out.Demosaic(frame, 0, kDemosaicBilinear, true);
    for (const TBWImage* p : {out.Red.get(), out.Blue.get()}) {
        for (int32_t i = 0; i < p->Count; ++i) {
            // Inside the X-Trans steps a negative sign marks a value that is no real sample. The
            // finished planes must carry none of these marks; signbit also catches a minus zero,
            // which a plain comparison with 0 would let through.
            ASSERT_FALSE(std::signbit(p->Data[i])) << i;
            // The blue at (5, 1) has no other blue around it: it keeps the
            // raw value's magnitude.
            const bool alone = p == out.Blue.get() && i == 5 + 11 * 1;
            ASSERT_EQ(p->Data[i], alone ? 70.0f : 100.0f) << i;
        }
    }
}

TEST_F(DemosaicTest, XTransSteps)
{
    TBWImage frame;
    frame.SetSize(8, 7);
    PaintPlane(frame, [](int32_t x, int32_t y) { return 10 * y + x; });
    TBWImage red;
    red.SetSize(8, 7);
    // Copies the red samples to their places and marks all other pixels with -0.001, which the
    // later steps read as missing.
    red.XTransRedInit(frame, 0, 0);
    EXPECT_EQ(At(red, 5, 0), At(frame, 5, 0));
    EXPECT_EQ(At(red, 0, 2), At(frame, 0, 2));
    EXPECT_EQ(At(red, 1, 2), -0.001f);
    EXPECT_EQ(At(red, 0, 0), -0.001f);

    // Interior: the mean of the samples around, stored negated.
    TBWImage work;
    work.SetSize(5, 4);
    FillPlaneWith(work, -0.001f);
    *work.PixelPtr(0, 0) = 4.0f;
    *work.PixelPtr(2, 2) = 8.0f;
    // Works in place: (1, 1) touches both samples and becomes -(4 + 8) / 2 = -6, while (3, 1)
    // touches only the 8. The minus sign keeps filled pixels out of the means of later ones, so
    // (3, 2) still gets -8. Real samples stay positive, and the border keeps its -0.001 for the
    // separate border step.
    XTrRBFinish1(work);
    EXPECT_FLOAT_EQ(At(work, 1, 1), -6.0f);
    EXPECT_FLOAT_EQ(At(work, 3, 1), -8.0f);
    EXPECT_EQ(At(work, 2, 2), 8.0f);
    EXPECT_EQ(At(work, 3, 2), -8.0f);
    EXPECT_EQ(At(work, 4, 3), -0.001f);

    // Green: two greens per three pixels on rows 0 and 1 of each block.
    TBWImage green;
    green.SetSize(8, 7);
    XTrGreen(green, frame, 0, 0);
    EXPECT_EQ(At(green, 0, 0), At(frame, 0, 0));
    // The gap in row 1 is closed from left and right, (11 + 13) / 2 = 12, and the one in row 2
    // from above and below, (11 + 31) / 2 = 21. The lone green at (2, 2) is averaged with its four
    // diagonal greens, 0.2 * 110 = 22.
    EXPECT_EQ(At(green, 2, 1), (At(frame, 1, 1) + At(frame, 3, 1)) * 0.5f);
    EXPECT_EQ(At(green, 1, 2), (At(frame, 1, 1) + At(frame, 1, 3)) * 0.5f);
    EXPECT_EQ(At(green, 2, 2), 0.2f * (At(frame, 2, 2) + At(frame, 1, 1) + At(frame, 3, 1) + At(frame, 1, 3) +
                                       At(frame, 3, 3)));

    TBWImage half;
    // Four output rows want eight frame rows and there are seven. Where Bayer binning writes
    // nothing in such a case, this step repeats the last row: pixel (0, 3) is (60 + 61 + 60 + 61)
    // / 4 = 60.5.
    half.SetSize(4, 4);
    half.HalfSizeBayerChannel(frame);
    EXPECT_EQ(At(half, 1, 1),
              (At(frame, 2, 2) + At(frame, 3, 2) + At(frame, 2, 3) + At(frame, 3, 3)) * 0.25f);
    // Row 3 reads the frame's last row twice.
    EXPECT_EQ(At(half, 0, 3),
              (At(frame, 0, 6) + At(frame, 1, 6) + At(frame, 0, 6) + At(frame, 1, 6)) * 0.25f);
}

TEST_F(DemosaicTest, XTransBorderFill)
{
    TBWImage plane;
    plane.SetSize(6, 6);
    FillPlaneWith(plane, -0.001f);
    *plane.PixelPtr(2, 2) = 10.0f;
    *plane.PixelPtr(0, 0) = 30.0f;
    // Each border pixel becomes the mean of the positive samples at most two pixels away: (0, 0)
    // gets (30 + 10) / 2 = 20. The corner (5, 5) is three away from (2, 2), finds nothing and
    // becomes 0. Inner pixels such as (1, 1) are not averaged and only lose their sign.
    plane.XTransFillBorder();
    // (0, 0) sees itself and (2, 2); (1, 0) then sees the new (0, 0) no more.
    EXPECT_FLOAT_EQ(At(plane, 0, 0), 20.0f);
    EXPECT_FLOAT_EQ(At(plane, 1, 0), 10.0f);
    EXPECT_FLOAT_EQ(At(plane, 5, 5), 0.0f);
    EXPECT_FLOAT_EQ(At(plane, 2, 2), 10.0f);
    EXPECT_FLOAT_EQ(At(plane, 1, 1), 0.001f);
}

TEST_F(DemosaicTest, XTransHalfSizeOfAWiderFrameIsZero)
{
    TBWImage frame;
    // Half of 30 by 12 is 15 by 6, wider than the output. Here the planes are cleared to 0 instead
    // of keeping the 7 they were filled with, unlike the Bayer case, which leaves a mismatched
    // output untouched.
    frame.SetSize(30, 12);
    FillPlaneWith(frame, 100.0f);
    TAImage out;
    out.Resize(10, 6, true);
    out.Fill(7.0f);
    out.Demosaic(frame, 0, kDemosaicBinning, true);
    EXPECT_EQ(At(*out.Main, 3, 3), 0.0f);
    EXPECT_EQ(At(*out.Blue, 9, 5), 0.0f);
}

// ---- The replayed chain ----

TEST_F(DemosaicTest, DemosaicImageChain)
{
    TBWImage frame;
    frame.SetSize(64, 48);
    FillRandom(frame, 21, 1000.0f, 2000.0f);
    *frame.PixelPtr(20, 20) = 60000.0f;

    // Single-channel codes: no white balance or bias whatever the modes.
    TAImage plain, chain;
    plain.SetDemosaicSize(64, 48, kDemosaicRed);
    chain.SetDemosaicSize(64, 48, kDemosaicRed);
    // The plain result is taken before the chain runs, since DemosaicImage may write into the
    // frame it is given; a repair there would then show as a difference.
    plain.Demosaic(frame, 3, kDemosaicRed, false);
    DemosaicImage(chain, frame, 3, kDemosaicRed, 0.0f, 0.0f, 0, 0, false);
    EXPECT_TRUE(SamePixels(plain, chain));

    // No balance and no saturation: the plain demosaic.
    TAImage plainColor, none;
    plainColor.SetDemosaicSize(64, 48, kDemosaicBilinear);
    none.SetDemosaicSize(64, 48, kDemosaicBilinear);
    plainColor.Demosaic(frame, 3, kDemosaicBilinear, false);
    DemosaicImage(none, frame, 3, kDemosaicBilinear, 0.0f, 0.0f, 4, 4, false);
    EXPECT_TRUE(SamePixels(plainColor, none));

    // The hot pixel is repaired in the caller's frame, not for X-Trans.
    auto xtransFrame = frame.Clone();
    TAImage xtrans;
    xtrans.Resize(64, 48, true);
    // Runs on a clone so that the 60000 spike is still in the original frame for the Bayer call
    // below.
    DemosaicImage(xtrans, *xtransFrame, 3, kDemosaicBilinear, 0.0f, 50.0f, 4, 4, true);
    EXPECT_EQ(At(*xtransFrame, 20, 20), 60000.0f);
    TAImage repaired;
    repaired.SetDemosaicSize(64, 48, kDemosaicBilinear);
    DemosaicImage(repaired, frame, 3, kDemosaicBilinear, 20.0f, 50.0f, 0, 0, false);
    // All other samples lie between 1000 and 2000, so a value below 2000 proves that the spike was
    // replaced in the frame itself.
    EXPECT_LT(At(frame, 20, 20), 2000.0f);
    EXPECT_LT(At(*repaired.Red, 20, 20), 10000.0f);
}

// ---- A colour scene through the whole road ----

double Psnr(double sumSquares, int64_t n)
{
    return 10.0 * std::log10(65535.0 * 65535.0 / (sumSquares / static_cast<double>(n)));
}

// A colour image and the mosaic a sensor would record of it. The constructor must finish Truth,
// rounding included, before it samples Mosaic, or the two would disagree at the measured pixels.
struct TScene
{
    static constexpr int32_t kWidth = 2176;
    static constexpr int32_t kHeight = 1448;
    static constexpr int32_t kPattern = 3;
    TAImage Truth;
    TBWImage Mosaic;

    TScene()
    {
        Truth.Resize(kWidth, kHeight, true);
        Mosaic.SetSize(kWidth, kHeight);
        // Smooth colour fields with a bright green, coloured stars and
        // sharp-edged colour patches; every value a whole number.
        PaintPlane(*Truth.Red, [](int32_t x, int32_t y) {
            return 3000.0 + 1500.0 * std::sin(x / 97.0) * std::cos(y / 83.0);
        });
        PaintPlane(*Truth.Main,
                   [](int32_t x, int32_t y) { return 6000.0 + 2000.0 * std::sin(x / 71.0 + y / 113.0); });
        PaintPlane(*Truth.Blue,
                   [](int32_t x, int32_t y) { return 2500.0 + 1200.0 * std::cos(x / 59.0 - y / 89.0); });
        // The fixed seed makes the scene repeatable. The standard fixes the engine's sequence but
        // not the distribution's, so details may differ between standard libraries, and the limits
        // in the test need some margin.
        std::mt19937 gen(17);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        TBWImage* planes[3] = {Truth.Red.get(), Truth.Main.get(), Truth.Blue.get()};
        for (int32_t patch = 0; patch < 12; ++patch) {
            // Keeps the patches inside the frame and apart: the last one ends at column 1970 + 140
            // = 2110 of 2176, the lowest at row 440 + 120 = 560, and 30 columns lie between
            // neighbours. Check these sums before changing the size or the count.
            const int32_t x0 = 100 + 170 * patch, y0 = 200 + 60 * (patch % 5);
            for (TBWImage* plane : planes) {
                const double v = 2000.0 + 30000.0 * unit(gen);
                for (int32_t y = y0; y < y0 + 120; ++y) {
                    for (int32_t x = x0; x < x0 + 140; ++x)
                        *plane->PixelPtr(x, y) = static_cast<float>(v);
                }
            }
        }
        for (int32_t star = 0; star < 600; ++star) {
            // Centres stay 8 pixels from the edges because the loops below write up to 6 pixels
            // around them without any clipping.
            const double cx = 8.0 + unit(gen) * (kWidth - 16), cy = 8.0 + unit(gen) * (kHeight - 16);
            // The product of two draws makes faint stars more frequent than bright ones.
            const double peak = 1000.0 + 30000.0 * unit(gen) * unit(gen);
            const double tint[3] = {0.6 + 0.6 * unit(gen), 1.0, 0.5 + 0.7 * unit(gen)};
            for (int32_t y = static_cast<int32_t>(cy) - 6; y <= static_cast<int32_t>(cy) + 6; ++y) {
                for (int32_t x = static_cast<int32_t>(cx) - 6; x <= static_cast<int32_t>(cx) + 6; ++x) {
                    const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                    // A Gaussian with a sigma of 1.6 pixels. Beyond 6 pixels it is below 0.1
                    // percent of the peak, so the cut-off leaves no visible step.
                    const double v = peak * std::exp(-r2 / (2.0 * 1.6 * 1.6));
                    for (int32_t c = 0; c < 3; ++c)
                        *planes[c]->PixelPtr(x, y) += static_cast<float>(v * tint[c]);
                }
            }
        }
        // A star on a patch can pass the 16-bit range, for example 32000 + 1.2 * 31000 = 69200, so
        // values are capped. Whole numbers up to 65535 also convert to uint16_t without loss for
        // the OpenCV comparison.
        for (TBWImage* plane : planes) {
            for (int32_t i = 0; i < plane->Count; ++i)
                plane->Data[i] = std::min(65535.0f, std::nearbyint(plane->Data[i]));
        }
        const TBayerPattern p = TBayerPattern::FromIndex(kPattern);
        PaintPlane(Mosaic, [&](int32_t x, int32_t y) {
            // ColorColumn gives the column parity of the red or blue pixel in row y; the other
            // parity is green.
            const bool own = (x & 1) == p.ColorColumn(y);
            if (!own) return At(*Truth.Main, x, y);
            return At(p.IsRedRow(y) ? *Truth.Red : *Truth.Blue, x, y);
        });
    }

    // Over the pixels at least 2 from the border.
    template <class Get> double PsnrOf(Get get) const
    {
        double sum = 0.0;
        int64_t n = 0;
        for (int32_t y = 2; y < kHeight - 2; ++y) {
            for (int32_t x = 2; x < kWidth - 2; ++x) {
                const TAImage::TRgb t = Truth.GetRGB(x, y);
                const TAImage::TRgb v = get(x, y);
                sum += (v.R - t.R) * (v.R - t.R) + (v.G - t.G) * (v.G - t.G) + (v.B - t.B) * (v.B - t.B);
                // Counts the three channels of a pixel separately, so the result is one figure for
                // the whole image and not one per colour.
                n += 3;
            }
        }
        return Psnr(sum, n);
    }
};

TEST_F(DemosaicTest, SceneRoundTrip)
{
    const TScene scene;
    TPatternScores scores;
    GuessBayerPattern(scores, scene.Mosaic);
    // These checks assert rather than expect, since a wrong pattern would make all the figures
    // below meaningless.
    ASSERT_TRUE(PatternIsClear(scores));
    const int32_t pattern = BestPatternIndex(scores);
    ASSERT_EQ(pattern, TScene::kPattern);

    // Indexed by code. Entry 0 is unused: binning gives a half-size image, which cannot be
    // compared pixel by pixel with Truth.
    const double minimum[4] = {0.0, 45.0, 45.0, 48.0};
    double psnr[4] = {};
    for (int32_t code = 1; code <= 3; ++code) {
        TAImage out;
        out.SetDemosaicSize(TScene::kWidth, TScene::kHeight, code);
        out.Demosaic(scene.Mosaic, pattern, code, false);
        psnr[code] = scene.PsnrOf([&](int32_t x, int32_t y) { return out.GetRGB(x, y); });
        EXPECT_GT(psnr[code], minimum[code]) << code;
    }
    // Following the edges pays on stars and patch borders.
    EXPECT_GT(psnr[3], psnr[1] + 2.0);
    std::cout << "PSNR bilinear " << psnr[1] << " dB, two gradients " << psnr[2] << " dB, four gradients "
              << psnr[3] << " dB\n";

#if defined(ORVETICA_TEST_OPENCV)
    // OpenCV names the pattern by the second row's second and third pixels:
    // green and red for index 3.
    cv::Mat mosaic(TScene::kHeight, TScene::kWidth, CV_16U);
    for (int32_t y = 0; y < TScene::kHeight; ++y) {
        for (int32_t x = 0; x < TScene::kWidth; ++x)
            mosaic.at<uint16_t>(y, x) = static_cast<uint16_t>(At(scene.Mosaic, x, y));
    }
    TAImage ours;
    ours.SetDemosaicSize(TScene::kWidth, TScene::kHeight, kDemosaicBilinear);
    ours.Demosaic(scene.Mosaic, pattern, kDemosaicBilinear, false);
    for (const int code : {cv::COLOR_BayerGR2BGR, cv::COLOR_BayerGR2BGR_EA}) {
        cv::Mat bgr;
        cv::cvtColor(mosaic, bgr, code);
        const auto get = [&](int32_t x, int32_t y) {
            // OpenCV stores blue first, so the channels are turned round to match TRgb.
            const cv::Vec3w v = bgr.at<cv::Vec3w>(y, x);
            return TAImage::TRgb{static_cast<float>(v[2]), static_cast<float>(v[1]),
                                 static_cast<float>(v[0])};
        };
        const double p = scene.PsnrOf(get);
        std::cout << "PSNR OpenCV " << (code == cv::COLOR_BayerGR2BGR ? "bilinear " : "edge-aware ") << p
                  << " dB\n";
        EXPECT_GT(p, 40.0);
        // The edge-aware variant follows another rule than our bilinear one, so only its overall
        // quality is checked.
        if (code != cv::COLOR_BayerGR2BGR) continue;
        // The same bilinear rule inside the frame: equal up to OpenCV's rounding.
        float worst = 0.0f;
        for (int32_t y = 2; y < TScene::kHeight - 2; ++y) {
            for (int32_t x = 2; x < TScene::kWidth - 2; ++x) {
                const TAImage::TRgb a = ours.GetRGB(x, y), b = get(x, y);
                worst = std::max({worst, std::fabs(a.R - b.R), std::fabs(a.G - b.G), std::fabs(a.B - b.B)});
            }
        }
        // Bilinear means of whole numbers end in 0, 0.25, 0.5 or 0.75, while OpenCV returns
        // integers. A mean of 12.5 may come back as 12 or 13, so half a unit is the largest gap
        // that rounding can explain.
        EXPECT_LE(worst, 0.5f);
    }
#endif
}

} // namespace
} // namespace ov
