#include "astrometry/ResidualLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ov {
namespace {

TEST(ResidualLinesTest, LargestFirstThreeALineAndNoNumberLast)
{
    EXPECT_EQ(ResidualLines({0.5f, 2.25f, 1.0f, 0.125f}),
              (std::vector<std::string>{"2.25 1.00 0.50", "0.13"}));
    EXPECT_TRUE(ResidualLines({}).empty());
    // A residual that is no number goes last, and the others keep their order.
    const std::vector<std::string> lines = ResidualLines({0.5f, NAN, 3.0f, NAN, 1.5f});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "3.00 1.50 0.50");
}

} // namespace
} // namespace ov
