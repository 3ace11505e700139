// Blink frames: alignment and tint drawn into the display bitmaps, the
// alignments found on star fields, and the animation export read back by
// giftext and ffprobe.

#include "tools/BlinkFrames.h"

#include "base/image/TAImage.h"
#include "core/astrometry/SyntheticStars.h"
#include "core/platform/TempFolder.h"
#include "documents/drawing/TImg32.h"
#include "vcl/EOrvetica.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace ov {

namespace blink_frames_test {

// Width and height differ so that swapped axes show up in the results.
constexpr int32_t kW = 64;
constexpr int32_t kH = 48;

// Smooth ramps, different in each channel and per seed, that never wrap:
// the sampling's 1/256-pixel positions then err by at most a level.
vcl::TBitmap Pattern(uint32_t seed)
{
    vcl::TBitmap bitmap(kW, kH, vcl::TPixelFormat::pf32bit);
    for (int32_t y = 0; y < kH; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bitmap.RowFromBottom(y));
        for (int32_t x = 0; x < kW; ++x) {
            // The largest seed in use is 7. Red then reaches 189 + 47 + 7 = 243, green 63 + 141 +
            // 35 = 239, and blue falls to 250 - 126 - 47 - 7 = 70, so no channel carries into the
            // next when they are packed. A larger seed or size needs this worked out again.
            const uint32_t r = x * 3 + y + seed;
            const uint32_t g = x + y * 3 + seed * 5;
            const uint32_t b = 250 - x * 2 - y - seed;
            row[x] = r << 16 | g << 8 | b;
        }
    }
    return bitmap;
}

// Rows count from the bottom, as in Pattern. There is no range check, so callers that may step
// outside use PixelOrBlack.
uint32_t PixelAt(const vcl::TBitmap& bitmap, int32_t x, int32_t y)
{
    return reinterpret_cast<const uint32_t*>(bitmap.RowFromBottom(y))[x];
}

uint32_t PixelOrBlack(const vcl::TBitmap& bitmap, int32_t x, int32_t y)
{
    return x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height() ? 0 : PixelAt(bitmap, x, y);
}

