/*
 * Checks how a solution gets into and out of FITS header cards. Reading converts degrees to
 * radians and 1-based reference pixels to 0-based ones, picks one group of matrix cards, and takes
 * up SIP terms only once the linear part is usable; writing does the reverse and removes cards
 * that would contradict the new solution. Most tests build a header in memory, pass it through
 * ReadLinear, ReadFromHeader or WriteToHeader, and compare fields or cards. The target record
 * often holds old SIP terms beforehand, because a read has to replace them.
 */
#include "base/fits/TFitsStrings.h"
#include "base/wcs/TWcsSolution.h"

#include "core/base/wcs/WcsTestHeaders.h"
#include "core/base/wcs/WcsTestSolutions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::AddModerateSip;
using test::HeaderWith;
using test::kRad;
using test::LinearSolution;
using test::NumberCard;

// The reference cards every case below shares: CRPIX 1-based, CRVAL in degrees.
std::vector<std::string> ReferenceCards()
{
    // CRPIX 51 and 41 become 50 and 40 in the solution, which counts pixels from 0.
    return {NumberCard("CRPIX1", 51.0), NumberCard("CRPIX2", 41.0), NumberCard("CRVAL1", 83.5),
            NumberCard("CRVAL2", -5.25)};
}

// The reference cards go in before the extra ones, so CRPIX1 is the first card after the
// structural block. The replacement test relies on that position.
TFitsStrings ReferenceHeaderWith(const std::vector<std::string>& more)
{
    TFitsStrings h = HeaderWith({});
    for (const std::string& card : ReferenceCards())
        h.AddCard(card);
    for (const std::string& card : more)
        h.AddCard(card);
    return h;
}

// The CD matrix of the solution in degrees per pixel.
std::array<double, 4> CDDeg(const TWcsSolution& w)
{
    // kRad is the radians in one degree, so dividing by it undoes the conversion made on reading
    // and lets the tables below use the units of the cards.
    return {w.CD11 / kRad, w.CD12 / kRad, w.CD21 / kRad, w.CD22 / kRad};
}

// The tolerance is absolute, in degrees per pixel. Against terms near 1e-4 it allows a relative
// error of about 1e-11, enough for the trip through radians and back.
void ExpectCD(const TWcsSolution& w, const std::array<double, 4>& expected, const std::string& name)
{
    const std::array<double, 4> cd = CDDeg(w);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(cd[i], expected[i], 1e-15) << name << " term " << i;
}

TEST(WcsHeader, ReadsTheReferencePoint)
{
    TWcsSolution w;
    w.InitDefault(100, 80);
    ASSERT_TRUE(w.ReadLinear(ReferenceHeaderWith({NumberCard("CDELT1", -2e-4), NumberCard("CDELT2", 2e-4)})));
    EXPECT_EQ(w.CRPIX1, 50.0);
    EXPECT_EQ(w.CRPIX2, 40.0);
    EXPECT_NEAR(w.CRVAL1, 83.5 * kRad, 1e-15);
    EXPECT_NEAR(w.CRVAL2, -5.25 * kRad, 1e-15);
    // The sine of the declination and the inverse matrix are checked because ReadLinear has to
    // refresh the derived fields itself; no UpdateDerived call follows it here.
    EXPECT_NEAR(w.sinDec0, std::sin(-5.25 * kRad), 1e-15);
    EXPECT_NEAR(w.iCD11, -1.0 / (2e-4 * kRad), 1e-6);
}

