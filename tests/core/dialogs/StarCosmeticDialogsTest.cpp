// The star dialogs on the frame: compress and remove previewing at once,
// their history items with and without the launcher's detection record,
// the star marks they hide, the deblooming list, spin and event text, and
// the launcher when the document closes inside the find-stars dialog.

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/stars/TStarList.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "core/documents/FakeWindows.h"
#include "dialogs/BloomEngine.h"
#include "dialogs/CompressEngine.h"
#include "dialogs/LiveLastValues.h"
#include "dialogs/RemoveStarsEngine.h"
#include "dialogs/StarDialogs.h"
#include "imaging/Deblooming.h"
#include "imaging/StarCompression.h"
#include "imaging/StarRemoval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace ov::test {
namespace star_cosmetic_dialogs_test {

// A find-stars dialog that may run something while it is shown.
class TActingFindStars : public TFakeFindStars
{
public:
    // Runs while the dialog counts as shown and before it answers, standing for what a user or
    // another window does in that time.
    std::function<void()> WhileShown;
    vcl::TModalResult ShowModal() override
    {
        // Calling an empty std::function throws, so the dialog just answers when nothing is set.
        if (WhileShown) WhileShown();
        return Answer;
    }
};

struct TFieldStar
{
    double X, Y;
};

// Removal and deblooming fill with noise drawn from the process-wide
// generator: the pixels they write agree with a direct run only within a
// few sigma of the sky, all others exactly.
bool NearPixels(const TAImage& a, const TAImage& b, float tolerance)
{
    // Sizes are compared first because the loop reads both planes with the count of the first. It
    // looks at the main plane alone, which suits the mono test field.
    if (!a.SameSize(b, true)) return false;
    for (int32_t i = 0; i < a.Main->Count; ++i)
        if (std::fabs(a.Main->Data[i] - b.Main->Data[i]) > tolerance) return false;
    return true;
}

// The positions are whole numbers far apart from one another, so they survive the cast to int in
// AddFoundStars. Their number, five, appears in the deblooming texts.
constexpr TFieldStar kFieldStars[] = {{30.0, 28.0}, {80.0, 34.0}, {55.0, 60.0}, {92.0, 75.0}, {28.0, 72.0}};

class StarDialogs : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        Install<TCompressEngine>(TLiveDialog::Compress);
        Install<TRemoveStarsEngine>(TLiveDialog::Remove);
        Install<TBloomEngine>(TLiveDialog::Blooming);
    }

    // 120 x 100: a sky of 1000 with Gaussian stars, elongated along
    // (Ex, Ey) when given.
    TAstroDocument* Field(double ex = 0.0, double ey = 0.0)
    {
        TAstroDocument* document = Open(120, 100, 1000.0F);
        // The pattern runs from -5 to 5, so the bare sky lies between 995 and 1005 and is the same
        // in each call.
        TBWImage& plane = *document->Image->Main;
        // A fixed pattern stands for the sky's noise.
        for (int32_t y = 0; y < plane.Height; ++y)
            for (int32_t x = 0; x < plane.Width; ++x)
                *plane.PixelPtr(x, y) += static_cast<float>((x * 7 + y * 13) % 11 - 5);
        for (const TFieldStar& s : kFieldStars)
            for (int32_t y = 0; y < plane.Height; ++y)
                for (int32_t x = 0; x < plane.Width; ++x) {
                    const double dx = x - s.X, dy = y - s.Y;
                    const double along = dx * ex + dy * ey;
                    // Shortening the distance along (ex, ey) makes the star fade more slowly that
                    // way. With (0.7, -0.7), offset (2, -2) has r2 = 8 - 0.6 x 7.84 = 3.3, but (2,
                    // 2) keeps 8. With the default zeros the star is round.
                    const double r2 = dx * dx + dy * dy - 0.6 * along * along;
                    *plane.PixelPtr(x, y) +=
                        static_cast<float>(std::nearbyint(20000.0 * std::exp(-r2 / 4.0)));
                }
        document->Image->UpdateMinMax();
        return document;
    }
    // The field's stars as found stars.
    static void AddFoundStars(TAstroDocument& document)
    {
        for (const TFieldStar& s : kFieldStars) {
            TStarItem star;
            star.X = static_cast<int32_t>(s.X);
            star.Y = static_cast<int32_t>(s.Y);
            star.Xc = static_cast<float>(s.X);
            star.Yc = static_cast<float>(s.Y);
            // The width fits the profile drawn in Field: exp(-r2 / 4) falls to one half at r =
            // 1.665, a full width of 3.33.
            star.FWHM = 3.3F;
            star.Aperture = 8;
            document.Stars.Add(star);
        }
    }
    // The find-stars dialog every field star passes.
    TActingFindStars& InstallFindStars()
    {
        // The factory hands the dialog over to its caller, and the fixture keeps a plain pointer
        // to adjust it later.
        SetFormFindStarsFactory([this] {
            auto dialog = std::make_unique<TActingFindStars>();
            findStars_ = dialog.get();
            return dialog;
        });
        // Creates the dialog now; until the factory has run, findStars_ is null and the settings
        // below could not be written.
        EnsureFormFindStars();
        // The limits are wide enough for the field's bright stars of width 3.3 to pass, and
        // distinctive values such as 50 can be found again in the history.
        TFindStarsSettings& v = findStars_->Values;
        v.Count = 50;
        v.FwhmMin = 1.0;
        v.FwhmMax = 10.0;
        v.SnMin = 5.0;
        v.SnMax = 1e9;
        v.PsnrMax = 1e9;
        v.Aperture = 8;
        v.Gap = 2;
        v.Ring = 8;
        return *findStars_;
    }

    // Does not own the dialog and is valid just as long as the form exists.
    TActingFindStars* findStars_ = nullptr;
};

