/*
 * Tests the operations behind the macro definer without its form: listing operations, dropping,
 * editing, moving, deleting and pasting lines, importing a history, and naming and restoring
 * slots. They work on the global macro slots, which the fixture creates afresh for each test and
 * frees afterwards. Questions go to scripted prompts, so a test queues its answers before the call
 * that asks. MacrosChanged is global too, and tests clear it before checking whether a call sets
 * it. Lines are told apart by their angle, parameter 1 of each step.
 */
#include "dialogs/MacroDefiner.h"
#include "base/history/HistoryCodes.h"
#include "base/history/THistoryList.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "core/support/ScriptedAskPrompts.h"
#include "dialogs/MacroSlots.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ov::test::macro_definer_test {

// The rotation asks one angle.
constexpr int32_t kAngleCode = 81;

class MacroDefinerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The configuration folder is redirected after the options are reset and before the slots
        // are created, so the slots come up with the temporary folder in place.
        ResetGlobalOptions();
        GlobalOptions.ConfigFolderCache = temp.Path() + "/";
        CreateMacroSlots();
        MacrosChanged = false;
    }
    void TearDown() override { FreeMacroSlots(); }

    // The pointer is not checked, so this may be used only between CreateMacroSlots and
    // FreeMacroSlots.
    static TMacroSlot& Slot(int32_t n) { return *MacroSlots(n); }
    // Appends lines with the angles 0 to count - 1 and keeps those already there: filling with 3
    // and then 2 gives 0, 1, 2, 0, 1.
    static void Fill(TMacroSlot& slot, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            auto step = std::make_unique<TIPFilter>(kAngleCode);
            step->Clear();
            step->SetParam(1, i);
            slot.Add(std::move(step));
        }
    }
    static std::vector<double> Angles(const TMacroSlot& slot)
    {
        std::vector<double> angles;
        for (size_t i = 0; i < slot.Count(); ++i)
            angles.push_back(slot.Step(i).GetParam(1));
        return angles;
    }

    platform::test::TTempFolder temp;
    // With no answer queued a question counts as cancelled. OneSetups records each question, which
    // lets a test prove that none was asked.
    TScriptedAskPrompts prompts;
};

TEST_F(MacroDefinerTest, OperationListFiltersAnyCase)
{
    const std::vector<int32_t> all = MacroOperationCodes("");
    EXPECT_EQ(all.size(), 107u);
    EXPECT_EQ(std::count(all.begin(), all.end(), kFilterKindOther), 0);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](int32_t a, int32_t b) {
        return MacroOperationName(a) < MacroOperationName(b);
    }));
    const std::string name = MacroOperationName(kAngleCode);
    // The filter ignores the surrounding spaces, and the letters come from inside the name, so a
    // match need not be at its start.
    const std::vector<int32_t> some = MacroOperationCodes("  " + name.substr(1, 3) + " ");
    EXPECT_FALSE(some.empty());
    EXPECT_NE(std::find(some.begin(), some.end(), kAngleCode), some.end());
    std::string upper = name.substr(1, 3);
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    EXPECT_EQ(MacroOperationCodes(upper), some);
    // This search does respect case, so it holds only while each match has the letters in the same
    // case as the rotation's name.
    for (int32_t code : some)
        EXPECT_NE(MacroOperationName(code).find(name.substr(1, 3)), std::string::npos) << code;
}

TEST_F(MacroDefinerTest, DropsAskAndStopAt99Lines)
{
    prompts.Answers.push_back(TScriptedAskPrompts::Ok({12.5}));
    EXPECT_TRUE(DropMacroOperation(Slot(1), kAngleCode, nullptr));
    ASSERT_EQ(Slot(1).Count(), 1u);
    EXPECT_EQ(Slot(1).Step(0).GetParam(1), 12.5);
    EXPECT_TRUE(MacrosChanged);
    // Cancelled questions: kept all the same.
    EXPECT_TRUE(DropMacroOperation(Slot(1), kAngleCode, nullptr));
    EXPECT_EQ(Slot(1).Count(), 2u);
    EXPECT_TRUE(Slot(1).Step(1).Cancelled);
    EXPECT_EQ(prompts.OneSetups.size(), 2u);

    Fill(Slot(2), 99);
    // A full slot refuses the drop before asking: the count of questions stays at 2.
    EXPECT_FALSE(DropMacroOperation(Slot(2), kAngleCode, nullptr));
    EXPECT_EQ(Slot(2).Count(), 99u);
    EXPECT_EQ(prompts.OneSetups.size(), 2u);
    // Moving lines within a full slot still works.
    EXPECT_EQ(MoveMacroLine(Slot(2), 0, 5), 5);
    EXPECT_EQ(Slot(2).Step(5).GetParam(1), 0);
    EXPECT_EQ(Slot(2).Step(0).GetParam(1), 1);
    EXPECT_EQ(MoveMacroLine(Slot(2), 3, -1), 98);
    EXPECT_EQ(Slot(2).Step(98).GetParam(1), 4);
    EXPECT_EQ(Slot(2).Count(), 99u);
}

