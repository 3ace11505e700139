// Truncated, endless and hostile FITS files: every one gives a complete
// header or none, reads no further than it must, and keeps the list small.

#include "base/fits/TFitsStrings.h"

#include "core/base/fits/FitsTestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace ov {
namespace {

using namespace fitstest;
using Lines = std::vector<std::string>;

struct TResult
{
    bool ok = false;
    Lines lines;
    int64_t blocks = -7;
    bool compressed = false;
    long long position = -1;
};

TResult LoadHostile(std::FILE* f, int32_t imageIndex)
{
    TFitsStrings h;
    TResult r;
    r.ok = h.LoadFromFitsFile(f, imageIndex, r.blocks, r.compressed);
    r.lines = h.Lines();
    r.position = ftello(f);
    return r;
}

TResult LoadBytes(const std::string& bytes, int32_t imageIndex = 0)
{
    TMemoryFile f = FileOf(bytes);
    return LoadHostile(f.get(), imageIndex);
}

void ExpectNoHeader(const TResult& r, const std::string& what)
{
    EXPECT_FALSE(r.ok) << what;
    EXPECT_TRUE(r.lines.empty()) << what;
    EXPECT_EQ(r.blocks, 1) << what;
    EXPECT_FALSE(r.compressed) << what;
}

// The lengths a file is cut to: every card boundary, a byte either side of
// each block boundary and odd bytes inside cards.
std::set<size_t> CutLengths(size_t size)
{
    std::set<size_t> lengths;
    for (size_t at = 0; at < size; at += kCard) {
        lengths.insert(at);
        lengths.insert(at + 37);
    }
    for (size_t at = kBlock; at <= size; at += kBlock) {
        lengths.insert(at - 1);
        lengths.insert(at + 1);
    }
    std::erase_if(lengths, [size](size_t n) { return n >= size; });
    return lengths;
}

// Cut short anywhere, a file gives: no header while the primary header is
// incomplete; the primary header alone while the image's header has not
// begun (a partial block is no block); no header while the image's header is
// incomplete; the whole file's header once it is complete.
void ExpectCutFilesGiveWholeHeadersOrNone(const std::string& name, int32_t imageIndex, bool primaryHasData)
{
    const std::string bytes = ReadTestFile(name);
    const TResult full = LoadBytes(bytes, imageIndex);
    ASSERT_TRUE(full.ok) << name;
    const size_t headerEnd = static_cast<size_t>(full.blocks) * kBlock;
    TResult primary;
    size_t primaryEnd = headerEnd;
    size_t imageStart = headerEnd;
    if (!primaryHasData) {
        primary = LoadBytes(bytes, 1000);
        ASSERT_TRUE(primary.ok) << name;
        primaryEnd = static_cast<size_t>(primary.blocks) * kBlock;
        imageStart = headerEnd - kBlock;
        while (bytes.compare(imageStart, 8, "XTENSION") != 0)
            imageStart -= kBlock;
    }
    for (const size_t length : CutLengths(bytes.size())) {
        const std::string what = name + " cut to " + std::to_string(length);
        const TResult r = LoadBytes(bytes.substr(0, length), imageIndex);
        if (length >= headerEnd) {
            EXPECT_TRUE(r.ok) << what;
            EXPECT_EQ(r.lines, full.lines) << what;
            EXPECT_EQ(r.blocks, full.blocks) << what;
            EXPECT_EQ(r.compressed, full.compressed) << what;
        } else if (length >= primaryEnd && length < imageStart + kBlock) {
            EXPECT_TRUE(r.ok) << what;
            EXPECT_EQ(r.lines, primary.lines) << what;
            EXPECT_EQ(r.blocks, primary.blocks) << what;
            EXPECT_FALSE(r.compressed) << what;
        } else {
            ExpectNoHeader(r, what);
        }
    }
}

TEST(FitsHeaderHostile, CutFiles)
{
    ExpectCutFilesGiveWholeHeadersOrNone("blank.fits", 0, true);
    ExpectCutFilesGiveWholeHeadersOrNone("zerowidth.fits", 0, true);
    // The third image: no image count is written, so the header does not
    // depend on what follows it in the file.
    ExpectCutFilesGiveWholeHeadersOrNone("test0.fits", 3, false);
    ExpectCutFilesGiveWholeHeadersOrNone("o4sp040b0_raw.fits", 2, false);
    ExpectCutFilesGiveWholeHeadersOrNone("compressed_image.fits", 1, false);
}

std::string PrimaryWithData()
{
    return HeaderBytes({"SIMPLE  =                    T", IntCard("BITPIX", 8), IntCard("NAXIS", 2),
                        IntCard("NAXIS1", 1), IntCard("NAXIS2", 1), "END"}) +
           DataBytes(1);
}

// A header of the given cards and as many COMMENT cards after them as fill
// Blocks blocks, with END as the very last card when WithEnd.
std::string LongHeader(Lines cards, size_t blocks, bool withEnd)
{
    const size_t total = blocks * 36;
    while (cards.size() + 1 < total)
        cards.push_back("COMMENT " + std::to_string(cards.size()));
    cards.push_back(withEnd ? "END" : "COMMENT last");
    return HeaderBytes(cards);
}

const Lines kImageCards = {"SIMPLE  =                    T", IntCard("BITPIX", 8), IntCard("NAXIS", 2),
                           IntCard("NAXIS1", 1), IntCard("NAXIS2", 1)};
const Lines kEmptyPrimaryCards = {"SIMPLE  =                    T", IntCard("BITPIX", 8),
                                  IntCard("NAXIS", 0)};

TEST(FitsHeaderHostile, HeadersOfAtMost200Blocks)
{
    const TResult longest = LoadBytes(LongHeader(kImageCards, 200, true) + DataBytes(1));
    EXPECT_TRUE(longest.ok);
    EXPECT_EQ(longest.blocks, 200);
    EXPECT_EQ(longest.lines.size(), 200u * 36);

    // One block more, or no END at all: reading stops after block 200.
    for (const std::string& bytes : {LongHeader(kImageCards, 201, true), LongHeader(kImageCards, 300, false),
                                     std::string(250 * kBlock, ' ')}) {
        const TResult r = LoadBytes(bytes);
        ExpectNoHeader(r, "long header");
        EXPECT_EQ(r.position, 200 * static_cast<long long>(kBlock));
    }

    // A primary without data is read on as its continuation, and an
    // extension's header as a header: the same limit holds for both.
    const std::string emptyPrimary =
        HeaderBytes({kEmptyPrimaryCards[0], kEmptyPrimaryCards[1], kEmptyPrimaryCards[2], "END"});
    Lines extension = kImageCards;
    extension[0] = "XTENSION= 'IMAGE   '";
    const std::pair<std::string, long long> files[] = {
        {LongHeader(kEmptyPrimaryCards, 300, false), 200},
        {emptyPrimary + LongHeader(extension, 300, false), 201},
        {emptyPrimary + LongHeader(extension, 201, true), 201},
    };
    for (const auto& [bytes, blocksRead] : files) {
        const TResult r = LoadBytes(bytes);
        ExpectNoHeader(r, "long header without data");
        EXPECT_EQ(r.position, blocksRead * static_cast<long long>(kBlock));
    }
    const TResult longestExtension =
        LoadBytes(emptyPrimary + LongHeader(extension, 200, true) + DataBytes(1));
    EXPECT_TRUE(longestExtension.ok);
    EXPECT_EQ(longestExtension.blocks, 201);
}

TEST(FitsHeaderHostile, BlankAndBrokenHeaders)
{
    std::string nulBeforeEnd = PrimaryWithData();
    nulBeforeEnd[5 * kCard - 1] = '\0';
    const std::pair<std::string, const char*> files[] = {
        {std::string(3 * kBlock, ' '), "blanks only"},
        {std::string(3 * kBlock, '\0'), "zero bytes only"},
        {LongHeader(kImageCards, 3, false), "no END"},
        {nulBeforeEnd, "a NUL before END"},
        {HeaderBytes({"SIMPLE  =                    T", "ENDING  = 1", " END", "END_"}), "no END card"},
    };
    for (const auto& [bytes, what] : files)
        ExpectNoHeader(LoadBytes(bytes), what);
}

TEST(FitsHeaderHostile, ManyExtensionsWithoutData)
{
    const std::string emptyExtension = HeaderBytes(
        {"XTENSION= 'IMAGE   '", IntCard("BITPIX", 8), IntCard("NAXIS", 0), "COMMENT nothing here", "END"});
    std::string bytes =
        HeaderBytes({kEmptyPrimaryCards[0], kEmptyPrimaryCards[1], kEmptyPrimaryCards[2], "END"});
    for (int i = 0; i < 300; ++i)
        bytes += emptyExtension;
    const std::string withoutImage = bytes;
    bytes += HeaderBytes({"XTENSION= 'IMAGE   '", IntCard("BITPIX", 8), IntCard("NAXIS", 2),
                          IntCard("NAXIS1", 6), IntCard("NAXIS2", 5), "END"}) +
             DataBytes(30);

    // The passed-over headers leave nothing behind.
    const TResult r = LoadBytes(bytes, 1);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.blocks, 302);
    EXPECT_EQ(r.lines, (Lines{"SIMPLE  =                    T", IntCard("BITPIX", 8), IntCard("NAXIS", 2),
                              IntCard("NAXIS1", 6), IntCard("NAXIS2", 5), IntCard("OVIM_CNT", 301),
                              IntCard("OVIM_IDX", 1), "END"}));

