#include "tools/PixelEditor.h"
#include "base/image/TAImage.h"
#include "core/documents/DocumentTestSupport.h"
#include "platform/Clock.h"
#include "tools/PixelEditorCells.h"
#include "tools/PixelEditorGlyphs.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ov::test::pixel_editor {

TEST(PixelEditorCells, ValuesAsCellsShowThem)
{
    const struct
    {
        double v;
        const char* text;
    } cases[] = {
        {12345678, "12.34568m"},
        {-12345678, "-12.34568m"},
        {3.25, "3.25000"},
        {-0.5, "-0.50000"},
        {12.34, "12.3400"},
        {1234.5, "1234.50"},
        {99999.5, "99999.5"},
        {100000.5, "100000.5"},
        {42, "42"},
        {0, "0"},
        {2.5e9, "2.5g"},
        {999999999999999.0, "1000000g"},
        {1e15, "---"},
        {-1e300, "---"},
        {std::numeric_limits<double>::quiet_NaN(), "---"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCellValue(c.v), c.text) << c.v;
}

TEST(PixelEditorCells, TypedTextsAsValues)
{
    EXPECT_DOUBLE_EQ(ParseCellValue("12.5m"), 12500000.0);
    EXPECT_DOUBLE_EQ(ParseCellValue("3g"), 3e9);
    EXPECT_DOUBLE_EQ(ParseCellValue("-0.5"), -0.5);
    EXPECT_DOUBLE_EQ(ParseCellValue(""), 0.0);
    EXPECT_DOUBLE_EQ(ParseCellValue("-"), 0.0);
    EXPECT_EQ(AdjustTypedValue("12.5", 1), "13.5000");
    EXPECT_EQ(AdjustTypedValue("", -1), "-1");
}

TEST(PixelEditorCells, TypingRules)
{
    const struct
    {
        const char* keys;
        const char* text;
    } cases[] = {
        {".", "0."},
        {"-.", "-0."},
        {"1-", "1"},
        {"--", "-"},
        {"1.2.3", "1.23"},
        {",5", "0.5"},
        {"a1x", "1"},
        {"12m3", "12m"},
        {"5gm", "5g"},
        {"1234567890", "123456789"},
        {"-12345678.", "-12345678"},
        {"1234567.", "1234567."},
    };
    for (const auto& c : cases) {
        std::string text;
        for (const char* k = c.keys; *k; k++)
            TypeCellCharacter(text, *k);
        EXPECT_EQ(text, c.text) << c.keys;
    }
}

TEST(PixelEditorGlyphs, DesignBitmapsDecodeAndAdvance)
{
    // Intensity is (red shr 6) xor 3; rows are kept bottom first.
    vcl::TBitmap design(5 * TCellFont::kSlots, 9, vcl::TPixelFormat::pf32bit);
    for (int32_t y = 0; y < 9; y++)
        for (int32_t x = 0; x < design.Width(); x++)
            design.Pixels32FromBottom(y)[x] = 0xFFFFFF;
    design.Pixels32FromBottom(0)[5 * 7 + 1] = 0x000000; // glyph 7, bottom row, column 1
    design.Pixels32FromBottom(8)[5 * 3 + 4] = 0x40FFFF; // glyph 3, top row, column 4
    design.Pixels32FromBottom(2)[0] = 0x9F0000;
    TCellFont font;
    ReadCellFont(font, design);
    EXPECT_EQ(font.At(7, 0, 1), 3);
    EXPECT_EQ(font.At(3, 8, 4), 2);
    EXPECT_EQ(font.At(0, 2, 0), 1);
    EXPECT_EQ(font.At(0, 0, 0), 0);

    // The fonts' own design bitmaps have their sizes, and ink only where the
    // advance leaves room before the next glyph.
    EXPECT_EQ(SmallCellFontDesign().Width(), 80);
    EXPECT_EQ(BigCellFontDesign().Width(), 96);
    EXPECT_EQ(BigCellFontDesign().Height(), 11);
    for (const TCellFont* f : {&SmallCellFont(), &BigCellFont()})
        for (int32_t slot = 0; slot <= 11; slot++)
            for (int32_t r = 0; r < f->Height; r++)
                for (int32_t c = CellGlyphAdvance(*f, slot) - 1; c < f->Width; c++)
                    EXPECT_LT(f->At(slot, r, c), 2) << "slot " << slot << " row " << r << " column " << c;
    EXPECT_EQ(SmallCellFont().At(8, 3, 0), 3); // an "8" has ink

    EXPECT_EQ(CellTextWidth(SmallCellFont(), "12.5m"), 3 + 5 + 3 + 5 + 5);
    EXPECT_EQ(CellTextWidth(BigCellFont(), "-7 "), 5 + 6 + 3);
}

class PixelEditorTest : public ShownDocumentTest
{
protected:
    void SetUp() override
    {
        ShownDocumentTest::SetUp();
        platform::SetClock(&clock);
    }
    void TearDown() override
    {
        platform::SetClock(nullptr);
        ShownDocumentTest::TearDown();
    }

    // A document shown in a window with a ramp of whole values (x + 1000 y)
    // and the editor on it at (X, Y).
    TAstroDocument* Open(int32_t w, int32_t h, int32_t x, int32_t y, bool color = false)
    {
        TAstroDocument* doc = Shown(w, h);
        if (color) doc->Image->SetColor(true);
        for (int32_t j = 0; j < h; j++)
            for (int32_t i = 0; i < w; i++) {
                const float v = static_cast<float>(i + 1000 * j);
                doc->Image->SetPixelRGB(i, j, v + 1, v, v + 2);
            }
        doc->Image->SetLevels(0, static_cast<float>(w + 1000 * h), 0);
        editor.Document = doc;
        editor.CentreX = x;
        editor.CentreY = y;
        editor.Start();
        return doc;
    }
    // The grid-panel position of the middle of the cell showing pixel (X, Y).
    TPoint CellCentre(int32_t x, int32_t y) const
    {
        const int32_t j = x - editor.CentreX + editor.Cols() / 2;
        const int32_t i = y - editor.CentreY + editor.Rows() / 2;
        return {j * editor.CellW + editor.CellW / 2,
                editor.GridBitmap.Height() - 1 - (i * editor.CellH + editor.CellH / 2)};
    }
    // Each character as the grid gets it: a key down (no pad minus), then the character.
    void Type(const char* keys)
    {
        for (const char* k = keys; *k; k++) {
            editor.KeyDown(0, {});
            editor.KeyPress(*k);
        }
    }
    int32_t CountChanged(const TAImage& before, const TAImage& after)
    {
        int32_t n = 0;
        for (int32_t y = 0; y < before.Height(); y++)
            for (int32_t x = 0; x < before.Width(); x++)
                n += before.GetPixel(x, y) != after.GetPixel(x, y);
        return n;
    }
    std::unique_ptr<TAImage> Copy(const TAImage& image)
    {
        auto copy = std::make_unique<TAImage>();
        image.CopyTo(*copy);
        return copy;
    }

    platform::TManualClock clock{100000};
    TPixelEditor editor;
};

TEST_F(PixelEditorTest, GridGeometryAndShownCoordinates)
{
    TAstroDocument* doc = Open(200, 100, 50, 40);
    EXPECT_EQ(editor.Cols(), 600 / 42);
    EXPECT_EQ(editor.Rows(), 400 / 15);
    // The middle cell shows the centre; the bottom row the lowest image row.
    const TPoint c = CellCentre(50, 40);
    EXPECT_EQ(editor.CellAt(c.x, c.y).x, 50);
    EXPECT_EQ(editor.CellAt(0, editor.GridBitmap.Height() - 1).x, 50 - editor.Cols() / 2);
    EXPECT_EQ(editor.CellAt(0, editor.GridBitmap.Height() - 1).y, 40 - editor.Rows() / 2);
    editor.CurX = editor.CurY = 0;
    const int32_t expected[4][2] = {{0, 0}, {1, 1}, {0, 99}, {1, 100}};
    for (int32_t mode = 0; mode < 4; mode++) {
        editor.SetOriginMode(mode);
        EXPECT_EQ(editor.CursorText(),
                  "X,Y = " + std::to_string(expected[mode][0]) + "," + std::to_string(expected[mode][1]));
    }
    EXPECT_FALSE(editor.SetZoomLevel(20));
    EXPECT_FALSE(editor.SetZoomLevel(6));
    EXPECT_EQ(editor.ZoomLevel, 13);
    EXPECT_TRUE(doc->CanUndo() == false);
}

TEST_F(PixelEditorTest, EveryLevelDrawsItsCells)
{
    Open(300, 300, 150, 150);
    const TSelRect unused{};
    (void)unused;
    const int32_t sizes[13][2] = {{2, 2},   {3, 3},   {4, 4},   {6, 6},   {10, 10}, {16, 15}, {42, 15},
                                  {46, 19}, {46, 45}, {64, 45}, {64, 62}, {80, 62}, {80, 77}};
    for (int32_t level = 7; level <= 19; level++) {
        ASSERT_TRUE(editor.SetZoomLevel(level));
        EXPECT_EQ(editor.CellW, sizes[level - 7][0]);
        EXPECT_EQ(editor.CellH, sizes[level - 7][1]);
        editor.Refresh();
        // Cell (1, 1) is no cursor cell; its inside holds the fill, its left
        // column is lighter and its bottom row darker above level 10.
        const int32_t left = editor.CellW;
        const int32_t bottom = editor.CellH;
        const uint32_t inner = editor.GridBitmap.Pixels32FromBottom(bottom + editor.CellH / 2)[left + 1];
        const uint32_t leftEdge = editor.GridBitmap.Pixels32FromBottom(bottom + editor.CellH / 2)[left];
        const uint32_t bottomEdge = editor.GridBitmap.Pixels32FromBottom(bottom)[left + 1];
        if (level <= 10) {
            EXPECT_EQ(leftEdge, inner) << level;
            EXPECT_EQ(bottomEdge, inner) << level;
        } else {
            EXPECT_GE(leftEdge & 0xFF, inner & 0xFF) << level;
            EXPECT_LT(bottomEdge & 0xFF, inner & 0xFF) << level;
        }
    }
}

TEST_F(PixelEditorTest, ASevenIsWrittenInItsCell)
{
    TAstroDocument* doc = Open(20, 20, 10, 10);
    editor.DarkLook = false;
    doc->Image->SetPixelRGB(11, 10, 0, 7, 0);
    editor.Refresh();
    // Level 13: "7" is 4 pixels wide, so it starts at (42 - 4) div 2 = 19;
    // the glyph sits (15 - 9) div 2 = 3 above the cell's bottom. Its top row
    // "###" is full ink: black on the light look; the pixel after it is fill.
    const int32_t left = (11 - 10 + editor.Cols() / 2) * 42;
    const int32_t bottom = (10 - 10 + editor.Rows() / 2) * 15;
    const uint32_t* row = editor.GridBitmap.Pixels32FromBottom(bottom + 3 + 7);
    for (int32_t u = 0; u < 3; u++)
        EXPECT_EQ(row[left + 19 + u], 0u);
    const uint32_t fill = editor.GridBitmap.Pixels32FromBottom(bottom + 7)[left + 3];
    EXPECT_EQ(row[left + 19 + 3], fill);
    EXPECT_NE(fill, 0u);

    // Dark look: ink adds 128 to the fill instead.
    editor.ToggleDarkLook();
    const uint32_t darkFill = editor.GridBitmap.Pixels32FromBottom(bottom + 7)[left + 3];
    const uint32_t ink = editor.GridBitmap.Pixels32FromBottom(bottom + 10)[left + 19];
    EXPECT_EQ(ink & 0xFF, std::min(255u, (darkFill & 0xFF) + 128));
}

TEST_F(PixelEditorTest, SelectedPointsAreFramedInDots)
{
    TAstroDocument* doc = Open(40, 40, 20, 20);
    editor.DarkLook = false;
    doc->SelectPoint(21, 19);
    editor.Refresh();
    // The cell's lower-left corner; the frame runs one pixel outside it on
    // the left and below, on an even box of 42 x 16, dotted (u + v even).
    const int32_t a = (21 + editor.Cols() / 2 - 20) * 42;
    const int32_t b = (19 + editor.Rows() / 2 - 20) * 15;
    const uint32_t mark = 0x000060;
    const auto at = [&](int32_t x, int32_t y) { return editor.GridBitmap.Pixels32FromBottom(y)[x]; };
    EXPECT_EQ(at(a - 1, b - 1), mark);
    EXPECT_NE(at(a, b - 1), mark);
    EXPECT_EQ(at(a + 1, b - 1), mark);
    EXPECT_EQ(at(a + 41, b - 1), mark);
    EXPECT_EQ(at(a - 1, b + 15), mark);
    EXPECT_EQ(at(a + 41, b + 15), mark);
    EXPECT_NE(at(a + 20, b + 7), mark);
    // The "S" key makes the cursor pixel the selected point.
    editor.KeyDown('S', {});
    int32_t px = 0;
    int32_t py = 0;
    ASSERT_TRUE(doc->GetPointPixel(0, px, py));
    EXPECT_EQ(px, 20);
    EXPECT_EQ(py, 20);
}

TEST_F(PixelEditorTest, TypingBelowTheTextLevelShowsInItsOwnBox)
{
    Open(40, 40, 20, 20);
    editor.DarkLook = false;
    editor.SetZoomLevel(10);
    Type("8");
    // " 8" is 6 pixels wide over a 6 x 6 cell: its box of 9 rows from
    // (6 - 9) div 2 = -1 is filled with the typing colour, the glyph black.
    const int32_t left = (editor.Cols() / 2) * 6;
    const int32_t bottom = (editor.Rows() / 2) * 6;
    const uint32_t typing = 0x90D0FF;
    const auto at = [&](int32_t x, int32_t y) { return editor.GridBitmap.Pixels32FromBottom(y)[x]; };
    EXPECT_EQ(at(left, bottom + 7), typing);
    EXPECT_EQ(at(left, bottom - 1), typing);
    EXPECT_NE(at(left, bottom + 8), typing);
    EXPECT_EQ(at(left + 1, bottom + 2), 0u); // the "8"'s left column, glyph row 3
    // No cursor frame while typing below the text level.
    EXPECT_NE(at(left + 5, bottom), 0x000080u);
}

TEST_F(PixelEditorTest, TypingWritesIntoThePixel)
{
    TAstroDocument* doc = Open(50, 40, 20, 20);
    editor.CurX = 21;
    Type("12.5m");
    EXPECT_TRUE(editor.Typing);
    EXPECT_EQ(editor.TypedText, "12.5m");
    EXPECT_TRUE(editor.NoUndoYet);
    editor.KeyDown(vcl::VK_RETURN, {});
    EXPECT_FALSE(editor.Typing);
    EXPECT_FLOAT_EQ(doc->Image->GetPixel(21, 20), 12500000.0f);
    EXPECT_FALSE(editor.NoUndoYet);
    EXPECT_EQ(editor.FirstEditX, 21);
    EXPECT_TRUE(editor.UndoEnabled);

    // Esc drops the text; after the numeric-pad minus no "-" is typed.
    Type("77");
    editor.KeyDown(vcl::VK_ESCAPE, {});
    EXPECT_FALSE(editor.Typing);
    EXPECT_FLOAT_EQ(doc->Image->GetPixel(21, 20), 12500000.0f);
    const int32_t level = editor.ZoomLevel;
    editor.KeyDown(vcl::VK_SUBTRACT, {});
    editor.KeyPress('-');
    EXPECT_FALSE(editor.Typing);
    EXPECT_EQ(editor.ZoomLevel, level - 1);

    // The wheel steps a typed value; without typing it steps the display
    // range (or zooms, as the options say).
    Type("5");
    EXPECT_TRUE(editor.MouseWheel(120, {}, false, true));
    EXPECT_EQ(editor.TypedText, "6");
    EXPECT_FALSE(editor.MouseWheel(120, {}, true, false));
    EXPECT_FALSE(editor.MouseWheel(0, {}, false, true));
    editor.CancelTyping();

    // Cancel of the command: the undo level restores the image exactly.
    doc->RestoreUndoAndFree();
    EXPECT_FLOAT_EQ(doc->Image->GetPixel(21, 20), 21 + 20000.0f);
    EXPECT_FALSE(doc->CanUndo());
}

TEST_F(PixelEditorTest, ColourValuesKeepTheBalance)
{
    TAstroDocument* doc = Open(30, 30, 10, 10, true);
    doc->Image->SetPixelRGB(10, 10, 10, 20, 30);
    editor.SetGrayKeepColour(10, 10, 36.2f);
    const TAImage::TRgb p = doc->Image->GetRGB(10, 10);
    EXPECT_NEAR(p.R, 20, 1e-4);
    EXPECT_NEAR(p.G, 40, 1e-4);
    EXPECT_NEAR(p.B, 60, 1e-4);
    doc->Image->SetPixelRGB(10, 10, 0, 0, 0);
    editor.SetGrayKeepColour(10, 10, 5);
    EXPECT_FLOAT_EQ(doc->Image->GetRGB(10, 10).B, 5);

    // A plane edit changes that plane alone; the first change takes a backup.
    editor.ValueEditEntered();
    editor.SetCursorValue(3, 99);
    EXPECT_FLOAT_EQ(doc->Image->GetRGB(10, 10).B, 99);
    EXPECT_FLOAT_EQ(doc->Image->GetRGB(10, 10).R, 5);
    EXPECT_TRUE(editor.UndoEnabled);
    // Typing into a colour pixel sets its grey value, rounded in the cell.
    Type("50");
    editor.CommitTyping();
    EXPECT_NEAR(doc->Image->GetPixelGray(10, 10), 50, 1e-3);
}

TEST_F(PixelEditorTest, DoubleClickStartsTypingWithTheCellValue)
{
    TAstroDocument* doc = Open(50, 40, 20, 20);
    const TPoint c = CellCentre(23, 19);
    editor.MouseDown(0, {}, c.x, c.y);
    editor.MouseUp(0, {}, c.x, c.y);
    EXPECT_EQ(editor.CurX, 23);
    EXPECT_EQ(editor.CurY, 19);
    EXPECT_FALSE(editor.Typing);
    clock.AdvanceMs(249);
    editor.MouseDown(0, {}, c.x, c.y);
    EXPECT_TRUE(editor.Typing);
    EXPECT_EQ(editor.TypedText, FormatCellValue(doc->Image->GetPixel(23, 19)));
    // A right click ends the typing without writing.
    editor.MouseDown(1, {}, c.x, c.y);
    EXPECT_FALSE(editor.Typing);
    clock.AdvanceMs(300);
    editor.MouseDown(0, {}, c.x, c.y);
    clock.AdvanceMs(250);
    editor.MouseDown(0, {}, c.x, c.y);
    EXPECT_FALSE(editor.Typing);
    EXPECT_TRUE(editor.NoUndoYet);
}

TEST_F(PixelEditorTest, ArrowsMoveTheCursorAndTheViewFollows)
{
    Open(200, 100, 50, 50);
    const int32_t half = editor.Cols() / 2;
    for (int32_t n = 0; n < half; n++)
        editor.KeyDown(vcl::VK_LEFT, {});
    EXPECT_EQ(editor.CurX, 50 - half);
    EXPECT_EQ(editor.CentreX, 50);
    editor.KeyDown(vcl::VK_LEFT, {});
    EXPECT_EQ(editor.CentreX, 49);
    // Shift scrolls the view with the cursor.
    editor.KeyDown(vcl::VK_UP, vcl::TShiftState{vcl::ssShift});
    EXPECT_EQ(editor.CentreY, 51);
    EXPECT_EQ(editor.CurY, 51);
    // At the image edge an arrow does nothing.
    editor.CurX = 0;
    editor.KeyDown(vcl::VK_LEFT, {});
    EXPECT_EQ(editor.CurX, 0);
    // A right-button drag pans twice the mouse's movement in cells: one cell
    // to the left moves the centre and the cursor 2 pixels right.
    const int32_t cursorX = editor.CurX;
    editor.MouseDown(1, {}, 300, 200);
    editor.MouseMove(300 - editor.CellW, 200);
    EXPECT_EQ(editor.CentreX, 51);
    EXPECT_EQ(editor.CurX, cursorX + 2);
    editor.MouseUp(1, {}, 300 - editor.CellW, 200);
    EXPECT_FALSE(editor.Dragging());
    // A middle-button drag of 40 pixels up zooms in two levels.
    editor.MouseDown(2, {}, 300, 200);
    editor.MouseMove(300, 160);
    EXPECT_EQ(editor.ZoomLevel, 15);
}

TEST_F(PixelEditorTest, BackupCoversTheViewAndSwapsBothWays)
{
    TAstroDocument* doc = Open(400, 300, 200, 150);
    editor.PrepareEdit();
    editor.TakeBackup();
    ASSERT_TRUE(editor.Backup);
    EXPECT_EQ(editor.Backup->Width(), editor.Cols() + 102 + 20);
    EXPECT_EQ(editor.Backup->Height(), editor.Rows() + 102 + 20);
    EXPECT_EQ(editor.BackupX0, 200 - editor.Cols() / 2 - 51);
    EXPECT_EQ(editor.BackupY0, 150 - editor.Rows() / 2 - 51);
    auto before = Copy(*doc->Image);
    editor.ButPaintClick();
    editor.Size = 5;
    editor.BrushG = -3;
    const TPoint c = CellCentre(200, 150);
    editor.MouseDown(0, {}, c.x, c.y);
    editor.MouseUp(0, {}, c.x, c.y);
    auto stroke = Copy(*doc->Image);
    EXPECT_EQ(CountChanged(*before, *stroke), 21);
    editor.SwapBackup();
    EXPECT_TRUE(doc->Image->SameContent(*before));
    editor.SwapBackup();
    EXPECT_TRUE(doc->Image->SameContent(*stroke));

    // Near the image corner the backup starts at 0 and stops at the edge.
    editor.CentreX = editor.CentreY = 0;
    editor.TakeBackup();
    EXPECT_EQ(editor.BackupX0, 0);
    EXPECT_EQ(editor.BackupY0, 0);
    editor.SwapBackup();
    editor.SwapBackup();
    EXPECT_TRUE(doc->Image->SameContent(*stroke));
}

TEST_F(PixelEditorTest, RoundBrushesPaintTheirPixels)
{
    const struct
    {
        int32_t size;
        bool square;
        int32_t painted;
    } cases[] = {{1, false, 1}, {2, false, 4}, {3, false, 9}, {4, false, 12}, {4, true, 16}, {5, false, 21}};
    for (const auto& c : cases) {
        TAstroDocument* doc = Open(60, 60, 30, 30);
        auto before = Copy(*doc->Image);
        editor.ButPaintClick();
        editor.Size = c.size;
        editor.Square = c.square;
        editor.BrushG = -1;
        const TPoint p = CellCentre(30, 30);
        editor.MouseDown(0, {}, p.x, p.y);
        // Moving within the cell paints nothing more.
        editor.MouseMove(p.x + 1, p.y);
        editor.MouseUp(0, {}, p.x + 1, p.y);
        EXPECT_EQ(CountChanged(*before, *doc->Image), c.painted) << c.size;
        // The box of an even brush reaches one pixel further right and up.
        if (c.size == 2) {
            EXPECT_FLOAT_EQ(doc->Image->GetPixel(31, 31), -1);
        }
    }
}

TEST_F(PixelEditorTest, OpacityMixesWithTheStateBeforeTheStroke)
{
    TAstroDocument* doc = Open(60, 60, 30, 30);
    editor.ButPaintClick();
    editor.Size = 1;
    editor.Opacity = 50;
    editor.BrushG = 30001;
    const float before = doc->Image->GetPixel(30, 30);
    const TPoint p = CellCentre(30, 30);
    const TPoint q = CellCentre(31, 30);
    // There and back over the pixel: painted twice in one stroke.
    editor.MouseDown(0, {}, p.x, p.y);
    editor.MouseMove(q.x, q.y);
    editor.MouseMove(p.x, p.y);
    editor.MouseUp(0, {}, p.x, p.y);
    EXPECT_FLOAT_EQ(doc->Image->GetPixel(30, 30), std::nearbyint((before + 30001) / 2));
    EXPECT_EQ(editor.FirstEditX, 30);
}

TEST_F(PixelEditorTest, MovesPaintTheMidpointFirst)
{
    TAstroDocument* doc = Open(60, 60, 30, 30);
    editor.ButPaintClick();
    editor.Size = 1;
    editor.BrushG = -7;
    const TPoint a = CellCentre(27, 30);
    const TPoint b = CellCentre(31, 30);
    editor.MouseDown(0, {}, a.x, a.y);
    editor.MouseMove(b.x, b.y);
    editor.MouseUp(0, {}, b.x, b.y);
    for (int32_t x : {27, 29, 31})
        EXPECT_FLOAT_EQ(doc->Image->GetPixel(x, 30), -7) << x;
    EXPECT_NE(doc->Image->GetPixel(28, 30), -7);
}

TEST_F(PixelEditorTest, CloneCopiesFromThePickedSource)
{
    TAstroDocument* doc = Open(80, 60, 40, 30, true);
    editor.ButCloneClick();
    EXPECT_TRUE(editor.CloneDown());
    editor.Size = 1;
    const TPoint source = CellCentre(37, 32);
    editor.MouseDown(1, {}, source.x, source.y);
    editor.MouseUp(1, {}, source.x, source.y);
    EXPECT_TRUE(editor.SourcePicked);
    const TPoint target = CellCentre(40, 30);
    editor.MouseDown(0, {}, target.x, target.y);
    editor.MouseUp(0, {}, target.x, target.y);
    EXPECT_EQ(editor.CloneDX, -3);
    EXPECT_EQ(editor.CloneDY, 2);
    const TAImage::TRgb s = doc->Image->GetRGB(37, 32);
    const TAImage::TRgb t = doc->Image->GetRGB(40, 30);
    EXPECT_FLOAT_EQ(t.R, s.R);
    EXPECT_FLOAT_EQ(t.G, s.G);
    EXPECT_FLOAT_EQ(t.B, s.B);

    // In Paint mode a right click takes the clicked pixel's colour.
    editor.ButPaintClick();
    EXPECT_TRUE(editor.PaintDown());
    const TPoint pick = CellCentre(35, 31);
    editor.MouseDown(1, {}, pick.x, pick.y);
    editor.MouseUp(1, {}, pick.x, pick.y);
    EXPECT_FLOAT_EQ(editor.BrushR, doc->Image->GetRGB(35, 31).R);
    EXPECT_FLOAT_EQ(editor.BrushB, doc->Image->GetRGB(35, 31).B);
    editor.ButExitPaintClick();
    EXPECT_FALSE(editor.ToolActive());
}

TEST_F(PixelEditorTest, SwitchingAToolCountsAsAnEdit)
{
    TAstroDocument* doc = Open(60, 60, 30, 20);
    editor.ButPaintClick();
    EXPECT_TRUE(editor.ToolActive());
    editor.ButPaintClick();
    EXPECT_FALSE(editor.ToolActive());
    EXPECT_FALSE(editor.NoUndoYet);
    EXPECT_TRUE(doc->CanUndo());
    EXPECT_EQ(editor.FirstEditX, 30);
    EXPECT_EQ(editor.FirstEditY, 20);
    // Typing is off while a tool is on.
    editor.ButCloneClick();
    Type("5");
    EXPECT_FALSE(editor.Typing);
}

TEST_F(PixelEditorTest, PixelsOutsideTheBackupAreNotPainted)
{
    TAstroDocument* doc = Open(600, 100, 100, 50);
    editor.ButPaintClick();
    editor.TakeBackup();
    auto before = Copy(*doc->Image);
    editor.CentreX = 400;
    editor.PaintAt(CellCentre(400, 50).x, CellCentre(400, 50).y);
    EXPECT_EQ(CountChanged(*before, *doc->Image), 0);
}

TEST_F(PixelEditorTest, BlinkAlternatesStartingWithTheUneditedImage)
{
    TAstroDocument* doc = Open(40, 40, 20, 20);
    editor.ButBlinkClick();
    EXPECT_FALSE(editor.Blinking); // nothing to compare yet
    editor.DarkLook = true;
    editor.SetZoomLevel(10);
    editor.CurX = 0;
    Type("40000");
    editor.CommitTyping();
    editor.CurX = 20;
    editor.Refresh();
    const int32_t j = 0 - editor.CentreX + editor.Cols() / 2;
    const int32_t i = 20 - editor.CentreY + editor.Rows() / 2;
    const auto shown = [&] {
        return editor.GridBitmap.Pixels32FromBottom(i * editor.CellH + 2)[j * editor.CellW + 2];
    };
    const uint32_t edited = shown();
    editor.ButBlinkClick();
    EXPECT_TRUE(editor.Blinking);
    const uint32_t unedited = shown();
    EXPECT_NE(unedited, edited);
    const uint32_t expected[] = {edited, unedited, edited};
    for (uint32_t e : expected) {
        editor.BlinkTick();
        EXPECT_EQ(shown(), e);
    }
    // The left button stops the blink.
    editor.MouseDown(0, {}, 5, 5);
    editor.MouseUp(0, {}, 5, 5);
    EXPECT_FALSE(editor.Blinking);
    EXPECT_EQ(shown(), edited);
    (void)doc;
}

TEST_F(PixelEditorTest, PreviewShowsTheEditedThenTheUneditedImage)
{
    TAstroDocument* doc = Open(40, 40, 20, 20);
    editor.ButPreviewClick();
    EXPECT_EQ(editor.PreviewTick, 0u); // no edit yet
    Type("99999");
    editor.CommitTyping();
    TAImage* undo = doc->GetUndoImage();
    undo->SetLevels(5, 7, 0);
    CallLog().clear();
    editor.ButPreviewClick();
    EXPECT_EQ(editor.PreviewTick, clock.Ms());
    EXPECT_FLOAT_EQ(doc->Image->Maximum, 99999);
    EXPECT_FALSE(CallLog().empty());
    clock.AdvanceMs(4000);
    CallLog().clear();
    editor.ButPreviewClick();
    EXPECT_EQ(editor.PreviewTick, 0u);
    EXPECT_FALSE(CallLog().empty());
    // The undo image keeps its own display state and stays the undo image.
    EXPECT_FLOAT_EQ(doc->GetUndoImage()->Visu.Black, 5);
    EXPECT_FLOAT_EQ(doc->Image->GetPixel(20, 20), 99999);
}

TEST_F(PixelEditorTest, UndoAllPutsTheUneditedImageBack)
{
    TAstroDocument* doc = Open(40, 40, 20, 20);
    auto before = Copy(*doc->Image);
    editor.UndoAll();
    EXPECT_TRUE(doc->Image->SameContent(*before));
    editor.BrushG = 5;
    editor.KeyDown('V', {});
    EXPECT_FLOAT_EQ(doc->Image->GetPixel(20, 20), 5);
    editor.UndoAll();
    EXPECT_TRUE(doc->Image->SameContent(*before));
    EXPECT_FALSE(editor.UndoEnabled);
    EXPECT_TRUE(doc->CanUndo());
    // C takes the cursor pixel's colour into the brush.
    editor.KeyDown('C', {});
    EXPECT_FLOAT_EQ(editor.BrushG, doc->Image->GetPixel(20, 20));
}

} // namespace ov::test::pixel_editor
