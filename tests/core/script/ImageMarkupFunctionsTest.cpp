/*
 * Runs short scripts through the image built-ins and compares the printed text and Error() with
 * values worked out in C++. Several tests reach into the active document between two scripts,
 * adding stars or filling a mask; the next Run sees these changes because runner and desk last for
 * the whole test. Run clears the output and the error when it starts, so Error() speaks of the
 * latest script and has to be read before the next one. Tests on image files write them with
 * WriteTestFits into the temporary folder, and are compiled only with CFITSIO, the sky comparison
 * only with wcslib as well.
 */
#include "ImageScriptHarness.h"
#include "base/image/TAImage.h"
#include "base/stars/TStarItem.h"
#include "core/base/wcs/WcslibSolution.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

namespace ov::test {
namespace image_markup_functions_test {

// Stars of known places on a noisy sky, the same field on every call.
struct TSyntheticField
{
    static constexpr int32_t kSide = 96;
    static constexpr double kSky = 500.0;
    struct TStar
    {
        // X and Y are pixel positions; Peak is the height above the sky, not the total value at
        // the centre.
        double X, Y, Peak;
    };
    // The closest pair is about 36 pixels apart and each star lies at least 15 pixels from an
    // edge, ten times the sigma of 1.5, so no profile is cut off or blended.
    static constexpr TStar kStars[] = {
        {20.0, 25.0, 8000.0}, {70.0, 30.0, 6000.0}, {45.0, 70.0, 9000.0}, {80.0, 80.0, 5000.0}};
    std::vector<float> Pixels;

    TSyntheticField()
    {
        // The fixed seed makes the field repeat. The standard fixes the engine's sequence but not
        // how normal_distribution uses it, so tests should compare with this object and not with
        // pixel values written down from one platform.
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 5.0);
        Pixels.resize(kSide * kSide);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                // One draw for each pixel, row by row: changing the loop order changes the field.
                double v = kSky + noise(random);
                for (const TStar& s : kStars) {
                    const double r2 = (x - s.X) * (x - s.X) + (y - s.Y) * (y - s.Y);
                    // At (20, 25) the first star has r2 = 0 and adds its whole peak, giving 500 +
                    // 8000 = 8500 before noise.
                    v += s.Peak * std::exp(-r2 / (2.0 * 1.5 * 1.5));
                }
                // Whole numbers pass through printed text without loss, which the exact comparison
                // of maximum and minimum in the statistics test relies on.
                Pixels[static_cast<size_t>(y * kSide + x)] = static_cast<float>(std::round(v));
            }
    }
    // There is no bounds check: x and y must lie in 0 to kSide - 1.
    float At(int32_t x, int32_t y) const { return Pixels[static_cast<size_t>(y * kSide + x)]; }
};

using ImageMarkupFunctions = ImageScriptTest;

// Gives a star marked as an astrometric reference with a sky position. HasMag and PhotoRef are not
// set here; the photometry test sets them itself.
TStarItem StarWith(double ra, double fwhm, float roundness)
{
    TStarItem star;
    star.Init(10, 12, 8, 3, 5, 0.0);
    star.RA = ra;
    star.Dec = -5.25;
    star.HasRADec = true;
    star.FWHM = static_cast<float>(fwhm);
    star.Roundness = roundness;
    star.Mag = 11.5;
    star.AstroRef = true;
    star.Xc = 10.25f;
    star.Yc = 12.5f;
    return star;
}

// Star indices count from 1, and an index outside the list gives 0 or False instead of an error.
// With two stars, mag(0) and mag(3) print 0, while mag(2.9) prints 11.5: the fraction is dropped,
// as rounding to 3 would have given 0.
TEST_F(ImageMarkupFunctions, StarValuesAndTheirIndexRange)
{
    ASSERT_EQ(Run("x = image.create(32, 32, 0)"), "");
    TAstroDocument* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    document->Stars.Add(StarWith(82.5, 3.0, 1.0f));
    // The widths multiply to FWHM squared and their ratio is the roundness. With 0.2 in place of
    // 0.1, fwhmx is 4 / sqrt(0.2) = 8.94 and fwhmy is 4 * sqrt(0.2) = 1.79: product 16, ratio 0.2.
    document->Stars.Add(StarWith(10.0, 4.0, 0.1f));
    EXPECT_EQ(Run("print image.stars.count(); image.stars.ra(1); image.stars.dec(1); image.stars.de(1)\n"
                  "print image.stars.fwhmx(1); image.stars.fwhmy(1); image.stars.fwhm(1)\n"
                  "print image.stars.mag(0); image.stars.mag(3); image.stars.mag(2.9); image.stars.aref(1); "
                  "image.stars.pref(1); image.stars.aref(5)\nprint image.stars.x(1); image.stars.y(1)"),
              "2 82.5 -5.25 -5.25\n3 3 3\n0 0 11.5 True False False\n10.25 12.5");
    // Roundness 0.1 counts as 0.2.
    EXPECT_EQ(Run("print image.stars.fwhmx(2) * image.stars.fwhmy(2); abs(image.stars.fwhmy(2) / "
                  "image.stars.fwhmx(2) - 0.2) < 0.000001"),
              "16 True");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(Run("image.stars.clear()\nprint image.stars.count(); image.stars.fwhm(1)"), "0 0");
}

