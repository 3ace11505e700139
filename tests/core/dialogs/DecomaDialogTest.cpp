// The coma and trail deconvolution dialog without widgets: its launcher,
// the start-up kernel, runs from the image the dialog opened on, the texts
// OK records and the pictures of the kernel.

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/options/TOVOptions.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/ConvKernel.h"
#include "dialogs/DecomaEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <stdexcept>

namespace ov::test {
namespace decoma_dialog_test {

// ModeCaption indexes this array with Shown.Mode directly and without a bounds check, so the order
// must match the mode numbers: 1 yields "Richardson Lucy", 2 "Van Cittert".
const char* const kDecomaModeCaptions[] = {"Maximum entropy", "Richardson Lucy", "Van Cittert"};

// The dialog's controls as plain values; the user's clicks are the engine's
// handlers.
class TFakeDecomaWindow final : public ILiveDialog, public ILiveFilterWindow, public IDecomaWindow
{
public:
    std::unique_ptr<TDecomaEngine> Engine;
    TDecomaControls Shown;
    bool Open = true;
    bool Running = false;
    bool OkEnabled = false;
    bool CompareVisible = false;
    int32_t Gauge = 0;
    std::function<void(TFakeDecomaWindow&)> OnPump;

    // The engine receives this one object three times, once as a pointer and twice as a reference.
    // The members below already have their initial values when the body runs, so a callback made
    // during FormCreate finds a usable window.
    TFakeDecomaWindow()
    {
        Engine = std::make_unique<TDecomaEngine>(this, *this, *this);
        Engine->FormCreate();
    }
    // FormDestroy runs in the destructor body, while Engine, Shown and OnPump still exist. Leaving
    // it to the member destructors would be too late for the engine to call back into the window.
    ~TFakeDecomaWindow() override { Engine->FormDestroy(); }

    void SetDocument(const TLiveLaunch& launch) override { Engine->Bind(launch.Document); }
    void Show() override
    {
        // The cast assigns only the TDecomaRunValues part of Shown. The three coma values are
        // filled from the global options afterwards, so a test that changes Shown must do so after
        // the dialog is shown.
        static_cast<TDecomaRunValues&>(Shown) = Engine->FormShow();
        Shown.Length = GlobalOptions.Filters.ComaLength;
        Shown.Fade = GlobalOptions.Filters.ComaFade;
        Shown.Width = GlobalOptions.Filters.ComaWidth;
    }
    void DocumentClosing(TAstroDocument* document) override { Engine->DocumentClosed(document); }

    TDecomaControls Controls() override { return Shown; }
    std::string ModeCaption() override { return kDecomaModeCaptions[Shown.Mode]; }
    void ShowRunning(bool running, bool okEnabled) override
    {
        Running = running;
        OkEnabled = okEnabled;
    }
    void ShowDefaultCursor() override {}
    double EditValue(int32_t) override { return 0.0; }
    bool BoxChecked(int32_t) override { return false; }
    void ShowCompareButton(bool visible) override { CompareVisible = visible; }
    void ShowRealtimeDown(bool) override {}
    void FocusFirstTrack() override {}
    // Closing takes three steps: a window already closed or a refused FormCloseQuery ends the
    // call, FormClose then runs, and Open falls only if the engine reports itself closed. Tests
    // can therefore read Open to tell a refused click from an accepted one.
    void CloseWindow() override
    {
        if (!Open || !Engine->FormCloseQuery()) return;
        Engine->FormClose();
        if (Engine->Closed()) Open = false;
    }
    void ShowComputing(bool) override {}
    // OnPump runs inside the engine's run, so a test can click Stop or throw in the middle of it.
    // An exception from the hook passes up through ButStartClick.
    void ProcessMessages() override
    {
        if (OnPump) OnPump(*this);
    }
    void SetGaugeMax(int32_t) override {}
    void SetGauge(int32_t position) override { Gauge = position; }
    void Redraw() override {}
    void ShowHourglass() override {}
};

class DecomaDialog : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        // The kernel store and the last values outlive a single dialog, so both are reset before
        // the test as well as after it. A kernel left by another test would otherwise be kept
        // instead of the start-up one.
        ResetKernelStore();
        ResetDecomaLastValues();
        SetLiveDialogFactory(TLiveDialog::Decoma,
                             [this]() -> ILiveDialog* { return &windows.emplace_back(); });
    }
    void TearDown() override
    {
        // The factory lambda captures this fixture, so it is removed first. Clearing the windows
        // then runs each FormDestroy while the base fixture is still set up.
        SetLiveDialogFactory(TLiveDialog::Decoma, nullptr);
        windows.clear();
        ResetKernelStore();
        ResetDecomaLastValues();
        LiveDialogTest::TearDown();
    }