// When the document already has stars, the dialog records its own 4 values. When the launcher had
// to detect them first, the 9 values of the detection follow, 13 in all.
TEST_F(StarDialogs, CompressPreviewsAtOnceAndRecordsFourOrThirteenValues)
{
    struct TCase
    {
        bool Detect;
        bool Mark;
        size_t Values;
        bool StarsLeft;
    };
    for (const TCase& c :
         {TCase{false, false, 4, false}, TCase{false, true, 4, true}, TCase{true, true, 13, false}}) {
        SCOPED_TRACE(c.Values);
        SCOPED_TRACE(c.Mark);
        TAstroDocument* document = Field();
        if (c.Detect)
            InstallFindStars();
        else
            AddFoundStars(*document);
        OVMasterLiveFilter->CompressStars(document);
        TFakeLiveWindow& dialog = Dialog();
        ASSERT_GT(document->Stars.Count(), 0);
        EXPECT_TRUE(dialog.Frame().Previewed);
        EXPECT_TRUE(dialog.CompareVisible);
        dialog.Type(TCompressEngine::kStrength, 70.0);
        dialog.Boxes[TCompressEngine::kMarkBox] = c.Mark;
        dialog.Frame().ButOKClick();
        ASSERT_FALSE(dialog.Open);

        const THistoryItem& item = LastHistoryItem(*document);
        EXPECT_EQ(item.FilterKind, 100);
        // The last expected value is set and the one after it is not, which fixes the length of
        // the record.
        EXPECT_NE(item.Params[c.Values - 1], kUnsetParam);
        EXPECT_EQ(item.Params[c.Values], kUnsetParam);
        EXPECT_EQ(LastHistoryValues(*document, 4), (std::vector<double>{70.0, 0.0, 0.0, 0.0}));
        if (c.Detect) {
            // The detection values start right behind the dialog's four: index 4 holds the star
            // count limit, 11 and 12 the smallest and largest width.
            EXPECT_EQ(item.Params[4], 50.0);
            EXPECT_EQ(item.Params[6], 1e9);
            EXPECT_EQ(item.Params[11], 1.0);
            EXPECT_EQ(item.Params[12], 10.0);
        }
        // Stars stay after OK just in the case where they were there before and Mark is on. Stars
        // detected for the dialog go, even with Mark on.
        EXPECT_EQ(document->Stars.Count() > 0, c.StarsLeft);
        EXPECT_EQ(LiveLastValues().Compress.Mark, c.Mark);
        // The last-used values and the stars are cleared so that the next case starts from the
        // defaults and its launcher really has to detect.
        ResetLiveLastValues();
        document->Stars.Clear();
    }
}

