// Unusual and hostile FITS files built block by block, read beside their
// well-formed neighbours: the right image or a clear refusal, never data read
// as pixels, whole files read or memory reserved for what the file lacks.

#include "imagefiles/FitsFiles.h"

#include "base/image/TAImage.h"
#include "core/imagefiles/FitsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace ov {
namespace {

using namespace fitstest;
using TCardLines = std::vector<std::string>;

const TCardLines kEmptyPrimary = {"SIMPLE  =                    T", IntCard("BITPIX", 8), IntCard("NAXIS", 0),
                                  "EXTEND  =                    T"};

// A header block (or several) of the cards with END.
std::string Header(TCardLines cards)
{
    cards.emplace_back("END");
    return HeaderBytes(cards);
}

// An 8-bit image extension of Width x Height pixels, all Value.
std::string ImageExtension(int width, int height, char value)
{
    return Header({"XTENSION= 'IMAGE   '", IntCard("BITPIX", 8), IntCard("NAXIS", 2),
                   IntCard("NAXIS1", width), IntCard("NAXIS2", height), IntCard("PCOUNT", 0),
                   IntCard("GCOUNT", 1)}) +
           FitsBytes({}, std::string(static_cast<size_t>(width * height), value)).substr(kBlock);
}

// The header of a binary table of Rows rows of 2880 bytes.
std::string TableHeader(long long rows)
{
    return Header({"XTENSION= 'BINTABLE'", IntCard("BITPIX", 8), IntCard("NAXIS", 2), IntCard("NAXIS1", 2880),
                   IntCard("NAXIS2", rows), IntCard("PCOUNT", 0), IntCard("GCOUNT", 1), IntCard("TFIELDS", 1),
                   "TFORM1  = '2880A   '"});
}

// An 8-bit primary image of 10 x 10 pixels valued 9, with the axis cards
// given.
std::string PrimaryImage(const TCardLines& axisCards)
{
    TCardLines cards = {"SIMPLE  =                    T", IntCard("BITPIX", 8)};
    cards.insert(cards.end(), axisCards.begin(), axisCards.end());
    return Header(cards) + DataBytes(0) + std::string(kBlock, '\x09');
}

class FitsUnusualFiles : public ::testing::Test
{
protected:
    void SetUp() override { PendingFitsImageIndex = 0; }
    void TearDown() override { PendingFitsImageIndex = 0; }

