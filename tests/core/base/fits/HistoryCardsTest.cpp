/*
 * Checks how long texts are cut into 80-column cards and joined again, for processing history in
 * HISTORY cards and for annotations in COMMENT cards. Texts of known length are stored in a
 * minimal header, the exact cards are compared, and the texts are extracted again, once after a
 * trip through a FITS file. History lines come back as stored up to a maximum number of pieces,
 * while annotations come back padded with blanks.
 */
#include "base/fits/HistoryCards.h"
#include "core/base/fits/FitsCardsTestSupport.h"

#include "base/fits/TFitsStrings.h"
#include "base/image/TAImage.h"
#include "core/platform/TempFolder.h"
#include "imagefiles/FitsFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {
namespace {

using test::UserCards;

using Lines = std::vector<std::string>;

// The first card added to this header gets index 5, the index the tests below use to look at it.
TFitsStrings MinimalHeader()
{
    TFitsStrings h;
    h.SetMinimal();
    return h;
}

// A history line of Length characters: text of Length - 4 characters whose
// every character tells its position, then the code.
std::string HistoryLine(size_t length, const std::string& code = "A012")
{
    std::string line;
    // Adding 4 to the index, rather than subtracting it from the length, keeps the unsigned
    // arithmetic from wrapping for lengths below 4. A length of 72 gives 68 letters and the four
    // characters of the code.
    for (size_t i = 0; i + 4 < length; ++i)
        line += static_cast<char>('a' + i % 26);
    return line + code;
}

// "HISTORY " takes 8 columns, so 72 characters fill a card exactly. The two lines that start with
// "#" leave no card.
TEST(HistoryCards, LineOf72CharactersIsOneItemCard)
{
    TFitsStrings h = MinimalHeader();
    const std::string line = HistoryLine(72);
    h.StoreHistoryItems({"# Orvetica 8 Processing history", "#", line});
    ASSERT_EQ(UserCards(h), Lines{"HISTORY " + line});
    EXPECT_EQ(h[5].size(), 80u);
    EXPECT_TRUE(FitsIsHistoryItemCard(h, 5));
    EXPECT_FALSE(FitsIsHistoryContinuation(h, 5));
    EXPECT_TRUE(h.HasHistoryItems());

    // Trimming removes the four-character code, from 80 to 76 columns, after which the card no
    // longer counts as an item.
    h.TrimHistoryItemCards();
    EXPECT_EQ(h[5], "HISTORY " + line.substr(0, 68));
    EXPECT_EQ(h[5].size(), 76u);
    EXPECT_FALSE(h.HasHistoryItems());
}

TEST(HistoryCards, ShortAndCodelessLinesAreSkipped)
{
    TFitsStrings h = MinimalHeader();
    // Index 76 is the first character of the code in a line of 80, so this line is long enough but
    // has no "A" where the code begins. The 71-character line fails by one character of length.
    std::string noCode = HistoryLine(80);
    noCode[76] = 'B';
    h.StoreHistoryItems({HistoryLine(71), noCode, ""});
    EXPECT_TRUE(UserCards(h).empty());
    EXPECT_FALSE(h.HasHistoryItems());
}

TEST(HistoryCards, LongLineGoesIntoContinuationsAndBack)
{
    TFitsStrings h = MinimalHeader();
    // The 196 characters before the code are split into 68, 68 and 60. The code moves from the end
    // of the line to the end of the first card, and continuations start with a 12-column prefix,
    // so a full one again has 80 columns. Extraction puts the code back at the end.
    const std::string line = HistoryLine(200, "A104");
    h.StoreHistoryItems({line});
    const Lines cards = UserCards(h);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0], "HISTORY " + line.substr(0, 68) + "A104");
    EXPECT_EQ(cards[1], "HISTORY   {_" + line.substr(68, 68));
    EXPECT_EQ(cards[2], "HISTORY   {_" + line.substr(136, 60));
    EXPECT_TRUE(FitsIsHistoryItemCard(h, 5));
    EXPECT_TRUE(FitsIsHistoryContinuation(h, 6));
    EXPECT_TRUE(FitsIsHistoryContinuation(h, 7));

    Lines back;
    h.ExtractHistoryItems(back);
    EXPECT_EQ(back, Lines{line});
}

TEST(HistoryCards, AtMostTwentyPiecesAreStored)
{
    TFitsStrings h = MinimalHeader();
    // The 1496 characters of text would need 22 pieces. Twenty hold 20 * 68 = 1360 of them, and
    // the rest is lost, but the code survives because it sits in the first card.
    const std::string line = HistoryLine(1500);
    h.StoreHistoryItems({line});
    EXPECT_EQ(UserCards(h).size(), 20u);
    Lines back;
    h.ExtractHistoryItems(back);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], line.substr(0, 1360) + "A012");
}

TEST(HistoryCards, ExtractionKeepsHeaderOrderAndDropsOrphans)
{
    TFitsStrings h = MinimalHeader();
    h.AddCard("HISTORY   {_orphan before any item");
    // With 73 characters the text is one longer than a card can take, so the last line needs a
    // continuation for a single character.
    h.StoreHistoryItems({HistoryLine(72, "A001"), HistoryLine(150, "A002"), HistoryLine(73, "A003")});
    h.AddCard("HISTORY plain history text of another program");
    h.AddCard("COMMENT   {_ not a history card");

    Lines back;
    h.ExtractHistoryItems(back);
    EXPECT_EQ(back, (Lines{HistoryLine(72, "A001"), HistoryLine(150, "A002"), HistoryLine(73, "A003")}));

    // Deleting also removes the orphaned continuation, which extraction skipped, but leaves
    // foreign HISTORY text and the COMMENT card with the same mark.
    h.DeleteHistoryItems();
    EXPECT_EQ(UserCards(h),
              (Lines{"HISTORY plain history text of another program", "COMMENT   {_ not a history card"}));
}

