/*
 * Pins down a FITS header held as a list of card texts: list access, keyword lookup, typed reading
 * and writing, and import from text. Readers find a card by its first eight columns and interpret
 * what follows. Writers replace that card in place or put a new one before END, and keep it within
 * 80 columns. They need a header that already has cards, so most tests first fill one with the
 * minimal or structural cards or with a given list. Comparing the whole list, order included, also
 * shows that neighbouring cards were left alone.
 */
#include "base/fits/TFitsStrings.h"
#include "core/base/fits/FitsCardsTestSupport.h"

#include "vcl/EOrvetica.h"
#include "vcl/JulianDates.h"
#include "vcl/Utf8.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::HeaderOfCards;

// Five structural cards at indexes 0 to 4 and END at 5. The first card a test adds therefore takes
// index 5 and pushes END down, which the fixed indexes below rely on.
TFitsStrings Minimal()
{
    TFitsStrings h;
    h.SetMinimal();
    return h;
}

// An insert index equal to the count appends. The target of a move is the index the card has
// afterwards: Move(0, 4) takes "z" from the front of five cards and leaves it last.
TEST(TFitsStrings, ListOperations)
{
    TFitsStrings h = HeaderOfCards({"a", "b", "c"});
    h.Insert(3, "d");
    h.Insert(0, "z");
    EXPECT_EQ(h.Lines(), (std::vector<std::string>{"z", "a", "b", "c", "d"}));
    h.Move(0, 4);
    EXPECT_EQ(h.Lines(), (std::vector<std::string>{"a", "b", "c", "d", "z"}));
    h.Move(3, 0);
    h.Put(1, "A");
    h.Delete(2);
    EXPECT_EQ(h.Lines(), (std::vector<std::string>{"d", "A", "c", "z"}));
    EXPECT_EQ(h[3], "z");
    EXPECT_EQ(h.Count(), 4);
    h.Clear();
    EXPECT_EQ(h.Count(), 0);
}

// With one card, index 1 is already out of range for reading, replacing, deleting and moving.
// Insert still accepts it as the place behind the last card, so its first bad index is 2.
TEST(TFitsStrings, BadIndexesRaise)
{
    TFitsStrings h = HeaderOfCards({"a"});
    EXPECT_THROW(h.Get(1), EOrvetica);
    EXPECT_THROW(h.Get(-1), EOrvetica);
    EXPECT_THROW(h.Put(1, "x"), EOrvetica);
    EXPECT_THROW(h.Insert(2, "x"), EOrvetica);
    EXPECT_THROW(h.Delete(1), EOrvetica);
    EXPECT_THROW(h.Move(0, 1), EOrvetica);
    try {
        h.Get(7);
        FAIL();
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (7)");
    }
    // The failed calls must not have changed the list on their way out.
    EXPECT_EQ(h.Lines(), std::vector<std::string>{"a"});
}

// This lookup ignores case but counts blanks: "key " finds "Key = 1", whose name ends with one
// blank, and "KEY" finds the card with no blank before its equals sign. A card without an equals
// sign has no name. Lookup by FITS keyword, tested next, follows different rules.
TEST(TFitsStrings, NamesAreTheTextBeforeTheFirstEquals)
{
    const TFitsStrings h = HeaderOfCards({"COMMENT x", "Key = 1", "KEY = 2", "KEY=3", "A=B=C"});
    EXPECT_EQ(h.IndexOfName("key "), 1);
    EXPECT_EQ(h.IndexOfName("KEY"), 3);
    EXPECT_EQ(h.IndexOfName("A"), 4);
    EXPECT_EQ(h.IndexOfName("COMMENT x"), -1);
    EXPECT_EQ(h.IndexOfName("KEY  "), -1);
}

