/*
 * Checks how TFitsStrings reads a FITS header and picks the image it describes. Most tests build a
 * file in memory from cards and data bytes, or open a stored test file, load the header through
 * LoadHeader and compare the resulting lines, the block count and the compressed flag. When the
 * primary header declares no data, the load goes on to an IMAGE or compressed-table extension and
 * merges that header into the primary's, which is why the expected lines mix cards from both. The
 * later tests skip the load and call MakePrimaryHeader, DeleteCompressionKeys, DataUnitSize,
 * IsTopDown and ImageCount on headers made directly from cards, so a failure there points at one
 * step instead of the whole path.
 */
#include "base/fits/TFitsStrings.h"
#include "core/base/fits/FitsCardsTestSupport.h"

#include "core/base/fits/FitsTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::HeaderOfCards;

using namespace fitstest;
using Lines = std::vector<std::string>;

// Result of one load, returned by value so that it outlives the file it was read from. The
// defaults are what a test sees if the file could not be opened: ok is false and blocks is still
// -7.
struct TLoaded
{
    bool ok = false;
    TFitsStrings header;
    // Blocks of 2880 bytes from the start of the file to the end of the header that was taken,
    // skipped headers and data included. No load gives -7, so a count that was never written shows
    // up in a comparison.
    int64_t blocks = -7;
    bool compressed = false;
};

TLoaded LoadHeader(std::FILE* f, int32_t imageIndex)
{
    TLoaded r;
    // Preset to the opposite of the usual answer: the tests that expect false then prove that the
    // load writes the flag, even when it fails.
    r.compressed = true;
    r.ok = r.header.LoadFromFitsFile(f, imageIndex, r.blocks, r.compressed);
    return r;
}

// The memory file lives only for this call, so the header has to be complete on return. Image
// index 0 gives the same result as 1, the first image.
TLoaded LoadHeaderBytes(const std::string& bytes, int32_t imageIndex = 0)
{
    TMemoryFile f = FileOf(bytes);
    return LoadHeader(f.get(), imageIndex);
}

TLoaded LoadTestFile(const std::string& name, int32_t imageIndex)
{
    TFilePtr f = OpenTestFile(name);
    // A missing test file gives a default result; the caller's ASSERT_TRUE on ok then stops the
    // test before any header line is indexed.
    if (!f) return {};
    return LoadHeader(f.get(), imageIndex);
}

// A merge joins two headers that each had an END card, so a count of 1 shows that the primary's
// END was taken out and the extension's kept.
int32_t CountEndLines(const TFitsStrings& h)
{
    return static_cast<int32_t>(std::count_if(h.Lines().begin(), h.Lines().end(),
                                              [](const std::string& line) { return FitsIsEndCard(line); }));
}