    // A 48 x 40 sky of 100 with three stars, the dialog open on it.
    TAstroDocument* Launch()
    {
        TAstroDocument* document = Open(48, 40, 100.0f);
        document->Image->FloatData = true;
        const double stars[3][3] = {{10, 9, 800}, {30, 25, 500}, {40, 8, 300}};
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 48; ++x) {
                // Every star adds a Gaussian to the sky of 100. At (10, 9) the first star gives
                // 100 + 800 = 900, and one pixel beside it 100 + 800 * exp(-1/3), about 673; the
                // other stars are too far away to count.
                double v = 100.0;
                for (const auto& s : stars)
                    v += s[2] * std::exp(-((x - s[0]) * (x - s[0]) + (y - s[1]) * (y - s[1])) / 3.0);
                document->Image->Main->SetPixel(x, y, static_cast<float>(v));
            }
        // The copy is taken after the stars are drawn and before the command runs, so it holds the
        // image the dialog opens on. Cancel and failed runs are compared with it.
        before = std::make_unique<TAImage>();
        document->Image->CopyTo(*before);
        OVMasterLiveFilter->Decoma(document);
        return document;
    }
    // The newest window is the last in the list, so at least one Launch must have come first.
    // After several launches the closed windows stay in front of it until TearDown.
    TFakeDecomaWindow& Window() { return windows.back(); }
    TDecomaEngine& Engine() { return *windows.back().Engine; }

    // A list keeps its elements in place when it grows. The factory hands out their addresses and
    // each engine refers to its window, so a container that moves elements would leave both
    // dangling.
    std::list<TFakeDecomaWindow> windows;
    std::unique_ptr<TAImage> before;
};

TEST_F(DecomaDialog, TheFirstOpeningTakesTheNarrowGaussian)
{
    Launch();
    const TKernelStore& store = KernelStore();
    EXPECT_TRUE(store.ComaKernelReady);
    // Cell 112 is the centre of the 15 x 15 grid, 7 * 15 + 7, and 113 is its right neighbour. With
    // a sigma of 0.8 the neighbour is exp(-0.78125), which makes 457.8, rounds to 458 and is
    // stored as 45.8.
    EXPECT_FLOAT_EQ(store.CurrentKernel[112], 100.0f);
    EXPECT_FLOAT_EQ(store.CurrentKernel[113], std::nearbyint(1000.0 * std::exp(-1.0 / (2 * 0.64))) / 10.0);
    // The picture: the centre cell white, at (12, 9).
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(Engine().KernelBitmap.ScanLine(9))[12], 0xFFFFFFu);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(Engine().KernelBitmap.ScanLine(0))[0], 0x393939u);
}

TEST_F(DecomaDialog, AConfirmedConvolutionKernelIsKept)
{
    KernelStore().ComaKernelReady = true;
    KernelStore().CurrentKernel = {};
    // A lone 2 in the centre differs from the 100 the start-up Gaussian puts there, so a kernel
    // rebuilt on opening would show at once.
    KernelStore().CurrentKernel[112] = 2.0f;
    Launch();
    EXPECT_FLOAT_EQ(KernelStore().CurrentKernel[112], 2.0f);
}

TEST_F(DecomaDialog, AKindSwitchKeepsTheKernelAndIsRemembered)
{
    Launch();
    // This is a copy by value, not a reference into the store, so the comparison after the two
    // switches is a real one.
    const TConvGrid kernel = KernelStore().CurrentKernel;
    Engine().KindClick(true);
    EXPECT_GT(Engine().ComaItems.Count, 1);
    Engine().KindClick(false);
    EXPECT_EQ(KernelStore().CurrentKernel, kernel);
    Engine().KindClick(true);
    EXPECT_TRUE(DecomaLastValues().ComaMode);
}