TEST(TFitsStrings, KeywordsAreLookedUpInColumnsOneToEight)
{
    // Names are padded or cut to eight characters, not bytes: É takes two bytes in UTF-8 but one
    // column, so three blanks follow it.
    EXPECT_EQ(FitsKeyword8("NAXIS"), "NAXIS   ");
    EXPECT_EQ(FitsKeyword8("VERYLONGKEY"), "VERYLONG");
    EXPECT_EQ(FitsKeyword8(""), "        ");
    EXPECT_EQ(FitsKeyword8("TEMPÉ"), "TEMPÉ   ");

    const TFitsStrings h = HeaderOfCards(
        {"NAXIS1= 17", "NAXIS1  =                  640", "NAXIS1  =  2", "VERYLONG=                    5"});
    // The first card has its "=" right after the keyword, so it is not found.
    EXPECT_EQ(h.GetInteger("naxis1"), 640);
    EXPECT_TRUE(h.HasKey("Naxis1"));
    // All eight columns are compared, so the start of a longer keyword does not match.
    EXPECT_FALSE(h.HasKey("NAXIS"));
    EXPECT_EQ(h.GetInteger("VERYLONGKEYWORD"), 5);
    // A missing card reads as 0, the same as a stored 0. Use HasKey where the difference matters.
    EXPECT_EQ(h.GetInteger("MISSING"), 0);
}

// The found flag reports that the card exists, not that its value is a number: text, a logical T
// and an empty value all give 0.0 with found set. Reading stops before the slash of a comment.
TEST(TFitsStrings, GetFloatReadsTheNumberFromColumnTen)
{
    const TFitsStrings h = HeaderOfCards({
        "OBJECT  = 'M31'",
        "SIMPLE  =                    T",
        "EXPTIME =                1.5E3 / exposure",
        "HALF    =                  2.5",
        "ODD     =                  3.5",
        "EMPTY   =",
    });
    struct Case
    {
        const char* key;
        double value;
        bool found;
    };
    for (const Case& c : {Case{"OBJECT", 0.0, true}, Case{"SIMPLE", 0.0, true}, Case{"EXPTIME", 1500.0, true},
                          Case{"EMPTY", 0.0, true}, Case{"NOPE", 0.0, false}}) {
        // Starts out as the wrong answer, so a call that never sets the flag fails.
        bool found = !c.found;
        EXPECT_EQ(h.GetFloat(c.key, found), c.value) << c.key;
        EXPECT_EQ(found, c.found) << c.key;
    }
    // GetInteger rounds, with halves going to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(h.GetInteger("HALF"), 2);
    EXPECT_EQ(h.GetInteger("ODD"), 4);
}

TEST(TFitsStrings, StringValues)
{
    // Longer than a card can hold. The text starts in column 12, which leaves 69 columns up to
    // column 80, so 69 of the 75 characters are read back.
    const std::string longValue(75, 'x');
    const TFitsStrings h = HeaderOfCards({
        "OBJECT  = 'M31     '   / name",
        "OBSERVER= 'O''Neil'",
        "EXPTIME =                 30.0",
        "OPEN    = '" + longValue,
        "DATE-OBS= 2020-01-01 / 'utc'",
        "SHORT   = 'ab'",
        "TINY    = '",
        "QUOTE10 ='M31'",
    });
    bool found = false;
    EXPECT_EQ(h.GetString("OBJECT", found), "M31");
    EXPECT_TRUE(found);
    // A doubled apostrophe stands for one.
    EXPECT_EQ(h.GetString("OBSERVER", found), "O'Neil");
    // A numeric card gives its value text with the leading blanks.
    EXPECT_EQ(h.GetString("EXPTIME", found), "               30.0");
    // Without a closing apostrophe the text ends with column 80.
    EXPECT_EQ(h.GetString("OPEN", found), std::string(69, 'x'));
    EXPECT_EQ(h.GetString("NONE", found), "");
    EXPECT_FALSE(found);

    // The raw value runs on into the comment. Apostrophes turn into blanks and the ends are
    // trimmed, which explains the two blanks before "utc" and the nine after "M31".
    EXPECT_EQ(h.GetRawValue("DATE-OBS", found), "2020-01-01 /  utc");
    EXPECT_EQ(h.GetRawValue("OBJECT", found), "M31         / name");
    EXPECT_EQ(h.GetRawValue("NONE", found), "");
    EXPECT_FALSE(found);

    // A string card needs its opening apostrophe in column 11 and something after it. TINY ends
    // right at the apostrophe, and QUOTE10 has it one column too early.
    EXPECT_TRUE(h.IsStringCard("OBJECT"));
    EXPECT_TRUE(h.IsStringCard("SHORT"));
    EXPECT_FALSE(h.IsStringCard("TINY"));
    EXPECT_FALSE(h.IsStringCard("QUOTE10"));
    EXPECT_FALSE(h.IsStringCard("EXPTIME"));
    EXPECT_FALSE(h.IsStringCard("NONE"));
}

