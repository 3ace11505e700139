/*
 * Checks the kernels that turn three float planes into 32-bit display pixels, chiefly by holding
 * each vector kernel to the scalar one of its pair, pixel by pixel. TFixture owns the planes,
 * tables, palette and bitmap, and its Job method wires them into a TRowJob; PrepareChunk must then
 * choose the pixels before a kernel runs, and Pixels reads the result back in plane order. The
 * direct linear kernel is held to a formula computed here instead. The AVX2 and direct switches
 * outlive a job, so tests that change them put them back.
 */
#include "base/display/TRowJob.h"

#include "base/display/TAPalette.h"
#include "base/display/TAVisu.h"
#include "base/image/DisplayRender.h"
#include "base/image/TBWImage.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace ov {
namespace {

using vcl::TBitmap;
using vcl::TPixelFormat;

// Marks a pixel no kernel has written. Its top byte is not zero, while expected colours such as
// 0xFF00FF leave that byte zero, so the two cannot be confused.
constexpr uint32_t kUntouched = 0xDEADBEEFu;

// Three planes of W x H floats and a 32-bit bitmap of that size, with the
// levels, a table of each kind and a palette.
struct TFixture
{
    TFixture(int32_t w, int32_t h)
        : Bitmap(w, h, TPixelFormat::pf32bit), Red(w * h), Green(w * h), Blue(w * h)
    {
        ClearBitmap();
        // The first table wraps past index 1170 (1171 * 7 shr 5 = 256, stored as 0), the second
        // falls by one every 16 entries and the third is a saw of period 251. A kernel that swaps
        // two channels' tables therefore gives other bytes at many indices.
        for (int32_t i = 0; i < TRowJob::kTableSize; ++i) {
            // Three different tables, none of them linear.
            Tables[i] = static_cast<uint8_t>((i * 7) >> 5);
            Tables[TRowJob::kTableSize + i] = static_cast<uint8_t>(255 - (i >> 4));
            Tables[2 * TRowJob::kTableSize + i] = static_cast<uint8_t>(i % 251);
        }
        Palette.SetKind(TAPalette::kRainbow, 0);
    }

    // Needed between two renders into the same bitmap: without it, pixels left by the first kernel
    // would hide those the second one fails to write.
    void ClearBitmap()
    {
        for (int32_t y = 0; y < Bitmap.Height(); ++y)
            for (int32_t x = 0; x < Bitmap.Width(); ++x)
                Bitmap.Pixels32FromBottom(y)[x] = kUntouched;
    }

    // The job only borrows the fixture's memory, so it must not outlive the fixture. It holds the
    // base pointers and levels; the chunk is still to be set by PrepareChunk.
    TRowJob Job(float black, float white)
    {
        TRowJob job;
        job.Total = Bitmap.Width() * Bitmap.Height();
        job.DestBase = &Bitmap;
        job.RedBase = Red.data();
        job.GreenBase = Green.data();
        job.BlueBase = Blue.data();
        job.Lut = Tables.data();
        job.Colors = Palette.Packed.data();
        job.Black = black;
        job.White = white;
        // Scale maps the span between the levels to 4095 and Scale255 maps it to 255: levels 0 and
        // 1000 give 4.095 and 0.255. The reference formula further down reads the levels back from
        // the job, so it uses the ones the job really ends up with.
        const TDisplayScale scale = DisplayScale4095(job.Black, job.White);
        job.Scale = scale.Scale;
        job.Scale255 = scale.Scale255;
        // Red and blue get levels of their own, which the balanced kernels use. With -3 and 517
        // red runs from -53 to 617 and blue from 7 to 497, so a kernel that takes the wrong
        // channel's levels gives other indices.
        job.BlackRed = black - 50.0f;
        job.WhiteRed = white + 100.0f;
        job.ScaleRed = DisplayScale4095(job.BlackRed, job.WhiteRed).Scale;
        job.BlackBlue = black + 10.0f;
        job.WhiteBlue = white - 20.0f;
        job.ScaleBlue = DisplayScale4095(job.BlackBlue, job.WhiteBlue).Scale;
        return job;
    }