TEST(WcsHeader, TakesTheFirstMatrixGroupPresent)
{
    // A turn of 30 degrees has different sine and cosine, so exchanged terms cannot cancel out as
    // they would at 45 degrees.
    const double c30 = std::cos(30.0 * kRad);
    const double s30 = std::sin(30.0 * kRad);
    struct Case
    {
        std::string name;
        std::vector<std::string> cards;
        std::array<double, 4> cd; // degrees per pixel
    };
    // A complete CDi_j set wins, then the old CD cards. PC terms are multiplied by the CDELT of
    // their row, so CDELT1 = -2e-4 with PC1_2 = 0.5 gives CD12 = -1e-4. CDELT with CROTA2 instead
    // puts CDELT2 into CD12: -3e-4 sin 30 = -1.5e-4. An incomplete CDi_j set gives way to a later
    // group and is filled with zeros only when no other group is there.
    const std::vector<Case> cases = {
        {"CD cards before CDELT and CROTA2",
         {NumberCard("CDELT1", -1.0), NumberCard("CDELT2", 1.0), NumberCard("CROTA2", 45.0),
          NumberCard("CD1_1", -1e-4), NumberCard("CD1_2", 2e-5), NumberCard("CD2_1", 3e-5),
          NumberCard("CD2_2", 1.1e-4)},
         {-1e-4, 2e-5, 3e-5, 1.1e-4}},
        {"old CD cards",
         {NumberCard("CD001001", -1e-4), NumberCard("CD001002", 2e-5), NumberCard("CD002001", 3e-5),
          NumberCard("CD002002", 1.1e-4), NumberCard("CDELT1", -1.0), NumberCard("CDELT2", 1.0)},
         {-1e-4, 2e-5, 3e-5, 1.1e-4}},
        {"old PC cards with CDELT",
         {NumberCard("CDELT1", -2e-4), NumberCard("CDELT2", 3e-4), NumberCard("PC001001", c30),
          NumberCard("PC001002", -s30), NumberCard("PC002001", s30), NumberCard("PC002002", c30)},
         {-2e-4 * c30, 2e-4 * s30, 3e-4 * s30, 3e-4 * c30}},
        {"CDELT without CROTA2 is diagonal",
         {NumberCard("CDELT1", -2e-4), NumberCard("CDELT2", 3e-4)},
         {-2e-4, 0.0, 0.0, 3e-4}},
        {"CDELT with CROTA2",
         {NumberCard("CDELT1", -2e-4), NumberCard("CDELT2", 3e-4), NumberCard("CROTA2", 30.0)},
         {-2e-4 * c30, -3e-4 * s30, -2e-4 * s30, 3e-4 * c30}},
        {"three of the four CD cards fall through to CDELT",
         {NumberCard("CD1_1", -1e-4), NumberCard("CD1_2", 2e-5), NumberCard("CD2_2", 1.1e-4),
          NumberCard("CDELT1", -2e-4), NumberCard("CDELT2", 3e-4)},
         {-2e-4, 0.0, 0.0, 3e-4}},
        {"three of the four CD cards fall through to the old CD cards",
         {NumberCard("CD1_1", -1e-4), NumberCard("CD1_2", 2e-5), NumberCard("CD2_1", 3e-5),
          NumberCard("CD001001", -5e-4), NumberCard("CD001002", 0.0), NumberCard("CD002001", 0.0),
          NumberCard("CD002002", 5e-4)},
         {-5e-4, 0.0, 0.0, 5e-4}},
        {"PCi_j with CDELTi",
         {NumberCard("PC1_1", c30), NumberCard("PC1_2", -s30), NumberCard("PC2_1", s30),
          NumberCard("PC2_2", c30), NumberCard("CDELT1", -2e-4), NumberCard("CDELT2", 3e-4)},
         {-2e-4 * c30, 2e-4 * s30, 3e-4 * s30, 3e-4 * c30}},
        {"PCi_j before CDELT with CROTA2",
         {NumberCard("CDELT1", -2e-4), NumberCard("CDELT2", 3e-4), NumberCard("CROTA2", 10.0),
          NumberCard("PC1_2", 0.5)},
         {-2e-4, -1e-4, 0.0, 3e-4}},
        {"missing PCi_j are those of the identity",
         {NumberCard("PC1_2", 0.25), NumberCard("PC2_1", -0.5), NumberCard("CDELT1", 4e-4),
          NumberCard("CDELT2", 2e-4)},
         {4e-4, 1e-4, -1e-4, 2e-4}},
        {"missing CDELTi are 1",
         {NumberCard("PC1_1", -1e-4), NumberCard("PC2_2", 1e-4)},
         {-1e-4, 0.0, 0.0, 1e-4}},
        {"missing CDi_j are 0 without any other group",
         {NumberCard("CD1_1", -1e-4), NumberCard("CD2_2", 1.2e-4)},
         {-1e-4, 0.0, 0.0, 1.2e-4}},
        {"only the off-diagonal CDi_j",
         {NumberCard("CD1_2", 1e-4), NumberCard("CD2_1", 1e-4)},
         {0.0, 1e-4, 1e-4, 0.0}},
    };
    for (const Case& c : cases) {
        TWcsSolution w;
        w.InitDefault(100, 80);
        // Old SIP terms are planted so that the last two checks prove ReadLinear drops them. Kept,
        // they would bend a solution that the new header describes as linear.
        AddModerateSip(w, true);
        ASSERT_TRUE(w.ReadLinear(ReferenceHeaderWith(c.cards))) << c.name;
        ExpectCD(w, c.cd, c.name);
        EXPECT_FALSE(w.HasSip) << c.name;
        EXPECT_EQ(w.A.Coef[4], 0.0) << c.name;
    }
}

