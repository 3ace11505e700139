// The FITS reader on published test files, against CFITSIO's reading of the
// same files, and on fpack's compressed copies of them.

#include "imagefiles/FitsFiles.h"

#include "base/image/TAImage.h"
#include "core/imagefiles/FitsTestSupport.h"

#include <gtest/gtest.h>

#ifdef ORVETICA_TEST_CFITSIO

#include <filesystem>

namespace ov {
namespace {

using namespace fitstest;

// PendingFitsImageIndex is global and chooses the image of a coming load. It is cleared before and
// after each test, so that an index left by a failed test cannot steer the next one.
class FitsPublishedFiles : public ::testing::Test
{
protected:
    void SetUp() override { PendingFitsImageIndex = 0; }
    void TearDown() override { PendingFitsImageIndex = 0; }
    TTempFolder folder_;
};

// Our planes equal CFITSIO's floats of the HDU bit for bit.
void ExpectSameAsCfitsio(const TAImage& image, const std::string& path, int hdu, const std::string& what)
{
    // CFITSIO reads the same HDU independently, and the planes are compared as bits, so even a
    // difference in rounding fails. A failed ASSERT leaves only this helper; the calling test goes
    // on with its next case.
    const TCfitsioImage peer = CfitsioRead(path, hdu);
    ASSERT_EQ(peer.status, 0) << what;
    ASSERT_TRUE(image.HasSize(static_cast<int32_t>(peer.axes[0]), static_cast<int32_t>(peer.axes[1])))
        << what;
    if (image.IsColor()) {
        // The file's planes 1, 2 and 3 are red, green and blue; Main holds the green one. A grey
        // image has Main alone.
        EXPECT_TRUE(SameBits(PlaneValues(*image.Red), peer.Plane(1))) << what;
        EXPECT_TRUE(SameBits(PlaneValues(*image.Main), peer.Plane(2))) << what;
        EXPECT_TRUE(SameBits(PlaneValues(*image.Blue), peer.Plane(3))) << what;
    } else {
        EXPECT_TRUE(SameBits(PlaneValues(*image.Main), peer.Plane(1))) << what;
    }
}

TEST_F(FitsPublishedFiles, PixelsEqualCfitsios)
{
    struct Case
    {
        const char* file;
        // 0 takes the first image found, other numbers count images from 1. In test0.fits 0
        // therefore means HDU 2, 2 means HDU 3 and 4 means HDU 5.
        int32_t imageIndex;
        // The HDU CFITSIO reads, 1 the primary.
        int hdu;
        bool colour;
        bool floatData;
    };
    const Case cases[] = {
        {"scale.fits", 0, 1, false, false},
        {"fixed-1890.fits", 0, 1, false, false},
        {"blank.fits", 0, 1, false, false},
        {"arange.fits", 0, 1, true, false},
        {"test0.fits", 0, 2, false, false},
        {"test0.fits", 2, 3, false, false},
        {"test0.fits", 4, 5, false, false},
        // Extensions without data are passed over: image 2 is HDU 5.
        {"o4sp040b0_raw.fits", 0, 2, false, false},
        {"o4sp040b0_raw.fits", 2, 5, false, false},
        {"comp.fits", 0, 2, false, false},
        {"compressed_image.fits", 0, 2, false, false},
        {"double_ext.fits", 0, 2, false, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.file) + " image " + std::to_string(c.imageIndex);
        TLoad load;
        Load(load, TestDataPath(c.file), c.imageIndex);
        EXPECT_EQ(load.Status(), 130) << what;
        EXPECT_EQ(load.image.IsColor(), c.colour) << what;
        EXPECT_EQ(load.image.FloatData, c.floatData) << what;
        ExpectSameAsCfitsio(load.image, TestDataPath(c.file), c.hdu, what);
    }
}

TEST_F(FitsPublishedFiles, UnsignedSixteenBitFrame)
{
    // Every sample is stored signed as 1890 - 32768; BZERO 32768 lifts it
    // back, with or without the unsigned option.
    const std::string bytes = ReadTestFile("fixed-1890.fits");
    // The data unit, 20000 bytes, fills the last seven blocks.
    ASSERT_EQ(bytes.substr(bytes.size() - 7 * kBlock, 2), BigEndian<int16_t>({1890 - 32768}));
    for (const bool allowUnsigned : {false, true}) {
        TLoad load;
        Load(load, TestDataPath("fixed-1890.fits"), 0, allowUnsigned);
        // 100 x 100 samples of two bytes are the 20000 bytes mentioned above.
        EXPECT_EQ(PlaneValues(*load.image.Main), Floats(100 * 100, 1890.0f));
    }
}

TEST_F(FitsPublishedFiles, ImagesOutOfACube)
{
    const std::string path = TestDataPath("arange.fits");
    const TCfitsioImage peer = CfitsioRead(path, 1);
    ASSERT_EQ(peer.naxis, 3);
    // The loop below asks for plane 7, so the cube must have that many.
    ASSERT_EQ(peer.axes[2], 7);
    for (const int32_t index : {1, 3, 7}) {
        // Set anew before each load. A chosen plane comes out as a grey image, although the cube
        // as a whole loads in colour.
        PendingFitsImageIndex = index;
        TLoad load;
        Load(load, path);
        EXPECT_EQ(load.Status(), 130);
        EXPECT_FALSE(load.image.IsColor());
        EXPECT_TRUE(SameBits(PlaneValues(*load.image.Main), peer.Plane(index))) << index;
    }
    // No index is set for this load, and the image is in colour again: the 7 asked for last
    // applied to one load only.
    TLoad next;
    Load(next, path);
    EXPECT_TRUE(next.image.IsColor());
}

TEST_F(FitsPublishedFiles, DoublePrecisionFrame)
{
    const std::string path = folder_ / "double.fits";
    // CFITSIO hands the status from call to call and keeps an earlier error in it, so the one
    // check after closing covers the whole sequence.
    int status = 0;
    fitsfile* f = nullptr;
    fits_create_diskfile(&f, path.c_str(), &status);
    long axes[2] = {4, 3};
    fits_create_img(f, DOUBLE_IMG, 2, axes, &status);
    // Twelve values for the 4 x 3 pixels. 0.1 and 1/3 have no exact float, so both readers must
    // round alike, and 9.0e18 lies just below 2^63, about 9.22e18.
    std::vector<double> values = {0.1, -2.5, 1e-30, 9.0e18, -7.0, 1.0 / 3.0, 0.0, 1e5, -1e-5, 2.0, 4.0, 8.0};
    // CFITSIO counts pixels from 1 on each axis.
    long first[2] = {1, 1};
    fits_write_pix(f, TDOUBLE, first, static_cast<LONGLONG>(values.size()), values.data(), &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);

    TLoad load;
    Load(load, path);
    EXPECT_EQ(load.Status(), 130);
    EXPECT_TRUE(load.image.FloatData);
    ExpectSameAsCfitsio(load.image, path, 1, "BITPIX -64");
}

TEST_F(FitsPublishedFiles, FilesNotRead)
{
    struct Case
    {
        const char* file;
        int32_t status;
    };
    // A compressed image of one axis; a primary of NAXIS1 777777701 and
    // NAXIS2 0 followed by tables.
    for (const Case& c : {Case{"compressed_float_bzero.fits", 1280}, Case{"zerowidth.fits", 0}}) {
        TLoad load;
        Load(load, TestDataPath(c.file));
        EXPECT_EQ(load.Status(), c.status) << c.file;
    }
}

TEST_F(FitsPublishedFiles, ARealFrameCutInItsDataUnit)
{
    const std::string whole = ReadTestFile("fixed-1890.fits");
    // The data unit takes 20000 bytes of the last seven blocks.
    for (const size_t cut : {size_t{1000}, size_t{8000}, size_t{20000}}) {
        // Seven blocks of 2880 bytes are 20160, so 160 bytes are padding. Even the smallest cut,
        // 1000, goes past them and takes 840 bytes of data; the largest leaves only 160 bytes of
        // the data unit.
        const std::string path = folder_.Write("cut.fits", whole.substr(0, whole.size() - cut));
        TLoad load;
        Load(load, path);
        EXPECT_EQ(load.Status(), 256) << cut;
    }
}

#ifdef ORVETICA_TEST_FPACK
// Packs each file with Rice, GZIP and HCOMPRESS and compares the result with the unpacked
// original. fpack moves a primary image into an extension, but the index counts images and not
// HDUs, so the same one serves both files.
TEST_F(FitsPublishedFiles, FpackCopiesReadEqualToTheirOriginals)
{
    struct Case
    {
        const char* file;
        int32_t imageIndex;
    };
    for (const Case& c : {Case{"fixed-1890.fits", 0}, Case{"scale.fits", 0}, Case{"test0.fits", 2}}) {
        TLoad original;
        PendingFitsImageIndex = 0;
        Load(original, TestDataPath(c.file), c.imageIndex);
        // Checked first, so that two failed loads cannot pass as equal.
        ASSERT_EQ(original.Status(), 130) << c.file;
        for (const char* method : {"-r", "-g", "-h"}) {
            const std::string what = std::string(c.file) + " " + method;
            // The method is part of the name, so each run writes its own file.
            const std::string packed = folder_ / (std::string(c.file) + method + ".fz");
            ASSERT_EQ(RunCommand(std::string(ORVETICA_TEST_FPACK) + " " + method + " -O " + Quoted(packed) +
                                 " " + Quoted(TestDataPath(c.file))),
                      0)
                << what;
            TLoad load;
            Load(load, packed, c.imageIndex);
            EXPECT_EQ(load.Status(), 130) << what;
            EXPECT_TRUE(SameBits(PlaneValues(*load.image.Main), PlaneValues(*original.image.Main))) << what;
            bool found = false;
            // Equal pixels alone would not show that a packed file was read, so the header must
            // also carry a text under ORIG_CMP.
            EXPECT_FALSE(load.image.Header.GetString("ORIG_CMP", found).empty()) << what;
        }
    }
}
#endif

} // namespace
} // namespace ov

#endif
