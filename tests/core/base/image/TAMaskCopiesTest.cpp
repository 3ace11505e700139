/*
 * Checks the ways one TAMask takes its values from another: whole copies, bilinear resizing,
 * cut-out regions, quarter turns and free rotation. Many tests fill a source with seeded random
 * values, run one operation and compare the target with values worked out pixel by pixel or with
 * an untouched copy. Two situations recur: a mask that has a size but no values, and a mask that
 * serves as its own source. BoundsValid is set to true beforehand where a test asks whether the
 * operation clears or keeps it.
 */
#include "base/image/TAMask.h"
#include "core/base/image/MaskTestSupport.h"
#include "core/support/PlaneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace ov {
namespace {

using test::Values;

// Writes straight through Data(), so the size must be set and the values allocated first. The
// standard fixes the generator's sequence, so a seed gives the same mask on each run.
void MakeRandomMask(TAMask& m, int32_t w, int32_t h, uint32_t seed)
{
    m.SetSize(w, h);
    m.Allocate();
    std::mt19937 rng(seed);
    for (int32_t i = 0; i < m.Count(); ++i)
        m.Data()[i] = static_cast<uint16_t>(rng() % 65536);
}

TEST(TAMaskCopy, CopyDataToTakesValuesBoundsAndModifiedButNotRedraw)
{
    TAMask source;
    MakeRandomMask(source, 7, 5, 1);
    source.UpdateBounds();
    source.Bounds.Left = 3; // the copy takes the rectangle as it is
    source.Modified = true;
    source.Redraw = true;

    TAMask target;
    // Only the size is prepared. CopyDataTo allocates the target's values itself, in a buffer
    // separate from the source's.
    target.SetSize(7, 5);
    source.CopyDataTo(target);
    ASSERT_TRUE(target.IsAllocated());
    EXPECT_NE(target.Data(), source.Data());
    EXPECT_EQ(Values(target), Values(source));
    EXPECT_EQ(target.Bounds.Left, 3);
    EXPECT_TRUE(target.BoundsValid);
    EXPECT_TRUE(target.Modified);
    // The target keeps its own Redraw, false since construction, although the source has it set.
    EXPECT_FALSE(target.Redraw);
}

TEST(TAMaskCopy, CopyDataToAnotherSizeChangesNothing)
{
    TAMask source;
    MakeRandomMask(source, 7, 5, 1);
    TAMask target;
    // 5 x 7 also holds 35 values, so the check has to compare width and height and not just
    // Count().
    target.SetSize(5, 7);
    source.CopyDataTo(target);
    EXPECT_FALSE(target.IsAllocated());
    // The second attempt has a buffer it could write to; the 35 zeros from Allocate must survive
    // it.
    target.Allocate();
    source.CopyDataTo(target);
    EXPECT_EQ(Values(target), std::vector<uint16_t>(35, 0));
}

TEST(TAMaskCopy, CopyOfAMaskWithoutValuesHasNoValues)
{
    TAMask source;
    source.SetSize(4, 4);
    TAMask target;
    // The target starts with values and a valid rectangle, so both have to be dropped for it to
    // match a source without values.
    MakeRandomMask(target, 4, 4, 2);
    target.BoundsValid = true;
    source.CopyDataTo(target);
    EXPECT_FALSE(target.IsAllocated());
    EXPECT_FALSE(target.BoundsValid);
}

TEST(TAMaskCopy, AssignToTakesTheSize)
{
    TAMask source;
    MakeRandomMask(source, 9, 2, 3);
    TAMask target;
    MakeRandomMask(target, 3, 3, 4);
    source.AssignTo(target);
    EXPECT_EQ(target.Width(), 9);
    EXPECT_EQ(target.Height(), 2);
    EXPECT_EQ(Values(target), Values(source));

    // Assigning a mask to itself must not lose its values. The target still holds the earlier copy
    // and serves as the reference.
    source.AssignTo(source);
    EXPECT_EQ(Values(source), Values(target));
}

TEST(TAMaskResize, SameSizeCopiesOtherSizesResampleBilinearly)
{
    TAMask small;
    small.SetSize(2, 2);
    small.Allocate();
    small.SetValue(0, 0, 0);
    small.SetValue(1, 0, 1280);
    small.SetValue(0, 1, 2560);
    small.SetValue(1, 1, 12800);

    TAMask big;
    big.SetSize(4, 4);
    big.Allocate();
    big.BoundsValid = true;
    big.ResizeFrom(small);
    EXPECT_FALSE(big.BoundsValid);
    // Ratio 0.5: source x 0, 0.5, 1, 1.5; the last two clamp at the border.
    EXPECT_EQ(big.GetValue(0, 0), 0);
    EXPECT_EQ(big.GetValue(1, 0), 640);
    EXPECT_EQ(big.GetValue(2, 0), 1280);
    EXPECT_EQ(big.GetValue(3, 0), 1280);
    // Source position (0.5, 0.5) is the mean of all four values: (0 + 1280 + 2560 + 12800) / 4 =
    // 4160.
    EXPECT_EQ(big.GetValue(1, 1), 4160);
    EXPECT_EQ(big.GetValue(3, 3), 12800);

    TAMask back;
    back.SetSize(2, 2);
    back.Allocate();
    back.ResizeFrom(big);
    // Shrinking 4 to 2 gives ratio 2, so target (1, 1) reads source (2, 2) exactly, with no
    // averaging over the pixels skipped.
    EXPECT_EQ(back.GetValue(1, 1), big.GetValue(2, 2));

    TAMask same;
    MakeRandomMask(same, 4, 4, 5);
    same.BoundsValid = true;
    same.ResizeFrom(big);
    // Equal sizes take the values over unchanged, but the rectangle of the old contents no longer
    // applies.
    EXPECT_EQ(Values(same), Values(big));
    EXPECT_FALSE(same.BoundsValid);
}

TEST(TAMaskResize, NeedsTargetValuesAndReadsAMissingSourceAsZero)
{
    TAMask source;
    MakeRandomMask(source, 3, 3, 6);
    TAMask target;
    target.SetSize(6, 6);
    // ResizeFrom does not allocate: a target that has only a size stays without values.
    target.ResizeFrom(source);
    EXPECT_FALSE(target.IsAllocated());

    TAMask empty;
    empty.SetSize(3, 3);
    // Random values go in first, so the zeros expected below must really have been written by the
    // resize.
    MakeRandomMask(target, 6, 6, 7);
    target.ResizeFrom(empty);
    EXPECT_EQ(Values(target), std::vector<uint16_t>(36, 0));
}

TEST(TAMaskRegion, CopiesTheRegionWithZeroOutsideTheSource)
{
    TAMask source;
    MakeRandomMask(source, 6, 5, 8);
    // The 4 x 3 window lies in turn inside the 6 x 5 source, across its left and bottom or right
    // and top sides, and wholly outside it. The last pair takes the offsets to the limits of 32
    // bits.
    const int32_t offsets[][2] = {{0, 0}, {2, 1}, {-2, 3}, {4, -1}, {-10, 0}, {6, 0}, {INT32_MIN, INT32_MAX}};
    for (const auto& o : offsets) {
        SCOPED_TRACE(testing::Message() << "offset " << o[0] << "," << o[1]);
        TAMask target;
        MakeRandomMask(target, 4, 3, 9);
        target.BoundsValid = true;
        ASSERT_TRUE(target.CopyRegionFrom(source, o[0], o[1]));
        EXPECT_FALSE(target.BoundsValid);
        for (int32_t j = 0; j < 3; ++j) {
            for (int32_t i = 0; i < 4; ++i) {
                // Added in 64 bits, because INT32_MAX + 1 does not fit in 32. With offset (-2, 3),
                // target (1, 0) falls on column -1 and wants 0, while target (2, 0) wants source
                // (0, 3).
                const int64_t sx = static_cast<int64_t>(o[0]) + i;
                const int64_t sy = static_cast<int64_t>(o[1]) + j;
                const uint16_t want =
                    (sx >= 0 && sx < 6 && sy >= 0 && sy < 5)
                        ? source.GetValue(static_cast<int32_t>(sx), static_cast<int32_t>(sy))
                        : 0;
                ASSERT_EQ(target.GetValue(i, j), want) << i << "," << j;
            }
        }
    }
}

TEST(TAMaskRegion, FailsWithoutValuesAndWorksOnItself)
{
    TAMask source;
    source.SetSize(6, 5);
    TAMask target;
    target.SetSize(4, 3);
    // Three refusals follow: values in neither mask, in the source alone, and in the target alone.
    EXPECT_FALSE(target.CopyRegionFrom(source, 0, 0));
    source.Allocate();
    EXPECT_FALSE(target.CopyRegionFrom(source, 0, 0));
    target.Allocate();
    source.FreeData();
    EXPECT_FALSE(target.CopyRegionFrom(source, 0, 0));

    TAMask self;
    MakeRandomMask(self, 8, 6, 10);
    TAMask copy;
    self.AssignTo(copy);
    ASSERT_TRUE(self.CopyRegionFrom(self, 3, 2));
    // The copy returns 0 outside its 8 x 6 area, so the same comparison also covers the zero fill:
    // only 5 columns and 4 rows still have a source pixel.
    for (int32_t j = 0; j < 6; ++j)
        for (int32_t i = 0; i < 8; ++i)
            ASSERT_EQ(self.GetValue(i, j), copy.GetValue(i + 3, j + 2)) << i << "," << j;
}

TEST(TAMaskRotate90, QuarterTurnsInTiles)
{
    // Source 130 x 70: the target is 70 x 130, and both sides exceed one tile.
    TAMask source;
    MakeRandomMask(source, 130, 70, 11);
    for (bool sense : {true, false}) {
        SCOPED_TRACE(sense ? "sense" : "no sense");
        TAMask target;
        target.SetSize(70, 130);
        target.Allocate();
        target.BoundsValid = true;
        target.Rotate90From(source, sense);
        // The turn leaves BoundsValid as it was, so a caller who needs the rectangle afterwards
        // has to refresh it.
        EXPECT_TRUE(target.BoundsValid);
        const int32_t w = target.Width(), h = target.Height();
        for (int32_t l = 0; l < w; ++l) {
            for (int32_t k = 0; k < h; ++k) {
                // Here l is a source row and k a source column. Source (0, 0) goes to (69, 0) with
                // sense and to (0, 129) without.
                const int32_t tx = sense ? w - 1 - l : l;
                const int32_t ty = sense ? k : h - 1 - k;
                ASSERT_EQ(target.GetValue(tx, ty), source.GetValue(k, l)) << k << "," << l;
            }
        }
    }
}

TEST(TAMaskRotate90, TurnDirectionWithRowsCountedUpwards)
{
    // A pixel right of the origin ends above it with Sense (counter-clockwise)
    // and below it without (clockwise).
    TAMask source;
    source.SetSize(3, 3);
    source.Allocate();
    source.SetValue(2, 1, 9);
    TAMask target;
    target.SetSize(3, 3);
    target.Allocate();
    target.Rotate90From(source, true);
    EXPECT_EQ(target.GetValue(1, 2), 9);
    target.Fill(0);
    target.Rotate90From(source, false);
    EXPECT_EQ(target.GetValue(1, 0), 9);
}

TEST(TAMaskRotate90, WrongShapeOrMissingValues)
{
    TAMask source;
    MakeRandomMask(source, 5, 3, 12);
    TAMask target;
    target.SetSize(5, 3);
    target.Allocate();
    // A 5 x 3 source needs a 3 x 5 target; any other shape is refused and keeps its values.
    target.Rotate90From(source, true);
    EXPECT_EQ(Values(target), std::vector<uint16_t>(15, 0));

    TAMask turned;
    turned.SetSize(3, 5);
    turned.Rotate90From(source, true);
    EXPECT_FALSE(turned.IsAllocated());

    TAMask empty;
    empty.SetSize(5, 3);
    MakeRandomMask(turned, 3, 5, 13);
    // A source without values counts as all zero and overwrites the random contents.
    turned.Rotate90From(empty, false);
    EXPECT_EQ(Values(turned), std::vector<uint16_t>(15, 0));
}

TEST(TAMaskRotate90, InPlaceOnASquareMask)
{
    TAMask m;
    MakeRandomMask(m, 5, 5, 14);
    TAMask copy;
    m.AssignTo(copy);
    TAMask expected;
    expected.SetSize(5, 5);
    expected.Allocate();
    expected.Rotate90From(copy, true);
    // Only a square mask has the shape its own quarter turn needs. The result must equal a turn
    // from a separate copy, so no pixel may be overwritten before it has been read.
    m.Rotate90From(m, true);
    EXPECT_EQ(Values(m), Values(expected));
}

TEST(TAMaskRotate, ZeroAngleIsACopyAndAQuarterTurnMovesPixels)
{
    TAMask source;
    MakeRandomMask(source, 5, 5, 15);
    TAMask target;
    target.SetSize(5, 5);
    target.Allocate();
    // Deliberately not the rectangle of the random values: the zero-angle call has to leave both
    // rectangle and flag alone.
    target.Bounds = TMaskRect{1, 1, 1, 1};
    target.BoundsValid = true;
    // The pivot (1, 3) is off centre. Between masks of equal size it stays where it is, so angle 0
    // shifts nothing.
    target.RotateFrom(source, 1.0f, 3.0f, 0.0f);
    EXPECT_EQ(Values(target), Values(source));
    EXPECT_TRUE(target.BoundsValid);
    EXPECT_EQ(target.Bounds.Left, 1);

    // 90 degrees about the centre: target (j, i) reads source (i, 4 - j). The
    // float cosine of a quarter turn is not quite 0, which may shift a read by
    // one 1/128 step: at most 65535 / 128 off.
    target.RotateFrom(source, 2.0f, 2.0f, 90.0f);
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t j = 0; j < 5; ++j)
            ASSERT_NEAR(target.GetValue(j, i), source.GetValue(i, 4 - j), 512) << j << "," << i;
    // Next to the pivot the read is exact: j = 2 and i = 3 give source (3, 2).
    EXPECT_EQ(target.GetValue(2, 3), source.GetValue(3, 2));
}

