/*
 * Checks that the clipboard image and the kernel plane are single shared objects, and that a 2 x 2
 * clipboard counts as empty.
 */
#include "base/image/StoredImage.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(StoredImage, ClipboardIsEmptyAt2By2AndKeepsItsColourWhenCleared)
{
    // The image outlives each test, so it is cleared first.
    ClearStoredImage();
    TAImage& clip = StoredImage();
    EXPECT_EQ(&clip, &StoredImage());
    EXPECT_TRUE(clip.HasSize(2, 2));
    EXPECT_FALSE(StoredImageHasData());

    clip.Resize(5, 3, true);
    EXPECT_TRUE(StoredImageHasData());
    // Clearing restores the size but keeps the colour mode.
    ClearStoredImage();
    EXPECT_FALSE(StoredImageHasData());
    EXPECT_TRUE(clip.HasSize(2, 2));
    EXPECT_TRUE(clip.IsColor());

    // A 2 x 1 copy is data.
    clip.Resize(2, 1, false);
    EXPECT_TRUE(StoredImageHasData());
    ClearStoredImage();
    EXPECT_FALSE(clip.IsColor());
}

TEST(StoredImage, OneKernelPlaneForTheProcess)
{
    EXPECT_EQ(&KernelPlane(), &KernelPlane());
    EXPECT_TRUE(KernelPlane().IsAllocated());
}

} // namespace
} // namespace ov