TEST_F(ImageMarkupFunctions, PointsRectangleAndTheirCentre)
{
    // With nothing selected each coordinate reads -1. After the rectangle is selected, getpoint
    // falls back to its centre in whole pixels: (10 + 31) / 2 = 20.5 gives 20, and (20 + 40) / 2
    // gives 30. The selection outlives this script, and the next one needs it: once the points are
    // cleared, getpointx must give 20 again.
    EXPECT_EQ(
        Run("x = image.create(64, 64, 0)\nx, y = image.points.get(1)\nprint x; y; image.points.getx(1)\n"
            "x, y = image.getpoint()\nprint x; y; image.rectangle.x1(); image.rectangle.y2()\n"
            "image.rectangle.select(10, 20, 31, 40)\nx, y = image.getpoint()\nprint x; y; "
            "image.getpointx(); image.getpointy()\nprint image.rectangle.x1(); image.rectangle.x2(); "
            "image.rectangle.y1(); image.rectangle.y2()"),
        "-1 -1 -1\n-1 -1 -1 -1\n20 30 20 30\n10 31 20 40");
    EXPECT_EQ(Error(), "");
    // Selected points come before the rectangle.
    EXPECT_EQ(
        Run("image.points.add(5, 6)\nprint image.points.count()\nx, y = image.points.get(1)\nprint x; y\n"
            "x, y = image.getpoint()\nprint x; y\nimage.points.clear()\nprint image.points.count(); "
            "image.getpointx()"),
        "1\n5 6\n5 6\n0 20");
}

TEST_F(ImageMarkupFunctions, MaskValuesAndBounds)
{
    // An image without a mask answers with False, 0 and bounds of -1, and raises no error.
    EXPECT_EQ(Run("x = image.create(40, 30, 0)\nprint image.mask.active(); image.mask.getpixel(3, 3); "
                  "image.mask.x1(); image.mask.y2()"),
              "False 0 -1 -1");
    TAstroDocument* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    TAMask& mask = document->Image->Mask;
    mask.Allocate();
    // Clears the whole plane first, so that the bounds come only from the block x 5 to 17, y 8 to
    // 12 set below.
    mask.Fill(0);
    for (int32_t y = 8; y <= 12; ++y)
        for (int32_t x = 5; x <= 17; ++x)
            mask.SetValue(x, y, TAMask::kFull);
    // A partly masked corner: getpixel scales the stored 16-bit value to 0..1, so 32768 reads as
    // 32768 / 65535, slightly more than one half.
    mask.SetValue(5, 8, 32768);
    // Comes after the last SetValue, so that the bounds describe the finished mask.
    mask.UpdateBounds();
    // The pixel (-3, 900) lies outside the 40 x 30 image and must read as 0 without stopping the
    // script.
    EXPECT_EQ(Run("print image.mask.active(); image.mask.getpixel(6, 9); image.mask.getpixel(0, 0); "
                  "image.mask.getpixel(-3, 900)\nprint image.mask.x1(); image.mask.x2(); image.mask.y1(); "
                  "image.mask.y2()"),
              "True 1 0 0\n5 17 8 12");
    EXPECT_EQ(Run("print image.mask.getpixel(5, 8) = 32768 / 65535"), "True");
}

#ifdef ORVETICA_TEST_CFITSIO

