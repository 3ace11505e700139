// Complementary-colour synthesis: the colour formulas, the phase table, the
// anti-alias columns, negative phase offsets and the luminance step.

#include "imaging/CmySynthesis.h"
#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imaging/RowBalance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace ov::test::cmy_synthesis_test {

void ExpectRgb(const TAImage::TRgb& v, float r, float g, float b, const char* what)
{
    EXPECT_FLOAT_EQ(v.R, r) << what;
    EXPECT_FLOAT_EQ(v.G, g) << what;
    EXPECT_FLOAT_EQ(v.B, b) << what;
}

TEST(CmyFormulas, ThreeFilterCases)
{
    // Phase 0 of the 1x1 table: CaseA(Pd, P, Pr) with P = 100, Pr = 80, Pd = 150.
    ExpectRgb(CmyToRgbCaseA(150, 100, 80), 30, 80, 126, "phase 0");
    ExpectRgb(CmyToRgbCaseB(100, 50, 80), 0, 80, 1.8f * 130, "CaseB, v - w < 0");
    ExpectRgb(CmyToRgbCaseC(10, 90, 40), 50, 40, 0, "CaseC, u - w < 0");
    // G of the three cases is not limited; blue is, at 65535.
    ExpectRgb(CmyToRgbCaseA(50000, 0, -20), 0, -20, 65535, "CaseA limits");
    ExpectRgb(CmyToRgbMean(100, 80, 150), 65, 85, 27, "Mean");
    ExpectRgb(CmyToRgbMean(10, 200, 20), 105, 0, 171, "Mean, G < 0");
    ExpectRgb(CmyToRgbMean(90000, 90000, 10), 5, 5, 65535, "Mean limits");
}

TEST(CmyFormulas, FourColourCell)
{
    // A grey cell: the sums of each formula's coefficients.
    const TAImage::TRgb grey = CmygToRgb(1000, 1000, 1000, 1000);
    EXPECT_NEAR(grey.B, (0.643 / 2.63 + 0.334 / 1.31) * 1000, 0.05);
    EXPECT_EQ(grey.R, 0.0f); // slightly negative
    EXPECT_NEAR(grey.G, (0.395 / 1.298 + 0.804 / 2.667) * 1000, 0.05);
    const TAImage::TRgb c = CmygToRgb(200, 900, 300, 400);
    EXPECT_NEAR(c.R,
                (-1.344 * 200 + 1.072 * 900 + 0.27 * 300) / 2.63 +
                    (-0.27 * 400 - 1.065 * 200 + 1.334 * 900) / 2.619,
                0.05);
}

// A raw frame with a different level on each place of the pattern, a
// gentle gradient and some texture.
void PaintCmyFrame(TBWImage& frame, int32_t w, int32_t h)
{
    frame.SetSize(w, h);
    PaintPlane(frame, [](int32_t x, int32_t y) {
        const double level[8] = {900, 1300, 1100, 700, 1000, 1250, 800, 1150};
        return level[(x % 2) + 2 * (y % 4)] + 3.0 * x + 2.0 * y + 5.0 * ((x * x + 3 * y) % 7);
    });
}

// Mode 0 "1x1", 1 "2x2", 2 "1x1 filtered".
std::unique_ptr<TAImage> Synthesis(const TBWImage& frame, int32_t mode, double k, int32_t a, int32_t b,
                                   bool deinterlace)
{
    auto image = std::make_unique<TAImage>();
    image->Resize(frame.Width, frame.Height, true);
    image->Fill(0.0f);
    if (mode == 0)
        image->DemosaicCmy1x1(frame, k, a, b, deinterlace, false, true);
    else
        image->DemosaicCmy(frame, k, a, b, true, false, deinterlace, mode == 2);
    return image;
}

TEST(CmySynthesis, NegativeOffsetsCountBackwards)
{
    TBWImage frame;
    PaintCmyFrame(frame, 24, 17);
    for (const int32_t mode : {0, 1, 2}) {
        EXPECT_TRUE(SamePixels(*Synthesis(frame, mode, 0.5, -1, -3, false),
                               *Synthesis(frame, mode, 0.5, 1, 1, false)))
            << mode;
    }
}

