/*
 * Tests the editing of annotations at two levels. The annedit functions are run on bare
 * TAnnotation objects to check coordinate forms, attributes and font choice, while
 * TAnnotationEditor is run on shown documents to check adding, pasting, deleting, moving and
 * files. The fixture gives each test a fresh editor and fresh controls, so a copied annotation or
 * an undelete list never passes from one test to the next. Within a test the order of calls
 * matters, because the editor keeps its copy, its undelete list and its default text between
 * calls. File tests write lines through the editor or by hand and open them in a second document
 * to compare.
 */
#include "tools/AnnotationEditor.h"

#include "base/image/TAImage.h"
#include "core/documents/DocumentTestSupport.h"
#include "documents/annotations/uAnnotate.h"
#include "platform/TextFileUTF8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace ov::test::annotation_editor {

class AnnotationEditorTest : public ShownDocumentTest
{
protected:
    // Adds an unselected annotation and returns it for direct changes. The document owns the
    // object, so the reference is good only until that annotation is deleted from its list.
    static TAnnotation& AddRect(TAstroDocument& doc, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        auto a = std::make_unique<TAnnotation>();
        a->Rect = {x1, y1, x2, y2};
        // Taken before the move, because the unique_ptr is empty after it and could no longer be
        // dereferenced.
        TAnnotation& ref = *a;
        doc.Annotations->Add(std::move(a));
        return ref;
    }
    // Gives a path and notes it for removal but creates no file, so a test may also use it for a
    // file that must not exist. The process id in the name keeps test programs running at the same
    // time apart.
    std::string TempFile(const char* name)
    {
        const auto path = std::filesystem::temp_directory_path() /
                          ("ov-annedit-" + std::to_string(::getpid()) + "-" + name);
        files_.push_back(path);
        return path.string();
    }
    void TearDown() override
    {
        // Removing a path that was never written is no error here: std::filesystem::remove then
        // just returns false, so "missing.ann" needs no special case.
        for (const auto& f : files_)
            std::filesystem::remove(f);
        ShownDocumentTest::TearDown();
    }
    std::vector<std::filesystem::path> files_;
    TAnnotationEditor editor;
    annedit::TControls controls;
};

TEST_F(AnnotationEditorTest, CoordinateForms)
{
    // A rectangle 100..199 shows centre 149 and size 100, and back.
    TAnnotation rect;
    rect.Rect = {100, 100, 199, 160};
    // Both ends count: the size is 199 - 100 + 1 = 100, and the centre 299 / 2 = 149.5 is cut to
    // 149. For the rows, 260 / 2 = 130 and 160 - 100 + 1 = 61.
    annedit::TCentreSize v = annedit::CentreSizeOf(rect);
    EXPECT_EQ(v.CX, 149);
    EXPECT_EQ(v.SX, 100);
    EXPECT_EQ(v.CY, 130);
    EXPECT_EQ(v.SY, 61);
    // With an even size, centre 150 gives the same columns back: 150 - 100 / 2 = 100 and 100 + 100
    // - 1 = 199. Reading gave 149, so a read value and a written one may differ by one for the
    // same rectangle.
    v.CX = 150;
    annedit::ApplyCentreSize(rect, v, annedit::TCentreSizeEdit::CX);
    EXPECT_EQ(rect.Rect.x1, 100);
    EXPECT_EQ(rect.Rect.x2, 199);
    EXPECT_EQ(rect.Rect.y1, 100); // rows untouched by an X edit
    // The row centre stays at 130 while the size changes: 130 - 10 / 2 = 125, and 125 + 10 - 1 =
    // 134.
    v.SY = 10;
    annedit::ApplyCentreSize(rect, v, annedit::TCentreSizeEdit::SY);
    EXPECT_EQ(rect.Rect.y1, 125);
    EXPECT_EQ(rect.Rect.y2, 134);

    // An arrow from (100, 100) to (110, 100): base 100, 100, length 9, angle 0;
    // length 19 at 90 degrees ends at (100, 120).
    TAnnotation arrow;
    arrow.Kind = akArrow;
    arrow.Rect = {100, 100, 110, 100};
    // For an arrow the same four fields mean something else: CX and CY are the base point, SX is
    // the length and SY the angle in degrees. The length is one less than the distance, 10 - 1 =
    // 9.
    v = annedit::CentreSizeOf(arrow);
    EXPECT_EQ(v.CX, 100);
    EXPECT_EQ(v.CY, 100);
    EXPECT_DOUBLE_EQ(v.SX, 9.0);
    EXPECT_DOUBLE_EQ(v.SY, 0.0);
    // Both fields change but only SY is named as edited. The end point still follows from both:
    // length 19 stands for a distance of 20, and 90 degrees points to larger y, so y2 = 100 + 20.
    v.SX = 19;
    v.SY = 90;
    annedit::ApplyCentreSize(arrow, v, annedit::TCentreSizeEdit::SY);
    EXPECT_EQ(arrow.Rect.x2, 100);
    EXPECT_EQ(arrow.Rect.y2, 120);
    // A ruler counts both end ticks; a zero length has angle 0.
    TAnnotation ruler;
    ruler.Kind = akRuler;
    ruler.Rect = {5, 5, 5, 5};
    // A ruler's length is the distance less 2, so equal end points give 0 - 2 = -2, which is not
    // raised to zero.
    v = annedit::CentreSizeOf(ruler);
    EXPECT_DOUBLE_EQ(v.SX, -2.0);
    EXPECT_DOUBLE_EQ(v.SY, 0.0);
    ruler.Rect = {0, 0, 30, 40};
    // The distance is 50 for sides 30 and 40, so the length is 48. The angle, 53.13 degrees, comes
    // out rounded to one decimal.
    EXPECT_DOUBLE_EQ(annedit::CentreSizeOf(ruler).SX, 48.0);
    EXPECT_DOUBLE_EQ(annedit::CentreSizeOf(ruler).SY, 53.1);
}