// A three-block primary header with data: runs of blank cards, one of them
// across a block boundary and one just before END, a Latin-1 byte, trailing
// blanks and an OVIM_CNT card of an earlier save.
TEST(FitsHeaderReader, PrimaryHeaderWithData)
{
    // Eleven cards to start with. The two blank cards in the middle must shrink to one empty line,
    // the single one at the end stays one, and OVIM_CNT must vanish, since a count stored by an
    // earlier save need not fit this file.
    Lines cards = {"SIMPLE  =                    T",
                   "BITPIX  =                   16",
                   IntCard("NAXIS", 2),
                   IntCard("NAXIS1", 4),
                   IntCard("NAXIS2", 3),
                   IntCard("OVIM_CNT", 3),
                   "",
                   "",
                   "OBSERVER= 'Jos\xE9'    ",
                   "              / GROUP PARAMETERS",
                   ""};
    // Byte E9 is Latin-1 for an accented e and comes back as the UTF-8 pair C3 A9. The blanks
    // after the closing quote are gone, but the leading blanks of the GROUP PARAMETERS card stay,
    // as they are part of its text.
    Lines expected = {"SIMPLE  =                    T",
                      "BITPIX  =                   16",
                      IntCard("NAXIS", 2),
                      IntCard("NAXIS1", 4),
                      IntCard("NAXIS2", 3),
                      "",
                      "OBSERVER= 'Jos\xC3\xA9'",
                      "              / GROUP PARAMETERS",
                      ""};
    // The card count ends the loop, while i only numbers the lines: from 11 cards to 34 makes 23
    // HISTORY cards, steps 0 to 22. Adding or removing a card above therefore does not move the
    // blank run off the block boundary.
    for (int i = 0; cards.size() < 34; ++i) {
        cards.push_back("HISTORY step " + std::to_string(i));
        expected.push_back(cards.back());
    }
    // Cards 34 and 35 and the first two of the second block: one run.
    cards.insert(cards.end(), {"", "", "", "", "COMMENT second block"});
    expected.insert(expected.end(), {"", "COMMENT second block"});
    // Fills the second block up to card 72, so that the cards added next open the third block.
    cards.resize(2 * 36, "HISTORY filler");
    // The same number of fillers as cards received: 39 cards were there before the resize, so 72 -
    // 39 = 33. The 39 must change if the cards inserted above change in number.
    expected.resize(expected.size() + 2 * 36 - 39, "HISTORY filler");
    // Three blanks before END shrink to one empty line, and AFTER must not appear because reading
    // stops at END although its block goes on.
    cards.insert(cards.end(), {IntCard("EXPTIME", 30), "", "", "", "END", IntCard("AFTER", 1)});
    expected.insert(expected.end(), {IntCard("EXPTIME", 30), "", "END"});

    const TLoaded r = LoadHeaderBytes(HeaderBytes(cards) + DataBytes(24));
    ASSERT_TRUE(r.ok);
    // Two full blocks of 36 cards and a third that holds END. The data after them is not counted.
    EXPECT_EQ(r.blocks, 3);
    EXPECT_FALSE(r.compressed);
    EXPECT_EQ(r.header.Lines(), expected);
}

// A primary header without data and two IMAGE extensions.
std::string TwoImageFile()
{
    // The blank card and EXTEND are here to be lost in a merge: they show up only when the primary
    // header is returned unmerged.
    const std::string primary = HeaderBytes({"SIMPLE  =                    T", IntCard("BITPIX", 16),
                                             IntCard("NAXIS", 0), "EXTEND  =                    T",
                                             "OBJECT  = 'M31'", "", "DATE-OBS= '2024-01-02'", "END"});
    // The data length is width x height x bytes per sample: 4 x 3 x 2 = 24 bytes for ONE and 5 x 2
    // x 4 = 40 for TWO. BITPIX is negative for floating point samples, hence the abs.
    const auto extension = [](int bitpix, int width, int height, const char* name) {
        return HeaderBytes({"XTENSION= 'IMAGE   '", IntCard("BITPIX", bitpix), IntCard("NAXIS", 2),
                            IntCard("NAXIS1", width), IntCard("NAXIS2", height), IntCard("PCOUNT", 0),
                            IntCard("GCOUNT", 1), std::string("EXTNAME = '") + name + "'", "END"}) +
               DataBytes(static_cast<size_t>(width * height * std::abs(bitpix) / 8));
    };
    return primary + extension(16, 4, 3, "ONE") + extension(-32, 5, 2, "TWO");
}

