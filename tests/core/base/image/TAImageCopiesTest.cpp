/*
 * Exercises the ways one TAImage passes its state to another: info fields, display state, pixels,
 * single pixels, history and whole copies. MakeSource builds a source whose values can be told
 * from those of a new image, and the Expect helpers compare a target with it, taking a flag that
 * says whether an optional group should have arrived. The tests check what changed as well as what
 * had to stay the target's own. Two of them hold an AllocationGate during the copy, so that sizing
 * the new image fails and the error path runs.
 */
#include "AllocationGate.h"
#include "base/image/TAImage.h"
#include "core/support/PlaneTestSupport.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace ov {
namespace {

using test::FillPattern;
using test::FillPlane;

using test::AllocationGate;

// A colour source whose every copied field differs from a new image's.
void MakeSource(TAImage& s)
{
    s.Resize(6, 4, true);
    // Each plane gets its own offset, so a copy that swapped or repeated planes would not compare
    // equal.
    FillPattern(*s.Main, 0.0f);
    FillPattern(*s.Red, 0.25f);
    FillPattern(*s.Blue, 0.5f);
    // Set before SetLevels below: on integer data the levels 10.25 and 700.5 would be rounded to
    // 10 and 700, and the fractions could not show that the levels were copied unchanged.
    s.FloatData = true;
    s.Minimum = -3.0f;
    s.Maximum = 900.0f;
    s.Background = 12.5f;
    s.SetOutOfRangeValue(-1.0f);
    s.SymmetricNoise = true;
    CurveFromText(s.Visu.Curve, "100200500600000000000000");
    s.SetLevels(10.25f, 700.5f, 1002);
    // The 16 bits differ from the 32 expected once format cards are rewritten, so a header that
    // was kept can be told from one that was adapted to its image.
    s.Header.SetImageFormat(6, 4, 16, true);
    s.Header.SetString("OBJECT", "M31", true);
    s.HasWcs = true;
    s.HasPhotometry = true;
    // CRPIX1, PPoly0 and PPoly1 are repeated as literals in ExpectWcsCopied; change them in both
    // places together.
    s.Wcs.CRPIX1 = 77.0;
    s.Wcs.HasSip = true;
    s.PPoly0 = 21.5;
    s.PPoly1 = -1.08;
    s.Visu.Palette.Kind = 1;
    s.Visu.Palette.Entries[5] = {1, 2, 3, true};
    // The entry is packed after it is changed, because ExpectPaletteCopied reads the packed
    // colours: {1, 2, 3} becomes 0x010203.
    s.Visu.Palette.Pack();
    s.History.AddFilter(7, false);
    s.Modified = true;
    s.LoadStatus = 128;
    s.IsTemporary = true;
}

// Compares the fields that travel whatever flags are passed. The target must be a colour image of
// its own, since its red plane is looked at too.
void ExpectInfoCopied(const TAImage& s, const TAImage& t)
{
    EXPECT_EQ(t.FloatData, s.FloatData);
    EXPECT_EQ(t.Minimum, s.Minimum);
    EXPECT_EQ(t.Maximum, s.Maximum);
    EXPECT_EQ(t.Background, s.Background);
    EXPECT_EQ(t.OutOfRangeValue(), s.OutOfRangeValue());
    // The out-of-range value has to reach the colour planes as well, not just the value the image
    // itself reports.
    EXPECT_EQ(t.RedPlane().OutValue, s.OutOfRangeValue());
    EXPECT_EQ(t.SymmetricNoise, s.SymmetricNoise);
    EXPECT_EQ(t.Visu.Black, s.Visu.Black);
    EXPECT_EQ(t.Visu.White, s.Visu.White);
    EXPECT_EQ(t.Visu.CurveKind, s.Visu.CurveKind);
    EXPECT_EQ(CurveToText(t.Visu.Curve), CurveToText(s.Visu.Curve));
    EXPECT_EQ(t.Visu.ByteLut, s.Visu.ByteLut);
    EXPECT_EQ(t.Visu.FloatLut, s.Visu.FloatLut);
}

// Looks for the OBJECT card that MakeSource added. A new image's header has none, so its presence
// alone shows whether the header came across.
void ExpectHeaderCopied(const TAImage& t, bool copied)
{
    bool found = false;
    t.Header.GetString("OBJECT", found);
    EXPECT_EQ(found, copied);
}

// With copied false this demands that the target does not hold the source's numbers, so a copy
// made in spite of a cleared flag fails here too.
void ExpectWcsCopied(const TAImage& s, const TAImage& t, bool copied)
{
    EXPECT_EQ(t.HasWcs, copied && s.HasWcs);
    EXPECT_EQ(t.HasPhotometry, copied && s.HasPhotometry);
    EXPECT_EQ(t.Wcs.CRPIX1 == 77.0, copied);
    EXPECT_EQ(t.Wcs.HasSip, copied);
    EXPECT_EQ(t.PPoly0 == 21.5, copied);
    EXPECT_EQ(t.PPoly1 == -1.08, copied);
}

// Entry 5 is the one MakeSource changed; an untouched palette still has its grey 0x050505 there.
void ExpectPaletteCopied(const TAImage& t, bool copied)
{
    EXPECT_EQ(t.Visu.Palette.GetKind(), copied ? 1 : 0);
    EXPECT_EQ(t.Visu.Palette.Packed[5], copied ? 0x010203u : 0x050505u);
}

TEST(TAImageCopies, CopyInfoToCopiesExactlyItsFields)
{
    // Bits 0, 1 and 2 stand for header, WCS and palette, so the loop runs through the eight
    // combinations. Flags 5, for example, asks for header and palette without WCS.
    for (int32_t flags = 0; flags < 8; ++flags) {
        const bool withHeader = (flags & 1) != 0;
        const bool withWcs = (flags & 2) != 0;
        const bool withPalette = (flags & 4) != 0;
        TAImage s;
        MakeSource(s);
        TAImage t;
        t.Resize(6, 4, true);
        // The value 5 marks the target's own pixels, so an info copy that also touched the planes
        // would be noticed.
        FillPlane(*t.Main, 5.0f);
        const int32_t serial = t.Serial;
        s.CopyInfoTo(t, withHeader, withWcs, withPalette);

        ExpectInfoCopied(s, t);
        ExpectHeaderCopied(t, withHeader);
        ExpectWcsCopied(s, t, withWcs);
        ExpectPaletteCopied(t, withPalette);

        // Not part of the info.
        EXPECT_EQ(t.Serial, serial);
        // The source holds 128, true, true and one history entry here, so these defaults cannot
        // have come from it.
        EXPECT_EQ(t.LoadStatus, 0);
        EXPECT_FALSE(t.Modified);
        EXPECT_FALSE(t.IsTemporary);
        EXPECT_EQ(t.History.Count(), 0);
        EXPECT_EQ(t.Main->Data[0], 5.0f);
        EXPECT_TRUE(t.HasSize(6, 4));
    }
}

TEST(TAImageCopies, CopiedHeaderGetsFormatCardsForItsOwnSize)
{
    TAImage s;
    MakeSource(s);
    TAImage same;
    same.Resize(6, 4, true);
    // Size and colour state agree, so the header text must arrive line for line, with the source's
    // 16 bits still in it.
    s.CopyInfoTo(same, true, false, false);
    EXPECT_EQ(same.Header.Lines(), s.Header.Lines());

    TAImage smaller;
    // A mono 3 x 2 target needs other format cards: two axes, 32 bits and no NAXIS3. Cards that do
    // not describe the format, such as OBJECT, must survive the rewrite.
    smaller.Resize(3, 2, false);
    s.CopyInfoTo(smaller, true, false, false);
    EXPECT_EQ(smaller.Header.GetInteger("BITPIX"), 32);
    EXPECT_EQ(smaller.Header.GetInteger("NAXIS"), 2);
    EXPECT_EQ(smaller.Header.GetInteger("NAXIS1"), 3);
    EXPECT_EQ(smaller.Header.GetInteger("NAXIS2"), 2);
    EXPECT_FALSE(smaller.Header.HasKey("NAXIS3"));
    bool found = false;
    EXPECT_EQ(smaller.Header.GetString("OBJECT", found), "M31");

    // Same size, other colour state: rewritten too.
    TAImage mono;
    mono.Resize(6, 4, false);
    s.CopyInfoTo(mono, true, false, false);
    EXPECT_EQ(mono.Header.GetInteger("BITPIX"), 32);
    EXPECT_FALSE(mono.Header.HasKey("NAXIS3"));
}

TEST(TAImageCopies, CopyDisplayToCopiesLevelsAndPaletteOnly)
{
    TAImage s;
    MakeSource(s);
    TAImage t;
    // The target has no size and is not real-valued, yet it takes the black level 10.25 unrounded,
    // because the display state is copied as it stands and not passed through SetLevels.
    s.CopyDisplayTo(t);
    EXPECT_EQ(t.Visu.Black, s.Visu.Black);
    EXPECT_EQ(t.Visu.CurveKind, 1002);
    EXPECT_EQ(t.Visu.ByteLut, s.Visu.ByteLut);
    ExpectPaletteCopied(t, true);
    EXPECT_EQ(t.Maximum, 1.0f);
    EXPECT_FALSE(t.FloatData);
}

TEST(TAImageCopies, CopyPixelsToCopiesPlanesOfTheSameSize)
{
    TAImage s;
    MakeSource(s);
    TAImage mono;
    mono.Resize(6, 4, false);
    s.CopyPixelsTo(mono);
    EXPECT_TRUE(mono.Main->SameContent(*s.Main));

    TAImage color;
    color.Resize(6, 4, true);
    s.CopyPixelsTo(color);
    EXPECT_TRUE(color.SameContent(s));

    TAImage other;
    // 4 x 6 has the same 24 pixels as 6 x 4, so the refusal must go by width and height and not by
    // the pixel count.
    other.Resize(4, 6, true);
    FillPlane(*other.Main, 1.0f);
    s.CopyPixelsTo(other);
    EXPECT_EQ(other.Main->Data[0], 1.0f);
}

TEST(TAImageCopies, CopyToMakesAFullCopy)
{
    TAImage s;
    MakeSource(s);
    s.Mask.Allocate();
    s.Mask.Fill(400);
    TAImage t;
    s.CopyTo(t);
    EXPECT_TRUE(t.SameContent(s));
    ExpectInfoCopied(s, t);
    ExpectHeaderCopied(t, true);
    ExpectWcsCopied(s, t, true);
    ExpectPaletteCopied(t, true);
    EXPECT_EQ(t.History.Count(), 1);
    EXPECT_TRUE(t.Modified);
    ASSERT_TRUE(t.Mask.IsAllocated());
    // (5, 3) is the last pixel of the 6 x 4 mask, so the value shows that the copy reached the
    // end.
    EXPECT_EQ(t.Mask.GetValue(5, 3), 400);
    EXPECT_EQ(t.Main->Kind, 1);
    // The planes must point at the target's own mask; a pointer to the source's mask would dangle
    // once the source is gone.
    EXPECT_EQ(t.Red->Mask, &t.Mask);
    // Identity and load state stay the target's own.
    EXPECT_NE(t.Serial, s.Serial);
    EXPECT_EQ(t.Mask.Serial(), t.Serial);
    EXPECT_EQ(t.LoadStatus, 0);
    EXPECT_FALSE(t.IsTemporary);

    // Without an active mask the target's selection goes with the resize.
    TAImage u;
    u.Resize(6, 4, true);
    u.Mask.Allocate();
    TAImage plain;
    plain.Resize(6, 4, true);
    plain.CopyTo(u);
    EXPECT_FALSE(u.Mask.IsAllocated());

    // Copying an image to itself must not resize or clear it on the way.
    s.CopyTo(s);
    EXPECT_TRUE(s.HasSize(6, 4));
}

TEST(TAImageCopies, CopyToRaisesWhenTheTargetCannotBeSized)
{
    TAImage s;
    MakeSource(s);
    s.Resize(300, 300, true);
    TAImage t;
    // The gate goes up after the source has its 300 x 300 planes, so the failure falls on the
    // target's allocation.
    AllocationGate gate(50000, -1);
    try {
        s.CopyTo(t);
        ADD_FAILURE() << "no error";
    } catch (const EOrvetica& e) {
        EXPECT_EQ(std::string(e.what()), "Out of memory");
    }
    // The flag stays set on the target after the exception, so a caller can still see why the
    // image is unusable.
    EXPECT_TRUE(t.OutOfMemory);
}

TEST(TAImageCopies, CreateLike)
{
    TAImage s;
    MakeSource(s);
    // Cleared so that IsTemporary on the results below must come from CreateLike and not from a
    // copied field.
    s.IsTemporary = false;
    s.Mask.Allocate();

    // The second argument asks for a full copy and wins over the first: the pixels arrive although
    // the first is false.
    const auto full = s.CreateLike(false, true);
    EXPECT_TRUE(full->IsTemporary);
    EXPECT_TRUE(full->SameContent(s));
    ExpectWcsCopied(s, *full, true);
    EXPECT_EQ(full->History.Count(), 1);
    EXPECT_TRUE(full->Mask.IsAllocated());

    // Pixels without a full copy bring the info fields along, but not header, WCS, palette,
    // history or mask.
    const auto pixels = s.CreateLike(true, false);
    EXPECT_TRUE(pixels->IsTemporary);
    EXPECT_TRUE(pixels->SameContent(s));
    ExpectInfoCopied(s, *pixels);
    ExpectHeaderCopied(*pixels, false);
    ExpectWcsCopied(s, *pixels, false);
    ExpectPaletteCopied(*pixels, false);
    EXPECT_EQ(pixels->History.Count(), 0);
    EXPECT_FALSE(pixels->Modified);
    EXPECT_FALSE(pixels->Mask.IsAllocated());

    // With both arguments false just size and colour state carry over; the rest is as in a new
    // image, for instance white level 255.
    const auto fresh = s.CreateLike(false, false);
    EXPECT_TRUE(fresh->IsTemporary);
    EXPECT_TRUE(fresh->SameSize(s, true));
    EXPECT_EQ(fresh->Maximum, 1.0f);
    EXPECT_FALSE(fresh->FloatData);
    EXPECT_EQ(fresh->Visu.White, 255.0f);
    EXPECT_NE(fresh->Serial, s.Serial);

    // Mono stays mono.
    TAImage mono;
    mono.Resize(9, 9, false);
    EXPECT_FALSE(mono.CreateLike(true, false)->IsColor());
}

TEST(TAImageCopies, CreateLikeRaisesWhenItCannotAllocate)
{
    TAImage s;
    s.Resize(300, 300, false);
    AllocationGate gate(50000, -1);
    for (const bool fullCopy : {false, true}) {
        try {
            s.CreateLike(true, fullCopy);
            ADD_FAILURE() << "no error";
        } catch (const EOrvetica& e) {
            EXPECT_EQ(std::string(e.what()), "Out of memory");
        }
    }
}

TEST(TAImageCopies, CopyPixelTo)
{
    TAImage color;
    color.Resize(3, 2, true);
    FillPlane(*color.Red, 10.0f);
    FillPlane(*color.Main, 20.0f);
    FillPlane(*color.Blue, 30.0f);
    TAImage mono;
    mono.Resize(4, 4, false);
    FillPlane(*mono.Main, 0.0f);

    // Colour into mono gives the grey value.
    color.CopyPixelTo(mono, 1, 1, 2, 3);
    // 18.1 is 0.30 * 10 + 0.59 * 20 + 0.11 * 30.
    EXPECT_FLOAT_EQ(mono.Main->GetPixel(2, 3), 18.1f);

    // Mono into colour gives its value to all three planes.
    TAImage target;
    target.Resize(3, 2, true);
    *mono.Main->PixelPtr(0, 0) = 7.0f;
    mono.CopyPixelTo(target, 0, 0, 2, 1);
    EXPECT_EQ(target.Main->GetPixel(2, 1), 7.0f);
    EXPECT_EQ(target.Red->GetPixel(2, 1), 7.0f);
    EXPECT_EQ(target.Blue->GetPixel(2, 1), 7.0f);

    // Colour into colour keeps the channels.
    color.CopyPixelTo(target, 2, 0, 0, 0);
    EXPECT_EQ(target.Red->GetPixel(0, 0), 10.0f);
    EXPECT_EQ(target.Main->GetPixel(0, 0), 20.0f);
    EXPECT_EQ(target.Blue->GetPixel(0, 0), 30.0f);

    // Mono into mono.
    TAImage other;
    other.Resize(4, 4, false);
    FillPlane(*other.Main, 0.0f);
    mono.CopyPixelTo(other, 0, 0, 3, 3);
    EXPECT_EQ(other.Main->GetPixel(3, 3), 7.0f);

    // Positions are checked as element indexes only: (4, 0) of a 4 wide image
    // is element 4, pixel (0, 1).
    *mono.Main->PixelPtr(0, 1) = 8.0f;
    mono.CopyPixelTo(other, 4, 0, 0, 0);
    EXPECT_EQ(other.Main->GetPixel(0, 0), 8.0f);

    // Outside the elements nothing happens.
    FillPlane(*other.Main, 1.0f);
    // (0, 4) is element 16, one past the last of a 4 x 4 image, and (-1, 0) is element -1. The
    // four calls try each of them on the source side and on the target side.
    mono.CopyPixelTo(other, 0, 4, 0, 0);
    mono.CopyPixelTo(other, -1, 0, 0, 0);
    mono.CopyPixelTo(other, 0, 0, 0, 4);
    mono.CopyPixelTo(other, 0, 0, -1, 0);
    EXPECT_EQ(std::count(other.Main->Data, other.Main->Data + 16, 1.0f), 16);
}

TEST(TAImageCopies, CopyHistoryTo)
{
    TAImage s;
    s.History.AddFilter(3, false);
    s.History.AddFilter(4, true);
    TAImage t;
    t.History.AddFilter(9, false);
    // The target's own entry 9 must go: two entries and not three show that the list is replaced,
    // not appended to.
    s.CopyHistoryTo(t);
    ASSERT_EQ(t.History.Count(), 2);
    EXPECT_EQ(t.History.GetItem(0)->FilterKind, 3);
    EXPECT_EQ(t.History.GetItem(1)->FilterKind, 4);
    EXPECT_TRUE(t.History.GetItem(1)->Masked);
    // Clearing the target before copying would empty the list here, as source and target are the
    // same.
    s.CopyHistoryTo(s);
    EXPECT_EQ(s.History.Count(), 2);
}

} // namespace
} // namespace ov
