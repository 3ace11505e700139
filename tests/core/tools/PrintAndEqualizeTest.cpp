/*
 * Pins how a bitmap is fitted on a printed page and how a typed scale is read, then the step
 * sizes, preview, accept and cancel behaviour of the equalize engine. The fixture tests open ramp
 * documents, hand one to Start with a flag for all images and an optional callback, and read the
 * outcome back from the documents' display range and mode.
 */
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "core/app/CommandTestSupport.h"
#include "tools/EqualizeEngine.h"
#include "tools/PrintGeometry.h"

#include <gtest/gtest.h>

namespace ov::test::print_and_equalize {

// Fractions are cut. At scale 5 the 1000 page leaves a box 50 wide, the 3 x 2 bitmap becomes 50 x
// 33 (from 33.3), and its top is 967 / 2 = 483, which puts the bottom at 516.
TEST(PrintGeometry, BitmapRectanglesKeepTheAspect)
{
    const struct
    {
        int32_t pw, ph, bw, bh, scale;
        TRect rect;
    } cases[] = {
        // Portrait page, square bitmap: full width, centred vertically.
        {4800, 6600, 512, 512, 100, {0, 900, 4800, 5700}},
        // Half size: inside the centred half-size page.
        {4800, 6600, 512, 512, 50, {1200, 2100, 3600, 4500}},
        // A wide bitmap: the width fills, the height follows (trunc).
        {4800, 6600, 1000, 300, 100, {0, 2580, 4800, 4020}},
        // A tall bitmap on a landscape page: the height fills.
        {6600, 4800, 300, 1000, 100, {2580, 0, 4020, 4800}},
        // The minimum scale.
        {1000, 1000, 3, 2, 5, {475, 483, 525, 516}},
        // An empty bitmap draws nothing.
        {1000, 1000, 0, 2, 100, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const TRect r = PrintBitmapRect(c.pw, c.ph, c.bw, c.bh, c.scale);
        EXPECT_EQ(r.Left, c.rect.Left) << c.bw << "x" << c.bh << " " << c.scale;
        EXPECT_EQ(r.Top, c.rect.Top) << c.bw << "x" << c.bh << " " << c.scale;
        EXPECT_EQ(r.Right, c.rect.Right) << c.bw << "x" << c.bh << " " << c.scale;
        EXPECT_EQ(r.Bottom, c.rect.Bottom) << c.bw << "x" << c.bh << " " << c.scale;
    }
}

TEST(PrintGeometry, ScaleTexts)
{
    // Whole numbers under 5 rise to 5, even negative ones; anything above 100 or not a whole
    // number gives 100. Surrounding blanks are accepted.
    const struct
    {
        const char* text;
        int32_t scale;
    } cases[] = {{"3", 5},     {"50", 50},    {" 75 ", 75},
                 {"abc", 100}, {"", 100},     {"120", 100},
                 {"-7", 5},    {"12.5", 100}, {"99999999999999999999", 100}};
    for (const auto& c : cases)
        EXPECT_EQ(PrintScaleFromText(c.text), c.scale) << c.text;
}

TEST(EqualizeEngine, IncrementsAdaptToTheLevels)
{
    TEqualizeEngine::TValues v;
    v.Adu1 = 100;
    v.Adu2 = 1100;
    TEqualizeEngine::TIncrements s = TEqualizeEngine::Increments(v);
    EXPECT_DOUBLE_EQ(s.Adu1, 25);
    EXPECT_DOUBLE_EQ(s.Adu2, 50);
    v.Adu1 = -50;
    s = TEqualizeEngine::Increments(v);
    EXPECT_DOUBLE_EQ(s.Adu1, 50);
    // Equal levels leave no span to scale a step by, yet the step must stay above zero.
    v.Adu1 = v.Adu2 = 7;
    s = TEqualizeEngine::Increments(v);
    EXPECT_DOUBLE_EQ(s.Adu2, 0.0005);
    v.Perc2 = 99.5;
    v.Sigma2 = 2;
    s = TEqualizeEngine::Increments(v);
    EXPECT_DOUBLE_EQ(s.Perc2, 0.1);
    EXPECT_DOUBLE_EQ(s.Sigma2, 0.1);
    // 99.5 and 99.6 lie on either side of the switch to the finer step.
    v.Perc2 = 99.6;
    v.Sigma2 = 10;
    s = TEqualizeEngine::Increments(v);
    EXPECT_DOUBLE_EQ(s.Perc2, 0.05);
    EXPECT_DOUBLE_EQ(s.Sigma2, 0.5);
    v.Sigma2 = 11;
    EXPECT_DOUBLE_EQ(TEqualizeEngine::Increments(v).Sigma2, 1);
    // Exponents are kept as negative display modes: exponent 4 becomes mode -4, so mode 3 reads
    // back as -3. The user curve 1002 starts at 0.
    EXPECT_EQ(TEqualizeEngine::StartExp(3), -3);
    EXPECT_EQ(TEqualizeEngine::StartExp(1002), 0);
}

class EqualizeEngineTest : public CommandTest
{
protected:
    TAstroDocument* Ramp()
    {
        TAstroDocument* doc = Open(10, 10, 0);
        for (int32_t i = 0; i < 100; ++i)
            doc->Image->Main->Data[i] = static_cast<float>(i);
        // The pixels were written straight into the plane, so the minimum and maximum have to be
        // recomputed.
        doc->Image->UpdateMinMax();
        doc->SetDisplayRange(5, 50, 2);
        return doc;
    }
};

TEST_F(EqualizeEngineTest, EqualizeOkWithoutEditsAppliesToAllAndCancelRestores)
{
    TAstroDocument* a = Ramp();
    TAstroDocument* b = Ramp();
    // Differs from the first document in range and mode, so the match after Ok must come from the
    // engine.
    b->SetDisplayRange(1, 2, 0);
    TEqualizeEngine engine;
    engine.Start(a, true, *a->Image, nullptr);
    TEqualizeEngine::TValues v;
    v.Adu1 = 10;
    v.Adu2 = 90;
    engine.Ok(v);
    EXPECT_EQ(a->DisplayLow(), 10);
    EXPECT_EQ(b->DisplayLow(), 10);
    EXPECT_EQ(b->DisplayHigh(), 90);
    EXPECT_EQ(b->DisplayMode(), 2);

    // Several previews, then Cancel: every image as before.
    TEqualizeEngine again;
    again.Start(a, true, *a->Image, nullptr);
    v.Method = TEqualizeEngine::Percentage;
    v.Perc1 = 0;
    v.Perc2 = 100;
    v.UseExp = true;
    v.Exp = 4;
    again.Preview(v);
    EXPECT_EQ(a->DisplayMode(), -4);
    EXPECT_EQ(a->DisplayHigh(), 99);
    EXPECT_EQ(b->DisplayHigh(), 99);
    v.Method = TEqualizeEngine::Adu;
    again.Preview(v);
    // Must return to the state at Start (10 to 90, mode 2), not to the preview before it.
    again.Cancel();
    EXPECT_EQ(a->DisplayLow(), 10);
    EXPECT_EQ(a->DisplayMode(), 2);
    EXPECT_EQ(b->DisplayLow(), 10);
    EXPECT_EQ(b->DisplayHigh(), 90);
}

TEST_F(EqualizeEngineTest, SingleModeOkWithoutEditsChangesNothing)
{
    TAstroDocument* a = Ramp();
    a->SetDisplayRange(5, 50, 1002);
    int32_t calls = 0;
    TEqualizeEngine engine;
    engine.Start(a, false, *a->Image, [&] { ++calls; });
    TEqualizeEngine::TValues v;
    v.Adu1 = 1;
    v.Adu2 = 2;
    // With the flag off and no preview made, Ok leaves the range alone and the callback silent.
    engine.Ok(v);
    EXPECT_EQ(a->DisplayLow(), 5);
    EXPECT_EQ(calls, 0);

    // Exponent 0 from the user curve: checking it sets the linear type.
    v.UseExp = true;
    v.Exp = TEqualizeEngine::StartExp(a->DisplayMode());
    engine.Preview(v);
    EXPECT_EQ(a->DisplayMode(), 0);
    EXPECT_EQ(a->DisplayHigh(), 2);
    EXPECT_EQ(calls, 1);
    engine.Cancel();
    EXPECT_EQ(a->DisplayMode(), 1002);
    EXPECT_EQ(a->DisplayHigh(), 50);
    EXPECT_EQ(calls, 2);
}

} // namespace ov::test::print_and_equalize
