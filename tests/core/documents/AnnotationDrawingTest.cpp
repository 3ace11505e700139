// Drawing annotations: figures on a bitmap, texts placed through a recording
// text canvas, the macros of their texts, logos and the saturation marks.

#include "core/base/fits/FitsCardsTestSupport.h"
#include "core/base/wcs/WcsTestHeaders.h"
#include "core/documents/DocumentTestSupport.h"
#include "core/documents/SurfaceTestSupport.h"

#include "base/SexagesimalTexts.h"
#include "base/options/TOVOptions.h"
#include "documents/annotations/AnnotationTextCanvas.h"
#include "documents/annotations/uAnnotate.h"
#include "documents/drawing/TImg32.h"
#include "platform/Processor.h"
#include "vcl/EOrvetica.h"
#include "vcl/JulianDates.h"
#include "vcl/TBitmap.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ov {
namespace annotation_drawing_test {

// Records every call; a text box's wrapped height is what the test sets.
class TRecordingTextCanvas : public IAnnotationTextCanvas
{
public:
    // One record serves both kinds of call. A line fills X and Y and leaves Box empty, a text box
    // fills Box and leaves the point at 0. Align holds the value of whichever alignment type the
    // call used.
    struct TCall
    {
        int32_t X = 0, Y = 0;
        int32_t Align = -1;
        std::string Text;
        bool Halo = false;
        TRect Box{};
    };
    std::vector<TAnnFont> Fonts;
    std::vector<TCall> Lines;
    std::vector<TCall> Boxes;
    int32_t WrappedHeight = 10;

    void SetFont(const TAnnFont& font) override { Fonts.push_back(font); }
    // Fixed sizes, 6 a character and 12 high, make every expected place computable by hand and
    // independent of installed fonts.
    int32_t TextWidth(std::string_view text) override { return 6 * static_cast<int32_t>(text.size()); }
    int32_t TextHeight(std::string_view) override { return 12; }
    void TextOutAligned(int32_t x, int32_t y, TAnnTextAlign align, std::string_view text, bool halo) override
    {
        Lines.push_back({x, y, align, std::string(text), halo, {}});
    }
    int32_t WrappedTextHeight(const TRect&, std::string_view) override { return WrappedHeight; }
    void DrawWrappedText(const TRect& rect, TAnnBoxAlign align, std::string_view text, bool halo) override
    {
        Boxes.push_back({0, 0, align, std::string(text), halo, rect});
    }
};

// Not black and with three different bytes, so that figures drawn in black and swapped colour
// channels count as a change too.
constexpr uint32_t kBackground = 0x102030;

// A bitmap of one colour with a surface attached to it.
struct TCanvasFixture
{
    // Declared before Surface, so the bitmap is destroyed after the surface that is attached to
    // it.
    vcl::TBitmap Bitmap;
    TImg32 Surface{true};

