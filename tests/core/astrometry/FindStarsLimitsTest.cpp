/*
 * Checks the step of the star count and the storing of the chosen values.
 */
#include "astrometry/FindStarsLimits.h"
#include "base/options/TOVOptions.h"

#include <gtest/gtest.h>

namespace ov::test {

TEST(FindStarsLimits, CountStepKeepsEvenCountsEven)
{
    struct Case
    {
        int32_t Count;
        int32_t Step;
    };
    // Only even counts from 10 up step by 2; 9 steps by 1 and so reaches 10.
    for (const Case& c : {Case{0, 1}, Case{8, 1}, Case{9, 1}, Case{10, 2}, Case{11, 1}, Case{12, 2},
                          Case{200000, 2}, Case{-12, 1}})
        EXPECT_EQ(FindStarsCountStep(c.Count), c.Step) << c.Count;
}

TEST(FindStarsLimits, CaptionAndStoredChoices)
{
    EXPECT_EQ(FindStarsCurrentCaption("Previous stars", 12), "Previous stars (12)");
    ResetGlobalOptions();
    StoreFindStarsChoices(44, false);
    EXPECT_EQ(GlobalOptions.Stars.FindCount, 44);
    EXPECT_FALSE(GlobalOptions.Stars.FindDistributed);
    // GlobalOptions is shared, so later tests must not see 44.
    ResetGlobalOptions();
}

} // namespace ov::test
