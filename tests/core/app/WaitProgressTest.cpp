#include "dialogs/WaitProgress.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace ov;

namespace {

// The window as the decision sees it; its show handler runs on a show from
// hidden, as the real window's does.
class TFakeWaitWindow : public IWaitWindow
{
public:
    TWaitProgress* Progress = nullptr;
    bool Visible = false;
    int Shows = 0;
    int Closes = 0;
    int Pumps = 0;
    std::string Percent;
    int32_t Gauge = -1;
    std::string Caption;
    std::vector<std::string> Captions;

    bool WindowVisible() const override { return Visible; }
    void ShowWindow() override
    {
        if (Visible) return;
        Visible = true;
        ++Shows;
        Progress->WindowShown();
    }
    void CloseWindow() override
    {
        Visible = false;
        ++Closes;
    }
    void ProcessMessages() override { ++Pumps; }
    void SetPercentText(const std::string& text) override { Percent = text; }
    void SetGaugePosition(int32_t position) override { Gauge = position; }
    void SetCaption(const std::string& caption) override
    {
        Caption = caption;
        Captions.push_back(caption);
    }
};

class WaitProgress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetClock(&clock_);
        window_.Progress = &progress_;
    }
    void TearDown() override { platform::SetClock(nullptr); }

    // Done at the clock's time Ms after the operation's start.
    bool At(uint32_t ms, int32_t total, int32_t done, int32_t step = 0, int32_t steps = 0)
    {
        clock_.SetMs(base_ + ms);
        return progress_.Progress(total, done, step, steps);
    }

    static constexpr uint32_t kStart = 50000;
    // The clock's time of the operation's start.
    uint32_t base_ = kStart;
    platform::TManualClock clock_{kStart};
    TFakeWaitWindow window_;
    TWaitProgress progress_{window_};
};

struct TTimeline
{
    const char* Name;
    int32_t DurationMs; // done grows evenly to total 1000 over this time
    int32_t EveryMs;    // between progress calls
    bool Shown;
    bool Estimates;
};

TEST_F(WaitProgress, TheWindowAndTheEstimateFollowTheOperationsLength)
{
    const std::vector<TTimeline> timelines = {
        {"60 ms in steps of 10", 60, 10, false, false}, {"70 ms in one step", 70, 70, false, false},
        {"1 s in steps of 10", 1000, 10, true, false},  {"10 % within 2 s", 15000, 100, true, false},
        {"2 % per second", 50000, 100, true, true},
    };
    for (const TTimeline& t : timelines) {
        window_ = TFakeWaitWindow{};
        window_.Progress = &progress_;
        bool estimated = false;
        At(0, 1000, 0);
        for (int32_t ms = t.EveryMs; ms <= t.DurationMs; ms += t.EveryMs) {
            At(static_cast<uint32_t>(ms), 1000, static_cast<int32_t>(int64_t{ms} * 1000 / t.DurationMs));
            estimated = estimated || progress_.Estimating();
        }
        EXPECT_EQ(window_.Shows > 0, t.Shown) << t.Name;
        EXPECT_EQ(estimated, t.Estimates) << t.Name;
        EXPECT_FALSE(window_.Visible) << t.Name << ": the end closes the window";
        bool withTime = false;
        for (const std::string& caption : window_.Captions)
            withTime = withTime || caption.find('[') != std::string::npos;
        EXPECT_EQ(withTime, t.Estimates) << t.Name;
    }
}

TEST_F(WaitProgress, TheLabelTrailsTheGaugeByOneUpdate)
{
    At(0, 200, 0);
    At(100, 200, 30); // shown: 15 %
    EXPECT_EQ(window_.Shows, 1);
    EXPECT_EQ(window_.Percent, "0 %");
    EXPECT_EQ(window_.Gauge, 150);
    At(110, 200, 101);
    EXPECT_EQ(window_.Percent, "15 %");
    EXPECT_EQ(window_.Gauge, 505);
    EXPECT_EQ(window_.Pumps, 2);
    EXPECT_EQ(window_.Caption, "Press ESC to cancel");
}

