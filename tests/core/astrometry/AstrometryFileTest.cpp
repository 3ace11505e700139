/*
 * Checks how a plate solution becomes lines of text and how such lines are read back.
 * AstrometryFileLines turns a solution into a header, a blank line and one number per line;
 * ReadAstrometryLines parses them directly, and SaveAstrometryFile with LoadAstrometryFile takes
 * the same lines through a disk file. Round trips are judged mainly by sky position over a pixel
 * grid, because the text keeps 11 significant digits and the coefficients need not match bit for
 * bit. The later tests fix how the header and the count of numbers select the kind of solution,
 * and that refused input leaves the target as it was.
 */
#include "astrometry/AstrometryFile.h"
#include "base/fits/TFitsStrings.h"
#include "base/geometry/TPlateConstants.h"
#include "base/wcs/TWcsSolution.h"

#include "core/base/wcs/WcsTestHeaders.h"
#include "core/base/wcs/WcsTestSolutions.h"
#include "core/base/wcs/WcslibSolution.h"
#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace ov::test {

namespace astrometry_file_test {

// A solution of a 2000 x 1500 camera 1.3"/px, with SIP of order 3 or 4.
TWcsSolution CameraSolution(bool sip, bool order4)
{
    // The reference pixel is the image centre counted from 0: (2000 - 1) / 2 = 999.5 and (1500 -
    // 1) / 2 = 749.5.
    TWcsSolution w = LinearSolution(83.5, -5.25, 999.5, 749.5, 1.3, 27.0);
    if (sip) AddModerateSip(w, order4);
    return w;
}

// The largest sky distance (degrees) between the two over a grid of the image.
double WorstSkyDistance(const TWcsSolution& a, const TWcsSolution& b, int32_t width, int32_t height)
{
    double worst = 0.0;
    for (int32_t i = 0; i <= 10; ++i)
        for (int32_t j = 0; j <= 10; ++j) {
            // The 11 x 11 grid includes the outermost pixels, since j = 10 gives x = width - 1.
            // The corners matter because SIP terms grow with the distance from the reference
            // pixel.
            const double x = j * (width - 1.0) / 10, y = i * (height - 1.0) / 10;
            double ra1 = 0.0, dec1 = 0.0, ra2 = 0.0, dec2 = 0.0;
            a.PixelToSkyDeg(x, y, ra1, dec1);
            b.PixelToSkyDeg(x, y, ra2, dec2);
            worst = std::fmax(worst, SkyDistanceDeg(ra1, dec1, ra2, dec2));
        }
    return worst;
}

// The shortest text that reads back as X.
std::string ExactText(double x)
{
    // The shortest text of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so 32 suffice. No terminating zero is written, which is why the string is cut at result.ptr.
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, result.ptr);
}

std::vector<std::string> NumberLines(const std::vector<double>& numbers)
{
    // The same two leading lines as AstrometryFileLines gives, so the first number stands at index
    // 2.
    std::vector<std::string> lines{"WCS", " "};
    for (double x : numbers)
        lines.push_back(ExactText(x));
    return lines;
}

} // namespace astrometry_file_test

using namespace astrometry_file_test;

TEST(AstrometryFile, LinesFollowTheLayout)
{
    const TWcsSolution linear = CameraSolution(false, false);
    const std::vector<std::string> lines = AstrometryFileLines(linear);
    // Header, blank line and eight numbers.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "WCS");
    EXPECT_EQ(lines[1], " ");
    // CRPIX1 as Format("%.11e"): 11 significant digits, "E+ddd".
    EXPECT_EQ(lines[4], "9.9950000000E+002");
    // CRVAL1 is stored in radians: 83.5 degrees * pi / 180 = 1.45734992...
    EXPECT_EQ(lines[2], "1.4573499254E+000");

    const std::vector<std::string> order3 = AstrometryFileLines(CameraSolution(true, false));
    // Order 3 has ten coefficients for each of A and B, so A starts at index 2 + 8 = 10 and B at
    // 20. Order 4 has fifteen each, which gives the 30 below.
    ASSERT_EQ(order3.size(), 2u + 8u + 20u);
    EXPECT_EQ(order3[0], "WCS+SIP");
    EXPECT_EQ(order3[10 + 3], "-1.5000000000E-006"); // A slot 3, u v
    EXPECT_EQ(order3[20 + 4], "-8.0000000000E-007"); // B slot 4, u^2
    EXPECT_EQ(AstrometryFileLines(CameraSolution(true, true)).size(), 2u + 8u + 30u);
}

