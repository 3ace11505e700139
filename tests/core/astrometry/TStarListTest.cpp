/*
 * Checks the star record and the star list: creation values, names, text output, limits, adding
 * and deleting, searches, sorting, removal of overlapping stars, spreading over image cells,
 * geometry and statistics. Stars are mostly built by one helper that starts from Init and then
 * sets the centroid, flux and width. Many list tests use the flux as a label and compare the
 * sequence of fluxes after an operation, which shows both which records are left and their order.
 * Cell and overlap tests depend on the order in which stars were added.
 */
#include "base/stars/TStarList.h"

#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ov {
namespace {

// Init has to run first, since it resets the centroid, flux and FWHM assigned after it. The peak
// pixel is cut, not rounded: a centroid of 13.6 gets X = 13, so peak and centroid can differ by
// almost a pixel.
TStarItem StarAt(float xc, float yc, double flux = 0.0, float fwhm = 0.0f)
{
    TStarItem s;
    s.Init(static_cast<int32_t>(xc), static_cast<int32_t>(yc), 6, 1, 10, kStarNotGiven);
    s.Xc = xc;
    s.Yc = yc;
    s.Flux = flux;
    s.FWHM = fwhm;
    return s;
}

// Returns the fluxes in list order, so one comparison covers both the surviving stars and their
// sequence.
std::vector<double> Fluxes(const TStarList& list)
{
    std::vector<double> out;
    for (const TStarItem& s : list.Items())
        out.push_back(s.Flux);
    return out;
}

TEST(TStarItem, InitSetsTheCreationValues)
{
    TStarItem s;
    // Name, flux and selection are dirtied first, to show that Init clears a reused record and
    // does not rely on a fresh one.
    s.SetName("old");
    s.Flux = 5.0;
    s.Selected = true;
    s.Init(12, 34, 6, 2, 300, kStarNotGiven);
    EXPECT_EQ(s.X, 12);
    EXPECT_EQ(s.Y, 34);
    EXPECT_EQ(s.Xc, 12.0f);
    EXPECT_EQ(s.Yc, 34.0f);
    EXPECT_EQ(s.Serial, 0);
    EXPECT_EQ(s.Background, -998877.0f);
    // 99 stands for no colour index, as the HasColorIndex checks below show; 50 already counts as
    // one for a single star.
    EXPECT_EQ(s.BV, 99.0f);
    EXPECT_EQ(s.EPos, -1.0f);
    EXPECT_EQ(s.EMag, -1.0f);
    EXPECT_EQ(s.Roundness, 1.0f);
    EXPECT_EQ(s.FWHM, 0.0f);
    EXPECT_EQ(s.Flux, 0.0);
    EXPECT_FALSE(s.Selected);
    EXPECT_FALSE(s.HasName());
    EXPECT_EQ(s.Aperture, 6);
    EXPECT_EQ(s.Gap, 2);
    EXPECT_EQ(s.Ring, 255); // a byte: larger values are held at 255
    EXPECT_FALSE(s.HasColorIndex());
    s.BV = 50.0f;
    EXPECT_TRUE(s.HasColorIndex());
}

TEST(TStarItem, NamesHoldAtMost31LatinOneCharacters)
{
    struct Case
    {
        const char* text;
        const char* stored; // the bytes kept
        const char* read;   // GetName in UTF-8
    };
    // The table keeps a pointer into this string, so it must outlive the cases. Of its 40
    // characters 31 are stored, leaving the last of the 32 bytes for the terminator.
    const std::string forty(40, 'A');
    const Case cases[] = {
        {"", "", ""},
        {"Vega", "Vega", "Vega"},
        {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9"}, // é is Latin-1 0xE9
        {"\xE2\x82\xAC 5", "? 5", "? 5"},                        // € lies above 255
        {"\xF0\x9F\x8C\x9F", "?", "?"},                          // one character beyond the BMP
        {forty.c_str(), "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
    };
    for (const Case& c : cases) {
        TStarItem s;
        s.SetName(c.text);
        // The stored bytes and the UTF-8 reading are checked separately, because an accented
        // letter takes one byte in the record and two in the text.
        EXPECT_STREQ(s.Name, c.stored) << c.text;
        EXPECT_EQ(s.GetName(), c.read) << c.text;
        EXPECT_EQ(s.HasName(), c.stored[0] != 0) << c.text;
    }
    // A record without a terminator in its 32 bytes has no name.
    TStarItem s;
    // Filling all 32 bytes leaves no terminator, so reading the field as a C string would run past
    // its end. GetName must return an empty text here.
    std::memset(s.Name, 'x', sizeof(s.Name));
    EXPECT_FALSE(s.HasName());
    EXPECT_EQ(s.GetName(), "");
}

TEST(TStarItem, ToTextNeedsCoordinatesAndShowsMagnitudeOfPhotometricReferences)
{
    TStarItem s;
    s.Init(0, 0, 0, 0, 0, 0.0);
    s.SetName("M 67");
    EXPECT_EQ(s.ToText(), "");
    s.HasRADec = true;
    // 132.825 degrees / 15 = 8.855 hours, that is 8 h 51.3 min or 08 51 18; 11.8 degrees are 11 48
    // 00.
    s.RA = 132.825;
    s.Dec = 11.8;
    EXPECT_EQ(s.ToText(), "08 51 18.000  +11 48 00.00   \"M 67\"");
    // A magnitude alone leaves the text unchanged. It appears once the star is also a photometric
    // reference, rounded to three decimals.
    s.HasMag = true;
    s.Mag = 9.87654;
    EXPECT_EQ(s.ToText(), "08 51 18.000  +11 48 00.00   \"M 67\"");
    s.PhotoRef = true;
    s.ClearName();
    EXPECT_EQ(s.ToText(), "08 51 18.000  +11 48 00.00  9.877");
}

TEST(TStarItem, OffsetMovesCentroidAndRoundedPeak)
{
    TStarItem s;
    s.Init(10, 20, 6, 1, 10, 0.0);
    // 10 + 2.5 = 12.5 and 20 - 1.5 = 18.5. Rounding halves upwards would give 13 and 19, so these
    // values tell the two rules apart.
    s.Offset(2.5, -1.5);
    EXPECT_EQ(s.Xc, 12.5f);
    EXPECT_EQ(s.Yc, 18.5f);
    EXPECT_EQ(s.X, 12); // halves to even
    EXPECT_EQ(s.Y, 18);
}

TEST(TStarItem, PassesLimits)
{
    TStarItem good;
    good.Init(1, 1, 6, 1, 10, 0.0);
    good.SN = 10.0f;
    good.Flux = 500.0;
    good.FWHM = 3.0f;
    good.Roundness = 0.8f;
    good.PSNR = 30.0f;
    // The arguments are lower and upper bounds for S/N, flux and PSNR, in that order. FWHM and
    // roundness have no argument, so the two cases on them below test limits built into the
    // method.
    EXPECT_TRUE(good.PassesLimits(5, 20, 100, 1000, 25, 35));
    struct Case
    {
        const char* name;
        void (*change)(TStarItem&);
    };
    const Case cases[] = {
        {"S/N below", [](TStarItem& s) { s.SN = 4.0f; }},
        {"S/N above", [](TStarItem& s) { s.SN = 21.0f; }},
        {"flux 0", [](TStarItem& s) { s.Flux = 0.0; }},
        {"flux above", [](TStarItem& s) { s.Flux = 1001.0; }},
        {"FWHM 50", [](TStarItem& s) { s.FWHM = 50.0f; }},
        {"roundness 0.09", [](TStarItem& s) { s.Roundness = 0.09f; }},
        {"PSNR below", [](TStarItem& s) { s.PSNR = 24.0f; }},
    };
    for (const Case& c : cases) {
        // Each case changes a fresh copy, so a single value is out of range at a time and a
        // failure names its cause.
        TStarItem s = good;
        c.change(s);
        EXPECT_FALSE(s.PassesLimits(5, 20, 100, 1000, 25, 35)) << c.name;
    }
}

TEST(TStarList, AddingNumbersRecordsAndDoublesCapacity)
{
    TStarList list;
    EXPECT_EQ(list.Capacity(), 20);
    EXPECT_EQ(list.PendingIndex, -1);
    for (int32_t i = 0; i < 21; ++i) {
        TStarItem s = StarAt(float(i), 0.0f);
        // Add overwrites the serial given by the caller with the next number of the list, so 999
        // must not survive.
        s.Serial = 999;
        EXPECT_EQ(list.Add(s), i);
    }
    // The twenty-first star exceeds the initial 20 places and doubles them.
    EXPECT_EQ(list.Capacity(), 40);
    for (int32_t i = 0; i < 21; ++i)
        EXPECT_EQ(list.GetItem(i)->Serial, i + 1);
    EXPECT_EQ(list.NextSerial, 22);
    // Clear starts the numbering again at 1 but keeps the 40 places for reuse.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.NextSerial, 1);
    EXPECT_EQ(list.Capacity(), 40);
    EXPECT_EQ(list.GetItem(0), nullptr);
}

TEST(TStarList, CopyRenumbersAndKeepsTheTemplateCount)
{
    TStarList a;
    for (int32_t i = 0; i < 5; ++i)
        a.Add(StarAt(float(i), 0.0f));
    // Two deletions from the front leave the stars at 2, 3 and 4, so copied serials of 1 to 3 can
    // be told from carried-over ones.
    a.Delete(0);
    a.Delete(0);
    a.TemplateCount = 2;
    TStarList b;
    b.Add(StarAt(100.0f, 0.0f));
    // The star already in b is replaced, not kept: the count becomes 3 and not 4.
    a.CopyTo(b);
    ASSERT_EQ(b.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(b.GetItem(i)->Serial, i + 1);
        EXPECT_EQ(b.GetItem(i)->Xc, float(i + 2));
    }
    EXPECT_EQ(b.TemplateCount, 2);
    // The number of stars to append must be fixed before the first one is added, otherwise the
    // list would chase its own end. Entry 5 is the copy of entry 2, with Xc = 4.
    b.AddList(b); // a list may append itself
    ASSERT_EQ(b.Count(), 6);
    EXPECT_EQ(b.GetItem(5)->Serial, 6);
    EXPECT_EQ(b.GetItem(5)->Xc, 4.0f);
}

TEST(TStarList, AddStarRaDecAndToggleStar)
{
    TStarList list;
    list.AddStarRaDec(10.6, 20.4, 150.0, -20.0);
    const TStarItem& s = *list.GetItem(0);
    // The peak pixel is rounded here, 10.6 to 11, unlike in StarAt, which cuts.
    EXPECT_EQ(s.X, 11);
    EXPECT_EQ(s.Y, 20);
    EXPECT_EQ(s.Xc, 10.6f);
    // The star becomes an astrometric reference, yet HasRADec stays false although coordinates
    // were passed in, so the two flags must be read separately.
    EXPECT_TRUE(s.AstroRef);
    EXPECT_FALSE(s.HasRADec);
    EXPECT_EQ(s.Aperture, 0);

    // 2 pixels away in both coordinates: the existing star goes.
    EXPECT_FALSE(list.ToggleStar(StarAt(12.6f, 22.4f)));
    EXPECT_EQ(list.Count(), 0);
    // The star toggled next has its peak at 13, two columns from 11, but its centroid three
    // columns away. It is added, so the centroids decide and not the peak pixels.
    list.AddStarRaDec(10.6, 20.4, 150.0, -20.0);
    // 3 pixels away: a new star.
    EXPECT_TRUE(list.ToggleStar(StarAt(13.6f, 20.4f)));
    EXPECT_EQ(list.Count(), 2);
}

TEST(TStarList, DeletingOperationsAndOutOfRangeIndexes)
{
    TStarList list;
    for (int32_t i = 0; i < 6; ++i) {
        TStarItem s = StarAt(float(10 * i), float(10 * i));
        s.SN = float(i);
        list.Add(s);
    }
    // Out-of-range indexes and a truncation to a negative or the current count leave all six stars
    // in place.
    list.Delete(-1);
    list.Delete(6);
    list.Truncate(-1);
    list.Truncate(6);
    EXPECT_EQ(list.Count(), 6);
    // The nearest stars, at 20 and 30, are 5 away on each axis, so a tolerance of 4 misses and 5
    // hits: the limit is inclusive.
    EXPECT_FALSE(list.DeleteNear(25, 25, 4));
    EXPECT_TRUE(list.DeleteNear(25, 25, 5)); // the first within 5: (20, 20)
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.FindNearInt(20, 20, 0), -1);
    // The star with S/N 0 goes and the one with exactly 1.0 stays.
    list.DeleteBelowSNR(1.0);
    EXPECT_EQ(list.GetItem(0)->SN, 1.0f);
    // Stars now at 10, 30, 40, 50.
    EXPECT_EQ(list.KeepInsideRect(10, 45, 0, 100), 1);
    // Both rectangle calls take minimum and maximum X, then Y, and return the number removed. The
    // first dropped the star at 50 and kept the one on the border at 10; this one drops 30.
    EXPECT_EQ(list.DeleteInsideRect(25, 35, 25, 35), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(1)->X, 40);
    list.Truncate(1);
    EXPECT_EQ(list.Count(), 1);

    for (TStarItem& s : list.Items())
        s.Flux = -1.0;
    // A flux of -1 marks a record for removal, and Pack takes the marked records out.
    list.Pack();
    EXPECT_EQ(list.Count(), 0);
}

TEST(TStarList, Searches)
{
    TStarList list;
    list.Add(StarAt(10.0f, 10.0f));
    list.Add(StarAt(20.0f, 20.0f));
    list.Add(StarAt(12.0f, 11.0f));
    // Stars 0 and 2 are both 1 and 0.5 away. That is 1.12 in a straight line, beyond the
    // tolerance, so FindNear compares each axis by itself with the limit included.
    EXPECT_EQ(list.FindNear(11.0, 10.5, 1.0), 0); // first in list order
    EXPECT_EQ(list.FindNear(11.9, 10.5, 1.0), 2);
    EXPECT_EQ(list.FindNear(40.0, 40.0, 5.0), -1);
    EXPECT_EQ(list.FindNearest(11.9, 10.9, 5.0, 0), 2);
    // The last argument limits the search to the first entries, with 0 meaning the whole list.
    // Star 2 is nearer but is the third entry, so it is not considered.
    EXPECT_EQ(list.FindNearest(11.9, 10.9, 5.0, 2), 0); // only the first two
    EXPECT_EQ(list.FindNearest(7.0, 10.0, 3.0, 0), -1); // strictly inside
    EXPECT_EQ(list.FindNearest(11.0, 10.5, 5.0, 0), 0); // tie goes to the first
}

TEST(TStarList, PeakPositionUsesTheCentroidOnlyWhenBothArePositive)
{
    TStarList list;
    // Xc is 0, so the valid Yc of 14.6 is ignored too and the pair falls back to the peak pixel
    // (3, 4), never a mix of both sources.
    TStarItem s = StarAt(0.0f, 14.6f);
    s.X = 3;
    s.Y = 4;
    list.Add(s);
    list.Add(StarAt(7.5f, 14.6f));
    int32_t x = -1, y = -1;
    ASSERT_TRUE(list.GetPeakPosition(0, x, y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    ASSERT_TRUE(list.GetPeakPosition(1, x, y));
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 15);
    EXPECT_FALSE(list.GetPeakPosition(2, x, y));
}

TEST(TStarList, FlagsSelectionAndHighlight)
{
    TStarList list;
    for (int32_t i = 0; i < 4; ++i)
        list.Add(StarAt(float(i), 0.0f));
    list.GetItem(0)->AstroRef = true;
    list.GetItem(1)->PhotoRef = true;
    // The list is stricter than the single star: 50 counts as a colour index for TStarItem but not
    // for HasColorIndices.
    list.GetItem(3)->BV = 50.0f;
    EXPECT_FALSE(list.HasColorIndices());
    list.GetItem(3)->BV = 0.6f;
    EXPECT_TRUE(list.HasColorIndices());
    EXPECT_FALSE(list.HasCoordinates());
    list.GetItem(2)->HasRADec = true;
    EXPECT_TRUE(list.HasCoordinates());
    EXPECT_EQ(list.CountAstrometricRefs(), 1);
    EXPECT_EQ(list.CountPhotometricRefs(), 1);
    // Stars 0 and 1 are references of either kind. Star 2 has coordinates, but these alone do not
    // make it a reference.
    EXPECT_EQ(list.FirstNonReference(), 2);

    list.SelectOnly(2);
    // An index outside the list leaves the earlier selection of star 2 as it is.
    list.SelectOnly(9);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(list.GetItem(i)->Selected, i == 2);
    EXPECT_FALSE(list.HighlightOnly(1));
    EXPECT_TRUE(list.HighlightOnly(3));
    EXPECT_FALSE(list.GetItem(1)->Highlighted);
    EXPECT_TRUE(list.GetItem(3)->Highlighted);
}

TEST(TStarList, SortsAreDescendingByTheirField)
{
    const double flux[] = {3, 9, 1, 7, 7, 5, 0, 12, 2};
    TStarList list;
    for (const double f : flux) {
        // FWHM and PSNR fall as the flux rises, while roundness rises with it. Each sort below
        // must therefore reverse the order left by the one before, and a sort that did nothing
        // would be noticed. The two stars of flux 7 are equal in all fields, so the order of ties
        // is not tested.
        TStarItem s = StarAt(float(f), 0.0f, f, float(20 - f));
        s.Roundness = float(f / 20.0);
        s.PSNR = float(100 - f);
        list.Add(s);
    }
    list.SortByFlux();
    EXPECT_EQ(Fluxes(list), (std::vector<double>{12, 9, 7, 7, 5, 3, 2, 1, 0}));
    // Records move whole.
    for (const TStarItem& s : list.Items())
        EXPECT_EQ(s.Xc, float(s.Flux));
    list.SortByFWHM();
    EXPECT_EQ(Fluxes(list), (std::vector<double>{0, 1, 2, 3, 5, 7, 7, 9, 12}));
    list.SortByRoundness();
    EXPECT_EQ(Fluxes(list), (std::vector<double>{12, 9, 7, 7, 5, 3, 2, 1, 0}));
    list.SortByPSNR();
    EXPECT_EQ(Fluxes(list), (std::vector<double>{0, 1, 2, 3, 5, 7, 7, 9, 12}));
}

TEST(TStarList, RemoveOverlappingKeepsTheEarlierOfClosePairs)
{
    struct Case
    {
        const char* name;
        float x0;
        float dx, dy;
        float fwhmA, fwhmB;
        int32_t kept;
    };
    // A pair overlaps if it is at most 6 pixels apart on each axis and closer than its mean FWHM.
    // At 5 pixels, widths 6 and 5 average 5.5 and overlap, while 4 and 5 average 4.5 and do not.
    // Seven pixels on one axis are too many even for a mean of 20.
    const Case cases[] = {
        {"5 px, FWHM 6 and 5", 100.0f, 5.0f, 0.0f, 6.0f, 5.0f, 1},
        {"5 px, FWHM 4 and 5", 100.0f, 5.0f, 0.0f, 4.0f, 5.0f, 2},
        {"3 and 4 px, FWHM 6", 100.0f, 3.0f, 4.0f, 6.0f, 6.0f, 1},
        {"7 px in one axis", 100.0f, 7.0f, 0.0f, 20.0f, 20.0f, 2},
        {"6 px in each axis", 100.0f, 6.0f, 6.0f, 20.0f, 20.0f, 1},
        {"across a bucket edge", 30.0f, 4.0f, 0.0f, 6.0f, 6.0f, 1},
        {"left of column 0", -3.0f, 4.0f, 0.0f, 6.0f, 6.0f, 1},
    };
    for (const Case& c : cases) {
        TStarList list;
        list.Add(StarAt(c.x0, 50.0f, 10.0, c.fwhmA));
        list.Add(StarAt(c.x0 + c.dx, 50.0f + c.dy, 20.0, c.fwhmB));
        list.RemoveOverlapping();
        ASSERT_EQ(list.Count(), c.kept) << c.name;
        // The first star survives although it is the fainter one. List order decides, so a caller
        // who wants the brightest kept must sort by flux first.
        EXPECT_EQ(list.GetItem(0)->Flux, 10.0) << c.name;
    }
}

TEST(TStarList, RemoveOverlappingMarkedStarsMarkNothing)
{
    // A overlaps B and B overlaps C, but A and C lie apart: B goes, C stays.
    TStarList list;
    list.Add(StarAt(100.0f, 50.0f, 30.0, 5.0f));
    list.Add(StarAt(104.0f, 50.0f, 20.0, 5.0f));
    list.Add(StarAt(108.0f, 50.0f, 10.0, 5.0f));
    // B and C are 4 pixels apart with a mean FWHM of 5, so B would remove C if it still counted.
    // It is already marked by A, and A is 8 pixels from C.
    list.RemoveOverlapping();
    EXPECT_EQ(Fluxes(list), (std::vector<double>{30.0, 10.0}));
}

TEST(TStarList, RemoveOverlappingOnADenseFieldMatchesAllPairs)
{
    // Pseudo-random stars in a 3000 x 100 strip; the result must equal the
    // plain all-pairs rule wherever no bucket overflows.
    TStarList list;
    uint32_t seed = 12345;
    // The unsigned product wraps around, which is well defined. The upper 24 bits divided by 2^24
    // give a value from 0 up to, but not including, 1.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / float(1 << 24);
    };
    for (int32_t i = 0; i < 600; ++i)
        list.Add(StarAt(3000.0f * next(), 100.0f * next(), 1000.0 - i, 2.0f + 4.0f * next()));
    std::vector<bool> gone(list.Count(), false);
    for (int32_t i = 0; i < list.Count(); ++i) {
        // A star already removed must not remove others, as in the three-star test above.
        if (gone[i]) continue;
        const TStarItem& a = *list.GetItem(i);
        for (int32_t j = i + 1; j < list.Count(); ++j) {
            const TStarItem& b = *list.GetItem(j);
            const double dx = std::abs(a.Xc - b.Xc), dy = std::abs(a.Yc - b.Yc);
            const double m = (a.FWHM + b.FWHM) / 2.0;
            if (dx <= 6 && dy <= 6 && m * m > dx * dx + dy * dy) gone[j] = true;
        }
    }
    std::vector<double> expected;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (!gone[i]) expected.push_back(list.GetItem(i)->Flux);
    // Guards against an empty check: without any overlap in the field the comparison below would
    // prove nothing. The expected list has to be complete before RemoveOverlapping changes the
    // stars.
    ASSERT_LT(expected.size(), 600u);
    list.RemoveOverlapping();
    EXPECT_EQ(Fluxes(list), expected);
}

TEST(TStarList, CellFunctions)
{
    // Cells are numbered row by row from 0, and a position on a dividing line belongs to the
    // higher cell.
    EXPECT_EQ(TStarList::ImageQuadrant(49.9, 49.9, 100, 100), 0);
    EXPECT_EQ(TStarList::ImageQuadrant(50.0, 10.0, 100, 100), 1);
    EXPECT_EQ(TStarList::ImageQuadrant(10.0, 50.0, 100, 100), 2);
    EXPECT_EQ(TStarList::ImageQuadrant(99.0, 99.0, 100, 100), 3);
    // Positions outside the image are clamped: column 0 and row 2 of three give 2 x 3 + 0 = 6.
    EXPECT_EQ(TStarList::ImageNinth(-5.0, 150.0, 90, 90), 6);
    EXPECT_EQ(TStarList::ImageNinth(45.0, 30.0, 90, 90), 4);
    EXPECT_EQ(TStarList::ImageSixteenth(99.0, 0.0, 100, 100), 3);
    // Column 1 and row 3 of four give 3 x 4 + 1 = 13.
    EXPECT_EQ(TStarList::ImageSixteenth(25.0, 75.0, 100, 100), 13);
}

TEST(TStarList, SpreadOverQuadrantsLowersTheSurplusOfEachQuadrant)
{
    TStarList seven;
    for (int32_t i = 0; i < 7; ++i)
        seven.Add(StarAt(10.0f, 10.0f, i + 1.0));
    // Seven stars are left as they are, although all share one quadrant and would exceed the four
    // kept per quadrant.
    seven.SpreadOverQuadrants(1, 100, 100);
    EXPECT_EQ(Fluxes(seven), (std::vector<double>{1, 2, 3, 4, 5, 6, 7})); // not even sorted

    // Six bright stars in the first quadrant, two faint in the fourth.
    TStarList list;
    for (int32_t i = 0; i < 6; ++i)
        list.Add(StarAt(10.0f, 10.0f, 100.0 - i));
    list.Add(StarAt(90.0f, 90.0f, 2.0));
    list.Add(StarAt(90.0f, 90.0f, 1.0));
    // The stars of flux 96 and 95 are the surplus and are multiplied by 0.0001. The list is then
    // in descending order again, which places them behind the two faint stars of the other
    // quadrant.
    list.SpreadOverQuadrants(1, 100, 100); // at least 4 kept per quadrant
    ASSERT_EQ(list.Count(), 8);
    EXPECT_EQ(Fluxes(list)[3], 97.0);
    EXPECT_EQ(Fluxes(list)[4], 2.0);
    EXPECT_EQ(Fluxes(list)[5], 1.0);
    EXPECT_NEAR(Fluxes(list)[6], 96.0 * 0.0001, 1e-12);
    EXPECT_NEAR(Fluxes(list)[7], 95.0 * 0.0001, 1e-12);
}

TEST(TStarList, SpreadOverNinthsCompoundsTheFactor)
{
    TStarList list;
    for (int32_t i = 0; i < 12; ++i)
        list.Add(StarAt(10.0f, 10.0f, 1000.0));
    list.SpreadOverNinths(1, 90, 90); // keeps 2 per cell
    const std::vector<double> f = Fluxes(list);
    EXPECT_EQ(f[0], 1000.0);
    EXPECT_EQ(f[1], 1000.0);
    // Each further surplus star is lowered by another factor of 0.01: 1000 becomes 10, then 0.1,
    // then 0.001. The quadrant version gives its surplus stars one common factor.
    EXPECT_NEAR(f[2], 10.0, 1e-9);
    EXPECT_NEAR(f[3], 0.1, 1e-12);
    EXPECT_NEAR(f[4], 0.001, 1e-14);
}

TEST(TStarList, SpreadStarsChoosesCellsAndK)
{
    // Every star in one cell, fluxes descending: the number of stars kept at
    // full flux shows the cells and K chosen.
    struct Case
    {
        int32_t stars;
        int32_t n;
        int32_t keptFull;
    };
    // The divisions drop the remainder: 42 div 4 is 10, so 11 stars stay, and 88 div 16 is 5, so 6
    // stay. The last two cases use the same n, so the number of stars alone switches from ninths
    // to quadrants.
    const Case cases[] = {
        {200, 40, 11}, // quadrants, k = (40 + 2) div 4 + 1
        {200, 80, 6},  // sixteenths, k = (80 + 8) div 16 + 1
        {100, 50, 7},  // ninths, k = (50 + 5) div 9 + 1
        {83, 50, 14},  // quadrants below 84 stars, k = (50 + 2) div 4 + 1
    };
    for (const Case& c : cases) {
        TStarList list;
        for (int32_t i = 0; i < c.stars; ++i)
            list.Add(StarAt(1.0f, 1.0f, 1e6 - i));
        list.SpreadStars(c.n, 1000, 1000);
        int32_t full = 0;
        for (const TStarItem& s : list.Items())
            if (s.Flux > 1e5) ++full;
        EXPECT_EQ(full, c.keptFull) << c.stars << " stars, n " << c.n;
    }
}

TEST(TStarList, DeleteFromCrowdedQuadrantTakesTheLastStarThere)
{
    TStarList list;
    list.Add(StarAt(10.0f, 10.0f, 9.0));
    list.Add(StarAt(90.0f, 10.0f, 8.0));
    list.Add(StarAt(90.0f, 12.0f, 7.0));
    list.Add(StarAt(10.0f, 90.0f, 6.0));
    list.Add(StarAt(10.0f, 92.0f, 5.0));
    list.Add(StarAt(50.0f, 50.0f, 4.0)); // quadrant 3
    // The star of flux 7 goes, being the last in list order within quadrant 1. In a list sorted by
    // flux that is the faintest one there.
    list.DeleteFromCrowdedQuadrant(100, 100);
    // Quadrants 1 and 2 hold two each: the lower number wins.
    EXPECT_EQ(Fluxes(list), (std::vector<double>{9, 8, 6, 5, 4}));
    TStarList three;
    for (int32_t i = 0; i < 3; ++i)
        three.Add(StarAt(1.0f, 1.0f, i));
    // With three stars the call removes nothing, even though all of them lie in the same quadrant.
    three.DeleteFromCrowdedQuadrant(100, 100);
    EXPECT_EQ(three.Count(), 3);
}

TEST(TStarList, Geometry)
{
    TStarList list;
    list.Add(StarAt(2.0f, 3.0f));
    list.Add(StarAt(10.0f, 7.0f));
    list.Add(StarAt(50.0f, 50.0f));
    // Mirroring maps x to width - 1 - x, here 100 - 1 - 2 = 97, and moves the peak pixel along. In
    // Y it is 60 - 1 - 3 = 56.
    list.Mirror(true, false, 100, 60);
    EXPECT_EQ(list.GetItem(0)->Xc, 97.0f);
    EXPECT_EQ(list.GetItem(0)->X, 97);
    EXPECT_EQ(list.GetItem(0)->Yc, 3.0f);
    list.Mirror(true, true, 100, 60);
    EXPECT_EQ(list.GetItem(0)->Xc, 2.0f);
    EXPECT_EQ(list.GetItem(0)->Yc, 56.0f);
    EXPECT_EQ(list.GetItem(0)->Y, 56);
    // This third call undoes the remaining flip in Y, so the bounds below refer to the original
    // positions.
    list.Mirror(false, true, 100, 60);

    double minX, maxX, minY, maxY;
    // The count limits the bounds to the first two stars, leaving out the one at (50, 50). The
    // four results are read only after the call has reported success.
    ASSERT_TRUE(list.GetBounds(2, minX, maxX, minY, maxY));
    EXPECT_EQ(minX, 2.0);
    EXPECT_EQ(maxX, 10.0);
    EXPECT_EQ(minY, 3.0);
    EXPECT_EQ(maxY, 7.0);
    EXPECT_DOUBLE_EQ(list.Extent(2), std::hypot(8.0, 4.0));
    EXPECT_EQ(list.Extent(1), 0.0);
    TStarList empty;
    EXPECT_FALSE(empty.GetBounds(5, minX, maxX, minY, maxY));

    list.Shift(1.5, -2.0);
    EXPECT_EQ(list.GetItem(1)->Xc, 11.5f);
    // TStarItem::Offset, by contrast, also recalculates the peak. After a Shift the two positions
    // no longer agree.
    EXPECT_EQ(list.GetItem(1)->X, 10); // Shift leaves the peak pixel
    EXPECT_EQ(list.GetItem(1)->Yc, 5.0f);
}

TEST(TStarList, ShiftInsideImageKeepsTheMargin)
{
    TStarList list;
    list.Add(StarAt(1.0f, 40.0f));
    list.Add(StarAt(30.0f, 58.0f));
    // The star at X = 1 needs +3 to reach the margin, and the one at Y = 58 needs -3.
    list.ShiftInsideImage(100, 60, 4);
    EXPECT_EQ(list.GetItem(0)->Xc, 4.0f);
    EXPECT_EQ(list.GetItem(1)->Yc, 55.0f); // 60 - 1 - 4
    // Too wide for the margin: centred.
    TStarList wide;
    wide.Add(StarAt(1.0f, 10.0f));
    wide.Add(StarAt(97.0f, 10.0f));
    // The stars span 96 columns but the margins leave 4 to 95. The middle of the stars, 49, moves
    // to the image centre 49.5, so both shift by 0.5.
    wide.ShiftInsideImage(100, 60, 4);
    EXPECT_EQ(wide.GetItem(0)->Xc, 1.5f);
    EXPECT_EQ(wide.GetItem(1)->Xc, 97.5f);
}

TEST(TStarList, Statistics)
{
    TStarList list;
    double f, r, sn, p;
    // An empty list must yield zeros and not divide by its count; the four variables hold no value
    // before this call.
    list.AverageShape(f, r, sn, p);
    EXPECT_EQ(f + r + sn + p, 0.0);
    EXPECT_EQ(list.MeanSNR(5), 0.0);
    for (int32_t i = 1; i <= 4; ++i) {
        TStarItem s = StarAt(0, 0, 0, float(i));
        s.SN = float(10 * i);
        s.Roundness = 0.5f;
        s.PSNR = float(i);
        list.Add(s);
    }
    // The mean covers the first two stars, (10 + 20) / 2. A count larger than the list, as in the
    // next line, is cut to its four stars.
    EXPECT_EQ(list.MeanSNR(2), 15.0);
    EXPECT_EQ(list.MeanSNR(100), 25.0);
    list.AverageShape(f, r, sn, p);
    EXPECT_EQ(f, 2.5);
    EXPECT_EQ(r, 0.5);
    EXPECT_EQ(sn, 25.0);
    EXPECT_EQ(p, 2.5);
}

TEST(TStarList, SelfTestPasses)
{
    EXPECT_NO_THROW(TStarList::SelfTest());
}

} // namespace
} // namespace ov