TEST_F(AnnotationEditorTest, SeveralSelectedTakeOnlyTheChangedAttribute)
{
    TAnnotation a;
    a.Text = "keep";
    a.Rect = {1, 2, 3, 4};
    controls.FontSize = 30;
    controls.Text = "other";
    controls.FigureColour = 0x123456;
    // Only the named attribute may reach the annotation. The controls also hold another text and
    // colour, which would overwrite each selected annotation's own if everything were copied.
    annedit::ApplyAttribute(a, controls, annedit::TAttribute::FontSize);
    EXPECT_EQ(a.TextSize, 30);
    EXPECT_EQ(a.Text, "keep");
    EXPECT_EQ(a.Rect.x2, 3);
    // The colour a new TAnnotation starts with, still unchanged.
    EXPECT_EQ(a.FigureColor, 0xD8D8B8u);
    annedit::ApplyAttribute(a, controls, annedit::TAttribute::Other);
    EXPECT_EQ(a.Text, "keep");
    // Copies everything from the controls into the annotation, the rectangle included: x2 goes
    // from 3 to 200, a value this test never sets in the controls.
    annedit::ReadControls(a, controls);
    EXPECT_EQ(a.Text, "other");
    EXPECT_EQ(a.FigureColor, 0x123456u);
    EXPECT_EQ(a.Rect.x2, 200);
}

TEST_F(AnnotationEditorTest, NewAnnotationsTakeTheDefaultTextAndPastesStepAside)
{
    TAstroDocument* doc = Shown(400, 300);
    // An empty text in the controls is what lets the default text in. It is "Text here" until
    // DefaultText is set.
    controls.Text.clear();
    editor.AddAnnotation(*doc, nullptr, false, controls);
    ASSERT_EQ(doc->Annotations->Count(), 1);
    EXPECT_EQ(doc->Annotations->Items[0]->Text, "Text here");
    editor.DefaultText = "M 42";
    editor.AddAnnotation(*doc, nullptr, false, controls);
    TAnnotation& second = *doc->Annotations->Items[1];
    EXPECT_EQ(second.Text, "M 42");
    // Moved off the first, which lay on the same rectangle.
    EXPECT_EQ(second.Rect.x1, 106);
    EXPECT_EQ(second.Rect.y1, 94);
    EXPECT_TRUE(second.Selected);
    EXPECT_FALSE(doc->Annotations->Items[0]->Selected);
    EXPECT_TRUE(doc->AnnotationsModified());

    TAnnotation& original = *doc->Annotations->Items[0];
    // The copy keeps the first annotation's place, (100, 100). A paste steps by (+6, -6) until the
    // place is free: (106, 94) is taken, so the first paste lands on (112, 88) and the next on
    // (118, 82).
    editor.Copy(original);
    editor.Paste(*doc);
    editor.Paste(*doc);
    const auto& items = doc->Annotations->Items;
    ASSERT_EQ(items.size(), 4U);
    // The second annotation already stands at (+6, -6).
    EXPECT_EQ(items[2]->Rect.x1, 112);
    EXPECT_EQ(items[2]->Rect.y1, 88);
    EXPECT_EQ(items[3]->Rect.x1, 118);
    EXPECT_EQ(items[3]->Rect.y1, 82);
}