// Numbers are parsed and written again in short form, so padding zeros and exponent zeros vanish:
// 1.500000000000E-007 shows as 1.5E-7. Strings are trimmed on both sides. A logical value goes
// through the number path and shows as 0, and a question mark stands for a missing card.
TEST(TFitsStrings, ValueTextsForDisplay)
{
    const TFitsStrings h = HeaderOfCards({
        "OBJECT  = '  M31  '",
        "EXPTIME =                 30.0",
        "SMALL   =  1.500000000000E-007",
        "BIG     =  1.234500000000E+020",
        "PI      =      3.1415926535898",
        "FLAG    =                    T",
    });
    EXPECT_EQ(h.GetValueText("OBJECT"), "M31");
    EXPECT_EQ(h.GetValueText("EXPTIME"), "30");
    EXPECT_EQ(h.GetValueText("SMALL"), "1.5E-7");
    EXPECT_EQ(h.GetValueText("BIG"), "1.2345E20");
    EXPECT_EQ(h.GetValueText("PI"), "3.1415926535898");
    EXPECT_EQ(h.GetValueText("FLAG"), "0");
    EXPECT_EQ(h.GetValueText("MISSING"), "?");
}

TEST(TFitsStrings, SetFloatOnAMinimalHeaderGoesBeforeEnd)
{
    TFitsStrings h = Minimal();
    h.SetFloat("EXPTIME", 30.0, true);
    ASSERT_EQ(h.Count(), 7);
    EXPECT_EQ(h[4], "NAXIS2  =                    0");
    EXPECT_EQ(h[5], "EXPTIME =                 30.0");
    // Numbers end in column 30, the fixed format of FITS.
    EXPECT_EQ(h[5].size(), 30u);
    EXPECT_EQ(h[6], "END");

    // The last argument decides about an existing card: false keeps it, true replaces it without
    // moving it.
    h.SetFloat("EXPTIME", 60.0, false);
    EXPECT_EQ(h[5], "EXPTIME =                 30.0");
    h.SetFloat("EXPTIME", 60.0, true);
    EXPECT_EQ(h[5], "EXPTIME =                 60.0");
    EXPECT_EQ(h.Count(), 7);
}

TEST(TFitsStrings, CardTextsOfTheWriters)
{
    TFitsStrings h = Minimal();
    h.SetString("OBJECT", "M31", true);
    h.SetString("QUOTED", "O'Neil", true);
    // The IfAny form trims the value and writes no card when nothing is left, so TELESCOP is
    // absent from the expected list.
    h.SetStringIfAny("OBSERVER", "  Ann  ");
    h.SetStringIfAny("TELESCOP", "   ");
    h.SetStringComment("FILTER", "Red", "filter name");
    h.SetStringComment("PLAIN", "x", "");
    h.SetInteger("ISO", -800, true);
    h.SetIntegerComment("GAIN", 139, "e-/ADU");
    h.SetIntegerComment("OFFSET", 10, "");
    h.SetFloatComment("CCD-TEMP", -10.5, "deg C");
    // Two date scales meet here: this call takes a full Julian date, the next one a date-time
    // value counted in days. The 7 ms survive, because doubles of this size are about 0.04 ms
    // apart.
    h.SetDateObsFromJD(2451545.0 + 1.0 / 86400000.0 * 7, "start");
    h.SetDateComment("DATE", 45000.25, "");
    // With a comment, the value is padded to column 30 so that the slashes line up for texts and
    // numbers. An empty comment leaves out the slash as well. SetString ends its card with a
    // blank, which SetStringComment without a comment does not.
    const std::vector<std::string> expected = {
        "OBJECT  = 'M31' ",
        "QUOTED  = 'O''Neil' ",
        "OBSERVER= 'Ann' ",
        "FILTER  = 'Red'                / filter name",
        "PLAIN   = 'x'",
        "ISO     =                 -800",
        "GAIN    =                  139 / e-/ADU",
        "OFFSET  =                   10",
        "CCD-TEMP=                -10.5 / deg C",
        "DATE-OBS= '2000-01-01T12:00:00.007' / start",
        "DATE    = '2023-03-15T06:00:00.000'",
        "END",
    };
    EXPECT_EQ(std::vector<std::string>(h.Lines().begin() + 5, h.Lines().end()), expected);

    // The comment forms always overwrite, in place.
    h.SetStringComment("OBJECT", "M33", "");
    h.SetIntegerComment("ISO", 1600, "");
    h.SetFloatComment("GAIN", 0.25, "");
    h.SetString("FILTER", "Blue", false);
    h.SetInteger("OFFSET", 20, false);
    // Replacing a card through the comment form drops its old comment and can change its type, as
    // ISO and GAIN show. FILTER and OFFSET were written with overwrite off and keep both value and
    // comment.
    EXPECT_EQ(h[5], "OBJECT  = 'M33'");
    EXPECT_EQ(h[10], "ISO     =                 1600");
    EXPECT_EQ(h[11], "GAIN    =                 0.25");
    EXPECT_EQ(h[8], "FILTER  = 'Red'                / filter name");
    EXPECT_EQ(h[12], "OFFSET  =                   10");
    EXPECT_EQ(h.Count(), static_cast<int32_t>(expected.size()) + 5);
}