TEST_F(StarDialogs, CompressOkEqualsTheOperationOnTheUndoImage)
{
    TAstroDocument* document = Field();
    AddFoundStars(*document);
    OVMasterLiveFilter->CompressStars(document);
    TFakeLiveWindow& dialog = Dialog();
    TAImage source;
    document->GetUndoImage()->CopyTo(source);
    TStarList stars;
    // Copied before OK, which may empty the document's list when it closes the dialog.
    document->Stars.CopyTo(stars);
    dialog.Tick(TCompressEngine::kElongationBox, true);
    dialog.Type(TCompressEngine::kAngle, 35.0);
    dialog.Tick(TCompressEngine::kAdaptiveBox, true);
    dialog.Frame().ButOKClick();
    ASSERT_FALSE(dialog.Open);
    TAImage expected;
    source.CopyTo(expected);
    // The two ticks reach the operation as true and 1 and the history as 1.0 each; the strength of
    // 50 is the default, untouched here.
    CompressStars(expected, &source, nullptr, stars, 50.0, true, 1, 35.0);
    expected.UpdateMinMaxRounded();
    EXPECT_TRUE(SamePixels(*document->Image, expected));
    EXPECT_EQ(LastHistoryValues(*document, 4), (std::vector<double>{50.0, 1.0, 1.0, 35.0}));
}

// The stars are drawn out along a diagonal for which the measured angle is negative. An elongation
// has no forward direction, so adding 180 names the same axis: -45 would become 135.
TEST_F(StarDialogs, CalculateGivesTheElongationBetweenZeroAnd180)
{
    TAstroDocument* document = Field(0.7, -0.7);
    AddFoundStars(*document);
    const double raw = document->Image->Main->MeanStarPositionAngle(document->Stars, true);
    ASSERT_LT(raw, 0.0);
    OVMasterLiveFilter->CompressStars(document);
    EXPECT_DOUBLE_EQ(Dialog().As<TCompressEngine>().CalculateAngle(), raw + 180.0);
    // The work plane has the image's width while the dialog is open and shrinks to 16 on closing,
    // so that a closed dialog does not hold on to a large buffer.
    EXPECT_EQ(Dialog().As<TCompressEngine>().WorkPlane().Width, 120);
    Dialog().PressCloseBox();
    EXPECT_EQ(Dialog().As<TCompressEngine>().WorkPlane().Width, 16);
}

// As with compression, the detection adds 9 values to the dialog's own, here 3 + 9 = 12.
TEST_F(StarDialogs, RemoveRecordsThreeOrTwelveValuesAndKeepsMarkedStars)
{
    for (bool detect : {false, true}) {
        SCOPED_TRACE(detect);
        TAstroDocument* document = Field();
        if (detect)
            InstallFindStars();
        else
            AddFoundStars(*document);
        OVMasterLiveFilter->RemoveStars(document);
        TFakeLiveWindow& dialog = Dialog();
        ASSERT_TRUE(dialog.Frame().Previewed);
        TAImage source;
        document->GetUndoImage()->CopyTo(source);
        TStarList stars;
        document->Stars.CopyTo(stars);
        // Adaptive by default; a second preview starts from the undo image.
        dialog.Tick(TRemoveStarsEngine::kAdaptiveBox, false);
        dialog.Type(TRemoveStarsEngine::kSize, 150.0);
        dialog.Tick(TRemoveStarsEngine::kGradientBox, true);
        dialog.Frame().ButOKClick();
        ASSERT_FALSE(dialog.Open);
        TAImage expected;
        source.CopyTo(expected);
        RemoveStars(expected, &source, stars, 150.0, false, true);
        expected.UpdateMinMaxRounded();
        // The tolerance of 40 leaves room for the random fill but is tiny against stars that rise
        // 20000 above the sky.
        EXPECT_TRUE(NearPixels(*document->Image, expected, 40.0F));
        // Guards against a pass by doing nothing: somewhere the result must differ from the source
        // by more than 1000, as it does where a star is gone.
        EXPECT_FALSE(NearPixels(*document->Image, source, 1000.0F));
        const THistoryItem& item = LastHistoryItem(*document);
        EXPECT_EQ(item.FilterKind, 76);
        // The values are the size, the adaptive box as 0 or 1, and the gradient box, which counts
        // as 2 when ticked.
        EXPECT_EQ(LastHistoryValues(*document, 3), (std::vector<double>{150.0, 0.0, 2.0}));
        EXPECT_NE(item.Params[detect ? 11 : 2], kUnsetParam);
        EXPECT_EQ(item.Params[detect ? 12 : 3], kUnsetParam);
        // "Mark stars" off keeps the stars; a detection for the dialog goes.
        EXPECT_EQ(document->Stars.Count() > 0, !detect);
        ResetLiveLastValues();
    }
}

