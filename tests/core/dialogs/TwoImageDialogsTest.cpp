// The dialogs that combine the document with a second image: merge,
// weighted average and paste into, each on the live-filter frame and run
// from its launcher.

#include "app/commands/TOVMasterImages.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "base/image/PasteAndMerge.h"
#include "base/image/StoredImage.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/AverageEngine.h"
#include "dialogs/IFormSelect.h"
#include "dialogs/MergeEngine.h"
#include "dialogs/PasteIntoEngine.h"
#include "vcl/FormFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ov::test {
namespace two_image_dialogs_test {

// The image selector: runs Action while it is "shown", then answers.
class TScriptedSelect : public IFormSelect
{
public:
    // Action runs before Answer is read, so it can close documents or change the answer while the
    // launcher is still waiting. A null Answer comes back as mrCancel, like a user who leaves the
    // selector without choosing.
    vcl::TModalResult Execute(TAstroDocument*, const std::string&, bool) override
    {
        if (Action) Action();
        return Answer == nullptr ? vcl::mrCancel : vcl::mrOk;
    }
    TAstroDocument* Chosen() const override { return Answer; }

    // Both members are static because the factory creates the selector and a test never holds the
    // instance. They outlive a single test for the same reason, so TearDown has to clear them.
    static inline std::function<void()> Action;
    static inline TAstroDocument* Answer = nullptr;
};

class TwoImageDialogs : public LiveDialogTest
{
protected:
    // The base class is set up first. After that the three engines are installed for their dialog
    // kinds, and the form factory hands out the scripted selector, so a launcher can run from
    // start to end without a window.
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        Install<TMergeEngine>(TLiveDialog::Merge);
        Install<TAverageEngine>(TLiveDialog::Average);
        Install<TPasteIntoEngine>(TLiveDialog::PasteInto);
        vcl::TFormFactory<IFormSelect>::Install([] { return std::make_unique<TScriptedSelect>(); });
    }
    void TearDown() override
    {
        // An Action may capture the fixture or a document of the finished test. Left in place, it
        // would run with dangling pointers at the next choice.
        TScriptedSelect::Action = nullptr;
        TScriptedSelect::Answer = nullptr;
        vcl::TFormFactory<IFormSelect>::Release();
        vcl::TFormFactory<IFormSelect>::Install(nullptr);
        LiveDialogTest::TearDown();
    }

    // A: 5 x 4, pixel (x, y) = 10 y + x + 1; B: 5 x 4, pixel = 100 + 2 x,
    // named second.fit. A is active, so the launchers take it first.
    void OpenPair()
    {
        // Every pixel of A has its own value, from 1 to 35, so a shifted or flipped read shows up.
        // B depends on x alone and runs from 100 to 108, which keeps it above A everywhere.
        a = Open(5, 4);
        b = Open(5, 4);
        b->FilePath = "/data/second.fit";
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                *a->Image->Main->PixelPtr(x, y) = static_cast<float>(10 * y + x + 1);
                *b->Image->Main->PixelPtr(x, y) = static_cast<float>(100 + 2 * x);
            }
        // Opening b came after a, so a is activated again here. Without this the first and second
        // image could change places in every test that follows.
        frame.Activate(a->View);
    }
    // A and B repeat the formulas of OpenPair instead of reading the images, because a dialog may
    // already have changed those pixels. Change the formulas in both places together.
    float A(int32_t x, int32_t y) const { return static_cast<float>(10 * y + x + 1); }
    float B(int32_t x, int32_t) const { return static_cast<float>(100 + 2 * x); }
    float Pixel(int32_t x, int32_t y) const { return *a->Image->Main->PixelPtr(x, y); }

    // Every pixel of the first document against Expected(a, b).
    void ExpectEveryPixel(const std::function<double(double, double)>& expected, const char* what)
    {
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x)
                EXPECT_NEAR(Pixel(x, y), expected(A(x, y), B(x, y)), 1e-3) << what << " at " << x << "," << y;
    }

    TAstroDocument* a = nullptr;
    TAstroDocument* b = nullptr;
};