// The bilinear sample at (X, Y) per channel, black outside.
double Bilinear(const vcl::TBitmap& bitmap, double x, double y, int32_t shift)
{
    // Floor and not a plain cast, which cuts toward zero: at x = -0.5 floor gives -1 and a weight
    // of 0.5, while a cast would give 0 and a negative weight.
    const int32_t x0 = static_cast<int32_t>(std::floor(x));
    const int32_t y0 = static_cast<int32_t>(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    // A shift of 0, 8 or 16 picks blue, green or red. Neighbours outside the bitmap count as 0,
    // which darkens samples at the edge.
    const auto c = [&](int32_t i, int32_t j) { return double((PixelOrBlack(bitmap, i, j) >> shift) & 0xFF); };
    return (1 - fx) * (1 - fy) * c(x0, y0) + fx * (1 - fy) * c(x0 + 1, y0) + (1 - fx) * fy * c(x0, y0 + 1) +
           fx * fy * c(x0 + 1, y0 + 1);
}

// Working surfaces that the caller owns and passes to each PrepareBlinkFrame call. Frame must hold
// no pixels after a call, or it would still refer to a bitmap that belongs to the caller.
struct TSurfaces
{
    TImg32 Frame{false};
    TImg32 Work{false};
};

TEST(BlinkFrames, APureShiftIsRoundedUnlessFractional)
{
    const vcl::TBitmap original = Pattern(1);
    vcl::TBitmap bitmap = original;
    TSurfaces s;
    TAlignMatrix m;
    // Rounds to (2, -2), so the pixel at (x, y) comes from (x - 2, y + 2), and black fills the
    // strip with no source.
    m.SetTranslation(2.4, -1.6);
    ASSERT_TRUE(PrepareBlinkFrame(bitmap, 1, 2, m, kW, kH, {}, s.Frame, s.Work));
    EXPECT_FALSE(s.Frame.HasPixels());
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            ASSERT_EQ(PixelAt(bitmap, x, y), PixelOrBlack(original, x - 2, y + 2)) << x << "," << y;

    // Fractional: a blend of the neighbours, no longer any one of them.
    vcl::TBitmap fractional = original;
    TBlinkFrameLook look;
    look.Fractional = true;
    PrepareBlinkFrame(fractional, 1, 2, m, kW, kH, look, s.Frame, s.Work);
    // The sample lies at (27.6, 21.6), where red is about 3 * 27.6 + 21.6 + 1 = 105. The rounded
    // shift takes the pixel (28, 22) with red 107, so the two must differ.
    EXPECT_NE(PixelAt(fractional, 30, 20), PixelAt(bitmap, 30, 20));

    // Frame 0 and the identity stay as they are.
    vcl::TBitmap first = original;
    // Frame 0 is left alone even with a real shift in m, because the other frames are aligned onto
    // it. False means that nothing was drawn.
    EXPECT_FALSE(PrepareBlinkFrame(first, 0, 2, m, kW, kH, {}, s.Frame, s.Work));
    EXPECT_FALSE(PrepareBlinkFrame(first, 1, 2, TAlignMatrix{}, kW, kH, {}, s.Frame, s.Work));
    EXPECT_EQ(PixelAt(first, 10, 10), PixelAt(original, 10, 10));
}

TEST(BlinkFrames, ATurnIsSampledAtTheInverseBlackOutside)
{
    const vcl::TBitmap original = Pattern(2);
    TAlignMatrix m;
    m.SetRotation(10.0 * M_PI / 180.0, 1.5, -0.5, kW, kH);
    // The matrix says where a source pixel goes, but drawing asks where each target pixel comes
    // from, so the expected values need the inverse.
    TAlignMatrix inverse = m;
    inverse.Invert();
    // Both sampling paths must meet the same expectation within the same tolerance.
    for (const bool sse : {true, false}) {
        vcl::TBitmap bitmap = original;
        TSurfaces s;
        TBlinkFrameLook look;
        look.Sse = sse;
        ASSERT_TRUE(PrepareBlinkFrame(bitmap, 1, 2, m, kW, kH, look, s.Frame, s.Work));
        int32_t black = 0;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                double sx = 0;
                double sy = 0;
                inverse.Apply(x, y, sx, sy);
                const uint32_t got = PixelAt(bitmap, x, y);
                // More than a pixel outside, none of the four neighbours lies in the image, so the
                // result must be exactly black and not just close to it.
                if (sx < -1 || sy < -1 || sx > kW || sy > kH) {
                    ASSERT_EQ(got, 0u) << x << "," << y;
                    ++black;
                }
                // Blocks across the edge blend with black their own way.
                // Inside, the two blends in 1/128 steps each cut up to a level.
                if (sx < 0 || sy < 0 || sx > kW - 1 || sy > kH - 1) continue;
                for (const int32_t shift : {0, 8, 16})
                    ASSERT_NEAR(double((got >> shift) & 0xFF), Bilinear(original, sx, sy, shift), 2.5)
                        << x << "," << y << " sse " << sse;
            }
        // The turned corners bring in black.
        EXPECT_GT(black, 20);
    }
}

TEST(BlinkFrames, AlternateColorsTintTheFrameChannel)
{
    const vcl::TBitmap original = Pattern(3);
    TBlinkFrameLook look;
    look.FalseColors = true;
    TSurfaces s;
    struct TCase
    {
        int32_t I, Count;
        uint32_t Added;
    };
    // The first frame gains 16 in blue, the second 20 in red and the third 6 in green. In a set of
    // four the third frame takes the first's tint again. The matrix is the identity, so true is
    // returned for the tint alone.
    for (const TCase c : {TCase{0, 3, 16u}, TCase{1, 3, 20u << 16}, TCase{2, 3, 6u << 8}, TCase{2, 4, 16u}}) {
        vcl::TBitmap bitmap = original;
        ASSERT_TRUE(PrepareBlinkFrame(bitmap, c.I, c.Count, TAlignMatrix{}, kW, kH, look, s.Frame, s.Work));
        // A pixel far from saturation in every channel.
        EXPECT_EQ(PixelAt(bitmap, 30, 20), PixelAt(original, 30, 20) + c.Added) << c.I << " of " << c.Count;
    }
}

