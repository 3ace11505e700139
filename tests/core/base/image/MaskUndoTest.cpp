/*
 * Checks the single shared undo buffer for masks: saving a mask into it, restoring from it,
 * swapping with it and clearing it. The buffer remembers the serial of the mask that was saved,
 * and restore and swap take effect just for a mask with that serial. Since the buffer outlives
 * each test, the fixture empties it before and after.
 */
#include "base/image/MaskUndo.h"
#include "core/base/image/MaskTestSupport.h"
#include "core/support/PlaneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ov {
namespace {

using test::Values;

// Provides a 4 x 3 mask with 1000 at (1, 1) and 2000 at (2, 2) and valid bounds, beside an empty
// undo buffer.
class MaskUndoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearMaskUndo();
        mask.SetSize(4, 3);
        mask.Allocate();
        mask.SetValue(1, 1, 1000);
        mask.SetValue(2, 2, 2000);
        mask.UpdateBounds();
    }
    void TearDown() override { ClearMaskUndo(); }
    TAMask mask;
};

TEST_F(MaskUndoTest, BufferStartsEmptyAndSerialZeroNeverMatches)
{
    EXPECT_EQ(MaskUndo().Serial(), 0);
    EXPECT_FALSE(MaskUndo().IsAllocated());
    EXPECT_FALSE(mask.InUndoBuffer());

    // The empty buffer itself has serial 0, so a plain comparison of serials would wrongly match a
    // mask numbered 0.
    TAMask unnumbered;
    unnumbered.SetSerial(0);
    EXPECT_FALSE(unnumbered.InUndoBuffer());
    EXPECT_FALSE(MaskUndo().InUndoBuffer());
}

TEST_F(MaskUndoTest, SaveCopiesTheMaskUnderItsSerial)
{
    mask.SaveToUndo();
    const TAMask& undo = MaskUndo();
    EXPECT_EQ(undo.Serial(), mask.Serial());
    EXPECT_TRUE(mask.InUndoBuffer());
    EXPECT_TRUE(undo.SameSize(mask));
    EXPECT_EQ(Values(undo), Values(mask));
    EXPECT_TRUE(undo.BoundsValid);
    EXPECT_EQ(undo.Bounds.Left, 1);

    // Equal size is not enough: this mask has a serial of its own.
    TAMask other;
    other.SetSize(4, 3);
    EXPECT_FALSE(other.InUndoBuffer());
}

TEST_F(MaskUndoTest, SavingAMaskWithoutValuesKeepsTheBuffer)
{
    mask.SaveToUndo();
    // It has a size but no values, so saving it must not replace the earlier contents.
    TAMask empty;
    empty.SetSize(9, 9);
    empty.SaveToUndo();
    EXPECT_EQ(MaskUndo().Serial(), mask.Serial());
    EXPECT_EQ(MaskUndo().Width(), 4);
    EXPECT_EQ(Values(MaskUndo()), Values(mask));
}

TEST_F(MaskUndoTest, RestoreTakesTheSavedValuesBack)
{
    mask.SaveToUndo();
    const std::vector<uint16_t> saved = Values(mask);
    mask.Fill(7);
    mask.RestoreFromUndo();
    EXPECT_EQ(Values(mask), saved);
    EXPECT_TRUE(mask.BoundsValid);

    // After the selection was removed it comes back with new values.
    mask.FreeData();
    mask.RestoreFromUndo();
    ASSERT_TRUE(mask.IsAllocated());
    EXPECT_EQ(Values(mask), saved);
}

TEST_F(MaskUndoTest, RestoreNeedsTheSameSerialAndSize)
{
    mask.SaveToUndo();
    TAMask other;
    other.SetSize(4, 3);
    other.Allocate();
    other.RestoreFromUndo();
    EXPECT_EQ(Values(other), std::vector<uint16_t>(12, 0));

    // The document image gives its mask its own serial; the buffer follows it.
    other.SetSerial(mask.Serial());
    other.RestoreFromUndo();
    EXPECT_EQ(Values(other), Values(mask));

    // Now 5 x 3 against the buffer's 4 x 3: the restore is refused and the fresh zeros stay.
    mask.SetSize(5, 3);
    mask.Allocate();
    mask.RestoreFromUndo();
    EXPECT_EQ(Values(mask), std::vector<uint16_t>(15, 0));
}

