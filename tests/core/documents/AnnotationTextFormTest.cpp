/*
 * Holds the one-line text form of annotations to exact bytes, in writing and in reading. A line
 * has the kind, an optional text part with its font in brackets, then nine numbers: four for the
 * rectangle, two colours, the figure width, the sections and the transparency. FromText refuses
 * lines of another shape but clamps numbers that are out of range, and writing an accepted
 * annotation again gives a stable line. Loading a list builds on this line by line, and lines of
 * the logo kind also load a picture from the user's logo folder.
 */
#include "base/options/TOVOptions.h"
#include "documents/annotations/uAnnotate.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ov {
namespace annotation_text_form_test {

// These two lines are also the defaults of a fresh TAnnotation, so changing a default breaks the
// tests that use them.
constexpr const char* kDefaultWithText = "06>M 42[Arial#10 0 0] 100 100 200 150 14211256 14211256 2 1 0";
constexpr const char* kDefaultWithoutText = "06 100 100 200 150 14211256 14211256 2 1 0";

TEST(AnnotationTextForm, ExampleLinesAreWrittenAndReadByteExact)
{
    TAnnotation a;
    EXPECT_EQ(AnnotationToText(a), kDefaultWithoutText);
    a.Text = "M 42";
    EXPECT_EQ(AnnotationToText(a), kDefaultWithText);
    a.Text = "A\rB";
    EXPECT_EQ(AnnotationToText(a), "06>A%0DB[Arial#10 0 0] 100 100 200 150 14211256 14211256 2 1 0");

    for (const char* line : {kDefaultWithText, kDefaultWithoutText}) {
        TAnnotation read;
        ASSERT_TRUE(read.FromText(line)) << line;
        EXPECT_EQ(AnnotationToText(read), line);
    }
}

TEST(AnnotationTextForm, TextsWithSpecialCharactersSurviveARoundTrip)
{
    struct Case
    {
        const char* text;
        const char* escaped;
    };
    // Code points up to FF take two hex digits and higher ones %u with four, as UTF-16 units, so
    // the four-byte character becomes a surrogate pair. Brackets, # and > stay unescaped, so the
    // reader has to tell a bracket in the text from the one that opens the font part.
    const Case cases[] = {
        {"50% [a] #1 > b", "50%25 [a] #1 > b"},
        {"line\rnext", "line%0Dnext"},
        {"caf\xC3\xA9", "caf%E9"},
        {"\xCE\xA9 Cen", "%u03A9 Cen"},
        {"\xF0\x9F\x98\x80", "%uD83D%uDE00"},
        {"del\x7F", "del%7F"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeAnnotationText(c.text), c.escaped) << c.text;
        EXPECT_EQ(UnescapeAnnotationText(c.escaped), c.text) << c.escaped;
        TAnnotation a;
        a.Kind = akArrow;
        a.Text = c.text;
        a.TextName = "DejaVu Sans";
        a.TextSize = 14;
        a.TextStyle = 5;
        a.TextPos = atpRight;
        a.Rect = {-5, 7, 300, 400};
        a.TextColor = 0x00FF00;
        a.FigureColor = 0xFFFFFFFF;
        a.FigureWidth = 3;
        a.Sections = 4;
        a.Transparency = 40;
        // Comparing whole lines at the end also covers the fields that have no expectation of
        // their own.
        const std::string line = AnnotationToText(a);
        TAnnotation b;
        ASSERT_TRUE(b.FromText(line)) << line;
        EXPECT_EQ(b.Text, a.Text);
        EXPECT_EQ(b.TextName, "DejaVu Sans");
        EXPECT_EQ(b.TextStyle, 5);
        EXPECT_EQ(b.FigureColor, 0xFFFFFFFFu);
        EXPECT_EQ(AnnotationToText(b), line);
    }
}

TEST(AnnotationTextForm, BadEscapesReadAsQuestionMarks)
{
    // A bad escape is consumed at its full length and gives one question mark: %ZZ takes three
    // characters and %u12G4 takes six. One cut off by the end of the text gives a single mark too.
    EXPECT_EQ(UnescapeAnnotationText("a%ZZb%u12G4c"), "a?b?c");
    EXPECT_EQ(UnescapeAnnotationText("x%4"), "x?");
    EXPECT_EQ(UnescapeAnnotationText("x%u0"), "x?");
    EXPECT_EQ(UnescapeAnnotationText("%e9%u03a9"), "\xC3\xA9\xCE\xA9");
}

TEST(AnnotationTextForm, AcceptanceOfLines)
{
    struct Case
    {
        const char* line;
        bool accepted;
        int kind;
    };
    // The kind is stored even for lines refused further on, which is why many refused lines expect
    // 6. Refusals here come from too few numbers, a missing opening bracket, a font part without
    // #, or one with two numbers in place of three.
    const Case cases[] = {
        {"06>abc 1 2 3", false, 6},
        {"7 10 10 20 20 255 255 2 1 0", true, 7},
        {"7 10 10 20 20 255 255 2 1 0   ", true, 7},
        {"06 1 2 3 4 5 6 7 8", false, 6},
        {"06>abc] 1 2 3 4 5 6 7 8 9", false, 6},
        {"06>abc[Arial 10 0 0] 1 2 3 4 5 6 7 8 9", false, 6},
        {"06>abc[Arial#10 0] 1 2 3 4 5 6 7 8 9", false, 6},
        {"12>x[Arial#10 0 0] 1 2 3 4 5 6 7 8 9", true, 12},
        {"06 ", false, 0},
        {"", false, 0},
        {"abc def", false, 0},
    };
    for (const Case& c : cases) {
        TAnnotation a;
        // Zero differs from the default kind, so it shows whether FromText got as far as storing
        // one.
        a.Kind = 0;
        EXPECT_EQ(a.FromText(c.line), c.accepted) << c.line;
        EXPECT_EQ(a.Kind, c.kind) << c.line;
    }
}

// Lines that hold enough numbers but are not of the text form's shape:
// the kind's digits first, then the text part or a blank, then blank-
// separated numbers and nothing else.
TEST(AnnotationTextForm, LinesNotOfTheTextFormAreRefused)
{
    const char* const lines[] = {
        "x 06 1 2 3 4 5 6 7 8 9",                  // no kind first
        "06abc 1 2 3 4 5 6 7 8 9",                 // letters after the kind
        "1234 1 2 3 4 5 6 7 8 9",                  // four digits of kind
        "06 1 2 3 4 5 6 7 8 9 zz",                 // words after the numbers
        "06 1;2;3;4;5;6;7;8;9",                    // other separators
        "06 1e5 2 3 4 5 6 7 8 9",                  // an exponent
        "06 1 2 3 4 5 x6 7 8 9 10",                // a word among them
        "06>t[Arial#10 0 0 px] 1 2 3 4 5 6 7 8 9", // a word in the font part
        "06>t[Arial#10 0 0]x 1 2 3 4 5 6 7 8 9",   // a word after the text part
    };
    for (const char* line : lines) {
        TAnnotation a;
        EXPECT_FALSE(a.FromText(line)) << line;
    }
    // Random bytes hold numbers and separators enough; none is an annotation.
    uint32_t seed = 2024;
    int32_t accepted = 0;
    for (int32_t n = 0; n < 2000; ++n) {
        std::string line;
        for (int32_t i = 0; i < 120; ++i) {
            // The fixed seed and the wrapping unsigned arithmetic give the same lines on every
            // run, so a failure can be repeated. The top byte is used because the low bits of such
            // a generator repeat quickly.
            seed = seed * 1664525u + 1013904223u;
            const char c = static_cast<char>(seed >> 24);
            if (c != '\r' && c != '\n') line += c;
        }
        // Half of them begin as annotations do.
        if (n % 2 == 0) line = "06 " + line;
        TAnnotation a;
        if (a.FromText(line)) ++accepted;
    }
    EXPECT_EQ(accepted, 0);
}

TEST(AnnotationTextForm, FieldsReadBeforeARejectionKeepTheirValues)
{
    TAnnotation a;
    // Parsing stores fields as it goes and undoes nothing: kind, text and font name are already
    // replaced when the two-number font part is refused, while the rectangle keeps its default.
    // After a false result the annotation is a mixture and should not be used.
    EXPECT_FALSE(a.FromText("03>abc[Courier#10 0] 1 2 3 4 5 6 7 8 9"));
    EXPECT_EQ(a.Kind, akRuler);
    EXPECT_EQ(a.Text, "abc");
    EXPECT_EQ(a.TextName, "Courier");
    EXPECT_EQ(a.Rect.x1, 100);
}

TEST(AnnotationTextForm, NumbersAreRoundedWithCommaDecimalsAndLowBytes)
{
    TAnnotation a;
    // Halves go to the even neighbour: 10,5 gives 10, 1,5 and 2.5 both give 2, and -3.5 gives -4.
    // The text position keeps just the low byte, so 260 becomes 260 - 256 = 4.
    ASSERT_TRUE(a.FromText("06>t[Arial#10,5 3 260] 1,5 2.5 -3.5 4 5 6 7 8 9"));
    EXPECT_EQ(a.TextSize, 10);
    EXPECT_EQ(a.TextPos, 4);
    EXPECT_EQ(a.Rect.x1, 2);
    EXPECT_EQ(a.Rect.y1, 2);
    EXPECT_EQ(a.Rect.x2, -4);
}

TEST(AnnotationTextForm, KindsFromOneHundredUpAndHighColoursRoundTrip)
{
    struct Case
    {
        uint8_t kind;
        uint32_t colour;
        const char* text;
    };
    // The kinds cover two and three digits, and the colours lie on both sides of 0x80000000, where
    // the signed number in the file turns negative.
    const Case cases[] = {
        {99, 0x7FFFFFFF, "t"},   {100, 0x80000000, "t"}, {137, 0xFF000000, ""},
        {255, 0xFFFFFFFF, "ab"}, {17, 0x89ABCDEF, ""},
    };
    for (const Case& c : cases) {
        TAnnotation a;
        a.Kind = c.kind;
        a.Text = c.text;
        a.TextPos = atpLeft;
        a.TextColor = c.colour;
        // Flipping the low 24 bits makes the two colours differ, so a reader that swapped them
        // would fail.
        a.FigureColor = c.colour ^ 0x00FFFFFFu;
        const std::string line = AnnotationToText(a);
        TAnnotation b;
        ASSERT_TRUE(b.FromText(line)) << line;
        EXPECT_EQ(b.Kind, c.kind) << line;
        EXPECT_EQ(b.Text, c.text) << line;
        // The font part, with the position, is written only with a text.
        EXPECT_EQ(b.TextPos, *c.text ? atpLeft : atpTop) << line;
        EXPECT_EQ(b.Rect.x1, 100) << line;
        EXPECT_EQ(b.TextColor, c.colour) << line;
        EXPECT_EQ(b.FigureColor, c.colour ^ 0x00FFFFFFu) << line;
        EXPECT_EQ(AnnotationToText(b), line);
    }
    // Stored files hold the signed numbers; the unsigned spelling reads the
    // same, and numbers beyond both are held to the ends.
    TAnnotation a;
    ASSERT_TRUE(a.FromText("06 1 2 3 4 -2147483648 4294967295 2 1 0"));
    EXPECT_EQ(a.TextColor, 0x80000000u);
    EXPECT_EQ(a.FigureColor, 0xFFFFFFFFu);
    ASSERT_TRUE(a.FromText("06 1 2 3 4 -9000000000 9000000000 2 1 0"));
    EXPECT_EQ(a.TextColor, 0x80000000u);
    EXPECT_EQ(a.FigureColor, 0xFFFFFFFFu);
}

TEST(AnnotationTextForm, ForgedNumbersAreClampedToTheEditorsRanges)
{
    TAnnotation a;
    // The coordinates exceed 32 bits, so they have to be clamped before they are narrowed. The
    // trailing numbers lie below or above their ranges and end at the nearest limit.
    ASSERT_TRUE(a.FromText("03>r[Arial#500 0 0] 3000000000 -3000000000 -3000000000 5 0 0 0 2000000000 -7"));
    EXPECT_EQ(a.TextSize, kAnnTextSizeMax);
    EXPECT_EQ(a.Rect.x1, kAnnCoordinateLimit);
    EXPECT_EQ(a.Rect.y1, -kAnnCoordinateLimit);
    EXPECT_EQ(a.FigureWidth, kAnnFigureWidthMin);
    EXPECT_EQ(a.Sections, kAnnSectionsMax);
    EXPECT_EQ(a.Transparency, 0);
    // The corners sit at opposite limits, so the inclusive width is twice the limit plus one. The
    // expected value is computed in 64 bits and cannot overflow.
    EXPECT_EQ(a.Rect.Width(), 2LL * kAnnCoordinateLimit + 1);
    ASSERT_TRUE(a.FromText("03>r[Arial#1 0 0] 0 0 5 5 0 0 5000 0 900"));
    EXPECT_EQ(a.TextSize, kAnnTextSizeMin);
    EXPECT_EQ(a.FigureWidth, kAnnFigureWidthMax);
    EXPECT_EQ(a.Sections, kAnnSectionsMin);
    EXPECT_EQ(a.Transparency, 100);
}

TEST(AnnotationTextForm, ListLoadingDropsBadLinesAndClearsModified)
{
    TAnnotationList list;
    list.AddCircleMark(1, 1, 1, 0, 1);
    // Loading replaces the circle mark already in the list. One bad line makes the result false,
    // yet the good lines around it are kept in their order.
    EXPECT_FALSE(list.LoadFromStrings({kDefaultWithText, "06>abc 1 2 3", kDefaultWithoutText}));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items[0]->Text, "M 42");
    EXPECT_EQ(list.Items[1]->Text, "");
    EXPECT_FALSE(list.Modified);
    EXPECT_TRUE(list.LoadFromStrings({kDefaultWithoutText}));
    EXPECT_EQ(AnnotationListToStrings(list), std::vector<std::string>{kDefaultWithoutText});
}