TEST(AstrometryFile, WrittenFilesReadBackToTheSameSolution)
{
    platform::test::TTempFolder folder;
    for (const bool sip : {false, true})
        for (const bool order4 : {false, true}) {
            // CameraSolution ignores order4 without SIP, so this combination would only repeat the
            // linear case.
            if (!sip && order4) continue;
            const TWcsSolution original = CameraSolution(sip, order4);
            // The three rounds share one path, so each save must replace the previous content
            // entirely. The order 4 file is left at the end for the byte check below.
            const std::string path = folder / "field.apo";
            ASSERT_TRUE(SaveAstrometryFile(path, AstrometryFileLines(original)));
            TWcsSolution back;
            ASSERT_TRUE(LoadAstrometryFile(path, back));
            EXPECT_EQ(back.HasSip, sip);
            EXPECT_EQ(back.HasOrder4(), order4);
            // 1e-9 degrees is 3.6 millionths of an arcsecond, which leaves room for the rounding
            // of the text but not for a lost or misplaced coefficient.
            EXPECT_LT(WorstSkyDistance(original, back, 2000, 1500), 1e-9) << sip << order4;
            // The derived values were recomputed.
            EXPECT_NEAR(back.sinDec0, std::sin(back.CRVAL2), 1e-15);
            // The first row of the inverse times the first column of CD must give 1; a stale
            // inverse from before the load would not.
            EXPECT_NEAR(back.iCD11 * back.CD11 + back.iCD12 * back.CD21, 1.0, 1e-9);
        }
    // CR LF, no byte-order mark.
    const std::string bytes = platform::test::ReadBytes(folder / "field.apo");
    // Seven letters plus CR and LF make the nine bytes. Starting at byte 0 also proves that
    // nothing precedes the header.
    EXPECT_EQ(bytes.substr(0, 9), "WCS+SIP\r\n");
}

#ifdef ORVETICA_TEST_WCSLIB
TEST(AstrometryFile, PublishedSolutionsSurviveTheFileAsWcslibReadsThem)
{
    struct Case
    {
        const char* File;
        int32_t Width, Height;
        size_t Lines;
    };
    // The line counts show the order each header must yield: 20 coefficients for order 3, 30 for
    // order 4.
    for (const Case& c :
         {Case{"irac_sip.hdr", 256, 256, 2 + 8 + 20}, Case{"hst_sip.hdr", 4096, 2048, 2 + 8 + 30}}) {
        const TFitsStrings header = HeaderOfCards(FixtureCards(c.File));
        TWcsSolution original;
        original.InitDefault(c.Width, c.Height);
        ASSERT_TRUE(original.ReadFromHeader(header)) << c.File;
        const std::vector<std::string> lines = AstrometryFileLines(original);
        EXPECT_EQ(lines.size(), c.Lines) << c.File;
        TWcsSolution back;
        ASSERT_TRUE(ReadAstrometryLines(lines, back)) << c.File;
        // The peer gets the original header, not the text lines, so the comparison below covers
        // the header reading, the rounding in the text and the pixel-to-sky formula together.
        TWcslibSolution peer(CardStream(header));
        ASSERT_TRUE(peer.Valid());
        double worst = 0.0;
        for (int32_t i = 0; i <= 16; ++i)
            for (int32_t j = 0; j <= 16; ++j) {
                const double x = j * (c.Width - 1.0) / 16, y = i * (c.Height - 1.0) / 16;
                double ra = 0.0, dec = 0.0, peerRa = 0.0, peerDec = 0.0;
                back.PixelToSkyDeg(x, y, ra, dec);
                peer.PixelToSky(x, y, peerRa, peerDec);
                worst = std::fmax(worst, SkyDistanceDeg(ra, dec, peerRa, peerDec));
            }
        // 1e-7 degrees is 0.36 milliarcseconds, looser than the plain round trip because two
        // independent implementations are compared.
        EXPECT_LT(worst, 1e-7) << c.File;
    }
}
#endif