TEST_F(DecomaDialog, CancelBeforeARunDropsTheLaunchersLevel)
{
    TAstroDocument* document = Launch();
    EXPECT_EQ(document->UndoLevelCount(), 1);
    Engine().ButCaClick();
    EXPECT_FALSE(Window().Open);
    EXPECT_EQ(document->UndoLevelCount(), 0);
    EXPECT_TRUE(SamePixels(*document->Image, *before));
}

TEST_F(DecomaDialog, EveryRunStartsFromTheImageTheDialogOpenedOn)
{
    TAstroDocument* document = Launch();
    Window().Shown.Iterations = 3;
    Engine().ButStartClick();
    EXPECT_TRUE(Window().OkEnabled);
    EXPECT_TRUE(Window().CompareVisible);
    // The second run starts while the image already holds the first result. Equal pixels after it
    // show that the estimate was set back first, and the level count of 1 that no second undo
    // level was pushed.
    TAImage first;
    document->Image->CopyTo(first);
    EXPECT_FALSE(SamePixels(first, *before));
    Engine().ButStartClick();
    EXPECT_TRUE(SamePixels(*document->Image, first));
    EXPECT_EQ(document->UndoLevelCount(), 1);
    // Cancel after a run restores the image.
    Engine().ButCaClick();
    EXPECT_TRUE(SamePixels(*document->Image, *before));
    EXPECT_EQ(document->UndoLevelCount(), 0);
}

TEST_F(DecomaDialog, OkRecordsTheTexts)
{
    const struct
    {
        // Quality 0 adds nothing after the iteration count, while 1 and 2 add a group that begins
        // with the quality itself, as in "1 70 40". The coma kind appends its own group, where 35
        // is the length set in the loop and the other numbers come from the opening values.
        int32_t Quality;
        bool Coma;
        const char* Text;
    } cases[] = {
        {0, false, "Richardson Lucy  2"},
        {1, false, "Richardson Lucy  2  1 70 40"},
        {2, true, "Richardson Lucy  2  2 70 40  35 50 25"},
        {0, true, "Richardson Lucy  2  35 50 25"},
    };
    for (const auto& c : cases) {
        TAstroDocument* document = Launch();
        Engine().KindClick(c.Coma);
        Window().Shown.Iterations = 2;
        Window().Shown.Quality = c.Quality;
        Window().Shown.Length = 35;
        // OK is refused until a run has finished, so this click must leave the window open. The
        // same click after ButStartClick closes it and writes the history item.
        Engine().ButOkClick();
        EXPECT_TRUE(Window().Open) << "OK before a run";
        Engine().ButStartClick();
        Engine().ButOkClick();
        EXPECT_FALSE(Window().Open);
        const THistoryItem& item = LastHistoryItem(*document);
        EXPECT_EQ(item.Kind, 12);
        EXPECT_FALSE(item.Masked);
        EXPECT_EQ(item.Text, c.Text);
        EXPECT_EQ(GlobalOptions.Filters.ComaLength, 35.0);
        EXPECT_TRUE(document->IsModified());
    }
}

TEST_F(DecomaDialog, StopKeepsThePartialResult)
{
    TAstroDocument* document = Launch();
    Window().Shown.Iterations = 100;
    Window().Shown.Mode = 2;
    // During a run the Cancel button means Stop, so the click ends the loop but leaves the window
    // open. With 100 iterations asked for, a gauge of 2 is far from the end.
    Window().OnPump = [this](TFakeDecomaWindow& w) {
        if (w.Gauge == 2) Engine().ButCaClick();
    };
    Engine().ButStartClick();
    EXPECT_TRUE(Window().Open);
    EXPECT_TRUE(Window().OkEnabled);
    // The flag has to be cleared again after the run, or the next Start would stop as soon as it
    // began.
    EXPECT_FALSE(Engine().StopRequested);
    EXPECT_FALSE(SamePixels(*document->Image, *before));
}

// A run that raises must leave a dialog that can still be closed.
TEST_F(DecomaDialog, ARunEndingInAnExceptionLeavesCancelWorking)
{
    TAstroDocument* document = Launch();
    Window().OnPump = [](TFakeDecomaWindow&) { throw std::runtime_error("convolution failed"); };
    EXPECT_THROW(Engine().ButStartClick(), std::runtime_error);
    // The throwing hook is taken away before Cancel, so that what follows tests the engine's state
    // and not a second exception.
    Window().OnPump = nullptr;
    EXPECT_FALSE(Window().Running);
    EXPECT_FALSE(Window().OkEnabled);
    EXPECT_TRUE(SamePixels(*document->Image, *before));
    Engine().ButCaClick();
    EXPECT_FALSE(Window().Open);
    EXPECT_TRUE(SamePixels(*document->Image, *before));
}

