// Playing a macro slot on a document: undo levels, history entries, status
// texts, cancellation and the display touches after the last step.

#include "base/history/THistoryList.h"
#include "core/app/CommandTestSupport.h"
#include "core/support/ScriptedAskPrompts.h"
#include "dialogs/MacroSlots.h"

#include <gtest/gtest.h>

namespace ov::test {
namespace macro_play_test {

// Parameters are numbered from 1, in the order of the list. Clear comes first, so parameters that
// are not listed keep their cleared values.
std::unique_ptr<TIPFilter> Step(int32_t code, std::initializer_list<double> params, bool disabled = false)
{
    auto step = std::make_unique<TIPFilter>(code);
    step->Clear();
    int32_t n = 1;
    for (const double p : params)
        step->SetParam(n++, p);
    step->Disabled = disabled;
    return step;
}

class MacroPlayTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The slots are global. Creating them for each test and freeing them before the base class
        // is torn down keeps one test's steps out of the next.
        CreateMacroSlots();
    }
    void TearDown() override
    {
        FreeMacroSlots();
        CommandTest::TearDown();
    }
    static TMacroSlot& Slot(int32_t n) { return *MacroSlots(n); }
    static float Pixel(const TAstroDocument& document, int32_t x = 1, int32_t y = 1)
    {
        return document.Image->Main->GetPixel(x, y);
    }
};

TEST_F(MacroPlayTest, NothingToPlayIsRefused)
{
    TAstroDocument* document = Open(8, 6, 10.0f);
    // Slot 1 has a step, so the null document is what gets the first call refused. Slot 2 is left
    // empty for the last one.
    Slot(1).Add(Step(0, {5}));
    EXPECT_FALSE(PlayMacro(nullptr, 1));
    EXPECT_FALSE(PlayMacro(document, 0));
    EXPECT_FALSE(PlayMacro(document, 9));
    EXPECT_FALSE(PlayMacro(document, 2));
    EXPECT_EQ(Pixel(*document), 10.0f);
    EXPECT_EQ(document->UndoLevelCount(), 0);
    EXPECT_TRUE(mainForm.StatusTexts.empty());
}

TEST_F(MacroPlayTest, DisabledStepsShowNothingAndChangeNoPixel)
{
    TAstroDocument* document = Open(8, 6, 10.0f);
    // The levels get distinctive values because steps 34 and 48 would change them if they ran, as
    // the last test shows.
    document->Image->SetLevels(3.0f, 50.0f, 0);
    for (const int32_t code : {0, 34, 48})
        Slot(3).Add(Step(code, {5}, true));
    // A slot whose steps are all switched off still counts as played, unlike an empty slot.
    EXPECT_TRUE(PlayMacro(document, 3));
    EXPECT_EQ(Pixel(*document), 10.0f);
    EXPECT_EQ(document->UndoLevelCount(), 0);
    EXPECT_EQ(document->History().Count(), 0);
    EXPECT_TRUE(mainForm.StatusTexts.empty());
    // A switched-off edge or gradient step did not run: the levels stay.
    EXPECT_EQ(document->Image->Visu.Black, 3.0f);
    EXPECT_EQ(document->Image->Visu.White, 50.0f);
    EXPECT_EQ(Slot(3).Step(0).Disabled, true);
}

TEST_F(MacroPlayTest, EachStepGetsItsLevelAndEntryAndOneUndoGoesBackToTheStart)
{
    TAstroDocument* document = Open(8, 6, 10.0f);
    Slot(2).Add(Step(0, {100}));
    Slot(2).Add(Step(2, {2}));
    Slot(2).Add(Step(0, {1}));
    EXPECT_TRUE(PlayMacro(document, 2));
    // (10 + 100) * 2 + 1 = 221; another order of the steps would give another number.
    EXPECT_EQ(Pixel(*document), 221.0f);
    EXPECT_EQ(document->UndoLevelCount(), 3);
    ASSERT_EQ(document->History().Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const THistoryItem& item = *document->History().GetItem(i);
        EXPECT_TRUE(item.Replayed);
        EXPECT_EQ(item.FilterKind, i == 1 ? 2 : 0);
    }
    // Params of a history item counts from 0, while GetParam of a step counts from 1; both name
    // the same value here.
    EXPECT_EQ(document->History().GetItem(1)->Params[0], 2.0);
    ASSERT_EQ(mainForm.StatusTexts.size(), 3u);
    // rfind with position 0 is a test for the beginning, so the rest of the text is left open.
    EXPECT_EQ(mainForm.StatusTexts[0].rfind("1 / 3   Add constant ", 0), 0u) << mainForm.StatusTexts[0];
    EXPECT_EQ(mainForm.StatusTexts[1].rfind("2 / 3   Multiply constant ", 0), 0u) << mainForm.StatusTexts[1];
    EXPECT_TRUE(document->IsModified());
    // The stored steps are untouched, and one undo returns to the start.
    EXPECT_EQ(Slot(2).Step(1).GetParam(1), 2.0);
    // A single SwapUndo goes back over all three levels, and the three history entries go with
    // them.
    document->SwapUndo();
    EXPECT_EQ(Pixel(*document), 10.0f);
    EXPECT_EQ(document->History().Count(), 0);
}

