/*
 * Checks that the undo depth comes from the 64-bit setting held within 1 to 10, that the taskbar
 * style is added only on request, and that the vector-code default follows the processor.
 */
#include "base/options/TMiscOptions.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(TMiscOptions, UndoLevelsFollowTheBuild)
{
    // The expectations below rest on UndoLevels64, so any other build stops here.
    ASSERT_TRUE(platform::Is64BitBuild());
    TMiscOptions misc;
    EXPECT_EQ(misc.UndoLevels(), 5);
    misc.UndoLevels64 = 7;
    misc.UndoLevels32 = 3;
    EXPECT_EQ(misc.UndoLevels(), 7);
    // Only an edited options file holds more than the dialog admits, or none.
    misc.UndoLevels64 = 12;
    EXPECT_EQ(misc.UndoLevels(), 10);
    misc.UndoLevels64 = 0;
    EXPECT_EQ(misc.UndoLevels(), 1);
}

TEST(TMiscOptions, ApplyTaskbarStyleAddsTheAppWindowStyleOnlyWhenOn)
{
    TMiscOptions misc;
    ASSERT_FALSE(misc.MinimizeOnTaskbar);
    vcl::TCreateParams params{0x00000300};
    misc.ApplyTaskbarStyle(params);
    EXPECT_EQ(params.ExStyle, 0x00000300u);

    misc.MinimizeOnTaskbar = true;
    misc.ApplyTaskbarStyle(params);
    EXPECT_EQ(params.ExStyle, 0x00040300u);
    // Applying it twice must change nothing: the bit 0x00040000 is set, not added.
    misc.ApplyTaskbarStyle(params);
    EXPECT_EQ(params.ExStyle, 0x00040300u);
}

TEST(TMiscOptions, VectorCodeIsPermittedByDefaultOnThisProcessor)
{
    EXPECT_EQ(TMiscOptions().PermitSSE, platform::SSESupported());
}

} // namespace
} // namespace ov
