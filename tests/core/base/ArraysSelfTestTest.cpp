#include "base/ArraysSelfTest.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(ArraysSelfTest, PassesOnTodaysData)
{
    EXPECT_TRUE(LibArraysSelfTest());
}

TEST(ArraysSelfTest, PassesOnTheDataOfOtherDays)
{
    // Seeds of dates around 2000, 2025 and 2050, and extreme ones.
    for (const int32_t seed : {264914081 + 36526, 264914081 + 45658, 264914081 + 54789, 0, -1, 16777215})
        EXPECT_TRUE(LibArraysSelfTest(seed)) << "seed " << seed;
}

} // namespace
} // namespace ov