// A turned or shifted frame with "Alternate colors" is the frame turned or
// shifted without them and then tinted, on both sampling paths, including
// the black the turn brings in.
TEST(BlinkFrames, ATintedTurnIsTheTurnThenTheTint)
{
    const vcl::TBitmap original = Pattern(4);
    TAlignMatrix turn;
    turn.SetRotation(7.0 * M_PI / 180.0, 2.5, -1.25, kW, kH);
    TAlignMatrix shift;
    shift.SetTranslation(3, -2);
    for (const TAlignMatrix& m : {turn, shift})
        for (const bool sse : {true, false})
            for (const int32_t i : {1, 2}) {
                TBlinkFrameLook look;
                look.Sse = sse;
                vcl::TBitmap plain = original;
                TSurfaces s;
                ASSERT_TRUE(PrepareBlinkFrame(plain, i, 3, m, kW, kH, look, s.Frame, s.Work));
                // Tints the plain frame by hand, as the reference. Clear() must follow, because
                // the same surface is used for the next PrepareBlinkFrame call.
                s.Frame.AttachBitmap(plain);
                s.Frame.TintChannel(BlinkTintChannel(i, 3));
                s.Frame.Clear();
                look.FalseColors = true;
                vcl::TBitmap tinted = original;
                ASSERT_TRUE(PrepareBlinkFrame(tinted, i, 3, m, kW, kH, look, s.Frame, s.Work));
                for (int32_t y = 0; y < kH; ++y)
                    for (int32_t x = 0; x < kW; ++x)
                        ASSERT_EQ(PixelAt(tinted, x, y), PixelAt(plain, x, y))
                            << x << "," << y << " sse " << sse << " frame " << i;
            }
}

TEST(BlinkFrames, ASingularAlignmentRaisesAndLetsTheBitmapGo)
{
    vcl::TBitmap bitmap = Pattern(4);
    TSurfaces s;
    TAlignMatrix m;
    // A first row of zeros makes the determinant zero, so the matrix has no inverse to sample
    // with.
    m.A11 = 0;
    m.A12 = 0;
    try {
        PrepareBlinkFrame(bitmap, 1, 2, m, kW, kH, {}, s.Frame, s.Work);
        // Reached only when nothing was thrown. Without it a missing exception would go unnoticed.
        ADD_FAILURE();
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Inverse align matrix");
    }
    // The surface must release the bitmap on the way out of an exception too, not only after a
    // normal return.
    EXPECT_FALSE(s.Frame.HasPixels());
}

// ---- Alignment on star fields ----

constexpr int32_t kFieldW = 400;
constexpr int32_t kFieldH = 300;

// The matcher's centroids lean toward the peak pixel; over the 200 pixels
// from the centre to a corner that leaves about a tenth of a pixel.
constexpr double kCornerTolerance = 0.15;

using TMap = std::function<void(double&, double&)>;

// Turned by Deg about the image centre, scaled by Scale, then shifted.
TMap Similarity(double deg, double scale, double dx, double dy)
{
    // Captures by value, because the function returned outlives the arguments. The position is
    // changed in place, so u and v are taken first; otherwise the new x would get into the formula
    // for y.
    return [=](double& x, double& y) {
        const double a = deg * M_PI / 180.0;
        // The centre of pixel coordinates 0 to 399 is 199.5, not 200.
        const double cx = (kFieldW - 1) / 2.0;
        const double cy = (kFieldH - 1) / 2.0;
        const double u = x - cx;
        const double v = y - cy;
        x = scale * (std::cos(a) * u - std::sin(a) * v) + cx + dx;
        y = scale * (std::sin(a) * u + std::cos(a) * v) + cy + dy;
    };
}

