/*
 * Checks the helpers behind the camera panel: exposure texts, binning lists and button, subframe
 * percentages, cooler questions, filter letters and glyph tints. Most are plain functions called
 * with fixed values. SubframeSelection adds a document of 1000 x 500 pixels whose selection
 * becomes a subframe, and a remembered selection that is carried from call to call. ExposureSteps
 * drives a real TExposureEngine by hand: a press steps the exposure, and the ticks on a manual
 * clock repeat it until the release.
 */
#include "devicewindows/CameraControls.h"

#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/CameraDriverTypes.h"
#include "devices/TACamera.h"
#include "devicewindows/ICameraDocuments.h"
#include "devicewindows/TExposureEngine.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <memory>

namespace ov::test::camera_controls {

// Spaces around the number are accepted, but a unit after it, a decimal comma or a minus sign
// makes the whole text invalid.
TEST(CameraControls, TheExposureBoxReadsOnlyNonNegativeNumbersWithADot)
{
    struct Case
    {
        const char* Text;
        bool Valid;
        double Seconds;
    };
    const Case cases[] = {{"3.0", true, 3.0},       {" 240 ", true, 240.0}, {"0", true, 0.0},
                          {"1.5E-3", true, 0.0015}, {"-1", false, 0.0},     {"1,5", false, 0.0},
                          {"", false, 0.0},         {"abc", false, 0.0},    {"2 s", false, 0.0}};
    for (const Case& c : cases) {
        // A value no case produces: it must still be there after an invalid text, since the output
        // is written on success alone.
        double seconds = -99.0;
        EXPECT_EQ(ReadExposureSeconds(c.Text, seconds), c.Valid) << c.Text;
        if (c.Valid)
            EXPECT_DOUBLE_EQ(seconds, c.Seconds) << c.Text;
        else
            EXPECT_EQ(seconds, -99.0) << c.Text;
    }
}

// Trailing zeros and a bare dot are dropped. A value too small to show becomes "0", not a number
// with an exponent, and a negative one is raised to zero.
TEST(CameraControls, SteppedExposuresAreWrittenShortAndNeverBelowZero)
{
    EXPECT_EQ(ExposureStepText(4.0), "4");
    EXPECT_EQ(ExposureStepText(120.0), "120");
    EXPECT_EQ(ExposureStepText(0.4), "0.4");
    EXPECT_EQ(ExposureStepText(2.345), "2.35");
    EXPECT_EQ(ExposureStepText(0.000009), "0");
    EXPECT_EQ(ExposureStepText(-7.0), "0");
    EXPECT_EQ(RememberedExposureText(2.5), "2.5");
    EXPECT_EQ(RememberedExposureText(30.0), "30");
}

TEST(CameraControls, TheBinningButtonShowsSevenCharactersWithASmallX)
{
    EXPECT_EQ(BinningButtonText(""), "1 x 1");
    EXPECT_EQ(BinningButtonText("1 X 1"), "1 x 1");
    // Ten characters are cut to seven, and the X in second place is made small.
    EXPECT_EQ(BinningButtonText("2X2 binned"), "2x2 bin");
    EXPECT_EQ(BinningButtonText("10X10"), "10x10");
    // Only the second and third places are the binning's "x".
    EXPECT_EQ(BinningButtonText("XX X"), "Xx X");
    EXPECT_EQ(BinningButtonText("Fast X"), "Fast X");
    // Seven characters, not seven bytes.
    EXPECT_EQ(BinningButtonText("1\xC3\x97"
                                "1 Hi-Speed"),
              "1\xC3\x97"
              "1 Hi-");
}

TEST(CameraControls, BinningListsTakeTheRememberedEntriesWithinTheirLists)
{
    TBinningData data;
    data.ModeCount = 4;
    // The focus list is the first two of the four modes, and the guide list the first two of
    // BinningNames, so the empty third name is left out.
    data.FocusModeCount = 2;
    data.ModeNames = {"1 X 1", "2 X 2", "3 X 3", "Fast"};
    data.BinningCount = 2;
    data.BinningNames = {"1 x 1", "2 x 2", ""};
    TCameraOptions options;
    options.LastBinning = 3;
    // Beyond the focus list of two entries: when it is remembered, 7 is brought down to the last
    // index, 1.
    options.LastBinningFocusCCD = 7;
    options.LastBinningFocusGUD = 1;
    TBinningLists lists;
    lists.FillFromMainDriver(data, options);
    EXPECT_EQ(lists.Main, (std::vector<std::string>{"1 X 1", "2 X 2", "3 X 3", "Fast"}));
    EXPECT_EQ(lists.Focus, (std::vector<std::string>{"1 X 1", "2 X 2"}));
    // Nothing remembered: the first entries; the centering list its last.
    EXPECT_EQ(lists.MainIndex, 0);
    EXPECT_EQ(lists.FocusIndex, 0);
    EXPECT_EQ(lists.CenterIndex, 1);
    EXPECT_EQ(lists.Guide, (std::vector<std::string>{"1 x 1", "2 x 2"}));
    EXPECT_EQ(lists.GuideIndex, 0);

    // The remembered indexes count only with these switches on; the first fill above had the same
    // numbers stored and ignored them.
    options.RememberBinningCCD = true;
    options.RememberBinningGUD = true;
    lists.FillFromMainDriver(data, options);
    EXPECT_EQ(lists.MainIndex, 3);
    EXPECT_EQ(lists.FocusIndex, 1);
    EXPECT_EQ(lists.GuideIndex, 1);

    // A guide camera of its own: its focus modes.
    TBinningData guide;
    guide.ModeCount = 3;
    // More focus modes than modes: the list stops at the three that exist.
    guide.FocusModeCount = 5;
    guide.ModeNames = {"A", "B", "C"};
    lists.FillFromGuideDriver(guide, options);
    EXPECT_EQ(lists.Guide, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(lists.GuideIndex, 1);
}

TEST(CameraControls, TheSubframeSummary)
{
    EXPECT_EQ(SubframeSummary({0.0, 0.0, 100.0, 100.0}), "100%");
    EXPECT_TRUE(IsFullFrame({0.0, 0.0, 100.0, 100.0}));
    // The sizes are cut, not rounded: 50.5 gives 50 and 25.9 gives 25.
    EXPECT_EQ(SubframeSummary({10.0, 5.0, 50.5, 25.9}), "50x25 %");
    // A shifted frame of full size is no full frame.
    EXPECT_FALSE(IsFullFrame({1.0, 0.0, 100.0, 100.0}));
    EXPECT_EQ(SubframeSummary({1.0, 0.0, 100.0, 100.0}), "100x100 %");
    // Fractions become percent with one decimal: 0.12345 is 12.345 % and gives 12.3, while 0.0001
    // is 0.01 % and gives 0.
    EXPECT_EQ(SubframeFromFractions(0.12345, 0.999, 0.5, 0.0001), (TSubframePercent{12.3, 99.9, 50.0, 0.0}));
}

class SubframeSelection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto image = std::make_unique<TAImage>();
        image->Resize(1000, 500, false);
        document_ = TAstroDocument::CreateFromImage(std::move(image));
        ASSERT_TRUE(document_);
    }
    void TearDown() override { ResetGlobalOptions(); }