TEST_F(AnnotationEditorTest, DeleteAndUndeleteInReverseOrder)
{
    TAstroDocument* doc = Shown(400, 300);
    TAnnotation& a = AddRect(*doc, 10, 10, 20, 20);
    TAnnotation& b = AddRect(*doc, 50, 50, 60, 60);
    AddRect(*doc, 90, 90, 99, 99);
    a.SetSelected(true);
    b.SetSelected(true); // later stamp: deleted first
    // The unselected third rectangle stays, so one is left in the document and two in the undelete
    // list.
    editor.Delete(*doc);
    ASSERT_EQ(doc->Annotations->Count(), 1);
    EXPECT_EQ(editor.UndeleteList().Count(), 2);
    EXPECT_TRUE(editor.MenuStates(doc, true, false).Undelete);
    // The last one deleted comes back first: b went before a, so a returns now and b next. Each is
    // appended at the end of the list, which is why Last() finds it.
    editor.Undelete(*doc);
    EXPECT_EQ(doc->Annotations->Last()->Rect.x1, 10);
    editor.Undelete(*doc);
    EXPECT_EQ(doc->Annotations->Last()->Rect.x1, 50);
    EXPECT_TRUE(doc->Annotations->Last()->Selected);
    EXPECT_EQ(doc->Annotations->Count(), 3);
    // With nothing left to bring back the call does nothing.
    editor.Undelete(*doc);
    EXPECT_EQ(doc->Annotations->Count(), 3);

    // A new annotation in between empties the list; hidden annotations are
    // never deleted.
    doc->Annotations->Items[0]->SetSelected(true);
    editor.Delete(*doc);
    editor.AddAnnotation(*doc, nullptr, false, controls);
    EXPECT_TRUE(editor.UndeleteList().IsEmpty());
    GlobalOptions.AnnotationsVisible = false;
    const int32_t count = doc->Annotations->Count();
    // The annotation just added is selected, as new ones are, so only the hidden state keeps the
    // count from falling.
    editor.Delete(*doc);
    EXPECT_EQ(doc->Annotations->Count(), count);
    // The editor must not hold on to a document that is gone, so UndeleteDocument() is null from
    // here on.
    editor.DocumentClosed(doc);
    EXPECT_EQ(editor.UndeleteDocument(), nullptr);
}

TEST_F(AnnotationEditorTest, MenuStates)
{
    TAstroDocument* doc = Shown(100, 100);
    // Without a document each of these states is off, even with both flags set.
    TAnnotationMenuStates s = editor.MenuStates(nullptr, true, true);
    EXPECT_FALSE(s.CopyOne || s.WithAnnotations || s.FromAtlas || s.Paste || s.Undelete);
    s = editor.MenuStates(doc, true, false);
    EXPECT_FALSE(s.CopyOne || s.WithAnnotations);
    AddRect(*doc, 1, 1, 5, 5);
    s = editor.MenuStates(doc, false, true);
    EXPECT_TRUE(s.WithAnnotations && s.FromAtlas);
    EXPECT_FALSE(s.CopyOne);
    // Paste becomes available once the editor holds a copy, whether or not an annotation is
    // selected; none is in this test.
    editor.Copy(*doc->Annotations->Items[0]);
    EXPECT_TRUE(editor.MenuStates(doc, true, false).Paste);
    EXPECT_TRUE(editor.MenuStates(doc, true, false).CopyOne);
}