TEST(TFitsStrings, StringCardsStayWithinEightyColumns)
{
    struct Case
    {
        std::string value;
        // What GetString gives back.
        std::string read;
    };
    // The keyword, equals sign, blank and two apostrophes take 12 of the 80 columns and leave 68
    // for the text.
    const std::string x68(68, 'x');
    // An apostrophe costs two columns. After 67 characters the pair would need columns 79 and 80,
    // leaving none for the closing apostrophe, so the text ends before it; half a pair would read
    // as the end of the string. After 66 characters the pair just fits and the z is cut. The last
    // case shows that characters are counted, not bytes: two of the two-byte letters fit.
    const Case cases[] = {
        {"O'Neil", "O'Neil"},
        {"''", "''"},
        {x68, x68},
        {x68 + "yz", x68},
        // A doubled apostrophe that would not fit goes whole.
        {std::string(67, 'x') + "'z", std::string(67, 'x')},
        {std::string(66, 'x') + "'z", std::string(66, 'x') + "'"},
        {std::string(66, 'x') + "ΩΩΩ", std::string(66, 'x') + "ΩΩ"},
    };
    for (const Case& c : cases) {
        TFitsStrings h = Minimal();
        h.SetString("NOTE", c.value, true);
        // Comments of 90 characters force a cut in each comment form. The value has priority: it
        // reads back the same as without a comment.
        h.SetStringComment("NOTEC", c.value, std::string(90, 'c'));
        h.SetIntegerComment("COUNT", 5, std::string(90, 'c'));
        h.SetFloatComment("LEVEL", 0.5, std::string(90, 'c'));
        for (const std::string& card : h.Lines())
            EXPECT_LE(Utf8Length(card), 80u) << card;
        bool found = false;
        EXPECT_EQ(h.GetString("NOTE", found), c.read) << c.value;
        EXPECT_EQ(h.GetString("NOTEC", found), c.read) << c.value;
    }
}

// A FITS number card has no form for NaN or infinity. The refused call has to leave an existing
// card as it was and must not add a new one; SetBZero must not leave BSCALE behind on its own
// either.
TEST(TFitsStrings, FloatWritersRefuseNonFiniteValues)
{
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double v : values) {
        TFitsStrings h = Minimal();
        h.SetFloat("EXPTIME", 30.0, true);
        const std::vector<std::string> before = h.Lines();
        h.SetFloat("EXPTIME", v, true);
        h.SetFloat("NEWKEY", v, true);
        h.SetFloatComment("EXPTIME", v, "x");
        h.SetFloatComment("NEWKEY", v, "x");
        h.SetBZero(v);
        EXPECT_EQ(h.Lines(), before) << v;
    }
}

