/*
 * Checks how headers are found in a FITS file, on small files built in memory, some published ones
 * and a stream that cannot be read. The tests climb from the parts to the whole: first the check
 * of a single header block for an image extension, then TFitsHduWalker, which hands out header
 * blocks and steps over data by the size each header declares, then FitsCountImageHDUs, which
 * gives one number for a file. Walk drains a walker into a list, so a whole path is compared at
 * once. The expected numbers rest on blocks of 2880 bytes, 36 cards to a block and data padded to
 * whole blocks.
 */
#include "base/fits/FitsFileBlocks.h"

#include "core/base/fits/FitsTestFiles.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ov {
namespace {

using namespace fitstest;

using TBlockBytes = std::array<char, kFitsBlockSize>;

// Gives a full block for a text of any length: a shorter text is followed by blanks, a longer one
// is cut at the end of the block.
TBlockBytes BlockOf(const std::string& text)
{
    TBlockBytes block;
    // The fill comes before the copy because a fresh array of char holds indeterminate values.
    block.fill(' ');
    std::copy_n(text.data(), std::min(text.size(), block.size()), block.data());
    return block;
}

// A binary-table header block with Mark written from byte At on.
TBlockBytes TableBlockWith(const std::string& mark, size_t at)
{
    // This text takes bytes 0 to 19, so a mark at 20 follows it directly and one at 19 replaces
    // its closing quote. The range is the caller's duty: the mark must end inside the block, as it
    // does at the highest place used, 2792 + 9 = 2801.
    TBlockBytes block = BlockOf("XTENSION= 'BINTABLE'");
    std::copy(mark.begin(), mark.end(), block.begin() + at);
    return block;
}

TEST(FitsFileBlocks, ImageExtensionTest)
{
    struct Case
    {
        TBlockBytes block;
        bool image;
        bool compressed;
        const char* what;
    };
    // The mark is nine bytes long: written at 2791 it fills bytes 2791 to 2799 and counts, written
    // at 2792 it reaches byte 2800 and does not. In the NUL case the mark stands at byte 800,
    // where other cases find it, and only the NUL at 799 makes the difference. That string is
    // given its length, 10, because a C string would end at its first byte.
    const Case cases[] = {
        {BlockOf("XTENSION= 'IMAGE   '           / IMAGE extension"), true, false, "image"},
        {BlockOf("XTENSION= 'IMAGE"), true, false, "only the start of the value counts"},
        {BlockOf("XTENxxxx= 'IMA"), true, false, "bytes 4-7 are not looked at"},
        {BlockOf("XTENSION= 'image   '"), false, false, "the letters IMA are upper case"},
        {BlockOf("XTENSION = 'IMAGE   '"), false, false, "\"=\" not at byte 8"},
        {BlockOf("XTENSION=  'IMAGE  '"), false, false, "IMA not at bytes 11-13"},
        {BlockOf("xtension= 'IMAGE   '"), false, false, "XTEN is upper case"},
        {BlockOf("SIMPLE  =                    T"), false, false, "primary header"},
        {BlockOf("XTENSION= 'BINTABLE'"), false, false, "plain table"},
        {TableBlockWith("ZIMAGE  =                    T", 800), true, true, "compressed image"},
        {TableBlockWith("zImage  =                    T", 800), true, true, "the mark in any case"},
        {TableBlockWith("ZIMAGE  =", 20), true, true, "mark at its first byte"},
        {TableBlockWith("ZIMAGE  =", 19), false, false, "mark one byte too early"},
        {TableBlockWith("ZIMAGE  =", 2791), true, true, "mark ending at byte 2799"},
        {TableBlockWith("ZIMAGE  =", 2792), false, false, "mark ending past byte 2799"},
        {TableBlockWith("ZIMAGE =", 800), false, false, "one blank in the mark"},
        {TableBlockWith(std::string("\0ZIMAGE  =", 10), 799), false, false, "mark after a NUL"},
        {BlockOf("SIMPLE  =                    T ZIMAGE  ="), false, false, "mark outside an extension"},
        {BlockOf(std::string(kBlock, '\0')), false, false, "NUL bytes"},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a call that leaves the flag unset fails
        // the second check.
        bool compressed = !c.compressed;
        EXPECT_EQ(FitsIsImageExtensionBlock(c.block, compressed), c.image) << c.what;
        EXPECT_EQ(compressed, c.compressed) << c.what;
    }
}

// The blocks the walker gives: (number, first of a header, primary).
struct TWalkStep
{
    // Counted from 1, with the data blocks passed over included, so a gap in the numbers shows a
    // skipped data unit.
    int64_t number;
    bool headerStart;
    bool primary;
    char firstByte;
    // EXPECT_EQ on two vectors of steps needs this comparison.
    bool operator==(const TWalkStep&) const = default;
};

std::vector<TWalkStep> Walk(std::FILE* f)
{
    std::vector<TWalkStep> steps;
    TFitsHduWalker walker(f);
    // The walker's accessors describe the block that Next gave last, so they are read before Next
    // is called again.
    while (const std::optional<TFitsBlock> block = walker.Next())
        steps.push_back({walker.BlockNumber(), walker.AtHeaderStart(), walker.InPrimary(), (*block)[0]});
    return steps;
}

TEST(FitsFileBlocks, WalkingFromHeaderToHeader)
{
    // A primary of two blocks with 3000 bytes of data (two blocks), an image
    // extension without data, a table of 10 bytes and garbage.
    std::vector<std::string> primaryCards = {"SIMPLE  =                    T", IntCard("BITPIX", 8),
                                             IntCard("NAXIS", 1), IntCard("NAXIS1", 3000)};
    // Forty cards and END make 41, five more than a block holds. Block 2 therefore starts with a
    // COMMENT card and belongs to the primary without starting a header.
    while (primaryCards.size() < 40)
        primaryCards.push_back("COMMENT more");
    primaryCards.push_back("END");
    // Blocks 1 and 2 are the primary header, 3 and 4 its data, 5 the image extension, 6 the table
    // header, 7 the table's 5 x 2 = 10 bytes and 8 the garbage. The walk is to give 1, 2, 5 and 6.
    const std::string bytes =
        HeaderBytes(primaryCards) + std::string(kBlock, 'd') + HeaderBytes({"XTENSION= 'IMAGE   '", "END"}) +
        HeaderBytes({"XTENSION= 'IMAGE   '", IntCard("BITPIX", 8), IntCard("NAXIS", 0), "END"}) +
        HeaderBytes({"XTENSION= 'BINTABLE'", IntCard("BITPIX", 8), IntCard("NAXIS", 2), IntCard("NAXIS1", 5),
                     IntCard("NAXIS2", 2), "END"}) +
        std::string(kBlock, 't') + std::string(kBlock, 'x');
    TMemoryFile f = FileOf(bytes);
    // The data blocks, one of them reading like a header, are never given.
    EXPECT_EQ(
        Walk(f.get()),
        (std::vector<TWalkStep>{
            {1, true, true, 'S'}, {2, false, true, 'C'}, {5, true, false, 'X'}, {6, true, false, 'X'}}));
}

TEST(FitsFileBlocks, WalkingBlocks)
{
    // A NUL ends the text of a block; a long header is given block by block;
    // a block cut short is none.
    std::vector<std::string> cards = {"SIMPLE  =                    T", IntCard("BITPIX", 8),
                                      IntCard("NAXIS", 0)};
    // With END there are 101 cards, which take three blocks: 36 + 36 + 29.
    while (cards.size() < 100)
        cards.push_back("COMMENT " + std::to_string(cards.size()));
    cards.push_back("END");
    std::string bytes = HeaderBytes(cards);
    // Byte 100 lies in the second card, so the rest of that card and every later card of block 1
    // are expected to come out as blanks.
    bytes[100] = '\0';
    // These 14 bytes would be enough for an image extension if they were padded to a block, so the
    // walk must refuse them for their length alone.
    bytes += "XTENSION= 'IMA";
    TMemoryFile f = FileOf(bytes);
    TFitsHduWalker walker(f.get());
    std::optional<TFitsBlock> block = walker.Next();
    ASSERT_TRUE(block);
    EXPECT_EQ(std::string(block->data(), 100), bytes.substr(0, 100));
    EXPECT_EQ(std::string(block->data() + 100, kBlock - 100), std::string(kBlock - 100, ' '));
    for (int64_t n = 2; n <= 3; ++n) {
        block = walker.Next();
        ASSERT_TRUE(block);
        EXPECT_EQ(walker.BlockNumber(), n);
        EXPECT_FALSE(walker.AtHeaderStart());
    }
    EXPECT_FALSE(walker.Next());
    // An ended walk stays ended when it is asked again.
    EXPECT_FALSE(walker.Next());
    // Reading the cut tail may have moved the file, yet the place wanted is the end of the last
    // block given, 3 x 2880 = 8640.
    walker.SeekAfterLastBlock();
    EXPECT_EQ(std::ftell(f.get()), static_cast<long>(3 * kBlock));
}

TEST(FitsFileBlocks, WalkingStartsWhereTheFileStands)
{
    const std::string header = HeaderBytes({"SIMPLE  =                    T", IntCard("BITPIX", 8),
                                            IntCard("NAXIS", 1), IntCard("NAXIS1", 10), "END"});
    const std::string bytes = "ab" + header + DataBytes(10) + HeaderBytes({"XTENSION= 'IMAGE   '", "END"});
    TMemoryFile f = FileOf(bytes);
    // The walk takes its origin from here, so the file has to be placed before the walker is used.
    // Every block boundary is then two bytes off a multiple of 2880.
    std::fseek(f.get(), 2, SEEK_SET);
    TFitsHduWalker walker(f.get());
    ASSERT_TRUE(walker.Next());
    const std::optional<TFitsBlock> extension = walker.Next();
    ASSERT_TRUE(extension);
    EXPECT_EQ(std::string(extension->data(), 8), "XTENSION");
    // Block 1 is the primary header, block 2 holds its ten bytes of data, and the extension comes
    // third, counted from offset 2.
    EXPECT_EQ(walker.BlockNumber(), 3);
    EXPECT_FALSE(walker.Next());
    // Moving the file away shows that the walker keeps its own position: it must come back to 3 x
    // 2880 + 2 = 8642.
    std::fseek(f.get(), 0, SEEK_SET);
    walker.SeekAfterLastBlock();
    EXPECT_EQ(std::ftell(f.get()), static_cast<long>(3 * kBlock + 2));
}

TEST(FitsFileBlocks, WalksEnd)
{
    const std::string primary =
        HeaderBytes({"SIMPLE  =                    T", IntCard("BITPIX", 8), IntCard("NAXIS", 0), "END"});
    std::vector<std::string> longCards = {"XTENSION= 'IMAGE   '"};
    // 7236 cards and END need 202 blocks. The walk is to give the primary's single block and the
    // first 200 of these, which makes 201.
    while (longCards.size() < 36 * 201)
        longCards.push_back("COMMENT long");
    longCards.push_back("END");
    struct Case
    {
        std::string what;
        std::string bytes;
        size_t blocks;
    };
    // In the first case 5761 bytes are one more than two blocks hold, so the data unit takes three
    // and the file ends with it. The second extension lacks BITPIX, so where its data end is
    // unknown and nothing after its header can be given. In the last case a block starting with
    // SIMPLE does not continue the walk.
    const Case cases[] = {
        {"data past the end of the file",
         primary +
             HeaderBytes({"XTENSION= 'IMAGE   '", IntCard("BITPIX", 8), IntCard("NAXIS", 1),
                          IntCard("NAXIS1", 5761), "END"}) +
             std::string(2 * kBlock, '\0') + primary,
         2},
        {"a data unit without its size",
         primary + HeaderBytes({"XTENSION= 'IMAGE   '", IntCard("NAXIS", 0), "END"}) + primary, 2},
        {"a header of more than 200 blocks", primary + HeaderBytes(longCards) + primary, 201},
        {"no extension after the primary", primary + primary, 1},
    };
    for (const Case& c : cases) {
        TMemoryFile f = FileOf(c.bytes);
        EXPECT_EQ(Walk(f.get()).size(), c.blocks) << c.what;
    }
}

TEST(FitsFileBlocks, ReadErrorsRaise)
{
    // A stream open for writing only fails to read.
    TFilePtr writeOnly(std::fopen("/dev/null", "wb"));
    ASSERT_NE(writeOnly, nullptr);
    TFitsHduWalker walker(writeOnly.get());
    // An error is kept apart from the end of the file, which gives an empty optional. Without the
    // exception an unreadable file would look like an empty one and count as 0 images.
    EXPECT_THROW(walker.Next(), EOrvetica);
    EXPECT_THROW(FitsCountImageHDUs(writeOnly.get()), EOrvetica);
}

TEST(FitsFileBlocks, CountingWalksFromHeaderToHeader)
{
    // An image extension of 100 x 30 16-bit samples: 6000 bytes, three blocks.
    const std::string image = HeaderBytes({"XTENSION= 'IMAGE   '", IntCard("BITPIX", 16), IntCard("NAXIS", 2),
                                           IntCard("NAXIS1", 100), IntCard("NAXIS2", 30),
                                           IntCard("PCOUNT", 0), IntCard("GCOUNT", 1), "END"}) +
                              DataBytes(6000);
    const std::string emptyImage =
        HeaderBytes({"XTENSION= 'IMAGE   '", IntCard("BITPIX", 16), IntCard("NAXIS", 0), "END"});
    // A table of 10 rows of 8 bytes with a heap of 3000 bytes: two blocks.
    const std::string table =
        HeaderBytes({"XTENSION= 'BINTABLE'", IntCard("BITPIX", 8), IntCard("NAXIS", 2), IntCard("NAXIS1", 8),
                     IntCard("NAXIS2", 10), IntCard("PCOUNT", 3000), IntCard("GCOUNT", 1), "END"}) +
        DataBytes(3080);
    // The data are 8 x 1 bytes of table and a heap of 10, 18 in all. The ZIMAGE card makes this
    // table count as an image.
    const std::string compressed =
        HeaderBytes({"XTENSION= 'BINTABLE'", IntCard("BITPIX", 8), IntCard("NAXIS", 2), IntCard("NAXIS1", 8),
                     IntCard("NAXIS2", 1), IntCard("PCOUNT", 10), "ZIMAGE  =                    T", "END"}) +
        DataBytes(18);
    const std::string primary =
        HeaderBytes({"SIMPLE  =                    T", IntCard("BITPIX", 8), IntCard("NAXIS", 0), "END"});
    // A primary of 2 x 3000 bytes whose second data block reads like an
    // image extension header.
    const std::string primaryWithData = HeaderBytes({"SIMPLE  =                    T", IntCard("BITPIX", 8),
                                                     IntCard("NAXIS", 1), IntCard("NAXIS1", 3000), "END"}) +
                                        std::string(kBlock, '\0') +
                                        HeaderBytes({"XTENSION= 'IMAGE   '", "END"});
    // The replacement is 20 characters for 20, so the block keeps its length and the image after
    // it stays on a block boundary.
    const std::string noEnd = std::string(kBlock, ' ').replace(0, 20, "XTENSION= 'IMAGE   '");
    struct Case
    {
        std::string what;
        std::string bytes;
        int32_t count;
    };
    // The second count of 4 comes from two images, an empty one and the compressed one. In the
    // random-groups case NAXIS1 is 0, but the data still take 4000 bytes, two blocks, which must
    // be skipped to reach the image. The impossible axes give 4e9 x 4e9 x 2 = 3.2e19 bytes, above
    // the 64-bit limit of about 9.2e18. The last size is 2^63 - 1024: it fits, but rounding it up
    // to whole blocks gives 2^63 + 1792, which does not. In both, the extension counts and the
    // image after it is out of reach.
    const Case cases[] = {
        {"empty file", "", 0},
        {"primary only", primary, 0},
        {"images, empty ones included, tables passed over",
         primary + image + emptyImage + table + compressed + image, 4},
        {"data blocks are not headers", primaryWithData + image, 1},
        {"a cut data unit ends nothing early", primary + image + image.substr(0, kBlock + 5), 2},
        {"a header without END ends the walk", primary + image + noEnd + image, 2},
        {"garbage after the last unit", primary + image + std::string(kBlock, 'x') + image, 1},
        {"a random-groups primary",
         HeaderBytes({"SIMPLE  =                    T", IntCard("BITPIX", 8), IntCard("NAXIS", 2),
                      IntCard("NAXIS1", 0), IntCard("NAXIS2", 4000), "GROUPS  =                    T",
                      IntCard("GCOUNT", 1), "END"}) +
             DataBytes(4000) + image,
         1},
        {"impossible sizes",
         primary +
             HeaderBytes({"XTENSION= 'IMAGE   '", IntCard("BITPIX", 16), IntCard("NAXIS", 2),
                          IntCard("NAXIS1", 4000000000), IntCard("NAXIS2", 4000000000),
                          IntCard("NAXIS3", 4000000000), "END"}) +
             image,
         1},
        {"a data unit just below 2^63 bytes",
         primary +
             HeaderBytes({"XTENSION= 'IMAGE   '", IntCard("BITPIX", 8), IntCard("NAXIS", 1),
                          IntCard("NAXIS1", 9223372036854774784LL), "END"}) +
             image,
         1},
    };
    for (const Case& c : cases) {
        TMemoryFile f = FileOf(c.bytes);
        // Wherever the file stands, it is counted from its start.
        std::fseek(f.get(), static_cast<long>(c.bytes.size() / 2), SEEK_SET);
        EXPECT_EQ(FitsCountImageHDUs(f.get()), c.count) << c.what;
        // The count leaves the file at its end, even where the walk stopped earlier, so a caller
        // that wants to read on must seek first.
        EXPECT_EQ(std::ftell(f.get()), static_cast<long>(c.bytes.size())) << c.what;
    }
}

TEST(FitsFileBlocks, CountInPublishedFiles)
{
    // test0.fits: four IMAGE extensions; o4sp040b0_raw.fits: six, four of
    // them without data; compressed_image.fits: one compressed image;
    // zerowidth.fits: binary tables only.
    const std::pair<const char*, int32_t> files[] = {
        {"test0.fits", 4}, {"o4sp040b0_raw.fits", 6}, {"compressed_image.fits", 1}, {"zerowidth.fits", 0}};
    for (const auto& [name, count] : files) {
        TFilePtr f = OpenTestFile(name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FitsCountImageHDUs(f.get()), count) << name;
    }
}

} // namespace
} // namespace ov
