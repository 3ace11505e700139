// Tile-compressed FITS through CFITSIO: reading, and the library's binding.

#include "imagefiles/CompressedFits.h"

#include "base/image/TAImage.h"
#include "core/imagefiles/FitsTestSupport.h"
#include "imagefiles/CFitsioHeaders.h"
#include "imagefiles/CFitsioLibrary.h"
#include "imagefiles/FitsFiles.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace fitstest;

// The process-wide binding looks for a library that does not exist until the
// end of the test.
class TMissingLibrary
{
public:
    TMissingLibrary() { CFitsioReplaceLibrary("libcfitsio-missing.so.0"); }
    ~TMissingLibrary() { CFitsioReplaceLibrary(TCFitsioLibrary::kLibraryFile); }
};

TEST(CFitsioLibrary, LoadsOnceAndNeverRetries)
{
    TCFitsioLibrary missing("libcfitsio-missing.so.0");
    EXPECT_EQ(missing.Attempts(), 0);
    EXPECT_FALSE(missing.Load());
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.Attempts(), 1);

    TCFitsioLibrary real(TCFitsioLibrary::kLibraryFile);
    ASSERT_TRUE(real.Load());
    EXPECT_TRUE(real.Load());
    EXPECT_EQ(real.Attempts(), 1);
    float version = 0.0f;
    real.ffvers(&version);
    EXPECT_GE(version, 3.0f);

    // A library without the entry points is as good as none.
    TCFitsioLibrary other("libz.so.1");
    EXPECT_FALSE(other.Load());
}

TEST(CFitsioHeaders, NumbersAsTheFitsRulesWriteThem)
{
    for (const char* text : {"2", "  -17  ", "+3", "1.5", ".5", "5.", "1E10", "1.0D-3", "-2.5e+07 ", "0"})
        EXPECT_TRUE(IsFitsNumberText(text)) << text;
    for (const char* text :
         {"", "  ", "-", ".", "1E", "E5", "1.5.2", "30 garbage", "'30'", "T", "1 2", "0x10"})
        EXPECT_FALSE(IsFitsNumberText(text)) << text;
}

TEST(CompressedFits, WithoutTheLibraryTheFileIsRefusedWith4096)
{
    TMissingLibrary missing;
    for (int attempt = 0; attempt < 2; ++attempt) {
        TAImage image;
        FitsLoadImage(image, TestDataPath("comp.fits"), 0, false);
        EXPECT_EQ(image.LoadStatus, 4096 | 256);
        // Not sized for pixels it cannot get.
        EXPECT_TRUE(image.HasSize(16, 16));
    }
    EXPECT_EQ(CFitsioLibrary().Attempts(), 1);
    // Plain files are read all the same.
    TAImage plain;
    FitsLoadImage(plain, TestDataPath("scale.fits"), 0, false);
    EXPECT_EQ(plain.LoadStatus, 130);
}

#ifdef ORVETICA_TEST_CFITSIO

class CompressedFitsFiles : public ::testing::Test
{
protected:
    void SetUp() override { PendingFitsImageIndex = 0; }
    void TearDown() override { PendingFitsImageIndex = 0; }

    // A compressed file of images, each of Width x Height x Depth 16-bit
    // samples valued 100 x image + 10 x plane + pixel index % 10.
    std::string WriteImages(const std::string& name, int images, long width, long height, long depth)
    {
        const std::string path = folder_ / name;
        std::remove(path.c_str());
        int status = 0;
        fitsfile* f = nullptr;
        fits_create_diskfile(&f, path.c_str(), &status);
        for (int image = 1; image <= images; ++image) {
            fits_set_compression_type(f, RICE_1, &status);
            long axes[3] = {width, height, depth};
            fits_create_img(f, SHORT_IMG, depth > 1 ? 3 : 2, axes, &status);
            std::vector<short> values;
            for (long p = 1; p <= depth; ++p)
                for (long i = 0; i < width * height; ++i)
                    values.push_back(static_cast<short>(100 * image + 10 * p + i % 10));
            long first[3] = {1, 1, 1};
            fits_write_pix(f, TSHORT, first, static_cast<LONGLONG>(values.size()), values.data(), &status);
        }
        fits_close_file(f, &status);
        EXPECT_EQ(status, 0);
        return path;
    }

    static Floats PlaneOf(int image, int plane, long pixels)
    {
        Floats values;
        for (long i = 0; i < pixels; ++i)
            values.push_back(static_cast<float>(100 * image + 10 * plane + i % 10));
        return values;
    }

    TTempFolder folder_;
};

