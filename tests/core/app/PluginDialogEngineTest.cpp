/*
 * Drives the plug-in dialog engine through preview, compare, OK and close against a fake plug-in
 * whose processing adds 5 to the undo image. The fixture is itself the window the engine reports
 * to, so it records the state of the compare button. Run fills the pending globals as a plug-in
 * run leaves them, and TakeOver moves them into the engine; the tests then look at pixels, undo
 * levels, history and call counts. Counters and pending values are globals, so SetUp has to reset
 * them before each test.
 */
#include "app/plugins/PluginDialogEngine.h"
#include "app/plugins/PluginPending.h"
#include "app/plugins/PluginWindows.h"
#include "base/history/HistoryCodes.h"
#include "base/history/THistoryList.h"
#include "core/app/CommandTestSupport.h"

#include <gtest/gtest.h>

namespace ov::test {

namespace plugin_dialog_engine_test {

// A plug-in's processing: the undo image plus 5 into the image, as a
// plug-in that previews must do it.
int32_t gProcessCalls = 0;
int32_t gEvents = 0;

// The call is counted before the handles are checked, so a wrong pair of handles shows as a raised
// count with unchanged pixels. Reading from the undo image instead of the current one makes the
// result repeatable: 10 becomes 15 on the first run and again 15 on the second, not 20.
int64_t AddFive(int64_t window, int64_t handle)
{
    ++gProcessCalls;
    IMainChild* child = PluginWindowOf(window);
    if (child == nullptr || handle != PluginWindowHandle(child)) return 0;
    TAstroDocument& document = *child->GetDocument();
    const TAImage& source = *document.GetUndoImage();
    for (int32_t y = 0; y < document.Height(); ++y)
        for (int32_t x = 0; x < document.Width(); ++x)
            document.Image->SetPixelAll(x, y, source.GetPixelGray(x, y) + 5.0f);
    return 0;
}

// Adds the row instead of 1, so the sum also tells which row was sent: one event for row 3 gives
// 3.
int64_t CountEvent(int32_t row)
{
    gEvents += row;
    return 0;
}

class PluginDialogEngineTest : public CommandTest, public IPluginDialogWindow
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        gProcessCalls = 0;
        gEvents = 0;
        ClearPendingPlugin();
    }

    // As the run of a dialog plug-in leaves it: a document of 10s with its
    // undo level, pending with the processing.
    TAstroDocument* Run(int32_t flags = PI_DIALOG_PREVIEW, bool hasList = false)
    {
        TAstroDocument* document = Open(4, 3, 10.0f);
        // AddFive reads the undo image, so this level has to exist before the first preview. It is
        // also the level that Close drops after a cancel and that stays after Ok.
        document->PrepareUndo();
        PendingPluginDocument = document;
        PendingPluginProcess = &AddFive;
        PendingPluginEvent = &CountEvent;
        engine.TakeOver(flags, hasList);
        return document;
    }

    void ShowCompareButton(bool visible) override { compareShown = visible; }

    TPluginDialogEngine engine{*this};
    // Initialised after the engine, which stands above it, so only calls made once the fixture is
    // built are seen here.
    bool compareShown = false;
};

TEST_F(PluginDialogEngineTest, CancelAfterTwoPreviewsLeavesTheImageAsItWas)
{
    TAstroDocument* document = Run();
    engine.Preview();
    EXPECT_EQ(document->Image->GetPixelGray(1, 1), 15.0f);
    EXPECT_TRUE(compareShown);
    engine.Preview();
    EXPECT_EQ(document->Image->GetPixelGray(1, 1), 15.0f);
    // Closing without Ok is the cancel: the pixel goes back from 15 to 10, the undo level is
    // dropped and no history entry is written.
    engine.Close();
    EXPECT_EQ(gProcessCalls, 2);
    EXPECT_EQ(document->Image->GetPixelGray(1, 1), 10.0f);
    EXPECT_EQ(document->UndoLevelCount(), 0);
    EXPECT_EQ(document->History().Count(), 0);
}

TEST_F(PluginDialogEngineTest, CloseWithoutPreviewOnlyDropsTheLevel)
{
    TAstroDocument* document = Run();
    engine.Close();
    EXPECT_EQ(gProcessCalls, 0);
    EXPECT_EQ(document->UndoLevelCount(), 0);
    EXPECT_EQ(document->Image->GetPixelGray(0, 0), 10.0f);
}