    std::unique_ptr<TAstroDocument> document_;
    TSubframeSelection last_;
    // Four different values, so that a call which should change nothing can be told from one that
    // writes zeros.
    TSubframePercent subframe_{1.0, 2.0, 3.0, 4.0};
};

TEST_F(SubframeSelection, ASelectionCountsItsRowsFromTheFarEdge)
{
    // Columns come first, then rows, both ends included: 100 of 1000 columns and 50 of 500 rows
    // are 10 % each. Above row 69 there are 430 rows left, and 430 / 500 gives the 86 %.
    document_->SelectRect(10, 109, 20, 69);
    EXPECT_EQ(SubframeFromSelection(document_.get(), last_, subframe_), "OK");
    EXPECT_EQ(subframe_, (TSubframePercent{1.0, 86.0, 10.0, 10.0}));
    // The remembered selection is kept as fractions, not as percent.
    EXPECT_DOUBLE_EQ(last_.Y, 0.86);
}

TEST_F(SubframeSelection, WithoutASelectionTheLastOneIsReusedOrNothingChanges)
{
    EXPECT_EQ(SubframeFromSelection(document_.get(), last_, subframe_), "No rectangle selected on the image");
    EXPECT_EQ(SubframeFromSelection(nullptr, last_, subframe_), "No rectangle selected on the image");
    EXPECT_EQ(subframe_, (TSubframePercent{1.0, 2.0, 3.0, 4.0}));

    document_->SelectRect(0, 499, 250, 499);
    ASSERT_EQ(SubframeFromSelection(document_.get(), last_, subframe_), "OK");
    // Cleared first, so the values checked next can only come from the remembered selection.
    subframe_ = {};
    EXPECT_EQ(SubframeFromSelection(nullptr, last_, subframe_), "Reusing previous subframe");
    EXPECT_EQ(subframe_, (TSubframePercent{0.0, 0.0, 50.0, 50.0}));
}