    // Rows are read from the bottom up, so element i of the result belongs to element i of the
    // planes, which the comparisons by index rely on.
    std::vector<uint32_t> Pixels() const
    {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < Bitmap.Height(); ++y)
            for (int32_t x = 0; x < Bitmap.Width(); ++x)
                out.push_back(Bitmap.Pixels32FromBottom(y)[x]);
        return out;
    }

    TBitmap Bitmap;
    std::vector<float> Red;
    std::vector<float> Green;
    std::vector<float> Blue;
    // Green's table lies first, then red's, then blue's, which is the order the balanced kernels
    // read. The luminance kernels look in the first one.
    std::array<uint8_t, 3 * TRowJob::kTableSize> Tables{};
    TAPalette Palette;
};

// Values that probe every branch: below, at and above both levels, the
// halfway points between table entries, and values that are not finite.
void FillProbes(std::vector<float>& plane, float black, float white, uint32_t seed)
{
    // The fixed seed makes every run use the same values; callers pass a different seed for each
    // plane when the channels should differ.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> any(black - 0.2f * (white - black), white + 0.2f * (white - black));
    // The entry stops at 4094 because half a step is added to it: the highest probe is 4094.5,
    // midway between the last two entries, where rounding to even decides the index.
    std::uniform_int_distribution<int32_t> entry(0, 4094);
    const float step = (white - black) / 4095.0f;
    for (size_t i = 0; i < plane.size(); ++i) {
        switch (i % 9) {
        case 0:
            plane[i] = black;
            break;
        case 1:
            plane[i] = white;
            break;
        case 2:
            plane[i] = black + (entry(gen) + 0.5f) * step;
            break;
        case 3:
            // Just inside the levels the table must be used instead of the fixed 0 or 255. In the
            // fixture's second table entry 0 is 255, so black and a hair above black give opposite
            // bytes.
            plane[i] = std::nextafter(white, black);
            break;
        case 4:
            plane[i] = std::nextafter(black, white);
            break;
        default:
            plane[i] = any(gen);
        }
    }
    // These overwrite probes set above, so they come after the loop. The positions depend on the
    // plane's size alone: 143 values put NaN at 71, +inf at 47 and -inf at 35, in the same pixels
    // of all three channels. The plane must not be empty.
    plane[plane.size() / 2] = std::numeric_limits<float>::quiet_NaN();
    plane[plane.size() / 3] = std::numeric_limits<float>::infinity();
    plane[plane.size() / 4] = -std::numeric_limits<float>::infinity();
}

// Two kernels that must give identical pixels for the same prepared job.
struct TKernelPair
{
    // Not only a label for failure messages: ColourPixelsAndTheInvertedPalette picks its pairs by
    // this text, and a renamed pair would be skipped there.
    std::string Name;
    std::function<void(TRowJob&)> Scalar;
    std::function<void(TRowJob&)> Vector;
};

// RenderRGBSse2 has no place here, because it computes its bytes directly and differs from the
// table kernels even for a linear curve: with a scale of 1 the value 15 gives 1 there and 0 from
// the table.
std::vector<TKernelPair> KernelPairs()
{
    return {
        {"mono grey", [](TRowJob& j) { j.RenderMonoPalette(false); },
         [](TRowJob& j) { j.RenderMonoPaletteSse(); }},
        {"mono palette", [](TRowJob& j) { j.RenderMonoPalette(true); },
         [](TRowJob& j) { j.RenderMonoPalettePair(); }},
        {"rgb", [](TRowJob& j) { j.RenderRGB(false); }, [](TRowJob& j) { j.RenderRGBSse(); }},
        {"rgb inverted", [](TRowJob& j) { j.RenderRGB(true); }, [](TRowJob& j) { j.RenderRGBPair(); }},
        {"luminance", [](TRowJob& j) { j.RenderLuminancePalette(); },
         [](TRowJob& j) { j.RenderLuminancePalettePair(); }},
        {"balanced", [](TRowJob& j) { j.RenderRGBBalanced(); },
         [](TRowJob& j) { j.RenderRGBBalancedPair(); }},
    };
}

// Puts the AVX2 switch of the vector kernels back when a test ends.
class TAvx2Guard
{
public:
    // A failed ASSERT leaves the test function early, so the reset sits in a destructor. It turns
    // the switch on and does not remember an earlier state.
    ~TAvx2Guard() { SetRowJobAvx2(true); }
};