TEST(TAMaskRotate, OtherSizesTurnAboutTheTargetCentre)
{
    TAMask source;
    MakeRandomMask(source, 3, 3, 16);
    TAMask target;
    target.SetSize(5, 5);
    target.Allocate();
    // (Cx, Cy) of the source meets (2, 2) of the target; the border clamps.
    target.RotateFrom(source, 1.0f, 1.0f, 0.0f);
    // Target (2, 2) reads source (1, 1), hence the offset of 1. Target (0, 0) would read (-1, -1)
    // and gets source (0, 0); target (4, 4) gets source (2, 2).
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t j = 0; j < 5; ++j)
            ASSERT_EQ(target.GetValue(j, i), source.GetClamped(j - 1, i - 1)) << j << "," << i;
}

TEST(TAMaskRotate, InPlaceAndWithoutValues)
{
    TAMask m;
    MakeRandomMask(m, 6, 4, 17);
    TAMask copy;
    m.AssignTo(copy);
    TAMask expected;
    expected.SetSize(6, 4);
    expected.Allocate();
    expected.RotateFrom(copy, 2.5f, 1.5f, 33.0f);
    // Each result may mix several source pixels at this angle, so the mask must not read values it
    // has already replaced.
    m.RotateFrom(m, 2.5f, 1.5f, 33.0f);
    EXPECT_EQ(Values(m), Values(expected));

    TAMask empty;
    empty.SetSize(6, 4);
    m.RotateFrom(empty, 0.0f, 0.0f, 10.0f);
    EXPECT_EQ(Values(m), std::vector<uint16_t>(24, 0));
    // As a target, the mask without values is not allocated by the call.
    empty.RotateFrom(copy, 0.0f, 0.0f, 10.0f);
    EXPECT_FALSE(empty.IsAllocated());
}

} // namespace
} // namespace ov
