/*
 * Runs short Basic scripts against the image, image list and batch functions and checks what they
 * print, the error they end with and the state they leave behind. Run executes a script and gives
 * back its printed text, and Error gives the message of that run, empty when it ended normally.
 * Images stay open from one Run to the next within a test, so a test can look at the active
 * document between scripts; tables of cases call TearDown and SetUp by hand to start without
 * images. Saved files are read back through ReadTestFits, independently of the script functions.
 * The headless test at the end goes through the command line instead of the fixture.
 */
#include "ImageScriptHarness.h"
#include "app/commands/TOVMasterImage.h"
#include "base/Sentinels.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "dialogs/TIPFilter.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/FitsFiles.h"
#include "script/HeadlessRun.h"
#include "script/TFImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ov::test {
namespace image_document_functions_test {

// A smooth field with a few bright spots, the same on every call.
float FieldPixel(int32_t x, int32_t y)
{
    // The slope differs in x and y, so swapped axes or a shifted crop change the values. The two
    // spots stand far above it: (20, 30) gives 1000 + 60 + 60 + 20000 = 21120, while the highest
    // plain pixel of a 64 x 64 field is 1315.
    float v = 1000.0f + 3.0f * static_cast<float>(x) + 2.0f * static_cast<float>(y);
    if ((x == 20 && y == 30) || (x == 45 && y == 12)) v += 20000.0f;
    return v;
}

std::string FileBytes(const std::string& path)
{
    // Binary mode keeps line ends untranslated, so the comparison is byte for byte. A file that
    // cannot be opened gives an empty string rather than an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

using ImageDocumentFunctions = ImageScriptTest;

// Wrong forms, missing images and the errors the functions raise
// themselves, each in a fresh run.
TEST_F(ImageDocumentFunctions, FormsAndErrors)
{
    const struct
    {
        const char* Source;
        const char* Output;
        const char* Error;
    } cases[] = {
        {"print image.present()", "False", ""},
        {"print image.close(); image.closelast(); image.closeprevious(); imagelist.count()",
         "False False False 0", ""},
        {"print image.width()", "", "No images found - Line 1"},
        {"print image.getpixel(1, 1)", "", "No images found - Line 1"},
        {"x = image.create(8, 8, 0)\nprint image.width(\"a\")", "", "Wrong function parameters - Line 2"},
        {"x = image.create(8, 8, 0)\nx = image.clampmin(1, 2, 3)", "", "Wrong function parameters - Line 2"},
        {"x = image.create(8, 8, 0)\nimage.macro(9)", "", "Wrong function parameters - Line 2"},
        {"x = image.create(8, 8, 0)\nprint image.focus(5)", "",
         "Image.Focus: Parameter must be 1..4 - Line 2"},
        {"x = image.create(8, 8, 0)\nx = image.align()", "", "Cannot find the other image:  - Line 2"},
        {"x = image.create(8, 8, 0)\nx = image.add(\"nothing.fit\")", "",
         "Cannot find the other image: nothing.fit - Line 2"},
        {"x = image.create(8, 8, 0)\nx = image.dilation(3)", "",
         "This filter require the Undo buffer, use: Image.PrepareUndo()"
         " - Line 2"},
        {"x = image.create(8, 8, 0)\nimage.prepareundo()\nprint image.dilation(3)", "True", ""},
        {"x = image.create(0, 8, 0)", "", "Not available in headless mode: image.create - Line 1"},
        {"x = image.create(8, 8, 0)\nprint image.mask.open(\"\")", "",
         "Not available in headless mode: image.mask.open - Line 2"},
        {"x = image.create(8, 8, 0)\nx = image.save(\"/no/such/folder/a.fit\")", "",
         "Cannot save image. Check path and filename - Line 2"},
    };
    for (const auto& c : cases) {
        // Closes what the previous case left open; without this the rows expecting "No images
        // found" would meet an older image. The pair keeps the fixture balanced: gtest has already
        // called SetUp before the body and calls TearDown after it.
        TearDown();
        SetUp();
        EXPECT_EQ(Run(c.Source), c.Output) << c.Source;
        EXPECT_EQ(Error(), c.Error) << c.Source;
    }
}

// A name with a folder finds an open image of that file name wherever it
// lies; the image list compares the whole text.
TEST_F(ImageDocumentFunctions, NamesOfOtherImages)
{
    const std::string a = folder / "a.fit";
    const std::string b = folder / "b.fit";
    // Different flat levels show which image was used: a.fit is opened last and is active, so
    // adding b.fit must give 10 + 5 = 15.
    WriteTestFits(a, 16, 16, [](int32_t, int32_t) { return 10.0f; });
    WriteTestFits(b, 16, 16, [](int32_t, int32_t) { return 5.0f; });
    const std::string source =
        "x = image.open(\"" + b + "\")\nx = image.open(\"" + a +
        "\")\nprint image.add(\"dir/b.fit\"); image.getpixel(3, 3)\n"
        "print imagelist.selectbyname(\"dir/b.fit\"); imagelist.selectbyname(\"B.FIT\")\n"
        "print image.filename()\nimage.assignname(\"second\")\n"
        "x = imagelist.selectbyindex(2)\nprint imagelist.selectbyname(\"Second\"); "
        "image.filename()";
    // The False comes from the folder in "dir/b.fit", the True after it from ignoring letter case.
    // An assigned name is a second handle for the list: selecting "Second" finds the image, yet
    // its file name is still b.fit.
    EXPECT_EQ(Run(source), "True 15\nFalse True\nb.fit\nTrue b.fit");
    EXPECT_EQ(Error(), "");
}

TEST_F(ImageDocumentFunctions, ArithmeticKeepsItsHistory)
{
    // Dividing by 0 must not stop the script, and the clamp then brings the pixel to 10 whatever
    // the division left below it.
    EXPECT_EQ(Run("x = image.create(4, 4, 0)\nx = image.addconstant(7)\nx = image.divconstant(0)\n"
                  "x = image.clampmin(10)\nprint image.getpixel(1, 1)\nx = image.addpedestal(111116)"),
              "10");
    EXPECT_EQ(Error(), "");
    const TAstroDocument* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    const THistoryList& history = document->Image->History;
    // One entry for each of the four operations and none for the create. The index starts at 0, so
    // 1 is the division and 2 the clamp.
    ASSERT_EQ(history.Count(), 4);
    const THistoryItem& divide = *history.GetItem(1);
    EXPECT_EQ(divide.FilterKind, 3);
    EXPECT_EQ(divide.Params[0], 0.0);
    // The division fills one parameter and leaves the second at the unset marker, whereas the
    // clamp below stores its level in both.
    EXPECT_EQ(divide.Params[1], kUnsetParam);
    const THistoryItem& clamp = *history.GetItem(2);
    EXPECT_EQ(clamp.FilterKind, 49);
    EXPECT_EQ(clamp.Params[0], 10.0);
    EXPECT_EQ(clamp.Params[1], 10.0);
}

// A script's operation leaves the document as the menu's does: an edge
// operator's result starts at black 0, a rotation marks the mask for
// redrawing, and each lands in the history.
TEST_F(ImageDocumentFunctions, OperationsLeaveTheDocumentAsTheMenuDoes)
{
    EXPECT_EQ(Run("x = image.create(16, 16, 0)"), "");
    TAstroDocument* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    // This reference is used across the later runs, so the operations have to change this image
    // object in place rather than put another in the document.
    TAImage& image = *document->Image;
    // A level other than 0 is needed here, or the reset by the edge operator could not be seen.
    image.SetBlackLevel(500.0f);
    EXPECT_EQ(Run("x = image.sobel()"), "");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(image.BlackLevel(), 0.0f);

    // The mask gets the size of the image and its own storage before the rotation, and Modified is
    // cleared so that a true value afterwards can come from the rotation alone.
    image.Mask.SetSize(16, 16);
    image.Mask.Allocate();
    image.Mask.Modified = false;
    // The edge operator left 0, so the level is raised again to show that a rotation, unlike it,
    // keeps the black level.
    image.SetBlackLevel(500.0f);
    EXPECT_EQ(Run("x = image.rotatearoundpoint(8, 8, 30)"), "");
    EXPECT_EQ(Error(), "");
    EXPECT_TRUE(image.Mask.Modified);
    EXPECT_EQ(image.BlackLevel(), 500.0f);
    const THistoryList& history = image.History;
    ASSERT_EQ(history.Count(), 2);
    EXPECT_EQ(history.GetItem(0)->FilterKind, 34);
    EXPECT_EQ(history.GetItem(1)->FilterKind, 56);
}

TEST_F(ImageDocumentFunctions, BinningFactors)
{
    // Widths are cut down to whole pixels: 64 / 1.5 = 42.67 gives 42 and 64 / 3 = 21.33 gives 21.
    // Out of range factors raise no error: -1 gives the same width as 1.5, and 20 gives 8, the
    // width of a factor of 8.
    const struct
    {
        const char* Call;
        int32_t Width;
    } cases[] = {{"image.binning(1)", 64},   {"image.binning(1.5)", 42}, {"image.binning(-1)", 42},
                 {"image.binning2x2()", 32}, {"image.binning(20)", 8},   {"image.binning(3)", 21}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        EXPECT_EQ(Run(std::string("x = image.create(64, 64, 0)\nx = image.addconstant(10)\nx = ") + c.Call +
                      "\nprint image.width(); image.height()"),
                  std::to_string(c.Width) + " " + std::to_string(c.Width))
            << c.Call;
        EXPECT_EQ(Error(), "") << c.Call;
    }
    // Starts again because the last case left its image binned. Four pixels of 10 add up to 40; an
    // average would still read 10.
    TearDown();
    SetUp();
    // Summed: every binned pixel holds the factor squared times the level.
    EXPECT_EQ(Run("x = image.create(64, 64, 0)\nx = image.addconstant(10)\nx = image.binning2x2()\n"
                  "print image.getpixel(5, 5)"),
              "40");
}

TEST_F(ImageDocumentFunctions, HeaderCards)
{
    // Text and numbers both come back from the header, and a missing key reads 0 through getkey
    // but as an empty string through getkey$. The bars and brackets make the ends of the values
    // visible, since Print puts spaces between items and "M 42" has one of its own.
    EXPECT_EQ(
        Run("x = image.create(4, 4, 0)\nimage.setkey(\"OBJECT\", \"M 42\")\nimage.setkey(\"EXPTIME\", 30)\n"
            "print image.getkey(\"OBJECT\"); \"|\"; image.getkey(\"EXPTIME\"); \"|\"; "
            "image.getkey(\"NOSUCH\")\nimage.deletekey(\"OBJECT\")\nprint \"[\" + "
            "image.getkey$(\"OBJECT\") + \"]\""),
        "M 42 | 30 | 0\n[]");
    EXPECT_EQ(Error(), "");
}

TEST_F(ImageDocumentFunctions, SelectPreviousAlternatesTheNewestTwo)
{
    // With a, b and c created in that order, c is active; the first call goes to b and the second
    // returns to c instead of going on to a. Indexes start at 1 in order of creation, and index 4
    // of three images gives an empty name, not an error.
    EXPECT_EQ(Run("x = image.create(4, 4, 0)\nimage.rename(\"a.fit\")\nx = image.create(4, 4, 0)\n"
                  "image.rename(\"b.fit\")\nx = image.create(4, 4, 0)\nimage.rename(\"c.fit\")\n"
                  "x = imagelist.selectprevious()\nprint image.filename()\nx = imagelist.selectprevious()\n"
                  "print image.filename()\nx = imagelist.selectbyindex(1)\nprint image.filename(); "
                  "imagelist.getnamebyindex(3); \"[\" + imagelist.getnamebyindex(4) + \"]\""),
              "b.fit\nc.fit\na.fit c.fit []");
    EXPECT_EQ(Error(), "");
}

TEST_F(ImageDocumentFunctions, GetNameByUserWithTwoImagesAsksNothing)
{
    // With b.fit active there is one other image to choose, so its name is returned without a
    // dialog and b.fit stays active.
    EXPECT_EQ(Run("x = image.create(4, 4, 0)\nimage.rename(\"a.fit\")\nx = image.create(4, 4, 0)\n"
                  "image.rename(\"b.fit\")\nprint imagelist.getnamebyuser(); image.filename()"),
              "a.fit b.fit");
}

TEST_F(ImageDocumentFunctions, BatchCounters)
{
    // Outside a batch both counters are 0, which reads as not first but last. A script that
    // finishes its work on the last pass therefore also does so when run alone.
    EXPECT_EQ(Run("print applyscript.count(); applyscript.index(); applyscript.first(); applyscript.last()"),
              "0 0 False True");
    ApplyScriptCount = 1;
    ApplyScriptIndex = 1;
    EXPECT_EQ(Run("print applyscript.first(); applyscript.last()"), "True True");
    ApplyScriptCount = 3;
    ApplyScriptIndex = 2;
    EXPECT_EQ(Run("print applyscript.first(); applyscript.last()"), "False False");
    // Clears the 3 and 2 set above, which would otherwise make later code believe it is in the
    // middle of a batch.
    ResetApplyState();
}

#ifdef ORVETICA_TEST_CFITSIO

// One plane of a cube opens on request; the next open reads normally.
TEST_F(ImageDocumentFunctions, OpenPlaneOfACube)
{
    const std::string cube = ScriptDataFile("fits/arange.fits");
    // Read separately from the script's own open, this plane supplies the expected size and
    // pixels.
    const TFitsRead plane2 = ReadTestFits(cube, 2);
    ASSERT_GE(plane2.Planes, 2);
    // Pixels lie row by row, so (3, 4) is at 4 * Width + 3. The casts to int matter because
    // std::to_string writes a floating value with six decimals, which the script does not print.
    EXPECT_EQ(Run("print image.open(\"" + cube + "\", 0, 2); image.width(); image.height(); " +
                  "image.getpixel(3, 4); image.getpixelr(0, 0)"),
              "True " + std::to_string(plane2.Width) + " " + std::to_string(plane2.Height) + " " +
                  std::to_string(static_cast<int>(plane2.Pixels[static_cast<size_t>(4 * plane2.Width + 3)])) +
                  " " + std::to_string(static_cast<int>(plane2.Pixels[0])));
    // The requested plane is handed over through this shared value; if it stayed at 2, the next
    // open would also load a single plane.
    EXPECT_EQ(PendingFitsImageIndex.load(), 0);
    // Without a plane the cube opens as it always does: as a colour image
    // whose red plane is the first.
    const TFitsRead plane1 = ReadTestFits(cube, 1);
    // On the colour image getpixel reads the second plane, the green one, while getpixelr reads
    // the first.
    EXPECT_EQ(Run("print image.open(\"" + cube + "\"); image.getpixelr(0, 0); image.getpixel(0, 0)"),
              "True " + std::to_string(static_cast<int>(plane1.Pixels[0])) + " " +
                  std::to_string(static_cast<int>(plane2.Pixels[0])));
    // A missing file is no script error: open returns False and the reason goes to a message box,
    // which the test's user interface records.
    EXPECT_EQ(Run("print image.open(\"" + (folder / "none.fit") + "\")"), "False");
    ASSERT_FALSE(runner.Ui.Boxes.empty());
    EXPECT_EQ(runner.Ui.Boxes.back().Caption, "Open");
    EXPECT_EQ(runner.Ui.Boxes.back().Text, (folder / "none.fit") + "\rFile not found.");
}

// The batch of a script on a synthetic field, its file read back by
// CFITSIO and compared with the same operations run on the image directly.
TEST_F(ImageDocumentFunctions, GoldenBatchMatchesTheOperationsCalledDirectly)
{
    const std::string input = folder / "field.fit";
    const std::string output = folder / "out.fit";
    WriteTestFits(input, 64, 64, FieldPixel);
    // Needed for the HISTORY cards counted at the end.
    GlobalOptions.Files.SaveHistory = true;
    EXPECT_EQ(
        Run("x = image.open(\"" + input + "\")\nx = image.addconstant(100)\nx = image.gauss(1.5, 0)\n" +
            "x = image.binning(1.5)\nx = image.crop(2, 3, 31, 25)\nimage.setkey(\"OBSERVER\", \"Script\")\n" +
            "print image.getkey(\"OBSERVER\")\nprint image.save(\"" + output + "\", 0)"),
        "Script\nTrue");
    ASSERT_EQ(Error(), "");

    // Opens the untouched input a second time, so both paths start from the same pixels. The steps
    // below must keep the script's order, because smoothing, binning and cropping do not give the
    // same result in another one.
    TAstroDocument* direct = OVMasterImage->OpenFile(input, 0, false);
    ASSERT_NE(direct, nullptr);
    ApplyPixelOperation(0, *direct->Image, 100.0, 100.0);
    TIPFilter gauss(18);
    gauss.Clear();
    gauss.SetParam(1, 1.5);
    gauss.SetParam(2, 0.0);
    gauss.Apply(*direct, true);
    TIPFilter binning(74);
    binning.Clear();
    binning.SetParam(1, 1.5);
    binning.ApplyGeometry(*direct);
    TIPFilter crop(75);
    crop.Clear();
    // Parameters are numbered from 1 and the array from 0. Both corners belong to the crop:
    // columns 2 to 31 make 30 and rows 3 to 25 make 23, taken from a binned image of 42 x 42.
    for (int32_t i = 1; i <= 4; ++i)
        crop.SetParam(i, std::array<double, 4>{2, 3, 31, 25}[static_cast<size_t>(i - 1)]);
    crop.ApplyGeometry(*direct);

    const TFitsRead saved = ReadTestFits(output);
    // These must hold before the loop, which walks the direct image's size while indexing the
    // saved pixels.
    ASSERT_EQ(saved.Width, direct->Width());
    ASSERT_EQ(saved.Height, direct->Height());
    EXPECT_EQ(saved.Width, 30);
    EXPECT_EQ(saved.Height, 23);
    double largest = 0.0;
    for (int32_t y = 0; y < direct->Height(); ++y)
        for (int32_t x = 0; x < direct->Width(); ++x)
            largest = std::max(largest, std::fabs(saved.Pixels[static_cast<size_t>(y * saved.Width + x)] -
                                                  direct->Image->Main->GetPixel(x, y)));
    // Half a unit is the most that rounding to whole numbers can move a value.
    EXPECT_LE(largest, 0.5);
    int32_t historyCards = 0;
    bool observer = false;
    for (const std::string& card : saved.Cards) {
        if (card.starts_with("HISTORY")) ++historyCards;
        // The closing quote is left out on purpose: FITS pads short text values with blanks to
        // eight characters before it.
        if (card.starts_with("OBSERVER= 'Script")) observer = true;
    }
    EXPECT_GE(historyCards, 4);
    EXPECT_TRUE(observer);
}

// The check before a save creates a file beside the target, never the
// target itself: an existing file keeps its bytes whatever the save does.
TEST_F(ImageDocumentFunctions, TheCreationTestLeavesAnExistingFileAlone)
{
    const std::string existing = folder.Write("keep.fit", "SIMPLE  =                    T");
    EXPECT_TRUE(TFImage::TestFileCreate(existing));
    EXPECT_EQ(FileBytes(existing), "SIMPLE  =                    T");
    // Creation fails in a folder that does not exist, and in the next check for a path that names
    // no file.
    EXPECT_FALSE(TFImage::TestFileCreate(folder / "missing/x.fit"));
    EXPECT_FALSE(TFImage::TestFileCreate(folder.Path() + "/"));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    // One file is left, keep.fit, so the trial file was removed again.
    EXPECT_EQ(files, 1u);
}

TEST_F(ImageDocumentFunctions, SaveChoosesTheCompression)
{
    const std::string plain = folder / "plain.fit";
    const std::string packed = folder / "packed.fit";
    EXPECT_EQ(Run("x = image.create(64, 64, 0)\nx = image.addconstant(5)\nprint image.save(\"" + plain +
                  "\", 0); image.save(\"" + packed + "\", 1)"),
              "True True");
    const TFitsRead uncompressed = ReadTestFits(plain);
    const TFitsRead compressed = ReadTestFits(packed);
    // A plain image fits in one FITS unit. A compressed one is stored in an extension behind the
    // primary unit, hence two.
    EXPECT_EQ(uncompressed.Units, 1);
    EXPECT_EQ(compressed.Units, 2);
    EXPECT_EQ(uncompressed.Pixels[100], 5.0);
    EXPECT_EQ(compressed.Pixels[100], 5.0);
}

// The whole road without a screen: the program's command line, a script
// file, images made, processed and saved, boxes on the error stream and a
// modal form refused.
TEST(HeadlessImageRun, ABatchScriptProcessesAndSavesImages)
{
    const platform::test::TTempFolder folder;
    const std::string out = folder / "made.fit";
    const std::string script = folder.Write(
        "batch.bas", "x = image.create(32, 16, 0)\nx = image.addconstant(12)\nx = image.fliph()\n"
                     "print image.width(); image.getpixel(3, 3)\nprint image.save(\"" +
                         out + "\", 0)\nprint image.open(\"" + (folder / "none.fit") +
                         "\")\nprint imagelist.count()\nx = imagelist.selectbyuser()\n"
                         "x = image.create(32, 16, 0)\nx = imagelist.selectbyuser()\n");
    std::vector<std::string> parameters = {"--headless", "-script", script};
    const TRunSwitches switches = TakeRunSwitches(parameters);
    std::istringstream in;
    std::ostringstream output, errors;
    const std::atomic<bool> stop{false};
    EXPECT_EQ(HeadlessMain(switches, parameters, in, output, errors, stop), 1);
    EXPECT_EQ(output.str(), "32 12\nTrue\nFalse\n1\n");
    EXPECT_NE(errors.str().find("Open: " + (folder / "none.fit") + "\rFile not found."), std::string::npos)
        << errors.str();
    EXPECT_NE(errors.str().find("Not available in headless mode: imagelist.selectbyuser - Line 10"),
              std::string::npos)
        << errors.str();
    const TFitsRead saved = ReadTestFits(out);
    EXPECT_EQ(saved.Width, 32);
    EXPECT_EQ(saved.Height, 16);
    EXPECT_EQ(saved.Pixels[0], 12.0);
    // The run closes its images before it returns, even after an error.
    EXPECT_EQ(ActiveDocument(), nullptr);
}

#endif

// A pixel loop runs up to 500 instructions a slice: the pixel functions let
// the slice go on. Closing the image ends the slice; the next slice finds no
// image and touches nothing freed.
TEST_F(ImageDocumentFunctions, PixelLoopsRunInLongSlices)
{
    // The pixels hold 0 to 9999, whose sum is 9999 * 10000 / 2 = 49995000. At 500 instructions a
    // slice the loops need about 600 slices; the 20,000 pixel calls alone would break the limit of
    // 2000 if each ended its slice.
    EXPECT_EQ(Run("x = image.create(100, 100, 0)\nfor y = 0 to 99\nfor x = 0 to 99\n"
                  "image.setpixel(x, y, x + 100 * y)\nnext\nnext\ns = 0\nfor y = 0 to 99\nfor x = 0 to 99\n"
                  "s = s + image.getpixel(x, y)\nnext\nnext\nprint s"),
              "49995000");
    EXPECT_EQ(Error(), "");
    // Some 300,000 instructions: a few hundred slices, not one per call.
    EXPECT_LT(Slices, 2000);
    TearDown();
    SetUp();
    EXPECT_EQ(Run("x = image.create(10, 10, 0)\nv = image.getpixel(1, 1)\nx = image.close()\n"
                  "print image.getpixel(1, 1)"),
              "");
    EXPECT_EQ(Error(), "No images found - Line 4");
}

TEST_F(ImageDocumentFunctions, SetPixelOnColourAndGrey)
{
    // A grey image keeps one value for the three given, here 20, and the channel readers return it
    // too; a colour image keeps 10, 20 and 30 apart. Setting a pixel at x = -1 is ignored without
    // an error.
    EXPECT_EQ(
        Run("x = image.create(4, 4, 0)\nx = image.setpixelrgb(1, 1, 10, 20, 30)\n"
            "x = image.setpixel(-1, 0, 5)\nprint image.getpixel(1, 1); image.getpixelr(1, 1); "
            "image.getpixelb(1, 1)\nx = image.create(4, 4, 1)\nx = image.setpixelrgb(1, 1, 10, 20, 30)\n"
            "print image.getpixelr(1, 1); image.getpixelg(1, 1); image.getpixelb(1, 1)"),
        "20 20 20\n10 20 30");
    EXPECT_EQ(Error(), "");
}

} // namespace image_document_functions_test
} // namespace ov::test
