// The shared convolution kernel and its 15 x 15 grid of texts: the stock
// shapes, kernels taken from the image, turning, the ".cnv" file and the
// grid's key rules.

#include "dialogs/ConvKernel.h"
#include "base/image/StoredImage.h"
#include "base/image/TAImage.h"
#include "base/stars/TStarItem.h"
#include "core/documents/DocumentTestSupport.h"
#include "core/platform/TempFolder.h"
#include "dialogs/KernelFile.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ov::test {
namespace conv_kernel_test {

// Checks the 15 x 15 convolution kernel in its two forms, the grid of texts that the user edits
// and the shared store of numbers that the filter reads. GridToKernel and KernelToGrid move values
// between them, and grid row 0 is kernel row 14. The shape functions, the image and star kernels,
// the file functions and the key rules are called directly on a grid, without a dialog. Questions
// to the user are answered by small functions or by the recording UI services, which also collect
// message boxes and beeps. The store outlives a test, so it is reset before and after each one.
class ConvKernel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetKernelStore();
        vcl::SetUiServices(&ui);
    }
    void TearDown() override
    {
        // The services point at a member of this fixture, so they are detached before it is
        // destroyed.
        vcl::SetUiServices(nullptr);
        ResetKernelStore();
    }

    // Every cell's text as its number.
    static double At(const TKernelGrid& grid, int32_t column, int32_t row)
    {
        // Only for cells that hold a number: std::stod throws on a text such as "abc".
        return std::stod(grid.Cell(column, row));
    }
    // Makes an answer to a prompt that fills in the given values and accepts. It needs at least as
    // many values as the prompt asks for, since the loop runs over the asked ones.
    static TKernelAskFunc Answer(std::vector<double> values)
    {
        return [values](const std::string&, std::span<TKernelAsk> asked) {
            for (size_t k = 0; k < asked.size(); ++k)
                asked[k].Value = values[k];
            return true;
        };
    }

    vcl::TRecordingUiServices ui;
    TKernelGrid grid;
};

TEST_F(ConvKernel, GridAndKernelLayout)
{
    ResetKernel(grid);
    EXPECT_EQ(grid.Cell(7, 7), "1");
    EXPECT_EQ(grid.Cell(0, 0), "0");
    // Grid row 0 is the kernel's top row 14; the turned copy and the plane
    // change only in GridToKernel.
    EXPECT_EQ(KernelStore().TurnedKernel[112], 0.0f);
    // The leading number of a text counts and the rest is ignored, so "12.5x" is 12.5; "abc" has
    // no number and becomes 0.
    grid.Cell(3, 0) = "12.5x";
    grid.Cell(4, 14) = "abc";
    grid.Cell(5, 14) = "-2e1";
    GridToKernel(grid);
    const TKernelStore& store = KernelStore();
    EXPECT_EQ(store.CurrentKernel[14 * 15 + 3], 12.5f);
    EXPECT_EQ(store.CurrentKernel[0 * 15 + 4], 0.0f);
    EXPECT_EQ(store.CurrentKernel[0 * 15 + 5], -20.0f);
    // The turned copy runs backwards, index i going to 224 - i: the cell at 14 * 15 + 3 = 213
    // lands at 11, and the centre 112 stays in place.
    EXPECT_EQ(store.TurnedKernel[224 - (14 * 15 + 3)], 12.5f);
    EXPECT_EQ(store.TurnedKernel[112], 1.0f);
    // The plane follows the grid's orientation, not the kernel's, with row 0 on top.
    EXPECT_EQ(KernelPlane().GetPixel(3, 0), 12.5f);
    EXPECT_EQ(KernelPlane().GetPixel(5, 14), -20.0f);

    // Written back "%.6g".
    KernelStore().CurrentKernel[14 * 15 + 3] = 1.0f / 3.0f;
    KernelToGrid(grid);
    EXPECT_EQ(grid.Cell(3, 0), "0.333333");
}