TEST(CameraControls, CoolerQuestionsNameTheDirectionOfTheRamp)
{
    EXPECT_EQ(SetpointQuestionText(-5.0), " Setpoint temperature = -5.0\xC2\xB0");
    EXPECT_EQ(SetpointStatusText(12.34), "Setpoint = 12.3\xC2\xB0");
    // The caption says cooling unless the second value is above the first, so equal temperatures
    // count as cooling.
    EXPECT_EQ(RampQuestionCaption(10.0, -10.0), "Cooling ramp. Please confirm");
    EXPECT_EQ(RampQuestionCaption(-10.0, 10.0), "Warming ramp. Please confirm");
    EXPECT_EQ(RampQuestionCaption(5.0, 5.0), "Cooling ramp. Please confirm");
    // Here the setpoint comes first and the current temperature second; the difference is given
    // without a sign, and the lines are parted by a carriage return.
    EXPECT_EQ(RampQuestionText(-10.0, 10.0, 5),
              " Setpoint temperature = -10.0\xC2\xB0\r Current temperature = "
              "10.0\xC2\xB0\r Difference = 20.0\xC2\xB0\r Time = 5 minutes");
}

TEST(CameraControls, TheFilterLetterIsTheFirstCharacterInUpperCase)
{
    EXPECT_EQ(FilterListLetter("r-Red"), "R");
    EXPECT_EQ(FilterListLetter("Ha 7nm"), "H");
    // The first character is taken whole, both of its UTF-8 bytes; this accented letter stays in
    // lower case.
    EXPECT_EQ(FilterListLetter("\xC3\xA9toile"), "\xC3\xA9");
    EXPECT_EQ(FilterListLetter(""), "");
}

