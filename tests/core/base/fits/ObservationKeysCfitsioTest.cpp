// The observation keywords of a captured and stacked frame, read back by
// CFITSIO from a FITS file: values and comments must come back as written.

#include "base/fits/ObservationKeys.h"
#include "base/fits/TFitsStrings.h"

#include <gtest/gtest.h>

#ifdef ORVETICA_TEST_CFITSIO

#include "core/base/fits/FitsTestFile.h"
#include "core/platform/TempFolder.h"

#include <fitsio.h>

#include <string>

namespace ov {
namespace {

// Builds one header through all three writers, saves it as a real file and rereads it with a
// foreign parser, so a card that only this library could read would fail here.
TEST(ObservationKeysCfitsio, CfitsioReadsTheObservationKeywords)
{
    TFitsStrings h;
    h.SetImageFormat(4, 3, 16, false);
    TExposureInfo e;
    e.Exposure = 120.0;
    e.SensorTemperature = -15.25;
    e.WriteTemperature = true;
    e.AmbientTemperature = 8.5;
    e.Gain = 139.0;
    e.Offset = 21.0;
    e.UtStart = 43982.0; // 2020-05-31 00:00
    e.LocalStart = 43982.0 + 2.0 / 24.0;
    // The quarter second moves both dates and the Julian date, hence the .250 endings and the 0.25
    // / 86400 days below.
    e.ShutterDelay = 0.25;
    e.ObjectName = "NGC 7000";
    e.FilterName = "HA";
    e.FocuserPosition = 12345;
    e.PixelWidth = 3.76;
    e.PixelHeight = 3.76;
    // Binning doubles the pixel sizes: 3.76 becomes the 7.52 expected in XPIXSZ and YPIXSZ.
    e.ReadoutText = "2x2";
    e.WritePixelSize = true;
    e.CommentText = "guided";
    e.RaHours = 20.975;
    e.DecDegrees = 44.333333;
    e.Longitude = -70.75;
    e.Latitude = -30.25;
    e.WriteSite = true;
    h.SetExposureInfo(e);
    h.SetHorizontalInfo(271.25, 63.5, 1.1167, "18 12 34.567");
    // With averaging off the date sum of 0.0 is not used, and DATE-OBS keeps the exposure's own
    // start.
    h.SetCombineInfo(5, 0.0, false, "Sigma", 3630.6);
    h.CloseWithEnd();

    platform::test::TTempFolder folder;
    // The data size has to match the image format set above: 4 x 3 pixels of 2 bytes.
    const std::string path = folder.Write("observation.fits", FitsFileOf(h, 4 * 3 * 2));
    fitsfile* f = nullptr;
    int status = 0;
    fits_open_file(&f, path.c_str(), READONLY, &status);
    // Stops here on failure, because the reads below need an open file.
    ASSERT_EQ(status, 0);

    const struct
    {
        const char* key;
        double value;
    } numbers[] = {
        {"EXPTIME", 120.0},  {"TEMPERAT", -15.25}, {"AMBTEMP", 8.5},     {"GAIN", 139.0},
        {"OFFSET", 21.0},    {"FOCUSPOS", 12345},  {"XPIXSZ", 7.52},     {"YPIXSZ", 7.52},
        {"AIRMASS", 1.1167}, {"NCOMBINE", 5},      {"TCOMBINE", 3630.6},
    };
    for (const auto& n : numbers) {
        double theirs = -1.0;
        fits_read_key_dbl(f, n.key, &theirs, nullptr, &status);
        ASSERT_EQ(status, 0) << n.key;
        EXPECT_EQ(theirs, n.value) << n.key;
    }
    double jd = 0.0;
    fits_read_key_dbl(f, "JD", &jd, nullptr, &status);
    // The tolerance of 1e-8 days is about 0.9 ms, far less than the 0.25 s delay, so a lost delay
    // still fails.
    EXPECT_NEAR(jd, 2459000.5 + 0.25 / 86400.0, 1e-8);

    // RA 20.975 h is 20 h 58.5 min, so 20:58:30.0. DEC 44.333333 is 44° 19' 59.9988", which rounds
    // up to 44:20:00.
    const struct
    {
        const char* key;
        const char* value;
        const char* comment;
    } texts[] = {
        {"DATE-OBS", "2020-05-31T00:00:00.250", "UT"},
        {"DATE-LOC", "2020-05-31T02:00:00.250", "LT"},
        {"OBJECT", "NGC 7000", ""},
        {"FILTER", "HA", ""},
        {"RA", "20:58:30.0", ""},
        {"DEC", "+44:20:00", ""},
        {"OBJCTRA", "20 58 30.0", ""},
        {"OBJCTDEC", "+44 20 00", ""},
        {"SITELONG", "-70 45 00.000", ""},
        {"SITELAT", "-30 15 00.000", ""},
        {"OBJCTAZ", "271.250", ""},
        {"OBJCTALT", "63.500", ""},
        {"ST", "18 12 34.567", ""},
        {"MCOMBINE", "Sigma", "method for stacking"},
    };
    for (const auto& t : texts) {
        char value[FLEN_VALUE] = {};
        char comment[FLEN_COMMENT] = {};
        fits_read_key_str(f, t.key, value, comment, &status);
        ASSERT_EQ(status, 0) << t.key;
        EXPECT_STREQ(value, t.value) << t.key;
        EXPECT_STREQ(comment, t.comment) << t.key;
    }
    char comment[FLEN_COMMENT] = {};
    long count = 0;
    // The table of numbers passed no comment buffer, so the two stacking comments are checked
    // separately.
    fits_read_key_lng(f, "NCOMBINE", &count, comment, &status);
    EXPECT_STREQ(comment, "number of images");
    double total = 0.0;
    fits_read_key_dbl(f, "TCOMBINE", &total, comment, &status);
    EXPECT_STREQ(comment, "total exposure 1h 1'");
    // CFITSIO calls do nothing once status holds an error, so one check covers both reads.
    EXPECT_EQ(status, 0);

    fits_close_file(f, &status);
    EXPECT_EQ(status, 0);
}

} // namespace
} // namespace ov

#else

// Keeps the test name in builds without CFITSIO, reported as skipped instead of silently absent.
TEST(ObservationKeysCfitsio, NeedsCfitsio)
{
    GTEST_SKIP() << "CFITSIO is not installed (scripts/setup installs it)";
}

#endif