TEST(TRowJob, VectorKernelsEqualTheScalarOnesPixelForPixel)
{
    const TAvx2Guard guard;
    // Rows of 13 pixels: chunks start and end inside rows, and runs leave
    // tails of every length.
    TFixture f(13, 11);
    FillProbes(f.Red, -3.0f, 517.0f, 1);
    FillProbes(f.Green, -3.0f, 517.0f, 2);
    FillProbes(f.Blue, -3.0f, 517.0f, 3);
    // The curved tables must come first, since the linear pass overwrites all three and nothing
    // restores them.
    for (const bool linear : {false, true}) {
        // The linear curve's table is computed by the vector kernels.
        if (linear) {
            // Each of the three tables becomes index div 16, so 15 gives 0 and 16 gives 1.
            for (int32_t i = 0; i < 3 * TRowJob::kTableSize; ++i)
                f.Tables[i] = static_cast<uint8_t>((i % TRowJob::kTableSize) >> 4);
        }
        for (const bool avx2 : {false, true}) {
            SetRowJobAvx2(avx2);
            for (const TKernelPair& k : KernelPairs()) {
                // The sizes lie at and next to 4, 8 and 16, so runs end with and without leftover
                // pixels; 143 is the whole image in one chunk.
                for (const int32_t chunk : {1, 3, 4, 5, 8, 9, 16, 17, 143}) {
                    // The last chunk may reach past the end and is cut: with chunks of 4 the one
                    // from 140 covers 3 pixels.
                    for (int32_t start = 0; start < 143; start += chunk) {
                        TRowJob job = f.Job(-3.0f, 517.0f);
                        ASSERT_TRUE(job.PrepareChunk(start, chunk));
                        f.ClearBitmap();
                        k.Scalar(job);
                        const std::vector<uint32_t> scalar = f.Pixels();
                        // The same prepared job goes to both kernels, so the scalar one has to
                        // leave it as it was. Comparing the whole bitmap afterwards also catches
                        // writes outside the chunk.
                        f.ClearBitmap();
                        k.Vector(job);
                        EXPECT_EQ(f.Pixels(), scalar) << k.Name << " chunk " << chunk << " start " << start
                                                      << " linear " << linear << " avx2 " << avx2;
                    }
                }
            }
        }
    }
}

TEST(TRowJob, EndCasesWinOverTheTableInEveryForm)
{
    const TAvx2Guard guard;
    // Infinite levels: a pixel at +inf is both at black and at white, and
    // black wins as in the scalar form.
    TFixture f(8, 1);
    const float inf = std::numeric_limits<float>::infinity();
    std::fill(f.Green.begin(), f.Green.end(), inf);
    f.Red = f.Green;
    f.Blue = f.Green;
    for (const bool linear : {false, true}) {
        if (linear) {
            for (int32_t i = 0; i < 3 * TRowJob::kTableSize; ++i)
                f.Tables[i] = static_cast<uint8_t>((i % TRowJob::kTableSize) >> 4);
        }
        for (const bool avx2 : {false, true}) {
            SetRowJobAvx2(avx2);
            for (const TKernelPair& k : KernelPairs()) {
                TRowJob job = f.Job(0.0f, 1.0f);
                // Replaced only after Job has computed the scales, which thus still belong to
                // finite levels. Here inf - inf is NaN, so a kernel that let the table index
                // decide would not get the end value.
                job.Black = job.White = job.BlackRed = job.WhiteRed = job.BlackBlue = job.WhiteBlue = inf;
                job.PrepareChunk(0, 8);
                k.Scalar(job);
                const std::vector<uint32_t> scalar = f.Pixels();
                k.Vector(job);
                EXPECT_EQ(f.Pixels(), scalar) << k.Name << " linear " << linear << " avx2 " << avx2;
            }
        }
    }
}