TEST_F(ImageMarkupFunctions, StarsAreFoundOnASyntheticField)
{
    const TSyntheticField field;
    const std::string path = folder / "field.fit";
    WriteTestFits(path, TSyntheticField::kSide, TSyntheticField::kSide,
                  [&](int32_t x, int32_t y) { return field.At(x, y); });
    // Asks for up to 10 stars where 4 exist, so a peak of noise taken for a star would show up in
    // the count. The script prints the count first and then one line of x, y and width for each
    // star, the order in which the stream below reads them.
    const std::string out =
        Run("x = image.open(\"" + path + "\")\nn = image.stars.find(10)\nprint n\n" +
            "for i = 1 to n\nprint image.stars.x(i); image.stars.y(i); image.stars.fwhm(i)\n" + "next");
    ASSERT_EQ(Error(), "");
    std::istringstream lines(out);
    int32_t count = 0;
    lines >> count;
    EXPECT_EQ(count, 4);
    int32_t matched = 0;
    for (int32_t i = 0; i < count; ++i) {
        double x = 0, y = 0, fwhm = 0;
        lines >> x >> y >> fwhm;
        // The stars are so far apart that a position within half a pixel can match only one of
        // them.
        for (const auto& s : TSyntheticField::kStars)
            if (std::fabs(x - s.X) < 0.5 && std::fabs(y - s.Y) < 0.5) {
                ++matched;
                // A Gaussian of sigma 1.5 is 3.53 pixels wide at half height.
                EXPECT_NEAR(fwhm, 3.53, 0.6);
            }
    }
    EXPECT_EQ(matched, 4);
    // The count given is the count the next searches keep.
    EXPECT_EQ(Run("print image.stars.find(2); image.stars.count()"), "2 2");
    // The search leaves its settings in the shared find-stars form. TearDown releases that form,
    // so the count of 2 does not reach the next test.
    ASSERT_NE(FormFindStars(), nullptr);
    EXPECT_EQ(FormFindStars()->Settings().Count, 2);
}

// Twelve stars, the field moved by (Dx, Dy).
float ShiftedStarField(int32_t x, int32_t y, double dx, double dy)
{
    // Even moved by (4, 3) each star stays inside the 96 x 96 image; the lowest rows become 88.
    static constexpr double kPlaces[][2] = {{12, 15}, {30, 70}, {50, 22}, {75, 40}, {20, 45}, {60, 80},
                                            {85, 12}, {40, 55}, {70, 65}, {15, 85}, {55, 40}, {80, 85}};
    double v = 300.0;
    int32_t i = 0;
    for (const auto& p : kPlaces) {
        // Adding dx and dy moves the star itself: the one at (12, 15) appears at (16, 18) for a
        // shift of (4, 3).
        const double r2 = (x - p[0] - dx) * (x - p[0] - dx) + (y - p[1] - dy) * (y - p[1] - dy);
        // Peaks rise from 3000 to 10700 in steps of 700, so no two stars are equally bright. There
        // is no noise, so a test can call this function for the expected value of a pixel.
        v += (3000.0 + 700.0 * i++) * std::exp(-r2 / (2.0 * 1.4 * 1.4));
    }
    return static_cast<float>(v);
}

// Coregistration lays the image onto the reference: a star field moved by
// (4, 3) comes back onto the reference's pixels.
TEST_F(ImageMarkupFunctions, CoregisterLaysTheImageOntoTheReference)
{
    const std::string reference = folder / "reference.fit";
    const std::string moved = folder / "moved.fit";
    WriteTestFits(reference, 96, 96, [](int32_t x, int32_t y) { return ShiftedStarField(x, y, 0, 0); });
    WriteTestFits(moved, 96, 96, [](int32_t x, int32_t y) { return ShiftedStarField(x, y, 4, 3); });
    // The moved image is opened last and is therefore the active one that gets changed. The
    // reference stays open and is named by its file name without the folder.
    EXPECT_EQ(Run("x = image.open(\"" + reference + "\")\nx = image.open(\"" + moved + "\")\n" +
                  "print image.coregister(\"reference.fit\", 12, 0)"),
              "True");
    ASSERT_EQ(Error(), "");
    TAstroDocument* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    const TBWImage& plane = *document->Image->Main;
    // These are star centres, where a wrong shift shows most. At (30, 70) the reference holds 300
    // + 3700 = 4000, with a tolerance of 80; the moved image before coregistration holds only
    // about 306 there.
    for (const auto& [x, y] : {std::pair{30, 70}, std::pair{55, 40}, std::pair{75, 40}})
        EXPECT_NEAR(plane.GetPixel(x, y), ShiftedStarField(x, y, 0, 0), 0.02 * ShiftedStarField(x, y, 0, 0))
            << x << "," << y;
    // Coregistration must also be recorded, as the last item of the image's history.
    EXPECT_EQ(document->Image->History.GetItem(document->Image->History.Count() - 1)->FilterKind, 104);
}