// A user folder of its own with the test logo in its logo folder.
class AnnotationLogoLines : public ::testing::Test
{
protected:
    // Puts the same picture in three places: directly in the logo folder, in a subfolder and
    // outside. The symbolic link has an allowed name but leads outside.
    void SetUp() override
    {
        savedUserDir_ = GlobalOptions.Files.UserFilesDir;
        GlobalOptions.Files.UserFilesDir = root_.Path();
        std::filesystem::create_directories(root_ / "Logo/sub");
        std::filesystem::copy_file(std::string(ORVETICA_TEST_DATA) + "/png/logo.png",
                                   root_ / "Logo/logo.png");
        std::filesystem::copy_file(std::string(ORVETICA_TEST_DATA) + "/png/logo.png", root_ / "outside.png");
        std::filesystem::copy_file(std::string(ORVETICA_TEST_DATA) + "/png/logo.png",
                                   root_ / "Logo/sub/in.png");
        std::filesystem::create_symlink(root_ / "outside.png", root_ / "Logo/link.png");
    }
    // The options are global to the process, so later tests would otherwise look for their files
    // in this test's folder. The member root_ is destroyed after this has run.
    void TearDown() override { GlobalOptions.Files.UserFilesDir = savedUserDir_; }

    platform::test::TTempFolder root_;
    std::string savedUserDir_;
};