TEST_F(MacroPlayTest, OneUndoGoesBackToTheStartWhateverTheUndoDepthAndTheStepsBefore)
{
    // Before the macro: two operations of the user, each with its undo level.
    // The cases: the steps within the undo depth, more steps than the depth
    // keeps, a first step that takes no level (display levels), and switched
    // off steps around the others.
    struct Case
    {
        const char* name;
        int32_t depth;
        std::vector<int32_t> codes;
        std::vector<bool> disabled;
        // The pixel value after the macro. Each case starts from 10 + 3 + 5 = 18; code 0 adds 1
        // and code 2 doubles. The first gives (18 + 1) * 2 + 1 = 39, a further doubling 78. Code
        // 26 changes no pixel, so (18 + 1) * 2 = 38 there, and with both additions switched off 18
        // * 2 * 2 = 72.
        float after;
    };
    const Case cases[] = {
        {"within the depth", 5, {0, 2, 0}, {false, false, false}, 39.0f},
        {"depth reached", 3, {0, 2, 0}, {false, false, false}, 39.0f},
        {"more steps than levels", 2, {0, 2, 0, 2}, {false, false, false, false}, 78.0f},
        {"display step first", 5, {26, 0, 2}, {false, false, false}, 38.0f},
        {"switched off steps", 3, {0, 2, 0, 2}, {true, false, true, false}, 72.0f},
    };
    int32_t slot = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalOptions.Misc.UndoLevels64 = c.depth;
        TAstroDocument* document = Open(8, 6, 10.0f);
        for (const float add : {3.0f, 5.0f}) {
            document->PrepareUndo();
            document->Image->AddConstant(add);
            // Gives each user operation a history entry, so that the undo can be seen to keep
            // these two and drop the macro's.
            document->History().AddFilter(0, false);
            document->ImageChanged();
        }
        document->Image->SetLevels(3.0f, 50.0f, 0);
        const int32_t levelsBefore = document->UndoLevelCount();
        // Code 26 gets the display levels -5 and 40. The other codes are given the 40 as well, but
        // the expected pixels depend on their first parameter alone.
        for (size_t i = 0; i < c.codes.size(); ++i)
            Slot(slot).Add(Step(c.codes[i],
                                {c.codes[i] == 26  ? -5.0
                                 : c.codes[i] == 2 ? 2.0
                                                   : 1.0,
                                 40.0},
                                c.disabled[i]));
        ASSERT_TRUE(PlayMacro(document, slot));
        EXPECT_EQ(Pixel(*document), c.after);
        // The macro may fill the undo list up to its depth but not beyond; a list that was already
        // longer may stay so.
        EXPECT_LE(document->UndoLevelCount(), std::max(c.depth, levelsBefore));
        document->SwapUndo();
        EXPECT_EQ(Pixel(*document), 18.0f);
        // The opposite corner of the 8 x 6 image, to show that the whole image is restored.
        EXPECT_EQ(Pixel(*document, 7, 5), 18.0f);
        EXPECT_EQ(document->History().Count(), 2);
        EXPECT_EQ(document->Image->Visu.Black, 3.0f);
        EXPECT_EQ(document->Image->Visu.White, 50.0f);
        // The levels of the user's own operations are still there behind it.
        if (c.depth == 5) {
            document->UndoToLevel(document->UndoLevelCount());
            EXPECT_EQ(Pixel(*document), 10.0f);
        }
        // A slot keeps its steps for the whole test, so each case needs a fresh one.
        ++slot;
    }
}