TEST_F(CompressedFitsFiles, ImagesOfAMultiImageFile)
{
    const std::string path = WriteImages("two.fz", 2, 7, 5, 1);
    for (const int32_t index : {0, 1, 2}) {
        TLoad load;
        Load(load, path, index);
        EXPECT_EQ(load.Status(), 130) << index;
        EXPECT_EQ(PlaneValues(*load.image.Main), PlaneOf(std::max(index, 1), 1, 35)) << index;
        EXPECT_FALSE(load.image.FloatData);
    }
    // The header reader gives the primary for a third image; it holds no
    // image, so nothing is read.
    TLoad third;
    Load(third, path, 3);
    EXPECT_EQ(third.Status(), 0);
}

TEST_F(CompressedFitsFiles, ColourAndCubes)
{
    for (const long depth : {3, 4}) {
        const std::string path = WriteImages("colour.fz", 1, 6, 4, depth);
        TLoad load;
        Load(load, path);
        EXPECT_EQ(load.Status(), 130) << depth;
        ASSERT_TRUE(load.image.IsColor()) << depth;
        EXPECT_EQ(PlaneValues(*load.image.Red), PlaneOf(1, 1, 24)) << depth;
        EXPECT_EQ(PlaneValues(*load.image.Main), PlaneOf(1, 2, 24)) << depth;
        EXPECT_EQ(PlaneValues(*load.image.Blue), PlaneOf(1, 3, 24)) << depth;

        // An image out of the cube, as from a plain file.
        PendingFitsImageIndex = 2;
        TLoad second;
        Load(second, path);
        EXPECT_FALSE(second.image.IsColor());
        EXPECT_EQ(PlaneValues(*second.image.Main), PlaneOf(1, 2, 24)) << depth;
        PendingFitsImageIndex = static_cast<int32_t>(depth) + 1;
        TLoad past;
        Load(past, path);
        EXPECT_EQ(past.Status(), 256) << depth;
    }
}

TEST_F(CompressedFitsFiles, NamesOutsideAsciiAndOfTheLibrarysOwnSyntax)
{
    // The library's extended syntax would take "[1]" for an HDU and "!" for
    // overwriting: names are passed as they stand, in UTF-8.
    const std::string original = WriteImages("plain.fz", 1, 3, 3, 1);
    for (const std::string name : {"Bild \xC3\xA4\xE2\x84\xA6.fz", "frame[1].fz", "!bang.fz"}) {
        const std::string path = folder_.Write(name, ReadBytes(original));
        TLoad load;
        Load(load, path);
        EXPECT_EQ(load.Status(), 130) << name;
        EXPECT_EQ(PlaneValues(*load.image.Main), PlaneOf(1, 1, 9)) << name;
    }
}

TEST_F(CompressedFitsFiles, CutOrLyingTablesDoNotLoad)
{
    // comp.fits: the primary's block and four blocks of the table's header,
    // then 300 rows of two 32-bit descriptors (length, heap offset) and the
    // heap.
    const std::string whole = ReadTestFile("comp.fits");
    const size_t rows = 5 * kBlock;
    ASSERT_EQ(whole.substr(kBlock, 8), "XTENSION");
    ASSERT_EQ(whole.substr(rows + 299 * 8, 8), BigEndian<int32_t>({214, 66682}));

    std::string lying = whole;
    // The last tile said to start far beyond the heap.
    lying.replace(rows + 299 * 8 + 4, 4, BigEndian<int32_t>({50000000}));
    // Cards the library divides by on entering the table, set to 0.
    const auto withCard = [&](const std::string& card) {
        std::string bytes = whole;
        const size_t at = bytes.find(card.substr(0, 10));
        EXPECT_LT(at, rows) << card;
        if (at < rows) bytes.replace(at, card.size(), card);
        return bytes;
    };
    struct Case
    {
        std::string what;
        std::string bytes;
        int32_t status;
    };
    const Case cases[] = {
        {"cut in the heap", whole.substr(0, whole.size() - 20000), 256},
        {"a tile beyond the heap", lying, 256},
        {"cut in the rows", whole.substr(0, rows + 1000), 256},
        {"tiles of no width", withCard("ZTILE1  =                    0"), 256},
        {"Rice blocks of no pixels", withCard("ZVAL1   =                    0"), 256},
        // The library's message about a value it cannot read overruns its
        // buffer, which ends the program.
        {"an axis that is no number",
         withCard("ZNAXIS2 =                  300x45678901234567890123456789012345"), 256},
        // No complete header: not this reader's file.
        {"cut in the table's header", whole.substr(0, 3 * kBlock + 1000), 0},
    };
    for (const Case& c : cases) {
        TLoad load;
        Load(load, folder_.Write("damaged.fits", c.bytes));
        EXPECT_EQ(load.Status(), c.status) << c.what;
    }
}

#endif

} // namespace
} // namespace ov