// Draws the same 40 stars for each field, moved by the map; the seed changes only the noise of the
// sky. Positions are moved before drawing, so the stars keep their round shape and no resampling
// error enters.
void StarField(TAImage& image, const TMap& map, uint32_t seed)
{
    std::vector<test::TTrueStar> stars =
        test::RandomStars(40, kFieldW, kFieldH, 30.0, 20000.0, 100000.0, 1.2, 1.6, 7);
    for (test::TTrueStar& star : stars)
        map(star.X, star.Y);
    test::MakeField(image, kFieldW, kFieldH, stars, test::NoisySky(200.0, 4.0, seed));
}

TEST(BlinkFrames, StarMatchingAlignsEachFrameOntoTheFirst)
{
    struct TCase
    {
        TBlinkAlignKind Kind;
        TMap Map;
    };
    const TCase cases[] = {
        {TBlinkAlignKind::Shift, Similarity(0, 1, 10.3, -5.6)},
        {TBlinkAlignKind::ShiftRotation, Similarity(8, 1, 4.2, 3.1)},
        {TBlinkAlignKind::ShiftRotation, Similarity(150, 1, -3, 2)},
        {TBlinkAlignKind::Affine, Similarity(5, 1.02, -4.5, 2.5)},
    };
    TAImage reference;
    // The frames below use another noise seed than this one, so a match has to come from the stars
    // and not from equal noise.
    StarField(reference, Similarity(0, 1, 0, 0), 11);
    for (const TCase& c : cases) {
        TAImage frame;
        StarField(frame, c.Map, 12);
        // Starts as the identity, so a search that reported success without setting it would miss
        // the corners.
        TAlignMatrix m;
        ASSERT_TRUE(FindBlinkAlignment(c.Kind, reference, frame, m)) << int(c.Kind);
        // The alignment carries each frame position back onto the first's.
        for (const auto& [x0, y0] :
             {std::pair{0.0, 0.0}, std::pair{399.0, 0.0}, std::pair{0.0, 299.0}, std::pair{399.0, 299.0}}) {
            double x = x0;
            double y = y0;
            // The map takes a reference position to the frame and m has to lead back. For the
            // first case the corner (0, 0) goes to (10.3, -5.6), and m must return it to (0, 0)
            // within the tolerance. Corners are used because errors in angle and scale are largest
            // there.
            c.Map(x, y);
            double bx = 0;
            double by = 0;
            m.Apply(x, y, bx, by);
            EXPECT_NEAR(bx, x0, kCornerTolerance) << int(c.Kind) << " corner " << x0 << "," << y0;
            EXPECT_NEAR(by, y0, kCornerTolerance) << int(c.Kind) << " corner " << x0 << "," << y0;
        }
    }
}

TEST(BlinkFrames, AFrameWithoutStarsKeepsItsAlignment)
{
    TAImage reference;
    StarField(reference, Similarity(0, 1, 0, 0), 21);
    TAImage noise;
    test::MakeField(noise, kFieldW, kFieldH, {}, test::NoisySky(200.0, 4.0, 22));
    for (const TBlinkAlignKind kind :
         {TBlinkAlignKind::Shift, TBlinkAlignKind::ShiftRotation, TBlinkAlignKind::Affine}) {
        TAlignMatrix m;
        // A translation unlike the identity, so that a reset of the matrix on failure would be
        // seen as well as a changed value.
        m.SetTranslation(3, 4);
        EXPECT_FALSE(FindBlinkAlignment(kind, reference, noise, m)) << int(kind);
        EXPECT_EQ(m.TX, 3);
        EXPECT_EQ(m.TY, 4);
    }
}

// ---- Export ----

