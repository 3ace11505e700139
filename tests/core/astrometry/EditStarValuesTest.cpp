/*
 * Checks the values behind a star editing form and how they return to the star. Fill copies a star
 * into rounded values, Shown records what the form displays, the change calls report edits, and
 * WriteBack stores the result. Astrometric and photometric data are written as separate groups,
 * each only after a reported change, so that confirming the form does not degrade catalogue
 * precision. The last test covers the parsing of sexagesimal coordinates.
 */
#include "astrometry/EditStarValues.h"
#include "base/stars/TStarItem.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::test {

namespace edit_star_values_test {

TStarItem CatalogueStar()
{
    TStarItem star;
    star.Xc = 123.456f;
    star.Yc = 78.9012f;
    star.Flux = 1234.56789;
    star.RA = 270.123456;
    star.Dec = 45.5;
    star.HasRADec = true;
    star.Mag = 12.3;
    star.HasMag = true;
    star.AstroRef = true;
    star.PhotoRef = true;
    star.BV = 0.65432f;
    star.SetName("TYC 1234");
    return star;
}

} // namespace edit_star_values_test

using namespace edit_star_values_test;

TEST(EditStarValues, FillingRoundsAndKeepsWhatTheStarHas)
{
    TEditStarState state;
    const TEditStarValues v = state.Fill(CatalogueStar());
    // Positions are rounded to two decimals, flux and B-V to three; RA keeps its six decimals
    // here.
    EXPECT_DOUBLE_EQ(v.X, 123.46);
    EXPECT_DOUBLE_EQ(v.Y, 78.9);
    EXPECT_DOUBLE_EQ(v.Flux, 1234.568);
    EXPECT_DOUBLE_EQ(v.BV, 0.654);
    EXPECT_TRUE(v.HasBV);
    EXPECT_DOUBLE_EQ(v.RA, 270.123456);
    EXPECT_DOUBLE_EQ(v.Mag, 12.3);
    EXPECT_EQ(v.Name, "TYC 1234");
    EXPECT_FALSE(state.MagUnset);

    TStarItem bare;
    bare.RA = 10.0;
    bare.Mag = 5.0;
    const TEditStarValues b = state.Fill(bare);
    // RA and Mag were set without HasRADec and HasMag. The flags decide, so both are shown as 0.
    EXPECT_EQ(b.RA, 0.0);
    EXPECT_EQ(b.Mag, 0.0);
    EXPECT_FALSE(b.HasBV);
    EXPECT_TRUE(state.MagUnset);
}

TEST(EditStarValues, ConfirmingWithoutChangesKeepsTheCatalogueData)
{
    TStarItem star = CatalogueStar();
    // More digits than the form keeps, so that writing the rounded value back would be noticed.
    star.Mag = 12.34567;
    star.RA = 270.1234567;
    TEditStarState state;
    const TEditStarValues v = state.Fill(star);
    state.Shown(v);
    // Reporting the very values passed to Shown is no change, so neither group is written.
    state.RAChanged(v.RA);
    state.MagChanged(v.Mag);
    state.WriteBack(v, star);
    EXPECT_EQ(star.RA, 270.1234567);
    EXPECT_EQ(star.Mag, 12.34567);
    EXPECT_TRUE(star.AstroRef && star.PhotoRef && star.HasRADec && star.HasMag);
    // Centroid, flux, B-V and name are rewritten with their rounded values.
    EXPECT_FLOAT_EQ(star.Xc, 123.46f);
    EXPECT_EQ(star.Flux, 1234.568);
    EXPECT_FLOAT_EQ(star.BV, 0.654f);
}

TEST(EditStarValues, ChangesWriteTheirGroupOnly)
{
    TStarItem star = CatalogueStar();
    TEditStarState state;
    TEditStarValues v = state.Fill(star);
    state.Shown(v);
    v.RA = 271.0;
    v.RefA = false;
    // The report covers the whole astrometric group, so the cleared RefA is written along with the
    // RA.
    state.RAChanged(v.RA);
    v.Mag = 9.9; // typed but not reported: no photometric change
    v.HasBV = false;
    v.Name = "N\xc3\xa9w \xe2\x82\xac name that is longer than thirty-one characters";
    state.WriteBack(v, star);
    EXPECT_EQ(star.RA, 271.0);
    EXPECT_FALSE(star.AstroRef);
    EXPECT_EQ(star.Mag, 12.3);
    // 99 is the stored mark for a star without a colour index.
    EXPECT_EQ(star.BV, 99.0f);
    EXPECT_FALSE(star.HasColorIndex());
    // The euro sign becomes a question mark while the accented letter survives. The cut is at 31
    // characters, not bytes: the accented letter takes two bytes here.
    EXPECT_EQ(star.GetName(), "N\xc3\xa9w ? name that is longer than ");

    // Clicking a reference mark counts as a change of its group.
    TEditStarState clicked;
    TEditStarValues c = clicked.Fill(star);
    clicked.Shown(c);
    c.RefP = false;
    // No magnitude change is reported, so the click alone must cause PhotoRef to be written.
    clicked.RefPClicked();
    clicked.WriteBack(c, star);
    EXPECT_FALSE(star.PhotoRef);
    EXPECT_TRUE(star.HasMag);
}

TEST(EditStarValues, AMagnitudeForAStarWithoutOneMakesItAReference)
{
    TStarItem star;
    TEditStarState state;
    TEditStarValues v = state.Fill(star);
    state.Shown(v);
    ASSERT_TRUE(state.MagUnset);
    // True tells the caller that a star without a magnitude has just received its first one; the
    // test then sets RefP itself.
    EXPECT_TRUE(state.MagChanged(1.0));
    EXPECT_FALSE(state.MagChanged(13.0)); // only the first
    v.Mag = 13.0;
    v.RefP = true;
    state.WriteBack(v, star);
    EXPECT_TRUE(star.HasMag);
    EXPECT_TRUE(star.PhotoRef);
    // The value comes from v at WriteBack, not from the 1.0 reported first.
    EXPECT_EQ(star.Mag, 13.0);
    EXPECT_FALSE(star.HasRADec);
}

TEST(EditStarValues, SexagesimalTextsGiveDegrees)
{
    struct Case
    {
        const char* Text;
        double Degrees;
    };
    // Hours are multiplied by 15: 18 h is 270 degrees, and 3.6 s is 0.001 h or 0.015 degrees.
    // Absent fields count as 0.
    for (const Case& c : {Case{"18 00 00.000", 270.0}, Case{"0 0 3.6", 0.015}, Case{"12", 180.0},
                          Case{"01 02 03.456", 15.514400}, Case{"", 0.0}})
        EXPECT_DOUBLE_EQ(EditStarRAFromText(c.Text), c.Degrees) << c.Text;
    // The sign must be taken from the text, since -00 as a number loses it: "-00 30 00" is -0.5.
    // It applies to all fields, so -12 15 36 is -(12 + 0.25 + 0.01). The last case shows rounding
    // to six decimals.
    for (const Case& c : {Case{"+45 00 00.00", 45.0}, Case{"-00 30 00", -0.5}, Case{"-0 30 0", -0.5},
                          Case{"0 30 0", 0.5}, Case{"-12 15 36", -12.26}, Case{"+89 59 59.99", 89.999997}})
        EXPECT_DOUBLE_EQ(EditStarDecFromText(c.Text), c.Degrees) << c.Text;
}

} // namespace ov::test