TEST(CameraControls, AGlyphIsTintedWhereItIsNotBackground)
{
    vcl::TBitmap glyph(6, 2, vcl::TPixelFormat::pf32bit);
    // Background (the top-left pixel) white, the rest of row 1 a dark mark.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 6; ++x)
            glyph.Pixels32FromBottom(y)[x] = y == 0 ? 0x101010u : 0xFFFFFFu;
    const vcl::TColor gradient[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    // Tinting works in place, so the grey run gets a copy and the original stays untinted for the
    // gradient.
    vcl::TBitmap grey = glyph;
    TintButtonGlyph(grey, 0x808080, gradient);
    EXPECT_EQ(grey.Pixels32FromBottom(1)[0] & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(grey.Pixels32FromBottom(0)[5] & 0xFFFFFFu, 0x808080u);

    TintButtonGlyph(glyph, kTintGradient, gradient);
    // 0x00RRGGBB in the bitmap: the TColor red 0x0000FF is 0xFF0000 there.
    const uint32_t expected[6] = {0xFF0000u, 0xFF0000u, 0x00FF00u, 0x00FF00u, 0x0000FFu, 0x0000FFu};
    for (int32_t x = 0; x < 6; ++x)
        EXPECT_EQ(glyph.Pixels32FromBottom(0)[x] & 0xFFFFFFu, expected[x]) << x;
    EXPECT_EQ(glyph.Pixels32FromBottom(1)[3] & 0xFFFFFFu, 0xFFFFFFu);
}

// The step buttons through the engine's timer tick, without a camera.
class ExposureSteps : public ::testing::Test
{
protected:
    // Stands in for the document windows: there is no active document and nothing is shown or
    // saved, as the step buttons need none of it.
    class TNoDocuments : public ICameraDocuments
    {
    public:
        TAstroDocument* ActiveDocument() override { return nullptr; }
        TAstroDocument* ShowInNewWindow(std::unique_ptr<TAstroDocument>, int32_t, bool) override
        {
            return nullptr;
        }
        void BringToFront(TAstroDocument*) override {}
        int32_t SaveFits(const std::string&, bool, TAstroDocument*) override { return 0; }
        void MarkSaturatedStars(TAstroDocument*) override {}
        int32_t AvailVirtualMB() override { return 100000; }
    };

    void SetUp() override
    {
        platform::SetClock(&clock_);
        engine_.OnExposureStepText = [this](const std::string& text) { texts_.push_back(text); };
    }
    void TearDown() override { platform::SetClock(nullptr); }
    // Moves the clock before each tick, so the engine sees 150, 300 and so on after the press. A
    // time that is no multiple of 150 is rounded up to the next tick.
    void TickFor(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 150) {
            clock_.AdvanceMs(150);
            engine_.Tick();
        }
    }

    platform::TManualClock clock_{50000};
    TACamera main_;
    TACamera guide_;
    TNoDocuments documents_;
    TExposureEngine engine_{main_, guide_, documents_};
    std::vector<std::string> texts_;
};

TEST_F(ExposureSteps, HoldingPlusOneStepsAtOnceThenAfter700MsOnEveryTick)
{
    engine_.Panel.ExposureSeconds = 3.0;
    // The step is given in thousandths of a second, so 1000 adds one second to 3.0, and the press
    // itself makes the first step.
    engine_.PressExposureStep(1000);
    EXPECT_EQ(texts_, (std::vector<std::string>{"4"}));
    TickFor(600);
    EXPECT_EQ(texts_.size(), 1u);
    // The tick at 750 ms is the first past the delay; then every 150 ms up to
    // 1950 ms: nine steps in all.
    TickFor(1350);
    EXPECT_EQ(texts_.size(), 10u);
    // 4 from the press and nine more steps of one second.
    EXPECT_EQ(texts_.back(), "13");
    EXPECT_DOUBLE_EQ(engine_.Panel.ExposureSeconds, 13.0);
    engine_.ReleaseExposureStep();
    // Ten more ticks after the release must add nothing.
    TickFor(1500);
    EXPECT_EQ(texts_.size(), 10u);
}

TEST_F(ExposureSteps, SteppingBelowZeroGivesZero)
{
    engine_.Panel.ExposureSeconds = 0.5;
    engine_.PressExposureStep(-1000);
    engine_.ReleaseExposureStep();
    EXPECT_EQ(texts_.back(), "0");
    EXPECT_EQ(engine_.Panel.ExposureSeconds, 0.0);
    // Counts on from the stored 0, not from the -0.5 that the step before would have given.
    engine_.PressExposureStep(100);
    EXPECT_EQ(texts_.back(), "0.1");
    EXPECT_DOUBLE_EQ(engine_.Panel.ExposureSeconds, 0.1);
}

} // namespace ov::test::camera_controls
