/*
 * Checks the planning of key presses for an image window. PlanChildKey takes a key, the modifiers
 * and a state, and returns a plan: an ordered list of actions, the key as it is passed on, the
 * modifiers and the nudge distances. Nothing is carried out, so each check compares plain values
 * and no window is needed. The later tests change a single state step by step, which makes the
 * order of their lines matter. ScrollKeyStep, CentredSquareHalfSize and ChooseMaskClick are
 * checked alone at the end.
 */
#include "documents/view/ChildKeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace ov::test {
namespace {

using A = TChildKeyAction;
using vcl::ssAlt;
using vcl::ssCtrl;
using vcl::ssShift;
using vcl::TShiftState;

struct TKeyCase
{
    const char* Name;
    int32_t Key;
    TShiftState Shift;
    std::vector<A> Actions;
    // The key left in the plan: 0 when the key is consumed, another code when it is translated, as
    // Ctrl+= becomes VK_ADD.
    int32_t KeyAfter;
};

// With both bars visible the arrow rows of the table can expect scroll actions. The other fields
// keep their defaults, so there is no rectangle to nudge.
TChildKeyState PlainState()
{
    TChildKeyState s;
    s.VBarVisible = true;
    s.HBarVisible = true;
    return s;
}

TEST(ChildKeysTest, CasesTakeTheKeyInOrder)
{
    const TKeyCase cases[] = {
        {"Esc", vcl::VK_ESCAPE, {}, {A::StopRequest}, vcl::VK_ESCAPE},
        {"menu key", vcl::VK_APPS, {ssCtrl}, {A::ContextMenu}, vcl::VK_APPS},
        {"Ctrl+Shift+C", 'C', {ssCtrl, ssShift}, {A::CopyWindow}, 'C'},
        {"Ctrl+Shift+T needs Alt", 'T', {ssCtrl, ssShift}, {}, 'T'},
        {"Ctrl+Alt+Shift+T", 'T', {ssCtrl, ssShift, ssAlt}, {A::ToggleTaskbar}, 'T'},
        {"Ctrl+Shift+,", vcl::VK_OEM_COMMA, {ssCtrl, ssShift}, {A::ToggleDetectionMarks}, vcl::VK_OEM_COMMA},
        {"Alt+Down", vcl::VK_DOWN, {ssAlt}, {A::StarSelectionForward}, vcl::VK_DOWN},
        {"Shift+Home", vcl::VK_HOME, {ssShift}, {A::StarSelectionBack}, vcl::VK_HOME},
        {"Ctrl+Del", vcl::VK_DELETE, {ssCtrl}, {A::Close}, vcl::VK_DELETE},
        {"Ctrl+Shift+Del", vcl::VK_DELETE, {ssCtrl, ssShift}, {A::CloseUnasked}, vcl::VK_DELETE},
        {"Ctrl+= is pad add", vcl::VK_OEM_PLUS, {ssCtrl}, {}, vcl::VK_ADD},
        {"Ctrl+5 is pad 5", '5', {ssCtrl}, {A::CentredSquare}, vcl::VK_NUMPAD0 + 5},
        {"Ctrl+Enter", vcl::VK_RETURN, {ssCtrl}, {A::SimpleGrid}, vcl::VK_RETURN},
        {"Home goes on", vcl::VK_HOME, {}, {A::PrevTab}, vcl::VK_HOME},
        {"End goes on to the zoom windows", vcl::VK_END, {}, {A::NextTab, A::ZoomWindowsKey}, vcl::VK_END},
        {"pad 5 maximises", vcl::VK_NUMPAD0 + 5, {}, {A::ToggleMaximised}, vcl::VK_NUMPAD0 + 5},
        {"R is 1:1", 'R', {ssAlt}, {A::ZoomActual}, 'R'},
        {"Space", vcl::VK_SPACE, {}, {A::MaskClick}, vcl::VK_SPACE},
        {"Z shows a hidden thumbnail", 'Z', {}, {A::ShowThumbnail}, 'Z'},
        {"Shift+C", 'C', {ssShift}, {A::CopyPaintBox}, 'C'},
        {"Shift+S outside annotation mode", 'S', {ssShift}, {}, 'S'},
        {"pad 8 scrolls up with Shift", vcl::VK_NUMPAD0 + 8, {}, {A::ScrollUp, A::ZoomWindowsKey}, 0},
        {"Down scrolls", vcl::VK_DOWN, {}, {A::ScrollDown, A::ZoomWindowsKey}, 0},
        {"Page Up", vcl::VK_PRIOR, {ssShift}, {A::StepDisplayRange}, vcl::VK_PRIOR},
        {"= zooms in", vcl::VK_OEM_PLUS, {}, {A::ZoomIn}, vcl::VK_OEM_PLUS},
        {"pad subtract zooms out", vcl::VK_SUBTRACT, {}, {A::ZoomOut}, vcl::VK_SUBTRACT},
        {"B to the zoom windows", 'B', {}, {A::ZoomWindowsKey}, 'B'},
    };
    for (const TKeyCase& c : cases) {
        const TChildKeyPlan plan = PlanChildKey(c.Key, c.Shift, PlainState());
        // The lists are compared element by element, so End must plan NextTab before
        // ZoomWindowsKey.
        EXPECT_EQ(plan.Actions, c.Actions) << c.Name;
        EXPECT_EQ(plan.Key, c.KeyAfter) << c.Name;
    }
    // The table does not look at the plan's modifiers. Pad 8 is pressed without Shift here and
    // must come back with it, because ScrollKeyStep gives 0 when Shift is absent.
    EXPECT_TRUE(PlanChildKey(vcl::VK_NUMPAD0 + 8, {}, PlainState()).Shift.Contains(ssShift));
}

TEST(ChildKeysTest, ArrowsScrollOnlyWithTheirBarAndAreAlwaysConsumed)
{
    TChildKeyState none;
    // The loop relies on the four arrow codes being consecutive, from VK_LEFT (37) to VK_DOWN
    // (40).
    for (int32_t key = vcl::VK_LEFT; key <= vcl::VK_DOWN; ++key) {
        const TChildKeyPlan plan = PlanChildKey(key, {}, none);
        EXPECT_EQ(plan.Actions, std::vector<A>{A::ZoomWindowsKey}) << key;
        EXPECT_EQ(plan.Key, 0);
    }
    // One visible bar enables its own direction only: Left scrolls, while Up still goes to the
    // zoom windows alone.
    TChildKeyState horizontal;
    horizontal.HBarVisible = true;
    EXPECT_EQ(PlanChildKey(vcl::VK_LEFT, {}, horizontal).Actions,
              (std::vector<A>{A::ScrollLeft, A::ZoomWindowsKey}));
    EXPECT_EQ(PlanChildKey(vcl::VK_UP, {}, horizontal).Actions, std::vector<A>{A::ZoomWindowsKey});
}

TEST(ChildKeysTest, NudgeStepGrowsBelowHalfZoom)
{
    TChildKeyState s;
    s.HasRect = true;
    s.RectWidth = s.RectHeight = 20;
    // At 25 % one step is 4 image pixels, at 100 % it is 1. Up gives a positive Dy and pad 2,
    // which acts as Down, a negative one. Adding Shift raises the step from 4 to 20.
    s.ZoomPercent = 25;
    TChildKeyPlan plan = PlanChildKey(vcl::VK_UP, {ssCtrl}, s);
    EXPECT_EQ(plan.Actions, std::vector<A>{A::NudgeRect});
    EXPECT_EQ(plan.Dx, 0);
    EXPECT_EQ(plan.Dy, 4);
    plan = PlanChildKey(vcl::VK_LEFT, {ssCtrl, ssShift}, s);
    EXPECT_EQ(plan.Dx, -20);
    s.ZoomPercent = 100;
    EXPECT_EQ(PlanChildKey(vcl::VK_NUMPAD0 + 2, {ssCtrl}, s).Dy, -1);
    // HasRect stays set, so this also shows that the annotations take precedence over the
    // rectangle.
    s.AnnotationMode = true;
    EXPECT_EQ(PlanChildKey(vcl::VK_RIGHT, {ssCtrl}, s).Actions, std::vector<A>{A::NudgeAnnotations});
    // Without anything to move Ctrl + arrow only scrolls.
    EXPECT_EQ(PlanChildKey(vcl::VK_RIGHT, {ssCtrl}, PlainState()).Actions,
              (std::vector<A>{A::ScrollRight, A::ZoomWindowsKey}));
}

TEST(ChildKeysTest, CtrlSubtractNeedsElevenPixelsBothWays)
{
    TChildKeyState s;
    s.HasRect = true;
    const struct
    {
        int32_t W, H;
        // Both sides count: 10 x 40 fails by its width, 11 x 4 by its height.
        bool Shrinks;
    } cases[] = {{10, 40, false}, {11, 4, false}, {11, 11, true}};
    for (const auto& c : cases) {
        s.RectWidth = c.W;
        s.RectHeight = c.H;
        const TChildKeyPlan plan = PlanChildKey(vcl::VK_OEM_MINUS, {ssCtrl}, s);
        // A false row only says that the plan is not exactly one DeflateRect; it may hold other
        // actions.
        EXPECT_EQ(plan.Actions == std::vector<A>{A::DeflateRect}, c.Shrinks) << c.W << " x " << c.H;
    }
}

TEST(ChildKeysTest, ScrollStepsAndSquareSize)
{
    EXPECT_EQ(ScrollKeyStep(300, {}), 0);
    EXPECT_EQ(ScrollKeyStep(300, {ssShift}), 64);
    EXPECT_EQ(ScrollKeyStep(300, {ssShift, ssCtrl}), 14);
    EXPECT_EQ(CentredSquareHalfSize(100, 100), 30);
    EXPECT_EQ(CentredSquareHalfSize(3000, 2000), 125);
    // The half size grows much more slowly than the image: a side 200 times longer than 100 takes
    // it only from 30 to 300.
    EXPECT_EQ(CentredSquareHalfSize(20000, 20000), 300);
}

TEST(ChildKeysTest, SpaceChoosesByModeSelectionAndMask)
{
    using C = TMaskClickChoice;
    // Flags are added and never cleared, so each expected choice must win over all those before
    // it. The sequence therefore lists the choices by rising priority, ending with a line, which
    // blocks even ClearMask.
    TMaskClickState s;
    s.LastRectUsable = true;
    EXPECT_EQ(ChooseMaskClick(s), C::RestoreLastRect);
    s.HasRect = true;
    EXPECT_EQ(ChooseMaskClick(s), C::RemoveRect);
    s.MaskOutlineShown = true;
    s.LastMaskDocumentOpen = true;
    EXPECT_EQ(ChooseMaskClick(s), C::CopyLastMask);
    s.MaskInUndoBuffer = true;
    EXPECT_EQ(ChooseMaskClick(s), C::MaskUndo);
    s.MaskActive = true;
    EXPECT_EQ(ChooseMaskClick(s), C::ClearMask);
    s.HasLine = true;
    EXPECT_EQ(ChooseMaskClick(s), C::Nothing);
}

} // namespace
} // namespace ov::test
