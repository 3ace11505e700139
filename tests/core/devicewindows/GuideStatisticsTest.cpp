/*
 * Checks the helpers of the guide statistics window: scrolling the graph by dragging, stepping a
 * dead band, and writing the guide history as text. The log tests fill a TGuideHistory through
 * InitGuideHistory and AddGuideHistory, save it to a temporary folder and compare the bytes. The
 * file and the clipboard must carry the same text.
 */
#include "devicewindows/GuideStatistics.h"

#include "core/platform/TempFolder.h"
#include "devices/GuideHistory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace ov::test::guide_statistics {

std::string ReadWhole(const std::string& path)
{
    // Binary mode keeps the "\r\n" line ends as written, which the comparisons of whole texts
    // depend on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GuideStatisticsScroll, DragInGraphStepsWithinLimits)
{
    struct TCase
    {
        int32_t PressX, NowX, Zoom, Offset, Expected;
    };
    // The new offset is Offset + (PressX - NowX) / Zoom, cut towards zero and limited to -1 up to
    // 10000. For example 0 + (100 - 71) / 3 gives 9, and 5 + (100 - 130) / 1 = -25 becomes -1.
    const TCase cases[] = {
        {100, 100, 3, 7, 7},       // no movement keeps the offset
        {100, 70, 3, 0, 10},       // dragging left scrolls back
        {100, 71, 3, 0, 9},        // partial steps are dropped
        {100, 130, 1, 5, -1},      // right of the live end stops at -1
        {100, 99, 2, 0, 0},        // less than one step towards the past
        {100, 101, 2, 0, 0},       // and towards the live end (truncated)
        {5000, 0, 1, 9000, 10000}, // never further back than the history
        {100, 40, 0, 0, 60},       // a zoom of 0 counts as 1
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DraggedGraphOffset(c.PressX, c.NowX, c.Zoom, c.Offset), c.Expected)
            << c.PressX << " " << c.NowX << " " << c.Zoom << " " << c.Offset;
}

TEST(GuideStatisticsDeadBand, StepsOfOneHundredthWithinLimits)
{
    EXPECT_NEAR(StepDeadBand(0.3, 1), 0.31, 1e-12);
    EXPECT_NEAR(StepDeadBand(0.3, -1), 0.29, 1e-12);
    EXPECT_DOUBLE_EQ(StepDeadBand(0.05, -1), 0.05);
    EXPECT_DOUBLE_EQ(StepDeadBand(3.0, 1), 3.0);
    // 0.055 - 0.01 = 0.045 falls below the lower limit, so the step ends on 0.05.
    EXPECT_NEAR(StepDeadBand(0.055, -1), 0.05, 1e-12);
    // A value stored outside the range comes back inside it.
    EXPECT_DOUBLE_EQ(StepDeadBand(7.0, -1), 3.0);
}

class GuideStatisticsLog : public ::testing::Test
{
protected:
    void SetUp() override { vcl::SetUiServices(&Ui); }
    void TearDown() override { vcl::SetUiServices(nullptr); }

    vcl::TRecordingUiServices Ui;
    platform::test::TTempFolder Folder;
    std::unique_ptr<TGuideHistory> History = std::make_unique<TGuideHistory>();
};

TEST_F(GuideStatisticsLog, EmptyHistoryWritesTheHeaderAndTwoEmptyLines)
{
    InitGuideHistory(*History, 0);
    const std::string path = Folder / "GuideLog.txt";
    ASSERT_TRUE(SaveGuideLog(*History, path));
    EXPECT_EQ(ReadWhole(path), "RA, DEC, TIME.  [pixels, pixels, seconds]\r\n\r\n\r\n");
    EXPECT_TRUE(Ui.Boxes.empty());
}

TEST_F(GuideStatisticsLog, FullHistoryWritesTheNewest10000)
{
    // The start time of 1000 equals the time of the first frame, so frame i is logged at i
    // seconds.
    InitGuideHistory(*History, 1000);
    // 10,001 frames, one a second: the first one goes.
    for (int32_t i = 0; i <= TGuideHistory::MaxSamples; ++i)
        AddGuideHistory(*History, i * 0.001, -0.5, 1000 + i * 1000);
    const std::string path = Folder / "GuideLog.txt";
    ASSERT_TRUE(SaveGuideLog(*History, path));
    const std::string text = ReadWhole(path);
    std::istringstream lines(text);
    std::string line;
    int32_t count = 0;
    std::string first, last;
    while (std::getline(lines, line)) {
        // getline removes only the "\n"; the "\r" would otherwise stay at the end and spoil both
        // comparisons.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Three lines come before the samples, the header and two empty ones, so index 3 is the
        // oldest sample kept.
        if (count == 3) first = line;
        last = line;
        ++count;
    }
    EXPECT_EQ(count, 3 + TGuideHistory::MaxSamples);
    // Frame 0 was pushed out, so the log begins with frame 1: 0.001 pixels print as 0.00, at 1.00
    // s.
    EXPECT_EQ(first, " 0.00 -0.50    1.00");
    // Frame 10000 has 10000 x 0.001 = 10.00 pixels. The time needs more than its five places, and
    // the line grows instead of losing digits.
    EXPECT_EQ(last, "10.00 -0.50   10000.00");
}

TEST_F(GuideStatisticsLog, TheClipboardTakesTheSameTextAsTheFile)
{
    InitGuideHistory(*History, 0);
    AddGuideHistory(*History, 0.123, -1.5, 2500);
    // -12.345 takes six places instead of five and pushes the rest of its line to the right; 0.006
    // rounds up to 0.01.
    AddGuideHistory(*History, -12.345, 0.006, 4000);
    const std::string path = Folder / "GuideLog.txt";
    ASSERT_TRUE(SaveGuideLog(*History, path));
    const std::string text = GuideLogClipboardText(*History);
    EXPECT_EQ(text, ReadWhole(path));
    EXPECT_EQ(text, "RA, DEC, TIME.  [pixels, pixels, seconds]\r\n\r\n\r\n"
                    " 0.12 -1.50    2.50\r\n"
                    "-12.35  0.01    4.00\r\n");
}

TEST_F(GuideStatisticsLog, UnwritableFileShowsTheWriteErrorBox)
{
    InitGuideHistory(*History, 0);
    AddGuideHistory(*History, 1.0, 2.0, 500);
    // The folder "missing" does not exist and saving does not create it, so the file cannot be
    // opened.
    EXPECT_FALSE(SaveGuideLog(*History, Folder / "missing/GuideLog.txt"));
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "ERROR");
    EXPECT_EQ(Ui.Boxes[0].Text, "Cannot write file to disk");
}

} // namespace ov::test::guide_statistics
