#include "ImageScriptHarness.h"
#include "base/ImageProgressHook.h"
#include "base/history/THistoryList.h"
#include "base/image/TAImage.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::test {
namespace image_formula_function_test {

using ImageFormulaFunction = ImageScriptTest;

TEST_F(ImageFormulaFunction, ComputesEveryPixelAndKeepsTheFormulaInTheHistory)
{
    EXPECT_EQ(Run("x = image.create(4, 3, 0)\nx = image.addconstant(7)\n"
                  "print image.formula(\"v * 2 + x + 10 * y\")"),
              "True");
    EXPECT_EQ(Error(), "");
    TAstroDocument* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    const TAImage& image = *document->Image;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(image.Main->GetPixel(x, y), 14.0f + static_cast<float>(x + 10 * y)) << x << "," << y;
    const THistoryList& history = image.History;
    ASSERT_EQ(history.Count(), 2);
    const THistoryItem& formula = *history.GetItem(1);
    EXPECT_EQ(formula.FilterKind, 58);
    EXPECT_EQ(formula.Text, "v * 2 + x + 10 * y");
    EXPECT_FALSE(formula.Masked);

    // A formula that does not compile changes nothing and leaves no entry.
    EXPECT_EQ(Run("print image.formula(\"v * \")"), "False");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(image.Main->GetPixel(1, 1), 25.0f);
    EXPECT_EQ(history.Count(), 2);
}

// The undo image stands in for the image only while it holds the same
// pixels: its statistics then give vmin .. vismax.
TEST_F(ImageFormulaFunction, ReadsTheUndoImageOnlyWhenItIsTheSame)
{
    EXPECT_EQ(Run("x = image.create(4, 4, 0)\nx = image.addconstant(7)\nimage.prepareundo()"), "");
    TAstroDocument* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    TAImage& image = *document->Image;
    TAImage* undo = document->GetUndoImage();
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(image.SameContent(*undo));
    undo->SetWhiteLevel(4000.0f);
    image.SetWhiteLevel(1000.0f);
    EXPECT_EQ(Run("print image.formula(\"vismax\")"), "True");
    EXPECT_EQ(image.Main->GetPixel(2, 2), 4000.0f);

    // Now the undo image differs: the image reads itself.
    ASSERT_FALSE(image.SameContent(*document->GetUndoImage()));
    image.SetWhiteLevel(1500.0f);
    EXPECT_EQ(Run("print image.formula(\"vismax + v / 4000\")"), "True");
    EXPECT_EQ(image.Main->GetPixel(2, 2), 1501.0f);
}

// The second image is found by its name; an unknown name means none, whose
// values read 0.
TEST_F(ImageFormulaFunction, ReadsTheNamedSecondImage)
{
    EXPECT_EQ(Run("x = image.create(4, 4, 0)\nx = image.addconstant(5)\nimage.rename(\"b.fit\")\n"
                  "x = image.create(4, 4, 0)\nx = image.addconstant(7)\nimage.rename(\"a.fit\")\n"
                  "print image.formula(\"v + v2\", \"b.fit\"); image.getpixel(2, 2)\n"
                  "print image.formula(\"v + v2 + 1\", \"none.fit\"); image.getpixel(2, 2)"),
              "True 12\nTrue 13");
    EXPECT_EQ(Error(), "");
}

// The formula runs without a wait window and is never cancelled; the hook in
// force before is back afterwards, also after a failed formula.
TEST_F(ImageFormulaFunction, PutsThePreviousProgressHookBack)
{
    EXPECT_EQ(Run("x = image.create(4, 4, 0)\nx = image.addconstant(7)"), "");
    int32_t calls = 0;
    const TScopedImageProgressHook cancelling([&calls](int32_t, int32_t, int32_t, int32_t) {
        ++calls;
        return false;
    });
    EXPECT_EQ(Run("print image.formula(\"v + 1\"); image.getpixel(1, 1)"), "True 8");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(ImageProgress(1, 0, 0, 1));
    EXPECT_EQ(calls, 1);

    EXPECT_EQ(Run("print image.formula(\"v + (\")"), "False");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(HasImageProgressHook());
    EXPECT_FALSE(ImageProgress(1, 0, 0, 1));
    EXPECT_EQ(calls, 2);
}

} // namespace image_formula_function_test
} // namespace ov::test