TEST(FitsHeaderReader, ImageExtensionsMergedIntoThePrimary)
{
    struct Case
    {
        int32_t imageIndex;
        int64_t blocks;
        Lines lines;
    };
    // The merged order is SIMPLE in place of XTENSION, then the extension's cards, then what is
    // left of the primary's, then the OVIM cards before END. The primary's own BITPIX, NAXIS and
    // EXTEND and the extension's PCOUNT and GCOUNT are dropped.
    const Lines first = {"SIMPLE  =                    T",
                         IntCard("BITPIX", 16),
                         IntCard("NAXIS", 2),
                         IntCard("NAXIS1", 4),
                         IntCard("NAXIS2", 3),
                         "EXTNAME = 'ONE'",
                         "OBJECT  = 'M31'",
                         "DATE-OBS= '2024-01-02'",
                         IntCard("OVIM_CNT", 2),
                         IntCard("OVIM_IDX", 1),
                         "END"};
    // An index below 1 means the first image, and only that one carries OVIM_CNT. For image 2 the
    // count is 4 blocks: the primary header, the header and the padded data of ONE, and the header
    // of TWO.
    const Case cases[] = {
        {0, 2, first},
        {1, 2, first},
        {-5, 2, first},
        {2,
         4,
         {"SIMPLE  =                    T", IntCard("BITPIX", -32), IntCard("NAXIS", 2), IntCard("NAXIS1", 5),
          IntCard("NAXIS2", 2), "EXTNAME = 'TWO'", "OBJECT  = 'M31'", "DATE-OBS= '2024-01-02'",
          IntCard("OVIM_IDX", 2), "END"}},
        // No third image: the primary header as it stands.
        {3,
         1,
         {"SIMPLE  =                    T", IntCard("BITPIX", 16), IntCard("NAXIS", 0),
          "EXTEND  =                    T", "OBJECT  = 'M31'", "", "DATE-OBS= '2024-01-02'", "END"}},
    };
    const std::string bytes = TwoImageFile();
    for (const Case& c : cases) {
        const TLoaded r = LoadHeaderBytes(bytes, c.imageIndex);
        ASSERT_TRUE(r.ok) << c.imageIndex;
        EXPECT_EQ(r.blocks, c.blocks) << c.imageIndex;
        EXPECT_FALSE(r.compressed);
        EXPECT_EQ(r.header.Lines(), c.lines) << c.imageIndex;
    }
}

TEST(FitsHeaderReader, OnlyTheFixedFormatZeroStartsTheSearch)
{
    // Builds a primary header around the given axis cards, followed by a 1 x 1 image of one byte.
    // Whether that image is found depends on the axis cards alone.
    const auto file = [](const Lines& axisCards) {
        Lines cards = {"SIMPLE  =                    T", IntCard("BITPIX", 8)};
        cards.insert(cards.end(), axisCards.begin(), axisCards.end());
        cards.push_back("END");
        return HeaderBytes(cards) +
               HeaderBytes({"XTENSION= 'IMAGE   '", IntCard("BITPIX", 8), IntCard("NAXIS", 2),
                            IntCard("NAXIS1", 1), IntCard("NAXIS2", 1), "END"}) +
               DataBytes(1);
    };
    // After SIMPLE and BITPIX, seven cards put NAXIS at the tenth place.
    Lines zeroAtCard10(7, "COMMENT filler");
    zeroAtCard10.push_back(IntCard("NAXIS", 0));
    Lines zeroAtCard11 = zeroAtCard10;
    // One more filler moves NAXIS from the tenth to the eleventh card, just outside the range that
    // is searched for the zero.
    zeroAtCard11.insert(zeroAtCard11.begin(), "COMMENT filler");
    struct Case
    {
        Lines axisCards;
        bool merged;
        const char* what;
    };
    // The match is on the fixed format, with the keyword in capitals and the value ending in
    // column 30; text after it does no harm. A zero NAXIS1 counts like a zero NAXIS, but a
    // negative width does not.
    const Case cases[] = {
        {{IntCard("NAXIS", 0)}, true, "NAXIS 0"},
        {{IntCard("NAXIS", 0) + " / no data"}, true, "NAXIS 0 and a comment"},
        {{IntCard("NAXIS", 2), IntCard("NAXIS1", 0), IntCard("NAXIS2", 0)}, true, "NAXIS1 0"},
        {{"NAXIS   = 0"}, false, "free format"},
        {{"NAXIS   =                   0"}, false, "zero in column 29"},
        {{"naxis   =                    0"}, false, "lower case"},
        {{IntCard("NAXIS", 2), IntCard("NAXIS1", -1), IntCard("NAXIS2", 0)}, false, "negative width"},
        {zeroAtCard10, true, "tenth card of the block"},
        {zeroAtCard11, false, "eleventh card of the block"},
    };
    for (const Case& c : cases) {
        const TLoaded r = LoadHeaderBytes(file(c.axisCards));
        ASSERT_TRUE(r.ok) << c.what;
        // A merge takes the primary's block and the extension's header block, 2 in all; otherwise
        // the load ends after the primary's single block. OVIM_IDX is written only by a merge, so
        // it tells the two outcomes apart.
        EXPECT_EQ(r.blocks, c.merged ? 2 : 1) << c.what;
        EXPECT_EQ(r.header.HasKey("OVIM_IDX"), c.merged) << c.what;
    }
}