// Without the structural cards there is no valid place for others, so the writers do nothing and
// raise nothing. A caller has to start with SetMinimal, SetImageFormat or ImportText, otherwise
// its values are dropped silently.
TEST(TFitsStrings, WritersLeaveAnEmptyHeaderEmpty)
{
    TFitsStrings h;
    h.SetString("A", "x", true);
    h.SetStringIfAny("A", "x");
    h.SetStringComment("A", "x", "c");
    h.SetInteger("A", 1, true);
    h.SetIntegerComment("A", 1, "c");
    h.SetFloat("A", 1.0, true);
    h.SetFloatComment("A", 1.0, "c");
    h.SetDateComment("A", 1.0, "c");
    h.SetDateObsFromJD(2451545.0, "c");
    h.AddCard("A       = 1");
    h.PutCard("A       = 1");
    h.AddComment("c");
    h.AddHistory("c");
    h.CloseWithEnd();
    h.DeleteEndCards(true);
    h.SetBZero(100.0);
    h.AddFromText("OBJECT  = 'M31'\nCOMMENT x");
    h.SetFromAssignment("A=1");
    EXPECT_EQ(h.Count(), 0);
}

// Works from the end of the list: trailing blank lines and one END card go, then the new card and
// a fresh END follow. A line counts as END by its first word, so " END  x" is removed too. The END
// at index 1 is not the last one and stays.
TEST(TFitsStrings, AddCardReplacesOneEndAndTrailingBlanks)
{
    TFitsStrings h = HeaderOfCards({"A       = 1", "END", "B       = 2", " END  x", "", "   "});
    h.AddCard("C       = 3");
    EXPECT_EQ(h.Lines(),
              (std::vector<std::string>{"A       = 1", "END", "B       = 2", "C       = 3", "END"}));

    TFitsStrings noEnd = HeaderOfCards({"A       = 1"});
    noEnd.AddCard("B       = 2");
    EXPECT_EQ(noEnd.Lines(), (std::vector<std::string>{"A       = 1", "B       = 2", "END"}));
}

// CloseWithEnd is stricter than AddCard: it takes out END cards anywhere in the list, then the
// blank lines at the end, and closes with a single "END ", written with a blank.
TEST(TFitsStrings, EndRemovalAndClosing)
{
    TFitsStrings h = HeaderOfCards({"A       = 1", "END", "B       = 2", "END ", "", "\t"});
    h.CloseWithEnd();
    EXPECT_EQ(h.Lines(), (std::vector<std::string>{"A       = 1", "B       = 2", "END "}));

    TFitsStrings one = HeaderOfCards({"END", "A       = 1", "END", " "});
    // With false just the last END goes, along with the blank line after it; the one at the front
    // stays.
    one.DeleteEndCards(false);
    EXPECT_EQ(one.Lines(), (std::vector<std::string>{"END", "A       = 1"}));

    TFitsStrings blanks = HeaderOfCards({"A       = 1", "", "B", "", " "});
    // With no END to remove, the trailing blank lines still go, but the one between two cards
    // remains. DeleteEmptyLines is what removes that.
    blanks.DeleteEndCards(true);
    EXPECT_EQ(blanks.Lines(), (std::vector<std::string>{"A       = 1", "", "B"}));
    blanks.DeleteEmptyLines();
    EXPECT_EQ(blanks.Lines(), (std::vector<std::string>{"A       = 1", "B"}));
}

TEST(TFitsStrings, KeysAreDeletedRenamedAndPut)
{
    TFitsStrings h = HeaderOfCards({"DUP     = 1", "DUP     = 2", "OLD     = 'x' / c", "END"});
    // Ignores case and removes the first match, so the second DUP card moves up to index 0.
    // Deleting an unknown key changes nothing.
    h.DeleteKey("dup");
    EXPECT_EQ(h[0], "DUP     = 2");
    h.DeleteKey("NONE");
    EXPECT_EQ(h.Count(), 3);

    // Only the keyword columns are exchanged; value and comment stay. The result tells whether the
    // old keyword was found.
    EXPECT_TRUE(h.RenameKey("OLD", "NEWNAME9"));
    EXPECT_EQ(h[1], "NEWNAME9= 'x' / c");
    EXPECT_FALSE(h.RenameKey("OLD", "X"));

    // The keyword is taken from the card text itself: a known one is replaced in place, a new one
    // goes before END.
    h.PutCard("DUP     = 3 / replaced");
    h.PutCard("FRESH   = 4");
    EXPECT_EQ(h.Lines(), (std::vector<std::string>{"DUP     = 3 / replaced", "NEWNAME9= 'x' / c",
                                                   "FRESH   = 4", "END"}));
}