// Unlike a drop, which keeps its line when cancelled, a cancelled edit returns false and leaves
// both the value and MacrosChanged alone.
TEST_F(MacroDefinerTest, EditKeepsTheLineWhenCancelled)
{
    Fill(Slot(1), 2);
    Slot(1).Step(1).SetParam(1, 30);
    MacrosChanged = false;
    EXPECT_FALSE(EditMacroLine(Slot(1), 1, nullptr)); // no answer: cancelled
    EXPECT_EQ(Slot(1).Step(1).GetParam(1), 30);
    EXPECT_FALSE(MacrosChanged);
    prompts.Answers.push_back(TScriptedAskPrompts::Ok({45}));
    EXPECT_TRUE(EditMacroLine(Slot(1), 1, nullptr));
    EXPECT_EQ(Slot(1).Step(1).GetParam(1), 45);
    // The question started from the stored value.
    EXPECT_EQ(prompts.OneSetups.back().Start, 30);
    EXPECT_TRUE(MacrosChanged);
}

TEST_F(MacroDefinerTest, DeleteCopyAndPaste)
{
    Fill(Slot(1), 6);
    // The indices mean the lines before the deletion and may come unsorted. Removing them one by
    // one in the given order would shift the later ones and leave 0, 2, 4 instead.
    DeleteMacroLines(Slot(1), {1, 4, 2});
    EXPECT_EQ(Angles(Slot(1)), (std::vector<double>{0, 3, 5}));

    TMacroClipboard clipboard;
    // The slot holds three lines: a second argument of 4 throws, while 3 goes through.
    EXPECT_THROW(CopyMacroLines(Slot(1), 4, {0}, clipboard), EOrvetica);
    CopyMacroLines(Slot(1), 3, {0, 2}, clipboard);
    ASSERT_EQ(clipboard.size(), 2u);
    // Before the selected line, in order; the last pasted is returned.
    EXPECT_EQ(PasteMacroLines(Slot(1), 1, clipboard), 2);
    EXPECT_EQ(Angles(Slot(1)), (std::vector<double>{0, 0, 5, 3, 5}));
    // Target -1 appends. The clipboard is not used up by the first paste, so its two lines land at
    // indices 5 and 6.
    EXPECT_EQ(PasteMacroLines(Slot(1), -1, clipboard), 6);
    EXPECT_EQ(Slot(1).Count(), 7u);

    // Pasting 150 lines stops at 99.
    TMacroClipboard many;
    for (int32_t i = 0; i < 150; ++i)
        many.push_back(std::make_unique<TIPFilter>(kAngleCode));
    EXPECT_EQ(PasteMacroLines(Slot(2), -1, many), 98);
    EXPECT_EQ(Slot(2).Count(), 99u);
}

TEST_F(MacroDefinerTest, HistoryCaptionsAndImport)
{
    THistoryList history;
    for (int32_t i = 0; i < 9; ++i)
        history.AddFilter(kAngleCode, false);
    EXPECT_EQ(MacroHistoryCaption(history), "Processing history (9)");
    for (int32_t i = 0; i < 3; ++i)
        history.AddEvent(3, false, "e");
    // Once there are entries other than filters, the caption shows filters over all entries: 9 of
    // 9 + 3 = 12.
    EXPECT_EQ(MacroHistoryCaption(history), "Processing history (9/12)");
    Fill(Slot(3), 4);
    MacroFromHistory(Slot(3), history);
    // The import replaces the four lines and leaves out the three events; appending would give 13.
    EXPECT_EQ(Slot(3).Count(), 9u);
    EXPECT_EQ(Slot(3).Step(0).Code, kAngleCode);

    // A history longer than a slot fills it to 99.
    THistoryList longer;
    for (int32_t i = 0; i < 120; ++i)
        longer.AddFilter(kAngleCode, false);
    MacroFromHistory(Slot(4), longer);
    EXPECT_EQ(Slot(4).Count(), 99u);
}

TEST_F(MacroDefinerTest, NamesAndCancelRestore)
{
    // A slot with lines refuses an empty name and its own default, "Macro 3", but accepts another
    // slot's default. An empty slot accepts both.
    const struct
    {
        bool empty;
        const char* name;
        bool ok;
    } cases[] = {{false, "Macro 3", false}, {false, "", false},       {false, "Flats", true},
                 {true, "Macro 3", true},   {false, "Macro 4", true}, {true, "", true}};
    for (const auto& c : cases)
        EXPECT_EQ(MacroNameAcceptable(c.empty, c.name, 3), c.ok) << c.name;
    // Only the folder and the last extension are cut, so inner dots survive.
    EXPECT_EQ(MacroNameFromFile("/data/macros/dark.flat.mac"), "dark.flat");
    EXPECT_EQ(MacroNameFromFile("plain"), "plain");

    // Cancel without a macro file: the slots as they were at show.
    Fill(Slot(1), 3);
    MacrosChanged = false;
    // The snapshot takes the slots when it is constructed, so it must come before the changes it
    // is to undo.
    const TMacroSnapshot snapshot;
    Fill(Slot(1), 2);
    Slot(5).Clear();
    Fill(Slot(6), 1);
    MacrosChanged = true;
    snapshot.Restore();
    EXPECT_EQ(Angles(Slot(1)), (std::vector<double>{0, 1, 2}));
    EXPECT_TRUE(Slot(6).Empty());
    EXPECT_FALSE(MacrosChanged);
}

} // namespace ov::test::macro_definer_test
