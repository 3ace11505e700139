// FITS files opened through the open dispatcher: the right pixels (against
// CFITSIO), header, status, levels and messages.

#include "imagefiles/OpenImageFile.h"

#include "base/display/TCurvePoints.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "imagefiles/FitsFiles.h"
#include "imagefiles/ImaFiles.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TBitmap.h"

#include "core/imagefiles/FitsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace ov {
namespace {

using namespace fitstest;

class OpenFitsFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        PendingFitsImageIndex = 0;
        vcl::SetUiServices(&ui_);
    }
    void TearDown() override
    {
        vcl::SetUiServices(nullptr);
        PendingFitsImageIndex = 0;
        ResetGlobalOptions();
    }
    bool HasCommentWith(const TAImage& image, const std::string& text)
    {
        const auto& lines = image.Header.Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with("COMMENT") && line.find(text) != std::string::npos;
        });
    }

    vcl::TRecordingUiServices ui_;
    TTempFolder folder_;
};

// A 16-bit frame of W x H whose stored row r, column x holds 10 r + x.
std::string RowNumberedFrame(int32_t w, int32_t h, std::vector<std::string> extraCards)
{
    std::vector<std::string> cards = ImageCards(16, {w, h});
    cards.insert(cards.end(), extraCards.begin(), extraCards.end());
    std::vector<double> values;
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t x = 0; x < w; ++x)
            values.push_back(10 * r + x);
    }
    return FitsBytes(cards, BigEndian<int16_t>(values));
}

#ifdef ORVETICA_TEST_CFITSIO
TEST_F(OpenFitsFiles, PublishedFilesOpenWithTheirPixelsHeaderStatusAndLevels)
{
    struct Case
    {
        const char* file;
        int32_t imageIndex;
        int hdu;
        bool colour;
    };
    const Case cases[] = {
        {"scale.fits", 0, 1, false}, {"fixed-1890.fits", 0, 1, false},       {"arange.fits", 0, 1, true},
        {"test0.fits", 2, 3, false}, {"compressed_image.fits", 0, 2, false}, {"comp.fits", 0, 2, false},
    };
    // Files with a header of their own get neither site keys nor a name card.
    GlobalOptions.Files.AddObsKeysOnImport = true;
    GlobalOptions.Files.AddInsKeysOnImport = true;
    for (const Case& c : cases) {
        const std::string path = TestDataPath(c.file);
        SCOPED_TRACE(c.file);
        const auto image = OpenImage(path, c.imageIndex, true);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->LoadStatus, 130);
        EXPECT_EQ(image->IsColor(), c.colour);

        const TCfitsioImage peer = CfitsioRead(path, c.hdu);
        ASSERT_EQ(peer.status, 0);
        ASSERT_TRUE(image->HasSize(static_cast<int32_t>(peer.axes[0]), static_cast<int32_t>(peer.axes[1])));
        const Floats main = PlaneValues(*image->Main);
        EXPECT_TRUE(SameBits(main, peer.Plane(c.colour ? 2 : 1)));
        Floats all = main;
        if (c.colour) {
            EXPECT_TRUE(SameBits(PlaneValues(*image->Red), peer.Plane(1)));
            EXPECT_TRUE(SameBits(PlaneValues(*image->Blue), peer.Plane(3)));
            all = peer.pixels;
            all.resize(3 * main.size());
        }
        EXPECT_EQ(image->Minimum, *std::min_element(all.begin(), all.end()));
        EXPECT_EQ(image->Maximum, *std::max_element(all.begin(), all.end()));
        EXPECT_EQ(image->Header.GetInteger("NAXIS1"), peer.axes[0]);

        // No stored levels: the automatic ones of the plain reader's image.
        TAImage reference;
        FitsLoadImage(reference, path, c.imageIndex, false);
        reference.UpdateMinMax();
        reference.AutoLevels();
        EXPECT_EQ(image->BlackLevel(), reference.BlackLevel());
        EXPECT_EQ(image->WhiteLevel(), reference.WhiteLevel());

        EXPECT_FALSE(HasCommentWith(*image, c.file));
        EXPECT_FALSE(image->Header.HasKey("SITELAT"));
        EXPECT_FALSE(image->Header.HasKey("DIAMETER"));
    }
    EXPECT_TRUE(ui_.Boxes.empty());
}