TEST(FitsHeaderReader, TileCompressedImage)
{
    // Covers the whole path for an image stored as tiles in a binary table: the table's header is
    // merged into the primary's and then rewritten to describe the image. OVIM_IDX is missing from
    // the result, just as DeleteCompressionKeys removes it in its own test.
    const TLoaded r = LoadTestFile("compressed_image.fits", 0);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.compressed);
    EXPECT_EQ(r.blocks, 2);
    // The table's structural cards carry the image's values; ZTENSION,
    // ZPCOUNT and ZGCOUNT are not among the cards removed.
    const Lines expected = {"SIMPLE  =                    T",
                            IntCard("BITPIX", 16),
                            IntCard("NAXIS", 2),
                            IntCard("NAXIS1", 10),
                            IntCard("NAXIS2", 10),
                            "ZTENSION= 'IMAGE   '           / Image extension",
                            "ZPCOUNT =                    0 / number of parameters",
                            "ZGCOUNT =                    1 / number of groups",
                            "ORIG_CMP= 'RICE_1  '           / compression algorithm",
                            "EXTNAME = 'COMPRESSED_IMAGE'   / name of this binary table extension",
                            "END"};
    EXPECT_EQ(r.header.Lines(), expected);
    bool found = false;
    // GetString drops the quotes and the padding blanks, so 'RICE_1  ' reads as RICE_1.
    EXPECT_EQ(r.header.GetString("ORIG_CMP", found), "RICE_1");
}

TEST(FitsHeaderReader, MultiImageFileWithFourExtensions)
{
    // test0.fits: a four-block primary without data, then four 40 x 40
    // images whose headers take two blocks each.
    const TLoaded first = LoadTestFile("test0.fits", 0);
    ASSERT_TRUE(first.ok);
    // Four blocks of primary header and two of the first extension's header.
    EXPECT_EQ(first.blocks, 6);
    EXPECT_EQ(first.header[0], "SIMPLE  =                    T");
    EXPECT_EQ(CountEndLines(first.header), 1);
    EXPECT_EQ(first.header[first.header.Count() - 1], "END");
    EXPECT_EQ(first.header.GetInteger("OVIM_CNT"), 4);
    EXPECT_EQ(first.header.GetInteger("OVIM_IDX"), 1);
    // ImageCount agrees with the OVIM_CNT card that the merge wrote for the first image.
    EXPECT_EQ(first.header.ImageCount(), 4);
    EXPECT_EQ(first.header.GetInteger("NAXIS"), 2);
    EXPECT_EQ(first.header.GetInteger("NAXIS1"), 40);
    // The merged header holds no empty lines and no second XTENSION.
    EXPECT_EQ(std::count(first.header.Lines().begin(), first.header.Lines().end(), ""), 0);
    EXPECT_FALSE(first.header.HasKey("XTENSION"));
    bool found = false;
    EXPECT_EQ(first.header.GetString("EXTNAME", found), "SCI");
    EXPECT_EQ(first.header.GetString("FILENAME", found), "vtest3.fits");

    const TLoaded third = LoadTestFile("test0.fits", 3);
    ASSERT_TRUE(third.ok);
    // 4 blocks of primary, 2 x (2 header + 2 data) for the images passed over and 2 for the third
    // header give 14.
    EXPECT_EQ(third.blocks, 14);
    EXPECT_FALSE(third.header.HasKey("OVIM_CNT"));
    EXPECT_EQ(third.header.GetInteger("OVIM_IDX"), 3);
    // Without an OVIM_CNT card the count falls back to 1, so only a load of the first image tells
    // how many the file holds.
    EXPECT_EQ(third.header.ImageCount(), 1);

    // Beyond the last image: the primary header. Its first block was read as
    // a header with data (a run of blank cards gives an empty line); once
    // NAXIS 0 was seen the other three were read as its continuation, which
    // drops blank cards. Its END card stood in a continuation block.
    const TLoaded none = LoadTestFile("test0.fits", 5);
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.blocks, 4);
    EXPECT_EQ(none.header.Count(), 127);
    EXPECT_EQ(std::count(none.header.Lines().begin(), none.header.Lines().end(), ""), 9);
    EXPECT_EQ(none.header.GetInteger("NAXIS"), 0);
    EXPECT_EQ(none.header[none.header.Count() - 1], "END");
}

