// On a real FITS frame each dialog's OK leaves exactly what its operation
// gives when called directly on the undo image.

#include "app/commands/TOVMasterLiveFilter.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/CometEngine.h"
#include "dialogs/CompressEngine.h"
#include "dialogs/FormulaEngine.h"
#include "dialogs/LarSekEngine.h"
#include "dialogs/RemoveEdgeEngine.h"
#include "dialogs/RemoveSpotEngine.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/CometFilters.h"
#include "imaging/EdgeRepair.h"
#include "imaging/FormulaFilter.h"
#include "imaging/SpotRepair.h"
#include "imaging/StarCompression.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ov::test {
namespace cosmetic_dialogs_real_frame_test {

// Runs six live dialogs on one real frame and compares each result, pixel for pixel, with a direct
// call of the filter behind the dialog. A row of the table holds what differs between dialogs: the
// preparation, the user's edits, the way OK is pressed and the direct call. The loop loads the
// frame into a fresh document, launches the dialog, copies the undo image, plays the edits and OK,
// then runs the direct call on that copy. The arguments of the direct call repeat the typed
// values, so an edit in one place needs the same edit in the other.
struct TRealFrameCase
{
    const char* Name;
    TLiveDialog Kind;
    void (TOVMasterLiveFilter::*Launch)(TAstroDocument*);
    // Before the launch: the document's points, stars or selection.
    std::function<void(TAstroDocument&)> Prepare;
    // The user's part, ending before OK.
    std::function<void(TFakeLiveWindow&)> Act;
    // OK (the dialogs with their own checks use theirs).
    std::function<void(TFakeLiveWindow&)> Ok;
    // The operation called directly: Expected holds a copy of Source.
    std::function<void(TAImage& expected, TAImage& source, const TAstroDocument&)> Direct;
};

class CosmeticDialogsRealFrame : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        // The engine type installed for a kind must be the one its case asks for with As, and a
        // new case needs its kind installed here too.
        Install<TFormulaEngine>(TLiveDialog::Formula);
        Install<TLarSekEngine>(TLiveDialog::LarSek);
        Install<TCometEngine>(TLiveDialog::Comet);
        Install<TCompressEngine>(TLiveDialog::Compress);
        Install<TRemoveEdgeEngine>(TLiveDialog::RemoveEdge);
        Install<TRemoveSpotEngine>(TLiveDialog::RemoveSpot);
    }
};

void OkOfFrame(TFakeLiveWindow& dialog)
{
    dialog.Frame().ButOKClick();
}

// The compress case builds both the document's list and the direct call's list through this
// helper, so both runs get identical stars.
void AddStar(TStarList& list, int32_t x, int32_t y)
{
    TStarItem star;
    star.X = x;
    star.Y = y;
    star.Xc = static_cast<float>(x);
    star.Yc = static_cast<float>(y);
    star.FWHM = 2.5F;
    star.Aperture = 6;
    list.Add(star);
}

