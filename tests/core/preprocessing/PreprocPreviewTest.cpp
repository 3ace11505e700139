/*
 * Checks the preview image of the preprocessing window and the arithmetic that places the panels
 * of its Files page. The preview tests hand PreviewFile small opener lambdas in place of a file
 * reader, then look at its result, the image, LastPath and HeaderLines. Two tests read real files
 * from the test data folder instead. The layout tests build an input with FilesPage and compare
 * the rectangles and shown flags that PreprocLayout returns. Each test builds its own objects, so
 * none depends on another having run first.
 */
#include "preprocessing/PreprocPreview.h"

#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/OpenImageFile.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#ifdef ORVETICA_TEST_CFITSIO
#include <fitsio.h>
#endif

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ov {
namespace PreprocPreviewTest {

// The build has to define ORVETICA_TEST_DATA as a string. Wrapping it in std::string is what lets
// + join the pieces, since two literals cannot be added.
std::string DataFile(const std::string& relative)
{
    return std::string(ORVETICA_TEST_DATA) + "/" + relative;
}

// A frame of W x H with a ramp, as a file would give it.
std::string RampOpener(TAImage& image, int32_t w, int32_t h)
{
    image.Resize(w, h, false);
    // Each pixel holds its running index, so 40 x 30 runs from 0 to 39 + 29 * 40 = 1199. A float
    // holds these whole numbers exactly, even for the 1001 x 1000 frame used further down.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            image.Main->SetPixel(x, y, static_cast<float>(x + y * w));
    // Has to follow the pixel loop, because the minimum and maximum are taken from the pixels just
    // written.
    image.UpdateMinMax();
    // Levels 100 and 900 differ from the blank image's 0 and 3, so a test can tell a loaded frame
    // from a blank one by its white level alone.
    image.SetLevels(100.0f, 900.0f, 0);
    // The 16 comes back as the third figure of the size line, "40 x 30 x 16". The empty string
    // returned below is how an opener reports success; a message makes PreviewFile answer Failed.
    image.Header.SetImageFormat(w, h, 16, false);
    return {};
}

TEST(PreprocPreviewTest, SizeRulesAtTheirEdges)
{
    struct TCase
    {
        int32_t W, H;
        bool Colour;
        bool Reset;
    };
    // An image is kept from 400 to 1,000,000 samples, both ends included, and reset outside that
    // range. Colour counts three samples a pixel: 577 x 577 gives 998,787 and stays, 578 x 577
    // gives 1,000,518 and is reset, while 12 x 12 reaches 432 and stays although 16 x 16 in grey
    // has only 256.
    const TCase cases[] = {
        {19, 21, false, true},     {20, 20, false, false},   {1000, 1000, false, false},
        {1000001, 1, false, true}, {577, 577, true, false},  {578, 577, true, true},
        {16, 16, false, true},     {600, 600, false, false}, {12, 12, true, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PreviewNeedsReset(PreviewSamples(c.W, c.H, c.Colour)), c.Reset) << c.W << " x " << c.H;
    // 9000 x 6000 in colour is 162,000,000 samples: let go when the window closes.
    EXPECT_EQ(PreviewSamples(9000, 6000, true), 162'000'000);
    EXPECT_TRUE(PreviewNeedsRelease(PreviewSamples(9000, 6000, true)));
    // The limit itself already counts as large: 50,000,000 is released and one sample fewer is
    // not. The 6000 x 4000 grey frame below has 24,000,000 and stays.
    EXPECT_TRUE(PreviewNeedsRelease(50'000'000));
    EXPECT_FALSE(PreviewNeedsRelease(49'999'999));
    EXPECT_FALSE(PreviewNeedsRelease(PreviewSamples(6000, 4000, false)));
}

TEST(PreprocPreviewTest, FirstUseMakesTheBlankImage)
{
    TPreprocPreview preview(true);
    // Nothing is allocated by the constructor; Image() stays null until EnsureImage or a preview
    // makes one.
    EXPECT_EQ(preview.Image(), nullptr);
    TAImage& image = preview.EnsureImage();
    EXPECT_TRUE(image.HasSize(600, 600));
    EXPECT_EQ(image.BlackLevel(), 0.0f);
    EXPECT_EQ(image.WhiteLevel(), 3.0f);
    EXPECT_EQ(image.Main->GetPixel(300, 300), 0.0f);
    // A second call hands back the same object instead of making another, so the reference taken
    // above still refers to the preview's image.
    EXPECT_EQ(&preview.EnsureImage(), &image);
}

TEST(PreprocPreviewTest, OneOpenPerPathAndNothingForSeparators)
{
    TPreprocPreview preview(true);
    preview.PreviewMode = true;
    int32_t opens = 0;
    // Counting the calls shows whether PreviewFile really went to the file, which its result alone
    // would not prove.
    const auto open = [&](const std::string&, TAImage& image) {
        ++opens;
        return RampOpener(image, 40, 30);
    };
    EXPECT_EQ(preview.PreviewFile("/d/a.fits", open, nullptr), TPreprocPreview::TResult::Loaded);
    // The path equals LastPath, so the image on show is kept and the opener is not called again.
    EXPECT_EQ(preview.PreviewFile("/d/a.fits", open, nullptr), TPreprocPreview::TResult::Unchanged);
    EXPECT_EQ(opens, 1);
    // A separator entry of the file list is no path. It must leave LastPath alone, or the next
    // click on a.fits would open the file a second time.
    EXPECT_EQ(preview.PreviewFile("_._o_._2", open, nullptr), TPreprocPreview::TResult::Unchanged);
    EXPECT_EQ(preview.LastPath, "/d/a.fits");
    EXPECT_EQ(preview.PreviewFile("", open, nullptr), TPreprocPreview::TResult::Beep);
    EXPECT_EQ(preview.PreviewFile("/d/b.fits", open, nullptr), TPreprocPreview::TResult::Loaded);
    EXPECT_EQ(opens, 2);
    // Outside preview the path is only remembered.
    preview.PreviewMode = false;
    EXPECT_EQ(preview.PreviewFile("/d/c.fits", open, nullptr), TPreprocPreview::TResult::Remembered);
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(preview.LastPath, "/d/c.fits");
}

TEST(PreprocPreviewTest, LoadedFileFillsTheHeaderLines)
{
    TPreprocPreview preview(true);
    preview.PreviewMode = true;
    const auto open = [](const std::string&, TAImage& image) { return RampOpener(image, 40, 30); };
    ASSERT_EQ(preview.PreviewFile("/d/a.fits", open, nullptr), TPreprocPreview::TResult::Loaded);
    const TAImage& image = *preview.Image();
    ASSERT_GE(preview.HeaderLines.size(), 2u);
    // The ramp's header gives no date or exposure, so the size line comes first and the header
    // cards start at index 1. That makes the list one line longer than the header.
    EXPECT_EQ(preview.HeaderLines[0], "  40 x 30 x 16   " + image.MinMaxText());
    EXPECT_EQ(preview.HeaderLines.size(), static_cast<size_t>(image.Header.Count()) + 1);
    EXPECT_EQ(preview.HeaderLines[1], image.Header[0]);
}

TEST(PreprocPreviewTest, UnreadableFileShowsTheBlankImageAndNoHeader)
{
    TPreprocPreview preview(true);
    preview.PreviewMode = true;
    const auto good = [](const std::string&, TAImage& image) { return RampOpener(image, 40, 30); };
    // A good load comes first, so that the failure has a 40 x 30 image and header lines to clear
    // away. Starting from an empty preview would prove nothing about HeaderLines.
    ASSERT_EQ(preview.PreviewFile("/d/a.fits", good, nullptr), TPreprocPreview::TResult::Loaded);
    const auto bad = [](const std::string&, TAImage&) { return std::string("Cannot read file"); };
    EXPECT_EQ(preview.PreviewFile("/d/broken.fits", bad, nullptr), TPreprocPreview::TResult::Failed);
    EXPECT_TRUE(preview.Image()->HasSize(600, 600));
    EXPECT_EQ(preview.Image()->WhiteLevel(), 3.0f);
    EXPECT_TRUE(preview.HeaderLines.empty());
    // A real file that is no image at all.
    EXPECT_EQ(preview.PreviewFile(DataFile("SOURCES.md"), OpenImageInto, nullptr),
              TPreprocPreview::TResult::Failed);
    EXPECT_TRUE(preview.Image()->HasSize(600, 600));
}

TEST(PreprocPreviewTest, OpenImageEntryCopiesThatImage)
{
    TAstroDocument document;
    document.Image = std::make_unique<TAImage>();
    RampOpener(*document.Image, 40, 30);
    TPreprocPreview preview(true);
    preview.PreviewMode = true;
    std::string asked;
    // Stands in for the search among open documents and notes the name it was asked for. The
    // brackets and the blanks inside them must be gone by then, while "#3 " remains part of the
    // name.
    const auto find = [&](const std::string& name) {
        asked = name;
        return name == "#3 m31_004.fits" ? &document : nullptr;
    };
    // This opener fails on every call, so a Loaded result can only come from the document that
    // find returned.
    const auto open = [](const std::string&, TAImage&) { return std::string("not a file"); };
    EXPECT_EQ(preview.PreviewFile("[ #3 m31_004.fits ]", open, find), TPreprocPreview::TResult::Loaded);
    EXPECT_EQ(asked, "#3 m31_004.fits");
    EXPECT_TRUE(preview.Image()->HasSize(40, 30));
    // The preview must own a separate image: stepping its levels or releasing it must not touch
    // the open document.
    EXPECT_NE(preview.Image(), document.Image.get());
    // An entry of an image closed since shows the blank image.
    EXPECT_EQ(preview.PreviewFile("[ #5 m31_005.fits ]", open, find), TPreprocPreview::TResult::Failed);
    EXPECT_TRUE(preview.Image()->HasSize(600, 600));
}

TEST(PreprocPreviewTest, WheelStepsCarryOverToTheNextFile)
{
    TPreprocPreview preview(true);
    preview.PreviewMode = true;
    const auto open = [](const std::string&, TAImage& image) { return RampOpener(image, 40, 30); };
    // Set before the load, as if the wheel had been turned on an earlier file; PreviewFile has to
    // apply it to the new image.
    preview.StretchStep = 2;
    ASSERT_EQ(preview.PreviewFile("/d/b.fits", open, nullptr), TPreprocPreview::TResult::Loaded);
    TAImage expected;
    RampOpener(expected, 40, 30);
    // The same two steps applied to an identical ramp give the expected levels, so the test does
    // not repeat the formula of StepLevels. The check that white moved away from 900 keeps it from
    // passing when stepping does nothing.
    expected.StepLevels(2, false, false);
    EXPECT_NE(expected.WhiteLevel(), 900.0f);
    EXPECT_EQ(preview.Image()->WhiteLevel(), expected.WhiteLevel());
    EXPECT_EQ(preview.Image()->BlackLevel(), expected.BlackLevel());
}

TEST(PreprocPreviewTest, LargePreviewIsReleased)
{
    TPreprocPreview preview(true);
    preview.PreviewMode = true;
    // 1001 x 1000 is 1,001,000 samples, the figure on which the two limits below are built: one
    // above it keeps the image, the exact count releases it.
    const auto open = [](const std::string&, TAImage& image) { return RampOpener(image, 1001, 1000); };
    ASSERT_EQ(preview.PreviewFile("/d/a.fits", open, nullptr), TPreprocPreview::TResult::Loaded);
    // Below the limit nothing happens; at it the image goes (the limit is
    // lowered here so that no test allocates 50,000,000 samples).
    EXPECT_FALSE(preview.ReleaseLarge(1'001'001));
    EXPECT_TRUE(preview.Image()->HasSize(1001, 1000));
    EXPECT_TRUE(preview.ReleaseLarge(1'001'000));
    EXPECT_TRUE(preview.Image()->HasSize(600, 600));
    // Releasing also has to forget the path. With "/d/a.fits" still in LastPath the next preview
    // would answer Unchanged and leave the blank image on show.
    EXPECT_EQ(preview.LastPath, "");
    // The same file previews again.
    EXPECT_EQ(preview.PreviewFile("/d/a.fits", open, nullptr), TPreprocPreview::TResult::Loaded);
}

TEST(PreprocPreviewTest, RenderResizesTheSurfaceOnlyWhenTheSizeChanges)
{
    TPreprocPreview preview(true);
    preview.EnsureImage();
    // Starts at 1 x 1 so that the first Render must resize, and returns true for it. The second
    // finds 600 x 600 already there and returns false.
    vcl::TBitmap surface(1, 1, vcl::TPixelFormat::pf32bit);
    EXPECT_TRUE(preview.Render(surface));
    EXPECT_EQ(surface.Width(), 600);
    EXPECT_FALSE(preview.Render(surface));
}

TEST(PreprocPreviewTest, HeaderLinesOfAPublishedFileHoldCfitsiosCards)
{
    TAImage image;
    ASSERT_EQ(OpenImageInto(DataFile("fits/test0.fits"), image), "");
    const std::vector<std::string> lines = PreviewHeaderLines(image);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "  19/05/94 15:41:16  0.23s  ");
    EXPECT_TRUE(lines[1].starts_with("  40 x 40 x 16   ")) << lines[1];
#ifdef ORVETICA_TEST_CFITSIO
    // The first image is the first extension: every card CFITSIO reads there,
    // but the extension's own structure cards, is a line of the list, in
    // CFITSIO's order.
    fitsfile* file = nullptr;
    // CFITSIO calls do nothing once status holds an error, so one variable carries the first
    // failure through the calls below and also ends the loop.
    int status = 0;
    ASSERT_EQ(fits_open_file(&file, DataFile("fits/test0.fits").c_str(), READONLY, &status), 0);
    // CFITSIO counts header units from 1 with the primary one first, so 2 is the first extension.
    fits_movabs_hdu(file, 2, nullptr, &status);
    int cards = 0;
    fits_get_hdrspace(file, &cards, nullptr, &status);
    // The search starts behind the date and size lines and moves past each match, which is what
    // proves the order: a card standing earlier than its predecessor would not be found.
    size_t at = 2;
    int32_t matched = 0;
    for (int k = 1; k <= cards && status == 0; ++k) {
        char record[FLEN_CARD] = {};
        fits_read_record(file, k, record, &status);
        std::string card(record);
        // Trailing blanks are dropped because the lines of the list carry none; the comparison is
        // for exact equality.
        while (!card.empty() && card.back() == ' ')
            card.pop_back();
        if (card.starts_with("XTENSION") || card.starts_with("PCOUNT") || card.starts_with("GCOUNT"))
            continue;
        const auto found = std::find(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end(), card);
        ASSERT_NE(found, lines.end()) << card;
        at = static_cast<size_t>(found - lines.begin()) + 1;
        ++matched;
    }
    fits_close_file(file, &status);
    // Without a minimum the test would pass on an empty loop, for instance when CFITSIO could not
    // move to the extension and cards stayed 0.
    EXPECT_GE(matched, 50);
#endif
}

TEST(PreprocPreviewTest, PageOffsetCentresTheGroups)
{
    // With these numbers the offsets are 1490 / 2 = 745 and 511 / 2 = 255, the odd pixel being
    // lost in the whole-number division.
    const TPoint p = PreviewPageOffset(1900, 1000, 400, 200, 100, 44);
    EXPECT_EQ(p.x, (1900 - 400 - 10) / 2);
    EXPECT_EQ(p.y, (1000 - 200 - 200 - 44 - 45) / 2);
}

// The Files page as the window makes it.
TPreprocLayoutInput FilesPage(bool preview, int32_t arrangement, int32_t threeMode, int32_t layoutNormal)
{
    TPreprocLayoutInput in;
    in.Preview = preview;
    in.Arrangement = arrangement;
    in.ThreeMode = threeMode;
    in.LayoutModeNormal = layoutNormal;
    // The rectangles are left, top, right, bottom. Both lists are 254 wide, matching FolderWidth0
    // and FileWidth0, and end at 262; the panels begin 4 pixels to the right of that, at 266.
    in.FolderList = {8, 36, 262, 226};
    in.FileList = {8, 258, 262, 564};
    in.FolderWidth0 = 254;
    in.FileWidth0 = 254;
    in.ImagesWidth0 = 330;
    in.PanelWidth0 = 180;
    in.ImagesHeight = 332;
    in.FlatHeight = 222;
    in.Panel1Left = 600;
    in.Panel1Top = 232;
    in.Panel2Right = 970;
    in.PageTop = 4;
    in.PageHeight = preview ? 1000 : 566;
    return in;
}

bool SameRect(const TRect& a, const TRect& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

TEST(PreprocPreviewTest, LayoutTables)
{
    struct TCase
    {
        const char* Name;
        TPreprocLayoutInput In;
        int32_t ListWidth;
        // Images, dark, flat, flat-dark, bias.
        TRect Panels[5];
        bool BiasShown;
    };
    // In the first case the images panel runs from 266 to 266 + 330 = 596, the bias panel adds 180
    // to 776, and the upper panels end at 4 + 222 = 226. A hidden bias panel still gets a
    // rectangle, so that is compared as well. The widened images panel ends at 973, 3 pixels
    // beyond Panel2Right.
    const TCase cases[] = {
        {"normal",
         FilesPage(false, 0, 0, 0),
         254,
         {{266, 232, 596, 564},
          {266, 4, 446, 226},
          {446, 4, 626, 226},
          {626, 4, 806, 226},
          {596, 232, 776, 564}},
         true},
        {"normal, header box",
         FilesPage(false, 0, 1, 0),
         254,
         {{266, 232, 596, 564},
          {266, 4, 446, 226},
          {446, 4, 626, 226},
          {626, 4, 806, 226},
          {596, 232, 776, 564}},
         false},
        {"normal, no box: the images panel widens",
         FilesPage(false, 0, 2, 0),
         254,
         {{266, 232, 973, 564},
          {266, 4, 446, 226},
          {446, 4, 626, 226},
          {626, 4, 806, 226},
          {596, 232, 776, 564}},
         false},
        // k = 25, factor 1: 330 - 25 and 25 + 180.
        {"dark frame",
         FilesPage(false, 1, 0, 1),
         254,
         {{266, 232, 571, 564},
          {571, 232, 776, 564},
          {266, 4, 571, 226},
          {571, 4, 776, 226},
          {571, 232, 776, 564}},
         false},
        // k = 35, factor 0.79: round(233.05) and round(169.85).
        {"dark frame in preview",
         FilesPage(true, 1, 0, 0),
         254,
         {{266, 232, 499, 564},
          {499, 232, 669, 564},
          {266, 4, 499, 226},
          {499, 4, 669, 226},
          {499, 232, 669, 564}},
         false},
        // Each panel reaches 5 pixels beyond Panel2, or beyond Panel1 in preview.
        {"stacked",
         FilesPage(false, 2, 0, 2),
         254,
         {{266, 232, 975, 564},
          {266, 4, 975, 226},
          {266, 4, 975, 226},
          {266, 4, 975, 226},
          {266, 4, 975, 226}},
         true},
        {"stacked in preview",
         FilesPage(true, 2, 0, 0),
         254,
         {{266, 232, 605, 564},
          {266, 4, 605, 226},
          {266, 4, 605, 226},
          {266, 4, 605, 226},
          {266, 4, 605, 226}},
         true},
    };
    for (const TCase& c : cases) {
        const TPreprocLayout out = PreprocLayout(c.In);
        EXPECT_EQ(out.FolderWidth, c.ListWidth) << c.Name;
        EXPECT_EQ(out.FileWidth, c.ListWidth) << c.Name;
        for (int32_t k = 0; k < 5; ++k) {
            const TRect& r = out.Panels[k];
            EXPECT_TRUE(SameRect(r, c.Panels[k])) << c.Name << ", panel " << k << ": " << r.Left << " "
                                                  << r.Top << " " << r.Right << " " << r.Bottom;
        }
        EXPECT_EQ(out.BiasShown, c.BiasShown) << c.Name;
    }
    // The lists' widths: in the dark-frame arrangement the folder list's
    // initial width in preview, the file list's outside.
    TPreprocLayoutInput in = FilesPage(true, 1, 0, 0);
    // Makes the two initial widths differ, 200 against 254, so that the result tells which of them
    // was used.
    in.FolderWidth0 = 200;
    EXPECT_EQ(PreprocLayout(in).FileWidth, 200);
    in.Preview = false;
    EXPECT_EQ(PreprocLayout(in).FolderWidth, 254);
    in.Arrangement = 2;
    EXPECT_EQ(PreprocLayout(in).FolderWidth, 254);
}

TEST(PreprocPreviewTest, HeaderListPlaces)
{
    // Outside preview: beside Panel1 to Panel2, level with the images panel,
    // shown only for the header box of the normal arrangement.
    TPreprocLayout out = PreprocLayout(FilesPage(false, 0, 1, 0));
    EXPECT_TRUE(SameRect(out.Header, {606, 232, 970, 564}));
    EXPECT_TRUE(out.HeaderShown);
    EXPECT_TRUE(out.HeaderLabelShown);
    EXPECT_FALSE(PreprocLayout(FilesPage(false, 0, 0, 0)).HeaderShown);
    EXPECT_FALSE(PreprocLayout(FilesPage(false, 1, 1, 1)).HeaderShown);
    // In preview: under the images panel to Panel1, down to the page bottom
    // with 2 pixels to spare, always shown, without its label.
    out = PreprocLayout(FilesPage(true, 1, 0, 0));
    // Left is 266 + 2, top 564 + 3, right is Panel1Left, and bottom is 4 + 1000 - 2 = 1002.
    EXPECT_TRUE(SameRect(out.Header, {268, 567, 600, 1002}));
    EXPECT_TRUE(out.HeaderShown);
    EXPECT_FALSE(out.HeaderLabelShown);
    // With 100 pixels or fewer left the margin is 1.
    TPreprocLayoutInput in = FilesPage(true, 0, 0, 0);
    // The page now ends at 4 + 660 = 664, only 100 below the images panel's bottom of 564, so the
    // header list ends at 664 - 1 = 663.
    in.PageHeight = 660;
    EXPECT_EQ(PreprocLayout(in).Header.Bottom, 663);
}

TEST(PreprocPreviewTest, PanelsShownForEachKind)
{
    using TShown = std::array<bool, 5>;
    // With kind 0 the last panel is the only one that goes, and any one of the other three
    // arguments is enough to hide it.
    EXPECT_EQ(PanelsShownForMode(0, false, 0, 0), (TShown{true, true, true, true, true}));
    EXPECT_EQ(PanelsShownForMode(0, false, 1, 0), (TShown{true, true, true, true, false}));
    EXPECT_EQ(PanelsShownForMode(0, false, 0, 1), (TShown{true, true, true, true, false}));
    EXPECT_EQ(PanelsShownForMode(0, true, 0, 0), (TShown{true, true, true, true, false}));
    // Other kinds show the first panel and their own, here index 2 and then index 4. In kind 4 the
    // last panel stays even in preview, unlike in kind 0.
    EXPECT_EQ(PanelsShownForMode(2, true, 0, 0), (TShown{true, false, true, false, false}));
    EXPECT_EQ(PanelsShownForMode(4, true, 1, 0), (TShown{true, false, false, false, true}));
}

} // namespace PreprocPreviewTest
} // namespace ov