TEST_F(TwoImageDialogs, MergeOperationsOnTheUndoImage)
{
    OpenPair();
    // Mean of B for Multiply: 104.
    struct TCase
    {
        const char* Name;
        // Two steps for the first image, then two for the second, each with its value at the same
        // index of Values. The step codes are 0 add, 1 subtract, 2 multiply and 3 divide.
        std::array<int32_t, 4> Ops;
        std::array<double, 4> Values;
        int32_t Operation;
        // Gives the unrounded result; the loop rounds it. In "steps then subtract", pixel (2, 2)
        // has x = 23 and y = 104, so (23 - 1) * 3 = 66 minus (104 + 4) / 2 = 54 leaves 12.
        std::function<double(double, double)> Expected;
    };
    const std::vector<TCase> cases = {
        {"start values", {0, 2, 0, 2}, {0, 1, 0, 1}, 0, [](double x, double y) { return x + y; }},
        {"average", {0, 2, 0, 2}, {0, 1, 0, 1}, 7, [](double x, double y) { return (x + y) / 2; }},
        {"steps then subtract",
         {1, 2, 0, 3},
         {1, 3, 4, 2},
         1,
         [](double x, double y) { return (x - 1) * 3 - (y + 4) / 2; }},
        // A zero factor in a "/" step counts as 1.
        {"divide by zero factor",
         {0, 3, 0, 2},
         {0, 0, 0, 1},
         5,
         [](double x, double y) { return std::max(x, y); }},
    };
    // The fixture's images hold whole numbers: the value range rounds the result.
    for (const TCase& c : cases) {
        // The last values have to be written before the launcher runs, since the new dialog takes
        // its start values from them.
        LiveLastValues().Merge.Ops = c.Ops;
        LiveLastValues().Merge.Factors = c.Values;
        LiveLastValues().Merge.Mode = c.Operation;
        // No Answer is set in this test, so the selector could only cancel. With two documents
        // open the launcher has to find the second image by itself.
        OVMasterLiveFilter->Merge();
        ASSERT_EQ(LiveDialog(TLiveDialog::Merge), &Dialog()) << c.Name;
        Dialog().Frame().ButPreviewClick();
        // nearbyint rounds halves to even, as the result does: the average at (0, 0) is (1 + 100)
        // / 2 = 50.5 and gives 50, while (2, 2) has 63.5 and gives 64.
        ExpectEveryPixel([&c](double x, double y) { return std::nearbyint(c.Expected(x, y)); }, c.Name);
        // Closing restores the first image, which the next case relies on: it opens a new dialog
        // on the same document and expects to start from A again.
        Dialog().PressCloseBox();
        EXPECT_EQ(Pixel(2, 2), A(2, 2)) << c.Name;
    }
}

TEST_F(TwoImageDialogs, MergeMultiplyByAConstantImageKeepsTheFirst)
{
    OpenPair();
    b->Image->Fill(7.0F);
    // The stored mode is a zero-based list position, so the first operation's constant is
    // subtracted. Multiply divides by the mean of the second image, and with a constant 7 each
    // pixel becomes x * 7 / 7 = x.
    LiveLastValues().Merge.Mode = kMergeMultiply - TMergeEngine::kFirstOperation;
    OVMasterLiveFilter->Merge();
    Dialog().Frame().ButPreviewClick();
    ExpectEveryPixel([](double x, double) { return x; }, "multiply");
}