TEST_F(MacroPlayTest, OneUndoGoesBackToTheStartAfterAnUndoOfTheUser)
{
    // A redo image stands: the macro's first level takes its storage and no
    // level is set aside for it.
    GlobalOptions.Misc.UndoLevels64 = 2;
    TAstroDocument* document = Open(8, 6, 10.0f);
    for (const float add : {3.0f, 5.0f}) {
        document->PrepareUndo();
        document->Image->AddConstant(add);
        document->ImageChanged();
    }
    // Takes back the 5, which leaves 13 and a redo image. The macro then gives (13 + 1) * 2 = 28,
    // and its undo must stop at 13, not at 10 or 18.
    document->SwapUndo();
    ASSERT_EQ(Pixel(*document), 13.0f);
    Slot(1).Add(Step(0, {1}));
    Slot(1).Add(Step(2, {2}));
    ASSERT_TRUE(PlayMacro(document, 1));
    EXPECT_EQ(Pixel(*document), 28.0f);
    document->SwapUndo();
    EXPECT_EQ(Pixel(*document), 13.0f);
}

TEST_F(MacroPlayTest, ACancelledLaterStepReturnsToTheImageBeforeTheMacro)
{
    TScriptedAskPrompts prompts; // no answers: every prompt is cancelled
    TAstroDocument* document = Open(8, 6, 10.0f);
    Slot(4).Add(Step(0, {100}));
    Slot(4).Add(Step(2, {}));
    // Makes this step ask for its value when it is played. The first step has already changed the
    // image by then, so the cancellation has something to take back.
    Slot(4).Step(1).AskOnApply = -1;
    Slot(4).Add(Step(0, {1000}));
    EXPECT_TRUE(PlayMacro(document, 4));
    EXPECT_EQ(prompts.OneSetups.size(), 1u);
    EXPECT_EQ(Pixel(*document), 10.0f);
    EXPECT_EQ(document->UndoLevelCount(), 1);
    EXPECT_EQ(mainForm.StatusTexts.size(), 2u); // the third step never ran
    // Playing works without altering the stored step, so it will ask again next time.
    EXPECT_EQ(Slot(4).Step(1).AskOnApply, -1);
}

TEST_F(MacroPlayTest, OnlyDisplayStepsWithoutUndoLevelsStillFinish)
{
    TAstroDocument* document = Open(8, 6, 10.0f);
    // Cleared so that the last check shows that a display step alone marks the document as
    // modified, even without an undo level or a history entry.
    document->SetModified(false);
    Slot(5).Add(Step(26, {-5, 40}));
    EXPECT_TRUE(PlayMacro(document, 5));
    EXPECT_EQ(document->UndoLevelCount(), 0);
    EXPECT_EQ(document->History().Count(), 0);
    EXPECT_EQ(document->Image->Visu.Black, -5.0f);
    EXPECT_EQ(document->Image->Visu.White, 40.0f);
    EXPECT_TRUE(document->IsModified());
}

TEST_F(MacroPlayTest, DisplayTouchesAfterTheLastStepAndARefitForANewSize)
{
    TAstroDocument* document = Open(40, 30, 10.0f);
    document->Image->SetLevels(3.0f, 50.0f, 0);
    Slot(6).Add(Step(34, {1}));
    // The two -50 shrink both sides by half, from 40 x 30 to 20 x 15. The new size is what calls
    // for the zoom to be fitted again.
    Slot(6).Add(Step(73, {-50, -50, 1, 0, 0, 0}));
    EXPECT_TRUE(PlayMacro(document, 6));
    EXPECT_EQ(document->Width(), 20);
    EXPECT_EQ(document->Height(), 15);
    // The black level was 3 before, so the 0 was set by the run.
    EXPECT_EQ(document->Image->Visu.Black, 0.0f);
    EXPECT_NE(std::find_if(
                  CallLog().begin(), CallLog().end(),
                  [](const std::string& call) { return call.find("SetZoomAndResize") != std::string::npos; }),
              CallLog().end());

    Slot(7).Add(Step(48, {2.5, 1, 45, 0}));
    EXPECT_TRUE(PlayMacro(document, 7));
    // After step 48 the display range lies evenly around zero: black is the negative of white.
    EXPECT_EQ(document->Image->Visu.Black, -document->Image->Visu.White);
}

} // namespace macro_play_test
} // namespace ov::test