TEST(TFitsStrings, CommentsAndHistoryTakeSeventyTwoCharacters)
{
    TFitsStrings h = Minimal();
    // The keyword and a blank take 8 columns, leaving 72. The accented letter is the 72nd
    // character but ends at byte 73, so cutting by bytes would split it.
    const std::string text = std::string(71, 'a') + "éxyz";
    h.AddComment(text);
    h.AddHistory("flat applied");
    EXPECT_EQ(h[5], "COMMENT " + std::string(71, 'a') + "é");
    EXPECT_EQ(h[6], "HISTORY flat applied");
    EXPECT_EQ(h[7], "END");
}

TEST(TFitsStrings, SetMinimalWritesThirtyColumnCards)
{
    TFitsStrings h = HeaderOfCards({"junk"});
    // Whatever the list held before is discarded, here the junk line.
    h.SetMinimal();
    ASSERT_EQ(h.Count(), 6);
    EXPECT_EQ(h[0], "SIMPLE  =                    T");
    EXPECT_EQ(h[2], "NAXIS   = " + FitsFormatInt(2));
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(h[i].size(), 30u);
    EXPECT_EQ(h[5], "END");
}

TEST(TFitsStrings, SetImageFormatWritesTheStructuralCards)
{
    TFitsStrings h;
    // Works on an empty list, unlike the card writers. Colour means a third axis of length 3, so
    // NAXIS becomes 3 and NAXIS3 is added.
    h.SetImageFormat(640, 480, -32, true);
    EXPECT_EQ(h.Lines(), (std::vector<std::string>{
                             "SIMPLE  =                    T", "BITPIX  =                  -32",
                             "NAXIS   =                    3", "NAXIS1  =                  640",
                             "NAXIS2  =                  480", "NAXIS3  =                    3", "END"}));

    // Back to mono: NAXIS3 goes, BZERO, BSCALE and ORIG_CMP with it.
    h.SetBZero(32768.0);
    h.SetString("ORIG_CMP", "RICE_1", true);
    h.SetFloat("EXPTIME", 5.0, true);
    h.SetImageFormat(100, 50, 16, false);
    EXPECT_EQ(h.Lines(), (std::vector<std::string>{
                             "SIMPLE  =                    T", "BITPIX  =                   16",
                             "NAXIS   =                    2", "NAXIS1  =                  100",
                             "NAXIS2  =                   50", "EXPTIME =                  5.0", "END"}));

    // Lines 1 to 4 are overwritten whatever they held.
    TFitsStrings odd = HeaderOfCards({"A", "B", "C", "D", "E", "F", "G"});
    odd.SetImageFormat(1, 2, 8, false);
    EXPECT_EQ(odd.Lines(),
              (std::vector<std::string>{"A", "BITPIX  =                    8",
                                        "NAXIS   =                    2", "NAXIS1  =                    1",
                                        "NAXIS2  =                    2", "F", "G"}));
}

// FITS wants the axis cards straight after NAXIS, so BZERO goes behind the last of them: index 5
// for mono, 6 for colour. BSCALE follows with 1.0. A second call replaces both cards, so the count
// stays at 9: five structural cards, the pair, EXPTIME and END.
TEST(TFitsStrings, SetBZeroGoesAfterTheAxes)
{
    TFitsStrings mono;
    mono.SetImageFormat(4, 3, 16, false);
    mono.SetFloat("EXPTIME", 1.0, true);
    mono.SetBZero(32768.0);
    EXPECT_EQ(mono[5], "BZERO   =              32768.0");
    EXPECT_EQ(mono[6], "BSCALE  =                  1.0");
    EXPECT_EQ(mono[7], "EXPTIME =                  1.0");
    mono.SetBZero(-5.0);
    EXPECT_EQ(mono[5], "BZERO   =                 -5.0");
    EXPECT_EQ(mono.Count(), 9);

    TFitsStrings colour;
    colour.SetImageFormat(4, 3, 16, true);
    colour.SetBZero(32768.0);
    EXPECT_EQ(colour[6], "BZERO   =              32768.0");
    EXPECT_EQ(colour[7], "BSCALE  =                  1.0");
    EXPECT_EQ(colour[8], "END");

    // A header too short for the usual place gets them at its end.
    TFitsStrings shortList = HeaderOfCards({"SIMPLE  =                    T"});
    shortList.SetBZero(1.0);
    EXPECT_EQ(shortList.Count(), 3);
    EXPECT_EQ(shortList[1], "BZERO   =                  1.0");
}