TEST_F(TwoImageDialogs, MergeOkRecordsTheSecondNameAndOneBasedValues)
{
    OpenPair();
    OVMasterLiveFilter->Merge();
    TFakeLiveWindow& dialog = Dialog();
    // Four step lists and the operation list, all zero-based. With 2 typed into the first edit
    // they read A / 2 * 1, B + 0 - 1 and then the average.
    dialog.Lists = {3, 2, 0, 1, 7};
    dialog.Type(0, 2.0);
    dialog.Frame().ButOKClick();
    const THistoryItem& item = LastHistoryItem(*a);
    EXPECT_EQ(item.FilterKind, 89);
    EXPECT_EQ(item.Text, "second.fit");
    // The recorded values are pairs of operation and value followed by the merge operation, with
    // list positions counted from one: 3 becomes 4, and the last list's 7 becomes 8.
    EXPECT_EQ(LastHistoryValues(*a, 9), (std::vector<double>{4, 2, 3, 1, 1, 0, 2, 1, 8}));
    EXPECT_EQ(a->UndoLevelCount(), 1);
    // OK computed the average of (A / 2, B - 1) once.
    EXPECT_EQ(Pixel(1, 1), std::nearbyint((A(1, 1) / 2 + B(1, 1) - 1) / 2));
    EXPECT_EQ(GetMergeParameters(), (TMergeParameters{4, 2, 3, 1, 1, 0, 2, 1, 8}));
}

TEST_F(TwoImageDialogs, MergeParametersAreLimitedBeforeRounding)
{
    // Operations are limited to their range, then rounded with halves to even, then shifted to
    // zero-based: 0 becomes 1 and is stored as 0, 4.6 becomes 4 and 3, 2.5 becomes 2 and 1, 3.5
    // becomes 4 and 3. The step values between them pass unchanged.
    SetMergeParameters({0, 5.5, 4.6, -1, 2.5, 0, 3.5, 1, 9});
    const TLiveLastValues::TMerge& last = LiveLastValues().Merge;
    EXPECT_EQ(last.Ops, (std::array<int32_t, 4>{0, 3, 1, 3}));
    EXPECT_EQ(last.Factors, (std::array<double, 4>{5.5, -1, 0, 1}));
    EXPECT_EQ(last.Mode, 7);
    SetMergeParameters({1, 0, 1, 0, 1, 0, 1, 0, 0.2});
    EXPECT_EQ(LiveLastValues().Merge.Mode, 0);
    EXPECT_FALSE(AskMergeParameters());
}

TEST_F(TwoImageDialogs, MergeRealtimeGoingDownPreviewsOnlyAFirstResult)
{
    OpenPair();
    OVMasterLiveFilter->Merge();
    TMergeEngine& engine = Dialog().As<TMergeEngine>();
    // The first click switches realtime on. Nothing has been previewed yet, so it computes at
    // once, and pixel (0, 0) becomes 1 + 100 = 101.
    engine.ButRealtimeClick();
    EXPECT_TRUE(engine.Previewed);
    EXPECT_NEAR(Pixel(0, 0), A(0, 0) + B(0, 0), 1e-4);
    // This click switches realtime off, so the list change below only sets Changed and the picture
    // keeps the sum.
    engine.ButRealtimeClick();
    Dialog().Lists[TMergeEngine::kOperationList] = 1;
    engine.ListChanged(true);
    EXPECT_TRUE(engine.Changed);
    // Already previewed: going down again waits for the next change.
    engine.ButRealtimeClick();
    EXPECT_NEAR(Pixel(0, 0), A(0, 0) + B(0, 0), 1e-4);
    // With realtime on again a change computes immediately, and pixel (0, 0) becomes 1 - 100 =
    // -99.
    engine.ListChanged(true);
    EXPECT_NEAR(Pixel(0, 0), A(0, 0) - B(0, 0), 1e-4);
    EXPECT_EQ(TMergeEngine::StepIncrement(0), 1.0);
    EXPECT_EQ(TMergeEngine::StepIncrement(3), 0.01);
}

TEST_F(TwoImageDialogs, MergeClosedWithoutPreviewKeepsTheLaunchersLevel)
{
    OpenPair();
    OVMasterLiveFilter->Merge();
    // The launcher itself has added this undo level. Closing without a preview leaves it in place,
    // because the image was never changed.
    EXPECT_EQ(a->UndoLevelCount(), 1);
    Dialog().PressCloseBox();
    EXPECT_EQ(a->UndoLevelCount(), 1);
    EXPECT_EQ(LiveDialog(TLiveDialog::Merge), nullptr);

    // After a preview the image comes back and the level goes.
    OVMasterLiveFilter->Merge();
    // One level is left from the first launch and one is new. Only the new one goes when the
    // previewed dialog is closed.
    EXPECT_EQ(a->UndoLevelCount(), 2);
    Dialog().Frame().ButPreviewClick();
    Dialog().PressCloseBox();
    EXPECT_EQ(a->UndoLevelCount(), 1);
    EXPECT_EQ(Pixel(4, 3), A(4, 3));
}