TEST_F(OpenFitsFiles, AnImageOfACubeAndThenTheColourImageAgain)
{
    const std::string path = TestDataPath("arange.fits");
    const TCfitsioImage peer = CfitsioRead(path, 1);
    PendingFitsImageIndex = 3;
    const auto plane = OpenImage(path, 0, false);
    ASSERT_NE(plane, nullptr);
    EXPECT_FALSE(plane->IsColor());
    EXPECT_TRUE(SameBits(PlaneValues(*plane->Main), peer.Plane(3)));
    const auto colour = OpenImage(path, 0, false);
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(colour->IsColor());
}

TEST_F(OpenFitsFiles, AThumbnailOfAFitsFileIsDrawnFromTheLoadedImage)
{
    vcl::TBitmap thumbnail(100, 100, vcl::TPixelFormat::pf32bit);
    TAImage image;
    EXPECT_EQ(OpenImageFile(TestDataPath("scale.fits"), 0, &thumbnail, image), 130);
    // 20 x 21 pixels: the bitmap keeps its height.
    EXPECT_EQ(thumbnail.Width(), 95);
    EXPECT_EQ(thumbnail.Height(), 100);
    vcl::TBitmap again(100, 100, vcl::TPixelFormat::pf32bit);
    image.DrawThumbnail(again);
    ASSERT_EQ(again.Width(), 95);
    for (int32_t y = 0; y < 100; y += 9)
        EXPECT_TRUE(std::equal(again.Pixels32FromBottom(y), again.Pixels32FromBottom(y) + 95,
                               thumbnail.Pixels32FromBottom(y)));
}
#endif

TEST_F(OpenFitsFiles, StoredLevelsAndCurveAreKept)
{
    const std::string path = folder_.Write(
        "levels.fits",
        RowNumberedFrame(4, 3,
                         {"AVISUMIN=                    3", "AVISUMAX=                   17",
                          "AVISUTYP=                 1002", "AVISUCRV= '100900500500000000000000'"}));
    const auto image = OpenImage(path, 0, true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->BlackLevel(), 3.0f);
    EXPECT_EQ(image->WhiteLevel(), 17.0f);
    EXPECT_EQ(image->CurveKind(), 1002);
    EXPECT_EQ(CurveToText(image->Visu.Curve), "100900500500000000000000");
    EXPECT_EQ(image->Minimum, 0.0f);
    EXPECT_EQ(image->Maximum, 23.0f);
}

TEST_F(OpenFitsFiles, RowsStoredTopDownAreTurnedWithTheirSolution)
{
    const std::vector<std::string> cards = {
        "ROWORDER= 'TOP-DOWN'",           "CTYPE1  = 'RA---TAN'",           "CTYPE2  = 'DEC--TAN'",
        "CRPIX1  =                  2.0", "CRPIX2  =                  1.0", "CRVAL1  =                 10.0",
        "CRVAL2  =                 20.0", "CD1_1   =            -0.001",    "CD1_2   =                0.0",
        "CD2_1   =                  0.0", "CD2_2   =             0.001",
    };
    const std::string path = folder_.Write("topdown.fits", RowNumberedFrame(4, 3, cards));

    const auto turned = OpenImage(path, 0, false);
    GlobalOptions.Files.RowOrderFITS = false;
    const auto stored = OpenImage(path, 0, false);
    ASSERT_NE(turned, nullptr);
    ASSERT_NE(stored, nullptr);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(stored->GetPixel(x, y), 10 * y + x);
            EXPECT_EQ(turned->GetPixel(x, y), 10 * (2 - y) + x);
        }
    }
    // A pixel keeps its place on the sky.
    ASSERT_TRUE(turned->HasWcs);
    ASSERT_TRUE(stored->HasWcs);
    double ra1 = 0.0, dec1 = 0.0, ra2 = 0.0, dec2 = 0.0;
    turned->PixelToSkyDeg(1.0, 0.0, ra1, dec1);
    stored->PixelToSkyDeg(1.0, 2.0, ra2, dec2);
    EXPECT_NEAR(ra1, ra2, 1e-9);
    EXPECT_NEAR(dec1, dec2, 1e-9);
}