TEST(WcsHeader, RefusesHeadersWithoutAUsableSolution)
{
    const std::string cd11 = NumberCard("CD1_1", -1e-4);
    const std::string cd12 = NumberCard("CD1_2", 0.0);
    const std::string cd21 = NumberCard("CD2_1", 0.0);
    const std::string cd22 = NumberCard("CD2_2", 1e-4);
    struct Case
    {
        std::string name;
        std::vector<std::string> cards;
    };
    // Each case breaks one requirement: a reference card is absent, the matrix cards are too few,
    // or the matrix has no usable inverse. CDELT1 with CROTA2 is too few, since without PC cards a
    // missing CDELT2 is not taken as 1. In the last case the product of the scales is near 1e400,
    // which overflows to infinity.
    const std::vector<Case> cases = {
        {"no CRPIX1",
         {NumberCard("CRPIX2", 1.0), NumberCard("CRVAL1", 1.0), NumberCard("CRVAL2", 1.0), cd11, cd12, cd21,
          cd22}},
        {"no CRVAL2",
         {NumberCard("CRPIX1", 1.0), NumberCard("CRPIX2", 1.0), NumberCard("CRVAL1", 1.0), cd11, cd12, cd21,
          cd22}},
        {"no matrix",
         {NumberCard("CRPIX1", 1.0), NumberCard("CRPIX2", 1.0), NumberCard("CRVAL1", 1.0),
          NumberCard("CRVAL2", 1.0), NumberCard("CDELT1", 1e-4), NumberCard("CROTA2", 5.0)}},
        // Powers of two: the determinant is exactly 0 in radians too.
        {"singular CD",
         {NumberCard("CRPIX1", 1.0), NumberCard("CRPIX2", 1.0), NumberCard("CRVAL1", 1.0),
          NumberCard("CRVAL2", 1.0), NumberCard("CD1_1", 0.000244140625), NumberCard("CD1_2", 0.00048828125),
          NumberCard("CD2_1", 0.0001220703125), NumberCard("CD2_2", 0.000244140625)}},
        {"zero CDELT",
         {NumberCard("CRPIX1", 1.0), NumberCard("CRPIX2", 1.0), NumberCard("CRVAL1", 1.0),
          NumberCard("CRVAL2", 1.0), NumberCard("CDELT1", 0.0), NumberCard("CDELT2", 1e-4)}},
        {"scale beyond the doubles",
         {NumberCard("CRPIX1", 1.0), NumberCard("CRPIX2", 1.0), NumberCard("CRVAL1", 1.0),
          NumberCard("CRVAL2", 1.0), NumberCard("CDELT1", 1e200), NumberCard("CDELT2", 1e200)}},
    };
    for (const Case& c : cases) {
        TFitsStrings h = HeaderWith({});
        for (const std::string& card : c.cards)
            h.AddCard(card);
        // These cards make the header a valid SIP header apart from its linear part, so HasSip
        // staying false shows that the linear failure stops the read before the polynomials.
        h.SetString("CTYPE1", "RA---TAN-SIP", true);
        h.SetInteger("A_ORDER", 2, true);
        h.SetFloat("A_2_0", 1e-6, true);
        TWcsSolution w;
        w.InitDefault(100, 80);
        // ReadLinear is tried on its own first, then through ReadFromHeader, which must pass the
        // failure on and not report success on the strength of the SIP cards.
        EXPECT_FALSE(w.ReadLinear(h)) << c.name;
        EXPECT_FALSE(w.ReadFromHeader(h)) << c.name;
        EXPECT_FALSE(w.HasSip) << c.name << ": the SIP cards are read only with a linear solution";
    }
}