TEST(AstrometryFile, CountsOfNumbersChooseTheSolution)
{
    const TWcsSolution order3 = CameraSolution(true, false);
    std::vector<std::string> lines = AstrometryFileLines(order3);

    // Blank lines between the numbers are skipped.
    std::vector<std::string> spaced = lines;
    // The blank lands between the third and fourth numbers. Counted as a number it would make 29
    // instead of 28, and the SIP part would be lost.
    spaced.insert(spaced.begin() + 5, "   ");
    TWcsSolution w;
    ASSERT_TRUE(ReadAstrometryLines(spaced, w));
    EXPECT_TRUE(w.HasSip);
    EXPECT_FALSE(w.HasOrder4());

    // 9 numbers: the linear solution, the ninth ignored.
    std::vector<std::string> nine(lines.begin(), lines.begin() + 11);
    // w still holds the SIP solution of the previous read, so this also shows that a successful
    // linear read clears HasSip.
    ASSERT_TRUE(ReadAstrometryLines(nine, w));
    EXPECT_FALSE(w.HasSip);
    EXPECT_DOUBLE_EQ(w.CRPIX1, 999.5);

    // 29 numbers are no SIP either; more than 38 keep the first 38 and the
    // count decides.
    std::vector<std::string> extra = lines;
    extra.push_back("1");
    ASSERT_TRUE(ReadAstrometryLines(extra, w));
    EXPECT_FALSE(w.HasSip);

    const TWcsSolution order4 = CameraSolution(true, true);
    // Two leading lines and 38 numbers; the two additions make 40 numbers, and the resize further
    // down returns to exactly 38, which brings SIP back.
    std::vector<std::string> forty = AstrometryFileLines(order4);
    forty.push_back("5");
    forty.push_back("6");
    ASSERT_TRUE(ReadAstrometryLines(forty, w));
    EXPECT_FALSE(w.HasSip);
    forty.resize(forty.size() - 2);
    ASSERT_TRUE(ReadAstrometryLines(forty, w));
    EXPECT_TRUE(w.HasSip);
    EXPECT_TRUE(w.A.Order4 && w.B.Order4);
    // Slot 14 of B is the very last number of the file, so a shift by one anywhere before it would
    // show here.
    EXPECT_EQ(w.B.Coef[14], order4.B.Coef[14]);
}

TEST(AstrometryFile, OlderFilesHoldAPlateConstantRecord)
{
    TPlateConstants plate;
    plate.RA0 = 1.2;
    plate.Dec0 = 0.3;
    plate.a = -5e-6;
    plate.b = 1e-7;
    plate.c = 0.004;
    plate.d = 1.2e-7;
    plate.e = 5e-6;
    plate.f = -0.003;
    TWcsSolution expected;
    ASSERT_TRUE(expected.SetFromAffine(plate));
    const std::vector<double> record = {plate.RA0, plate.Dec0, plate.a, plate.b,
                                        plate.c,   plate.d,    plate.e, plate.f};
    // The older layout has no blank second line: the eight numbers follow the header at once. The
    // header alone tells the reader to treat them as plate constants.
    std::vector<std::string> lines{"Orvetica astrometric file"};
    for (double x : record)
        lines.push_back(ExactText(x));
    TWcsSolution w;
    ASSERT_TRUE(ReadAstrometryLines(lines, w));
    EXPECT_NEAR(w.CRPIX1, expected.CRPIX1, 1e-6);
    EXPECT_NEAR(w.CRPIX2, expected.CRPIX2, 1e-6);
    EXPECT_DOUBLE_EQ(w.CD12, plate.b);
    EXPECT_FALSE(w.HasSip);

    // The same eight numbers under a new header are CRVAL, CRPIX and CD.
    lines[0] = "WCS";
    ASSERT_TRUE(ReadAstrometryLines(lines, w));
    // The third number is CRPIX1 in the new layout, and plate.a is the third of the record.
    EXPECT_DOUBLE_EQ(w.CRPIX1, plate.a);
}