TEST(FitsHeaderReader, ExtensionsWithoutDataArePassedOver)
{
    // o4sp040b0_raw.fits: images 1 and 4 hold 62 x 44 pixels; 2, 3, 5 and 6
    // declare no data (NAXIS 0).
    struct Case
    {
        int32_t imageIndex;
        int64_t blocks;
        int32_t width;
        int32_t imageCount;
    };
    // A request for 2 or 3 moves on to image 4, hence the same 20 blocks for all three. From 5 on
    // nothing with data is left, so the primary header comes back with its 6 blocks and NAXIS1
    // reads as 0. The count of 6 for image 1 includes the extensions without data.
    const Case cases[] = {{1, 10, 62, 6}, {2, 20, 62, 1}, {3, 20, 62, 1}, {4, 20, 62, 1}, {5, 6, 0, 1}};
    for (const Case& c : cases) {
        const TLoaded r = LoadTestFile("o4sp040b0_raw.fits", c.imageIndex);
        ASSERT_TRUE(r.ok) << c.imageIndex;
        EXPECT_EQ(r.blocks, c.blocks) << c.imageIndex;
        EXPECT_EQ(r.header.GetInteger("NAXIS1"), c.width) << c.imageIndex;
        EXPECT_EQ(r.header.ImageCount(), c.imageCount) << c.imageIndex;
        EXPECT_EQ(CountEndLines(r.header), 1) << c.imageIndex;
        if (c.width > 0) {
            EXPECT_EQ(r.header.GetInteger("NAXIS"), 2) << c.imageIndex;
            // The index stored is the one asked for, not that of the extension reached: a request
            // for 2 ends at image 4 but writes 2.
            EXPECT_EQ(r.header.GetInteger("OVIM_IDX"), c.imageIndex);
            // No card of a passed-over extension is left.
            const auto axisCards =
                std::count_if(r.header.Lines().begin(), r.header.Lines().end(),
                              [](const std::string& l) { return l.starts_with("NAXIS   ="); });
            EXPECT_EQ(axisCards, 1) << c.imageIndex;
        }
    }
}

TEST(FitsHeaderReader, PublishedPrimaryHeaders)
{
    struct Case
    {
        const char* name;
        int64_t blocks;
        // Number of lines in the loaded header, END included; the last card before END is
        // therefore at Count() - 2.
        int32_t lines;
        const char* lastCard;
    };
    const Case cases[] = {
        {"blank.fits", 1, 7, "BLANK   =                    2"},
        {"arange.fits", 1, 8, "EXTEND  =                    T"},
        // NAXIS1 777777701 is no zero: the primary header is taken.
        {"zerowidth.fits", 2, 63, "HISTORY AIPS   LASTVIS =         190     / last vis #"},
        // Header only, no extension: the primary header.
        {"history_header.fits", 1, 6, "HISTORY I updated this file on 02/04/2011"},
    };
    for (const Case& c : cases) {
        const TLoaded r = LoadTestFile(c.name, 0);
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.blocks, c.blocks) << c.name;
        EXPECT_EQ(r.header.Count(), c.lines) << c.name;
        // Must stop the test here, as a shorter header would make the index Count() - 2 negative.
        ASSERT_GE(r.header.Count(), 2) << c.name;
        EXPECT_EQ(r.header[r.header.Count() - 2], c.lastCard) << c.name;
        EXPECT_EQ(r.header[r.header.Count() - 1], "END") << c.name;
    }
}

TEST(FitsHeaderReader, ShortFileGivesNoHeader)
{
    // An empty file, a partial block and a block one byte short of 2880. A header block has to be
    // read whole, even if its END card lies within the bytes present.
    for (const size_t size : {0, 1000, 2879}) {
        const TLoaded r =
            LoadHeaderBytes(HeaderBytes({"SIMPLE  =                    T", "END"}).substr(0, size));
        EXPECT_FALSE(r.ok) << size;
        EXPECT_EQ(r.header.Count(), 0) << size;
        // The block count is 1 even on failure, so it says nothing about success; only the return
        // value does.
        EXPECT_EQ(r.blocks, 1) << size;
        EXPECT_FALSE(r.compressed) << size;
    }
}

