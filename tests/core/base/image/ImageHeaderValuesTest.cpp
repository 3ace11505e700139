// The values a document image keeps in its FITS header: data scaling, the
// solution and photometric cards, magnitudes, the format cards and the
// observation dates.

#include "base/image/TAImage.h"

#include "core/base/wcs/WcsTestHeaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace ov {
namespace {

using test::HeaderWith;
using test::NumberCard;

// Pixel I of every plane gets I * 3 - 50 (then + 1000 for red, + 2000 for blue).
void FillRamp(TAImage& image)
{
    // Red and Blue are touched only when the image is in colour. The three ramps differ by a
    // constant, so a value taken from the wrong plane cannot pass for the right one.
    for (int64_t i = 0; i < image.PixelCount(); ++i) {
        image.Main->Data[i] = static_cast<float>(i * 3 - 50);
        if (image.IsColor()) {
            image.Red->Data[i] = static_cast<float>(i * 3 + 950);
            image.Blue->Data[i] = static_cast<float>(i * 3 + 1950);
        }
    }
}

// The linear solution cards of a 100 x 80 image: 1 arcsecond per pixel.
TFitsStrings SolutionHeader()
{
    // The reference pixel is the centre of a 100 x 80 image in the FITS count from 1: (1 + 100) /
    // 2 = 50.5 and (1 + 80) / 2 = 40.5. The CD cards are in degrees per pixel, hence 1 / 3600 for
    // one arcsecond, and the negative CD1_1 makes right ascension grow towards lower x.
    return HeaderWith({NumberCard("CRPIX1", 50.5), NumberCard("CRPIX2", 40.5), NumberCard("CRVAL1", 83.8),
                       NumberCard("CRVAL2", -5.4), NumberCard("CD1_1", -1.0 / 3600), NumberCard("CD1_2", 0.0),
                       NumberCard("CD2_1", 0.0), NumberCard("CD2_2", 1.0 / 3600)});
}

// Counts the cards whose first eight characters equal key8. The key must be padded with blanks to
// eight characters, as in "PPOLY0  ", because a shorter text never equals the eight characters cut
// from a card.
int32_t CardsNamed(const TFitsStrings& h, const std::string& key8)
{
    int32_t n = 0;
    for (const std::string& line : h.Lines())
        if (line.compare(0, 8, key8) == 0) ++n;
    return n;
}

TEST(ImageHeaderValues, MultiplyAddScalesEveryPlane)
{
    struct Case
    {
        double a, b;
    };
    // The pairs cover no change, an offset alone, a factor alone and both together. Each pair runs
    // on a mono and on a colour image.
    for (const Case c : {Case{1.0, 0.0}, Case{1.0, 32768.0}, Case{2.0, 0.0}, Case{0.5, -100.0}}) {
        for (bool color : {false, true}) {
            TAImage image;
            image.Resize(7, 5, color);
            FillRamp(image);
            // MultiplyAdd works in place, so the expected values need a copy taken before the
            // call.
            TAImage before;
            image.CopyTo(before);
            image.MultiplyAdd(c.a, c.b);
            for (int64_t i = 0; i < image.PixelCount(); ++i) {
                // The expected value is computed in double and rounded to float once. For example,
                // red pixel 34 holds 34 * 3 + 950 = 1052, and 0.5 with -100 turns it into 426. The
                // ramp values are small enough for an exact comparison.
                EXPECT_EQ(image.Main->Data[i], static_cast<float>(before.Main->Data[i] * c.a + c.b));
                if (color) {
                    EXPECT_EQ(image.Red->Data[i], static_cast<float>(before.Red->Data[i] * c.a + c.b));
                    EXPECT_EQ(image.Blue->Data[i], static_cast<float>(before.Blue->Data[i] * c.a + c.b));
                }
            }
        }
    }
}

TEST(ImageHeaderValues, MultiplyAddByOneAndZeroLeavesEveryBitAlone)
{
    TAImage image;
    image.Resize(4, 1, false);
    // These values would betray needless arithmetic: -0.0 + 0.0 gives +0.0, which loses the sign
    // bit. The NaN is unequal even to itself, so a plain comparison of pixels could not show that
    // it was kept.
    const float values[] = {-0.0f, std::nanf(""), -3.5f, 1e30f};
    for (int32_t i = 0; i < 4; ++i)
        image.Main->Data[i] = values[i];
    TAImage before;
    image.CopyTo(before);
    image.MultiplyAdd(1.0, 0.0);
    EXPECT_TRUE(image.SameContent(before));
}

TEST(ImageHeaderValues, MultiplyAddTurnsSigned16BitSamplesIntoUnsigned)
{
    TAImage image;
    image.Resize(3, 1, false);
    // The two ends and the middle of the signed 16-bit range. Adding 32768 maps them to 0, 32768
    // and 65535, whole numbers that a float holds exactly.
    image.Main->Data[0] = -32768.0f;
    image.Main->Data[1] = 0.0f;
    image.Main->Data[2] = 32767.0f;
    image.MultiplyAdd(1.0, 32768.0);
    EXPECT_EQ(image.Main->Data[0], 0.0f);
    EXPECT_EQ(image.Main->Data[1], 32768.0f);
    EXPECT_EQ(image.Main->Data[2], 65535.0f);
}

TEST(ImageHeaderValues, ReadsSolutionAndCalibration)
{
    TAImage image;
    image.Header = SolutionHeader();
    image.Header.SetFloat("PPOLY0", 21.25, true);
    image.Header.SetFloat("PPOLY1", -1.0857, true);
    image.ReadAstrometry();
    EXPECT_TRUE(image.HasWcs);
    // FITS counts pixels from 1 and the solution in memory from 0, so the card value 50.5 is read
    // as 49.5.
    EXPECT_NEAR(image.Wcs.CRPIX1, 49.5, 1e-12);
    // The solution keeps its angles in radians while the card is in degrees, so the value is
    // converted back before it is compared.
    EXPECT_NEAR(image.Wcs.CRVAL2 * 180.0 / std::numbers::pi, -5.4, 1e-12);
    EXPECT_TRUE(image.HasPhotometry);
    EXPECT_DOUBLE_EQ(image.PPoly0, 21.25);
    EXPECT_DOUBLE_EQ(image.PPoly1, -1.0857);
}

TEST(ImageHeaderValues, CalibrationNeedsBothCards)
{
    for (const char* present : {"PPOLY0", "PPOLY1"}) {
        TAImage image;
        // The flag starts out true, so the test passes only if ReadAstrometry clears it. Merely
        // leaving it alone when a card is absent would not do.
        image.HasPhotometry = true;
        image.Header.SetMinimal();
        image.Header.SetFloat(present, 20.0, true);
        image.ReadAstrometry();
        EXPECT_FALSE(image.HasPhotometry) << present;
        EXPECT_FALSE(image.HasWcs);
    }
}

TEST(ImageHeaderValues, SingularSolutionIsRefusedAndLeavesTheOldOne)
{
    TAImage image;
    image.Header = SolutionHeader();
    image.ReadAstrometry();
    ASSERT_TRUE(image.HasWcs);
    const TWcsSolution kept = image.Wcs;

    // Proportional rows: the whole image would map onto one line of the sky.
    image.Header =
        HeaderWith({NumberCard("CRPIX1", 10.0), NumberCard("CRPIX2", 10.0), NumberCard("CRVAL1", 10.0),
                    NumberCard("CRVAL2", 10.0), NumberCard("CD1_1", 1e-4), NumberCard("CD1_2", 2e-4),
                    NumberCard("CD2_1", 1e-4), NumberCard("CD2_2", 2e-4)});
    // The determinant is 1e-4 * 2e-4 - 2e-4 * 1e-4 = 0, so the matrix has no inverse. The read has
    // to clear HasWcs and still leave the fields of the earlier solution as they were.
    image.ReadAstrometry();
    EXPECT_FALSE(image.HasWcs);
    EXPECT_EQ(image.Wcs.CRPIX1, kept.CRPIX1);
    EXPECT_EQ(image.Wcs.CD12, kept.CD12);
    // A division by the zero determinant would have left an infinity or a NaN here.
    EXPECT_TRUE(std::isfinite(image.Wcs.iCD11));

    // Nothing of the refused solution is written back.
    const TFitsStrings cardsBefore = image.Header;
    // With HasWcs false the write must not touch the header: the singular cards stay as they were
    // read, and the old solution still held in Wcs does not replace them.
    image.WriteAstrometry();
    EXPECT_EQ(image.Header.Lines(), cardsBefore.Lines());
}

TEST(ImageHeaderValues, WritesOnlyWhatIsValidReplacingOldCards)
{
    TAImage image;
    image.Header.SetMinimal();
    const TFitsStrings empty = image.Header;
    // No solution or calibration has been read yet, so writing must add no card.
    image.WriteAstrometry();
    EXPECT_EQ(image.Header.Lines(), empty.Lines());

    image.Header = SolutionHeader();
    image.Header.SetFloat("PPOLY0", 1.0, true);
    image.Header.SetFloat("PPOLY1", 2.0, true);
    image.ReadAstrometry();
    // The values are changed in memory after the read, so they differ from the cards. The checks
    // below can then tell new cards from old ones.
    image.PPoly0 = 19.5;
    image.PPoly1 = -2.5;
    image.Wcs.CRPIX1 = 20.0;
    image.WriteAstrometry();
    // A count of 1 shows that the old card was replaced. A second card appended under the same key
    // would give 2.
    EXPECT_EQ(CardsNamed(image.Header, "PPOLY0  "), 1);
    EXPECT_EQ(CardsNamed(image.Header, "PPOLY1  "), 1);
    EXPECT_EQ(CardsNamed(image.Header, "CRPIX1  "), 1);

    // A second image reads the written header, which checks the whole round trip. CRPIX1 is 20 in
    // memory, so its card has to hold 21 for the read to arrive at 20 again.
    TAImage reread;
    reread.Header = image.Header;
    reread.ReadAstrometry();
    EXPECT_TRUE(reread.HasWcs);
    EXPECT_NEAR(reread.Wcs.CRPIX1, 20.0, 1e-9);
    EXPECT_TRUE(reread.HasPhotometry);
    EXPECT_DOUBLE_EQ(reread.PPoly0, 19.5);
    EXPECT_DOUBLE_EQ(reread.PPoly1, -2.5);
}

TEST(ImageHeaderValues, DeletesEachGroupOnItsOwn)
{
    struct Case
    {
        bool wcs, photometry;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        TAImage image;
        image.Header = SolutionHeader();
        image.Header.SetFloat("PPOLY0", 20.0, true);
        image.Header.SetFloat("PPOLY1", -2.5, true);
        image.ReadAstrometry();
        // Deleting a group must clear its flag as well as its cards, and must leave the flag and
        // cards of the other group alone. Each check therefore expects the negated argument.
        image.DeleteAstrometry(c.wcs, c.photometry);
        EXPECT_EQ(image.HasWcs, !c.wcs);
        EXPECT_EQ(image.Header.HasKey("CRVAL1"), !c.wcs);
        EXPECT_EQ(image.Header.HasKey("CD2_2"), !c.wcs);
        EXPECT_EQ(image.HasPhotometry, !c.photometry);
        EXPECT_EQ(image.Header.HasKey("PPOLY0"), !c.photometry);
        EXPECT_EQ(image.Header.HasKey("PPOLY1"), !c.photometry);
    }
}

TEST(ImageHeaderValues, FluxToMagnitude)
{
    TAImage image;
    image.HasPhotometry = true;
    image.PPoly0 = 20.0;
    image.PPoly1 = -2.5;
    struct Case
    {
        double flux, magnitude;
    };
    // The magnitude is PPoly0 + PPoly1 * ln(flux), rounded to three decimals: flux e gives 20 -
    // 2.5 = 17.5. A flux below 1 gives 99, while 1.0 itself is still converted, to 20.
    const Case cases[] = {
        {0.5, 99.0}, {0.999, 99.0},           {-10.0, 99.0},
        {1.0, 20.0}, {std::numbers::e, 17.5}, {10.0, 14.244}, // 14.2435373 to 0.001
    };
    for (const Case& c : cases)
        EXPECT_NEAR(image.FluxToMagnitude(c.flux), c.magnitude, 1e-12) << c.flux;

    image.PPoly1 = -1.0857;
    // 20 - 1.0857 ln 1000 = 12.50025009...
    EXPECT_NEAR(image.FluxToMagnitude(1000.0), 12.5, 1e-12);

    // Without a valid calibration the result is 99 even for a flux that was converted just above.
    image.HasPhotometry = false;
    EXPECT_EQ(image.FluxToMagnitude(1000.0), 99.0);
}

TEST(ImageHeaderValues, MagnitudeToFlux)
{
    TAImage image;
    image.PPoly0 = 20.0;
    image.PPoly1 = -2.5;
    // The calibration is used whether or not it is marked valid.
    image.HasPhotometry = false;
    // The inverse is exp((magnitude - PPoly0) / PPoly1), rounded to a whole number while FloatData
    // is false. Magnitude 20 gives exp(0) = 1.
    EXPECT_EQ(image.MagnitudeToFlux(20.0), 1.0);
    EXPECT_EQ(image.MagnitudeToFlux(17.5), 3.0);  // e, rounded
    EXPECT_EQ(image.MagnitudeToFlux(12.5), 20.0); // e^3 = 20.09
    EXPECT_EQ(image.MagnitudeToFlux(30.0), 0.0);  // 0.018
    // exp(48) is beyond the limit; the limit is not rounded.
    EXPECT_EQ(image.MagnitudeToFlux(-100.0), 1e20);

    // Float data keeps the fraction, so the same magnitudes now give e and exp(-4) unrounded.
    image.FloatData = true;
    EXPECT_NEAR(image.MagnitudeToFlux(17.5), std::numbers::e, 1e-12);
    EXPECT_NEAR(image.MagnitudeToFlux(30.0), std::exp(-4.0), 1e-15);

    // A slope of 0, or one this close to it, gives flux 0. The case -9e-7 shows that this is a
    // rule of its own: (15 - 20) / -9e-7 is about 5.6 million, and its exponential would otherwise
    // end at the 1e20 limit.
    for (double slope : {0.0, 9e-7, -9e-7}) {
        image.PPoly1 = slope;
        EXPECT_EQ(image.MagnitudeToFlux(15.0), 0.0) << slope;
    }
}

TEST(ImageHeaderValues, FormatCardsFollowTheDataRange)
{
    struct Case
    {
        float minimum, maximum;
        bool floatData, color;
        int32_t bitpix;
    };
    // The cases sit on both sides of each limit: 255 still fits 8 bits and 255.5 needs 16, 65535
    // fits 16 and 65536 needs 32. A negative minimum or float data gives 32 however small the
    // range is.
    const Case cases[] = {
        {0.0f, 255.0f, false, false, 8},    {0.0f, 255.5f, false, false, 16},
        {0.0f, 65535.0f, false, false, 16}, {0.0f, 65536.0f, false, false, 32},
        {-1.0f, 200.0f, false, false, 32},  {0.0f, 100.0f, true, false, 32},
        {0.0f, 255.0f, false, true, 8},     {10.0f, 40000.0f, false, true, 16},
    };
    for (const Case& c : cases) {
        TAImage image;
        image.Resize(30, 20, c.color);
        image.Header.SetMinimal();
        // The card is set beforehand so that the last check proves SetHeaderFormat removes it.
        image.Header.SetBZero(32768.0);
        // The range is given through these fields alone. No pixels are painted to match it.
        image.Minimum = c.minimum;
        image.Maximum = c.maximum;
        image.FloatData = c.floatData;
        image.SetHeaderFormat();
        const TFitsStrings& h = image.Header;
        EXPECT_EQ(h.GetInteger("BITPIX"), c.bitpix) << c.minimum << " " << c.maximum << " " << c.floatData;
        EXPECT_EQ(h.GetInteger("NAXIS1"), 30);
        EXPECT_EQ(h.GetInteger("NAXIS2"), 20);
        // The colour planes form a third axis, so NAXIS3 may exist only when NAXIS is 3.
        EXPECT_EQ(h.GetInteger("NAXIS"), c.color ? 3 : 2);
        EXPECT_EQ(h.HasKey("NAXIS3"), c.color);
        EXPECT_FALSE(h.HasKey("BZERO"));
    }
}

TEST(ImageHeaderValues, ObservationDateFromTextsElseJD)
{
    // 2023-05-01 03:00 UT is JD 2460065.625.
    struct Case
    {
        const char* date; // DATE-OBS, none when null
        const char* timeKey;
        const char* time;
        double jdCard; // none when 0
        bool found;
        double jd;
    };
    // A readable DATE-OBS wins over the JD card, and its time may come from the same text, from
    // TIME-OBS or from UT. The JD card serves when the date is absent or unreadable. A time
    // without a date is not enough.
    const Case cases[] = {
        {"2023-05-01T03:00:00", nullptr, nullptr, 0.0, true, 2460065.625},
        {"2023-05-01", "TIME-OBS", "03:00:00", 0.0, true, 2460065.625},
        {"2023-05-01", "UT", "03:00:00", 0.0, true, 2460065.625},
        {"2023-05-01T03:00:00", nullptr, nullptr, 2459000.25, true, 2460065.625},
        {nullptr, nullptr, nullptr, 2459000.25, true, 2459000.25},
        {"unknown", nullptr, nullptr, 2459000.25, true, 2459000.25},
        {nullptr, "TIME-OBS", "03:00:00", 0.0, false, 0.0},
    };
    for (const Case& c : cases) {
        TAImage image;
        image.Header.SetMinimal();
        if (c.date != nullptr) image.Header.SetString("DATE-OBS", c.date, true);
        if (c.timeKey != nullptr) image.Header.SetString(c.timeKey, c.time, true);
        if (c.jdCard != 0.0) image.Header.SetFloat("JD", c.jdCard, true);
        // The start value -1 is neither a date nor the expected 0, so a failed search must itself
        // set jd to 0.
        double jd = -1.0;
        EXPECT_EQ(image.ObservationJD(jd), c.found) << (c.date ? c.date : "-");
        EXPECT_NEAR(jd, c.jd, 1e-6) << (c.date ? c.date : "-");
    }
}

TEST(ImageHeaderValues, LocalObservationDate)
{
    struct Case
    {
        const char* dateLoc; // none when null
        bool found;
        double jd;
    };
    // Julian days begin at noon, so a date without a time gives the whole number 2460066.0, which
    // is 0.375 days after 03:00.
    const Case cases[] = {
        {"2023-05-01T03:00:00", true, 2460065.625},
        {"2023-05-01", true, 2460066.0}, // no time: noon
        {"soon", false, 0.0},
        {nullptr, false, 0.0},
    };
    for (const Case& c : cases) {
        TAImage image;
        image.Header.SetMinimal();
        // The observation date is not a local date.
        image.Header.SetString("DATE-OBS", "2020-01-01T00:00:00", true);
        if (c.dateLoc != nullptr) image.Header.SetString("DATE-LOC", c.dateLoc, true);
        double jd = -1.0;
        // DATE-OBS is present in every case, so the two failures also show that it is not used as
        // a substitute.
        EXPECT_EQ(image.LocalObservationDate(jd), c.found) << (c.dateLoc ? c.dateLoc : "-");
        EXPECT_NEAR(jd, c.jd, 1e-6) << (c.dateLoc ? c.dateLoc : "-");
    }
}

} // namespace
} // namespace ov
