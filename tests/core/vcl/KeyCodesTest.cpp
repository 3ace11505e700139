/*
 * Pins down how key codes turn into digits, how a shift state behaves as a set, and which step
 * factor Ctrl and Shift give. The cases pass plain values in and compare plain values out, so they
 * need no installed UI service.
 */
#include "vcl/KeyCodes.h"

#include <gtest/gtest.h>

namespace ov::vcl {
namespace {

TEST(KeyCodes, KeyToDigitTopRowAndNumericPad)
{
    EXPECT_EQ(KeyToDigit(0x65), 5);
    EXPECT_EQ(KeyToDigit(0x37), 7);
    EXPECT_EQ(KeyToDigit(0x41), -1);
    // The loop runs both digit ranges to their ends: d = 9 tests 0x39 and 0x69, and both have to
    // give 9.
    for (int32_t d = 0; d <= 9; ++d) {
        EXPECT_EQ(KeyToDigit(0x30 + d), d);
        EXPECT_EQ(KeyToDigit(0x60 + d), d);
    }
    // The neighbours of both ranges: '/', ':', the key before numpad 0 and numpad '*'.
    for (int32_t key : {0x2F, 0x3A, 0x5F, 0x6A, 0, -1, 0x130})
        EXPECT_EQ(KeyToDigit(key), -1) << key;
}

TEST(KeyCodes, ShiftStateIsASet)
{
    TShiftState s{ssShift, ssDouble};
    EXPECT_TRUE(s.Contains(ssShift));
    EXPECT_TRUE(s.Contains(ssDouble));
    EXPECT_FALSE(s.Contains(ssCtrl));
    // The calls are chained, so Include has to return the set itself; with a returned copy,
    // Exclude would miss s and ssShift would stay in it.
    s.Include(ssCtrl).Exclude(ssShift);
    EXPECT_EQ(s, (TShiftState{ssCtrl, ssDouble}));
    EXPECT_EQ(TShiftState{}, TShiftState{});
    EXPECT_NE(TShiftState{ssLeft}, TShiftState{ssRight});
}

TEST(KeyCodes, NoShiftCtrlHeldIgnoresAltAndButtons)
{
    EXPECT_TRUE(NoShiftCtrlHeld({}));
    EXPECT_TRUE(NoShiftCtrlHeld({ssAlt, ssLeft, ssRight, ssMiddle, ssDouble}));
    EXPECT_FALSE(NoShiftCtrlHeld({ssShift}));
    EXPECT_FALSE(NoShiftCtrlHeld({ssCtrl, ssAlt}));
    EXPECT_FALSE(NoShiftCtrlHeld({ssShift, ssCtrl}));
}

TEST(KeyCodes, ModifierStepFactor)
{
    EXPECT_EQ(ModifierStepFactor(false, true), 2.0);
    // The first argument is Ctrl, the second Shift. Alone they give 0.5 and 2.0, yet together 0.25
    // and not the product 1.0.
    EXPECT_EQ(ModifierStepFactor(true, true), 0.25);
    EXPECT_EQ(ModifierStepFactor(true, false), 0.5);
    EXPECT_EQ(ModifierStepFactor(false, false), 1.0);
}

} // namespace
} // namespace ov::vcl