TEST_F(ConvKernel, GaussianTableAndPrompt)
{
    SetGaussKernel(1.0);
    const TKernelStore& store = KernelStore();
    // The values are 100 * exp(-j * j / 2) rounded to one decimal: j = 1 gives 60.65, stored as
    // 60.7, and from j = 4 on they round to 0.
    const std::array<float, 8> row{100.0f, 60.7f, 13.5f, 1.1f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t j = 0; j < 8; ++j) {
        EXPECT_FLOAT_EQ(store.CurrentKernel[static_cast<size_t>(7 * 15 + 7 + j)],
                        row[static_cast<size_t>(j)]);
        // The turned copy is checked to the left of the centre, where it mirrors the cells to the
        // right.
        EXPECT_FLOAT_EQ(store.TurnedKernel[static_cast<size_t>(7 * 15 + 7 - j)], row[static_cast<size_t>(j)]);
    }

    std::string caption;
    double offered = 0.0;
    const TKernelAskFunc ask = [&](const std::string& c, std::span<TKernelAsk> values) {
        caption = c;
        offered = values[0].Value;
        EXPECT_EQ(values[0].Min, 0.3);
        EXPECT_EQ(values[0].Max, 2.0);
        values[0].Value = 1.0;
        return true;
    };
    ResetKernel(grid);
    ASSERT_TRUE(GaussKernel(grid, ask));
    EXPECT_EQ(caption, "Sigma ?");
    EXPECT_EQ(offered, 1.0);
    EXPECT_EQ(grid.Cell(7, 7), "100");
    EXPECT_EQ(grid.Cell(8, 7), "60.7");
    // Three rows above the centre, where 100 * exp(-4.5) is 1.1; the shape is the same along both
    // axes.
    EXPECT_EQ(grid.Cell(7, 4), "1.1");
    EXPECT_EQ(grid.Cell(11, 7), "0");
    // The grid alone changed: the kernel is still the identity.
    EXPECT_EQ(KernelStore().CurrentKernel[112], 1.0f);
    EXPECT_EQ(KernelStore().CurrentKernel[113], 0.0f);

    // An answer out of range is held to it; a cancel changes nothing.
    ASSERT_TRUE(GaussKernel(grid, Answer({0.1})));
    // The answer 0.1 is raised to the minimum 0.3, and 100 * exp(-1 / 0.18) is about 0.39, shown
    // as 0.4.
    EXPECT_EQ(grid.Cell(8, 7), "0.4");
    ASSERT_TRUE(GaussKernel(grid, Answer({0.5})));
    ASSERT_FALSE(GaussKernel(grid, [](const std::string&, std::span<TKernelAsk>) { return false; }));
    // This is the value for sigma 0.5, 100 * exp(-2), so the cancelled prompt left the grid alone.
    EXPECT_EQ(grid.Cell(8, 7), "13.5");
}

TEST_F(ConvKernel, TrailKernel)
{
    ResetKernel(grid);
    std::string caption;
    // Accepts the offered values unchanged, a length of 4 along the grid's middle row.
    ASSERT_TRUE(MotionBlurKernel(grid, [&](const std::string& c, std::span<TKernelAsk> values) {
        caption = c;
        EXPECT_EQ(values[0].Value, 4.0);
        EXPECT_EQ(values[1].Min, -360.0);
        return true;
    }));
    EXPECT_EQ(caption, "Length, Angle ?");
    for (int32_t g = 0; g < 15; ++g)
        for (int32_t c = 0; c < 15; ++c) {
            double expected = 0.0;
            // The row holds 0.5, 1, 1, 1, 0.5, which adds up to the length 4: the two end cells
            // are half covered.
            if (g == 7 && std::abs(c - 7) <= 1) expected = 1.0;
            if (g == 7 && std::abs(c - 7) == 2) expected = 0.5;
            EXPECT_EQ(At(grid, c, g), expected) << c << "," << g;
        }
    // At 90 degrees the line runs up the grid's column 7 (grid rows count down).
    ASSERT_TRUE(MotionBlurKernel(grid, Answer({4.0, 90.0})));
    EXPECT_EQ(At(grid, 7, 5), 0.5);
    EXPECT_EQ(At(grid, 7, 6), 1.0);
    EXPECT_EQ(At(grid, 8, 7), 0.0);
    // 45 degrees: the cell one up and one right lies on the line.
    ASSERT_TRUE(MotionBlurKernel(grid, Answer({6.0, 45.0})));
    EXPECT_EQ(At(grid, 8, 6), 1.0);
    EXPECT_EQ(At(grid, 8, 8), 0.0);
    // The cell beside the centre lies about 0.71 from the diagonal, and its weight matches 1 -
    // 0.71 to two decimals.
    EXPECT_EQ(grid.Cell(8, 7), "0.29");
}

