/*
 * Checks the sampling of line, row and column profiles on planes with known values, then the
 * title, value range and text file made from such samples, and finally the naming and window-size
 * arithmetic around them. Expected values can be worked out by hand from the x + 100 y pattern or
 * from a constant plane.
 */
#include "tools/ProfileGraph.h"

#include "base/image/TAImage.h"
#include "core/support/PlaneTestSupport.h"
#include "tools/WindowPlacement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ov;

TEST(ProfileGraph, LineProfileSamplesOnePixelApartAndClipsTheSecondEnd)
{
    TAImage image;
    image.Resize(40, 30, false);
    test::FillPattern(*image.Main); // x + 100 y
    // Length sqrt(10^2 + 3^2) = 10.44: Round gives 10, so 11 values.
    TLineProfile p = SampleLineProfile(image, 2, 4, 12, 7);
    ASSERT_EQ(p.Values.size(), 11u);
    EXPECT_FLOAT_EQ(p.Values.front(), 2 + 400);
    EXPECT_NEAR(p.Length, 10.4403, 1e-4);
    EXPECT_NEAR(p.AngleDeg, 16.699, 1e-3);

    // An end beyond the right edge moves back along the line onto it.
    p = SampleLineProfile(image, 10, 10, 70, 10);
    EXPECT_EQ(p.X2, 39);
    EXPECT_EQ(p.Y2, 10);
    // Columns 10 to 39 with both ends counted give 30 values.
    ASSERT_EQ(p.Values.size(), 30u);
    EXPECT_FLOAT_EQ(p.Values.back(), 39 + 1000);

    EXPECT_EQ(RowProfile(image, 3).size(), 40u);
    EXPECT_FLOAT_EQ(ColumnProfile(image, 5)[29], 5 + 2900);
}

TEST(ProfileGraph, TitleGivesEndsLengthAndAngle)
{
    TAImage image;
    image.Resize(40, 30, false);
    const TLineProfile p = SampleLineProfile(image, 0, 0, 3, 4);
    EXPECT_EQ(LineProfileTitle(image, "Profile", 0, 0, p),
              "Profile: [0,0] [3,4]  L,A =   5.00, 53.13\xC2\xB0");
    // A translated word with a "%" is text, not a pattern.
    EXPECT_EQ(LineProfileTitle(image, "50%", 0, 0, p).substr(0, 4), "50%:");
}

// The fixed range is the common value plus and minus 1. Differing samples are refused, and so is a
// single sample.
TEST(ProfileGraph, FlatProfileKeepsItsSamplesAndGetsAFixedRange)
{
    TAImage image;
    image.Resize(7, 3, false);
    test::FillPlane(*image.Main, 1234.5f);
    const std::vector<double> row = RowProfile(image, 1);
    double low = 0, high = 0;
    ASSERT_TRUE(FlatProfileRange(row, low, high));
    EXPECT_EQ(low, 1233.5);
    EXPECT_EQ(high, 1235.5);
    EXPECT_FALSE(FlatProfileRange({1, 2}, low, high));
    EXPECT_FALSE(FlatProfileRange({5}, low, high));

    const auto file = std::filesystem::temp_directory_path() / "profile_graph_test.txt";
    ASSERT_TRUE(SaveGraphFile(file.string(), row));
    // Binary mode keeps the CR LF pairs intact for the comparison on every platform.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Windows refuses to delete a file that is still open.
    in.close();
    std::filesystem::remove(file);
    std::string want = "; Orvetica graph file\r\n";
    for (int i = 0; i < 7; ++i)
        want += "1234.5\r\n";
    EXPECT_EQ(text.str(), want);
    // Index 0 is the header line, so the first value is at index 1.
    EXPECT_EQ(GraphFileLines({1e20, 0.1, -2.5e-7})[1], "1E20");
    EXPECT_FALSE(SaveGraphFile("/no/such/folder/x.txt", row));
}

TEST(ProfileGraph, ExtensionsAndZoomWidth)
{
    EXPECT_EQ(WithDefaultExtension("/tmp/a", ".txt"), "/tmp/a.txt");
    EXPECT_EQ(WithDefaultExtension("/tmp/a.dat", ".txt"), "/tmp/a.dat");
    // A dot in a folder name does not count as an extension.
    EXPECT_EQ(WithDefaultExtension("/tmp/a.b/c", ".bmp"), "/tmp/a.b/c.bmp");
    // Zoom 2 over 0..999: a plot of 3996 pixels beside the same border.
    EXPECT_EQ(ProfileZoomClientWidth(427, 380, 2, 0, 999), 47 + 3996);
}

// A last position of 0, 0 stands for no earlier window. The fallback is the main window's corner
// plus 80 + 6r across and 120 + 6r down, so r = 3 gives 98 and 138. Passing r in keeps the result
// repeatable.
TEST(WindowPlacement, BesideTheLastWhileOnScreenElseNearTheMainWindow)
{
    struct Case
    {
        TPlacementMemory last;
        int32_t r;
        int32_t left, top;
    };
    const Case cases[] = {
        {{100, 200, 0, 0}, 0, 130, 230},            // beside the last
        {{0, 0, 0, 0}, 3, 10 + 98, 20 + 138},       // none yet
        {{100, 700, 0, 0}, 0, 90, 140},             // too near the bottom: 700 >= 1080 - 300 - 100
        {{1500, 200, 0, 0}, 9, 10 + 134, 20 + 174}, // too far right
    };
    for (const Case& c : cases) {
        const TPlacedPosition p = PlaceFreeWindow(c.last, 450, 300, 1920, 1080, 10, 20, c.r);
        EXPECT_EQ(p.Left, c.left) << c.last.Left << "," << c.last.Top;
        EXPECT_EQ(p.Top, c.top) << c.last.Left << "," << c.last.Top;
    }
}
