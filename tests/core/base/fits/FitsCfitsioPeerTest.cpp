// CFITSIO as the reference reader and writer of FITS headers: what the card
// list writes must read back equal in CFITSIO, and what CFITSIO writes must
// read back equal here.

#include "base/fits/TFitsStrings.h"

#include <gtest/gtest.h>

#ifdef ORVETICA_TEST_CFITSIO

#include "core/base/fits/FitsTestFile.h"
#include "core/platform/TempFolder.h"

#include <fitsio.h>

#include <cmath>
#include <string>
#include <vector>

namespace ov {
namespace {

using platform::test::TTempFolder;

// Opens and closes files through CFITSIO and owns the temporary folder they are written to.
// CFITSIO reports through a status variable, and its routines generally do nothing once that is
// non-zero, so the tests pass one status through a series of calls and check it afterwards.
class FitsCfitsioPeer : public ::testing::Test
{
protected:
    fitsfile* Open(const std::string& path)
    {
        fitsfile* f = nullptr;
        int status = 0;
        fits_open_file(&f, path.c_str(), READONLY, &status);
        // A failed open is recorded but does not end the test from here; callers check the
        // returned pointer before using it.
        EXPECT_EQ(status, 0) << path;
        return f;
    }

    void Close(fitsfile* f)
    {
        int status = 0;
        fits_close_file(f, &status);
        EXPECT_EQ(status, 0);
    }