    const TResult none = LoadBytes(withoutImage, 1);
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.blocks, 1);
    EXPECT_EQ(none.lines.size(), 4u);
}

TEST(FitsHeaderHostile, ExtremeImageIndexes)
{
    const std::string bytes = ReadTestFile("test0.fits");
    const TResult first = LoadBytes(bytes, 1);
    const TResult lowest = LoadBytes(bytes, INT32_MIN);
    ASSERT_TRUE(lowest.ok);
    EXPECT_EQ(lowest.blocks, first.blocks);
    EXPECT_EQ(lowest.lines, first.lines);
    const TResult highest = LoadBytes(bytes, INT32_MAX);
    ASSERT_TRUE(highest.ok);
    EXPECT_EQ(highest.blocks, 4);
}

TEST(FitsHeaderHostile, HugeAndNegativeAxes)
{
    struct Case
    {
        Lines axisCards;
        int64_t dataUnitSize;
        int32_t naxis, width, height;
    };
    const Case cases[] = {
        {{IntCard("NAXIS", 2), IntCard("NAXIS1", 1000000000000), IntCard("NAXIS2", 1000000000000)},
         -1,
         2,
         99999,
         99999},
        {{IntCard("NAXIS", 3), IntCard("NAXIS1", 4000000000), IntCard("NAXIS2", 4000000000),
          IntCard("NAXIS3", 1000000000000)},
         -1,
         3,
         99999,
         99999},
        {{IntCard("NAXIS", -1), IntCard("NAXIS1", -5), IntCard("NAXIS2", -7)}, 0, 0, 0, 0},
        {{"NAXIS   =               -1E300", "NAXIS1  =                1E300"}, -1, 0, 99999, 0},
    };
    for (const Case& c : cases) {
        Lines cards = {"SIMPLE  =                    T", IntCard("BITPIX", 64)};
        cards.insert(cards.end(), c.axisCards.begin(), c.axisCards.end());
        cards.push_back("END");
        // No data follow: only the header is read.
        TMemoryFile f = FileOf(HeaderBytes(cards));
        TFitsStrings h;
        int64_t blocks = 0;
        bool compressed = true;
        ASSERT_TRUE(h.LoadFromFitsFile(f.get(), 0, blocks, compressed)) << c.axisCards[0];
        EXPECT_EQ(blocks, 1);
        EXPECT_EQ(h.DataUnitSize(false), c.dataUnitSize) << c.axisCards[0];
        int32_t code = 0, naxis = 0, width = 0, height = 0;
        double bzero = 0, bscale = 0;
        h.GetImageFormat(code, naxis, width, height, bzero, bscale);
        EXPECT_EQ(naxis, c.naxis) << c.axisCards[0];
        EXPECT_EQ(width, c.width) << c.axisCards[0];
        EXPECT_EQ(height, c.height) << c.axisCards[0];
    }
}