// Cell (c, g) goes to (14 - c, 14 - g). The texts themselves move, so "abc" and the trailing zero
// of "2.50" survive, which a trip through numbers would lose.
TEST_F(ConvKernel, RotateMovesTextsAndTwiceRestores)
{
    ResetKernel(grid);
    grid.Cell(0, 0) = "abc";
    grid.Cell(3, 12) = "2.50";
    const TKernelGrid before = grid;
    RotateKernel180(grid);
    EXPECT_EQ(grid.Cell(14, 14), "abc");
    EXPECT_EQ(grid.Cell(11, 2), "2.50");
    EXPECT_EQ(grid.Cell(0, 0), "0");
    RotateKernel180(grid);
    for (int32_t g = 0; g < 15; ++g)
        for (int32_t c = 0; c < 15; ++c)
            EXPECT_EQ(grid.Cell(c, g), before.Cell(c, g));
}

TEST_F(ConvKernel, KernelFileSaveLoadAndCaptions)
{
    platform::test::TTempFolder folder;
    ResetKernel(grid);
    grid.Cell(0, 14) = "5";    // the kernel's bottom-left cell
    grid.Cell(14, 0) = "0.25"; // top right
    grid.Cell(1, 14) = "abc";
    const std::string name = folder / "k.cnv";
    // Queued answer for the next file dialog; one has to be pushed before each save or load that
    // asks for a name.
    ui.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{name}});
    ASSERT_TRUE(SaveKernelFile(grid));
    EXPECT_EQ(ui.FileDialogs.back().Params.Filter, "Convolution files  *.cnv|*.cnv");
    EXPECT_EQ(ui.FileDialogs.back().Params.DefaultExt, "cnv");
    const std::string bytes = platform::test::ReadBytes(name);
    // After the three header lines the cells follow from the bottom grid row, left to right. The
    // texts are written as they stand, so even "abc" reaches the file.
    EXPECT_EQ(bytes.substr(0, 20), "15\r\n15\r\nMONO\r\n5\r\nabc");
    // Three header lines and 15 * 15 = 225 cells, each ending its line.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 228);

    TKernelGrid loaded;
    // The name after " - " is from an earlier file and is replaced by the new one.
    std::string caption = "Convolution - old.cnv";
    ui.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{name}});
    ASSERT_TRUE(LoadKernelFile(loaded, caption));
    EXPECT_EQ(ui.FileDialogs.back().Params.Filter, "Convolution files  *.cnv|*.cnv|All files  *.*|*.*");
    EXPECT_EQ(caption, "Convolution - k.cnv");
    EXPECT_EQ(loaded.Cell(0, 14), "5");
    // Loading reads the cells as numbers, so the saved "abc" comes back as 0.
    EXPECT_EQ(loaded.Cell(1, 14), "0");
    EXPECT_EQ(loaded.Cell(14, 0), "0.25");
    EXPECT_EQ(loaded.Cell(7, 7), "1");

    // A 3 x 3 file fills the bottom-left cells, the rest 0.
    std::string small =
        folder.Write("s.cnv", "3\r\n3\r\nMONO\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
    // A caption that begins with " - " has no title before it, so nothing is cut off and the file
    // name is appended.
    caption = " - x";
    ASSERT_TRUE(ReadKernelFile(loaded, small, caption));
    EXPECT_EQ(caption, " - x - s.cnv");
    EXPECT_EQ(loaded.Cell(0, 14), "1");
    EXPECT_EQ(loaded.Cell(2, 14), "3");
    // The third row of the file goes two rows up from the bottom, to grid row 12.
    EXPECT_EQ(loaded.Cell(0, 12), "7");
    EXPECT_EQ(loaded.Cell(3, 14), "0");
    // The 1 left in the centre by the previous load has to be cleared, or it would mix into the
    // smaller kernel.
    EXPECT_EQ(loaded.Cell(7, 7), "0");

    // Not a kernel, or cancelled: the grid keeps its texts, no message.
    const TKernelGrid kept = loaded;
    // The size lines are in order; the third line is not MONO, and that is enough to refuse the
    // file.
    EXPECT_FALSE(ReadKernelFile(loaded, folder.Write("bad.cnv", "3\n3\nRGB\n1\n"), caption));
    ui.FileAnswers.push_back(std::nullopt);
    EXPECT_FALSE(LoadKernelFile(loaded, caption));
    EXPECT_EQ(loaded.Cell(2, 14), kept.Cell(2, 14));
    EXPECT_TRUE(ui.Boxes.empty());

    // A failed write says so.
    EXPECT_FALSE(WriteKernelFile(grid, folder / "missing/k.cnv"));
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "ERROR");
}

