// The commands on the annotations of one document: delete all, copy to
// another image, and the saturation marks.

#include "core/app/CommandTestSupport.h"
#include "core/astrometry/SyntheticStars.h"

#include "app/commands/TOVMasterAnnotation.h"
#include "base/options/TOVOptions.h"

namespace ov {
namespace annotation_commands_test {

using test::CommandTest;

class AnnotationCommands : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // With these limits the three stars of StarField fall one above both (55000), one between
        // them (40000) and one below both (15000), so two marks are expected.
        GlobalOptions.CameraImage.ShowSaturateV1 = 30000;
        GlobalOptions.CameraImage.ShowSaturateV2 = 50000;
    }
    // A field with a star peaking near 55000 at (60, 50), one near 40000 at
    // (140, 150) and one near 15000 at (150, 40) on a sky of 1000.
    TAstroDocument* StarField()
    {
        TAstroDocument* document = Open(200, 200);
        // The area under a Gaussian of sigma 2 and height 1, 2 pi sigma squared or about 25.1,
        // turns a height into a total flux. A height of 54000 on the sky of 1000 peaks near 55000.
        const double area = 2.0 * 3.14159265358979 * 4.0;
        test::MakeField(*document->Image, 200, 200,
                        {{60.0, 50.0, 54000.0 * area, 2.0},
                         {140.0, 150.0, 39000.0 * area, 2.0},
                         {150.0, 40.0, 14000.0 * area, 2.0}},
                        test::QuietSky(1000.0));
        return document;
    }
    // Rect and Text keep their defaults, so two marks of the same kind made here differ at most in
    // colour.
    static std::unique_ptr<TAnnotation> UserMark(uint8_t kind, uint32_t colour)
    {
        auto a = std::make_unique<TAnnotation>();
        a->Kind = kind;
        a->FigureColor = colour;
        return a;
    }
};

TEST_F(AnnotationCommands, MarksFromStarsReplaceTheLastSet)
{
    TAstroDocument* document = StarField();
    // The second run must again end with two marks, not four.
    for (int32_t run = 0; run < 2; ++run) {
        OVMasterAnnotation->FromStars(document);
        const TAnnotationList& list = *document->Annotations;
        ASSERT_EQ(list.Count(), 2);
        // The mark of the star above the upper limit comes first, then that of the star between
        // the limits.
        const TAnnotation& red = *list.Items[0];
        EXPECT_EQ(red.Kind, akCircle);
        EXPECT_EQ(red.FigureColor, kSaturatedMarkColor);
        EXPECT_EQ(red.FigureWidth, 4);
        EXPECT_EQ(red.Rect.CenterX(), 60);
        EXPECT_EQ(red.Rect.CenterY(), 50);
        EXPECT_EQ(red.Rect.Height(), 43);
        const TAnnotation& yellow = *list.Items[1];
        EXPECT_EQ(yellow.FigureColor, kNearSaturatedMarkColor);
        EXPECT_EQ(yellow.FigureWidth, 3);
        EXPECT_EQ(yellow.Rect.CenterX(), 140);
        // Marks made from the stars alone do not count as unsaved work.
        EXPECT_FALSE(list.Modified);
    }
}

TEST_F(AnnotationCommands, MarksFromStarsKeepTheUsersChangesAskedAbout)
{
    TAstroDocument* document = StarField();
    // The user's own circle goes with the marks: the loss stays to be asked.
    document->Annotations->Add(UserMark(akCircle, 0x00FF00));
    document->Annotations->Add(UserMark(akRectangle, 0x00FF00));
    // Cleared so that the flag tested below can only come from FromStars.
    document->Annotations->Modified = false;
    OVMasterAnnotation->FromStars(document);
    // The user's rectangle stays and two new marks follow it; the user's circle is gone, since
    // circles are what FromStars replaces.
    ASSERT_EQ(document->Annotations->Count(), 3);
    EXPECT_EQ(document->Annotations->Items[0]->Kind, akRectangle);
    EXPECT_TRUE(document->Annotations->Modified);

    // Unsaved work from before stays unsaved.
    TAstroDocument* other = StarField();
    // There is no circle to lose here, and Modified is not cleared, so the run must not reset it.
    other->Annotations->Add(UserMark(akRectangle, 0x00FF00));
    OVMasterAnnotation->FromStars(other);
    EXPECT_TRUE(other->Annotations->Modified);
}

TEST_F(AnnotationCommands, MarksFromStarsOnAnEmptySkyChangeNothing)
{
    // A flat sky of 1000 lies far below the lower limit of 30000.
    TAstroDocument* document = Open(64, 64, 1000.0f);
    OVMasterAnnotation->FromStars(document);
    EXPECT_TRUE(document->Annotations->IsEmpty());
    EXPECT_FALSE(document->Annotations->Modified);
}

TEST_F(AnnotationCommands, CopyMergesIntoAnotherImageOnly)
{
    TAstroDocument* source = Open();
    TAstroDocument* target = Open();
    // An empty source adds nothing to the target.
    OVMasterAnnotation->CopyFrom(source, target);
    EXPECT_TRUE(target->Annotations->IsEmpty());

    source->Annotations->AddCircleMark(10, 10, 5, 0xFF, 1);
    source->Annotations->Add(UserMark(akArrow, 0xFF));
    source->Annotations->Items[1]->Text = "new";
    target->Annotations->Add(UserMark(akArrow, 0x00FF00));
    target->Annotations->Items[0]->SetSelected(true);
    target->Annotations->Modified = false;
    // Copying a document onto itself must do nothing: the count stays 2 instead of doubling.
    OVMasterAnnotation->CopyFrom(source, source);
    EXPECT_EQ(source->Annotations->Count(), 2);
    OVMasterAnnotation->CopyFrom(source, target);
    // One arrow in the target and two annotations copied would make three. The source's arrow
    // takes the place of the target's, although their colours and texts differ, so two remain.
    ASSERT_EQ(target->Annotations->Count(), 2);
    EXPECT_EQ(target->Annotations->Items[0]->Text, "new");
    // The target's old arrow was selected; the one that replaced it is not.
    EXPECT_FALSE(target->Annotations->Items[0]->Selected);
    // The circle has no counterpart in the target and comes after the arrow, although it was first
    // in the source.
    EXPECT_EQ(target->Annotations->Items[1]->Kind, akCircle);
    EXPECT_TRUE(target->Annotations->Modified);

    OVMasterAnnotation->DeleteAll(target);
    EXPECT_TRUE(target->Annotations->IsEmpty());
    EXPECT_TRUE(target->Annotations->Modified);
    // Emptying the target leaves the source's annotations alone.
    EXPECT_EQ(source->Annotations->Count(), 2);
}

} // namespace annotation_commands_test
} // namespace ov