struct TEstimateCase
{
    int32_t Done; // of 1000, 2100 ms after the window showed
    const char* Caption;
};

TEST_F(WaitProgress, TheFirstEstimateIsWrittenInSecondsOrMinutes)
{
    const std::vector<TEstimateCase> cases = {
        {90, "Press ESC to cancel   [ 21 seconds ]"},
        {20, "Press ESC to cancel   [ 1 minutes, 42\" ]"},
        // 997 s: beyond ten minutes cut to tens of seconds.
        {2, "Press ESC to cancel   [ 16 minutes, 30\" ]"},
    };
    for (const TEstimateCase& c : cases) {
        base_ += 100000;
        window_.Visible = false;
        At(0, 1000, 0);
        At(100, 1000, 1); // shown; its timing starts now
        At(2200, 1000, c.Done);
        EXPECT_EQ(window_.Caption, c.Caption);
    }
}

TEST_F(WaitProgress, LaterEstimatesComeEveryHalfSecondAndAreSmoothed)
{
    At(0, 1000, 0);
    At(100, 1000, 1);
    At(2200, 1000, 20); // 102 s
    At(2400, 1000, 22);
    EXPECT_EQ(window_.Caption, "Press ESC to cancel   [ 1 minutes, 42\" ]");
    // 2600 ms at 2.5 %: 100 s, smoothed (100 + 3 x 102) div 4 = 101.
    At(2700, 1000, 25);
    EXPECT_EQ(window_.Caption, "Press ESC to cancel   [ 1 minutes, 41\" ]");
}

TEST_F(WaitProgress, OnlyAFinishedPartOfARunThatCountsItsPartsCloses)
{
    At(0, 100, 0);
    At(500, 100, 10);
    ASSERT_TRUE(window_.Visible);
    EXPECT_TRUE(At(510, 100, 100, -1, -1));
    EXPECT_TRUE(window_.Visible);
    EXPECT_TRUE(At(520, 100, 100, 0, 0));
    EXPECT_FALSE(window_.Visible);

    // Three planes: the end of the first is not the end of the run.
    At(1000, 100, 0, 0, 3);
    At(1500, 100, 50, 0, 3);
    ASSERT_TRUE(window_.Visible);
    EXPECT_EQ(window_.Gauge, 1000 * 50 / 300);
    At(1600, 100, 100, 0, 3);
    EXPECT_TRUE(window_.Visible);
    At(1700, 100, 100, 2, 3);
    EXPECT_FALSE(window_.Visible);
}

TEST_F(WaitProgress, ACancelHoldsUntilTheGuiThreadStartsTheNextOperation)
{
    At(0, 100, 0);
    At(500, 100, 10);
    progress_.Cancel();
    bool workerAnswer = true;
    std::thread worker([&] {
        // A worker that starts its next part must not wipe the cancel.
        workerAnswer = progress_.Progress(100, 0, 1, 3);
    });
    worker.join();
    EXPECT_FALSE(workerAnswer);
    EXPECT_TRUE(progress_.Cancelled());
    EXPECT_FALSE(At(600, 100, 20));
    EXPECT_FALSE(At(700, 100, 100));
    // The next operation starts afresh.
    EXPECT_TRUE(At(800, 100, 0));
    EXPECT_FALSE(progress_.Cancelled());
}

TEST_F(WaitProgress, WorkersOnlyReadTheCancelState)
{
    At(0, 100, 0);
    std::vector<std::thread> workers;
    std::atomic<int> stops{0};
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                if (!progress_.Progress(100, i % 100, 0, 0)) {
                    ++stops;
                    return;
                }
        });
    progress_.Cancel();
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(window_.Shows, 0);
    EXPECT_EQ(window_.Pumps, 0);
    EXPECT_TRUE(progress_.Cancelled());
}

} // namespace
