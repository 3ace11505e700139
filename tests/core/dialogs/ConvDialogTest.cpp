// The convolution dialog on the live-filter frame: what OK leaves and
// records, the shared kernel it confirms, cancelled previews.

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/Sentinels.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/ConvEngine.h"
#include "imaging/Conv15Filter.h"

#include <gtest/gtest.h>

#include <memory>

namespace ov::test {
namespace conv_dialog_test {

// Runs the convolution dialog from launch to OK or cancel and compares the document with a direct
// call of Conv15Filter. Launch opens a document, keeps a copy of its image and starts the dialog;
// the test then edits grid cells, reports each edit with GridChanged and presses a button. The
// kernel lives in a store shared by all dialogs, so it is reset around each test. Expected reads
// that store, so it is only meaningful after a preview or OK has moved the grid's texts there.
class ConvDialog : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        ResetKernelStore();
        Install<TConvEngine>(TLiveDialog::Conv);
    }
    void TearDown() override
    {
        // The store is reset last, so nothing the base teardown may do to it reaches the next
        // test.
        LiveDialogTest::TearDown();
        ResetKernelStore();
    }

    // A 24 x 20 document with a slope and one bright pixel, the dialog open.
    TAstroDocument* Launch()
    {
        TAstroDocument* document = Open(24, 20);
        // The slope runs from 0 to 23 + 57 = 80 and differs along x and y, so a kernel applied
        // mirrored or transposed shows in the pixels.
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 24; ++x)
                document->Image->Main->SetPixel(x, y, static_cast<float>(x + 3 * y));
        document->Image->Main->SetPixel(10, 9, 500.0f);
        // The copy must be taken before the launch, since previews write into the document's own
        // image.
        before_ = std::make_unique<TAImage>();
        document->Image->CopyTo(*before_);
        OVMasterLiveFilter->Convolution(document);
        Engine().ShowKernel();
        return document;
    }
    // Looks the engine up on each call, so after a second Launch it gives the new dialog's engine.
    TConvEngine& Engine() { return Dialog().As<TConvEngine>(); }
    const TAImage& Before() const { return *before_; }

    // The convolution of the image before the dialog with the current
    // kernel; after OK rounded with the value range, as integer images are.
    std::unique_ptr<TAImage> Expected(bool afterOk = true) const
    {
        auto expected = std::make_unique<TAImage>();
        before_->CopyTo(*expected);
        // Filters from before_ into a separate image, so that no output pixel is read again as
        // input.
        Conv15Filter(*expected, before_.get(), KernelStore().CurrentKernel);
        if (afterOk) expected->UpdateMinMaxRounded();
        return expected;
    }

private:
    std::unique_ptr<TAImage> before_;
};

// The starting kernel is a lone 1 in the centre. OK without a preview or an edit leaves the pixels
// as they were, yet still adds one history item and one undo level.
TEST_F(ConvDialog, ImmediateOkIsTheIdentityAndRecordsTheEvent)
{
    TAstroDocument* document = Launch();
    EXPECT_EQ(Engine().Grid.Cell(7, 7), "1");
    EXPECT_TRUE(KernelStore().KernelGridReady);
    const int32_t count = document->History().Count();
    Engine().ButOKClick();
    EXPECT_FALSE(Dialog().Open);
    EXPECT_TRUE(SamePixels(*document->Image, Before()));
    ASSERT_EQ(document->History().Count(), count + 1);
    const THistoryItem& item = LastHistoryItem(*document);
    EXPECT_EQ(item.Kind, 11);
    EXPECT_EQ(item.Text, kVoidText);
    EXPECT_FALSE(item.Masked);
    // Set by OK; the tests that cancel expect it to stay false.
    EXPECT_TRUE(KernelStore().ComaKernelReady);
    EXPECT_EQ(document->UndoLevelCount(), 1);
}

TEST_F(ConvDialog, OkGivesTheDirectConvolutionBitForBit)
{
    struct TKernelCase
    {
        const char* Name;
        std::vector<std::tuple<int32_t, int32_t, const char*>> Cells;
    };
    // A blur, and a kernel summing to 0 that is applied without normalising.
    for (const TKernelCase& c :
         {TKernelCase{"blur", {{6, 7, "1"}, {8, 7, "1"}, {7, 6, "0.5"}, {7, 8, "2.5x"}}},
          TKernelCase{"zero sum", {{7, 7, "-2"}, {6, 7, "1"}, {8, 7, "1"}}}}) {
        TAstroDocument* document = Launch();
        for (const auto& [column, row, text] : c.Cells) {
            // Setting the text alone does not tell the engine about it. GridChanged has to follow,
            // as it would after a keystroke.
            Engine().Grid.Cell(column, row) = text;
            Engine().GridChanged();
        }
        Engine().ButOKClick();
        // Stops here if the dialog is still open, because the next round launches another one.
        ASSERT_FALSE(Dialog().Open) << c.Name;
        EXPECT_TRUE(SamePixels(*document->Image, *Expected())) << c.Name;
        EXPECT_EQ(LastHistoryItem(*document).Kind, 11);
    }
    // The zero-sum kernel: the plain weighted sum, a second difference.
    EXPECT_EQ(KernelStore().CurrentKernel[112], -2.0f);
}

