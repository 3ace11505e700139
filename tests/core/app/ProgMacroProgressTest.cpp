// The batch progress window's gauge arithmetic, its 40 ms redraw rule and
// its cancel flag read from worker threads.

#include "app/filters/ProgMacroProgress.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace ov::test {
namespace prog_macro_progress_test {

// Keeps the last value given to each setter in place of a window. Pumps counts the redraws, which
// is how the tests tell a call that drew from one that was held back.
class TFakeProgMacroView : public IProgMacroView
{
public:
    int32_t Range = 0, Total = -1, Image = -1;
    std::string TotalText, ImageText;
    bool ImageRow = true;
    int32_t Pumps = 0;

    void SetTotalRange(int32_t range) override { Range = range; }
    void SetTotalProgress(int32_t progress) override { Total = progress; }
    void SetTotalText(const std::string& text) override { TotalText = text; }
    // Progress reads the gauge back through this, so a test can plant a value in Image beforehand.
    int32_t ImageGauge() const override { return Image; }
    void SetImageGauge(int32_t progress) override { Image = progress; }
    void SetImageText(const std::string& text) override { ImageText = text; }
    void ShowImageRow(bool show) override { ImageRow = show; }
    void MakeVisibleAndPump() override { ++Pumps; }
};

class ProgMacroProgressTest : public ::testing::Test
{
protected:
    // The redraw rule is timed on this clock, so time passes only where a test advances it.
    void SetUp() override { platform::SetClock(&clock); }
    void TearDown() override { platform::SetClock(nullptr); }

    platform::TManualClock clock{5000};
    TFakeProgMacroView view;
    TProgMacroProgress progress{view};
};

TEST_F(ProgMacroProgressTest, SetupStepAndLabels)
{
    progress.Setup(10, 3, false);
    // The range is the product of the two counts, 10 x 3.
    EXPECT_EQ(view.Range, 30);
    EXPECT_FALSE(view.ImageRow);
    EXPECT_EQ(view.TotalText, "0 %");
    EXPECT_EQ(view.ImageText, "0 %");
    progress.Setup(4, 2, true);
    EXPECT_TRUE(view.ImageRow);
    progress.Step();
    progress.Step();
    EXPECT_EQ(view.Total, 2);
    // Two steps out of 4 x 2 = 8 make 25 %.
    EXPECT_EQ(view.TotalText, "25 %");
    progress.SetImageProgress(100);
    EXPECT_EQ(view.ImageText, "100 %");
    // A huge batch still has a range the gauge can hold.
    progress.Setup(100000, 100000, true);
    // The product is 10,000,000,000, beyond the 2,147,483,647 of an int32_t, so it is capped and
    // does not wrap.
    EXPECT_EQ(view.Range, INT32_MAX);
}

TEST_F(ProgMacroProgressTest, ProgressFoldsStepsInAndRedrawsAtMostEvery40Ms)
{
    progress.Setup(1, 2, true);
    // A value of its own, so that the label below shows it was made from the gauge as it stood
    // before the update.
    view.Image = 7;
    EXPECT_TRUE(progress.Progress(1000, 500, 1, 3));
    EXPECT_EQ(view.Image, 50);
    EXPECT_EQ(view.ImageText, "7 %"); // one update behind the gauge
    EXPECT_EQ(view.Pumps, 1);
    clock.AdvanceMs(20);
    EXPECT_TRUE(progress.Progress(1000, 900, 0, 0));
    EXPECT_EQ(view.Image, 50);
    // Now 41 ms after the last drawing; the call held back at 20 ms did not restart the wait.
    clock.AdvanceMs(21);
    EXPECT_TRUE(progress.Progress(1000, 900, 0, 0));
    EXPECT_EQ(view.Image, 90);
    EXPECT_EQ(view.ImageText, "50 %");
    // Done at the total, or no total at all, draws nothing.
    clock.AdvanceMs(100);
    const int32_t pumps = view.Pumps;
    EXPECT_TRUE(progress.Progress(1000, 1000, 0, 0));
    EXPECT_TRUE(progress.Progress(0, -1, 0, 0));
    EXPECT_EQ(view.Pumps, pumps);
    EXPECT_EQ(view.Image, 90);
}

TEST_F(ProgMacroProgressTest, CancelHoldsUntilTheNextSetupAndWorkersOnlyReadIt)
{
    progress.Setup(2, 2, true);
    progress.Cancel();
    // The same finished progress answers true when not cancelled, so the false comes from the
    // flag.
    EXPECT_FALSE(progress.Progress(1000, 1000, 0, 0));
    // Past the 40 ms, so the redraw rule is not what keeps the workers from drawing.
    clock.AdvanceMs(100);
    std::vector<std::thread> workers;
    // Elements of char are separate objects that threads may write at once; vector<bool> packs its
    // bits together and would race.
    std::vector<char> answers(4, 1);
    for (size_t i = 0; i < answers.size(); ++i)
        workers.emplace_back([&, i] {
            for (int32_t n = 0; n < 1000; ++n)
                answers[i] = static_cast<char>(answers[i] && progress.Progress(1000, n, 0, 0));
        });
    for (std::thread& worker : workers)
        worker.join();
    for (const char answer : answers)
        EXPECT_FALSE(answer);
    EXPECT_EQ(view.Pumps, 0); // nothing drawn from a worker
    progress.Setup(2, 2, true);
    EXPECT_FALSE(progress.Cancelled());
}

} // namespace prog_macro_progress_test
} // namespace ov::test