TEST_F(ConvKernel, KeyFilterPasteAndRings)
{
    struct TKeyCase
    {
        char Key;
        bool Passes;
        bool Beeps;
    };
    // Digits, minus and point pass, and so do backspace (8) and Enter (13). Other printable keys
    // are swallowed with a beep, while the control codes 3, 22 and 27 are swallowed silently.
    for (const TKeyCase& c : {TKeyCase{'5', true, false},
                              {'-', true, false},
                              {'.', true, false},
                              {8, true, false},
                              {13, true, false},
                              {'a', false, true},
                              {'+', false, true},
                              {3, false, false},
                              {22, false, false},
                              {27, false, false}}) {
        // The counter runs on through the loop, so only the difference made by this key is
        // compared.
        const int32_t beeps = ui.Beeps;
        char key = c.Key;
        EXPECT_EQ(KernelGridKeyPress(key), c.Passes) << int{c.Key};
        EXPECT_EQ(ui.Beeps - beeps, c.Beeps ? 1 : 0) << int{c.Key};
    }

    // A paste goes into the cell at Col and Row.
    grid.Col = 2;
    grid.Row = 3;
    grid.Cell(2, 3) = "7";
    // Paste is stricter than GridToKernel: the whole text must be one finite number, so "1.5x" is
    // refused here although a cell with that text would read as 1.5.
    for (const char* bad : {"", "abc", "1,5", " 1", "1 2", "inf", "nan", "1.5x"}) {
        EXPECT_FALSE(KernelGridPaste(grid, bad)) << bad;
        EXPECT_EQ(grid.Cell(2, 3), "7");
    }
    EXPECT_TRUE(KernelGridPaste(grid, "-1.5e-3"));
    EXPECT_EQ(grid.Cell(2, 3), "-1.5e-3");

    // Three square outlines around the 5 x 5, 9 x 9 and 13 x 13 blocks.
    EXPECT_EQ(KernelCellRing(7, 7).Color, 0u);
    // Column 10 lies outside the 5 x 5 block and inside the 9 x 9 one without touching either
    // outline, so it has no colour.
    EXPECT_EQ(KernelCellRing(10, 7).Color, 0u);
    // The 5 x 5 block spans columns 5 to 9, so column 9 in the middle row carries only its right
    // side.
    const TKernelCellRing right = KernelCellRing(9, 7);
    EXPECT_EQ(right.Color, 0x503020u);
    EXPECT_TRUE(right.Right && !right.Left && !right.Top && !right.Bottom);
    // The 9 x 9 block spans 3 to 11, and its top left cell carries two sides.
    const TKernelCellRing corner = KernelCellRing(3, 3);
    EXPECT_EQ(corner.Color, 0x103070u);
    EXPECT_TRUE(corner.Left && corner.Top && !corner.Right && !corner.Bottom);
    // Row 13 is the bottom of the 13 x 13 block, which spans 1 to 13; column 5 is well inside it,
    // so there is no left side.
    const TKernelCellRing outer = KernelCellRing(5, 13);
    EXPECT_EQ(outer.Color, 0x503020u);
    EXPECT_TRUE(outer.Bottom && !outer.Left);
}

