#include "devicewindows/CameraDisplayLevels.h"
#include "documents/uAstroDoc.h"

#include <gtest/gtest.h>

#include <memory>

namespace ov::test::camera_display_levels_test {
namespace {

// Fixed levels come from the options file, which may hold a curve kind no
// stretch knows: the frame then shows linearly instead of unmapped.
TEST(CameraDisplayLevels, FixedLevelsTakeOnlyKnownCurveKinds)
{
    struct TCase
    {
        int32_t Kind;
        int32_t Shown;
    };
    for (const TCase c : {TCase{-5, -5}, TCase{1002, 1002}, TCase{57, 0}, TCase{-21, 0}}) {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(8, 6, false, true);
        ApplyCameraDisplayLevels(*document, 3, 100, 2000, c.Kind, false);
        EXPECT_EQ(document->DisplayMode(), c.Shown) << c.Kind;
        EXPECT_EQ(document->DisplayLow(), 100.0f) << c.Kind;
        EXPECT_EQ(document->DisplayHigh(), 2000.0f) << c.Kind;
    }
}

} // namespace
} // namespace ov::test::camera_display_levels_test