TEST(HistoryCards, ItemCardTest)
{
    const std::string good = "HISTORY " + HistoryLine(72, "A1x2");
    struct TCase
    {
        std::string Card;
        bool Item;
    };
    const TCase cases[] = {
        {good, true},                                            // column 79 is not looked at
        {good + " ", false},                                     // 81 characters
        {good.substr(0, 79), false},                             // 79 characters
        {"HISTORX " + good.substr(8), false},                    // other keyword
        {good.substr(0, 76) + "B1x2", false},                    // no "A" in column 77
        {good.substr(0, 76) + "Ax12", false},                    // column 78 not a digit
        {good.substr(0, 76) + "A12x", false},                    // column 80 not a digit
        {good.substr(0, 8) + "\xC3\xA9" + good.substr(9), true}, // characters, not bytes
    };
    for (const TCase& c : cases) {
        // The header is left without its minimal cards, so the added card has index 0.
        TFitsStrings h;
        h.Add(c.Card);
        EXPECT_EQ(FitsIsHistoryItemCard(h, 0), c.Item) << c.Card;
    }
}

TEST(HistoryCards, CardsSurviveFitsFile)
{
    TAImage image;
    image.Resize(4, 3, false);
    image.Fill(7.0f);
    image.Header.SetImageFormat(4, 3, 8, false);
    const Lines history = {"# Orvetica 8 Processing history", "#", HistoryLine(72, "A007"),
                           HistoryLine(200, "A104")};
    image.Header.StoreHistoryItems(history);
    const Lines annotations = {std::string(61, 'x'), std::string(62, 'y')};
    image.Header.StoreAnnotations(&annotations);

    platform::test::TTempFolder folder;
    const std::string file = folder / "cards.fits";
    ASSERT_TRUE(image.SaveToFits(file, false));
    TFitsStrings read;
    ASSERT_TRUE(FitsReadHeaderFile(read, file, 0));

    Lines back;
    ASSERT_TRUE(read.HasHistoryItems());
    read.ExtractHistoryItems(back);
    // The first two history lines start with "#" and were not stored, so the comparison begins at
    // the third.
    EXPECT_EQ(back, Lines(history.begin() + 2, history.end()));
    FitsLoadAnnotations(read.Lines(), back);
    // Loading does not strip the padding: 62 characters need two pieces of 61, and the text
    // returns with 122 characters.
    EXPECT_EQ(back, (Lines{std::string(61, 'x'), std::string(62, 'y') + std::string(60, ' ')}));
}

TEST(AnnotationCards, PiecesOf61Characters)
{
    TFitsStrings h = MinimalHeader();
    const Lines texts = {std::string(61, 'a'), "b" + std::string(61, 'c'), ""};
    h.StoreAnnotations(&texts);
    const std::string prefix = "COMMENT {ANNOTATE ";
    // A card is the 18-column prefix, 61 characters of text and a mark in column 80: "_" if
    // another piece follows, "}" on the last. An empty text still takes one card of blanks, so it
    // is not lost on loading.
    EXPECT_EQ(UserCards(h),
              (Lines{prefix + std::string(61, 'a') + "}", prefix + "b" + std::string(60, 'c') + "_",
                     prefix + "c" + std::string(60, ' ') + "}", prefix + std::string(61, ' ') + "}"}));
    for (const std::string& card : UserCards(h))
        EXPECT_EQ(card.size(), 80u);

    Lines back;
    FitsLoadAnnotations(h.Lines(), back);
    EXPECT_EQ(back, (Lines{std::string(61, 'a'), "b" + std::string(61, 'c') + std::string(60, ' '),
                           std::string(61, ' ')}));
}

TEST(AnnotationCards, StoringReplacesOldCards)
{
    TFitsStrings h = MinimalHeader();
    const Lines first = {"first", "second"};
    h.StoreAnnotations(&first);
    // An unrelated card after the annotations must outlast both the replacement and the deletion.
    h.AddCard("OBJECT  = 'M31'");
    const Lines second = {"third"};
    h.StoreAnnotations(&second);
    Lines back;
    FitsLoadAnnotations(h.Lines(), back);
    EXPECT_EQ(back, Lines{"third" + std::string(56, ' ')});

    // A null list stores nothing but still removes the old cards.
    h.StoreAnnotations(nullptr);
    EXPECT_EQ(UserCards(h), Lines{"OBJECT  = 'M31'"});
}

TEST(AnnotationCards, BrokenSequencesAreDropped)
{
    const std::string prefix = "COMMENT {ANNOTATE ";
    const std::string piece = std::string(61, 'p');
    // A piece marked "_" must be followed directly by its next piece. If something else comes, the
    // text begun so far is dropped and reading starts afresh, so the "q" and "r" cards come back
    // as texts of their own.
    const Lines source = {
        prefix + piece + "_",
        "OBJECT  = 'M31'",
        prefix + "q" + std::string(60, ' ') + "}", // interrupted
        prefix + piece + "_",
        prefix + "short", // cut card
        prefix + piece + "x",
        prefix + "r" + std::string(60, ' ') + "}", // other mark
    };
    Lines back = {"left over"};
    FitsLoadAnnotations(source, back);
    EXPECT_EQ(back, (Lines{"q" + std::string(60, ' '), "r" + std::string(60, ' ')}));
}

} // namespace
} // namespace ov