// A 40 x 40 integer image: sky 100 and a star of peak 1000 at (20, 18).
std::unique_ptr<TAImage> StarImage()
{
    auto image = std::make_unique<TAImage>();
    image->Resize(40, 40, false);
    image->Fill(100.0f);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const double r2 = (x - 20) * (x - 20) + (y - 18) * (y - 18);
            // Rounding before the sky is added keeps the pixels whole, so that subtracting 100
            // gives back exactly the values the tests compute.
            image->Main->SetPixel(x, y, static_cast<float>(100.0 + std::round(900.0 * std::exp(-r2 / 4.0))));
        }
    return image;
}

TEST_F(ConvKernel, KernelsFromTheImage)
{
    const std::unique_ptr<TAImage> image = StarImage();
    // A rectangle 5 wide around the star: cells outside it 0, the patch
    // turned (kernel cell (7 + k, 7 + m) holds pixel (cx - m, cy - k)).
    KernelFromImage(grid, *image, 18, 22, 10, 26);
    const TKernelStore& store = KernelStore();
    // The peak of 1000 less the sky of 100.
    EXPECT_EQ(store.CurrentKernel[112], 900.0f);
    EXPECT_EQ(grid.Cell(7, 7), "900");
    // The rectangle reaches two columns to either side of the star, so three columns out is
    // already outside it.
    EXPECT_EQ(grid.Cell(4, 7), "0");
    EXPECT_EQ(grid.Cell(10, 7), "0");
    EXPECT_EQ(At(grid, 6, 7), std::round(900.0 * std::exp(-0.25)));
    // Pixel (20, 19), one row up, is kernel row 7 - 1 = grid row 8.
    EXPECT_EQ(At(grid, 7, 8), std::round(900.0 * std::exp(-0.25)));

    // A star: within 2 FWHM of its centroid, above its background.
    TStarItem star;
    star.X = 20;
    star.Y = 18;
    // The centroid lies off the whole pixel (20, 18), but the kernel is still centred on that
    // pixel; the centroid only decides which cells are near enough.
    star.Xc = 20.2f;
    star.Yc = 17.9f;
    star.FWHM = 1.4f;
    // For integer data the result is whole: 1000 - 99.6 would be 900.4, and the cell reads 900.
    star.Background = 99.6f;
    KernelFromStar(grid, *image, star);
    EXPECT_EQ(grid.Cell(7, 7), "900");
    EXPECT_EQ(At(grid, 8, 7), std::round(900.0 * std::exp(-0.25)));
    EXPECT_EQ(grid.Cell(10, 7), "0"); // 3 > 2 FWHM
    // Grid row 9 holds pixel (20, 20), 2.1 from the centroid in y and within the limit of 2 * 1.4
    // = 2.8. Row 10 holds y 21, 3.1 away, and is 0.
    EXPECT_EQ(At(grid, 7, 9), std::round(900.0 * std::exp(-1.0)));
    EXPECT_EQ(grid.Cell(7, 10), "0");
    EXPECT_EQ(store.CurrentKernel[112], 900.0f);

    // A real-valued image keeps fractions.
    image->FloatData = true;
    star.Background = 99.5f;
    KernelFromStar(grid, *image, star);
    EXPECT_EQ(grid.Cell(7, 7), "900.5");
}