TEST(WcsHeader, ReadsSipCoefficientsIntoTheirSlots)
{
    TFitsStrings h = ReferenceHeaderWith({NumberCard("CDELT1", -2e-4), NumberCard("CDELT2", 2e-4)});
    h.SetString("CTYPE1", "RA---TAN-SIP", true);
    h.SetInteger("A_ORDER", 3, true);
    // A_p_q = 100 p + 10 q + 1, B_p_q = -(100 p + 10 q + 1), order 4 for B only.
    for (int32_t k = 0; k < kSipTerms; ++k) {
        // The suffix has the form p_q, so characters 0 and 2 are the two powers. For 2_1 the value
        // is 200 + 10 + 1 = 211, which tells from the number alone which card reached a slot.
        const std::string suffix = kSipKeySuffixes[k];
        const double value = 100.0 * (suffix[0] - '0') + 10.0 * (suffix[2] - '0') + 1.0;
        if (k < 10) h.SetFloat("A_" + suffix, value, true);
        // B gets a single card of degree 4, and no B_ORDER card is set at all. B must still come
        // out as order 4 while A stays at order 3, so the flag is found for each polynomial
        // separately.
        if (k < 10 || suffix == "0_4") h.SetFloat("B_" + suffix, -value, true);
    }
    // A term of the inverse polynomial must not land in A: slot 1 is expected to hold 101 from
    // A_1_0, not 5.
    h.SetFloat("AP_1_0", 5.0, true);
    TWcsSolution w;
    w.InitDefault(100, 80);
    ASSERT_TRUE(w.ReadFromHeader(h));
    EXPECT_TRUE(w.HasSip);
    // Written out in slot order, so the table does not depend on the suffix list that built the
    // cards. Slot 6, for example, is u^2 v and holds 211.
    const double expected[kSipTerms] = {1, 101, 11, 111, 201, 21, 211, 121, 301, 31, 311, 131, 221, 401, 41};
    for (int32_t k = 0; k < kSipTerms; ++k) {
        EXPECT_EQ(w.A.Coef[k], k < 10 ? expected[k] : 0.0) << k;
        EXPECT_EQ(w.B.Coef[k], k < 10 || k == 14 ? -expected[k] : 0.0) << k;
    }
    EXPECT_FALSE(w.A.Order4);
    EXPECT_TRUE(w.B.Order4);
    EXPECT_TRUE(w.HasOrder4());

    // Not a SIP solution: plain TAN and an A_2_0 card but no A_ORDER.
    TFitsStrings plain = ReferenceHeaderWith(
        {NumberCard("CDELT1", -2e-4), NumberCard("CDELT2", 2e-4), NumberCard("A_2_0", 1e-5)});
    plain.SetString("CTYPE1", "RA---TAN", true);
    // The same record is read into again while it still holds the SIP terms from above. The read
    // succeeds as a linear one and has to clear them.
    EXPECT_TRUE(w.ReadFromHeader(plain));
    EXPECT_FALSE(w.HasSip);
    EXPECT_EQ(w.A.Coef[4], 0.0);
    EXPECT_FALSE(w.ReadSip(plain));
}

