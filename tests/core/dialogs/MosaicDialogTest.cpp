// The mosaic dialog on a new result document: the order and placement of
// its two sources, B's brightness and contrast, the feather ramps, the
// nudge, OK's history event and Cancel closing the result.

#include "core/app/CommandTestSupport.h"
#include "dialogs/IFormMosaic.h"
#include "dialogs/LiveLastValues.h"
#include "dialogs/MosaicEngine.h"
#include "documents/DetachDocumentFromForms.h"
#include "documents/forms/LiveDialogs.h"
#include "imaging/Mosaic.h"

#include <gtest/gtest.h>

#include <memory>

namespace ov::test {
namespace mosaic_dialog_test {

// The dialog's window: holds the engine, its slot and the close path.
class TFakeMosaicWindow : public ILiveDialog, public IMosaicWindow, public IFormMosaic
{
public:
    TFakeMosaicWindow()
    {
        LiveDialog(TLiveDialog::Mosaic) = this;
        Engine.FormCreate();
    }
    ~TFakeMosaicWindow() override { Release(); }

    TMosaicEngine Engine{*this};
    bool Open = true;

    void SetDocument(const TLiveLaunch&) override {}
    void Show() override {}
    void DocumentClosing(TAstroDocument* document) override { Engine.DocumentClosed(document); }
    void CloseWindow() override
    {
        Engine.FormClose();
        Open = false;
        Release();
    }
    void SetCoordsMode(bool on) override { Engine.CoordsMode = on; }
    void SetDocuments(TAstroDocument* result, TAstroDocument* first, TAstroDocument* second) override
    {
        Engine.SetDocuments(result, first, second);
    }
    void ShowDialog() override {}
    void PressPreview() override { Engine.ButPreviewClick(); }

private:
    void Release()
    {
        if (LiveDialog(TLiveDialog::Mosaic) == this) LiveDialog(TLiveDialog::Mosaic) = nullptr;
    }
};

class MosaicDialog : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ResetLiveLastValues();
    }
    void TearDown() override
    {
        window.reset();
        ResetLiveLastValues();
        CommandTest::TearDown();
    }

    // Two 110 x 14 images, D1 of 300 with its point at (5, 2), D2 of 100
    // with its point at (105, 12), and the result document of the union
    // size with the dialog on the three.
    void OpenSources()
    {
        d1 = Open(110, 14, 300.0F);
        d1->FilePath = "/data/left.fit";
        d1->SelectPoint(5, 2);
        d2 = Open(110, 14, 100.0F);
        d2->FilePath = "/data/right.fit";
        d2->SelectPoint(105, 12);
        int32_t w = 0, h = 0;
        MosaicBounds(*d2->Image, *d1->Image, 105, 12, 5, 2, w, h);
        result = Open(w, h, 0.0F);
        window = std::make_unique<TFakeMosaicWindow>();
        FormMosaic()->SetCoordsMode(false);
        FormMosaic()->SetDocuments(result, d1, d2);
    }
    TMosaicEngine& Engine() { return window->Engine; }
    float At(int32_t x, int32_t y) const { return *result->Image->Main->PixelPtr(x, y); }

    TAstroDocument* d1 = nullptr;
    TAstroDocument* d2 = nullptr;
    TAstroDocument* result = nullptr;
    std::unique_ptr<TFakeMosaicWindow> window;
};

TEST_F(MosaicDialog, TheImageFurtherRightIsTheBase)
{
    OpenSources();
    EXPECT_EQ(result->Width(), 210);
    EXPECT_EQ(result->Height(), 24);
    EXPECT_EQ(Engine().BaseDocument, d2);
    EXPECT_EQ(Engine().OverlayDocument, d1);
    EXPECT_EQ(Engine().OffsetA.x, 0);
    EXPECT_EQ(Engine().OffsetA.y, 0);
    EXPECT_EQ(Engine().OffsetB.x, 100);
    EXPECT_EQ(Engine().OffsetB.y, 10);
    EXPECT_EQ(result->GetFileName(), "Mosaic");

    // Of two equal images the one whose point lies higher is the base when
    // the points differ more in height.
    d1->ClearPoints();
    d1->SelectPoint(104, 13);
    window->SetDocuments(result, d1, d2);
    EXPECT_EQ(Engine().BaseDocument, d1);
    // A smaller second image is never the base.
    TAstroDocument* small = Open(20, 10, 5.0F);
    small->SelectPoint(19, 9);
    d1->ClearPoints();
    d1->SelectPoint(5, 2);
    window->SetDocuments(result, d1, small);
    EXPECT_EQ(Engine().BaseDocument, d1);
}

