#include "vcl/FileDialogParams.h"

#include <gtest/gtest.h>

namespace ov::vcl {
namespace {

using Items = std::vector<TDialogFilterItem>;

TEST(DialogFilter, PairsOfDescriptionAndPatterns)
{
    EXPECT_EQ(ParseDialogFilter("FITS files (*.fit)|*.fit;*.fits; *.fts |All files|*.*"),
              (Items{{"FITS files (*.fit)", {"*.fit", "*.fits", "*.fts"}}, {"All files", {"*.*"}}}));
    EXPECT_EQ(ParseDialogFilter("Text|*.txt"), (Items{{"Text", {"*.txt"}}}));
}

TEST(DialogFilter, OddAndEmptyParts)
{
    EXPECT_EQ(ParseDialogFilter(""), Items{});
    // A description without patterns after it is dropped; empty patterns are "*".
    EXPECT_EQ(ParseDialogFilter("Text|*.txt|Orphan"), (Items{{"Text", {"*.txt"}}}));
    EXPECT_EQ(ParseDialogFilter("Anything|"), (Items{{"Anything", {"*"}}}));
    EXPECT_EQ(ParseDialogFilter("Odd|;;*.a;;"), (Items{{"Odd", {"*.a"}}}));
    EXPECT_EQ(ParseDialogFilter("|*.b"), (Items{{"", {"*.b"}}}));
}

// A save dialog adds to a typed name without an extension the one the save
// will write, so that the name it asks about before replacing a file is the
// name written.
TEST(DialogFilter, TheExtensionATypedNameGetsFollowsTheChosenType)
{
    struct Case
    {
        const char* Filter;
        const char* DefaultExt;
        int32_t Index;
        const char* Extension;
    };
    const Case cases[] = {
        {"FITS|*.fit;*.fts;*.fits|PNG|*.png|All files|*.*", "", 1, "fit"},
        {"FITS|*.fit;*.fts;*.fits|PNG|*.png|All files|*.*", "", 2, "png"},
        {"FITS|*.fit;*.fts;*.fits|PNG|*.png|All files|*.*", "", 3, ""},
        {"FITS|*.fit;*.fts;*.fits|PNG|*.png|All files|*.*", "", 4, ""},
        // The type's own extension wins over one it does not list...
        {"Text|*.txt|Bitmap|*.bmp", "txt", 2, "bmp"},
        // ...and the default one where the type lists it (in any case) or
        // lists every file.
        {"Text|*.txt;*.pal;*.sta;*.psv|All files|*.*", "psv", 1, "psv"},
        {"Text|*.TXT", "txt", 1, "txt"},
        {"Text files|*.txt|All files|*.*", "txt", 2, "txt"},
        {"Anything|", "mac", 1, "mac"},
        // Wildcards in an extension name no extension to add.
        {"Numbered|*.0??;*.b*", "", 1, ""},
        {"Numbered|*.0??|Raw|*.raw", "dat", 1, "dat"},
        {"", "cnv", 1, "cnv"},
        {"Text|*.txt", "", 0, ""},
    };
    for (const Case& c : cases) {
        TFileDialogParams params;
        params.Filter = c.Filter;
        params.DefaultExt = c.DefaultExt;
        EXPECT_EQ(TypedNameExtension(params, c.Index), c.Extension) << c.Filter << " " << c.Index;
    }
}

} // namespace
} // namespace ov::vcl
