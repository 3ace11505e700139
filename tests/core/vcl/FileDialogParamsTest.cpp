#include "vcl/FileDialogParams.h"

#include <gtest/gtest.h>

namespace ov::vcl {
namespace {

using Items = std::vector<TDialogFilterItem>;

TEST(DialogFilter, PairsOfDescriptionAndPatterns)
{
    EXPECT_EQ(ParseDialogFilter("FITS files (*.fit)|*.fit;*.fits; *.fts |All files|*.*"),
              (Items{{"FITS files (*.fit)", {"*.fit", "*.fits", "*.fts"}}, {"All files", {"*.*"}}}));
    EXPECT_EQ(ParseDialogFilter("Text|*.txt"), (Items{{"Text", {"*.txt"}}}));
}

TEST(DialogFilter, OddAndEmptyParts)
{
    EXPECT_EQ(ParseDialogFilter(""), Items{});
    // A description without patterns after it is dropped; empty patterns are "*".
    EXPECT_EQ(ParseDialogFilter("Text|*.txt|Orphan"), (Items{{"Text", {"*.txt"}}}));
    EXPECT_EQ(ParseDialogFilter("Anything|"), (Items{{"Anything", {"*"}}}));
    EXPECT_EQ(ParseDialogFilter("Odd|;;*.a;;"), (Items{{"Odd", {"*.a"}}}));
    EXPECT_EQ(ParseDialogFilter("|*.b"), (Items{{"", {"*.b"}}}));
}

} // namespace
} // namespace ov::vcl