TEST(TRowJob, KernelsWriteExactlyTheirPixels)
{
    TFixture f(7, 3);
    FillProbes(f.Green, 0.0f, 100.0f, 4);
    f.Red = f.Green;
    f.Blue = f.Green;
    for (const TKernelPair& k : KernelPairs()) {
        for (const bool vector : {false, true}) {
            f.ClearBitmap();
            TRowJob job = f.Job(0.0f, 100.0f);
            // Five pixels from pixel 5: the last two of row 0, three of row 1.
            ASSERT_TRUE(job.PrepareChunk(5, 5));
            (vector ? k.Vector : k.Scalar)(job);
            const std::vector<uint32_t> pixels = f.Pixels();
            // Two truths are compared, so the check fails both for a pixel inside the chunk left
            // unwritten and for one outside it that was touched.
            for (int32_t i = 0; i < 21; ++i)
                EXPECT_EQ(pixels[i] != kUntouched, i >= 5 && i < 10) << k.Name << " pixel " << i;
        }
    }
}

// The scalar kernels leave Done at 0 and the vector ones set it to 1 as their last sign to a
// waiting caller. The job's WaitDone has to return once that is set, or the test would not end.
TEST(TRowJob, VectorKernelsSetDoneWhenFinished)
{
    TFixture f(4, 4);
    for (const TKernelPair& k : KernelPairs()) {
        TRowJob scalar = f.Job(0.0f, 10.0f);
        scalar.PrepareChunk(0, 16);
        k.Scalar(scalar);
        EXPECT_EQ(scalar.Done, 0) << k.Name;
        TRowJob vector = f.Job(0.0f, 10.0f);
        vector.PrepareChunk(0, 16);
        k.Vector(vector);
        EXPECT_EQ(vector.Done, 1) << k.Name;
        vector.WaitDone();
    }
}

TEST(TRowJob, OneValueBecomesZeroTableEntryOr255)
{
    std::array<uint8_t, TRowJob::kTableSize> lut{};
    // Entries run from 1 to 200 and are never 0 or 255, so a result from the table cannot pass for
    // one of the two fixed end values. Neighbours differ too: entry 409 is 10 and entry 410 is 11.
    for (int32_t i = 0; i < TRowJob::kTableSize; ++i)
        lut[i] = static_cast<uint8_t>(i % 200 + 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float v;
        float black;
        float white;
        float scale;
        uint32_t expected;
    };
    // A NaN fails every comparison with the levels, so such values reach the table and take index
    // 0. The last case gets there by arithmetic: 15 minus -inf is inf, and inf times the scale 0
    // is NaN.
    const Case cases[] = {
        {10.0f, 10.0f, 20.0f, 409.5f, 0},         // at black
        {9.0f, 10.0f, 20.0f, 409.5f, 0},          // below
        {20.0f, 10.0f, 20.0f, 409.5f, 255},       // at white
        {15.0f, 10.0f, 20.0f, 409.5f, lut[2048]}, // 2047.5 rounds to even
        {11.0f, 10.0f, 20.0f, 409.5f, lut[410]},  // 409.5 rounds to even
        {19.99f, 10.0f, 20.0f, 9e9f, lut[4095]},  // index kept in the table
        {nan, 10.0f, 20.0f, 409.5f, lut[0]},      // NaN pixel
        {15.0f, nan, nan, 409.5f, lut[0]},        // NaN levels
        {15.0f, -std::numeric_limits<float>::infinity(), 20.0f, 0.0f, lut[0]},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayByteOf(c.v, c.black, c.white, c.scale, lut.data()), c.expected) << c.v;
}

TEST(TRowJob, ColourPixelsAndTheInvertedPalette)
{
    TFixture f(4, 1);
    TAVisu visu;
    visu.BuildLut(TBWImage(), 0.0f, 1000.0f, 0);
    // Red and blue sit at the white level and green at black, so the plain kernels give 255, 0,
    // 255 and the inverted ones 0, 255, 0.
    std::fill(f.Red.begin(), f.Red.end(), 1000.0f);
    std::fill(f.Green.begin(), f.Green.end(), 0.0f);
    std::fill(f.Blue.begin(), f.Blue.end(), 1000.0f);
    for (const TKernelPair& k : KernelPairs()) {
        if (k.Name != "rgb" && k.Name != "rgb inverted") continue;
        for (const bool vector : {false, true}) {
            TRowJob job = f.Job(0.0f, 1000.0f);
            job.Lut = visu.ByteLut.data();
            job.PrepareChunk(0, 4);
            (vector ? k.Vector : k.Scalar)(job);
            EXPECT_EQ(f.Pixels()[3], k.Name == "rgb" ? 0xFF00FFu : 0x00FF00u) << k.Name;
        }
    }
}