std::string ToolOutput(const std::string& command, const platform::test::TTempFolder& folder)
{
    const std::string out = folder / "tool.txt";
    if (std::system((command + " > '" + out + "' 2>&1").c_str()) != 0) return "exit failed";
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // Goes on one character after each match, so overlapping matches count too: "aa" is found
    // twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct TExportFrames
{
    std::vector<vcl::TBitmap> Bitmaps{Pattern(5), Pattern(6), Pattern(7)};
    // Points into Bitmaps, which must therefore be declared first and never resized. A copy of
    // this struct would still point at the bitmaps of the original.
    std::vector<const vcl::TBitmap*> Frames{&Bitmaps[0], &Bitmaps[1], &Bitmaps[2]};
    // 40 x 30 of the 64 x 48, rows upward.
    TRect Region{10, 35, 49, 6};
};

TEST(BlinkFrames, ExportWritesEveryFrameAtTheRegionsSize)
{
    platform::test::TTempFolder folder;
    const TExportFrames e;
    const std::string gif = folder / "blink.gif";
    // GIF delays are in hundredths of a second, so 300 ms must be read back as 30.
    ASSERT_TRUE(SaveBlinkAnimation(TAnimationFormat::Gif, e.Frames, e.Region, gif, 300, 2, false));
#ifdef ORVETICA_TEST_GIFTEXT
    const std::string text = ToolOutput(std::string(ORVETICA_TEST_GIFTEXT) + " '" + gif + "'", folder);
    EXPECT_EQ(Occurrences(text, "Image #"), 3u) << text;
    EXPECT_EQ(Occurrences(text, "Left = 0, Top = 0, Width = 40, Height = 30."), 3u) << text;
    EXPECT_EQ(Occurrences(text, "DelayTime: 30"), 3u) << text;
    // Also fails when the block is missing, since find then gives npos, the largest value.
    EXPECT_LT(text.find("application block"), text.find("Image #1")) << text;
    EXPECT_NE(text.find("GIF file terminated normally"), std::string::npos) << text;
#endif
    {
        // giftext names the application block but not its loop count:
        // NETSCAPE2.0, sub-block 1, count 0 (endless).
        std::ifstream in(gif, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The length is given because the text ends in zero bytes, at which a plain C string would
        // stop: 11 characters and 4 bytes make 15.
        EXPECT_NE(bytes.find(std::string("NETSCAPE2.0\x03\x01\x00\x00", 15)), std::string::npos);
    }
#ifdef ORVETICA_TEST_FFPROBE
    // Counts frames by decoding them and prints width, height and count on one line, such as
    // "40,30,3".
    const std::string probe = std::string(ORVETICA_TEST_FFPROBE) +
                              " -v error -count_frames -select_streams v:0 -show_entries "
                              "stream=width,height,nb_read_frames -of csv=p=0 ";
    const std::string png = folder / "blink.png";
    ASSERT_TRUE(SaveBlinkAnimation(TAnimationFormat::Png, e.Frames, e.Region, png, 300, 0, true));
    EXPECT_EQ(ToolOutput(probe + "'" + png + "'", folder), "40,30,3\n");
    // At 300 ms each frame is repeated for 25 pictures a second.
    const std::string mpeg = folder / "blink.m1v";
    ASSERT_TRUE(SaveBlinkAnimation(TAnimationFormat::Mpeg, e.Frames, e.Region, mpeg, 300, 5, false));
    const std::string counted = ToolOutput(probe + "'" + mpeg + "'", folder);
    EXPECT_EQ(counted.substr(0, 6), "40,30,") << counted;
    // 300 ms at 25 pictures a second is 7.5 pictures, so each of the three frames must be there at
    // least 7 times. The count starts at character 6, after "40,30,".
    EXPECT_GE(std::atoi(counted.c_str() + 6), 3 * 7) << counted;
#endif
}

TEST(BlinkFrames, ExportFailuresAreReportedNotThrown)
{
    platform::test::TTempFolder folder;
    const TExportFrames e;
    // The folders in this path do not exist, so the file cannot be created in any of the formats.
    const std::string missing = folder / "no/such/blink.gif";
    for (const TAnimationFormat f : {TAnimationFormat::Gif, TAnimationFormat::Png, TAnimationFormat::Mpeg})
        EXPECT_FALSE(SaveBlinkAnimation(f, e.Frames, e.Region, missing, 300, 2, false)) << int(f);
    // Compression item 6 lies outside 0 to 5. That is a caller's mistake and not a failed write,
    // so it is raised instead of returned as false.
    EXPECT_THROW(SaveBlinkAnimation(TAnimationFormat::Gif, e.Frames, e.Region, missing, 300, 6, false),
                 EOrvetica);
}

} // namespace blink_frames_test

} // namespace ov
