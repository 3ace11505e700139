/*
 * Checks the numbers behind the histogram display and the files written from it: bar heights,
 * colours, axis steps, bin choice, transfer functions and the text histogram. The maths cases call
 * free functions with fixed inputs. The file cases share a fixture that gives them a scratch
 * folder, and they compare written bytes exactly, line ends included. Loading reports bad content
 * by returning false but throws when the path cannot be opened as a file, while a failed save
 * returns false.
 */
#include "base/display/TCurvePoints.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "tools/uHistogram.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace ov::test::histogram_files {

namespace fs = std::filesystem;

// Binary mode keeps "\r\n" as two bytes, so line ends can be compared. A file that cannot be
// opened reads as an empty string.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the file's old content. The stream closes on return, so the bytes are on hand for a
// reader straight afterwards.
void WriteWhole(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class HistogramFiles : public ::testing::Test
{
protected:
    // The process id keeps test processes running side by side out of each other's folder. Tests
    // within one process reuse the same path, which is why TearDown must remove it with its
    // contents.
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("ov-histo-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST(HistogramMaths, TransferTypeNames)
{
    // The values sit on the edges of the ranges: negative is "Log", 0 is "Lin", and positive stays
    // "Exp" up to 998. 999 and 1005 lie on either side of the special types and fall back to
    // "Lin".
    const struct
    {
        int32_t type;
        const char* name;
    } cases[] = {{-20, "Log"},  {-1, "Log"},   {0, "Lin"},    {1, "Exp"},    {20, "Exp"},
                 {998, "Exp"},  {999, "Lin"},  {1000, "Equ"}, {1003, "Equ"}, {1001, "Gau"},
                 {1004, "Gau"}, {1002, "Crv"}, {1005, "Lin"}};
    for (const auto& c : cases)
        EXPECT_STREQ(TransferTypeName(c.type), c.name) << c.type;
}

TEST(HistogramMaths, LogHeightsFollowTheScaleAndClamp)
{
    const float m = HistogramHeightFactor(200);
    EXPECT_FLOAT_EQ(m, static_cast<float>(199 / std::log(30000.0)));
    // One count in a small image: v = 5.
    EXPECT_EQ(HistogramLogHeight(1, HistogramCountScale(640 * 480), m, false),
              static_cast<int32_t>(m * (std::log(5.0) - 1.5)));
    // 100 counts among 1e8 pixels: v = round(1.04) = 1, no bar.
    EXPECT_EQ(HistogramLogHeight(100, HistogramCountScale(100000000), m, false), 0);
    // Huge counts stop at 29999, so the tallest bar is the height less one.
    EXPECT_EQ(HistogramLogHeight(2000000000, 1.0f, m, false),
              static_cast<int32_t>(m * (std::log(29999.0) - 1.5)));
    // Compact: (h + 1) div 3.
    const int32_t full = HistogramLogHeight(500, 1.0f, m, false);
    // Here v = 504, so full = 19.30 * (6.22 - 1.5) = 91 after truncation, and the compact bar is
    // 92 / 3 = 30.
    EXPECT_EQ(HistogramLogHeight(500, 1.0f, m, true), (full + 1) / 3);
    // v rounds half to even in single precision: (9 + 4) * 0.5 = 6.5 -> 6, not 7.
    EXPECT_EQ(HistogramLogHeight(9, 0.5f, 100.0f, false), static_cast<int32_t>(100 * (std::log(6.0) - 1.5)));
    // An empty image gets scale 1 instead of a division by zero. Above a million pixels the scale
    // shrinks in proportion: 1000000 / 4000000 = 0.25.
    EXPECT_FLOAT_EQ(HistogramCountScale(0), 1.0f);
    EXPECT_FLOAT_EQ(HistogramCountScale(4000000), 0.25f);
}

TEST(HistogramMaths, BarColours)
{
    // A total of 0 must not be divided by; the three channels stay at the base 180 (0xB4).
    EXPECT_EQ(HistogramBarColour(0, 0, 0, 0), 0xB4B4B4u);
    // The first count goes to the low byte. A count of -1 marks an absent channel and gives 140;
    // the others fit 180 + 60 * count / total, here 180 + 60 * 10 / 30 = 200.
    EXPECT_EQ(HistogramBarColour(10, -1, -1, 30), (140u << 16) | (140u << 8) | 200u);
    EXPECT_EQ(HistogramBarColour(-1, 30, -1, 30), (140u << 16) | (240u << 8) | 140u);
    // Capped at 240 even when one channel exceeds the total.
    EXPECT_EQ(HistogramBarColour(100, 0, 0, 10), (180u << 16) | (180u << 8) | 240u);
    // 3000000000 does not fit in 32 signed bits, so counts and totals have to stay 64-bit
    // throughout.
    EXPECT_EQ(HistogramBarColour(-1, -1, 3000000000LL, 3000000000LL), (240u << 16) | (140u << 8) | 140u);
}

TEST(HistogramMaths, AxisStepsAndLabels)
{
    // The step is 1, 2 or 5 times a power of ten, but neither plainly rounded down nor up: 2.0
    // still gives 1, while 4.6 already gives 5.
    const struct
    {
        double x, step;
    } steps[] = {{10922.5, 10000}, {1.0, 1}, {2.0, 1}, {2.2, 2}, {4.5, 2}, {4.6, 5}, {9.9, 5}, {0.05, 0.05}};
    for (const auto& s : steps)
        EXPECT_NEAR(NiceAxisStep(s.x), s.step, s.step * 1e-6) << s.x;

    // Labels carry no unit, so 5000 reads "5" and 2500000 reads "2.5". The change to thousands
    // comes just above 1000, which itself is still written in full, and negative values read "0".
    const struct
    {
        double v;
        const char* text;
    } labels[] = {{5000, "5"},    {2500000, "2.5"}, {0, "0"},
                  {-3, "0"},      {0.5, "0.5"},     {1, "1"},
                  {1000, "1000"}, {1001, "1.001"},  {123456789, "123.46"}};
    for (const auto& l : labels)
        EXPECT_EQ(FormatAxisValue(l.v), l.text) << l.v;
}

TEST(HistogramMaths, ColumnBinsStayInsideTheArrays)
{
    EXPECT_EQ(HistogramColumnBin(0, 402, 400, 2049), 0);
    EXPECT_EQ(HistogramColumnBin(399, 402, 400, 2049), 399);
    // 1 / 4 * 2 = 0.5 rounds to the even 0; 3 / 4 * 2 = 1.5 to 2.
    EXPECT_EQ(HistogramColumnBin(1, 6, 2, 2049), 0);
    EXPECT_EQ(HistogramColumnBin(3, 6, 2, 2049), 2);
    // More bins than the array holds never index past it.
    EXPECT_EQ(HistogramColumnBin(4000, 4002, 5000, 2049), 2048);
}

TEST_F(HistogramFiles, TransferFunctionRoundTripKeepsTheCurve)
{
    TCurvePoints curve;
    curve.Count = 2;
    curve.X[0] = 0.3f;
    curve.Y[0] = 0.65f;
    curve.X[1] = 0.7f;
    curve.Y[1] = 0.9f;
    curve.X[2] = curve.X[3] = -1;
    const std::string text = CurveToText(curve);
    // Three digits per coordinate, X before Y: 300 649 is the first point, 699 899 the second, and
    // the two unused points are zeros.
    ASSERT_EQ(text, "300649699899000000000000");

    const fs::path file = dir / "a.trf";
    // German number format has a decimal comma, so this shows that the writer puts a point in the
    // file whatever the locale.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
        << "run scripts/setup to generate de_DE.UTF-8";
    const bool saved = SaveTransferFunction(file.string(), 100.25f, 65535.5f, 1002.0f, text);
    // The locale belongs to the whole process. It is reset before the result is asserted, because
    // a failing ASSERT leaves the test at once and later tests would inherit the comma.
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(saved);
    EXPECT_EQ(ReadWhole(file), "Orvetica compressed transfer function\r\n100.25 65535.5 1002\r\n"
                               "300649699899000000000000\r\n");

    TTransferFunction read;
    ASSERT_TRUE(LoadTransferFunction(file.string(), read));
    EXPECT_EQ(read.Low, 100.25f);
    EXPECT_EQ(read.High, 65535.5f);
    EXPECT_EQ(read.Type, 1002.0f);
    TCurvePoints back;
    CurveFromText(back, read.Curve);
    EXPECT_EQ(back.Count, 2);
    // Three digits cannot hold 0.7f exactly (it was stored as 699), hence the tolerance of 0.001.
    EXPECT_NEAR(back.X[1], 0.7f, 1e-3);
    EXPECT_NEAR(back.Y[1], 0.9f, 1e-3);
}

TEST_F(HistogramFiles, TransferFunctionWithoutCurveWritesTwoLines)
{
    const fs::path file = dir / "b.trf";
    // The type is written as a whole number, -3.4 becoming -3, and the curve text is dropped
    // because the type is not 1002. 1234567 needs seven digits; the default stream precision of
    // six would write 1.23457e+06.
    ASSERT_TRUE(SaveTransferFunction(file.string(), -12.5f, 1234567.f, -3.4f, "ignored"));
    EXPECT_EQ(ReadWhole(file), "Orvetica compressed transfer function\r\n-12.5 1234567 -3\r\n");
    TTransferFunction read;
    ASSERT_TRUE(LoadTransferFunction(file.string(), read));
    EXPECT_EQ(read.Type, -3.0f);
    EXPECT_TRUE(read.Curve.empty());
}

TEST_F(HistogramFiles, TransferFunctionReaderRefusesBadFiles)
{
    // The title may be anything, a byte order mark and bare line feeds are accepted, and so are
    // exponents. Refused are missing or non-finite numbers, 1e39 (beyond float), a decimal comma,
    // unknown types, and type 1002 without its curve line.
    const struct
    {
        const char* text;
        bool ok;
    } cases[] = {
        {"anything at all\n10 200 0\n", true},
        {"\xEF\xBB\xBFtitle\r\n1e2 2E+004 1003\r\n", true},
        {"title\r\n10 abc 0\r\n", false},
        {"title\r\n10 200\r\n", false},
        {"title\r\n", false},
        {"", false},
        {"title\r\nnan 200 0\r\n", false},
        {"title\r\n10 inf 0\r\n", false},
        {"title\r\n10 200 500\r\n", false},
        {"title\r\n10 200 21\r\n", false},
        {"title\r\n10 200 1005\r\n", false},
        {"title\r\n10 1e39 0\r\n", false},
        {"title\r\n10 200 1002\r\n", false},
        {"title\r\n10,5 200 0\r\n", false},
    };
    const fs::path file = dir / "c.trf";
    for (const auto& c : cases) {
        WriteWhole(file, c.text);
        TTransferFunction read;
        // A marker value: a refused file must leave the caller's structure as it was, not half
        // filled.
        read.Low = 7;
        EXPECT_EQ(LoadTransferFunction(file.string(), read), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(read.Low, 7.0f) << c.text;
        }
    }
    TTransferFunction read;
    EXPECT_THROW(LoadTransferFunction((dir / "missing.trf").string(), read), EOrvetica);
}

// Files that look like transfer functions but are not what the writer
// makes: each is refused, the result untouched, and a path that is no
// regular file is an open error at once instead of a read that never ends.
TEST_F(HistogramFiles, TransferFunctionReaderRefusesHostileFiles)
{
    // Title, range and type are valid in these files, so the curve line alone causes the refusal.
    // It must be exactly 24 digits.
    const char* const texts[] = {
        "title\r\n10 200 1002\r\n30064969989900000000000\r\n",   // 23 digits
        "title\r\n10 200 1002\r\n3006496998990000000000001\r\n", // 25 digits
        "title\r\n10 200 1002\r\n3006496998990000000000x0\r\n",  // not a digit
        "title\r\n10 200 1002\r\n\r\n",                          // empty curve
    };
    const fs::path file = dir / "hostile.trf";
    for (const char* text : texts) {
        WriteWhole(file, text);
        TTransferFunction read;
        read.Low = 7;
        EXPECT_FALSE(LoadTransferFunction(file.string(), read)) << text;
        EXPECT_EQ(read.Low, 7.0f) << text;
    }

    // Opening a pipe for reading blocks until a writer appears, so the loader has to check the
    // kind of file before it opens it.
    const fs::path pipe = dir / "pipe.trf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    TTransferFunction read;
    EXPECT_THROW(LoadTransferFunction(pipe.string(), read), EOrvetica);
    EXPECT_THROW(LoadTransferFunction(dir.string(), read), EOrvetica);
}

TEST_F(HistogramFiles, FailedWritesLeaveTheOldFileWhole)
{
    const fs::path file = dir / "keep.trf";
    WriteWhole(file, "old");
    EXPECT_FALSE(SaveTransferFunction((dir / "no-such-folder" / "x.trf").string(), 0, 1, 0, ""));
    fs::create_directory(dir / "adir");
    EXPECT_FALSE(SaveTransferFunction((dir / "adir").string(), 0, 1, 0, ""));
    EXPECT_EQ(ReadWhole(file), "old");
}

TEST_F(HistogramFiles, HistogramTextCountsRoundedMainValues)
{
    TAImage image;
    image.Resize(4, 2, false);
    // Halves round to even: -0.4 and 0.5 count as 0, 1.5 and 2.5 as 2. -1 is left out, and so is
    // 1000000.5, although rounding to even would bring it to 1000000. Six of the eight pixels are
    // counted.
    const float values[] = {-1.0f, -0.4f, 0.5f, 1.5f, 2.5f, 1000000.4f, 1000000.5f, 3.0f};
    std::copy(std::begin(values), std::end(values), image.Main->Data);
    const fs::path file = dir / "h.txt";
    ASSERT_TRUE(SaveHistogramText(image, file.string()));
    EXPECT_EQ(ReadWhole(file), "ADU - Count\r\n0 2\r\n2 2\r\n3 1\r\n1000000 1\r\n");

    // With no pixel in range the save still succeeds and replaces the earlier file with the
    // heading alone.
    std::fill(image.Main->Data, image.Main->Data + image.Main->Count, -5.0f);
    ASSERT_TRUE(SaveHistogramText(image, file.string()));
    EXPECT_EQ(ReadWhole(file), "ADU - Count\r\n");
}

} // namespace ov::test::histogram_files