// The range is recomputed without rounding the estimate of a whole-number
// image: the next run and OK keep what the run reached.
TEST_F(DecomaDialog, AWholeNumberImageKeepsItsFractionalEstimate)
{
    TAstroDocument* document = Launch();
    document->Image->FloatData = false;
    Window().Shown.Iterations = 2;
    Engine().ButStartClick();
    const TBWImage& p = *document->Image->Main;
    // Rounding would leave only whole numbers and a count of zero, so a single fractional pixel is
    // enough to prove that the estimate was kept.
    int64_t fractional = 0;
    for (int64_t i = 0; i < p.Count; ++i)
        if (p.Data[i] != std::nearbyint(p.Data[i])) ++fractional;
    EXPECT_GT(fractional, 0);
}

TEST_F(DecomaDialog, AComaRunUsesTheMesh)
{
    TAstroDocument* document = Launch();
    Engine().KindClick(true);
    Window().Shown.Iterations = 2;
    Window().Shown.Quality = 0;
    Engine().ButStartClick();
    EXPECT_EQ(Engine().ComaMesh.Width, 48);
    EXPECT_FALSE(SamePixels(*document->Image, *before));
    for (int64_t i = 0; i < document->Image->Main->Count; ++i)
        ASSERT_TRUE(std::isfinite(document->Image->Main->Data[i]));
}

TEST(DecomaRules, EnablingAndPictures)
{
    EXPECT_FALSE(DecomaEnabling(0).Stars);
    EXPECT_TRUE(DecomaEnabling(1).SkyMix);
    EXPECT_TRUE(DecomaEnabling(1).Preview);
    EXPECT_FALSE(DecomaEnabling(2).Preview);

    vcl::TBitmap bitmap(25, 20, vcl::TPixelFormat::pf32bit);
    TConvGrid zero{};
    // The 15 x 15 cells cover pixels 5 to 19 across and 2 to 16 down, with row 0 of the kernel at
    // the bottom. A kernel without a positive cell leaves the whole bitmap at the fill value.
    DrawConstantKernelPicture(bitmap, zero);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 25; ++x)
            ASSERT_EQ(reinterpret_cast<const uint32_t*>(bitmap.ScanLine(y))[x], 0x393939u);
    TConvGrid k{};
    k[0] = 1.0f;    // bottom-left cell: pixel (5, 16)
    k[224] = 0.25f; // top-right cell: pixel (19, 2), grey sqrt(0.3)
    DrawConstantKernelPicture(bitmap, k);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(bitmap.ScanLine(16))[5], 0xFFFFFFu);
    // The cell of 0.25 is a quarter of the largest one. Its grey is 255 * sqrt(0.3) = 139.7,
    // rounded to 140, and the factor 0x010101 puts it into the three colour bytes.
    const uint32_t g = static_cast<uint32_t>(std::nearbyint(255.0 * std::sqrt(0.3)));
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(bitmap.ScanLine(2))[19], g * 0x010101u);
    // A zero cell of the kernel's square is not the background.
    const uint32_t floor = static_cast<uint32_t>(std::nearbyint(255.0 * std::sqrt(0.05)));
    // Pixel (10, 10) is column 5 and row 6 of the kernel, a zero cell. 255 * sqrt(0.05) rounds to
    // 57, which is 0x39, so the expected value here is numerically the same 0x393939 as the fill.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(bitmap.ScanLine(10))[10], floor * 0x010101u);

    TBWImage plane;
    KernelItems items;
    BuildComaPicture(plane, items, 30, 50, 25);
    EXPECT_EQ(plane.Width, 30);
    double sum = 0.0;
    for (int32_t i = 0; i < items.Count; ++i) {
        // No item may weigh less than 0.0005, and the weights together must stay within 0.05 of 1,
        // so that a convolution with them roughly keeps the brightness.
        EXPECT_GE(items.Items[i].Weight, 0.0005f);
        sum += items.Items[i].Weight;
    }
    EXPECT_GT(items.Count, 3);
    EXPECT_NEAR(sum, 1.0, 0.05);
}

} // namespace decoma_dialog_test
} // namespace ov::test