// Random files built from pieces that steer the reader down its paths:
// whatever comes out is a whole header or none.
TEST(FitsHeaderHostile, RandomFiles)
{
    const std::vector<std::string> cards = {"SIMPLE  =                    T",
                                            IntCard("NAXIS", 0),
                                            IntCard("NAXIS1", 0),
                                            IntCard("NAXIS", 2),
                                            IntCard("NAXIS1", 3),
                                            IntCard("NAXIS2", 2),
                                            IntCard("BITPIX", 16),
                                            "XTENSION= 'IMAGE   '",
                                            "XTENSION= 'BINTABLE'",
                                            "ZIMAGE  =                    T",
                                            IntCard("ZNAXIS1", 9),
                                            "ZCMPTYPE= 'RICE_1'",
                                            "END",
                                            "",
                                            "COMMENT \xFF\x80",
                                            std::string("A\0B", 3),
                                            IntCard("OVIM_CNT", 9),
                                            IntCard("PCOUNT", -1)};
    std::mt19937 random(12345);
    const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    for (int file = 0; file < 2000; ++file) {
        std::string bytes;
        const size_t blocks = 1 + pick(12);
        for (size_t b = 0; b < blocks; ++b) {
            Lines block;
            const size_t count = pick(37);
            for (size_t i = 0; i < count; ++i)
                block.push_back(cards[pick(cards.size())]);
            bytes += pick(8) == 0 ? std::string(kBlock, static_cast<char>(random())) : HeaderBytes(block);
        }
        if (pick(4) == 0) bytes.resize(bytes.size() - std::min(bytes.size(), pick(kBlock)));
        const int32_t imageIndex = static_cast<int32_t>(pick(4));
        const TResult r = LoadBytes(bytes, imageIndex);
        const std::string what = "file " + std::to_string(file);
        if (!r.ok) {
            ExpectNoHeader(r, what);
            continue;
        }
        ASSERT_FALSE(r.lines.empty()) << what;
        EXPECT_TRUE(FitsIsEndCard(r.lines.back())) << what;
        EXPECT_GE(r.blocks, 1) << what;
        EXPECT_LE(r.blocks * static_cast<int64_t>(kBlock), static_cast<int64_t>(bytes.size())) << what;
    }
}