TEST_F(ConvKernel, KernelFromARealFrame)
{
    TAImage image;
    // Tests only the not-loaded bit, so other status bits do not fail the test.
    ASSERT_EQ(OpenImageFile(std::string(ORVETICA_TEST_DATA) + "/fits/scale.fits", 0, nullptr, image) &
                  kStatusNotLoaded,
              0);
    const int32_t cx = image.Width() / 2, cy = image.Height() / 2;
    KernelFromImage(grid, image, cx - 7, cx + 7, cy - 7, cy + 7);
    // Repeats the rule by hand: for integer data the background and the difference are both
    // rounded, and values below the background are held at 0.
    const float b =
        image.FloatData ? image.LocalBackground(cx, cy) : std::nearbyint(image.LocalBackground(cx, cy));
    // Steps of 7 pick nine cells: the corners, the middles of the sides and the centre.
    for (int32_t k = -7; k <= 7; k += 7)
        for (int32_t m = -7; m <= 7; m += 7) {
            // The minus signs are the half turn, so cell (7 + k, 7 + m) takes the pixel on the
            // opposite side of the centre.
            float v = image.GetPixelGray(cx - m, cy - k) - b;
            if (!image.FloatData) v = std::nearbyint(v);
            EXPECT_FLOAT_EQ(KernelStore().CurrentKernel[static_cast<size_t>((7 + k) * 15 + 7 + m)],
                            std::max(v, 0.0f))
                << k << "," << m;
        }
}

// The same kernel store with a document on show, for the case where the kernel comes from the
// user's selection. The store is reset inside the base fixture's set-up and teardown.
class ConvKernelDocument : public ShownDocumentTest
{
protected:
    void SetUp() override
    {
        ShownDocumentTest::SetUp();
        ResetKernelStore();
    }
    void TearDown() override
    {
        ResetKernelStore();
        ShownDocumentTest::TearDown();
    }
};

TEST_F(ConvKernelDocument, GetPsfNeedsARectangleOrOneStar)
{
    TAstroDocument* document = Shown(40, 40);
    document->Image->Fill(5.0f);
    TKernelGrid grid;
    ResetKernel(grid);
    // A marker text: it shows below whether a refused call touched the grid.
    grid.Cell(0, 0) = "3";
    EXPECT_FALSE(KernelFromDocument(grid, *document, "Convolution"));
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Convolution");
    EXPECT_EQ(Ui.Boxes[0].Text, "Please select a star or a rectangle");
    EXPECT_EQ(grid.Cell(0, 0), "3");

    TStarItem star;
    star.Init(20, 20, 8, 2, 4, 5.0);
    star.Xc = 20.0f;
    star.Yc = 20.0f;
    star.FWHM = 2.0f;
    document->Image->Main->SetPixel(20, 20, 9.0f);
    document->Stars.Add(star);
    EXPECT_TRUE(KernelFromDocument(grid, *document, "Convolution"));
    // The star pixel of 9 less the sky of 5.
    EXPECT_EQ(grid.Cell(7, 7), "4");
    EXPECT_EQ(grid.Cell(0, 0), "0");
    // With two stars there is no telling which one is meant, so the call is refused just as it is
    // with none.
    document->Stars.Add(star);
    EXPECT_FALSE(KernelFromDocument(grid, *document, "Convolution"));

    // The rectangle comes first, its corners in any order.
    document->SelectionKind = 1;
    // The corners are given from high to low. Both stars are still in the list, so success here
    // shows that the rectangle is used before the stars are counted.
    SelRectSet(document->SelRect, 22, 18, 22, 18);
    EXPECT_TRUE(KernelFromDocument(grid, *document, "Convolution"));
    EXPECT_EQ(grid.Cell(7, 7), "4");
}

} // namespace conv_kernel_test
} // namespace ov::test