TEST(WcsHeader, ScaleAndRotationCardsDescribeTheCDMatrix)
{
    // Without the CD cards, CDELT1, CDELT2 and CROTA2 as written read back as
    // the same matrix, for every turn and both parities.
    for (double parity : {-1.0, 1.0})
        for (double rotation : {-179.0, -135.0, -90.0, -30.0, 0.0, 45.0, 90.0, 120.0, 180.0}) {
            // The scale is 1.7 arcseconds per pixel. Multiplying the first column by -1 mirrors
            // the image, which the signs of the CDELT cards have to express because a rotation
            // cannot.
            TWcsSolution w = LinearSolution(30.0, 40.0, 10.0, 20.0, 1.7, rotation);
            w.CD11 *= parity;
            w.CD21 *= parity;
            w.UpdateDerived();
            TFitsStrings h = HeaderWith({});
            w.WriteToHeader(h);
            // With the CD cards gone, ReadLinear has to fall back on CDELT and CROTA2. Left in,
            // they would win and the test would say nothing about the scale and rotation cards.
            for (const char* key : {"CD1_1", "CD1_2", "CD2_1", "CD2_2"})
                h.DeleteKey(key);
            TWcsSolution back;
            back.InitDefault(10, 10);
            ASSERT_TRUE(back.ReadLinear(h));
            // Fields 4 to 7 are the CD terms. The matrices are compared and not the cards, because
            // negating both CDELT values and turning by 180 degrees describes the same matrix.
            for (int32_t i = 4; i < 8; ++i)
                EXPECT_NEAR(*WcsFieldPtr(back, i), *WcsFieldPtr(w, i), 1e-17)
                    << "parity " << parity << " rotation " << rotation << " field " << i;
        }
}

// The keywords of the cards after the structural ones, in order.
std::vector<std::string> WrittenKeys(const TFitsStrings& h)
{
    std::vector<std::string> keys;
    // Index 5 steps over the structural cards and the upper bound leaves out the closing one. The
    // keywords keep their padding to eight characters.
    for (int32_t i = 5; i < h.Count() - 1; ++i)
        keys.push_back(h.Get(i).substr(0, 8));
    return keys;
}

// Expected keywords need the same eight-character form as the ones WrittenKeys cuts from the
// cards, or short names such as EQUINOX would not compare equal.
std::string Key8(const std::string& key)
{
    return FitsKeyword8(key);
}

TEST(WcsHeader, WritesTheLinearSolutionWithScaleAndRotation)
{
    // The reference pixel 0 is chosen as the edge case: it must be written as 1, and a writer that
    // took 0 to mean unset would fail here.
    TWcsSolution w = LinearSolution(83.5, -5.25, 0.0, 40.0, 2.0, 20.0);
    TFitsStrings h = HeaderWith({});
    w.WriteToHeader(h);
    std::vector<std::string> expectedKeys;
    for (const char* key : {"EQUINOX", "CTYPE1", "CTYPE2", "CRVAL1", "CRVAL2", "CRPIX1", "CRPIX2", "CD1_1",
                            "CD1_2", "CD2_1", "CD2_2", "CDELT1", "CDELT2", "CROTA1", "CROTA2"})
        expectedKeys.push_back(Key8(key));
    EXPECT_EQ(WrittenKeys(h), expectedKeys);
    bool found = false;
    EXPECT_EQ(h.GetFloat("EQUINOX", found), 2000.0);
    EXPECT_EQ(h.GetString("CTYPE1", found), "RA---TAN");
    EXPECT_EQ(h.GetString("CTYPE2", found), "DEC--TAN");
    EXPECT_NEAR(h.GetFloat("CRVAL1", found), 83.5, 1e-11);
    EXPECT_NEAR(h.GetFloat("CRVAL2", found), -5.25, 1e-12);
    // The 0-based reference pixel 0 is the header's 1.
    EXPECT_EQ(h.GetFloat("CRPIX1", found), 1.0);
    EXPECT_EQ(h.GetFloat("CRPIX2", found), 41.0);
    EXPECT_NEAR(h.GetFloat("CD1_1", found), -2.0 / 3600.0 * std::cos(20.0 * kRad), 1e-16);
    // CDELT1 carries the sign of the mirrored RA axis: -2 / 3600 = -5.56e-4 degrees per pixel. The
    // rotation then comes back as +20 and not as 200.
    EXPECT_NEAR(h.GetFloat("CDELT1", found), -2.0 / 3600.0, 1e-16);
    EXPECT_NEAR(h.GetFloat("CDELT2", found), 2.0 / 3600.0, 1e-16);
    EXPECT_EQ(h.GetFloat("CROTA1", found), 0.0);
    // An expected CROTA1 of 0.0 could also be a default for an absent card, so the found flag is
    // checked for it.
    EXPECT_TRUE(found);
    EXPECT_NEAR(h.GetFloat("CROTA2", found), 20.0, 1e-10);

    // Read back: CRPIX1 = 1 is the 0-based 0 again.
    TWcsSolution back;
    back.InitDefault(10, 10);
    ASSERT_TRUE(back.ReadFromHeader(h));
    EXPECT_EQ(back.CRPIX1, 0.0);
}