    TCanvasFixture(int32_t w, int32_t h) : Bitmap(w, h, vcl::TPixelFormat::pf32bit)
    {
        // The bitmap is attached first, so that Fill writes into its pixels.
        Surface.AttachBitmap(Bitmap);
        Surface.Fill(kBackground);
    }
    // The bounds of the pixels that changed; false when none did.
    bool ChangedBounds(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const
    {
        // The bounds start inside out, so the first changed pixel sets all four. If none is found,
        // x2 stays -1 and the result is false.
        x1 = y1 = 1 << 30;
        x2 = y2 = -1;
        for (int32_t y = 0; y < Surface.Height; ++y)
            for (int32_t x = 0; x < Surface.Width; ++x)
                if ((Surface.GetPixel(x, y) & 0xFFFFFF) != kBackground) {
                    x1 = std::min(x1, x);
                    y1 = std::min(y1, y);
                    x2 = std::max(x2, x);
                    y2 = std::max(y2, y);
                }
        return x2 >= 0;
    }
};

// How many pixels of Bitmap ($00RRGGBB, transparency byte dropped) Pick takes.
template <class F> int CountPixelsWhere(const vcl::TBitmap& bitmap, F pick)
{
    int n = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            n += pick(bitmap.Pixels32FromBottom(y)[x] & 0xFFFFFF) ? 1 : 0;
    return n;
}

class AnnotationDrawing : public ::testing::Test
{
protected:
    // The options are global to the process. They are reset on both sides of a test, so a changed
    // setting neither comes in nor leaks out.
    void SetUp() override { ResetGlobalOptions(); }
    void TearDown() override { ResetGlobalOptions(); }
};

TEST_F(AnnotationDrawing, EveryKindStaysWithinItsRectanglePlusItsWidth)
{
    // The loop runs past the last kind that has a figure. Kinds from akNone on must leave the
    // surface untouched but still write their text.
    for (int kind = akEllipse; kind <= 18; ++kind) {
        TCanvasFixture f(64, 64);
        TAnnotation a;
        a.Kind = static_cast<uint8_t>(kind);
        a.Rect = {20, 18, 44, 40};
        a.FigureColor = 0xFFFFFF;
        a.FigureWidth = 3;
        // A text box draws its background only when its transparency is not 0, so it needs a value
        // here to count as drawn.
        a.Transparency = kind == akTextBox ? 50 : 0;
        a.Text = "M 1";
        TRecordingTextCanvas canvas;
        DrawAnnotation(a, f.Surface, &canvas, {});
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        const bool drawn = f.ChangedBounds(x1, y1, x2, y2);
        EXPECT_EQ(drawn, kind < akNone) << "kind " << kind;
        // A ruler's ticks stand across its bar, up to the width plus 4 from
        // it, so they reach past the corners of a slanting one.
        const int32_t margin = kind == akRuler ? 3 + 3 + 4 : 3;
        if (drawn) {
            EXPECT_GE(x1, 20 - margin) << "kind " << kind;
            EXPECT_GE(y1, 18 - margin) << "kind " << kind;
            EXPECT_LE(x2, 44 + margin) << "kind " << kind;
            EXPECT_LE(y2, 40 + margin) << "kind " << kind;
        }
        // Every kind has its text, a text box in its rectangle.
        EXPECT_EQ(canvas.Lines.size() + canvas.Boxes.size(), 1u) << "kind " << kind;
    }
}

TEST_F(AnnotationDrawing, ATextBoxWithoutTransparencyDrawsNoBackground)
{
    TCanvasFixture f(64, 64);
    TAnnotation a;
    a.Kind = akTextBox;
    a.Rect = {10, 10, 50, 50};
    // The text canvas may be null, in which case only the figure part is drawn.
    DrawAnnotation(a, f.Surface, nullptr, {});
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    EXPECT_FALSE(f.ChangedBounds(x1, y1, x2, y2));
}

TEST_F(AnnotationDrawing, NothingIsDrawnOnASurfaceWithoutBitmap)
{
    // This surface has pixels of its own but no bitmap attached. Neither the figure nor the text
    // may be drawn on it.
    TImg32 plain(false);
    plain.SetSize(32, 32);
    plain.Fill(kBackground);
    TAnnotation a;
    a.Rect = {2, 2, 20, 20};
    TRecordingTextCanvas canvas;
    a.Text = "x";
    DrawAnnotation(a, plain, &canvas, {});
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(plain.GetPixel(x, y) & 0xFFFFFF, kBackground);
    EXPECT_TRUE(canvas.Lines.empty());
}

TEST_F(AnnotationDrawing, SaturationMarksAreHiddenByTheSwitchOnly)
{
    struct Case
    {
        uint8_t kind;
        uint32_t colour;
        bool hidden;
    };
    // The switch hides circles in exactly two colours. 0xFF0021 is one step away from a hidden
    // colour and stays visible, and so do other figures in the very same colours.
    const Case cases[] = {
        {akCircle, 0xFF0020, true},   {akCircle, 0xF8F800, true},     {akCircle, 0xFF0021, false},
        {akEllipse, 0xFF0020, false}, {akRectangle, 0xF8F800, false},
    };
    for (const bool hide : {false, true}) {
        GlobalOptions.HideDetectionMarks = hide;
        for (const Case& c : cases) {
            TAnnotationList list;
            list.AddCircleMark(32, 32, 10, c.colour, 3);
            // AddCircleMark makes a circle, so the kind is replaced afterwards to get the same
            // mark with another figure.
            list.Items[0]->Kind = c.kind;
            vcl::TBitmap bitmap(64, 64, vcl::TPixelFormat::pf32bit);
            DrawAnnotationList(list, bitmap, {});
            // The new bitmap is all zero, so a single non-zero pixel shows that the mark was
            // drawn.
            const bool drawn = CountPixelsWhere(bitmap, [](uint32_t p) { return p != 0; }) > 0;
            EXPECT_EQ(drawn, !(hide && c.hidden)) << std::hex << c.colour << " kind " << int{c.kind};
        }
    }
}

TEST_F(AnnotationDrawing, SelectedAnnotationsGetTheirHandles)
{
    TAnnotationList list;
    auto a = std::make_unique<TAnnotation>();
    // This kind has no figure of its own, so the pixels in the fill colour can only come from the
    // handles.
    a->Kind = akNone;
    a->Rect = {10, 10, 50, 40};
    list.Add(std::move(a));
    vcl::TBitmap bitmap(64, 64, vcl::TPixelFormat::pf32bit);
    const auto handleFill = [](uint32_t p) { return p == 0xE0E0E0; };
    DrawAnnotationList(list, bitmap, {});
    EXPECT_EQ(CountPixelsWhere(bitmap, handleFill), 0);
    list.Items[0]->SetSelected(true);
    DrawAnnotationList(list, bitmap, {});
    EXPECT_GT(CountPixelsWhere(bitmap, handleFill), 0);
    // The point (30, 25) is the middle of the rectangle. The handles belong to its edge and leave
    // the inside free.
    EXPECT_EQ(bitmap.Pixels32FromBottom(25)[30], 0u);
}

TEST_F(AnnotationDrawing, AListNeedsA32BitBitmap)
{
    TAnnotationList list;
    list.AddCircleMark(5, 5, 3, 0xFFFFFF, 1);
    // With 24 bits the call has to throw instead of converting the bitmap.
    vcl::TBitmap bitmap(16, 16, vcl::TPixelFormat::pf24bit);
    EXPECT_THROW(DrawAnnotationList(list, bitmap, {}), EOrvetica);
}

// Text places on a 64-pixel-high surface for the rectangle (10, 20)-(30, 40)
// and text size 10: the centre x 20, "Top" v 19, "Down" v 47, the middle v 38.
TEST_F(AnnotationDrawing, TextsArePlacedByPositionAndKind)
{
    struct Case
    {
        uint8_t kind;
        uint8_t pos;
        TAnnRect rect;
        int32_t u, v;
        TAnnTextAlign align;
    };
    // Image rows count from the bottom and canvas rows from the top, so row y becomes 63 - y. The
    // upper edge 40 becomes 23, and the text stands 4 above it at 19. The lower edge 20 becomes 43
    // and gives 47.
    const TAnnRect r{10, 20, 30, 40};
    // The same rectangle with its first point at the top. An arrow's text stands at the first
    // point, on the side away from the other end, so it moves from below the figure to above it.
    const TAnnRect downArrow{10, 40, 30, 20};
    // With atpCenter a rectangle has its text in the middle, while arrows and crosses choose a
    // place and an alignment of their own beside their lines.
    const Case cases[] = {
        {akRectangle, atpTop, r, 20, 19, ataCenterBottom},
        {akRectangle, atpDown, r, 20, 47, ataCenterTop},
        {akRectangle, atpLeft, r, -2, 38, ataRightBaseline},
        {akRectangle, atpRight, r, 42, 38, ataLeftBaseline},
        {akRectangle, atpCenter, r, 20, 38, ataCenterBaseline},
        {akArrow, atpCenter, r, 10, 47, ataCenterTop},
        {akArrow, atpCenter, downArrow, 10, 19, ataCenterBottom},
        {akCrossV, atpCenter, r, 9, 38, ataRightBaseline},
        {akCrossH, atpCenter, r, 20, 28, ataCenterBottom},
        {akCrossNE, atpCenter, r, 20, 42, ataCenterTop},
        {akCrossNW, atpCenter, r, 20, 42, ataCenterTop},
        {akCrossSW, atpCenter, r, 20, 28, ataCenterBottom},
    };
    for (const Case& c : cases) {
        TCanvasFixture f(64, 64);
        TAnnotation a;
        a.Kind = c.kind;
        a.TextPos = c.pos;
        a.Rect = c.rect;
        a.Text = "NGC";
        TRecordingTextCanvas canvas;
        DrawAnnotation(a, f.Surface, &canvas, {});
        ASSERT_EQ(canvas.Lines.size(), 1u) << int{c.kind} << "/" << int{c.pos};
        EXPECT_EQ(canvas.Lines[0].X, c.u) << int{c.kind} << "/" << int{c.pos};
        EXPECT_EQ(canvas.Lines[0].Y, c.v) << int{c.kind} << "/" << int{c.pos};
        EXPECT_EQ(canvas.Lines[0].Align, c.align) << int{c.kind} << "/" << int{c.pos};
        EXPECT_EQ(canvas.Lines[0].Text, "NGC");
    }
}

TEST_F(AnnotationDrawing, SeveralLinesStepByOneAndAHalfTextSizes)
{
    struct Case
    {
        uint8_t kind;
        uint8_t pos;
        int32_t textSize;
        std::vector<int32_t> v;
    };
    // One line keeps the place a single text would have: the last line above the figure, the first
    // below it, the middle one at the sides and in the centre. The others follow in steps of 15
    // for text size 10, so "Top" gives -11, 4 and 19.
    const Case cases[] = {
        {akRectangle, atpTop, 10, {-11, 4, 19}},  {akRectangle, atpDown, 10, {47, 62, 77}},
        {akRectangle, atpLeft, 10, {23, 38, 53}}, {akRectangle, atpCenter, 10, {23, 38, 53}},
        {akArrow, atpCenter, 10, {47, 62, 77}},   {akCrossH, atpCenter, 10, {-2, 13, 28}},
        {akRectangle, atpDown, 7, {47, 57, 67}}, // 10.5 rounds to even
    };
    for (const Case& c : cases) {
        TCanvasFixture f(64, 64);
        TAnnotation a;
        a.Kind = c.kind;
        a.TextPos = c.pos;
        a.TextSize = c.textSize;
        a.Rect = {10, 20, 30, 40};
        // A carriage return separates the lines, and each line reaches the canvas as a call of its
        // own.
        a.Text = "A\rB\rC";
        TRecordingTextCanvas canvas;
        DrawAnnotation(a, f.Surface, &canvas, {});
        ASSERT_EQ(canvas.Lines.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(canvas.Lines[i].Y, c.v[i]) << int{c.kind} << "/" << int{c.pos} << " line " << i;
            EXPECT_EQ(canvas.Lines[i].Text, std::string(1, static_cast<char>('A' + i)));
        }
    }
}

TEST_F(AnnotationDrawing, TextBoxesFillTheirRectangleAlignedByPosition)
{
    // Rect (10, 20)-(50, 40) on 64 rows: canvas box left 10, top 23, right
    // 50, bottom 43, 20 rows of room for a text 10 high.
    struct Case
    {
        uint8_t pos;
        int32_t top;
        TAnnBoxAlign align;
    };
    // Only the top of the box moves. A text 10 high leaves 10 of the 20 rows free, so it starts at
    // 23 for "Top", at 43 - 10 = 33 for "Down" and at 23 + 5 = 28 for the others.
    const Case cases[] = {
        {atpTop, 23, abaLeft},    {atpDown, 33, abaLeft},     {atpLeft, 28, abaLeft},
        {atpRight, 28, abaRight}, {atpCenter, 28, abaCenter},
    };
    for (const Case& c : cases) {
        TCanvasFixture f(64, 64);
        TAnnotation a;
        a.Kind = akTextBox;
        a.TextPos = c.pos;
        // The corners are given in reverse order, and the box must still come out with left below
        // right and top below bottom.
        a.Rect = {50, 40, 10, 20};
        a.Text = "a long text";
        // Style 4 is the bit for the halo. Bold and italic are the lower two bits, which the font
        // test sets together as 3.
        a.TextStyle = 4;
        TRecordingTextCanvas canvas;
        DrawAnnotation(a, f.Surface, &canvas, {});
        ASSERT_EQ(canvas.Boxes.size(), 1u);
        const TRect& box = canvas.Boxes[0].Box;
        EXPECT_EQ(box.Left, 10);
        EXPECT_EQ(box.Right, 50);
        EXPECT_EQ(box.Bottom, 43);
        EXPECT_EQ(box.Top, c.top) << int{c.pos};
        EXPECT_EQ(canvas.Boxes[0].Align, c.align) << int{c.pos};
        EXPECT_TRUE(canvas.Boxes[0].Halo);
    }
    // A text taller than the box is left for the box to clip.
    TCanvasFixture f(64, 64);
    TAnnotation a;
    a.Kind = akTextBox;
    a.TextPos = atpDown;
    a.Rect = {10, 20, 50, 40};
    a.Text = "x";
    TRecordingTextCanvas canvas;
    // Placed from the bottom, this text would start at 43 - 30 = 13, above the box. The start is
    // held at the box top 23 instead.
    canvas.WrappedHeight = 30;
    DrawAnnotation(a, f.Surface, &canvas, {});
    ASSERT_EQ(canvas.Boxes.size(), 1u);
    EXPECT_EQ(canvas.Boxes[0].Box.Top, 23);
}

TEST_F(AnnotationDrawing, TheFontFollowsTheAnnotation)
{
    TCanvasFixture f(64, 64);
    TAnnotation a;
    a.Text = "x";
    a.TextName = "DejaVu Serif";
    a.TextSize = 20;
    a.TextStyle = 3;
    a.TextColor = 0x112233;
    a.TextPos = atpNone;
    TRecordingTextCanvas canvas;
    DrawAnnotation(a, f.Surface, &canvas, {});
    // Without a text position no text is written, and the canvas is not even given a font.
    EXPECT_TRUE(canvas.Fonts.empty());
    a.TextPos = atpTop;
    DrawAnnotation(a, f.Surface, &canvas, {});
    ASSERT_EQ(canvas.Fonts.size(), 1u);
    EXPECT_EQ(canvas.Fonts[0].Name, "DejaVu Serif");
    EXPECT_EQ(canvas.Fonts[0].Size, 20);
    // The annotation and the font store red and blue in opposite order, so 0x112233 arrives as
    // 0x332211.
    EXPECT_EQ(canvas.Fonts[0].Color, 0x332211u);
    EXPECT_TRUE(canvas.Fonts[0].Bold);
    EXPECT_TRUE(canvas.Fonts[0].Italic);
    EXPECT_FALSE(canvas.Lines[0].Halo);
}

TEST_F(AnnotationDrawing, FittingMovesTheTextInsideTheImage)
{
    struct Case
    {
        uint8_t pos;
        TAnnRect rect;
        uint8_t fitted;
    };
    // Texts 18 wide ("abc" at 6 a character) and 12 high on 100 x 80.
    const Case cases[] = {
        {atpDown, {40, 12, 60, 30}, atpTop},    {atpDown, {40, 13, 60, 30}, atpDown},
        {atpLeft, {29, 10, 60, 30}, atpRight},  {atpLeft, {30, 10, 60, 30}, atpLeft},
        {atpRight, {10, 10, 70, 30}, atpLeft},  {atpRight, {10, 10, 69, 30}, atpRight},
        {atpTop, {10, 10, 60, 67}, atpDown},    {atpTop, {10, 10, 60, 66}, atpTop},
        {atpCenter, {0, 0, 99, 79}, atpCenter},
    };
    for (const Case& c : cases) {
        TAnnotation a;
        a.Text = "abc";
        a.TextPos = c.pos;
        a.Rect = c.rect;
        TRecordingTextCanvas canvas;
        // The canvas is needed only to measure the text. The call changes TextPos of the
        // annotation itself, and a centred text is never moved.
        a.FitTextPosition(canvas, 100, 80);
        EXPECT_EQ(a.TextPos, c.fitted) << int{c.pos} << " " << c.rect.x1 << "," << c.rect.y1;
    }
}

class AnnotationMacros : public test::DocumentTest
{
};

TEST_F(AnnotationMacros, TimesFileNameAndMissingValues)
{
    // 43832 is the day number of 2020-01-02, and the fraction adds the time of day in seconds.
    const double jd = DateTimeToJulian(43832.0 + (3 * 3600 + 4 * 60 + 5) / 86400.0); // 2020-01-02 03:04:05
    TAnnParams p;
    p.UT = jd;
    // Local time is two hours ahead, so an expansion that mixes up %UT and %LT gives 03 where 05
    // is expected.
    p.LT = jd + 2.0 / 24;
    p.FileName = "m42.fit";
    const TAnnRect r;
    struct Case
    {
        const char* text;
        const char* expanded;
    };
    // A format that is empty or lacks its closing quote leaves %UT as written, and an empty one
    // also stops the later %UT in the same text. Without an image the sky positions become
    // question marks.
    const Case cases[] = {
        {"%UT\"hh:nn\" UT", "03:04 UT"},
        {"%LT\"hh:nn\"/%UT\"yyyy-mm-dd\"", "05:04/2020-01-02"},
        {"a %UT\"hh\" b %UT\"nn\"", "a 03 b 04"},
        {"%UT\"\" %UT\"hh\"", "%UT\"\" %UT\"hh\""},
        {"%UT\"hh", "%UT\"hh"},
        {"%FILENAME, %FILENAME", "m42.fit, m42.fit"},
        {"%TIME\"hh:nn:ss\"", "03:04:05"},
        {"t=%TIME\"hh", "t=??:???h"},
        {"%PRA %PDEC / %CRA %CDEC", "?? ?? ??.? ?? ?? ?? / ?? ?? ??.? ?? ?? ??"},
        {"no macro", "no macro"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandAnnotationMacros(c.text, r, p), c.expanded) << c.text;

    // A time of 0 counts as unknown, and the format is replaced by as many question marks as it
    // has characters, five for hh:nn.
    p.UT = 0;
    EXPECT_EQ(ExpandAnnotationMacros("%UT\"hh:nn\"", r, p), "?????");
    // A value holding a macro is not expanded again.
    p.FileName = "%FILENAME%UT\"hh\"";
    EXPECT_EQ(ExpandAnnotationMacros("%FILENAME", r, p), "%FILENAME%UT\"hh\"");
}

TEST_F(AnnotationMacros, SkyPositionsAndHeaderKeywordsComeFromTheImage)
{
    auto doc = MakeDocument(192, 192);
    TAImage& image = *doc->Image;
    image.Header = test::HeaderOfCards({"SIMPLE  =                    T", "END"});
    image.Header.SetString("OBJECT", "Orion", true);
    TAnnParams p;
    p.Image = &image;
    TAnnRect r;
    r.InitCentered(40, 60, 10, 10);
    // An image alone is not enough for a sky position. The header keyword is found, while the
    // position stays unknown until the image has a coordinate solution.
    EXPECT_EQ(ExpandAnnotationMacros("%PRA|%OBJECT", r, p), "?? ?? ??.?|Orion");

    ASSERT_TRUE(image.Wcs.ReadFromHeader(test::HeaderOfCards(test::FixtureCards("1904-66_TAN.hdr"))));
    // The solution was read straight into Wcs, so the flag that announces it has to be set
    // separately.
    image.HasWcs = true;
    double ra = 0, dec = 0;
    // %PRA and %PDEC belong to the centre of the annotation's rectangle, %CRA and %CDEC further
    // down to the centre of the image.
    image.PixelToSkyDeg(r.CenterXF(), r.CenterYF(), ra, dec);
    EXPECT_EQ(ExpandAnnotationMacros("%PRA %PDEC", r, p), RAToTextS1(ra) + " " + DecToTextS0(dec));
    ASSERT_TRUE(image.CenterCoordinates(false, ra, dec));
    EXPECT_EQ(ExpandAnnotationMacros("%CRA/%CDEC", r, p), RAToTextS1(ra) + "/" + DecToTextS0(dec));
}

TEST_F(AnnotationMacros, ADocumentRendersItsImageWithItsAnnotations)
{
    auto doc = MakeDocument(30, 20, false, 0.0f);
    doc->FilePath = "/data/m42.fit";
    TAnnParams params;
    doc->GetAnnParams(params);
    EXPECT_EQ(params.Image, doc->Image.get());
    EXPECT_EQ(params.FileName, "m42.fit");
    EXPECT_EQ(params.UT, doc->ObservationDate());
    EXPECT_EQ(params.LT, doc->LocalObservationDate());

    // Both the size and the format are wrong on purpose, so rendering has to set them itself.
    vcl::TBitmap bitmap(3, 3, vcl::TPixelFormat::pf24bit);
    doc->RenderToBitmap(bitmap);
    ASSERT_EQ(bitmap.PixelFormat(), vcl::TPixelFormat::pf32bit);
    ASSERT_EQ(bitmap.Width(), 30);
    ASSERT_EQ(bitmap.Height(), 20);
    // A pixel far from the annotation, kept to show that the second rendering changes nothing but
    // the point.
    const uint32_t ground = bitmap.Pixels32FromBottom(0)[0];
    auto point = std::make_unique<TAnnotation>();
    point->Kind = akPoint;
    point->Rect.InitCentered(10, 12, 0, 0);
    point->FigureColor = 0x00FF00;
    point->TextPos = atpNone;
    doc->Annotations->Add(std::move(point));
    doc->RenderToBitmap(bitmap);
    // Annotation rows count from the bottom like the bitmap access used here, so the point at (10,
    // 12) is found at row 12, column 10.
    EXPECT_EQ(bitmap.Pixels32FromBottom(12)[10] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(bitmap.Pixels32FromBottom(0)[0], ground);
}

// A user folder of its own with the test logo in its logo folder.
class AnnotationLogoDrawing : public AnnotationDrawing
{
protected:
    void SetUp() override
    {
        // The base class resets the options, so it has to run before the user folder is set, or
        // the setting would be lost.
        AnnotationDrawing::SetUp();
        GlobalOptions.Files.UserFilesDir = root_.Path();
        std::filesystem::create_directories(root_ / "Logo");
        std::filesystem::copy_file(std::string(ORVETICA_TEST_DATA) + "/png/logo.png",
                                   root_ / "Logo/logo.png");
    }

    // As a member the folder lasts for the whole test. TearDown resets the option that names it
    // before the member is destroyed.
    platform::test::TTempFolder root_;
};

TEST_F(AnnotationLogoDrawing, LogosAreDrawnUnscaledOrFromTheirSmallerCopies)
{
    TAnnotation a;
    a.Kind = akLogo;
    // Only the file name is given. The logo is looked up in the Logo folder below the user folder
    // that SetUp prepared.
    a.LoadLogo("logo.png");
    ASSERT_TRUE(a.Logo->Loaded);
    const TImg32& picture = a.Logo->Picture;

    // Room for the whole picture: drawn at its own size, never enlarged.
    a.Rect.InitCentered(400, 400, 700, 700);
    TCanvasFixture big(800, 800);
    DrawAnnotation(a, big.Surface, nullptr, {});
    TCanvasFixture expected(800, 800);
    picture.DrawCenteredTo(expected.Surface, 400, 400, 1.0f, platform::UseSSE());
    // The complete bitmaps are compared, so size, place and blending all have to match a direct
    // drawing of the picture.
    EXPECT_EQ(test::Dump(big.Surface), test::Dump(expected.Surface));

    // m = (151 + 4 + 1) / 500 = 0.312: the half-size copy at 2m.
    a.Rect.InitCentered(100, 100, 150, 150);
    // The rectangle is 151 pixels wide with both edges counted. The scaled logo is 500 * 0.312 =
    // 156 wide, and the half-size copy needs twice the scale, 0.624, to reach the same width.
    TCanvasFixture small(200, 200);
    DrawAnnotation(a, small.Surface, nullptr, {});
    const float m = 156.0f / static_cast<float>(picture.Width);
    TCanvasFixture fromHalf(200, 200);
    a.Logo->Half.DrawScaledTo(fromHalf.Surface, 100, 100, 1.0f, 2 * m, platform::UseSSE());
    EXPECT_EQ(test::Dump(small.Surface), test::Dump(fromHalf.Surface));
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(small.ChangedBounds(x1, y1, x2, y2));
    // The scale leaves room for the line width and a pixel: 2.5 pixels a side.
    EXPECT_GE(x1, 100 - 75 - 3);
    EXPECT_LE(x2, 100 + 75 + 3);

    // Not loaded: the placeholder inside the rectangle.
    TAnnotation none;
    none.Kind = akLogo;
    none.Rect = {10, 10, 60, 40};
    TCanvasFixture placeholder(80, 80);
    DrawAnnotation(none, placeholder.Surface, nullptr, {});
    ASSERT_TRUE(placeholder.ChangedBounds(x1, y1, x2, y2));
    EXPECT_GE(x1, 10);
    EXPECT_LE(x2, 60);
}

} // namespace annotation_drawing_test
} // namespace ov