TEST_F(ConvDialog, CancelAfterAPreviewKeepsItsKernel)
{
    TAstroDocument* document = Launch();
    Engine().Grid.Cell(8, 7) = "1";
    Engine().GridChanged();
    Engine().ButPreviewClick();
    EXPECT_TRUE(Dialog().CompareVisible);
    // A finished preview clears Changed, so an OK right after it would have nothing new to
    // compute.
    EXPECT_FALSE(Engine().Changed);
    // A preview is compared without rounding; the rounded value range belongs to OK.
    EXPECT_TRUE(SamePixels(*document->Image, *Expected(false)));
    // An edit after the preview is lost with the cancel.
    Engine().Grid.Cell(6, 7) = "4";
    Engine().GridChanged();
    Dialog().PressCloseBox();
    EXPECT_TRUE(SamePixels(*document->Image, Before()));
    EXPECT_EQ(document->UndoLevelCount(), 0);
    // The preview had already moved the grid into the store, so the 1 in column 8 outlives the
    // cancel. The later 4 in column 6 was only ever a text in the grid, and its kernel cell stays
    // 0.
    EXPECT_EQ(KernelStore().CurrentKernel[7 * 15 + 8], 1.0f);
    EXPECT_EQ(KernelStore().CurrentKernel[7 * 15 + 6], 0.0f);
    EXPECT_FALSE(KernelStore().ComaKernelReady);

    // The next dialog starts from it.
    Launch();
    EXPECT_EQ(Engine().Grid.Cell(8, 7), "1");
}

TEST_F(ConvDialog, ATypedDigitMakesOkPreviewAgain)
{
    TAstroDocument* document = Launch();
    Engine().ButPreviewClick();
    // Grid rows count down and kernel rows count up, so grid row 8 is kernel row 14 - 8 = 6, which
    // is why the index below is 6 * 15 + 7.
    Engine().Grid.Cell(7, 8) = "3";
    Engine().GridChanged();
    EXPECT_TRUE(Engine().Changed);
    Engine().ButOKClick();
    EXPECT_EQ(KernelStore().CurrentKernel[6 * 15 + 7], 3.0f);
    // Expected uses the kernel with the 3 in it, so this fails if OK keeps the pixels of the
    // earlier preview.
    EXPECT_TRUE(SamePixels(*document->Image, *Expected()));
}

TEST_F(ConvDialog, ACancelledPreviewThenOkRecordsNothing)
{
    TAstroDocument* document = Launch();
    Engine().Grid.Cell(8, 7) = "1";
    Engine().GridChanged();
    // Returning false from the progress hook cancels the computation. The hook is still in place
    // when OK is pressed below.
    SetImageProgressHook([](int32_t, int32_t, int32_t, int32_t) { return false; });
    Engine().ButPreviewClick();
    EXPECT_TRUE(Dialog().Open);
    // A cancelled preview counts as not done: Previewed stays false and Changed stays true, and
    // the image is put back.
    EXPECT_FALSE(Engine().Previewed);
    EXPECT_TRUE(Engine().Changed);
    EXPECT_FALSE(Dialog().CompareVisible);
    EXPECT_TRUE(SamePixels(*document->Image, Before()));
    // Shows that the computation had really started before it was cancelled.
    EXPECT_GT(Dialog().ComputingCalls, 0);

    const int32_t count = document->History().Count();
    // OK still closes the dialog, but with no finished result it must leave no history item, no
    // undo level and no kernel marked ready.
    Engine().ButOKClick();
    EXPECT_FALSE(Dialog().Open);
    EXPECT_EQ(document->History().Count(), count);
    EXPECT_TRUE(SamePixels(*document->Image, Before()));
    EXPECT_EQ(document->UndoLevelCount(), 0);
    EXPECT_FALSE(KernelStore().ComaKernelReady);
}

} // namespace conv_dialog_test
} // namespace ov::test