TEST_F(TwoImageDialogs, ClosingTheSecondDocumentRestoresTheFirst)
{
    for (TLiveDialog kind : {TLiveDialog::Merge, TLiveDialog::Average}) {
        OpenPair();
        // The closed pair of the round before may still count as open.
        TScriptedSelect::Answer = b;
        if (kind == TLiveDialog::Merge)
            OVMasterLiveFilter->Merge();
        else
            OVMasterLiveFilter->WeightedAverage();
        Dialog().Frame().ButPreviewClick();
        // Shows that the preview changed the image, otherwise the restore check further down would
        // prove nothing. At (1, 2) A is 22 and B is 102, so the sum is 124 and the even average
        // 62.
        ASSERT_NE(Pixel(1, 2), A(1, 2)) << LiveDialogClassName(kind);
        // The open dialog depends on this document. Closing it has to end the dialog, bring back
        // the first image and drop the launcher's undo level.
        b->Close();
        EXPECT_FALSE(Dialog().Open);
        EXPECT_EQ(LiveDialog(kind), nullptr);
        EXPECT_EQ(Pixel(1, 2), A(1, 2));
        EXPECT_EQ(a->UndoLevelCount(), 0);
        a->Close();
    }
}

TEST_F(TwoImageDialogs, AverageWeightsTheFirstImage)
{
    OpenPair();
    OVMasterLiveFilter->WeightedAverage();
    TFakeLiveWindow& dialog = Dialog();
    TAverageEngine& engine = dialog.As<TAverageEngine>();
    EXPECT_EQ(dialog.Edits[TAverageEngine::kSecond], 50.0);
    EXPECT_EQ(TAverageEngine::ShownTrackPosition(), 50);
    const std::vector<std::pair<double, std::function<double(double, double)>>> weights = {
        {100.0, [](double x, double) { return x; }},
        {0.0, [](double, double y) { return y; }},
        {25.0, [](double x, double y) { return 0.25 * x + 0.75 * y; }},
    };
    // The dialog stays open through all the weights, so each Compute must start from the undo
    // image. After weight 0 the document shows B, and mixing from there would leave 100 at (0, 0)
    // instead of 0.25 * 1 + 0.75 * 100 = 75.25.
    for (const auto& [weight, expected] : weights) {
        dialog.Type(TAverageEngine::kFirst, weight);
        engine.Compute();
        ExpectEveryPixel(expected, "average");
    }
    engine.ButOKClick();
    EXPECT_EQ(LiveLastValues().Average.Weight, 25.0);
    const THistoryItem& item = LastHistoryItem(*a);
    EXPECT_EQ(item.FilterKind, 68);
    EXPECT_EQ(item.Text, "second.fit");
    // A single value is recorded, the percentage of the first image. The share of the second
    // follows from it.
    EXPECT_EQ(LastHistoryValues(*a, 1), std::vector<double>{25.0});
    EXPECT_TRUE(a->Image->Modified);
}