// A header beyond 4 GB in a sparse file, read from where the file stands.
TEST(FitsHeaderHostile, HeaderBeyondFourGigabytes)
{
    TFilePtr f(std::tmpfile());
    ASSERT_NE(f, nullptr);
    const long long headerAt = 5000000LL * 2880;
    const std::string bytes =
        HeaderBytes(kImageCards) + HeaderBytes({IntCard("EXPTIME", 1), "END"}) + DataBytes(1);
    ASSERT_EQ(fseeko(f.get(), headerAt, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f.get()), bytes.size());
    ASSERT_EQ(fseeko(f.get(), headerAt, SEEK_SET), 0);
    const TResult r = LoadHostile(f.get(), 0);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.blocks, 2);
    EXPECT_EQ(r.position, headerAt + 2 * static_cast<long long>(kBlock));
}

// A table of 4.3 GB in a sparse file, followed by an image whose header
// begins beyond 4 GB, or by nothing. The walk passes over the table's data by
// its declared size: the image is found, or the file refused, after reading a
// few kilobytes for each header it looks at (three headers, and three more
// when the image count walks the file again).
TEST(FitsHeaderHostile, SearchPastAFourGigabyteTable)
{
    const long long tableRows = 1500000;
    const std::string head =
        HeaderBytes({kEmptyPrimaryCards[0], kEmptyPrimaryCards[1], kEmptyPrimaryCards[2], "END"}) +
        HeaderBytes({"XTENSION= 'BINTABLE'", IntCard("BITPIX", 8), IntCard("NAXIS", 2),
                     IntCard("NAXIS1", 2880), IntCard("NAXIS2", tableRows), IntCard("PCOUNT", 0),
                     IntCard("GCOUNT", 1), "END"});
    const std::string image = HeaderBytes({"XTENSION= 'IMAGE   '", IntCard("BITPIX", 16), IntCard("NAXIS", 2),
                                           IntCard("NAXIS1", 4), IntCard("NAXIS2", 3), "END"}) +
                              DataBytes(24);
    const long long imageAt = static_cast<long long>(head.size()) + tableRows * 2880;
    ASSERT_GT(imageAt, 1LL << 32);
    for (const bool withImage : {true, false}) {
        TFilePtr f(std::tmpfile());
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(head.data(), 1, head.size(), f.get()), head.size());
        // The table's last byte, or the image after it.
        const std::string tail = withImage ? image : std::string(1, '\0');
        ASSERT_EQ(fseeko(f.get(), withImage ? imageAt : imageAt - 1, SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(tail.data(), 1, tail.size(), f.get()), tail.size());
        ASSERT_EQ(std::fflush(f.get()), 0);
        struct stat st;
        ASSERT_EQ(fstat(fileno(f.get()), &st), 0);
        if (st.st_blocks * 512LL > (64LL << 20)) GTEST_SKIP() << "the temporary folder holds no sparse files";
        std::rewind(f.get());

        const long long before = ProcessBytesRead();
        const TResult r = LoadHostile(f.get(), 1);
        const long long read = ProcessBytesRead() - before;
        if (before >= 0) {
            EXPECT_LE(read, 6 * BytesReadPerBlock(st)) << withImage;
        }
        ASSERT_TRUE(r.ok);
        if (withImage) {
            EXPECT_EQ(r.blocks * static_cast<long long>(kBlock), imageAt + static_cast<long long>(kBlock));
            EXPECT_EQ(r.position, imageAt + static_cast<long long>(kBlock));
            EXPECT_EQ(r.lines,
                      (Lines{"SIMPLE  =                    T", IntCard("BITPIX", 16), IntCard("NAXIS", 2),
                             IntCard("NAXIS1", 4), IntCard("NAXIS2", 3), IntCard("OVIM_IDX", 1), "END"}));
        } else {
            // The primary header alone, which holds no data.
            EXPECT_EQ(r.blocks, 1);
            EXPECT_EQ(r.lines.size(), 4u);
        }
    }
}