TEST(CmySynthesis, NarrowFramesGetNoAntiAlias)
{
    for (const int32_t mode : {0, 1, 2}) {
        for (const int32_t w : {4, 7}) {
            TBWImage frame;
            PaintCmyFrame(frame, w, 12);
            const bool same = SamePixels(*Synthesis(frame, mode, 0.0, 0, 0, false),
                                         *Synthesis(frame, mode, 1.0, 0, 0, false));
            EXPECT_EQ(same, w <= 4) << mode << " " << w;
        }
    }
}

TEST(CmySynthesis, DeinterlaceAveragesRowPairsLast)
{
    TBWImage frame;
    PaintCmyFrame(frame, 16, 12);
    const auto direct = Synthesis(frame, 0, 0.3, 0, 0, false);
    AverageRowPairs(*direct);
    EXPECT_TRUE(SamePixels(*Synthesis(frame, 0, 0.3, 0, 0, true), *direct));
    const auto fields = Synthesis(frame, 2, 0.3, 0, 1, false);
    AverageRowPairs(*fields);
    EXPECT_TRUE(SamePixels(*Synthesis(frame, 2, 0.3, 0, 1, true), *fields));
}

TEST(CmySynthesis, OddHeightFieldsLeaveTheLastRowToTheLuminance)
{
    TBWImage frame;
    PaintCmyFrame(frame, 16, 11);
    const auto synthesis = Synthesis(frame, 2, 0.3, 0, 0, false);
    const TAImage& image = *synthesis;
    for (int32_t x = 0; x < 16; ++x) {
        // Colour 0 (the caller's fill) has no luminance: grey at the frame's level.
        const float f = (frame.GetPixelMirrored(x, 10) + frame.GetPixelMirrored(x + 1, 10)) / 2.0f;
        EXPECT_FLOAT_EQ(image.Main->GetPixel(x, 10), f) << x;
        EXPECT_FLOAT_EQ(image.Red->GetPixel(x, 10), f) << x;
        EXPECT_FLOAT_EQ(image.Blue->GetPixel(x, 10), f) << x;
    }
    EXPECT_NE(image.Red->GetPixel(5, 9), image.Blue->GetPixel(5, 9));
}

TEST(CmySynthesis, LuminanceKeepsTheColourRatios)
{
    TBWImage frame;
    frame.SetSize(6, 2);
    PaintPlane(frame, [](int32_t x, int32_t y) { return 100.0 * (x + 1) + y; });
    TAImage image;
    image.Resize(6, 2, true);
    image.Fill(0.0f);
    SetRgb(image, 2, 0, 40, 20, 10);       // luminance 12 + 11.8 + 1.1 = 24.9
    SetRgb(image, 3, 0, 0.5f, 0.5f, 0.5f); // luminance below 1
    image.LumCombineSimple(frame, false);
    const float f2 = (300.0f + 400.0f) / 2.0f;
    EXPECT_NEAR(image.Red->GetPixel(2, 0), 40 * f2 / 24.9, 1e-2);
    EXPECT_NEAR(image.Main->GetPixel(2, 0), 20 * f2 / 24.9, 1e-2);
    EXPECT_NEAR(image.Blue->GetPixel(2, 0), 10 * f2 / 24.9, 1e-2);
    EXPECT_FLOAT_EQ(image.Main->GetPixel(3, 0), 450.0f);
    EXPECT_FLOAT_EQ(image.Red->GetPixel(3, 0), 450.0f);
    // The last column reads its right neighbour mirrored: column 4.
    EXPECT_FLOAT_EQ(image.Main->GetPixel(5, 1), (601.0f + 501.0f) / 2.0f);
    // High pass: (5 f - (left + right of the pair) / 2) / 4.
    image.Fill(0.0f);
    image.LumCombineSimple(frame, true);
    EXPECT_FLOAT_EQ(image.Main->GetPixel(2, 0), (5.0f * f2 - (200.0f + 500.0f) / 2.0f) / 4.0f);
}

} // namespace ov::test::cmy_synthesis_test
