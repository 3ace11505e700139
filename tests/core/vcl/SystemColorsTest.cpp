/*
 * Checks how colour values resolve through a table of system colours shared by the process. A
 * value with its top bit set is looked up by its low byte, other values pass through, and
 * SetSystemColor replaces a single entry. The table outlives a test, so the fixture resets it
 * afterwards; otherwise the check of the defaults would depend on the test order.
 */
#include "vcl/SystemColors.h"

#include <gtest/gtest.h>

namespace ov::vcl {
namespace {

class SystemColors : public ::testing::Test
{
protected:
    void TearDown() override { ResetSystemColors(); }
};

TEST_F(SystemColors, DefaultsAreTheLightScheme)
{
    EXPECT_EQ(SysColor(clWindow), 0xFFFFFFu);
    EXPECT_EQ(SysColor(clWindowText), 0x000000u);
    EXPECT_EQ(SysColor(clBtnFace), 0xF0F0F0u);
    EXPECT_EQ(SysColor(clGrayText), 0x6D6D6Du);
    // Blue is in the high byte and red in the low one: 0xD77800 is blue 0xD7, green 0x78, red 0.
    EXPECT_EQ(SysColor(clHighlight), 0xD77800u);
    EXPECT_EQ(SysColor(clHighlightText), 0xFFFFFFu);
    EXPECT_EQ(SysColor(clInfoBk), 0xE1FFFFu);
    EXPECT_EQ(SysColor(clMenuBar), 0xF0F0F0u);
}

TEST_F(SystemColors, ConstantsCarryTheWindowsNumbers)
{
    EXPECT_EQ(clWindow, 0xFF000005u);
    EXPECT_EQ(clWindowText, 0xFF000008u);
    EXPECT_EQ(clBtnFace, 0xFF00000Fu);
    EXPECT_EQ(clGrayText, 0xFF000011u);
    EXPECT_EQ(clMenuBar, 0xFF00001Eu);
}

TEST_F(SystemColors, OnlyTheLowByteOfAConstantCounts)
{
    SetSystemColor(COLOR_WINDOW, 0x123456);
    EXPECT_EQ(SysColor(0xFF000005), 0x123456u);
    EXPECT_EQ(SysColor(0x80000005), 0x123456u);
    EXPECT_EQ(SysColor(0xFFABCD05), 0x123456u);
    // A number without an entry is black.
    EXPECT_EQ(SysColor(0xFF00001F), 0u);
    EXPECT_EQ(SysColor(0xFF0000FF), 0u);
}

TEST_F(SystemColors, PlainColoursComeBackUnchanged)
{
    // 0x000005 shares its low byte with clWindow but stays a colour because its top bit is clear;
    // 0x7FFFFFFF is the largest value of that sort.
    for (TColor c : {0x000000u, 0x000005u, 0xFFFFFFu, 0x7FFFFFFFu, 0x1FFFFFFFu})
        EXPECT_EQ(SysColor(c), c) << std::hex << c;
}

TEST_F(SystemColors, SetDropsTheTopByteIgnoresBadIndicesAndResetRestores)
{
    SetSystemColor(COLOR_BTNFACE, 0xFF2B2B2B);
    EXPECT_EQ(SysColor(clBtnFace), 0x2B2B2Bu);
    // The two indices lie directly outside the table, one on each side.
    SetSystemColor(-1, 0x111111);
    SetSystemColor(kSystemColorCount, 0x111111);
    EXPECT_EQ(SysColor(0xFF00001F), 0u);
    ResetSystemColors();
    EXPECT_EQ(SysColor(clBtnFace), 0xF0F0F0u);
}

} // namespace
} // namespace ov::vcl