TEST(TRowJob, LuminanceIsWeightedInFloat)
{
    // Luminance of (R, G, B) = (100, 200, 40) is 142.5: with a scale of 1 the
    // index rounds to 142, which a value a hair above would not.
    TFixture f(4, 1);
    std::fill(f.Red.begin(), f.Red.end(), 100.0f);
    std::fill(f.Green.begin(), f.Green.end(), 200.0f);
    std::fill(f.Blue.begin(), f.Blue.end(), 40.0f);
    // The result names the entry that was read: index 142 leads to palette entry 1 and pixel 1000,
    // index 143 would give 2000 and any other index 9000.
    f.Tables.fill(9);
    f.Tables[142] = 1;
    f.Tables[143] = 2;
    for (uint32_t i = 0; i < 256; ++i)
        f.Palette.Packed[i] = i * 1000u;
    for (const bool vector : {false, true}) {
        TRowJob job = f.Job(0.0f, 4095.0f);
        ASSERT_EQ(job.Scale, 1.0f);
        job.PrepareChunk(0, 4);
        vector ? job.RenderLuminancePalettePair() : job.RenderLuminancePalette();
        EXPECT_EQ(f.Pixels()[0], 1000u);
        EXPECT_EQ(f.Pixels()[3], 1000u);
    }
}

TEST(TRowJob, BalancedKernelsTakeEachChannelsOwnTable)
{
    TFixture f(1, 1);
    f.Red[0] = 5.0f;
    f.Green[0] = 5.0f;
    f.Blue[0] = 5.0f;
    // All entries but three are 0, so a channel that uses another's levels, scale or table shows
    // up as a wrong byte.
    f.Tables.fill(0);
    f.Tables[1] = 11;                           // green's table
    f.Tables[TRowJob::kTableSize + 1] = 22;     // red's
    f.Tables[2 * TRowJob::kTableSize + 1] = 33; // blue's
    TRowJob job = f.Job(0.0f, 1.0f);
    // Each channel's levels put 5 at index 1 of its own table.
    job.Black = 4.999f;
    // The indices are (5 - 4.999) * 1000 for green, (5 - 4) * 1 for red and (5 - 3) * 0.5 for
    // blue, which all round to 1.
    job.White = 10.0f;
    job.Scale = 1000.0f;
    job.BlackRed = 4.0f;
    job.WhiteRed = 100.0f;
    job.ScaleRed = 1.0f;
    job.BlackBlue = 3.0f;
    job.WhiteBlue = 100.0f;
    job.ScaleBlue = 0.5f;
    job.PrepareChunk(0, 1);
    job.RenderRGBBalanced();
    EXPECT_EQ(f.Pixels()[0], 33u + 256u * 11u + 65536u * 22u);
}

// What the direct linear kernel must give for one channel value.
uint32_t DirectReference(float v, const TRowJob& job)
{
    // Clamping comes first, so values beyond the levels give the end bytes. NaN would pass through
    // std::clamp and has no defined conversion to an integer, hence the finite probes. Halves
    // round to even, so 127.5 gives 128.
    return static_cast<uint32_t>(
        std::nearbyint((std::clamp(v, job.Black, job.White) - job.Black) * job.Scale255));
}

uint32_t DirectReferencePixel(const TFixture& f, int32_t i, const TRowJob& job)
{
    return DirectReference(f.Blue[i], job) + 256u * DirectReference(f.Green[i], job) +
           65536u * DirectReference(f.Red[i], job);
}

// Probes of FillProbes with the values that are not finite put at black.
void FillFiniteProbes(TFixture& f, float black, float white)
{
    FillProbes(f.Red, black, white, 11);
    FillProbes(f.Green, black, white, 12);
    FillProbes(f.Blue, black, white, 13);
    for (std::vector<float>* plane : {&f.Red, &f.Green, &f.Blue})
        for (float& v : *plane)
            if (!std::isfinite(v)) v = black;
}

