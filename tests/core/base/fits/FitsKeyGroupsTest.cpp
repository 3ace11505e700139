/*
 * Checks the TFitsStrings operations that treat several cards as one unit: the display levels, the
 * SIP and WCS solution keys and the photometry polynomial. A minimal header gets a group through a
 * setter or as literal cards, then the group is read back, judged or deleted, and UserCards shows
 * what remains besides the minimal cards. Cards that must survive are mixed in with some
 * deletions, so removing too much shows as a missing line.
 */
#include "base/fits/TFitsStrings.h"
#include "core/base/fits/FitsCardsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {
namespace {

using test::MinimalHeaderWith;
using test::UserCards;

TEST(FitsKeyGroups, DisplayLevelsRoundTrip)
{
    TFitsStrings h = MinimalHeaderWith({});
    h.SetDisplayLevels(0.1f, 65535.0f, 2.0f);
    // The single-precision value is widened as it is, digits and all.
    EXPECT_EQ(UserCards(h),
              (std::vector<std::string>{"AVISUMIN=      0.1000000014901", "AVISUMAX=              65535.0",
                                        "AVISUTYP=                  2.0"}));
    h.SetDisplayLevels(100.0f, 200.0f, 3.0f);
    // Six minimal cards and three level cards: the second call must overwrite the values of the
    // first, as appending would give twelve.
    EXPECT_EQ(h.Count(), 9);
    // The curve is a card of its own that SetDisplayLevels does not write, yet it is read and
    // deleted together with the levels.
    h.SetString("AVISUCRV", "0,0;1,1", true);

    double black = 0, white = 0;
    int32_t type = 0;
    std::string curve;
    EXPECT_TRUE(h.GetDisplayLevels(black, white, type, curve));
    EXPECT_EQ(black, 100.0);
    EXPECT_EQ(white, 200.0);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(curve, "0,0;1,1");

    h.DeleteDisplayLevels();
    EXPECT_EQ(h.Count(), 6);
    EXPECT_FALSE(h.GetDisplayLevels(black, white, type, curve));
    EXPECT_EQ(curve, "");
}

// Reading fails unless both levels exist, but the outputs are filled all the same: the black level
// found is returned, the missing white becomes 0.0 and the old curve is cleared. The type is cut
// toward zero, so -2.7 gives -2.
TEST(FitsKeyGroups, DisplayLevelsNeedBothLevels)
{
    const TFitsStrings onlyBlack =
        MinimalHeaderWith({"AVISUMIN=                 12.5", "AVISUTYP=                 -2.7"});
    double black = 0, white = -1;
    int32_t type = 0;
    std::string curve = "old";
    EXPECT_FALSE(onlyBlack.GetDisplayLevels(black, white, type, curve));
    EXPECT_EQ(black, 12.5);
    EXPECT_EQ(white, 0.0);
    EXPECT_EQ(type, -2);
    EXPECT_EQ(curve, "");

    const TFitsStrings onlyWhite = MinimalHeaderWith({"AVISUMAX=                 12.5"});
    EXPECT_FALSE(onlyWhite.GetDisplayLevels(black, white, type, curve));
}

TEST(FitsKeyGroups, SipSolutionScore)
{
    const std::string sip = "CTYPE1  = 'RA---TAN-SIP'";
    const std::string tan = "CTYPE1  = 'RA---TAN'";
    const std::string lowerSip = "CTYPE1  = 'ra---tan-sip'";
    const std::string a20 = "A_2_0   =      1.000000000000E-006";
    struct Case
    {
        std::vector<std::string> cards;
        bool sip;
    };
    // Three signs are weighed: the "-SIP" ending of CTYPE1, the A_ORDER card and the A_2_0 card.
    // Two of them make a solution, one does not. An order of 5 rules the header out even with both
    // other signs present, while 4.9 still passes. The ending is case-sensitive, so the lower-case
    // CTYPE1 leaves its order card as a single sign.
    const std::vector<Case> cases = {
        {{sip, "A_ORDER =                    5", a20}, false},
        {{sip, "A_ORDER =                  4.9", a20}, true},
        {{sip, "A_ORDER =                    3"}, true},
        {{tan, "A_ORDER =                    2", a20}, true},
        {{sip, a20}, true},
        {{sip}, false},
        {{tan, a20}, false},
        {{lowerSip, "A_ORDER =                    3"}, false},
        {{"A_ORDER =                    3", a20}, true},
        {{}, false},
    };
    for (const Case& c : cases) {
        const TFitsStrings h = MinimalHeaderWith(c.cards);
        EXPECT_EQ(h.HasSipSolution(), c.sip) << ::testing::PrintToString(c.cards);
    }
}

TEST(FitsKeyGroups, DeleteSipKeysKeepsLookAlikes)
{
    // The survivors each miss the key pattern in one point: a two-digit index, an equals sign in
    // column 7 instead of 9, a lower-case letter, another first letter, or a character after the
    // second index.
    TFitsStrings h = MinimalHeaderWith({
        "A_ORDER =                    3",
        "A_1_2   =                  1.0",
        "BP_0_3  =                  2.0",
        "AP_2_0  =                  3.0",
        "B_0_2   =                  4.0",
        "A_10_0  =                  5.0",
        "A_1_2 =                    6.0",
        "a_1_2   =                  7.0",
        "C_1_2   =                  8.0",
        "A_1_2X  =                  9.0",
        "B_ORDER =                    3",
        "AP_ORDER=                    3",
        "BP_ORDER=                    3",
        "OBJECT  = 'M31'",
    });
    h.DeleteSipKeys();
    EXPECT_EQ(UserCards(h), (std::vector<std::string>{
                                "A_10_0  =                  5.0",
                                "A_1_2 =                    6.0",
                                "a_1_2   =                  7.0",
                                "C_1_2   =                  8.0",
                                "A_1_2X  =                  9.0",
                                "OBJECT  = 'M31'",
                            }));
}

TEST(FitsKeyGroups, DeleteWcsKeysTakesTheFirstOfEach)
{
    std::vector<std::string> cards;
    // FitsKeyword8 brings the names to the eight columns before the equals sign, so short keys
    // such as CD1_1 form proper cards.
    for (const char* key :
         {"APOLY0", "APOLY7", "CDELT1", "CDELT2", "CRVAL1",   "CRVAL2",   "CRPIX1",   "CRPIX2",
          "CROTA1", "CROTA2", "CTYPE1", "CTYPE2", "CD001001", "CD001002", "CD002001", "CD002002",
          "CD1_1",  "CD1_2",  "CD2_1",  "CD2_2",  "PC001001", "PC001002", "PC002001", "PC002002",
          "PC1_1",  "PC1_2",  "PC2_1",  "PC2_2",  "CUNIT1",   "CUNIT2",   "LONPOLE",  "LATPOLE"})
        cards.push_back(FitsKeyword8(key) + "=                  1.0");
    // A repeated key loses its first card per call, so this second CRVAL1 with the value 2.0 is
    // the one left over. The SIP cards added next go with the WCS keys, but PPOLY0 must not be
    // mistaken for one of the APOLY keys.
    cards.push_back("CRVAL1  =                  2.0");
    cards.push_back("A_ORDER =                    2");
    cards.push_back("B_1_1   =                  1.0");
    cards.push_back("EXPTIME =                 30.0");
    cards.push_back("PPOLY0  =                 20.0");
    TFitsStrings h = MinimalHeaderWith(cards);
    h.DeleteWcsKeys();
    EXPECT_EQ(UserCards(h),
              (std::vector<std::string>{"CRVAL1  =                  2.0", "EXPTIME =                 30.0",
                                        "PPOLY0  =                 20.0"}));
}

// The group consists of PPOLY0 and PPOLY1; a PPOLY2 card is not part of it and stays.
TEST(FitsKeyGroups, DeletePhotometryPoly)
{
    TFitsStrings h = MinimalHeaderWith({"PPOLY0  =                 20.0", "PPOLY1  =                 -2.5",
                                        "PPOLY2  =                  1.0"});
    h.DeletePhotometryPoly();
    EXPECT_EQ(UserCards(h), std::vector<std::string>{"PPOLY2  =                  1.0"});
}

} // namespace
} // namespace ov