TEST(FitsHeaderReader, MakePrimaryHeaderLeavesOtherHeadersAlone)
{
    TMemoryFile f = FileOf("");
    // Both headers lack one of the two conditions for a merge: the first has an extension but its
    // primary declares data, the second declares none but has no XTENSION card after it.
    const Lines withData = {
        "SIMPLE  =                    T", IntCard("NAXIS", 2), IntCard("NAXIS1", 5), "END",
        "XTENSION= 'IMAGE   '",           IntCard("NAXIS", 2), IntCard("NAXIS1", 5), "END"};
    const Lines noExtension = {"SIMPLE  =                    T", IntCard("NAXIS", 0), "END"};
    for (const Lines& lines : {withData, noExtension}) {
        TFitsStrings h = HeaderOfCards(lines);
        h.MakePrimaryHeader(f.get(), 1);
        EXPECT_EQ(h.Lines(), lines);
    }
}

TEST(FitsHeaderReader, MakePrimaryHeaderKeepsTheExtensionsStructuralCards)
{
    // A primary with NAXIS1 0 but no NAXIS card, and its BITPIX card past
    // index 4: the extension's own NAXIS stays, and so does that BITPIX.
    TMemoryFile f = FileOf("");
    // The lines hold both headers one after the other, the state in which MakePrimaryHeader
    // expects them. The primary's BITPIX is at index 5, too far back to be taken as a structural
    // card.
    TFitsStrings h = HeaderOfCards({"SIMPLE  =                    T", "A       = 1", "B       = 2",
                                    "C       = 3", "D       = 4", IntCard("BITPIX", 8), IntCard("NAXIS1", 0),
                                    "END", "XTENSION= 'IMAGE   '", IntCard("BITPIX", 16), IntCard("NAXIS", 2),
                                    IntCard("NAXIS1", 7), "END"});
    h.MakePrimaryHeader(f.get(), 2);
    // The extension's three structural cards move up right behind SIMPLE, so its BITPIX of 16
    // stands before the primary's 8. Image 2 gets OVIM_IDX but no OVIM_CNT.
    EXPECT_EQ(h.Lines(),
              (Lines{"SIMPLE  =                    T", IntCard("BITPIX", 16), IntCard("NAXIS", 2),
                     IntCard("NAXIS1", 7), "A       = 1", "B       = 2", "C       = 3", "D       = 4",
                     IntCard("BITPIX", 8), IntCard("NAXIS1", 0), IntCard("OVIM_IDX", 2), "END"}));
}

TEST(FitsHeaderReader, ThePrimarysScalingStaysBehind)
{
    // The primary's BZERO must not shift an extension's pixels; the
    // extension's own scaling stays.
    TMemoryFile f = FileOf("");
    // With BZERO 32768 carried over, each 16-bit pixel of the extension would be read 32768 too
    // high. BSCALE appears in both headers with different values, so the result shows whose card
    // was kept.
    TFitsStrings h = HeaderOfCards(
        {"SIMPLE  =                    T", IntCard("BITPIX", 16), IntCard("NAXIS", 0),
         "BZERO   =              32768.0", "BSCALE  =                  1.0", IntCard("BLANK", -1),
         "OBJECT  = 'M31'", "END", "XTENSION= 'IMAGE   '", IntCard("BITPIX", 16), IntCard("NAXIS", 2),
         IntCard("NAXIS1", 7), IntCard("NAXIS2", 3), "BSCALE  =                  2.0", "END"});
    h.MakePrimaryHeader(f.get(), 2);
    EXPECT_EQ(h.Lines(), (Lines{"SIMPLE  =                    T", IntCard("BITPIX", 16), IntCard("NAXIS", 2),
                                IntCard("NAXIS1", 7), IntCard("NAXIS2", 3), "BSCALE  =                  2.0",
                                "OBJECT  = 'M31'", IntCard("OVIM_IDX", 2), "END"}));
}

