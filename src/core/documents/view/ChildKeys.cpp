/*
 * Turns a key press and the window's state into a list of actions without carrying them out, and
 * settles related choices for scrolling, the square selection and Space. PlanChildKey tries its
 * cases in a fixed order and fills one TChildKeyPlan. A helper that returns true ends the
 * handling; false lets the key go on, at the latest to PlanRest. The order therefore decides which
 * meaning wins when a key fits several cases. The key in the plan may be rewritten on the way, and
 * PlanRest works on the rewritten one.
 */
#include "documents/view/ChildKeys.h"

#include "base/NumericHelpers.h"

namespace ov {

namespace {

using A = TChildKeyAction;
using vcl::ssAlt;
using vcl::ssCtrl;
using vcl::ssShift;

constexpr int32_t kKeyComma = vcl::VK_OEM_COMMA;
constexpr int32_t kKeyPlus = vcl::VK_OEM_PLUS;
constexpr int32_t kKeyMinus = vcl::VK_OEM_MINUS;
// Letter and digit keys have virtual key codes equal to their capital ASCII characters, so
// character literals can stand in the switches.
constexpr int32_t kKeyB = 'B';
constexpr int32_t kPad2 = vcl::VK_NUMPAD0 + 2;
constexpr int32_t kPad4 = vcl::VK_NUMPAD0 + 4;
constexpr int32_t kPad5 = vcl::VK_NUMPAD0 + 5;
constexpr int32_t kPad6 = vcl::VK_NUMPAD0 + 6;
constexpr int32_t kPad8 = vcl::VK_NUMPAD0 + 8;
constexpr int32_t kPad9 = vcl::VK_NUMPAD0 + 9;

bool IsArrow(int32_t key)
{
    // Relies on the four arrow codes being consecutive: left, up, right, down.
    return key >= vcl::VK_LEFT && key <= vcl::VK_DOWN;
}

// Ctrl + Shift: true when the key is one of the table's.
bool PlanCtrlShift(int32_t key, vcl::TShiftState shift, std::vector<A>& out)
{
    switch (key) {
    case 'A':
        out.push_back(A::HideAnnotations);
        return true;
    case kKeyComma:
        out.push_back(A::ToggleDetectionMarks);
        return true;
    case 'I':
        out.push_back(A::Isophotes);
        return true;
    case 'F':
        out.push_back(A::EditComment);
        return true;
    case 'O':
        out.push_back(A::GotoDialog);
        return true;
    case 'S':
        out.push_back(A::AnnotationsFromStars);
        return true;
    case 'N':
        out.push_back(A::ToggleSunMarker);
        return true;
    case 'G':
        out.push_back(A::EquatorialGrid);
        return true;
    case 'R':
        out.push_back(A::Rename);
        return true;
    case 'T':
        // Without Alt the key is not consumed here and goes on to the later Ctrl steps.
        if (!shift.Contains(ssAlt)) return false;
        out.push_back(A::ToggleTaskbar);
        return true;
    case 'Y':
        out.push_back(A::AnnotationsFromChart);
        return true;
    case 'D':
        out.push_back(A::StarsFromDatabase);
        return true;
    case 'C':
        out.push_back(A::CopyWindow);
        return true;
    default:
        return false;
    }
}

// Ctrl + Enter, pad 5, add, subtract, divide.
bool PlanCtrlPad(int32_t key, const TChildKeyState& state, std::vector<A>& out)
{
    switch (key) {
    case vcl::VK_RETURN:
        out.push_back(A::SimpleGrid);
        return true;
    case kPad5:
        out.push_back(state.HasRect ? A::RemoveRect : A::CentredSquare);
        return true;
    case vcl::VK_ADD:
        // The key is consumed even without a rectangle, so Ctrl + add never reaches the zoom in
        // PlanRest. Subtract below does the same.
        if (state.HasRect) out.push_back(A::InflateRect);
        return true;
    case vcl::VK_SUBTRACT:
        // Below 11 pixels a side the rectangle would turn inside out.
        if (state.HasRect && state.RectWidth >= 11 && state.RectHeight >= 11) out.push_back(A::DeflateRect);
        return true;
    case vcl::VK_DIVIDE:
        out.push_back(A::DataBounds);
        return true;
    default:
        return false;
    }
}

// Neither Ctrl nor Shift; true when the handling ends here.
bool PlanPlain(int32_t key, const TChildKeyState& state, std::vector<A>& out)
{
    // The keys of this first switch return true and end the handling, except the tab keys, which
    // break and stay available to the later steps.
    switch (key) {
    case vcl::VK_SPACE:
        out.push_back(A::MaskClick);
        return true;
    case 'Z':
        out.push_back(state.ThumbnailShown ? A::HideThumbnail : A::ShowThumbnail);
        return true;
    case 'A':
        // With the thumbnail already shown, the corner changes first and the thumbnail is then
        // shown again; otherwise it is only shown.
        if (state.ThumbnailShown) out.push_back(A::ToggleThumbCorner);
        out.push_back(A::ShowThumbnail);
        return true;
    case 'C':
        out.push_back(A::CentreHover);
        return true;
    case '9':
    case kPad9:
        out.push_back(A::BlackBorder);
        return true;
    case '1':
    case vcl::VK_HOME:
        out.push_back(A::PrevTab);
        break;
    case '2':
    // End is not consumed, so after NextTab it also yields ZoomWindowsKey in PlanRest.
    case vcl::VK_END:
        out.push_back(A::NextTab);
        break;
    default:
        break;
    }
    switch (key) {
    case '0':
    case '5':
    case kPad5:
        out.push_back(A::ToggleMaximised);
        break;
    case 'D':
    case vcl::VK_DECIMAL:
        out.push_back(A::FitWindow);
        break;
    case 'F':
        out.push_back(A::ZoomReset);
        break;
    case 'G':
        out.push_back(A::ZoomFill);
        break;
    case 'P':
        out.push_back(A::ProfileFree);
        break;
    case 'R':
    case vcl::VK_NUMPAD0:
        out.push_back(A::ZoomActual);
        break;
    case 'S':
        out.push_back(A::RestoreStarSelection);
        break;
    case 'V':
    case vcl::VK_DIVIDE:
        out.push_back(A::FullScreen);
        break;
    case vcl::VK_MULTIPLY:
        out.push_back(A::ZoomFitOrActual);
        break;
    default:
        break;
    }
    return false;
}

// Ctrl + arrows and pad 4, 8, 6, 2 nudge what is selected.
bool PlanNudge(int32_t key, vcl::TShiftState shift, const TChildKeyState& state, TChildKeyPlan& plan)
{
    // A mask can be nudged only in mask mode and while no other drag tool is at work.
    const bool maskNudge = state.MaskMode && state.MaskDragFree;
    if (!state.HasRect && !state.HasLine && !state.AnnotationMode && !maskNudge) return false;
    int32_t dx = 0;
    int32_t dy = 0;
    if (key == vcl::VK_LEFT || key == kPad4) dx = -1;
    if (key == vcl::VK_RIGHT || key == kPad6) dx = 1;
    // Up is positive because the plan counts rows upward.
    if (key == vcl::VK_UP || key == kPad8) dy = 1;
    if (key == vcl::VK_DOWN || key == kPad2) dy = -1;
    // One key sets at most one of the two, so they cannot cancel out; a zero sum means the key is
    // no direction key.
    if (dx + dy == 0) return false;
    int32_t step = shift.Contains(ssShift) ? 5 : 1;
    // Zoomed out, the step grows so that the move stays visible on the screen. At 25 percent 100.1
    // / 25 is cut to 4 image pixels, or 20 with Shift. The test for a zoom above 0 also guards the
    // division.
    if (state.ZoomPercent > 0 && state.ZoomPercent <= 50)
        step *= static_cast<int32_t>(100.1 / state.ZoomPercent);
    plan.Dx = dx * step;
    plan.Dy = dy * step;
    // Only one thing moves: annotations come before the rectangle, the rectangle before the line
    // and the line before the mask. In mask mode without an active mask no action is added, yet
    // the key is still consumed.
    if (state.AnnotationMode)
        plan.Actions.push_back(A::NudgeAnnotations);
    else if (state.HasRect)
        plan.Actions.push_back(A::NudgeRect);
    else if (state.HasLine)
        plan.Actions.push_back(A::NudgeLine);
    else if (state.MaskActive)
        plan.Actions.push_back(A::NudgeMask);
    // The nudge took the key: Ctrl + arrow goes no further.
    plan.Key = 0;
    return true;
}

// Handles the keys that no earlier step ended. The tests are independent, so one key can add
// several actions: Down with a vertical bar scrolls and is also passed to the zoom windows.
void PlanRest(TChildKeyPlan& plan, const TChildKeyState& state)
{
    // A reference, so that rewriting the key changes both the tests below and the plan that the
    // caller gets.
    int32_t& key = plan.Key;
    if (state.VBarVisible) {
        if (key == kPad2 || key == kPad8) {
            key = key == kPad2 ? vcl::VK_DOWN : vcl::VK_UP;
            // The added Shift makes ScrollKeyStep return its larger step instead of 0, the bar's
            // own step. Pad keys are turned into arrows only when the matching bar is visible.
            plan.Shift.Include(ssShift);
        }
        if (key == vcl::VK_DOWN) plan.Actions.push_back(A::ScrollDown);
        if (key == vcl::VK_UP) plan.Actions.push_back(A::ScrollUp);
    }
    if (state.HBarVisible) {
        if (key == kPad4 || key == kPad6) {
            key = key == kPad6 ? vcl::VK_RIGHT : vcl::VK_LEFT;
            plan.Shift.Include(ssShift);
        }
        if (key == vcl::VK_RIGHT) plan.Actions.push_back(A::ScrollRight);
        if (key == vcl::VK_LEFT) plan.Actions.push_back(A::ScrollLeft);
    }
    // Tested after the rewriting above, so a pad key that became an arrow counts here too.
    if (key == vcl::VK_RETURN || key == vcl::VK_END || IsArrow(key) || key == kKeyB)
        plan.Actions.push_back(A::ZoomWindowsKey);
    if (key == vcl::VK_PRIOR || key == vcl::VK_NEXT) plan.Actions.push_back(A::StepDisplayRange);
    if (key == vcl::VK_ADD || key == kKeyPlus) plan.Actions.push_back(A::ZoomIn);
    if (key == vcl::VK_SUBTRACT || key == kKeyMinus) plan.Actions.push_back(A::ZoomOut);
    // Cleared last, because the scroll and zoom window tests above still need the arrow.
    if (IsArrow(key)) key = 0;
}

} // namespace

TChildKeyPlan PlanChildKey(int32_t key, vcl::TShiftState shift, const TChildKeyState& state)
{
    TChildKeyPlan plan;
    plan.Key = key;
    plan.Shift = shift;
    std::vector<A>& out = plan.Actions;
    const bool ctrl = shift.Contains(ssCtrl);
    const bool shiftHeld = shift.Contains(ssShift);
    const bool alt = shift.Contains(ssAlt);

    if (key == vcl::VK_ESCAPE) {
        out.push_back(A::StopRequest);
        return plan;
    }
    if (key == vcl::VK_APPS) {
        out.push_back(A::ContextMenu);
        return plan;
    }
    // A key outside the table goes on, so Ctrl + Shift + arrow still reaches the nudge with its
    // step of 5.
    if (ctrl && shiftHeld && PlanCtrlShift(key, shift, out)) return plan;
    // Needs exactly Alt with Up or Down, or exactly Shift with Home or End. It has to precede
    // PlanRest, which would otherwise treat the arrows as scroll keys.
    if ((alt && !ctrl && !shiftHeld && (key == vcl::VK_DOWN || key == vcl::VK_UP)) ||
        (shiftHeld && !ctrl && !alt && (key == vcl::VK_END || key == vcl::VK_HOME))) {
        out.push_back(key == vcl::VK_DOWN || key == vcl::VK_END ? A::StarSelectionForward
                                                                : A::StarSelectionBack);
        return plan;
    }
    if (ctrl) {
        if (key == vcl::VK_DELETE) {
            out.push_back(shiftHeld ? A::CloseUnasked : A::Close);
            return plan;
        }
        // Maps the main keyboard's keys to the pad's, so that PlanCtrlPad needs one case for each.
        // The result is stored in the plan because the key may go on to PlanRest.
        if (key == '5') key = kPad5;
        if (key == kKeyPlus) key = vcl::VK_ADD;
        if (key == kKeyMinus) key = vcl::VK_SUBTRACT;
        plan.Key = key;
        if (PlanCtrlPad(key, state, out)) return plan;
    }
    // Alt is not tested here, so Alt with a key of the plain table acts like the key alone.
    if (!ctrl && !shiftHeld && PlanPlain(key, state, out)) return plan;
    if (shiftHeld && !ctrl) {
        if (key == 'C') {
            out.push_back(A::CopyPaintBox);
            return plan;
        }
        if (key == 'S' && state.AnnotationMode) {
            out.push_back(A::CentreAnnotationOnStar);
            return plan;
        }
    }
    // Comes before PlanRest so that a selection takes Ctrl + arrow; with nothing to nudge, the
    // same key scrolls.
    if (ctrl && PlanNudge(key, shift, state, plan)) return plan;
    PlanRest(plan, state);
    return plan;
}

int32_t ScrollKeyStep(int32_t side, vcl::TShiftState shift)
{
    if (!shift.Contains(ssShift)) return 0;
    if (shift.Contains(ssCtrl)) side /= 6;
    // For a side of 600 this gives 124, and with Ctrl 600 / 6 = 100 gives 24.
    return side / 5 + 4;
}

int32_t CentredSquareHalfSize(int32_t width, int32_t height)
{
    // A twentieth of the mean side, kept within 30 to 300: a 1000 x 800 image gives 900 / 20 = 45.
    return ClampInt((width + height) / 2 / 20, 30, 300);
}

TMaskClickChoice ChooseMaskClick(const TMaskClickState& state)
{
    using C = TMaskClickChoice;
    // The first matching case wins. Mask choices come before the rectangle, but a mask mode with
    // no mask to clear, undo or copy falls through to the rectangle choices.
    if (state.ProfileOrAnnotationMode || state.HasLine) return C::Nothing;
    if (state.MaskMode || state.MaskOutlineShown) {
        if (state.MaskActive) return C::ClearMask;
        if (state.MaskInUndoBuffer) return C::MaskUndo;
        if (state.LastMaskDocumentOpen) return C::CopyLastMask;
    }
    if (state.HasRect) return C::RemoveRect;
    if (state.LastRectUsable) return C::RestoreLastRect;
    return C::Nothing;
}

} // namespace ov