TEST_F(OpenFitsFiles, TheRangeTakenWhileReadingIsThatOfTheSeparatePass)
{
    // The dispatcher's range of a FITS file, taken as the planes are read,
    // against the load followed by the separate pass: a float frame holding
    // NaN (repaired to 0) and values near 2^63, a colour cube, a frame stored
    // top down (turned after the read), and a plane that takes the
    // parallel-for.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> cube;
    for (int32_t i = 0; i < 3 * 5 * 4; ++i)
        cube.push_back((i * 37 % 101) - 50 + (i < 20 ? 1000 : 0));
    std::vector<double> large(2100 * 2000);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<double>(i * 7919 % 30011) - 15000.0;
    std::vector<std::string> topDown = ImageCards(16, {4, 3});
    topDown.push_back("ROWORDER= 'TOP-DOWN'");
    const struct
    {
        std::string name;
        std::string bytes;
    } files[] = {
        {"float.fits", FitsBytes(ImageCards(-32, {3, 3}),
                                 BigEndian<float>({1.5, nan, -9.2e18, 4.0, 9.2e18, -2.25, 0.0, 3e18, nan}))},
        {"cube.fits", FitsBytes(ImageCards(16, {5, 4, 3}), BigEndian<int16_t>(cube))},
        {"topdown.fits", FitsBytes(topDown, BigEndian<int16_t>({-7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 900}))},
        {"large.fits", FitsBytes(ImageCards(16, {2100, 2000}), BigEndian<int16_t>(large))},
    };
    for (const auto& file : files) {
        const std::string path = folder_.Write(file.name, file.bytes);
        TAImage opened;
        EXPECT_EQ(OpenImageFile(path, 0, nullptr, opened), kFitsStatusLoaded) << file.name;
        TAImage separate;
        FitsLoadImage(separate, path, 0, false);
        if (separate.Header.IsTopDown()) separate.FlipVertical(true, false);
        separate.UpdateMinMax();
        EXPECT_EQ(opened.Minimum, separate.Minimum) << file.name;
        EXPECT_EQ(opened.Maximum, separate.Maximum) << file.name;
        EXPECT_TRUE(opened.SameContent(separate)) << file.name;
        EXPECT_EQ(opened.IsColor(), file.name == "cube.fits");
    }
}

TEST_F(OpenFitsFiles, FilesThatDoNotOpenSayWhy)
{
    struct Case
    {
        std::string path;
        int32_t status;
        const char* text;
    };
    const std::string frame = RowNumberedFrame(100, 10, {});
    const Case cases[] = {
        // Not FITS at all, under a FITS name and under another.
        {folder_.Write("notes.fits", std::string(4000, 'x')), 256, "Incompatible file format"},
        {folder_.Write("notes.txt", "SIMPLE  =                    T"), 256, "Incompatible file format"},
        // One column too many.
        {folder_.Write("wide.fits", FitsBytes(ImageCards(8, {30001, 1}), "")), 768,
         "Max size is : 30000 x 30000"},
        // A real frame cut in its data unit.
        {folder_.Write("cut.fits", ReadTestFile("fixed-1890.fits").substr(0, 2 * kBlock + 100)), 256,
         "Incompatible file format"},
        // NAXIS1 777777701 and NAXIS2 0: declined without allocating.
        {TestDataPath("zerowidth.fits"), 256, "Incompatible file format"},
    };
    for (const Case& c : cases) {
        ui_.Boxes.clear();
        TAImage image;
        EXPECT_EQ(OpenImageFile(c.path, 0, nullptr, image), c.status) << c.path;
        EXPECT_EQ(OpenImage(c.path, 0, true), nullptr);
        ASSERT_EQ(ui_.Boxes.size(), 1u) << c.path;
        EXPECT_EQ(ui_.Boxes[0].Caption, "Open");
        EXPECT_EQ(ui_.Boxes[0].Text, std::string(c.text) + "\r" + c.path);
    }
}