TEST(FitsHeaderReader, DeleteCompressionKeys)
{
    // BITPIX 8 and the 8 x 3 axes describe the table, the Z cards the image inside it. ZNAXIS is 3
    // while the table has two axes, so one axis card has to be created.
    TFitsStrings h = HeaderOfCards({"SIMPLE  =                    T", IntCard("BITPIX", 8),
                                    IntCard("NAXIS", 2), IntCard("NAXIS1", 8), IntCard("NAXIS2", 3),
                                    IntCard("ZBITPIX", -32), IntCard("ZNAXIS", 3), IntCard("ZNAXIS1", 640),
                                    IntCard("ZNAXIS2", 480), IntCard("ZNAXIS3", 3), "ZCMPTYPE= 'GZIP_1  '",
                                    "ZQUANTIZ= 'NO_DITHER'", "CHECKSUM= 'a'", "CHECKSUM= 'b'",
                                    "CHECKSUM= 'c'", IntCard("OVIM_CNT", 2), IntCard("OVIM_IDX", 1), "END"});
    h.DeleteCompressionKeys();
    // CHECKSUM goes twice; NAXIS3 had no card and is added before END.
    EXPECT_EQ(h.Lines(), (Lines{"SIMPLE  =                    T", IntCard("BITPIX", -32), IntCard("NAXIS", 3),
                                IntCard("NAXIS1", 640), IntCard("NAXIS2", 480), "ORIG_CMP= 'GZIP_1  '",
                                "ZQUANTIZ= 'NO_DITHER'", "CHECKSUM= 'c'", IntCard("OVIM_CNT", 2),
                                IntCard("NAXIS3", 3), "END"}));
}

TEST(FitsHeaderReader, DataUnitSize)
{
    struct Case
    {
        Lines cards;
        // Size in bytes without the padding to a full block, so 24 stays 24; -1 means that no
        // valid size can be given.
        int64_t size;
        // Result when only the first plane is wanted. It differs only for three axes: 11 x 10 x 7
        // samples of 4 bytes are 3080, one plane of them 440.
        int64_t sizeOfOnePlane;
        const char* what;
    };
    // The size is a product of axes and bytes per sample, where the height only counts if
    // positive: 5 x 1 for NAXIS2 0, 5 x 2 bytes for NAXIS2 -3. A width of zero or less gives 0,
    // and so does BITPIX 4, as 4 / 8 is 0 in whole bytes. The last case overflows only in the sum:
    // 10^9 bytes of table plus a heap 807 below the 64-bit limit.
    const Case cases[] = {
        {{IntCard("BITPIX", 16), IntCard("NAXIS1", 4)}, -1, -1, "no NAXIS card"},
        {{IntCard("NAXIS", 2), IntCard("BITPIX", 16), IntCard("NAXIS1", 4), IntCard("NAXIS2", 3)},
         24,
         24,
         "2-D"},
        {{IntCard("NAXIS", 3), IntCard("BITPIX", -32), IntCard("NAXIS1", 11), IntCard("NAXIS2", 10),
          IntCard("NAXIS3", 7)},
         3080,
         440,
         "3-D"},
        {{IntCard("NAXIS", 1), IntCard("BITPIX", -64), IntCard("NAXIS1", 9)}, 72, 72, "1-D"},
        {{IntCard("NAXIS", 2), IntCard("BITPIX", 8), IntCard("NAXIS1", 5), IntCard("NAXIS2", 0)},
         5,
         5,
         "a zero NAXIS2 multiplies nothing"},
        {{IntCard("NAXIS", 2), IntCard("BITPIX", 8), IntCard("NAXIS1", 0), IntCard("NAXIS2", 9)},
         0,
         0,
         "width 0"},
        {{IntCard("NAXIS", 2), IntCard("BITPIX", 4), IntCard("NAXIS1", 5)}, 0, 0, "under a byte per sample"},
        {{IntCard("NAXIS", 2), IntCard("BITPIX", 16), IntCard("NAXIS1", -5), IntCard("NAXIS2", 3)},
         0,
         0,
         "negative width"},
        {{IntCard("NAXIS", -2), IntCard("BITPIX", 16), IntCard("NAXIS1", 5), IntCard("NAXIS2", -3)},
         10,
         10,
         "negative height"},
        {{IntCard("NAXIS", 2), IntCard("BITPIX", -32), IntCard("NAXIS1", 100000), IntCard("NAXIS2", 100000)},
         40000000000,
         40000000000,
         "beyond 4 GB"},
        {{IntCard("NAXIS", 2), IntCard("BITPIX", 16), IntCard("NAXIS1", 1000000000000),
          IntCard("NAXIS2", 1000)},
         2000000000000000,
         2000000000000000,
         "NAXIS1 10^12"},
        {{IntCard("NAXIS", 3), IntCard("BITPIX", 64), IntCard("NAXIS1", 1000000000000),
          IntCard("NAXIS2", 1000000000000), IntCard("NAXIS3", 3)},
         -1,
         -1,
         "beyond 64 bits"},
        {{IntCard("NAXIS", 2), IntCard("BITPIX", 8), "NAXIS1  =                1E300", IntCard("NAXIS2", 1)},
         -1,
         -1,
         "beyond 64 bits in one card"},
        {{IntCard("NAXIS", 2), IntCard("BITPIX", 8), IntCard("NAXIS1", 8), IntCard("NAXIS2", 10),
          IntCard("PCOUNT", 60), "ZIMAGE  =                    T"},
         140,
         140,
         "compressed: the heap counts"},
        {{IntCard("NAXIS", 2), IntCard("BITPIX", 8), IntCard("NAXIS1", 8), IntCard("NAXIS2", 10),
          IntCard("PCOUNT", 60)},
         80,
         80,
         "a table's heap does not count"},
        {{IntCard("NAXIS", 2), IntCard("BITPIX", 8), IntCard("NAXIS1", 8), IntCard("NAXIS2", 10),
          IntCard("PCOUNT", -60), "ZIMAGE  =                    T"},
         -1,
         -1,
         "negative heap"},
        {{IntCard("NAXIS", 2), IntCard("BITPIX", 8), IntCard("NAXIS1", 1000000), IntCard("NAXIS2", 1000),
          IntCard("PCOUNT", 9223372036854775000), "ZIMAGE  =                    T"},
         -1,
         -1,
         "data and heap beyond 64 bits"},
    };
    for (const Case& c : cases) {
        const TFitsStrings h = HeaderOfCards(c.cards);
        EXPECT_EQ(h.DataUnitSize(false), c.size) << c.what;
        EXPECT_EQ(h.DataUnitSize(true), c.sizeOfOnePlane) << c.what;
    }
}

