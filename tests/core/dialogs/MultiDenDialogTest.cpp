// The multiscale denoise dialog on the frame: levels that are off count 0,
// the pyramid it keeps, and the hourglass for large images.

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/image/TBWImage.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/LiveLastValues.h"
#include "dialogs/MultiDenEngine.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/DenoiseFilter.h"
#include "vcl/EOrvetica.h"
#include "vcl/UiServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ov::test {
namespace multi_den_dialog_test {

class MultiDenDialog : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        Install<TMultiDenoiseEngine>(TLiveDialog::MultiDenoise);
    }
};

// The dialog's result is compared with a direct run of the filter on a copy of the undo image, so
// both must agree in levels, opacity and rounding.
TEST_F(MultiDenDialog, OkGivesTheOperationOnTheUndoImageBitForBit)
{
    TAstroDocument* document = Open(4, 4);
    ASSERT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/fits/scale.fits", *document->Image), "");
    OVMasterLiveFilter->MultiscaleDenoise(document);
    TAImage source;
    document->GetUndoImage()->CopyTo(source);
    TFakeLiveWindow& dialog = Dialog();
    EXPECT_EQ(dialog.Edits, (std::vector<double>{0.0, 0.0, 0.0, 80.0}));
    dialog.Type(0, 1.5);
    dialog.Type(1, 2.25);
    dialog.Type(2, 4.0);
    // Unticking level 1 makes its typed 2.25 count as 0: the direct run below gets 0.0F for it,
    // and the history and the last-used values must hold 0.0 too.
    dialog.Tick(1, false);
    dialog.Type(TMultiDenoiseEngine::kOpacity, 70.0);
    // Edits 0 to 2 are the levels and edit 3 is the opacity, so asking for level 3 must throw and
    // not hand out the opacity.
    EXPECT_THROW(dialog.As<TMultiDenoiseEngine>().Level(3), EOrvetica);
    dialog.Frame().ButOKClick();
    ASSERT_FALSE(dialog.Open);

    TAImage expected;
    source.CopyTo(expected);
    // The opacity typed as 70 percent reaches the filter as 0.7, while the history below keeps 70.
    MultiscaleDenoiseFilter(expected, &source, nullptr, 1.5F, 0.0F, 4.0F, 0.7F);
    expected.UpdateMinMaxRounded();
    EXPECT_TRUE(SamePixels(*document->Image, expected));
    EXPECT_EQ(LastHistoryItem(*document).FilterKind, 80);
    EXPECT_EQ(LastHistoryValues(*document, 4), (std::vector<double>{1.5, 0.0, 4.0, 70.0}));
    EXPECT_EQ(LiveLastValues().MultiDenoise.Levels[1], 0.0);
}

// The first preview makes the pyramid, not the opening of the dialog. A changed level must reuse
// it, seen by the unchanged pointer, and closing must free it. The engine is read after the close,
// so the fake window has to outlive its dialog.
TEST_F(MultiDenDialog, PyramidIsBuiltOnceAndFreed)
{
    TAstroDocument* document = Open(32, 24);
    OVMasterLiveFilter->MultiscaleDenoise(document);
    const auto& engine = Dialog().As<TMultiDenoiseEngine>();
    EXPECT_EQ(engine.Pyramid(), nullptr);
    Dialog().Type(0, 2.0);
    Dialog().Frame().ButPreviewClick();
    const TMultiScaleImage* pyramid = engine.Pyramid();
    ASSERT_NE(pyramid, nullptr);
    Dialog().Type(1, 2.0);
    Dialog().Frame().ButPreviewClick();
    EXPECT_EQ(engine.Pyramid(), pyramid);
    Dialog().PressCloseBox();
    EXPECT_EQ(engine.Pyramid(), nullptr);
}

TEST_F(MultiDenDialog, HourglassForMoreThanSixMillionSamplesWithNoBarFocused)
{
    struct TCase
    {
        const char* Name;
        bool Color;
        // The bar that has the focus; -1: none.
        int32_t Focused;
        bool Hourglass;
    };
    // 2100 x 1000 pixels: 6,300,000 samples in colour, 2,100,000 in mono.
    const std::vector<TCase> cases = {
        {"colour", true, -1, true},
        {"colour, opacity bar focused", true, TMultiDenoiseEngine::kOpacity, false},
        {"mono", false, -1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAstroDocument* document = Open(2100, 1000);
        if (c.Color) {
            // Colour triples the samples of the same 2,100,000 pixels, which is what takes these
            // cases over six million.
            ASSERT_TRUE(document->Image->SetColor(true));
        }
        OVMasterLiveFilter->MultiscaleDenoise(document);
        TFakeLiveWindow& dialog = Dialog();
        // Focus is cleared first, so that the case alone decides which bar has it; a focused
        // opacity bar suppresses the hourglass even above the limit.
        std::fill(dialog.Focus.begin(), dialog.Focus.end(), false);
        if (c.Focused >= 0) dialog.Focus[static_cast<size_t>(c.Focused)] = true;
        EXPECT_EQ(PreviewShowsHourglass(dialog, Ui), c.Hourglass);
        dialog.PressCloseBox();
        document->Close();
    }
}

} // namespace multi_den_dialog_test
} // namespace ov::test