// Whether marks are hidden is asked for each dialog separately. It follows the open dialog's Mark
// box at that moment, and with the dialog closed the marks show.
TEST_F(StarDialogs, MarksAreHiddenWhileAnOpenDialogHasMarkStarsOff)
{
    EXPECT_FALSE(CompressStarsMarksHidden());
    EXPECT_FALSE(RemoveStarsMarksHidden());
    TAstroDocument* document = Field();
    AddFoundStars(*document);
    OVMasterLiveFilter->CompressStars(document);
    EXPECT_TRUE(CompressStarsMarksHidden());
    EXPECT_FALSE(RemoveStarsMarksHidden());
    // Written straight into the box, without Tick: the answer must come from the present state of
    // the box.
    Dialog().Boxes[TCompressEngine::kMarkBox] = true;
    EXPECT_FALSE(CompressStarsMarksHidden());
    Dialog().PressCloseBox();
    EXPECT_FALSE(CompressStarsMarksHidden());

    // Before it binds its document, the dialog answers with the last-used
    // value.
    LiveLastValues().RemoveStars.Mark = true;
    // Stands for a window that exists but has no document yet. Its box says off while the
    // last-used value says on, so the answer shows which of the two was read.
    TFakeLiveWindow unbound;
    unbound.Make<TRemoveStarsEngine>();
    LiveDialog(TLiveDialog::Remove) = &unbound;
    unbound.Boxes[TRemoveStarsEngine::kMarkBox] = false;
    EXPECT_FALSE(RemoveStarsMarksHidden());
    LiveLastValues().RemoveStars.Mark = false;
    EXPECT_TRUE(RemoveStarsMarksHidden());
    // The slot points to a local object and has to be emptied before that goes out of scope.
    LiveDialog(TLiveDialog::Remove) = nullptr;
}

// The launcher shows the find-stars dialog before it makes its own. If the document is gone or the
// user cancels when it returns, no dialog may be made and the slot must stay empty.
TEST_F(StarDialogs, ADocumentClosedInsideTheFindStarsDialogOpensNoDialog)
{
    TAstroDocument* document = Field();
    TActingFindStars& findStars = InstallFindStars();
    // Closes the window from inside ShowModal, so the launcher gets control back with a document
    // it must no longer use.
    findStars.WhileShown = [document] { document->View->Close(); };
    OVMasterLiveFilter->CompressStars(document);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(LiveDialog(TLiveDialog::Compress), nullptr);

    TAstroDocument* cancelled = Field();
    // Without this the second run would again close the first document, which is already gone.
    findStars.WhileShown = nullptr;
    findStars.Answer = vcl::mrCancel;
    OVMasterLiveFilter->RemoveStars(cancelled);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(cancelled->CanUndo());
}

// The step grows with the value, and the result lands on a multiple of the step. 150 + 10 = 160;
// 101 - 10 = 91 lands on 90; 1040 - 100 = 940 lands on 900; 65535 + 1000 = 66535 lands on 67000.
// The limits 100 and 10000 still take the smaller step, and 0 goes down to -1.
TEST_F(StarDialogs, SaturationSpinStepsBySizeAndSnaps)
{
    struct TCase
    {
        double From;
        bool Up;
        double To;
    };
    for (const TCase& c :
         {TCase{95, true, 96}, TCase{100, true, 101}, TCase{150, true, 160}, TCase{101, false, 90},
          TCase{1040, false, 900}, TCase{10000, true, 10100}, TCase{65535, true, 67000}, TCase{0, false, -1}})
        EXPECT_EQ(TBloomEngine::SaturationStep(c.From, c.Up), c.To) << c.From << (c.Up ? " up" : " down");
}

