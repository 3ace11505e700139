/*
 * Checks batch photometry from single result rows up to runs over rendered images. The row tests
 * fill slots by hand and compare clamping, differential magnitudes and the texts built from them.
 * The batch tests render a line of stars of known flux and measure it through a template plus a
 * pixel offset, once into the rows of a batch and once appended to a star list.
 */
#include "astrometry/TBatchPhotometry.h"
#include "SyntheticStars.h"
#include "base/options/TOVOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ov {
namespace {

TBatchPhotometryItem RowOf(std::initializer_list<double> fluxes)
{
    TBatchPhotometryItem row;
    InitBatchPhotRow(row);
    int32_t slot = 0;
    for (const double f : fluxes)
        SetBatchPhotValue(row, slot++, f, 100.0);
    return row;
}

TEST(BatchPhotometryRow, ValuesAreClampedAndOnlyLeadingSlotsCount)
{
    TBatchPhotometryItem row;
    InitBatchPhotRow(row);
    EXPECT_EQ(row.JD, 0.0);
    EXPECT_EQ(GetBatchPhotFlux(row, 4), 1.0);
    EXPECT_EQ(GetBatchPhotSNR(row, 4), 1.0);
    // Values are held to limits: flux -50 becomes 1, SNR 0 becomes 0.001 and flux 1e30 becomes
    // 1e25. Reading outside the row gives 1, even after the write to slot 12.
    SetBatchPhotValue(row, 0, -50.0, 0.0);
    SetBatchPhotValue(row, 1, 1e30, 1e30);
    SetBatchPhotValue(row, 2, 500.0, 20.0);
    SetBatchPhotValue(row, 4, 600.0, 20.0);
    SetBatchPhotValue(row, 5, 700.0, 20.0);
    SetBatchPhotValue(row, 12, 700.0, 20.0);
    SetBatchPhotValue(row, -1, 700.0, 20.0);
    EXPECT_EQ(GetBatchPhotFlux(row, 0), 1.0);
    EXPECT_NEAR(GetBatchPhotSNR(row, 0), 0.001, 1e-9);
    EXPECT_EQ(GetBatchPhotFlux(row, 1), 1e25);
    EXPECT_EQ(GetBatchPhotFlux(row, 12), 1.0);
    EXPECT_EQ(GetBatchPhotSNR(row, -3), 1.0);
    // Slot 3 is not valid: slots 4 and 5 do not count.
    EXPECT_EQ(BatchPhotValueCount(row), 3);
}

TEST(BatchPhotometryRow, DifferentialMagnitudes)
{
    const TBatchPhotometryItem row = RowOf({10000.0, 20000.0, 5000.0});
    // The object is compared with the mean of the references: 20000 and 5000 average 12500, and
    // -2.5 log10(10000 / 12500) is 0.242.
    EXPECT_NEAR(DifferentialMagnitude(row, 0, 0, -1), -2.5 * std::log10(10000.0 * 2 / 25000.0), 1e-12);
    EXPECT_NEAR(DifferentialMagnitude(row, 0, 0, -1), 0.242, 0.0005);
    // With the second star as check star only the third is the reference.
    EXPECT_NEAR(DifferentialMagnitude(row, 0, 0, 1), -2.5 * std::log10(2.0), 1e-12);
    const TBatchPhotometryItem alone = RowOf({10000.0});
    EXPECT_DOUBLE_EQ(DifferentialMagnitude(alone, 0, 0, -1), -10.0);
    double sum;
    int32_t n;
    SumReferenceFlux(row, 0, -1, -1, sum, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(sum, 25000.0);
    EXPECT_DOUBLE_EQ(FluxToMagnitude(0.0), 45.0);
}

TEST(BatchPhotometryRow, FluxAndDateTexts)
{
    // Texts are padded to 13 characters with at least one blank kept at the end, so a longer
    // number widens its column instead of running into the next: 15 digits take 16 characters.
    EXPECT_EQ(FormatBatchFlux(1234.5), "1234.5       ");
    EXPECT_EQ(FormatBatchFlux(-3.0), "0            ");
    EXPECT_EQ(FormatBatchFlux(1.0 / 3.0), "0.33333333333 ");
    EXPECT_EQ(FormatBatchFlux(9999999999.4), "9999999999.4 ");
    EXPECT_EQ(FormatBatchFlux(1e10), "10000000000  ");
    EXPECT_EQ(FormatBatchFlux(123456789012345.6), "123456789012346 ");
    EXPECT_NE(FormatBatchFlux(2.5e15).find('E'), std::string::npos);

    TBatchPhotometryItem row = RowOf({1500.0, 2500.25});
    row.JD = 2460000.123456;
    EXPECT_EQ(FormatJulianDateField(row), "2460000.123456");
    EXPECT_EQ(BatchPhotRowText(row), "2460000.123456  1500         2500.25      ");
    // Noon of 1 January 2000 prints the same zeros as a row without a date.
    row.JD = 2451545.0;
    EXPECT_EQ(FormatJulianDateField(row), "0000000.000000");
    row.JD = 0.0;
    EXPECT_EQ(FormatJulianDateField(row), "0000000.000000");
}

TEST(BatchPhotometryRow, TemplateTags)
{
    TBatchPhotometryItem row = RowOf({10000.0, 20000.0, 5000.0});
    row.JD = 2460000.5;
    row.Airmass = 1.23456;
    // Tags count stars from 1, so SNR2 and MAGERR2 read this slot. The error is the plain
    // reciprocal, 1 / 50 = 0.020.
    row.SN[1] = 50.0f;
    struct TCase
    {
        const char* Template;
        double Offset;
        const char* Expected;
    };
    // A number before the underscore is a width: 8_MAG1 gives 0.242 + 1.258 = 1.500 in 8
    // characters. A tag that cannot be resolved, such as MAG0 or MAG13 with twelve slots, becomes
    // [?].
    const TCase cases[] = {
        {"<JD> <AIRMASS>", 0.0, "2460000.500000 1.2346"},
        {"<adu2>|<SNR2>|<MAGERR2>", 0.0, "20000|50.0|0.020"},
        {"<8_MAG1>", 1.258, "   1.500"},
        {"<MAG13> <XYZ> <MAG0> <8_>", 0.0, "[?] [?] [?]      [?]"},
        {"<MAG>", 0.0, "[?]"},
        {"a<<JD>b", 0.0, "a[?]b"},
        {"<1234_JD> open < end", 0.0, "[?] open < end"},
        {"<x_JD>", 0.0, "2460000.500000"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ExpandBatchPhotTemplate(row, c.Template, 0, -1, c.Offset), c.Expected) << c.Template;
}

// The options are global, so they are reset before and after each test to keep one test's settings
// out of the next.
class BatchPhotometry : public ::testing::Test
{
protected:
    void SetUp() override { ResetGlobalOptions(); }
    void TearDown() override { ResetGlobalOptions(); }

    // Fifteen stars on a line, 40 pixels apart, in an image of 700 x 100;
    // all but the first (a moving target) shifted by DX.
    static std::vector<test::TTrueStar> LineOfStars(double dx)
    {
        std::vector<test::TTrueStar> stars;
        // Fluxes grow by 20000 per star, so a value stored in the wrong slot shows up. The last
        // star sits at 600, or 615 when shifted by 15, well inside the image.
        for (int32_t i = 0; i < 15; ++i)
            stars.push_back({40.0 + 40.0 * i + (i > 0 ? dx : 0.0), 50.0, 20000.0 * (i + 1), 1.5});
        return stars;
    }
};

TEST_F(BatchPhotometry, MeasuresTemplateStarsIntoRowsAndReports)
{
    TBatchPhotometry batch;
    for (const test::TTrueStar& s : LineOfStars(0.0))
        batch.Template.AddPixelStar(static_cast<int32_t>(s.X), static_cast<int32_t>(s.Y), 12, 2, 8,
                                    kStarNotGiven);
    batch.SetCapacity(2);
    EXPECT_EQ(batch.Count(), 0);
    EXPECT_EQ(batch.GetRow(0), nullptr);

    TAImage first, second;
    test::MakeField(first, 700, 100, LineOfStars(0.0), test::QuietSky());
    // The reference stars of the second image are shifted by 15 pixels, the
    // target is not: it is measured where the template has it.
    test::MakeField(second, 700, 100, LineOfStars(15.0), test::QuietSky());
    batch.MeasureImage(first, 2460000.25, 0.0, 0.0);
    batch.MeasureImage(second, 2460000.5, 15.0, 0.0);
    // One image more than reserved is kept too.
    batch.MeasureImage(first, 2460000.75, 0.0, 0.0);
    ASSERT_EQ(batch.Count(), 3);
    const TBatchPhotometryItem& row = *batch.GetRow(0);
    EXPECT_EQ(BatchPhotValueCount(row), 12) << "stars 13 to 15 are measured and not stored";
    for (int32_t i = 1; i < 12; ++i)
        EXPECT_NEAR(row.Flux[i] / (20000.0 * (i + 1)), 1.0, 0.02) << i;
    const TBatchPhotometryItem& shifted = *batch.GetRow(1);
    // Star 5 is at 240 in the template and at 255 in this image, so its flux is right only if the
    // offset was applied; slot 0 is right only if it was not.
    EXPECT_NEAR(shifted.Flux[5] / (20000.0 * 6), 1.0, 0.02);
    EXPECT_NEAR(shifted.Flux[0] / 20000.0, 1.0, 0.02);
    EXPECT_NEAR(row.Flux[0] / 20000.0, 1.0, 0.02);
    EXPECT_DOUBLE_EQ(batch.FirstDate(), 2460000.25);
    EXPECT_DOUBLE_EQ(batch.LastDate(), 2460000.75);
    EXPECT_EQ(batch.Template.GetItem(1)->X, 80) << "the template stays where it was";

    batch.FirstImageName = "a.fit";
    batch.LastImageName = "c.fit";
    const std::vector<std::string> lines = batch.ReportLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "# Images = 3  a.fit ... c.fit");
    // Julian days begin at noon, so 2460000.25 is 18:00 and 2460000.75 is 06:00 of the next
    // morning.
    EXPECT_EQ(lines[1], "# TimeStart = 2023-02-24T18:00:00  TimeEnd = 2023-02-25T06:00:00");
    EXPECT_EQ(lines[2], "# AGB = 12 2 8");
    EXPECT_EQ(lines[3], "# Julian Date   Object ADU   Reference stars ADU");
    EXPECT_EQ(lines[4].substr(0, 16), "2460000.250000  ");
    EXPECT_EQ(lines[4].size(), 16u + 12 * 13);

    // Clear drops the template with the rows, so its stars have to be added again before another
    // run.
    batch.Clear();
    EXPECT_EQ(batch.Count(), 0);
    EXPECT_EQ(batch.Template.Count(), 0);
    EXPECT_EQ(batch.FirstDate(), 0.0);
    EXPECT_EQ(batch.ReportLines()[1], "# TimeStart = ?  TimeEnd = ?");
}

TEST_F(BatchPhotometry, MeasureStarListAppendsOneBlockPerImage)
{
    TStarList list;
    for (const test::TTrueStar& s : LineOfStars(0.0)) {
        list.AddPixelStar(static_cast<int32_t>(s.X), static_cast<int32_t>(s.Y), 12, 2, 8, kStarNotGiven);
        if (list.Count() == 3) break;
    }
    // The first three entries are the template; each call appends a measured copy of them, giving
    // 3 + 2 x 3 = 9 entries.
    list.TemplateCount = 3;
    TAImage shifted;
    test::MakeField(shifted, 700, 100, LineOfStars(15.0), test::QuietSky());
    BatchMeasureStarList(shifted, 2460001.0, 15.0, 0.0, list);
    BatchMeasureStarList(shifted, 2460002.0, 15.0, 0.0, list);
    ASSERT_EQ(list.Count(), 9);
    // The date stands on the first star of a block, here entries 3 and 6; the star after it has 0.
    EXPECT_EQ(list.GetItem(3)->JD, 2460001.0);
    EXPECT_EQ(list.GetItem(4)->JD, 0.0);
    EXPECT_EQ(list.GetItem(6)->JD, 2460002.0);
    EXPECT_EQ(list.GetItem(3)->Serial, 4);
    // The target stays at its template position; the others follow the offset.
    EXPECT_NEAR(list.GetItem(4)->Xc, 95.0, 0.1);
    EXPECT_NEAR(list.GetItem(4)->Flux / 40000.0, 1.0, 0.02);
    EXPECT_NEAR(list.GetItem(3)->Xc, 40.0, 0.1);
    EXPECT_NEAR(list.GetItem(3)->Flux / 20000.0, 1.0, 0.02);
}

} // namespace
} // namespace ov