TEST(AstrometryFile, HostileFilesAreRefusedAndChangeNothing)
{
    // The valid baseline; most of the refused sets below differ from it in one respect only.
    const std::vector<double> good = {1.0, 0.5, 100, 200, -1e-5, 0, 0, 1e-5};
    // Two limits are numerical. A diagonal of 1e-300 has the determinant 1e-600, which underflows
    // to 0 in a double, and -1.5708 lies about 0.000004 rad beyond -pi/2.
    const std::vector<std::vector<std::string>> refused = {
        {"WCS", "1", "2", "3", "4", "5", "6"},                                  // fewer than 8 lines
        NumberLines({1.0, 0.5, 100, 200, -1e-5, 0, 0}),                         // 7 numbers
        {"WCS", " ", "1", "0.5", "100", "200", "-1e-5", "x", "0", "1e-5"},      // not a number
        {"WCS", " ", "1", "0.5", "100", "200", "-1e-5 0", "0", "1e-5"},         // two numbers on a line
        {"WCS", " ", "1", "0,5", "100", "200", "-1e-5", "0", "0", "1e-5"},      // comma decimal
        {"WCS", " ", "1", "nan", "100", "200", "-1e-5", "0", "0", "1e-5"},      // not finite
        {"WCS", " ", "1", "0.5", "100", "1e999", "-1e-5", "0", "0", "1e-5"},    // out of range
        NumberLines({1.0, 0.5, 100, 200, 0, 0, 0, 0}),                          // singular CD
        NumberLines({1.0, 0.5, 100, 200, 1e-300, 0, 0, 1e-300}),                // no finite inverse
        {"Orvetica astrometric", "1", "0.5", "0", "0", "0.1", "0", "0", "0.1"}, // singular plate
        NumberLines({1.0, 100, 100, 200, -1e-5, 0, 0, 1e-5}),                   // Dec 100 rad
        NumberLines({1.0, 1e39, 100, 200, -1e-5, 0, 0, 1e-5}),                  // Dec 1e39 rad
        NumberLines({1.0, -1.5708, 100, 200, -1e-5, 0, 0, 1e-5}),               // just past the pole
    };
    TWcsSolution before = CameraSolution(true, false);
    for (size_t i = 0; i < refused.size(); ++i) {
        // Each set starts from a fresh copy with SIP, so a reader that stored values before
        // finishing its checks would be caught by CRPIX1 or HasSip.
        TWcsSolution w = before;
        EXPECT_FALSE(ReadAstrometryLines(refused[i], w)) << i;
        EXPECT_EQ(w.CRPIX1, before.CRPIX1) << i;
        EXPECT_TRUE(w.HasSip) << i;
    }
    TWcsSolution w;
    // The unaltered baseline must pass, otherwise the refusals above could come from the layout
    // instead of the altered values.
    EXPECT_TRUE(ReadAstrometryLines(NumberLines(good), w));

    platform::test::TTempFolder folder;
    EXPECT_FALSE(LoadAstrometryFile(folder / "missing.apo", w));
    EXPECT_FALSE(LoadAstrometryFile(folder.Path(), w));
    // This device never ends and never gives a line break, so the loader has to stop by itself.
    EXPECT_FALSE(LoadAstrometryFile("/dev/zero", w));
    {
        // The inner scope closes the stream, so that all 1,101,104 bytes are on disk before the
        // load.
        std::ofstream big(folder / "big.apo", std::ios::binary);
        big << "WCS\n";
        const std::string line(1000, ' ');
        for (int32_t i = 0; i < 1100; ++i)
            big << line << "\n";
    }
    EXPECT_FALSE(LoadAstrometryFile(folder / "big.apo", w));
}

} // namespace ov::test