// The event text is made of the number of stars, the direction and the saturation. Automatic
// saturation has no number to show, so the text then ends in the space after the direction.
TEST_F(StarDialogs, FullCorrectionListsEveryStarOnceAndNamesItsDirection)
{
    struct TCase
    {
        bool Vertical;
        bool Automatic;
        bool Point;
        const char* Text;
    };
    for (const TCase& c : {TCase{true, true, false, "5 Stars Vertical "},
                           TCase{false, false, false, "5 Stars Horizontal 30000"},
                           TCase{true, false, true, "6 Stars Vertical 30000"}}) {
        SCOPED_TRACE(c.Text);
        TAstroDocument* document = Field();
        AddFoundStars(*document);
        // Lies well away from the five stars, so it must count as a sixth one.
        if (c.Point) document->SelectPoint(60, 20);
        OVMasterLiveFilter->Deblooming(document);
        TFakeLiveWindow& dialog = Dialog();
        // Unlike compression and removal, deblooming waits for the user before it first previews.
        EXPECT_FALSE(dialog.Frame().Previewed);
        TAImage source;
        document->GetUndoImage()->CopyTo(source);
        TStarList stars;
        // Asked for before OK, so that the direct run below works on the same list as the dialog.
        dialog.As<TBloomEngine>().StarsToRepair(stars);
        EXPECT_EQ(stars.Count(), c.Point ? 6 : 5);
        dialog.Tick(TBloomEngine::kVerticalBox, c.Vertical);
        dialog.Tick(TBloomEngine::kAutoBox, c.Automatic);
        dialog.Type(TBloomEngine::kSaturation, 30000.0);
        dialog.As<TBloomEngine>().OkClick();
        ASSERT_FALSE(dialog.Open);
        TAImage expected;
        source.CopyTo(expected);
        // A saturation of -1 asks the operation to find the level itself; the typed 30000 must not
        // be used then.
        DebloomStars(expected, &source, stars, c.Automatic ? -1.0 : 30000.0, c.Vertical, true);
        expected.UpdateMinMaxRounded();
        EXPECT_TRUE(NearPixels(*document->Image, expected, 40.0F));
        const THistoryItem& item = LastHistoryItem(*document);
        EXPECT_EQ(item.Kind, 14);
        EXPECT_EQ(item.Text, c.Text);
        ResetLiveLastValues();
    }
}

// With full correction off the dialog attenuates blooming without a star list, which is why no
// stars are added here. An option altered after a preview must mark it as out of date, so that OK
// runs again with the new values.
TEST_F(StarDialogs, AttenuateRecordsTheSaturationAndOptionsAfterAPreviewMarkAChange)
{
    TAstroDocument* document = Field();
    OVMasterLiveFilter->Deblooming(document);
    TFakeLiveWindow& dialog = Dialog();
    dialog.Tick(TBloomEngine::kFullBox, false);
    dialog.Frame().ButPreviewClick();
    ASSERT_FALSE(dialog.Frame().Changed);
    dialog.Tick(TBloomEngine::kAutoBox, false);
    dialog.Type(TBloomEngine::kSaturation, 15000.0);
    EXPECT_TRUE(dialog.Frame().Changed);
    TAImage source;
    document->GetUndoImage()->CopyTo(source);
    dialog.As<TBloomEngine>().OkClick();
    ASSERT_FALSE(dialog.Open);
    TAImage expected;
    source.CopyTo(expected);
    DebloomFilter(expected, &source, 15000.0, true);
    expected.UpdateMinMaxRounded();
    // An exact comparison, where the full correction needs a tolerance for its random fill.
    EXPECT_TRUE(SamePixels(*document->Image, expected));
    // Attenuation is recorded as a filter with a numeric value, the full correction above as an
    // event with a text; the number 14 stands in different fields.
    EXPECT_EQ(LastHistoryItem(*document).FilterKind, 14);
    EXPECT_EQ(LastHistoryValues(*document, 1), (std::vector<double>{15000.0}));
    EXPECT_FALSE(LiveLastValues().Blooming.FullCorrection);
    EXPECT_EQ(LiveLastValues().Blooming.Saturation, 15000.0);
}

// Preview and OK each show the same message when there are no stars. Neither may count as a
// preview, close the dialog or add to the history.
TEST_F(StarDialogs, FullCorrectionWithoutStarsSaysSoAndOkStaysOpen)
{
    TAstroDocument* document = Field();
    OVMasterLiveFilter->Deblooming(document);
    TFakeLiveWindow& dialog = Dialog();
    const int32_t history = document->History().Count();
    dialog.Frame().ButPreviewClick();
    // Asserted, not just expected, because the next lines read the first box.
    ASSERT_EQ(Ui.Boxes.size(), 1U);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Deblooming");
    EXPECT_EQ(Ui.Boxes[0].Text, "Full correction: Please select one or more stars");
    EXPECT_FALSE(dialog.Frame().Previewed);
    dialog.As<TBloomEngine>().OkClick();
    EXPECT_TRUE(dialog.Open);
    EXPECT_EQ(Ui.Boxes.size(), 2U);
    EXPECT_EQ(document->History().Count(), history);
    dialog.PressCloseBox();
}

} // namespace star_cosmetic_dialogs_test
} // namespace ov::test