TEST(WcsHeader, WritesSipCardsInPlaceOfScaleAndRotation)
{
    for (bool order4 : {false, true}) {
        TWcsSolution w = LinearSolution(83.5, -5.25, 999.5, 749.5, 2.0, 20.0);
        AddModerateSip(w, order4);
        TFitsStrings h = HeaderWith({});
        w.WriteToHeader(h);
        std::vector<std::string> expectedKeys;
        for (const char* key : {"EQUINOX", "CTYPE1", "CTYPE2", "CRVAL1", "CRVAL2", "CRPIX1", "CRPIX2",
                                "CD1_1", "CD1_2", "CD2_1", "CD2_2"})
            expectedKeys.push_back(Key8(key));
        // Each polynomial starts with its ORDER card and continues in slot order. Slots 10 to 14
        // are the terms of degree 4, so an order-3 solution stops after ten of them.
        for (const std::string prefix : {"A_", "B_"}) {
            expectedKeys.push_back(Key8(prefix + "ORDER"));
            for (int32_t k = 0; k < (order4 ? 15 : 10); ++k)
                expectedKeys.push_back(Key8(prefix + kSipKeySuffixes[k]));
        }
        EXPECT_EQ(WrittenKeys(h), expectedKeys) << order4;
        bool found = false;
        EXPECT_EQ(h.GetString("CTYPE1", found), "RA---TAN-SIP");
        EXPECT_EQ(h.GetString("CTYPE2", found), "DEC--TAN-SIP");
        EXPECT_EQ(h.GetInteger("A_ORDER"), order4 ? 4 : 3);
        EXPECT_EQ(h.GetInteger("B_ORDER"), order4 ? 4 : 3);
        EXPECT_EQ(h.GetFloat("A_2_0", found), 2.0e-6);
        EXPECT_TRUE(h.HasSipSolution());
        // CDELT and CROTA describe a purely linear solution, so they are not added to a header
        // that has SIP terms.
        for (const char* key : {"CDELT1", "CDELT2", "CROTA1", "CROTA2"})
            EXPECT_FALSE(h.HasKey(key)) << key;
    }
}