TEST_F(AnnotationEditorTest, FilesRoundTripEscapesAndPlacement)
{
    TAstroDocument* doc = Shown(400, 300);
    TAnnotation& plain = AddRect(*doc, 10, 20, 30, 40);
    // An annotation without text is written as numbers alone, with neither text nor font part, as
    // lines[1] shows.
    plain.Text.clear();
    TAnnotation& texty = AddRect(*doc, 50, 60, 70, 80);
    texty.Text = "50 % \xC3\xA9t\xC3\xA9\r\xCE\xB1 Cen";
    texty.TextName = "DejaVu Sans";
    texty.TextSize = 14;
    texty.TextStyle = 5;
    // With nullptr as the second argument both annotations are written, one line each after the
    // header.
    const std::vector<std::string> lines = annedit::AnnotationFileLines(*doc->Annotations, nullptr);
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], "Orvetica annotations file");
    // 14211256 is 0xD8D8B8 in decimal, the colour a new annotation starts with.
    EXPECT_EQ(lines[1], "06 10 20 30 40 14211256 14211256 2 1 0");
    // Text is escaped by code point, not by UTF-8 byte: the two bytes C3 A9 are U+00E9 and become
    // %E9, U+03B1 becomes %u03B1, and the percent sign itself %25, so that reading can tell it
    // from an escape.
    EXPECT_EQ(lines[2],
              "06>50 %25 %E9t%E9%0D%u03B1 Cen[DejaVu Sans#14 5 0] 50 60 70 80 14211256 14211256 2 1 0");

    const std::string all = TempFile("all.ann");
    ASSERT_TRUE(editor.SaveFile(*doc, all, true));
    TAstroDocument* other = Shown(400, 300);
    ASSERT_TRUE(editor.OpenFile(other, all));
    ASSERT_EQ(other->Annotations->Count(), 2);
    const TAnnotation& read = *other->Annotations->Items[1];
    EXPECT_EQ(read.Text, texty.Text);
    EXPECT_EQ(read.TextName, "DejaVu Sans");
    EXPECT_EQ(read.Rect.x1, 50); // an "annotations" file keeps coordinates
    // The line of a text-free annotation names no font, so the reader leaves it with Arial.
    EXPECT_EQ(other->Annotations->Items[0]->TextName, "Arial");
    EXPECT_TRUE(read.Selected);

    // Characters beyond Latin-1, in and beyond the basic plane, come back.
    const std::string wide = "50 \xE2\x82\xAC \xF0\x9D\x84\x9E%\r\n";
    texty.Text = wide;
    const std::string wideFile = TempFile("wide.ann");
    ASSERT_TRUE(editor.SaveFile(*doc, wideFile, true));
    TAstroDocument* wideDoc = Shown(400, 300);
    ASSERT_TRUE(editor.OpenFile(wideDoc, wideFile));
    ASSERT_EQ(wideDoc->Annotations->Count(), 2);
    EXPECT_EQ(wideDoc->Annotations->Items[1]->Text, wide);

    // One annotation's file centres it in the view.
    texty.SetSelected(true);
    const std::string one = TempFile("one.ann");
    // With false only the selected annotation is saved, so texty is written and plain is not.
    ASSERT_TRUE(editor.SaveFile(*doc, one, false));
    TAstroDocument* third = Shown(400, 300);
    ASSERT_TRUE(editor.OpenFile(third, one));
    ASSERT_EQ(third->Annotations->Count(), 1);
    const TPoint centre = third->GetViewCenter();
    EXPECT_EQ(third->Annotations->Items[0]->Rect.CenterX(), centre.x);

    // A header alone, a missing file and garbage lines add nothing.
    const std::string bad = TempFile("bad.ann");
    // OpenFile returns true here although nothing is added, and false for a header alone. The
    // result does not tell whether annotations were read.
    ASSERT_TRUE(platform::SaveStringListUTF8(bad, {"Orvetica annotations file", "06>x 1 2", "zz"}));
    TAstroDocument* fourth = Shown(100, 100);
    EXPECT_TRUE(editor.OpenFile(fourth, bad));
    EXPECT_EQ(fourth->Annotations->Count(), 0);
    const std::string header = TempFile("header.ann");
    ASSERT_TRUE(platform::SaveStringListUTF8(header, {"Orvetica annotations file"}));
    EXPECT_FALSE(editor.OpenFile(fourth, header));
    EXPECT_FALSE(editor.OpenFile(fourth, TempFile("missing.ann")));
}