TEST_F(ImageMarkupFunctions, StatisticsMatchADoubleReference)
{
    const TSyntheticField field;
    const std::string path = folder / "field.fit";
    WriteTestFits(path, TSyntheticField::kSide, TSyntheticField::kSide,
                  [&](int32_t x, int32_t y) { return field.At(x, y); });
    double lo = 1e30, hi = -1e30, sum = 0.0, squares = 0.0;
    for (const float v : field.Pixels) {
        lo = std::min<double>(lo, v);
        hi = std::max<double>(hi, v);
        sum += v;
        // The cast comes before the product, so the square is formed in double and not rounded to
        // float.
        squares += static_cast<double>(v) * v;
    }
    const double n = static_cast<double>(field.Pixels.size());
    const double mean = sum / n;
    // Divides by n, not n - 1. For 9216 pixels the two differ by about 5e-5 of the value, far more
    // than the 1e-6 allowed below, so the built-in must use the same form.
    const double sigma = std::sqrt(squares / n - mean * mean);
    const std::string out =
        Run("x = image.open(\"" + path + "\")\nprint image.maxvalue(); image.minvalue(); " +
            "image.average(); image.standarddeviation(); image.background()");
    ASSERT_EQ(Error(), "");
    std::istringstream values(out);
    double max = 0, min = 0, average = 0, deviation = 0, background = 0;
    values >> max >> min >> average >> deviation >> background;
    EXPECT_EQ(max, hi);
    EXPECT_EQ(min, lo);
    EXPECT_NEAR(average, mean, 1e-6 * mean);
    EXPECT_NEAR(deviation, sigma, 1e-6 * sigma);
    // The four stars raise the mean to about 543, so a plain average would miss this range: the
    // background has to leave the stars out.
    EXPECT_NEAR(background, TSyntheticField::kSky, 5.0);
}

TEST_F(ImageMarkupFunctions, StarFilesReportTheirFailures)
{
    const std::string notStars = folder.Write("plain.txt", "hello\r\nworld\r\n");
    const std::string saved = folder / "stars.sta";
    EXPECT_EQ(
        Run("x = image.create(32, 32, 0)\nx = image.stars.save(\"" + (folder / "missing/s.sta") + "\")"), "");
    EXPECT_EQ(Error(), "Cannot write file to disk - Line 2");
    EXPECT_EQ(Run("x = image.stars.open(\"" + notStars + "\")"), "");
    EXPECT_EQ(Error(), "Incompatible file format - Line 1");
    // Both failures must reach the script as errors, without opening a message box.
    EXPECT_TRUE(runner.Ui.Boxes.empty());
    TAstroDocument* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    document->Stars.Add(StarWith(82.5, 3.0, 1.0f));
    // The list is cleared between save and open, so the one star counted afterwards can only come
    // from the file.
    EXPECT_EQ(Run("print image.stars.save(\"" + saved +
                  "\")\nimage.stars.clear()\nprint image.stars.open(\"" + saved +
                  "\"); image.stars.count(); image.stars.ra(1)"),
              "True\nTrue 1 82.5");
    EXPECT_EQ(Error(), "");
}

#ifdef ORVETICA_TEST_WCSLIB