TEST(WcsHeader, WritingReplacesCardsAndDropsContradictingOnes)
{
    // The header starts with a PC matrix, an order-4 SIP solution and inverse polynomials, none of
    // which fit the order-3 solution written over them.
    TFitsStrings h = ReferenceHeaderWith(
        {NumberCard("PC1_1", 1e-4), NumberCard("PC1_2", 0.0), NumberCard("PC2_1", 0.0),
         NumberCard("PC2_2", 1e-4), NumberCard("PC001001", 1.0), NumberCard("CDELT1", 1.0),
         NumberCard("CDELT2", 1.0), NumberCard("A_ORDER", 4.0), NumberCard("A_3_1", 1e-14),
         NumberCard("B_0_4", 1e-14), NumberCard("AP_1_0", 1e-5), NumberCard("BP_ORDER", 4.0),
         NumberCard("EXPTIME", 30.0)});
    TWcsSolution w = LinearSolution(10.0, 20.0, 5.0, 6.0, 1.0, 0.0);
    AddModerateSip(w, false);
    w.WriteToHeader(h);
    // Leftover PC cards would state a second matrix, and AP and BP cards would invert polynomials
    // that are gone. A remaining A_3_1 or B_0_4 would turn the order-3 solution into one of order
    // 4 when read.
    for (const char* key :
         {"PC1_1", "PC1_2", "PC2_1", "PC2_2", "PC001001", "A_3_1", "B_0_4", "AP_1_0", "BP_ORDER"})
        EXPECT_FALSE(h.HasKey(key)) << key;
    bool found = false;
    // Cards of the same keyword are replaced in place, once each.
    EXPECT_EQ(h.IndexOfName("CRPIX1  "), 5);
    EXPECT_EQ(h.GetFloat("CRPIX1", found), 6.0);
    int32_t crpixCards = 0;
    for (const std::string& line : h.Lines())
        if (line.starts_with("CRPIX1  =")) ++crpixCards;
    EXPECT_EQ(crpixCards, 1);
    // Other cards stay: an old CDELT1 beside SIP terms, the exposure.
    EXPECT_EQ(h.GetFloat("CDELT1", found), 1.0);
    EXPECT_EQ(h.GetFloat("EXPTIME", found), 30.0);

    // Read again, it is the solution written: the CD cards win over the old
    // CDELT, and the polynomials are of order 3.
    TWcsSolution back;
    back.InitDefault(10, 10);
    ASSERT_TRUE(back.ReadFromHeader(h));
    EXPECT_NEAR(back.CD22, w.CD22, 1e-18);
    EXPECT_TRUE(back.HasSip);
    EXPECT_FALSE(back.HasOrder4());

    // A solution without SIP written over SIP cards reads back without SIP.
    TWcsSolution linear = LinearSolution(10.0, 20.0, 5.0, 6.0, 1.0, 0.0);
    linear.WriteToHeader(h);
    // Here too the record still holds SIP terms from the read before, so both the removed cards
    // and the reset of the record are tested.
    ASSERT_TRUE(back.ReadFromHeader(h));
    EXPECT_FALSE(back.HasSip);
    EXPECT_FALSE(h.HasKey("A_2_0"));
}

TEST(WcsHeader, RoundTripKeepsTheSolution)
{
    for (bool order4 : {false, true}) {
        for (bool sip : {false, true}) {
            // Awkward values on purpose: an RA just below 360 degrees, a southern declination, a
            // reference pixel outside the image on one axis, and a turn beyond 90 degrees.
            TWcsSolution w = LinearSolution(359.9, -62.3, 1234.25, -17.5, 0.87, -143.0);
            if (sip) AddModerateSip(w, order4);
            TFitsStrings h = HeaderWith({});
            w.WriteToHeader(h);
            TWcsSolution back;
            back.InitDefault(10, 10);
            ASSERT_TRUE(back.ReadFromHeader(h));
            // The cards carry 13 significant digits.
            for (int32_t i = 0; i < 8; ++i)
                EXPECT_NEAR(*WcsFieldPtr(back, i), *WcsFieldPtr(w, i), 1e-12 * std::fabs(*WcsFieldPtr(w, i)))
                    << "field " << i;
            EXPECT_EQ(back.HasSip, sip);
            // order4 has no effect without SIP terms, so both linear passes must come back without
            // degree 4.
            EXPECT_EQ(back.HasOrder4(), sip && order4);
            for (int32_t k = 0; k < kSipTerms; ++k) {
                // The tolerance is relative, so for a coefficient of 0 it is 0 as well and the
                // value read back must be exactly zero.
                EXPECT_NEAR(back.A.Coef[k], w.A.Coef[k], 1e-12 * std::fabs(w.A.Coef[k])) << k;
                EXPECT_NEAR(back.B.Coef[k], w.B.Coef[k], 1e-12 * std::fabs(w.B.Coef[k])) << k;
            }
        }
    }
}

} // namespace
} // namespace ov