TEST(TRowJob, DirectLinearKernelEqualsItsFormula)
{
    struct Levels
    {
        float black;
        float white;
    };
    // Equal levels are separated by the scale, as for every kernel.
    const Levels levels[] = {{-3.0f, 517.0f}, {0.0f, 65535.0f}, {100.0f, 100.0f}, {-1e-3f, 2e-3f}};
    for (const Levels& l : levels) {
        // Rows of 13 pixels; chunks of 1..16 pixels leave tails of every length.
        TFixture f(13, 11);
        // With equal levels the probes are spread over one unit above black; otherwise they would
        // all equal black and test a single value.
        FillFiniteProbes(f, l.black, l.white == l.black ? l.black + 1.0f : l.white);
        for (int32_t chunk = 1; chunk <= 16; ++chunk) {
            for (int32_t start = 0; start < 143; start += chunk) {
                TRowJob job = f.Job(l.black, l.white);
                ASSERT_TRUE(job.PrepareChunk(start, chunk));
                f.ClearBitmap();
                job.RenderRGBSse2();
                EXPECT_EQ(job.Done, 1);
                const std::vector<uint32_t> pixels = f.Pixels();
                for (int32_t i = 0; i < 143; ++i) {
                    // Uses the job's own Count and not the chunk size, because the last chunk is
                    // cut: 16 pixels from 128 leave only 15.
                    const bool inside = i >= start && i < start + job.Count;
                    ASSERT_EQ(pixels[i], inside ? DirectReferencePixel(f, i, job) : kUntouched)
                        << "levels " << l.black << " " << l.white << " chunk " << chunk << " start " << start
                        << " pixel " << i;
                }
            }
        }
    }
}

TEST(TRowJob, DirectLinearKernelAtTheLevels)
{
    TFixture f(3, 1);
    f.Red = {0.0f, 1000.0f, -5.0f};
    f.Green = {1000.0f, 0.0f, 2000.0f};
    f.Blue = {500.0f, 1000.0f, 0.0f};
    TRowJob job = f.Job(0.0f, 1000.0f);
    job.PrepareChunk(0, 3);
    job.RenderRGBSse2();
    // Black and white levels give 0 and 255 however far beyond; 500 of
    // 0..1000 scales to 127.5, which rounds to the even 128.
    EXPECT_EQ(f.Pixels(), (std::vector<uint32_t>{0x00FF80u, 0xFF00FFu, 0x00FF00u}));
}

// The colour kernel that RenderColorVector picks, told apart by a value whose
// linear table entry (15 div 16 = 0) differs from its direct byte
// (rint(15 * 255 / 4095) = 1).
TEST(TRowJob, ColourKernelChoice)
{
    TFixture f(4, 1);
    for (int32_t i = 0; i < TRowJob::kTableSize; ++i)
        f.Tables[i] = static_cast<uint8_t>(i >> 4);
    f.Palette.SetKind(TAPalette::kRainbow, 0);
    std::fill(f.Red.begin(), f.Red.end(), 15.0f);
    std::fill(f.Green.begin(), f.Green.end(), 15.0f);
    std::fill(f.Blue.begin(), f.Blue.end(), 15.0f);
    const uint32_t table = 0x000000u;
    const uint32_t direct = 0x010101u;
    const uint32_t inverted = 0xFFFFFFu;
    const uint32_t luminance = f.Palette.Packed[0];
    struct Case
    {
        bool directSwitch;
        int32_t curveKind;
        int32_t paletteKind;
        uint32_t expected;
    };
    // The direct kernel is expected only with the switch on, curve 0 and palette 0 together. Other
    // curves stay with the table, and palettes 1 and 4 give the inverted and luminance results
    // whatever the switch says.
    const Case cases[] = {
        {false, 0, 0, table},   {true, 0, 0, direct},    {true, -3, 0, table},    {true, 1002, 0, table},
        {true, 0, 1, inverted}, {true, 0, 4, luminance}, {false, 0, 1, inverted}, {false, 0, 4, luminance},
    };
    for (const Case& c : cases) {
        SetRowJobDirect(c.directSwitch);
        TRowJob job = f.Job(0.0f, 4095.0f);
        ASSERT_EQ(job.Scale, 1.0f);
        job.PrepareChunk(0, 4);
        RenderColorVector(job, c.paletteKind, c.curveKind);
        EXPECT_EQ(f.Pixels()[3], c.expected)
            << "switch " << c.directSwitch << " curve " << c.curveKind << " palette " << c.paletteKind;
    }
    SetRowJobDirect(false);
}

