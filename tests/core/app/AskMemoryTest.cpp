/*
 * Checks a small memory that keeps the latest value for each of two captions. Storing a known
 * caption replaces its value, while a third caption pushes out the one stored longest ago.
 */
#include "app/dialogs/AskMemory.h"

#include <gtest/gtest.h>

using namespace ov;

namespace {

TEST(AskMemory, TwoCaptionsTakingTurnsEachKeepTheirValueAndAThirdPushesOneOut)
{
    TAskMemory<double> memory;
    EXPECT_EQ(memory.Recall(""), nullptr);
    memory.Store("Rotate", 90.0);
    memory.Store("Resize", 50.0);
    ASSERT_NE(memory.Recall("Rotate"), nullptr);
    EXPECT_EQ(*memory.Recall("Rotate"), 90.0);
    memory.Store("Rotate", 45.0);
    EXPECT_EQ(*memory.Recall("Resize"), 50.0);
    EXPECT_EQ(*memory.Recall("Rotate"), 45.0);
    // The same caption again replaces its entry and keeps the other.
    memory.Store("Rotate", 30.0);
    EXPECT_EQ(*memory.Recall("Resize"), 50.0);
    memory.Store("Crop", 10.0);
    // Resize was recalled just before Crop came, yet it goes: recalling does not renew an entry.
    EXPECT_EQ(memory.Recall("Resize"), nullptr);
    EXPECT_EQ(*memory.Recall("Rotate"), 30.0);
    EXPECT_EQ(*memory.Recall("Crop"), 10.0);
    memory.Clear();
    EXPECT_EQ(memory.Recall("Crop"), nullptr);
}

} // namespace