    TTempFolder folder_;
};

TEST_F(FitsUnusualFiles, ImagesTablesAndAxes)
{
    // A table whose data hold a block reading like an image extension's
    // header, and pixels after it valued 7, before the real image.
    const std::string fakeHeader = Header({"XTENSION= 'IMAGE   '", IntCard("BITPIX", 8), IntCard("NAXIS", 2),
                                           IntCard("NAXIS1", 10), IntCard("NAXIS2", 10)});
    const std::string tableWithAHeaderInside =
        TableHeader(3) + fakeHeader + std::string(kBlock, '\x07') + std::string(kBlock, '\0');
    std::string manyEmpty = Header(kEmptyPrimary);
    const std::string emptyExtension =
        Header({"XTENSION= 'IMAGE   '", IntCard("BITPIX", 8), IntCard("NAXIS", 0)});
    for (int i = 0; i < 20000; ++i)
        manyEmpty += emptyExtension;

    struct Case
    {
        std::string what;
        std::string bytes;
        int32_t status;
        int32_t width, height;
        float value;
        int32_t imageCount;
    };
    const Case cases[] = {
        {"a primary image", PrimaryImage({IntCard("NAXIS", 2), IntCard("NAXIS1", 10), IntCard("NAXIS2", 10)}),
         130, 10, 10, 9, 1},
        {"an empty primary and an image", Header(kEmptyPrimary) + ImageExtension(10, 10, 42), 130, 10, 10, 42,
         1},
        {"an empty primary, a table and an image",
         Header(kEmptyPrimary) + TableHeader(2) + DataBytes(5760) + ImageExtension(10, 10, 42), 130, 10, 10,
         42, 1},
        {"a table whose data look like an image header",
         Header(kEmptyPrimary) + tableWithAHeaderInside + ImageExtension(10, 10, 42), 130, 10, 10, 42, 1},
        {"20,000 empty extensions, then an image", manyEmpty + ImageExtension(6, 5, 42), 130, 6, 5, 42,
         20001},
        {"two further axes of length 1",
         PrimaryImage({IntCard("NAXIS", 4), IntCard("NAXIS1", 10), IntCard("NAXIS2", 10),
                       IntCard("NAXIS3", 1), IntCard("NAXIS4", 1)}),
         130, 10, 10, 9, 1},
        // Refused: the image keeps its size.
        {"a third axis of length 0, then an image",
         PrimaryImage(
             {IntCard("NAXIS", 3), IntCard("NAXIS1", 10), IntCard("NAXIS2", 10), IntCard("NAXIS3", 0)}) +
             ImageExtension(10, 10, 42),
         1280, 5, 7, 0, 0},
        {"999 axes of which two have cards",
         PrimaryImage({IntCard("NAXIS", 999), IntCard("NAXIS1", 10), IntCard("NAXIS2", 10)}), 1280, 5, 7, 0,
         0},
        {"a fourth axis of length 2",
         PrimaryImage({IntCard("NAXIS", 4), IntCard("NAXIS1", 10), IntCard("NAXIS2", 5), IntCard("NAXIS3", 1),
                       IntCard("NAXIS4", 2)}),
         1280, 5, 7, 0, 0},
        {"an axis count of 1000",
         PrimaryImage({IntCard("NAXIS", 1000), IntCard("NAXIS1", 10), IntCard("NAXIS2", 10)}), 1280, 5, 7, 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAllocationWatch watch;
        TLoad load;
        load.image.Resize(5, 7, false);
        Load(load, folder_.Write("unusual.fits", c.bytes));
        EXPECT_EQ(load.Status(), c.status);
        ASSERT_TRUE(load.image.HasSize(c.width, c.height));
        if (c.status != 130) {
            EXPECT_LT(TAllocationWatch::Largest, 10000);
            continue;
        }
        EXPECT_FALSE(load.image.IsColor());
        EXPECT_EQ(PlaneValues(*load.image.Main), Floats(static_cast<size_t>(c.width * c.height), c.value));
        EXPECT_EQ(load.image.Header.ImageCount(), c.imageCount);
    }
}

// Files of more than 2 GB, sparse: a table of 2.2 GB after an empty primary,
// then a 10 x 10 image or nothing. Only headers are read, a few kilobytes
// each: three, and three more when the image count walks the file again.
TEST_F(FitsUnusualFiles, LargeTablesArePassedOverUnread)
{
    const long long rows = 750000;
    const std::string head = Header(kEmptyPrimary) + TableHeader(rows);
    const long long tableEnd = static_cast<long long>(head.size()) + rows * 2880;
    for (const bool withImage : {true, false}) {
        SCOPED_TRACE(withImage ? "with an image" : "without an image");
        const std::string path = folder_.Write("large.fits", head);
        {
            TFilePtr f(std::fopen(path.c_str(), "r+b"));
            ASSERT_NE(f, nullptr);
            const std::string tail = withImage ? ImageExtension(10, 10, 42) : std::string(1, '\0');
            ASSERT_EQ(fseeko(f.get(), withImage ? tableEnd : tableEnd - 1, SEEK_SET), 0);
            ASSERT_EQ(std::fwrite(tail.data(), 1, tail.size(), f.get()), tail.size());
        }
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        ASSERT_GT(st.st_size, 2LL << 30);
        if (st.st_blocks * 512LL > (64LL << 20)) GTEST_SKIP() << "the temporary folder holds no sparse files";

        TLoad load;
        load.image.Resize(5, 7, false);
        const long long before = ProcessBytesRead();
        Load(load, path);
        const long long read = ProcessBytesRead() - before;
        if (before >= 0) {
            // The image's own pixels and six headers.
            EXPECT_LE(read, 100 + 6 * BytesReadPerBlock(st));
        }
        if (withImage) {
            EXPECT_EQ(load.Status(), 130);
            EXPECT_EQ(PlaneValues(*load.image.Main), Floats(100, 42));
        } else {
            // The primary without data: not an image this reader takes.
            EXPECT_EQ(load.Status(), 0);
            EXPECT_TRUE(load.image.HasSize(5, 7));
        }
    }
}

#ifdef ORVETICA_TEST_CFITSIO
// comp.fits (a RICE image of 440 x 300 in 300 tiles of one row) with its
// image said to be 30000 x 30000 x 3: refused before anything is allocated for
// it, the image keeping its size and pixels.
TEST_F(FitsUnusualFiles, ACompressedHeaderLyingAboutItsSizeAllocatesNothing)
{
    std::string bytes = ReadTestFile("comp.fits");
    const auto replace = [&bytes](const std::string& from, const std::string& to) {
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, kCard, HeaderBytes({to}).substr(0, kCard));
    };
    replace("ZNAXIS  =", IntCard("ZNAXIS", 3));
    replace("ZNAXIS1 =", IntCard("ZNAXIS1", 30000));
    replace("ZNAXIS2 =", IntCard("ZNAXIS2", 30000));
    replace("COMMENT   FITS (Flexible", IntCard("ZNAXIS3", 3));
    const std::string path = folder_.Write("lying.fits", bytes);

    TAllocationWatch watch;
    TLoad load;
    load.image.Resize(5, 7, false);
    load.image.Main->Fill(3.0f);
    Load(load, path);
    EXPECT_EQ(load.Status(), 256);
    EXPECT_TRUE(load.image.HasSize(5, 7));
    EXPECT_FALSE(load.image.IsColor());
    EXPECT_EQ(PlaneValues(*load.image.Main), Floats(35, 3.0f));
    EXPECT_LE(TAllocationWatch::Largest, 440 * 300);

    // The table's row count made to agree with the tiles (69 a row): the
    // table would then be larger than the file.
    const size_t rows = bytes.find("NAXIS2  =", kBlock);
    ASSERT_NE(rows, std::string::npos);
    bytes.replace(rows, kCard, HeaderBytes({IntCard("NAXIS2", 69LL * 30000 * 3)}).substr(0, kCard));
    TLoad agreeing;
    Load(agreeing, folder_.Write("agreeing.fits", bytes));
    EXPECT_EQ(agreeing.Status(), 256);
    EXPECT_TRUE(agreeing.image.HasSize(16, 16));
    EXPECT_LE(TAllocationWatch::Largest, 440 * 300);
}
#endif

} // namespace
} // namespace ov