// A header's solution, read by the image model, agrees with wcslib; RA
// goes in and out in hours.
TEST_F(ImageMarkupFunctions, SkyCoordinatesAgreeWithWcslib)
{
    // Binary mode keeps each byte, as the header is cut by position into records of 80 characters.
    std::ifstream in(ScriptDataFile("wcs/1904-66_TAN.hdr"), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string header = bytes.str();
    std::vector<std::string> cards;
    for (size_t i = 0; i + 80 <= header.size(); i += 80) {
        const std::string card = header.substr(i, 80);
        const std::string key = card.substr(0, 8);
        // CFITSIO writes these structural cards itself for the new 192 x 192 image. Copying them
        // as well would give the file a second, possibly conflicting set; the NAXIS prefix also
        // covers NAXIS1 and NAXIS2.
        if (key.starts_with("SIMPLE") || key.starts_with("BITPIX") || key.starts_with("NAXIS") ||
            key.starts_with("END") || key.starts_with("EXTEND"))
            continue;
        cards.push_back(card);
    }
    const std::string path = folder / "tan.fit";
    WriteTestFits(
        path, 192, 192, [](int32_t, int32_t) { return 1.0f; }, cards);
    TWcslibSolution wcslib(header);
    ASSERT_TRUE(wcslib.Valid());
    // Adding 12 hours and negating the declination gives the opposite point of the sky, which
    // cannot lie in the image.
    const std::string out =
        Run("x = image.open(\"" + path + "\")\nprint image.ra(20, 150); image.dec(20, 150)\n" +
            "ra, dec = image.radec()\nprint ra; dec\nx, y = image.xy(ra, dec)\nprint x; y\n" +
            "print image.containsradec(ra, dec); image.containsradec(ra + 12, -dec)");
    ASSERT_EQ(Error(), "");
    std::istringstream values(out);
    double ra = 0, dec = 0, cra = 0, cdec = 0, x = 0, y = 0;
    std::string inside, outside;
    values >> ra >> dec >> cra >> cdec >> x >> y >> inside >> outside;
    double wra = 0, wdec = 0;
    wcslib.PixelToSky(20, 150, wra, wdec);
    // Scripts use hours and wcslib degrees: one hour is 15 degrees.
    EXPECT_NEAR(ra * 15.0, wra, 1e-6);
    EXPECT_NEAR(dec, wdec, 1e-6);
    // Called without arguments, radec answers for pixel 192 / 2 = 96, not for the geometric centre
    // 95.5 that xy() follows in WithoutASolution.
    wcslib.PixelToSky(96, 96, wra, wdec);
    EXPECT_NEAR(cra * 15.0, wra, 1e-6);
    EXPECT_NEAR(cdec, wdec, 1e-6);
    EXPECT_NEAR(x, 96.0, 0.01);
    EXPECT_NEAR(y, 96.0, 0.01);
    EXPECT_EQ(inside, "True");
    EXPECT_EQ(outside, "False");
}

#endif
#endif

// The photometric fit of the references, applied at once, is the
// least-squares line of magnitude over ln(flux).
TEST_F(ImageMarkupFunctions, PhotometryFitsTheLeastSquaresLine)
{
    // Without reference stars there is nothing to fit: the call gives False and the script goes
    // on.
    ASSERT_EQ(Run("x = image.create(64, 64, 0)\nprint image.photometry()"), "False");
    TAstroDocument* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    const double flux[] = {1000, 2500, 4000, 9000, 16000, 30000};
    // The offsets keep the points off a straight line, so a line drawn through just two of them
    // would not pass for the fit.
    const double wobble[] = {0.03, -0.02, 0.04, -0.05, 0.01, -0.01};
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int32_t i = 0; i < 6; ++i) {
        TStarItem star = StarWith(10.0 + i, 3.0, 1.0f);
        star.X = 5 + 9 * i;
        star.Xc = static_cast<float>(star.X);
        star.Flux = flux[i];
        // 1.0857 is 2.5 / ln(10), the usual magnitude scale written for the natural logarithm. A
        // flux of 1000 gives 21 - 7.50 + 0.03 = 13.53.
        star.Mag = 21.0 - 1.0857 * std::log(flux[i]) + wobble[i];
        star.HasMag = true;
        star.PhotoRef = true;
        document->Stars.Add(star);
        const double x = std::log(flux[i]);
        sx += x;
        // Reads the magnitude back from the star, so the sums use the value as stored, the same
        // one the fit sees.
        sy += star.Mag;
        sxx += x * x;
        sxy += x * star.Mag;
    }
    // The closed solution for a line through six points; the intercept needs the slope first.
    const double slope = (6 * sxy - sx * sy) / (6 * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / 6;
    EXPECT_EQ(Run("print image.photometry()"), "True");
    EXPECT_EQ(Error(), "");
    EXPECT_TRUE(document->Image->HasPhotometry);
    EXPECT_NEAR(document->Image->PPoly1, slope, 1e-6);
    EXPECT_NEAR(document->Image->PPoly0, intercept, 1e-6);
}

// Without a solution the sky functions give the model's values and fail
// nothing; the geometric centre of a 100 x 50 image is (49.5, 24.5).
TEST_F(ImageMarkupFunctions, WithoutASolution)
{
    // image.stars.add also answers False here instead of raising an error, so the script reaches
    // its end.
    EXPECT_EQ(Run("x = image.create(100, 50, 0)\nx, y = image.xy()\nprint x; y; image.containsradec(5, 5); "
                  "image.distancefrom(5, 5)\nra, dec = image.estimateradec()\nprint ra; dec; image.midjd(); "
                  "image.jd()\nprint image.stars.add(5.5, -5)"),
              "49.5 24.5 False 0\n0 0 0 0\nFalse");
    EXPECT_EQ(Error(), "");
}

} // namespace image_markup_functions_test
} // namespace ov::test