TEST(FitsHeaderReader, RowOrderAndImageCount)
{
    // The value is compared whole and without regard to case, so TOP-DOWNWARDS fails. The string
    // must also begin right after "= "; the same text further along the card is not accepted.
    const std::pair<const char*, bool> rowOrders[] = {{"ROWORDER= 'TOP-DOWN'", true},
                                                      {"ROWORDER= 'top-down' / first row at the top", true},
                                                      {"ROWORDER= 'BOTTOM-UP'", false},
                                                      {"ROWORDER= 'TOP-DOWNWARDS'", false},
                                                      {"ROWORDER=               'TOP-DOWN'", false},
                                                      {"COMMENT TOP-DOWN", false}};
    for (const auto& [card, topDown] : rowOrders)
        EXPECT_EQ(HeaderOfCards({card}).IsTopDown(), topDown) << card;

    // The value is read as a real number and rounded, halves to the even neighbour: 2.5 gives 2
    // and 3.5 gives 4. Text gives 0, unlike a missing card, which gives 1, and a huge value is
    // capped at 2000000000, which still fits 32 bits.
    const std::pair<const char*, int32_t> counts[] = {{"COMMENT no count", 1},
                                                      {"OVIM_CNT=                    4", 4},
                                                      {"OVIM_CNT=                  2.5", 2},
                                                      {"OVIM_CNT=                  3.5", 4},
                                                      {"OVIM_CNT= 'many'", 0},
                                                      {"OVIM_CNT=                1E100", 2000000000}};
    for (const auto& [card, count] : counts)
        EXPECT_EQ(HeaderOfCards({card}).ImageCount(), count) << card;
}

} // namespace
} // namespace ov