// A table whose data hold a block that reads like an image extension's
// header: only headers are looked at, so the image after the table is found.
TEST(FitsHeaderHostile, DataThatLookLikeAHeaderAreData)
{
    const std::string fake = HeaderBytes({"XTENSION= 'IMAGE   '", IntCard("BITPIX", 8), IntCard("NAXIS", 2),
                                          IntCard("NAXIS1", 10), IntCard("NAXIS2", 10), "END"});
    const std::string bytes =
        HeaderBytes({kEmptyPrimaryCards[0], kEmptyPrimaryCards[1], kEmptyPrimaryCards[2], "END"}) +
        HeaderBytes({"XTENSION= 'BINTABLE'", IntCard("BITPIX", 8), IntCard("NAXIS", 2),
                     IntCard("NAXIS1", 2880), IntCard("NAXIS2", 2), "END"}) +
        fake + std::string(kBlock, '\7') +
        HeaderBytes({"XTENSION= 'IMAGE   '", IntCard("BITPIX", 8), IntCard("NAXIS", 2), IntCard("NAXIS1", 6),
                     IntCard("NAXIS2", 5), "END"}) +
        DataBytes(30);
    for (const int32_t imageIndex : {0, 1}) {
        const TResult r = LoadBytes(bytes, imageIndex);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.blocks, 5);
        EXPECT_EQ(r.lines,
                  (Lines{"SIMPLE  =                    T", IntCard("BITPIX", 8), IntCard("NAXIS", 2),
                         IntCard("NAXIS1", 6), IntCard("NAXIS2", 5), IntCard("OVIM_IDX", 1), "END"}));
    }
    // There is no second image.
    const TResult second = LoadBytes(bytes, 2);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.blocks, 1);
}

} // namespace
} // namespace ov
