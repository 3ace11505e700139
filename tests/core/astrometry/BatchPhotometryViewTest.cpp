/*
 * Checks the functions that turn batch photometry rows into what a user sees or copies: a
 * magnitude table, axis values and titles, curves and spreadsheet text. MakeBatch supplies small
 * batches whose slots are all filled, and the curve tests pass the resulting points on to padding,
 * averaging and trend fitting. Slots and rows count from 0 inside, while the series texts and
 * image numbers count from 1. The spreadsheet tests pin exact output, the largest of them by
 * length and hash, so a change in number formatting shows up there.
 */
#include "astrometry/BatchPhotometryView.h"
#include "astrometry/TBatchPhotometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::test {

namespace batch_photometry_view_test {

// Rows of the given fluxes (every slot valid) at the given dates.
TBatchPhotometry MakeBatch(const std::vector<std::vector<double>>& fluxes, const std::vector<double>& dates)
{
    // dates needs at least one entry per row of fluxes, because it is indexed by the row number.
    TBatchPhotometry batch;
    batch.SetCapacity(static_cast<int32_t>(fluxes.size()));
    for (size_t i = 0; i < fluxes.size(); ++i) {
        TBatchPhotometryItem& row = batch.NextRow();
        row.JD = dates[i];
        for (size_t s = 0; s < fluxes[i].size(); ++s)
            SetBatchPhotValue(row, static_cast<int32_t>(s), fluxes[i][s], 10.0);
    }
    return batch;
}

// The title follows the number of slots left once a check star is set aside: one is instrumental,
// two are differential, three or more are an ensemble. Thus {100, 200} is instrumental with a
// check star and differential without. Only the ensemble title carries the offset, padded to six
// characters.
TEST(BatchPhotometryView, TableTitleBySlots)
{
    const struct
    {
        std::vector<double> Fluxes;
        bool Check;
        double Offset;
        const char* Title;
    } cases[] = {
        {{100}, false, 0, "# Instrumental magnitude"},
        {{100, 200}, true, 0, "# Instrumental magnitude"},
        {{100, 200}, false, 0, "# Differential magnitude"},
        {{100, 200, 300}, true, 0, "# Differential magnitude"},
        {{100, 200, 300}, false, 1.5, "# Differential ensemble magnitude +  1.500"},
        {{100, 200, 300, 400}, true, -0.25, "# Differential ensemble magnitude + -0.250"},
    };
    for (const auto& c : cases) {
        const TBatchPhotometry batch = MakeBatch({c.Fluxes, c.Fluxes}, {2460000.5, 2460000.6});
        // The template contains a line break, yet the expected row is that of the template without
        // it: each image must stay on one line of the table.
        const std::vector<std::string> table =
            BatchMagnitudeTable(batch, "<JD>\r\n <MAG1>", c.Offset, c.Check);
        ASSERT_EQ(table.size(), 3u);
        EXPECT_EQ(table[0], c.Title);
        EXPECT_EQ(table[1], ExpandBatchPhotTemplate(*batch.GetRow(0), "<JD> <MAG1>", 0,
                                                    CheckStarSlot(c.Check), c.Offset));
    }
}

TEST(BatchPhotometryView, AxisValuesAndTitles)
{
    // The JD and UT axes subtract 2400000 and the MJD axis 2400000.5, hence 60000.25 against
    // 59999.75. With no axis date, or a JD of 0, the value is the image number, index + 1.
    EXPECT_DOUBLE_EQ(BatchAxisX(2460000.25, TBatchDateAxis::JD, 4), 60000.25);
    EXPECT_DOUBLE_EQ(BatchAxisX(2460000.25, TBatchDateAxis::UT, 4), 60000.25);
    EXPECT_DOUBLE_EQ(BatchAxisX(2460000.25, TBatchDateAxis::MJD, 4), 59999.75);
    EXPECT_DOUBLE_EQ(BatchAxisX(2460000.25, TBatchDateAxis::None, 4), 5.0);
    EXPECT_DOUBLE_EQ(BatchAxisX(0.0, TBatchDateAxis::JD, 0), 1.0);
    EXPECT_EQ(BatchAxisTitle(TBatchDateAxis::JD, ""), "JD - 2400000");
    EXPECT_EQ(BatchAxisTitle(TBatchDateAxis::MJD, ""), "MJD");
    // Minutes are written nn in the format but shown as mm in the title.
    EXPECT_EQ(BatchAxisTitle(TBatchDateAxis::UT, "yy/mm/dd hh:nn"), "yy/mm/dd hh:mm");
    EXPECT_EQ(BatchAxisTitle(TBatchDateAxis::None, ""), "Image");
    EXPECT_EQ(BatchPointText(2460000.5, 3),
              "MJD = 60000.00000  JD = 2460000.50000  UT = 2023-02-25 00:00:00");
    // A JD of 0 means no date, so the point is named by its image: index 3 is the fourth.
    EXPECT_EQ(BatchPointText(0, 3), "Image #4");
}

TEST(BatchPhotometryView, SeriesTexts)
{
    const struct
    {
        const char* Text;
        // Each choice is a pair of 0-based slots, numerator and divisor, with -1 for no divisor:
        // "#2/#1" gives {1, 0}.
        std::vector<TSeriesChoice> Choices;
        // Tells a text without any number from one whose numbers select nothing. "#0" is not empty
        // but gives no choice, and in "#0 #1" the leading 0 also suppresses what follows. Thirteen
        // numbers give only twelve choices.
        bool Empty;
    } cases[] = {
        {"#2/#1", {{1, 0}}, false},
        {"#1 #3/#2", {{0, -1}, {2, 1}}, false},
        {"#1  #3 / #2", {{0, -1}, {2, 1}}, false},
        {"#2/ 1", {{1, 0}}, false},
        {"#0", {}, false},
        {"#0 #1", {}, false},
        {"", {}, true},
        {"# #", {}, true},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13",
         {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::vector<int32_t> numbers = SeriesNumbers(c.Text);
        EXPECT_EQ(numbers.empty(), c.Empty);
        EXPECT_EQ(SeriesChoices(numbers, true), c.Choices);
    }
    // With the flag off the number after the -1 becomes neither a divisor nor a series of its own;
    // only slot 1 remains.
    EXPECT_EQ(SeriesChoices({2, -1, 3}, false), (std::vector<TSeriesChoice>{{1, -1}}));
}

TEST(BatchPhotometryView, CurvesSkipInvalidSlotsAndUnfinitePoints)
{
    const TBatchPhotometry batch = MakeBatch({{100, 50}, {300, 100}, {200, 0}}, {0, 0, 0});
    // No row has a valid slot 5, so every point is skipped and the curve is empty.
    EXPECT_TRUE(FluxCurve(batch, {5, -1}, TBatchDateAxis::JD).empty());
    const std::vector<TCurvePoint> ratio = FluxCurve(batch, {0, 1}, TBatchDateAxis::JD);
    // The third comparison flux is clamped to 1 by the row, so every point
    // is finite here; x runs 1, 2, 3 without dates.
    ASSERT_EQ(ratio.size(), 3u);
    // A point holds x, y and the row index: 100 / 50 = 2 in row 0, then 300 / 100 = 3 in row 1.
    EXPECT_EQ(ratio[0], (TCurvePoint{1, 2, 0}));
    EXPECT_EQ(ratio[1], (TCurvePoint{2, 3, 1}));
    TBatchPhotometry zero = MakeBatch({{100, 50}, {300, 100}}, {0, 0});
    // Writing the field directly goes round the clamp in SetBatchPhotValue, so 300 / 0 is infinite
    // and that point has to be dropped.
    zero.GetRow(1)->Flux[1] = 0.0;
    EXPECT_EQ(FluxCurve(zero, {0, 1}, TBatchDateAxis::None).size(), 1u);
    const std::vector<TCurvePoint> mags = MagnitudeCurve(batch, 0, false, 0.5, TBatchDateAxis::None);
    ASSERT_EQ(mags.size(), 3u);
    EXPECT_DOUBLE_EQ(mags[0].Y, DifferentialMagnitude(*batch.GetRow(0), 0, 0, -1) + 0.5);
}

TEST(BatchPhotometryView, FlatCurvesAndInterpolations)
{
    // The padding stands at the last point, on any axis: a frame-number
    // axis, and a JD axis where x = n - 1 would stretch the chart to 0.
    std::vector<TCurvePoint> flat = {{10, 5, 0}, {11, 5, 1}, {12, 5, 2}};
    // Two points are appended at the last x, one below and one above the level: 5 gives 4 and 6.
    // This gives the chart a vertical range.
    PadFlatCurve(flat);
    ASSERT_EQ(flat.size(), 5u);
    EXPECT_EQ(flat[3], (TCurvePoint{12, 4, 2}));
    EXPECT_EQ(flat[4], (TCurvePoint{12, 6, 2}));
    std::vector<TCurvePoint> byDate = {{2460000.25, 7, 0}, {2460000.5, 7, 2}};
    PadFlatCurve(byDate);
    ASSERT_EQ(byDate.size(), 4u);
    // The padding copies the row index of the last point, here 2, although the curve has just two
    // points; counting the points would give a wrong index.
    EXPECT_EQ(byDate[2], (TCurvePoint{2460000.5, 6, 2}));
    EXPECT_EQ(byDate[3], (TCurvePoint{2460000.5, 8, 2}));
    std::vector<TCurvePoint> single = {{10, 5, 0}};
    PadFlatCurve(single);
    EXPECT_EQ(single.size(), 1u);

    std::vector<TCurvePoint> points;
    for (int32_t i = 0; i < 20; ++i)
        points.push_back({60000.0 + i, 3.0 + 0.5 * i + (i % 2 ? 0.1 : -0.1), i});
    const auto mean = RunningAverage(points);
    ASSERT_TRUE(mean.has_value());
    // A window of five needs two neighbours on each side, so 20 points give 20 - 4 = 16. Each mean
    // stands at the x of its middle point, from 60002 to 60017.
    ASSERT_EQ(mean->size(), 16u);
    EXPECT_EQ(mean->front().X, 60002.0);
    EXPECT_EQ(mean->back().X, 60017.0);
    EXPECT_NEAR(mean->front().Y, (points[0].Y + points[1].Y + points[2].Y + points[3].Y + points[4].Y) / 5,
                1e-12);

    const auto line = LinearTrend(points);
    ASSERT_TRUE(line.has_value());
    ASSERT_EQ(line->size(), 20u);
    // The alternating 0.1 does not cancel entirely in the fit: it shifts the slope by 1 / 665,
    // about 0.0015, well inside the tolerance.
    EXPECT_NEAR((*line)[1].Y - (*line)[0].Y, 0.5, 0.01);
    EXPECT_FALSE(LinearTrend({points.begin(), points.begin() + 4}).has_value());
    EXPECT_FALSE(RunningAverage({points.begin(), points.begin() + 4}).has_value());
}

TEST(BatchPhotometryView, SpreadsheetLines)
{
    // Lines with fewer than two numbers give no row, which drops the heading, the lone 42 and the
    // empty line. An exponent is not understood on input: 2.5e3 becomes the two cells 2.5 and 3.
    const std::vector<std::string> lines = {"# JD ADU",      "60000.123456 1234.5 17.25", "42", "",
                                            "60000.2 2.5e3", "-1.5 0.000001234567890123"};
    EXPECT_EQ(SpreadsheetText(lines, ','),
              "60000,123456\t1234,5\t17,25\r\n60000,2\t2,5\t3\r\n-1,5\t1,23456789012E-006");
    EXPECT_EQ(SpreadsheetText(lines, '.'),
              "60000.123456\t1234.5\t17.25\r\n60000.2\t2.5\t3\r\n-1.5\t1.23456789012E-006");
    EXPECT_EQ(SpreadsheetText({"1 2"}, ','), "1\t2");
}

// The copied text byte for byte: digits rounded at the twelfth (halves by
// the exact value), exponents, signs, separators and skipped tokens.
TEST(BatchPhotometryView, SpreadsheetGoldenText)
{
    // Malformed tokens such as 1.2.3, 5-3 and --1 vanish, while ++7 gives 7 and "12." gives 12.
    // 999999999999.5 carries over to 1E012 when rounded to twelve digits.
    const std::vector<std::string> lines = {
        "2460000.123455 2460000.123445 0.1000000000005 2.0000000000005",
        "123456789012345 999999999999.5 0.00001234 0.0001 -0.00009999999999995",
        "+5 -0 1,25 1.2.3 5-3 ++7 --1 12.",
        "\xC2\xB0 45 \xE2\x80\x99 30,5 ; 1e5",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 "
        "31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 52",
    };
    // The last input line has 52 numbers but the row ends at 50. The leading tab is cut off by
    // substr(1) below.
    const std::string numbers =
        "\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t21\t22"
        "\t23\t24\t25\t26\t27\t28\t29\t30\t31\t32\t33\t34\t35\t36\t37\t38\t39\t40\t41"
        "\t42\t43\t44\t45\t46\t47\t48\t49\t50";
    EXPECT_EQ(SpreadsheetText(lines, ','),
              "2460000,12346\t2460000,12345\t0,1\t2\r\n"
              "1,23456789012E014\t1E012\t1,234E-005\t0,0001\t-9,99999999999E-005\r\n"
              "5\t0\t1,25\t7\t12\r\n"
              "45\t30,5\t1\t5\r\n" +
                  numbers.substr(1));
    EXPECT_EQ(SpreadsheetText(lines, '.'),
              "2460000.12346\t2460000.12345\t0.1\t2\r\n"
              "1.23456789012E014\t1E012\t1.234E-005\t0.0001\t-9.99999999999E-005\r\n"
              "5\t0\t1.25\t7\t12\r\n"
              "45\t30.5\t1\t5\r\n" +
                  numbers.substr(1));
}

// FNV-1a of a text, to pin a long output in one number.
uint64_t TextHash(const std::string& text)
{
    uint64_t h = 14695981039346656037ull;
    for (const char c : text) {
        // Without the cast a byte above 127 could be sign-extended and flip the high bits too,
        // giving a hash that depends on the platform's char.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Thousands of numbers of 13 to 17 digits, many of them halves at the
// twelfth digit, over a wide range of magnitudes.
TEST(BatchPhotometryView, SpreadsheetGoldenManyNumbers)
{
    std::vector<std::string> lines;
    uint64_t state = 12345;
    const auto next = [&state] {
        // Unsigned arithmetic wraps modulo 2^64, so the fixed seed gives the same numbers
        // everywhere. Adding, removing or reordering a draw changes all later ones, and with them
        // the pinned size and hash.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short periods, so they are discarded
        // before the modulo operations.
        return state >> 11;
    };
    for (int row = 0; row < 2000; ++row) {
        std::string line;
        for (int k = 0; k < 9; ++k) {
            const int intDigits = static_cast<int>(next() % 16);
            // At least 13 digits result in total, so rounding to twelve has work to do, and at
            // least one of them follows the point: 15 integer digits leave 1 to 4.
            const int fracDigits = 13 - std::min(intDigits, 12) + static_cast<int>(next() % 4);
            std::string digits;
            for (int d = 0; d < intDigits + fracDigits; ++d)
                digits += static_cast<char>('0' + next() % 10);
            if (k % 2 == 0) digits.back() = '5';
            line += (next() % 5 == 0 ? " -" : " ") + (intDigits == 0 ? "0" : digits.substr(0, intDigits)) +
                    "." + digits.substr(intDigits);
        }
        lines.push_back(line);
    }
    const std::string text = SpreadsheetText(lines, ',');
    EXPECT_EQ(text.size(), 269171u);
    EXPECT_EQ(TextHash(text), 6148019799652382754ull);
}

} // namespace batch_photometry_view_test

} // namespace ov::test