    TTempFolder folder_;
};

// Covers zero, whole numbers, both signs, thirds with no finite decimal form, and magnitudes close
// to both ends of the range of a double.
const std::vector<double> kValues = {0.0,       30.0,       500000.0,      2.5e6,    1e-5,
                                     1e9,       -3.25e-300, 0.0001,        999999.5, 123456789.123,
                                     1.0 / 3.0, -2e6 / 3.0, 6.02214076e23, -1.5e308, 2.5e-307};

TEST_F(FitsCfitsioPeer, CfitsioReadsTheCardsWeWrite)
{
    TFitsStrings h;
    h.SetImageFormat(4, 3, 16, true);
    // Together with 16-bit data this is the usual FITS way to store unsigned values, and the pixel
    // read at the end depends on it.
    h.SetBZero(32768.0);
    for (size_t i = 0; i < kValues.size(); ++i)
        h.SetFloat("F" + std::to_string(i), kValues[i], true);
    h.SetString("OBJECT", "M 31", true);
    h.SetStringComment("FILTER", "Red", "filter name");
    h.SetInteger("ISO", -800, true);
    h.SetFloatComment("GAIN", 1.25, "e-/ADU");
    h.SetDateObsFromJD(2459000.5, "start of exposure");
    h.SetDisplayLevels(0.1f, 1000.0f, 1.0f);
    h.AddComment("written by the card list");
    // Must follow the last card, since a reader stops at END.
    h.CloseWithEnd();
    // The data size is 4 x 3 pixels x 3 planes x 2 bytes = 72.
    const std::string path = folder_.Write("ours.fits", FitsFileOf(h, 4 * 3 * 3 * 2));

    fitsfile* f = Open(path);
    ASSERT_NE(f, nullptr);
    int status = 0;
    int bitpix = 0, naxis = 0;
    long axes[3] = {};
    fits_get_img_param(f, 3, &bitpix, &naxis, axes, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(bitpix, 16);
    EXPECT_EQ(naxis, 3);
    EXPECT_EQ(axes[0], 4);
    EXPECT_EQ(axes[1], 3);
    EXPECT_EQ(axes[2], 3);

    for (size_t i = 0; i < kValues.size(); ++i) {
        const std::string key = "F" + std::to_string(i);
        // No test value is -1, so a read that leaves this untouched cannot pass.
        double theirs = -1.0;
        fits_read_key_dbl(f, key.c_str(), &theirs, nullptr, &status);
        // Stops here, because a status left set would make the following reads fail as well.
        ASSERT_EQ(status, 0) << key;
        bool found = false;
        EXPECT_EQ(h.GetFloat(key, found), theirs) << key;
        // Thirteen significant digits at least.
        EXPECT_LE(std::fabs(theirs - kValues[i]), std::fabs(kValues[i]) * 5e-13) << key;
    }

    char text[FLEN_VALUE] = {};
    char comment[FLEN_COMMENT] = {};
    fits_read_key_str(f, "OBJECT", text, nullptr, &status);
    EXPECT_STREQ(text, "M 31");
    fits_read_key_str(f, "FILTER", text, comment, &status);
    EXPECT_STREQ(text, "Red");
    EXPECT_STREQ(comment, "filter name");
    fits_read_key_str(f, "DATE-OBS", text, comment, &status);
    // Julian date 2459000.5 is midnight, as the day number changes at noon.
    EXPECT_STREQ(text, "2020-05-31T00:00:00.000");
    long iso = 0;
    fits_read_key_lng(f, "ISO", &iso, nullptr, &status);
    EXPECT_EQ(iso, -800);
    double gain = 0, black = 0, bzero = 0;
    fits_read_key_dbl(f, "GAIN", &gain, comment, &status);
    EXPECT_EQ(gain, 1.25);
    EXPECT_STREQ(comment, "e-/ADU");
    fits_read_key_dbl(f, "AVISUMIN", &black, nullptr, &status);
    // The float 0.1f is really 0.10000000149..., and thirteen significant digits of it are
    // written.
    EXPECT_EQ(black, 0.1000000014901);
    fits_read_key_dbl(f, "BZERO", &bzero, nullptr, &status);
    EXPECT_EQ(bzero, 32768.0);
    EXPECT_EQ(status, 0);

    // CFITSIO applies BZERO to the zero data, so it read the scaling cards
    // where it expects them.
    long first[3] = {1, 1, 1};
    double pixel = 0;
    fits_read_pix(f, TDOUBLE, first, 1, nullptr, &pixel, nullptr, &status);
    EXPECT_EQ(status, 0);
    // The physical value is BZERO + BSCALE x stored value, here 32768 + 0.
    EXPECT_EQ(pixel, 32768.0);
    Close(f);
}

TEST_F(FitsCfitsioPeer, WeReadTheCardsCfitsioWrites)
{
    const std::string path = folder_ / "theirs.fits";
    fitsfile* f = nullptr;
    int status = 0;
    // The leading exclamation mark tells CFITSIO to replace an existing file.
    fits_create_file(&f, ("!" + path).c_str(), &status);
    long axes[2] = {5, 7};
    fits_create_img(f, FLOAT_IMG, 2, axes, &status);
    std::vector<std::string> keys;
    for (size_t i = 0; i < kValues.size(); ++i) {
        keys.push_back("G" + std::to_string(i));
        // A negative number of decimals selects the general format, a positive one the exponent
        // format used for the E keys.
        fits_write_key_dbl(f, keys.back().c_str(), kValues[i], -15, "general form", &status);
        keys.push_back("E" + std::to_string(i));
        fits_write_key_dbl(f, keys.back().c_str(), kValues[i], 10, "exponent form", &status);
        // Six fixed decimals would turn tiny values into 0 and give huge ones hundreds of digits,
        // so only moderate magnitudes are written in this form.
        if (std::fabs(kValues[i]) < 1e12 && std::fabs(kValues[i]) > 1e-6) {
            keys.push_back("X" + std::to_string(i));
            fits_write_key_fixdbl(f, keys.back().c_str(), kValues[i], 6, "fixed form", &status);
        }
    }
    // Written as a raw card because the key writers above use E exponents. 1.5D3 is 1500.
    fits_write_record(f, "DEXP    =                1.5D3 / Fortran exponent", &status);
    keys.push_back("DEXP");
    fits_write_key_str(f, "OBJECT", "M31", "short text", &status);
    fits_write_key_log(f, "FLAG", 1, "logical", &status);
    fits_write_key_lng(f, "COUNT", -123456789L, "integer", &status);
    keys.push_back("COUNT");
    fits_close_file(f, &status);
    // One check covers the whole series of writes, as an earlier failure would still be in status.
    ASSERT_EQ(status, 0);

    f = Open(path);
    ASSERT_NE(f, nullptr);
    int count = 0;
    // The count leaves out the END card, which is why END is added by hand after the loop.
    fits_get_hdrspace(f, &count, nullptr, &status);
    TFitsStrings h;
    char card[FLEN_CARD] = {};
    for (int i = 1; i <= count; ++i) {
        fits_read_record(f, i, card, &status);
        // CFITSIO numbers records from 1. Trailing blanks are trimmed from the card before it is
        // added.
        h.Add(std::string(TrimRightText(card)));
    }
    h.Add("END");
    ASSERT_EQ(status, 0);

    for (const std::string& key : keys) {
        double theirs = -1.0;
        fits_read_key_dbl(f, key.c_str(), &theirs, nullptr, &status);
        ASSERT_EQ(status, 0) << key;
        bool found = false;
        // Exact equality: both readers must turn the same text into the same double.
        EXPECT_EQ(h.GetFloat(key, found), theirs) << key;
        EXPECT_TRUE(found) << key;
    }
    char text[FLEN_VALUE] = {};
    fits_read_key_str(f, "OBJECT", text, nullptr, &status);
    bool found = false;
    EXPECT_EQ(h.GetString("OBJECT", found), text);
    // A logical card has no numeric value, so the result is 0, but the key still counts as found.
    EXPECT_EQ(h.GetFloat("FLAG", found), 0.0);
    EXPECT_TRUE(found);

    int32_t code = 0, naxis = 0, width = 0, height = 0;
    double bzero = -1, bscale = -1;
    h.GetImageFormat(code, naxis, width, height, bzero, bscale);
    // CFITSIO wrote FLOAT_IMG, which is BITPIX -32; GetImageFormat reports such an image as code
    // 33.
    EXPECT_EQ(code, 33);
    EXPECT_EQ(naxis, 2);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 7);
    Close(f);
}

} // namespace
} // namespace ov

#else

// Stands in when CFITSIO is not built in, so that the test run shows a skipped test instead of
// none at all.
TEST(FitsCfitsioPeer, NeedsCfitsio)
{
    GTEST_SKIP() << "CFITSIO is not installed (scripts/setup installs it)";
}

#endif