TEST_F(TwoImageDialogs, FirstImageClosedDuringTheChoiceOpensNothing)
{
    OpenPair();
    // A third document leaves two candidates for the second image, so the launcher has to ask and
    // Action gets its turn.
    TAstroDocument* third = Open(5, 4);
    frame.Activate(a->View);
    TScriptedSelect::Answer = third;
    TScriptedSelect::Action = [this] { a->Close(); };
    OVMasterLiveFilter->Merge();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(LiveDialog(TLiveDialog::Merge), nullptr);
    // The chosen document must not receive an undo level for a dialog that never opens.
    EXPECT_EQ(third->UndoLevelCount(), 0);

    // Every command that pairs an image with a chosen one gets nothing to
    // pair when its image closed during the choice.
    TAstroDocument* fourth = Open(5, 4);
    TScriptedSelect::Action = [fourth] { fourth->Close(); };
    // The selector still answers with the third document and mrOk, so the null result comes from
    // the closed first image and not from a cancel.
    EXPECT_EQ(OVMasterImages->ChooseImage(fourth, "Blink", "", 1), nullptr);

    // Without the close the choice goes through.
    frame.Activate(b->View);
    TScriptedSelect::Action = nullptr;
    OVMasterLiveFilter->WeightedAverage();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(Dialog().As<TAverageEngine>().SecondDocument, third);
}

// The stored picture: 3 x 3, pixel = 1000 + 10 y + x.
void StorePicture()
{
    // The stored picture is reached by reference and lives outside the fixture, so each paste test
    // writes its own content before launching.
    TAImage& picture = StoredImage();
    picture.Resize(3, 3, false);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            *picture.Main->PixelPtr(x, y) = static_cast<float>(1000 + 10 * y + x);
}

TEST_F(TwoImageDialogs, PastePlacesThePictureCentreOnThePoint)
{
    TAstroDocument* document = Open(5, 4);
    auto* view = dynamic_cast<TFakeMainChild*>(document->View);
    ASSERT_NE(view, nullptr);
    struct TCase
    {
        const char* Name;
        TPoint Centre;
        // The requested point, where a negative coordinate means that none was given. The corner
        // is the chosen point minus the picture centre: (3, 1) gives (2, 0).
        int32_t X, Y;
        int32_t CornerX, CornerY;
    };
    // A 3 x 3 picture: its centre is (1, 1).
    const std::vector<TCase> cases = {
        {"view centre on the picture centre", {1, 1}, -1, -1, 0, 0},
        {"a pixel off in both: snaps back", {2, 0}, -1, -1, 0, 0},
        {"two pixels off: centred there", {3, 1}, -1, -1, 2, 0},
        {"one negative coordinate is enough", {3, 2}, 4, -1, 2, 1},
        {"a given point", {3, 2}, 4, 0, 3, -1},
    };
    for (const TCase& c : cases) {
        // Only a centre taken from the view can snap. (2, 0) would give the corner (1, -1), one
        // pixel off in both directions, and becomes (0, 0), while the given point (4, 0) keeps its
        // corner (3, -1) outside the image.
        view->Center = c.Centre;
        const TPastePlacement at = PastePlacement(*document, 3, 3, c.X, c.Y);
        EXPECT_EQ(at.X, c.CornerX) << c.Name;
        EXPECT_EQ(at.Y, c.CornerY) << c.Name;
    }
    // The first selected point wins over the view centre.
    document->SelectPoint(4, 3);
    EXPECT_EQ(PastePlacement(*document, 3, 3, -1, 2).X, 3);
    EXPECT_EQ(PastePlacement(*document, 3, 3, -1, 2).Y, 2);
}