TEST_F(MaskUndoTest, SwapExchangesValuesAndBounds)
{
    mask.SaveToUndo();
    const std::vector<uint16_t> saved = Values(mask);
    mask.Fill(0);
    mask.SetValue(0, 0, 5);
    mask.UpdateBounds();
    mask.Modified = true;
    // The two sides get different flags, which shows below that the validity of the bounds is
    // exchanged along with the values.
    MaskUndo().BoundsValid = false;
    const std::vector<uint16_t> current = Values(mask);
    // The swap moves values between the two storages and not the storages themselves, so pointers
    // into the mask stay usable.
    const uint16_t* data = mask.Data();

    mask.SwapWithUndo();
    EXPECT_EQ(Values(mask), saved);
    EXPECT_EQ(Values(MaskUndo()), current);
    EXPECT_EQ(mask.Data(), data);
    EXPECT_FALSE(mask.BoundsValid);
    EXPECT_TRUE(MaskUndo().BoundsValid);
    EXPECT_EQ(MaskUndo().Bounds.Left, 0);
    EXPECT_EQ(MaskUndo().Bounds.Right, 0);
    // Modified belongs to the mask and is not exchanged.
    EXPECT_TRUE(mask.Modified);

    // A second swap reverses the first, which lets the same call serve for undo and redo.
    mask.SwapWithUndo();
    EXPECT_EQ(Values(mask), current);
    EXPECT_TRUE(mask.BoundsValid);
}

TEST_F(MaskUndoTest, SwapNeedsTheBufferAndValuesOnBothSides)
{
    TAMask other;
    other.SetSize(4, 3);
    other.Allocate();
    other.SaveToUndo();
    const std::vector<uint16_t> before = Values(mask);
    // The buffer holds the other mask's serial, so nothing is exchanged.
    mask.SwapWithUndo();
    EXPECT_EQ(Values(mask), before);

    mask.SaveToUndo();
    mask.FreeData();
    // Unlike a restore, a swap does not bring values back to a freed mask, and the buffer keeps
    // its own.
    mask.SwapWithUndo();
    EXPECT_FALSE(mask.IsAllocated());
    EXPECT_EQ(Values(MaskUndo()), before);
}

TEST_F(MaskUndoTest, DestroyingTheSavedMaskClearsTheBuffer)
{
    auto other = std::make_unique<TAMask>();
    other->SetSize(2, 2);
    other->Allocate();
    mask.SaveToUndo();
    // This mask was never saved, so its end must leave the buffer alone; the one below was, and
    // takes the buffer's contents with it.
    other.reset();
    EXPECT_EQ(MaskUndo().Serial(), mask.Serial());

    other = std::make_unique<TAMask>();
    other->SetSize(2, 2);
    other->Allocate();
    other->SaveToUndo();
    other.reset();
    EXPECT_EQ(MaskUndo().Serial(), 0);
    EXPECT_FALSE(MaskUndo().IsAllocated());
}

TEST_F(MaskUndoTest, ClearEmptiesTheBuffer)
{
    mask.SaveToUndo();
    ClearMaskUndo();
    EXPECT_EQ(MaskUndo().Serial(), 0);
    EXPECT_FALSE(MaskUndo().IsAllocated());
    EXPECT_FALSE(mask.InUndoBuffer());
    mask.Fill(3);
    // With the buffer cleared there is nothing to take back, and the 3 stays.
    mask.RestoreFromUndo();
    EXPECT_EQ(mask.GetValue(0, 0), 3);
}

TEST_F(MaskUndoTest, CombiningANewShapeWithTheOldSelection)
{
    // The document's way: keep the old selection, draw the new one, combine.
    mask.SaveToUndo();
    mask.Fill(0);
    mask.SetValue(1, 1, 500);
    mask.SetValue(3, 0, 65535);
    // The result goes into the mask that holds the new shape: old value minus new value, held at 0
    // where the new one is larger.
    mask.SubtractMask(MaskUndo());
    EXPECT_EQ(mask.GetValue(1, 1), 500);  // old 1000 minus new 500
    EXPECT_EQ(mask.GetValue(2, 2), 2000); // only in the old selection
    EXPECT_EQ(mask.GetValue(3, 0), 0);    // only in the new shape
}

} // namespace
} // namespace ov
