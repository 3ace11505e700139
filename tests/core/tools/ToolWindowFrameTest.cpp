/*
 * Checks the rules tool windows share: size steps, which document a window takes, scrolling, and
 * the commands that open windows. The rules are plain functions fed from tables of cases. The
 * command tests install makers that create fake windows, run TOVMasterTool and compare the shared
 * call log, where the order of entries matters. The log is cleared before a step whenever earlier
 * entries would disturb the comparison.
 */
#include "tools/ToolWindowFrame.h"
#include "app/commands/TOVMasterTool.h"
#include "core/app/CommandTestSupport.h"
#include "tools/ToolWindowMaker.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ov::test::tool_window_frame {

TEST(ToolWindowFrame, LargeSizeStepTogglesOrGoesBackToTheDesignSize)
{
    const TToolWindowSizes sizes{0, 0, 300, 160};
    const struct
    {
        bool large;
        int32_t w, h;
        TLargeSizeStep expected;
    } cases[] = {
        {false, 200, 100, {true, 340, 400}},  // grows to W0 x H0
        {false, 500, 100, {true, 500, 400}},  // keeps the larger width
        {false, 340, 400, {false, 300, 160}}, // already that large: design size
        {false, 900, 900, {false, 300, 160}}, {true, 340, 400, {false, 300, 160}}, // large: back
    };
    for (const auto& c : cases) {
        // Growing takes the larger value in each direction separately, so 500 x 100 becomes 500 x
        // 400. If neither side would change, or the window is already marked large, the step
        // returns to the design size, the last two values of sizes.
        const TLargeSizeStep r = LargeSizeStep(c.large, c.w, c.h, 340, 400, sizes);
        EXPECT_EQ(r.Large, c.expected.Large) << c.w << "x" << c.h;
        EXPECT_EQ(r.Width, c.expected.Width) << c.w << "x" << c.h;
        EXPECT_EQ(r.Height, c.expected.Height) << c.w << "x" << c.h;
    }
    // The per-class large sizes in caption heights.
    EXPECT_EQ(kHistoryWindowValues.LargeWidth(20), 380);
    EXPECT_EQ(kHistoryWindowValues.LargeHeight(20), 442);
    EXPECT_EQ(kStatisticsWindowValues.LargeWidth(20), 340);
    EXPECT_EQ(kStatisticsWindowValues.LargeHeight(20), 251);
    EXPECT_EQ(kHeaderWindowValues.LargeWidth(20), 548);
}

TEST(ToolWindowFrame, WhichDocumentAWindowTakes)
{
    // Only the documents' identities count.
    const auto a = TAstroDocument::CreateBlank(2, 2, false, true);
    const auto b = TAstroDocument::CreateBlank(2, 2, false, true);
    TAstroDocument* docA = a.get();
    TAstroDocument* docB = b.get();
    const struct
    {
        bool pinned;
        TAstroDocument* shown;
        TAstroDocument* doc;
        bool force;
        bool takes;
    } cases[] = {
        {true, docA, docB, true, false},    // pinned to another document
        {true, nullptr, docB, false, true}, // pinned but empty
        {false, docA, docB, false, true},   // unpinned follows
        {false, docA, docA, false, false},  // own document without Force
        {true, docA, docA, true, true},     // own document with Force
        {false, docA, nullptr, false, true},
    };
    // A pinned window that shows a document refuses any other, even with force. Its own document
    // is taken again only with force. An unpinned window also takes null, which empties it.
    for (const auto& c : cases)
        EXPECT_EQ(ToolWindowTakesDocument(c.pinned, c.shown, c.doc, c.force), c.takes);

    // A document comes back only when the first argument is false and the third is a document
    // other than the shown one. Null means there is nothing to switch to.
    EXPECT_EQ(DocumentAfterPinToggle(false, docA, docB), docB);
    EXPECT_EQ(DocumentAfterPinToggle(false, docA, docA), nullptr);
    EXPECT_EQ(DocumentAfterPinToggle(false, docA, nullptr), nullptr);
    EXPECT_EQ(DocumentAfterPinToggle(true, docA, docB), nullptr);
}

TEST(ToolWindowFrame, ScrollingStopsAtTheOldestEntry)
{
    int32_t offset = 0;
    for (int32_t i = 0; i < 7; ++i)
        offset = ScrolledOffset(offset, 1, 5);
    // With five entries the offset stops at 4, the index of the last one, however many steps
    // follow.
    EXPECT_EQ(offset, 4);
    EXPECT_EQ(ScrolledOffset(0, -1, 5), 0);
    // Without entries the upper limit would be -1, so the result must be held at 0.
    EXPECT_EQ(ScrolledOffset(0, 1, 0), 0);
}

class ToolCommandsTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The maker is reached through a function returning a shared object, so what is installed
        // here outlasts a test unless it is reset. Each maker is a pair: one function creates a
        // window, the other shows it.
        ToolWindowMaker<IFormHistory>() = {
            [this]() -> IFormHistory* {
                // The number is taken before the new window is added, so the first is "History1".
                // The fixture's vector owns the window and the command gets a plain pointer, which
                // stays valid when the vector grows.
                made.push_back(std::make_unique<TFakeHistory>("History" + std::to_string(made.size() + 1),
                                                              nullptr, true));
                return made.back().get();
            },
            [](IFormHistory&) { Record("Maker", "Show"); }};
        ToolWindowMaker<IFormStats>() = {[this]() -> IFormStats* {
                                             stats.push_back(std::make_unique<TFakeStats>(
                                                 "Stats" + std::to_string(stats.size() + 1), nullptr, true));
                                             return stats.back().get();
                                         },
                                         [](IFormStats&) { Record("Maker", "Show"); }};
    }
    void TearDown() override
    {
        // The makers go first because their functions hold this fixture's address; the fake
        // windows are then destroyed before the base class cleans up.
        ToolWindowMaker<IFormHistory>() = {};
        ToolWindowMaker<IFormStats>() = {};
        made.clear();
        stats.clear();
        CommandTest::TearDown();
    }
    std::vector<std::unique_ptr<TFakeHistory>> made;
    std::vector<std::unique_ptr<TFakeStats>> stats;
};

TEST_F(ToolCommandsTest, ShowCommandsFindOrMakeTheDocumentsWindow)
{
    // No active document: nothing, a new statistics window included.
    TOVMasterTool::ShowHistory();
    TOVMasterTool::ShowStatistics();
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(stats.empty());
    EXPECT_TRUE(CallLog().empty());

    TAstroDocument* doc = Open();
    CallLog().clear();
    TOVMasterTool::ShowHistory();
    ASSERT_EQ(made.size(), 1u);
    // A new window receives its document before it is shown.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"History1.SetDocument", "Maker.Show"}));

    // Found, rolled up and pinned: shown, unrolled, its document's windows
    // come forward.
    made[0]->RolledUp = true;
    CallLog().clear();
    TOVMasterTool::ShowHistory();
    EXPECT_EQ(made.size(), 1u);
    // At least three entries are needed before indexing; the focus walk may add more, so the exact
    // count is left open.
    ASSERT_GE(CallLog().size(), 3u);
    EXPECT_EQ(CallLog()[0], "Maker.Show");
    EXPECT_EQ(CallLog()[1], "History1.RestoreForDocument");
    EXPECT_EQ(CallLog()[2], "History1.RestoreForDocument"); // FocusToolWindow
    EXPECT_FALSE(made[0]->RolledUp);

    // An unpinned window of the document is shown without the focus walk.
    made[0]->Pinned = false;
    CallLog().clear();
    TOVMasterTool::ShowHistory();
    // One restore instead of two: the second above came from the focus walk.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Maker.Show", "History1.RestoreForDocument"}));

    // Another active document gets its own window.
    Open();
    TOVMasterTool::ShowHistory();
    EXPECT_EQ(made.size(), 2u);
    EXPECT_NE(made[1]->Shown, doc);

    // Statistics: always new.
    TOVMasterTool::ShowStatistics();
    // Two calls for the same active document give two windows, unlike history, which reuses its
    // own.
    TOVMasterTool::ShowStatistics();
    EXPECT_EQ(stats.size(), 2u);

    // A kind whose window is not installed does nothing.
    TOVMasterTool::ShowZoom();
    TOVMasterTool::ShowHeader();
}

TEST_F(ToolCommandsTest, MovingTheMainWindowMovesEveryToolWindow)
{
    TFakeHistory history("History");
    TFakeStats statistics("Stats");
    TFakeZoom zoom("Zoom");
    TFakeStars stars("Stars");
    // No window is passed in, yet all four fakes are reached. The log runs by kind, not by
    // creation: Zoom comes before Stats although it was made later.
    NotifyToolWindowsMoved();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"History.FollowMainForm", "Zoom.FollowMainForm",
                                                   "Stats.FollowMainForm", "Stars.FollowMainWindow"}));
}

} // namespace ov::test::tool_window_frame