TEST_F(AnnotationLogoLines, ALogoLineLoadsItsPictureFromTheLogoFolder)
{
    // In a logo line the text part holds the caption and the file name, separated by a second >.
    const std::string line = "05>Sky>logo.png[Arial#10 0 0] 0 0 63 63 1 2 3 1 0";
    TAnnotation a;
    ASSERT_TRUE(a.FromText(line));
    EXPECT_EQ(a.Text, "Sky");
    ASSERT_TRUE(a.Logo->Loaded);
    EXPECT_EQ(a.LogoFileName(), "logo.png");
    EXPECT_EQ(a.Logo->Picture.Width, 500);
    // The 500 pixel picture is also kept at half and quarter size, hence 250 and 125.
    EXPECT_EQ(a.Logo->Half.Width, 250);
    EXPECT_EQ(a.Logo->Quarter.Height, 125);
    EXPECT_EQ(AnnotationToText(a), line);

    // A copy carries the pictures.
    const auto copy = a.Clone();
    EXPECT_TRUE(copy->Logo->Loaded);
    EXPECT_EQ(copy->Logo->Half.Width, 250);
    EXPECT_EQ(copy->Logo->Picture.GetPixel(250, 250), a.Logo->Picture.GetPixel(250, 250));
}

TEST_F(AnnotationLogoLines, NamesOutsideTheLogoFolderLoadNothing)
{
    for (const char* name : {"../outside.png", "sub/in.png", "link.png", "missing.png", "/etc/passwd"}) {
        TAnnotation a;
        // A name that cannot be used does not refuse the line: the caption is still read, and just
        // the picture and its file name stay empty.
        ASSERT_TRUE(a.FromText(std::string("05>Sky>") + name + "[Arial#10 0 0] 0 0 63 63 1 2 3 1 0")) << name;
        EXPECT_FALSE(a.Logo->Loaded) << name;
        EXPECT_EQ(a.Text, "Sky");
        EXPECT_EQ(a.LogoFileName(), "");
    }
    TAnnotation empty;
    ASSERT_TRUE(empty.FromText("05>[Arial#10 0 0] 0 0 63 63 1 2 3 1 0"));
    EXPECT_EQ(empty.Text, "");
    EXPECT_FALSE(empty.Logo->Loaded);
    TAnnotation noName;
    // Without the second > there is no file name, and Sky is not taken as the caption either.
    // Written again, the line keeps both separators with nothing between them.
    ASSERT_TRUE(noName.FromText("05>Sky[Arial#10 0 0] 0 0 63 63 1 2 3 1 0"));
    EXPECT_EQ(noName.Text, "");
    EXPECT_EQ(AnnotationToText(noName), "05>>[Arial#10 0 0] 0 0 63 63 1 2 3 1 0");
    // Only a logo loads a picture.
    TAnnotation text;
    // For the text kind a > is an ordinary character, so the whole string stays the text.
    ASSERT_TRUE(text.FromText("06>Sky>logo.png[Arial#10 0 0] 0 0 63 63 1 2 3 1 0"));
    EXPECT_EQ(text.Text, "Sky>logo.png");
    EXPECT_FALSE(text.Logo->Loaded);
}

} // namespace annotation_text_form_test
} // namespace ov