TEST_F(CosmeticDialogsRealFrame, OkEqualsTheOperationOnTheUndoImage)
{
    // The rectangle cases name the same corners in two orders: SelectRect gets 2, 17, 3, 18 while
    // the filter gets 2, 3, 17, 18.
    const TRealFrameCase cases[] = {
        {"formula", TLiveDialog::Formula, &TOVMasterLiveFilter::Formula, nullptr,
         [](TFakeLiveWindow& d) { d.As<TFormulaEngine>().TextChanged("v + 150*cos(r/10)\r\n; waves"); },
         OkOfFrame,
         [](TAImage& e, TAImage& s, const TAstroDocument&) {
             // Only the first line of the typed text is passed, so equality also shows that the ";
             // waves" line leaves the result alone.
             FormulaFilter(e, &s, nullptr, "v + 150*cos(r/10)");
         }},
        {"larson-sekanina", TLiveDialog::LarSek, &TOVMasterLiveFilter::LarsonSekanina,
         [](TAstroDocument& doc) { doc.SelectPoint(9, 11); },
         [](TFakeLiveWindow& d) {
             d.Type(TLarSekEngine::kDeltaR, -1.5);
             d.Type(TLarSekEngine::kAngle, 22.5);
             // The selected point gives the centre 9, 11; typing here replaces only the 11, hence
             // 9.0 and 10.3 in the direct call.
             d.Type(TLarSekEngine::kY, 10.3);
         },
         OkOfFrame,
         [](TAImage& e, TAImage& s, const TAstroDocument&) {
             LarSekFilter(e, s, 9.0, 10.3, -1.5, 22.5, false);
         }},
        {"model", TLiveDialog::Comet, &TOVMasterLiveFilter::Comet,
         [](TAstroDocument& doc) { doc.SelectPoint(9, 11); },
         [](TFakeLiveWindow& d) {
             d.Type(TCometEngine::kRadius, 8.0);
             d.Choose(TCometEngine::kTypeList, 3);
         },
         OkOfFrame,
         [](TAImage& e, TAImage& s, const TAstroDocument&) {
             // The centre comes from the selected point, 8.0 and 3 from the user; 1.0 and false
             // are not entered, so they must match what the dialog opens with.
             CometFilter(e, s, 9.0, 11.0, 8.0, 1.0, 3, false);
         }},
        {"compress", TLiveDialog::Compress, &TOVMasterLiveFilter::CompressStars,
         [](TAstroDocument& doc) {
             AddStar(doc.Stars, 6, 6);
             AddStar(doc.Stars, 13, 14);
         },
         [](TFakeLiveWindow& d) { d.Type(TCompressEngine::kStrength, 85.0); }, OkOfFrame,
         [](TAImage& e, TAImage& s, const TAstroDocument&) {
             TStarList stars;
             AddStar(stars, 6, 6);
             AddStar(stars, 13, 14);
             CompressStars(e, &s, nullptr, stars, 85.0, false, 0, 0.0);
         }},
        {"remove edge", TLiveDialog::RemoveEdge, &TOVMasterLiveFilter::RemoveEdge,
         [](TAstroDocument& doc) { doc.SelectRect(2, 17, 3, 18); },
         [](TFakeLiveWindow& d) { d.As<TRemoveEdgeEngine>().ApplyClick(); },
         [](TFakeLiveWindow& d) { d.As<TRemoveEdgeEngine>().OkClick(); },
         [](TAImage& e, TAImage&, const TAstroDocument&) { RemoveEdgeFilter(e, e, 2, 3, 17, 18, false); }},
        {"remove spot", TLiveDialog::RemoveSpot, &TOVMasterLiveFilter::RemoveSpot,
         [](TAstroDocument& doc) { doc.SelectRect(4, 15, 5, 16); },
         [](TFakeLiveWindow& d) { d.Type(TRemoveSpotEngine::kOpacity, 60.0); },
         [](TFakeLiveWindow& d) { d.As<TRemoveSpotEngine>().OkClick(); },
         [](TAImage& e, TAImage& s, const TAstroDocument&) { RemoveSpotFilter(e, s, 60.0, 4, 5, 15, 16); }},
    };
    for (const TRealFrameCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAstroDocument* document = Open(4, 4);
        // An empty string means the load succeeded. The 4 by 4 size is only a start: the cases use
        // coordinates up to 18.
        ASSERT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/fits/scale.fits", *document->Image), "");
        document->Image->UpdateMinMax();
        // The formula case has no preparation, and calling an empty std::function would throw.
        if (c.Prepare) c.Prepare(*document);
        (OVMasterLiveFilter->*c.Launch)(document);
        TFakeLiveWindow& dialog = Dialog();
        TAImage source;
        // Copied while the dialog is still open, so the comparison does not depend on what OK does
        // with the undo image.
        document->GetUndoImage()->CopyTo(source);
        c.Act(dialog);
        c.Ok(dialog);
        // A refused OK would leave the dialog open and make the comparison below meaningless.
        ASSERT_FALSE(dialog.Open);
        TAImage expected;
        source.CopyTo(expected);
        c.Direct(expected, source, *document);
        expected.UpdateMinMaxRounded();
        EXPECT_TRUE(SamePixels(*document->Image, expected));
        // Without this, a dialog and a filter that both did nothing would pass.
        EXPECT_FALSE(SamePixels(*document->Image, source));
    }
}

} // namespace cosmetic_dialogs_real_frame_test
} // namespace ov::test