TEST_F(MosaicDialog, WithoutFadeTheOverlayCoversAllButItsFirstColumnAndRow)
{
    OpenSources();
    Engine().FadeBorder = false;
    window->PressPreview();
    // A constant B: spread 1, median 300; brightness and contrast 0 leave it.
    EXPECT_EQ(Engine().Spread, 1.0);
    EXPECT_EQ(Engine().Median, 300.0);
    EXPECT_EQ(Engine().ContrastFactor(), 1.0);
    EXPECT_EQ(Engine().BrightnessOffset(), 0.0);
    struct TCase
    {
        const char* Name;
        int32_t X, Y;
        float Value;
    };
    const TCase cases[] = {
        {"A alone", 50, 5, 100.0F},
        {"B's first column", 100, 12, 100.0F},
        {"B's first row", 105, 10, 100.0F},
        {"overlap", 105, 12, 300.0F},
        {"B alone, last column", 209, 23, 300.0F},
        {"B alone, first row", 150, 10, 300.0F},
        {"neither", 150, 5, 0.0F},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(At(c.X, c.Y), c.Value) << c.Name;
    EXPECT_TRUE(Engine().Previewed);
    EXPECT_FALSE(Engine().Changed);
}

TEST_F(MosaicDialog, BrightnessContrastAndNudgeMoveOnlyB)
{
    OpenSources();
    Engine().FadeBorder = false;
    window->PressPreview();
    // Contrast 150 doubles B about its median; brightness 75 adds a spread.
    Engine().Contrast = 150.0;
    Engine().Brightness = 75.0;
    EXPECT_EQ(Engine().ContrastFactor(), 2.0);
    EXPECT_EQ(Engine().BrightnessOffset(), 300.0 * (1.0 - 2.0) + 1.0);
    Engine().ParameterChanged();
    EXPECT_EQ(At(150, 20), 300.0F) << "no preview while Realtime is up";
    Engine().ButRealtimeClick();
    EXPECT_EQ(At(150, 20), 301.0F);

    Engine().NudgeBy(0, 1);
    EXPECT_EQ(Engine().NudgeYText(), "DY = 1");
    EXPECT_EQ(Engine().NudgeXText(), "DX = 0");
    // B now starts a row higher: its former first row is A's again.
    EXPECT_EQ(At(105, 11), 100.0F);
    EXPECT_EQ(At(105, 12), 301.0F);
    EXPECT_EQ(Engine().OffsetA.y, 0);
}

TEST_F(MosaicDialog, OkKeepsTheResultWithItsEventAndLastValues)
{
    OpenSources();
    Engine().BorderX = 4;
    Engine().FadeBorder = false;
    Engine().ButOKClick();
    EXPECT_FALSE(window->Open);
    EXPECT_EQ(FormMosaic(), nullptr);
    EXPECT_TRUE(result->Image->Modified);
    const THistoryList& history = result->History();
    const THistoryItem& item = *history.GetItem(history.Count() - 1);
    EXPECT_EQ(item.Kind, 6);
    EXPECT_EQ(item.Text, "left.fit");
    EXPECT_EQ(LiveLastValues().Mosaic.BorderX, 4);
    EXPECT_FALSE(LiveLastValues().Mosaic.FadeBorder);
    EXPECT_EQ(At(150, 10), 300.0F);
}

TEST_F(MosaicDialog, CancelClosesTheResultUnmodified)
{
    OpenSources();
    window->PressPreview();
    result->SetModified(true);
    auto* view = dynamic_cast<TFakeMainChild*>(result->View);
    ASSERT_NE(view, nullptr);
    Engine().ButCancelClick();
    EXPECT_TRUE(view->Closed);
    EXPECT_FALSE(window->Open);
    EXPECT_EQ(FormMosaic(), nullptr);
    EXPECT_EQ(LiveLastValues().Mosaic.BorderX, 10);
}

TEST_F(MosaicDialog, ASourceClosingClosesTheDialogAndKeepsTheResult)
{
    OpenSources();
    window->PressPreview();
    DetachDocumentFromForms(*d1);
    EXPECT_FALSE(window->Open);
    EXPECT_EQ(At(150, 20), 300.0F);
}

} // namespace mosaic_dialog_test
} // namespace ov::test