TEST(TFitsStrings, GetImageFormatReadsCodesAndLimits)
{
    struct Case
    {
        std::vector<std::string> cards;
        int32_t code, naxis, width, height;
    };
    // The code is BITPIX itself for 8 and 16, but 33 for -32, 65 for -64 and 99 for -16. Three
    // axes are reported only with an NAXIS3 of at least 3, otherwise 3 drops to 2; the 9.7 with
    // four planes is limited to 3. Sizes are kept between 0 and 99999, and fractions are cut, so
    // 7.9 gives 7, where GetInteger would round.
    const std::vector<Case> cases = {
        {{"BITPIX  = -32", "NAXIS   = 2", "NAXIS1  = 640", "NAXIS2  = 480"}, 33, 2, 640, 480},
        {{"BITPIX  = -64", "NAXIS   = 3", "NAXIS1  = 10", "NAXIS2  = 20", "NAXIS3  = 3"}, 65, 3, 10, 20},
        {{"BITPIX  = -16", "NAXIS   = 3", "NAXIS1  = 10", "NAXIS2  = 20", "NAXIS3  = 1"}, 99, 2, 10, 20},
        {{"BITPIX  = 8", "NAXIS   = 3", "NAXIS3  = 2"}, 8, 2, 0, 0},
        {{"BITPIX  = 16", "NAXIS   = 3"}, 16, 2, 0, 0},
        {{"NAXIS   = 1", "NAXIS1  = 123456", "NAXIS2  = -5"}, 0, 1, 99999, 0},
        {{"BITPIX  = 'x'", "NAXIS   = 9.7", "NAXIS1  = 7.9", "NAXIS3  = 4"}, 0, 3, 7, 0},
        {{}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TFitsStrings h = HeaderOfCards(c.cards);
        // Starting at -1, which no case expects, shows up any output the call forgets to set.
        int32_t code = -1, naxis = -1, width = -1, height = -1;
        double bzero = -1, bscale = -1;
        h.GetImageFormat(code, naxis, width, height, bzero, bscale);
        const std::string where = c.cards.empty() ? "(empty)" : c.cards[0];
        EXPECT_EQ(code, c.code) << where;
        EXPECT_EQ(naxis, c.naxis) << where;
        EXPECT_EQ(width, c.width) << where;
        EXPECT_EQ(height, c.height) << where;
        EXPECT_EQ(bzero, 0.0) << where;
        EXPECT_EQ(bscale, 1.0) << where;
    }

    const TFitsStrings scaled = HeaderOfCards({"BZERO   = 32768.0", "BSCALE  = 0.5"});
    // Unreadable scaling falls back to an offset of 0 and a factor of 1, like missing cards. A
    // factor of 0, the usual result for unreadable text, would wipe out the image when the scaling
    // is applied.
    const TFitsStrings unreadable = HeaderOfCards({"BZERO   = 'x'", "BSCALE  = T"});
    int32_t code, naxis, width, height;
    double bzero, bscale;
    scaled.GetImageFormat(code, naxis, width, height, bzero, bscale);
    EXPECT_EQ(bzero, 32768.0);
    EXPECT_EQ(bscale, 0.5);
    unreadable.GetImageFormat(code, naxis, width, height, bzero, bscale);
    EXPECT_EQ(bzero, 0.0);
    EXPECT_EQ(bscale, 1.0);
}

TEST(TFitsStrings, SetFromAssignment)
{
    // The keyword is trimmed and put in upper case, and the value decides the card type: quotes of
    // either kind give a string, a readable number a float card. A value that is neither, such as
    // "high", writes nothing, and neither do words without an equals sign unless they begin with
    // comment or history. A lone apostrophe counts as an empty string.
    TFitsStrings h = Minimal();
    h.SetFromAssignment(" object = 'M 31' ");
    h.SetFromAssignment("filter=\"Red\"");
    h.SetFromAssignment("exptime = 1.5e2");
    h.SetFromAssignment("gain = high");
    h.SetFromAssignment("note = '");
    h.SetFromAssignment("comment this is a note");
    h.SetFromAssignment("History dark subtracted");
    h.SetFromAssignment("plain words");
    EXPECT_EQ(std::vector<std::string>(h.Lines().begin() + 5, h.Lines().end()),
              (std::vector<std::string>{"OBJECT  = 'M 31' ", "FILTER  = 'Red' ",
                                        "EXPTIME =                150.0", "NOTE    = '' ",
                                        "COMMENT this is a note", "HISTORY dark subtracted", "END"}));
    // An existing keyword is replaced where it stands, at index 7 behind OBJECT and FILTER.
    h.SetFromAssignment("EXPTIME = 30");
    EXPECT_EQ(h[7], "EXPTIME =                 30.0");

    // A long value is cut so that the card closes within 80 columns.
    h.SetFromAssignment("LONG = '" + std::string(120, 'v') + "'");
    bool found = false;
    EXPECT_EQ(h.GetString("LONG", found), std::string(68, 'v'));
    EXPECT_EQ(h[h.Count() - 2], "LONG    = '" + std::string(68, 'v') + "'");
}

TEST(TFitsStrings, AddFromTextReplacesOrAppendsCards)
{
    TFitsStrings h = Minimal();
    h.SetString("OBJECT", "old", true);
    // Tabs, line ends and the control character \x01 all separate cards. The pieces are trimmed,
    // empty ones skipped and long ones cut to 80 characters. An END within the text is passed over
    // and does not stop the import, so the SIMPLE card behind it still replaces the one at index
    // 0.
    h.AddFromText("OBJECT  = 'M31'\tCOMMENT from the camera\r\n\r\n  EXPTIME =   2.0  \x01" +
                  std::string(90, 'X') + "\nEND\nSIMPLE  =  F");
    EXPECT_EQ(h.Lines(),
              (std::vector<std::string>{
                  "SIMPLE  =  F", "BITPIX  =                   32", "NAXIS   =                    2",
                  "NAXIS1  =                    0", "NAXIS2  =                    0", "OBJECT  = 'M31'",
                  "COMMENT from the camera", "EXPTIME =   2.0", std::string(80, 'X'), "END"}));

    // A last piece without a line end counts as a card too.
    TFitsStrings bare = Minimal();
    bare.AddFromText("OBJECT  = 'M31'");
    EXPECT_EQ(bare[5], "OBJECT  = 'M31'");
    EXPECT_EQ(bare[6], "END");
}

TEST(TFitsStrings, ImportTextFromAPngChunk)
{
    TFitsStrings h;
    // The text holds a keyword closed by a zero byte, so the length 12 is given explicitly;
    // without it the string would end before that byte.
    const std::string chunk = std::string("FITS_HEADER\0", 12) + "SIMPLE  =                    T\n"
                                                                 "BITPIX  =                   16\n"
                                                                 "naxis1  =                    9\n"
                                                                 "OBJECT  = 'M31'\r\n"
                                                                 "\n"
                                                                 "EXPTIME =                 30.0\n"
                                                                 "END\n"
                                                                 "AFTER   = 'the last line feed'";
    // The arguments win over the text: BITPIX 16 and the lower-case naxis1 are ignored in favour
    // of -32 and 20. Lines are split at line feeds alone, so OBJECT keeps its carriage return,
    // unlike in AddFromText. The blank line is skipped, and the piece after END, which has no line
    // feed, is not taken.
    h.ImportText(chunk, 20, 10, -32, false);
    EXPECT_EQ(h.Lines(),
              (std::vector<std::string>{"SIMPLE  =                    T", "BITPIX  =                  -32",
                                        "NAXIS   =                    2", "NAXIS1  =                   20",
                                        "NAXIS2  =                   10", "OBJECT  = 'M31'\r",
                                        "EXPTIME =                 30.0", "END "}));

    // Text without the leading keyword is read from its start. Six structural cards for colour,
    // OBJECT and END make eight.
    TFitsStrings plain;
    plain.ImportText("OBJECT  = 'x'\n", 1, 1, 8, true);
    EXPECT_EQ(plain.Count(), 8);
    EXPECT_EQ(plain[5], "NAXIS3  =                    3");
    EXPECT_EQ(plain[6], "OBJECT  = 'x'");
}

} // namespace
} // namespace ov
