#include "ui/NumEditLogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ov {
namespace {

struct TReadCase
{
    const char* Text;
    double Expected;
};

TEST(NumEditLogicTest, ReadsCommasLeadingSeparatorsBlanksAndExponents)
{
    const TReadCase cases[] = {
        {"1,5", 1.5},      {"1.5", 1.5},   {",5", 0.5}, {".5", 0.5}, {" 2 ", 2.0},  {"\t-3\r\n", -3},
        {"+4", 4},         {"-,5", -0.5},  {"5.", 5.0}, {".", 0.0},  {"1e3", 1000}, {"1.5E-005", 1.5e-5},
        {"2.5E003", 2500}, {"1,5e2", 150}, {"007", 7},  {"-0", 0.0}, {"1E+2", 100}, {"1e-400", 0.0},
        {"-1e-400", 0.0},
    };
    for (const TReadCase& c : cases) {
        double v = -99.0;
        EXPECT_TRUE(ReadNumEditText(c.Text, v)) << c.Text;
        EXPECT_DOUBLE_EQ(v, c.Expected) << c.Text;
    }
}

TEST(NumEditLogicTest, RefusesWhatIsNotAPlainNumber)
{
    const char* cases[] = {"",    "   ", "abc",  "inf",   "nan",  "INF",  "-inf", "0x10",
                           "$10", "1 5", "1..2", "1,2,3", "1e",   "1e+",  "e5",   "-",
                           "+",   "--1", "1-",   "1e400", "1.5.", "2 mm", "1e5.5"};
    for (const char* text : cases) {
        double v = -99.0;
        EXPECT_FALSE(ReadNumEditText(text, v)) << text;
        EXPECT_EQ(v, -99.0) << text;
    }
}

struct TRangeCase
{
    double X, Min, Max, Expected;
    bool InRange;
};

TEST(NumEditLogicTest, RangeClampsOnlyBetweenDifferentBounds)
{
    const TRangeCase cases[] = {
        {500, 0, 400, 400, false}, {-1, 0, 400, 0, false},   {400, 0, 400, 400, true},
        {0, 0, 400, 0, true},      {200, 0, 400, 200, true}, {500, 0, 0, 500, false},
        {0, 0, 0, 0, true},        {-7, 3, 3, -7, false},    {3, 3, 3, 3, true},
    };
    for (const TRangeCase& c : cases) {
        bool inRange = !c.InRange;
        EXPECT_EQ(CheckNumRange(c.X, c.Min, c.Max, inRange), c.Expected)
            << c.X << " in " << c.Min << ".." << c.Max;
        EXPECT_EQ(inRange, c.InRange) << c.X << " in " << c.Min << ".." << c.Max;
    }
}

struct TFormatCase
{
    double X;
    int32_t Precision, Decimals;
    bool AlwaysSign;
    const char* Expected;
};

TEST(NumEditLogicTest, WritesGeneralFormatWithSignAndDecimals)
{
    const TFormatCase cases[] = {
        {3, 3, 2, false, "3.00"},
        {1.23456, 3, 0, false, "1.23"},
        {0, 15, 0, true, "+0"},
        {-0.0, 15, 0, true, "+0"},
        {-1.23, 0, 0, false, "-1.2"},
        {10, 0, 0, false, "10"},
        {1.26, 1, 0, false, "1.3"},
        {0.1 + 0.2, 15, 0, false, "0.3"},
        {1.0 / 3.0, 20, 0, false, "0.333333333333333"},
        {1.0 / 3.0, 14, 0, false, "0.33333333333333"},
        {1.23, 3, 4, false, "1.2300"},
        {1.23456, 15, 2, false, "1.23456"},
        {-2, 15, 1, true, "-2.0"},
        {5, 15, 2, true, "+5.00"},
        {0.5, 15, 1, false, "0.5"},
        {1234.5, 3, 0, false, "1.23E003"},
        {0.00001234, 3, 0, false, "1.23E-005"},
        {1e20, 15, 2, false, "1E020"},
        {0.0001, 15, 0, false, "0.0001"},
    };
    for (const TFormatCase& c : cases)
        EXPECT_EQ(NumEditText(c.X, c.Precision, c.Decimals, c.AlwaysSign), c.Expected)
            << c.X << " precision " << c.Precision << " decimals " << c.Decimals;
}

TEST(NumEditLogicTest, WrittenTextsReadBack)
{
    const double values[] = {0.0, 1.5, -2.75, 1e-7, 1.5e-5, 123456789012345.0, 1e20, -3.25e-100, 1e300};
    for (const double x : values)
        for (const int32_t precision : {3, 15})
            for (const bool sign : {false, true}) {
                const std::string text = NumEditText(x, precision, 2, sign);
                double back = 0.0;
                ASSERT_TRUE(ReadNumEditText(text, back)) << text;
                EXPECT_NEAR(back, x, std::fabs(x) * std::pow(10.0, 1 - precision)) << text;
            }
}

struct TCharCase
{
    char16_t C;
    bool AlwaysInteger, EditorEnabled, Valid;
};

TEST(NumEditLogicTest, TypedCharacters)
{
    const TCharCase cases[] = {
        {u'5', false, true, true},   {u'5', true, true, true},     {u'.', false, true, true},
        {u',', false, true, true},   {u'.', true, true, false},    {u',', true, true, false},
        {u'+', true, true, true},    {u'-', false, true, true},    {u'e', false, true, false},
        {u'E', false, true, false},  {u' ', false, true, false},   {u'\r', false, true, false},
        {u'\b', false, true, true},  {1, false, true, true},       {127, false, true, false},
        {u'5', false, false, false}, {u'\b', false, false, false}, {u'\r', false, false, false},
        {1, false, false, true},     {27, true, false, true},      {u'-', false, false, false},
    };
    for (const TCharCase& c : cases)
        EXPECT_EQ(IsNumEditChar(c.C, c.AlwaysInteger, c.EditorEnabled), c.Valid)
            << int(c.C) << " integer " << c.AlwaysInteger << " editor " << c.EditorEnabled;
}

TEST(NumEditLogicTest, IntValueLimitsToMaxIntThenRoundsHalvesToEven)
{
    const std::pair<double, int32_t> cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-0.5, 0},
        {0.5000001, 1},
        {1e12, 2147483647},
        {-1e12, -2147483647},
        {2147483646.5, 2147483646},
        {-2147483648.0, -2147483647},
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(NumEditIntValue(x), expected) << x;
    EXPECT_EQ(NumEditIntValue(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(NumEditIntValue(-std::numeric_limits<double>::infinity()), -2147483647);
}

TEST(NumEditLogicTest, StepsScaleWithMultiplierAndCtrl)
{
    EXPECT_DOUBLE_EQ(NumEditStep(0.5, 1, false), 0.5);
    EXPECT_DOUBLE_EQ(NumEditStep(0.5, 1, true), 2.5);
    EXPECT_DOUBLE_EQ(NumEditStep(0.5, 3, false), 1.5);
    EXPECT_DOUBLE_EQ(NumEditStep(0.5, 3, true), 7.5);
    EXPECT_DOUBLE_EQ(NumEditStep(0.5, 0, false), 0.0);
    EXPECT_DOUBLE_EQ(NumEditStep(0.5, -1, false), -0.5);
}

TEST(NumEditLogicTest, DragMultiplierTruncatesTowardsZero)
{
    struct TDrag
    {
        int32_t PressX, X;
        bool LeftHalf;
        int32_t Expected;
    };
    const TDrag cases[] = {
        {100, 100, false, 1}, {100, 117, false, 1}, {100, 118, false, 2}, {100, 136, false, 3},
        {100, 64, true, 3},   {100, 136, true, -1}, {100, 90, false, 1},  {100, 82, false, 0},
        {100, 64, false, -1}, {100, 118, true, 0},
    };
    for (const TDrag& c : cases)
        EXPECT_EQ(SpinDragMultiplier(c.PressX, c.X, c.LeftHalf), c.Expected)
            << c.PressX << " -> " << c.X << (c.LeftHalf ? " left" : " right");
}

} // namespace
} // namespace ov