TEST_F(TwoImageDialogs, PasteOpacityMixesWithTheUndoImage)
{
    StorePicture();
    TAstroDocument* document = Open(5, 4, 20.0F);
    OVMasterLiveFilter->PasteInto(3, 2, document);
    TFakeLiveWindow& dialog = Dialog();
    TPasteIntoEngine& engine = dialog.As<TPasteIntoEngine>();
    EXPECT_EQ(dialog.Edits[TPasteIntoEngine::kX], 2.0);
    EXPECT_EQ(dialog.Edits[TPasteIntoEngine::kY], 1.0);
    EXPECT_EQ(dialog.Edits[TPasteIntoEngine::kOffset], 0.0);
    dialog.Type(TPasteIntoEngine::kOpacity, 50.0);
    dialog.Type(TPasteIntoEngine::kOffset, 4.0);
    engine.Compute();
    const TBWImage& main = *document->Image->Main;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            // The point (3, 2) puts the corner at (2, 1), so the picture covers columns 2 to 4 and
            // rows 1 to 3. Its right edge meets the image edge, so x needs no upper limit.
            const bool inside = x >= 2 && y >= 1 && y <= 3;
            const double p = 1000 + 10 * (y - 1) + (x - 2);
            // The offset is added to the picture before mixing. At (2, 1) this is 0.5 * (1000 + 4)
            // + 0.5 * 20 = 512.
            EXPECT_NEAR(*main.PixelPtr(x, y), inside ? 0.5 * (p + 4) + 0.5 * 20 : 20.0, 1e-3)
                << x << "," << y;
        }
    dialog.Lists[TPasteIntoEngine::kModeList] = kPasteMaximum;
    engine.ButOKClick();
    const THistoryItem& item = LastHistoryItem(*document);
    EXPECT_EQ(item.Kind, 10);
    EXPECT_FALSE(item.Masked);
    // The text holds the corner, the mode name and the opacity. The offset of 4 does not appear in
    // it.
    EXPECT_EQ(item.Text, "2 1  Maximum 50%");
    EXPECT_EQ(LiveLastValues().Paste.Opacity, 50.0);
    EXPECT_EQ(LiveLastValues().Paste.Mode, kPasteMaximum);
}

TEST_F(TwoImageDialogs, PasteCancelRestoresAndDropsTheLevel)
{
    StorePicture();
    TAstroDocument* document = Open(5, 4, 20.0F);
    OVMasterLiveFilter->PasteInto(-1, -1, document);
    Dialog().As<TPasteIntoEngine>().Compute();
    // The picture's first pixel has replaced the 20, so the restore below has something to undo.
    ASSERT_EQ(*document->Image->Main->PixelPtr(0, 0), 1000.0F);
    Dialog().PressCloseBox();
    EXPECT_EQ(*document->Image->Main->PixelPtr(0, 0), 20.0F);
    EXPECT_EQ(document->UndoLevelCount(), 0);
}

TEST(PasteJoystick, ClicksStepOnePixelTowardsThem)
{
    struct TCase
    {
        const char* Name;
        int32_t Cx, Cy;
        int32_t X, Y;
    };
    // A 77 x 79 picture, the corner at (10, 20).
    const std::vector<TCase> cases = {
        {"centre", 38, 39, 10, 20},     {"inside the dead zone", 49, 50, 10, 20},
        {"right edge", 76, 39, 11, 20}, {"left edge", 0, 39, 9, 20},
        {"top", 38, 0, 10, 21},         {"lower right corner", 76, 78, 11, 19},
    };
    for (const TCase& c : cases) {
        // The picture centre is about (38, 39). A click 11 pixels away from it in both directions
        // still does not move anything, and a click in a corner moves both coordinates. Screen
        // rows run downwards, so a click at the top raises Y.
        const TPastePlacement at = JoystickClick(10, 20, c.Cx, c.Cy, 77, 79);
        EXPECT_EQ(at.X, c.X) << c.Name;
        EXPECT_EQ(at.Y, c.Y) << c.Name;
    }
}

TEST(PasteJoystick, DragsMoveByTheOffsetOverTheZoomsRoot)
{
    // Zoom 4: half the mouse offset; down the screen lowers Y.
    EXPECT_EQ(JoystickDrag(10, 20, 10, 6, 4.0).X, 15);
    EXPECT_EQ(JoystickDrag(10, 20, 10, 6, 4.0).Y, 17);
    // At zoom 1 the offset counts in full: 5 pixels to the left and up turn (10, 20) into (5, 25).
    EXPECT_EQ(JoystickDrag(10, 20, -5, -5, 1.0).X, 5);
    EXPECT_EQ(JoystickDrag(10, 20, -5, -5, 1.0).Y, 25);
    // Halves to even: 5 / 2 = 2.5 gives 2.
    EXPECT_EQ(JoystickDrag(0, 0, 5, 0, 4.0).X, 2);
}

} // namespace two_image_dialogs_test
} // namespace ov::test