TEST_F(PluginDialogEngineTest, OkWithoutPreviewRunsOneAndKeepsTheResult)
{
    TAstroDocument* document = Run();
    // Cleared first, so that the modified flag found below can only come from Ok or Close.
    document->SetModified(false);
    EXPECT_FALSE(engine.Ok("Fake plug-in"));
    // Close after Ok must not take the result back: the pixel stays 15 and the undo level stays.
    engine.Close();
    EXPECT_EQ(gProcessCalls, 1);
    EXPECT_EQ(document->Image->GetPixelGray(2, 2), 15.0f);
    EXPECT_EQ(document->UndoLevelCount(), 1);
    EXPECT_TRUE(document->IsModified());
    ASSERT_EQ(document->History().Count(), 1);
    const THistoryItem& entry = *document->History().GetItem(0);
    EXPECT_EQ(entry.Kind, kHistoryKindPlugin);
    EXPECT_EQ(entry.Text, "Fake plug-in");
    EXPECT_FALSE(entry.Masked);
}

TEST_F(PluginDialogEngineTest, OkAfterAPreviewRunsNoOther)
{
    Run();
    engine.Preview();
    engine.Ok("Fake plug-in");
    EXPECT_EQ(gProcessCalls, 1);
}

TEST_F(PluginDialogEngineTest, CompareAlternatesBetweenUndoImageAndResult)
{
    Run();
    engine.Preview();
    engine.Compare();
    EXPECT_TRUE(engine.Comparing);
    engine.Compare();
    EXPECT_FALSE(engine.Comparing);
    // Leaves the comparison switched on, so that the preview after it has a state to reset.
    engine.Compare();
    engine.Preview();
    EXPECT_FALSE(engine.Comparing);
}

TEST_F(PluginDialogEngineTest, FlagsAndHandOverDecideTheButtonsAndTheTimer)
{
    struct Case
    {
        bool Document;
        int32_t Flags;
        bool HasList;
        bool Preview, Realtime, Timer;
    };
    // The timer follows HasList in each row, whatever the flags. Realtime alone also enables the
    // preview. The last two rows share flags 3, but without a document both preview and realtime
    // are off.
    const Case cases[] = {
        {true, 0, true, false, false, true},
        {true, PI_DIALOG_PREVIEW, false, true, false, false},
        {true, PI_DIALOG_REALTIME, true, true, true, true},
        {true, 3, false, true, true, false},
        {false, 3, true, false, false, true},
    };
    for (const Case& c : cases) {
        // For the last row the pending document stays null, because the hand-over of the row
        // before has cleared it.
        if (c.Document) PendingPluginDocument = Open();
        PendingPluginProcess = &AddFive;
        PendingPluginEvent = &CountEvent;
        engine.TakeOver(c.Flags, c.HasList);
        EXPECT_EQ(engine.PreviewEnabled(), c.Preview) << c.Flags;
        EXPECT_EQ(engine.RealtimeShown(), c.Realtime) << c.Flags;
        EXPECT_EQ(engine.TimerWanted(), c.Timer) << c.Flags;
        EXPECT_TRUE(engine.PreviewPending);
        EXPECT_EQ(PendingPluginDocument, nullptr);
        EXPECT_EQ(PendingPluginProcess, nullptr);
        EXPECT_EQ(PendingPluginEvent, nullptr);
    }
    // The last hand-over had no document, yet its event function is kept and called.
    engine.SendEvent(3);
    EXPECT_EQ(gEvents, 3);
}

TEST_F(PluginDialogEngineTest, PlainParameterDialogEndsWithOk)
{
    // SetUp has cleared the pending values, so the engine takes over neither a document nor
    // functions; preview and events then have nothing to call.
    engine.TakeOver(PI_DIALOG_PREVIEW, false);
    EXPECT_FALSE(engine.PreviewEnabled());
    engine.Preview();
    EXPECT_TRUE(engine.Ok("Plain"));
    engine.Close();
    EXPECT_EQ(gProcessCalls, 0);
    engine.SendEvent(1);
    EXPECT_EQ(gEvents, 0);
}

TEST_F(PluginDialogEngineTest, AClosedDocumentIsLeftAlone)
{
    TAstroDocument* document = Run();
    engine.Preview();
    // From here on only the engine is asked, not the local pointer. The engine must have let go of
    // the document, so the later calls leave the process count at 1.
    document->View->Close();
    EXPECT_EQ(engine.Document(), nullptr);
    engine.Preview();
    engine.Compare();
    engine.Close();
    EXPECT_EQ(gProcessCalls, 1);
}

} // namespace plugin_dialog_engine_test

} // namespace ov::test