// Lines of a file that are no annotations are skipped, counted and told.
TEST_F(AnnotationEditorTest, MalformedLinesAreSkippedAndTold)
{
    const std::string file = TempFile("mixed.ann");
    // Two lines count as malformed: the one ending in words and the one starting with x. The empty
    // line is passed over without being counted.
    ASSERT_TRUE(platform::SaveStringListUTF8(
        file, {"Orvetica annotations file", "06 10 20 30 40 14211256 14211256 2 1 0",
               "06 1 2 3 4 5 6 7 8 9 and words", "", "x\x01 7 1 2 3 4 5 6 7 8 9 10"}));
    TAstroDocument* doc = Shown(100, 100);
    // Clears earlier messages, so that the single box found below belongs to this opening. One box
    // covers both skipped lines.
    Ui.Boxes.clear();
    EXPECT_TRUE(editor.OpenFile(doc, file));
    EXPECT_EQ(doc->Annotations->Count(), 1);
    EXPECT_EQ(editor.SkippedLines, 2);
    ASSERT_EQ(Ui.Boxes.size(), 1U);
    EXPECT_EQ(Ui.Boxes[0].Text, file + ": 2 malformed lines skipped");
}

TEST_F(AnnotationEditorTest, GrowAndStep)
{
    TAstroDocument* doc = Shown(400, 300);
    TAnnotation& a = AddRect(*doc, 100, 100, 119, 119);
    TAnnotation& b = AddRect(*doc, 200, 200, 219, 219);
    editor.GrowShrink(*doc, 1, false);
    EXPECT_EQ(a.Rect.x1, 100); // nothing selected
    a.SetSelected(true);
    // The last argument picks the larger step: 2 pixels on each side, so 100 becomes 98. The plain
    // step below is 1 pixel.
    editor.GrowShrink(*doc, 1, true);
    EXPECT_EQ(a.Rect.x1, 98);
    EXPECT_EQ(b.Rect.x1, 200);
    b.SetSelected(true);
    editor.GrowShrink(*doc, -1, false);
    EXPECT_EQ(a.Rect.x1, 99);
    EXPECT_EQ(b.Rect.x1, 201);
    editor.Step(*doc, true); // from b, the last selected, to the first
    EXPECT_TRUE(a.Selected);
    EXPECT_FALSE(b.Selected);
    editor.Step(*doc, false);
    EXPECT_TRUE(b.Selected);
    // Moves unselected annotations too: b is the selected one, yet a moves. Its y1 went from 100
    // to 98, then 99, and is now 100 again.
    editor.MoveAll(*doc, 0, 1);
    EXPECT_EQ(a.Rect.y1, 100);
    editor.Flip(*doc, true);
    // In a 400-pixel width a column x goes to 399 - x. The edges 201 and 218 therefore add up to
    // 798 - 419 = 379, whichever of them is stored first.
    EXPECT_EQ(b.Rect.x1 + b.Rect.x2, 2 * 399 - 201 - 218);
}

TEST_F(AnnotationEditorTest, FontFaces)
{
    struct TCase
    {
        std::u16string Name;
        bool Own;
    };
    // "Fallback" as the whole name has its own face, but as the end of a longer name it does not.
    // An empty name has none either.
    for (const TCase& c :
         {TCase{u"DejaVu Sans", true}, TCase{u"Noto Sans", false}, TCase{u"Lohit Devanagari", false},
          TCase{u"MathJax_Main", false}, TCase{u"AR PL UMing CJK", false},
          TCase{u"Droid Sans Fallback", false}, TCase{u"Fallback", true}, TCase{u"Wingdings", false},
          TCase{u"Symbol", false}, TCase{u"Standard Symbols PS", false}, TCase{u"\u6587\u6CC9\u9A7F", false},
          TCase{u"", false}})
        EXPECT_EQ(annedit::FontDrawnInOwnFace(c.Name), c.Own);
}

} // namespace ov::test::annotation_editor