// Samples that a BSCALE and BZERO take to 2^63 or beyond, where the planes'
// range pass repairs every value to 0: the file would open with those
// samples as zeros, so it is refused, judged on the samples it holds.
// Samples within reach open with their values, undefined floating-point
// pixels (NaN) and samples that lie beyond 2^63 in the file as 0, and so do
// the published files with their scales.
TEST_F(OpenFitsFiles, ScalesThatWouldOpenSamplesAsZerosAreRefused)
{
    const auto card = [](const std::string& key, const std::string& value) {
        std::string text = key;
        text.resize(8, ' ');
        return text + "= " + std::string(20 - std::min<size_t>(20, value.size()), ' ') + value;
    };
    const auto scaled = [&](const std::string& bzero, const std::string& bscale) {
        std::vector<std::string> cards;
        if (!bzero.empty()) cards.push_back(card("BZERO", bzero));
        if (!bscale.empty()) cards.push_back(card("BSCALE", bscale));
        return cards;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        int bitpix;
        std::vector<std::string> cards;
        std::string data;
        // For a file that opens: its first pixel and the extremes.
        Floats values;
    };
    const std::string bytes16 = BigEndian<int16_t>({-32768, 0, 40, 32767});
    const std::string bytes32 = BigEndian<int32_t>({-2147483648.0, 0, 40, 2147483647.0});
    const Case cases[] = {
        // The scales: every sample at 3.5e24 and more, or at 9.3e18.
        {"BZERO 0.5, BSCALE 2.5e20", 16, scaled("0.5", "2.5E20"), bytes16, {}},
        {"BZERO 9.3e18", 16, scaled("9.3E18", "1"), bytes16, {}},
        {"a negative BSCALE", 8, scaled("", "-1E17"), BigEndian<uint8_t>({0, 1, 40, 255}), {}},
        {"BSCALE 2^32 on 32 bits", 32, scaled("", "4294967296"), bytes32, {}},
        {"BZERO 9.3e18 on 32 bits", 32, scaled("9.3E18", ""), bytes32, {}},
        // Unsigned 64-bit samples of 2^63 and more (stored as 0 and up).
        {"BZERO 2^63 on 64 bits",
         64,
         scaled("9223372036854775808", ""),
         BigEndian<int64_t>({-5, 0, 40, 7}),
         {}},
        {"BZERO 9.3e18 on floats", -32, scaled("9.3E18", ""), BigEndian<float>({1, 0, 40, 7}), {}},
        {"BSCALE 2.5e20 on doubles", -64, scaled("0.5", "2.5E20"), BigEndian<double>({1, 0, 40, 7}), {}},
        {"BSCALE beyond single precision", 16, scaled("", "1E39"), bytes16, {}},
        // What opens as before.
        {"BZERO 32768", 16, scaled("32768", "1"), bytes16, {0, 0, 65535}},
        {"a negative BSCALE within reach", 16, scaled("", "-1"), bytes16, {32768, -32767, 32768}},
        {"unsigned 32-bit samples", 32, scaled("2147483648", "1"), bytes32, {0, 0, 4294967296.0f}},
        {"BSCALE 4.29e9 on 32 bits",
         32,
         scaled("", "4.29E9"),
         BigEndian<int32_t>({1, 0, 40, -1}),
         {4.29e9f, -4.29e9f, static_cast<float>(40 * 4.29e9)}},
        {"BSCALE 1.4e14 on 16 bits",
         16,
         scaled("", "1.4E14"),
         BigEndian<int16_t>({1, 0, 40, -1}),
         {1.4e14f, -1.4e14f, static_cast<float>(40 * 1.4e14)}},
        {"64-bit samples", 64, {}, BigEndian<int64_t>({-5, 0, 1e12, 42}), {-5, -5, 1e12f}},
        // A float that is out of the planes' range as it stands is the
        // file's own: the range pass makes it 0, as NaN.
        {"a huge float sample", -32, {}, BigEndian<float>({-5, 1e30f, nan, 7}), {-5, -5, 7}},
        {"undefined float samples", -32, {}, BigEndian<float>({-5, 0.5, nan, 7}), {-5, -5, 7}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> cards = ImageCards(c.bitpix, {2, 2});
        cards.insert(cards.end(), c.cards.begin(), c.cards.end());
        const std::string path = folder_.Write("scaled.fits", FitsBytes(cards, c.data));
        TAImage image;
        const int32_t status = OpenImageFile(path, 0, nullptr, image);
        if (c.values.empty()) {
            EXPECT_EQ(status, 1280) << c.what;
            EXPECT_EQ(OpenErrorText(status), "Incompatible file format") << c.what;
            continue;
        }
        ASSERT_EQ(status, 130) << c.what;
        EXPECT_EQ(image.Main->GetPixel(0, 0), c.values[0]) << c.what;
        EXPECT_EQ(image.Minimum, c.values[1]) << c.what;
        EXPECT_EQ(image.Maximum, c.values[2]) << c.what;
    }
    for (const char* published : {"scale.fits", "fixed-1890.fits", "a8280271.fits", "blank.fits"}) {
        TAImage image;
        EXPECT_EQ(OpenImageFile(TestDataPath(published), 0, nullptr, image), 130) << published;
        // None of them holds zeros alone.
        EXPECT_GT(image.Maximum, 0.0f) << published;
    }
}

} // namespace
} // namespace ov