TEST(TRowJob, DirectLinearKernelInTheBlocksOfALargeImage)
{
    // 2048 x 1024 renders in 8 blocks of 262144 pixels on two threads.
    TFixture f(2048, 1024);
    FillFiniteProbes(f, 10.0f, 20.0f);
    TRowJob job = f.Job(10.0f, 20.0f);
    job.PrepareChunk(0, job.Total);
    SetRowJobDirect(true);
    // The pixels are read right after this call, so it may return only when all blocks are done.
    DrawBMP32PrepareThread(job, 0, 0);
    SetRowJobDirect(false);
    const std::vector<uint32_t> pixels = f.Pixels();
    // Mismatches are counted, so a broken kernel reports one number and not up to two million
    // failures.
    int32_t wrong = 0;
    for (int32_t i = 0; i < job.Total; ++i)
        wrong += pixels[i] != DirectReferencePixel(f, i, job);
    EXPECT_EQ(wrong, 0);
}

TEST(TRowJob, PrepareChunkCutsBlocksFromTheBase)
{
    TFixture f(2048, 1024);
    TRowJob job = f.Job(0.0f, 1.0f);
    // A 2048 x 1024 image renders in 8 blocks.
    int32_t blocks = 0;
    // Ends when the start reaches Total: block 8 would begin at 2097152, and PrepareChunk returns
    // false.
    for (int32_t k = 0; job.PrepareChunk(k * kRenderBlockPixels, kRenderBlockPixels); ++k) {
        EXPECT_EQ(job.Count, kRenderBlockPixels);
        EXPECT_EQ(job.Green, f.Green.data() + static_cast<ptrdiff_t>(k) * kRenderBlockPixels);
        EXPECT_EQ(job.Red, f.Red.data() + static_cast<ptrdiff_t>(k) * kRenderBlockPixels);
        // A block of 262144 pixels is 128 rows of 2048, so block k begins at row 128 k.
        EXPECT_EQ(job.Dest, f.Bitmap.Pixels32FromBottom(k * 128));
        ++blocks;
    }
    EXPECT_EQ(blocks, 8);

    // The last block is short, and a chunk of size 0 still covers a pixel.
    TFixture small(10, 3);
    TRowJob s = small.Job(0.0f, 1.0f);
    ASSERT_TRUE(s.PrepareChunk(24, 16));
    EXPECT_EQ(s.Count, 6);
    EXPECT_EQ(s.Start, 24);
    EXPECT_EQ(s.Dest, small.Bitmap.Pixels32FromBottom(2) + 4);
    // Moving back from pixel 24 to 3 works because the chunk's pointers are derived from the base
    // ones and not advanced from the previous chunk.
    ASSERT_TRUE(s.PrepareChunk(3, 0));
    EXPECT_EQ(s.Count, 1);
    EXPECT_FALSE(s.PrepareChunk(30, 16));
}

TEST(TRowJob, HalvesCoverTheJobBetweenThem)
{
    for (const int32_t count : {1, 2, 7, 30}) {
        TFixture f(10, 3);
        TRowJob first = f.Job(0.0f, 1.0f);
        first.PrepareChunk(0, count);
        // The copy must be taken before Count is halved, since SplitHalf works from the full
        // count. It takes the larger part of an odd one: 7 splits into 3 and 4, and 1 into 0 and
        // 1.
        TRowJob second = first;
        HalveInt(first.Count);
        second.SplitHalf();
        EXPECT_EQ(first.Count, count / 2);
        EXPECT_EQ(second.Count, count - count / 2);
        EXPECT_EQ(second.Start, count / 2);
        EXPECT_EQ(second.Green, f.Green.data() + count / 2);
        EXPECT_EQ(second.Blue, f.Blue.data() + count / 2);
        EXPECT_EQ(second.Dest, f.Bitmap.Pixels32FromBottom((count / 2) / 10) + (count / 2) % 10);
    }
}

} // namespace
} // namespace ov
