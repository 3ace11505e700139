// The deconvolution command and its dialog without widgets: the kernel step,
// Start and Stop, what OK records and what Cancel restores, and a run that
// ends in an exception.

#include "app/commands/TOVMasterModalCommand.h"
#include "core/dialogs/LiveDialogTestSupport.h"
#include "dialogs/ConvKernel.h"
#include "dialogs/DeconvEngine.h"
#include "dialogs/IFormConvDeconv.h"
#include "dialogs/IFormDeconv.h"
#include "vcl/FormFactory.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

namespace ov::test {
namespace deconv_dialog_test {

// The array is indexed with Shown.Mode when the window closes, so the order is the mode numbering:
// 1 is Richardson Lucy and 3 is Wiener.
const std::array<const char*, 4> kModeCaptions = {"Maximum entropy", "Richardson Lucy", "Van Cittert",
                                                  "Wiener"};

// The dialog's controls as plain values; the user's clicks are the
// engine's handlers.
class TFakeDeconvWindow final : public IDeconvWindow
{
public:
    // Being declared first, the engine is built before the other members and destroyed after them.
    // Its constructor gets a reference to a window that is not complete yet, so it must not call
    // back into it.
    TDeconvEngine Engine{*this};
    TDeconvControls Shown;
    bool Running = false;
    bool OkEnabled = false;
    bool CompareVisible = false;
    int32_t GaugeMax = 0;
    int32_t Gauge = 0;
    int32_t Pumps = 0;
    vcl::TModalResult Result = vcl::mrNone;
    std::function<void(TFakeDeconvWindow&)> OnPump;

    TDeconvControls Controls() override { return Shown; }
    void ShowCompareButton(bool visible) override { CompareVisible = visible; }
    void ShowRunning(bool running, bool okEnabled) override
    {
        Running = running;
        OkEnabled = okEnabled;
    }
    void ShowDefaultCursor() override {}
    // The first result wins. A later close request returns at once, so FormClose runs a single
    // time and Result stays what the first click made it; mrNone means the window is still open.
    void CloseWindow(vcl::TModalResult result) override
    {
        if (Result != vcl::mrNone) return;
        Result = result;
        Engine.FormClose(kModeCaptions[static_cast<size_t>(Shown.Mode)]);
    }
    void ProcessMessages() override
    {
        // The count goes up before the hook runs, so a pump whose hook throws is counted too.
        ++Pumps;
        if (OnPump) OnPump(*this);
    }
    void SetGaugeMax(int32_t max) override { GaugeMax = max; }
    void SetGauge(int32_t position) override { Gauge = position; }
    void Redraw() override {}
    void ShowHourglass() override {}
};

// Each Execute makes a window, shows it and lets the test act as the user.
class TFakeDeconvForm final : public IFormDeconv
{
public:
    std::function<void(TFakeDeconvWindow&)> User;
    // The form keeps its last window after Execute returns, so a test can still read Result from
    // it. The next Execute replaces and destroys it.
    std::unique_ptr<TFakeDeconvWindow> Last;

    vcl::TModalResult Execute(TAstroDocument* document) override
    {
        Last = std::make_unique<TFakeDeconvWindow>();
        TFakeDeconvWindow& w = *Last;
        // The order follows a real opening: the engine gets its document, FormShow then supplies
        // the control values, and only after that does the test act. A value written to Shown any
        // earlier would be overwritten.
        w.Engine.SetDocument(document);
        w.Shown = w.Engine.FormShow();
        // The User callback stands in for the modal loop. If it returns without closing the
        // window, the next step cancels it, provided that FormCloseQuery agrees.
        if (User) User(w);
        // The close box: refused while a run is on.
        if (w.Result == vcl::mrNone && w.Engine.FormCloseQuery()) w.CloseWindow(vcl::mrCancel);
        return w.Result;
    }
};

class TFakeKernelForm final : public IFormConvDeconv
{
public:
    vcl::TModalResult Answer = vcl::mrOk;
    int32_t Calls = 0;
    vcl::TModalResult Execute(TAstroDocument*) override
    {
        ++Calls;
        // OK leaves a Gaussian kernel in the store for the deconvolution that follows. A cancelled
        // answer does not touch the store.
        if (Answer == vcl::mrOk) SetGaussKernel(1.0);
        return Answer;
    }
};

class DeconvDialog : public LiveDialogTest
{
protected:
    void SetUp() override
    {
        LiveDialogTest::SetUp();
        ResetKernelStore();
        ResetDeconvState();
        // The creators store a raw pointer to the form they hand over, and the factory owns it.
        // Both capture this fixture, so TearDown has to remove them before the fixture goes away.
        vcl::TFormFactory<IFormConvDeconv>::Install([this] {
            auto form = std::make_unique<TFakeKernelForm>();
            kernel = form.get();
            return form;
        });
        vcl::TFormFactory<IFormDeconv>::Install([this] {
            auto form = std::make_unique<TFakeDeconvForm>();
            deconv = form.get();
            return form;
        });
        // The forms are created here and not at first use, because the tests set kernel->Answer
        // and deconv->User before they run the command.
        vcl::TFormFactory<IFormConvDeconv>::Ensure();
        vcl::TFormFactory<IFormDeconv>::Ensure();
    }
    void TearDown() override
    {
        // Release comes before the creators are replaced and before the stores are reset. After it
        // the pointers kernel and deconv must not be used.
        vcl::TFormFactory<IFormConvDeconv>::Release();
        vcl::TFormFactory<IFormDeconv>::Release();
        vcl::TFormFactory<IFormConvDeconv>::Install(nullptr);
        vcl::TFormFactory<IFormDeconv>::Install(nullptr);
        ResetKernelStore();
        ResetDeconvState();
        LiveDialogTest::TearDown();
    }

    // A 32 x 24 document: a sky of 100 with two stars.
    TAstroDocument* Stars()
    {
        TAstroDocument* document = Open(32, 24, 100.0f);
        document->Image->FloatData = true;
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                // These are squared distances from the two star centres. At (9, 8) the pixel is
                // 100 + 800 = 900 and one pixel away 100 + 800 * exp(-1/4), about 723, while the
                // second star adds practically nothing there.
                const double d1 = (x - 9) * (x - 9) + (y - 8) * (y - 8);
                const double d2 = (x - 22) * (x - 22) + (y - 15) * (y - 15);
                document->Image->Main->SetPixel(
                    x, y,
                    static_cast<float>(100.0 + 800.0 * std::exp(-d1 / 4.0) + 400.0 * std::exp(-d2 / 3.0)));
            }
        before = std::make_unique<TAImage>();
        document->Image->CopyTo(*before);
        return document;
    }

    TFakeKernelForm* kernel = nullptr;
    TFakeDeconvForm* deconv = nullptr;
    std::unique_ptr<TAImage> before;
};

TEST_F(DeconvDialog, ACancelledKernelDialogEndsTheCommand)
{
    TAstroDocument* document = Stars();
    kernel->Answer = vcl::mrCancel;
    bool shown = false;
    // The callback only records that the second dialog appeared. It must stay false, since a
    // cancelled kernel step ends the command before any undo level or history item is made.
    deconv->User = [&](TFakeDeconvWindow&) { shown = true; };
    const int32_t history = document->History().Count();
    TOVMasterModalCommand::Deconvolution(document);
    EXPECT_EQ(kernel->Calls, 1);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(SamePixels(*document->Image, *before));
    EXPECT_EQ(document->History().Count(), history);
    EXPECT_EQ(document->UndoLevelCount(), 0);
}

TEST_F(DeconvDialog, OkAfterARunRecordsTheDeconvolution)
{
    TAstroDocument* document = Stars();
    deconv->User = [](TFakeDeconvWindow& w) {
        EXPECT_FALSE(w.OkEnabled);
        // The first OK comes before any run and has to be ignored, which Result still being mrNone
        // shows. The second one, after Start, closes the window.
        w.Engine.ButOkClick();
        EXPECT_EQ(w.Result, vcl::mrNone);
        w.Engine.ButStartClick();
        EXPECT_TRUE(w.OkEnabled);
        EXPECT_TRUE(w.CompareVisible);
        EXPECT_FALSE(w.Running);
        w.Engine.ButOkClick();
    };
    const int32_t history = document->History().Count();
    TOVMasterModalCommand::Deconvolution(document);
    ASSERT_EQ(document->History().Count(), history + 1);
    const THistoryItem& item = LastHistoryItem(*document);
    EXPECT_EQ(item.Kind, 12);
    EXPECT_FALSE(item.Masked);
    // The numbers are the iterations, the subtract level, the soften level and the nebulas flag,
    // here all at their opening values.
    EXPECT_EQ(item.Text, "Richardson Lucy  10  70  50  0");
    EXPECT_FALSE(SamePixels(*document->Image, *before));
    EXPECT_EQ(document->UndoLevelCount(), 1);
    EXPECT_TRUE(document->IsModified());
}

TEST_F(DeconvDialog, EveryStartBeginsFromTheImageBeforeTheFirst)
{
    // An earlier operation's level, at a bound of two: the dialog takes one
    // level however often it starts, and Cancel gives the earlier one back.
    GlobalOptions.Misc.UndoLevels64 = 2;
    TAstroDocument* document = Stars();
    document->PrepareUndo();
    // The old copy is moved aside because it equals the undo level just taken. Pixel (0, 0) is
    // then changed, so the level and the image the dialog opens on can be told apart.
    const std::unique_ptr<TAImage> earlier = std::move(before);
    document->Image->Main->SetPixel(0, 0, 5.0f);
    before = std::make_unique<TAImage>();
    document->Image->CopyTo(*before);
    std::unique_ptr<TAImage> first;
    deconv->User = [&](TFakeDeconvWindow& w) {
        w.Shown.Iterations = 3;
        w.Engine.ButStartClick();
        first = std::make_unique<TAImage>();
        document->Image->CopyTo(*first);
        // With a bound of two, the earlier level and the dialog's own fill the list. A level
        // pushed by this second Start would drop the earlier one, and the check on UndoList.Newest
        // would fail.
        w.Engine.ButStartClick();
        EXPECT_TRUE(SamePixels(*document->Image, *first));
        w.Engine.ButCaClick();
    };
    TOVMasterModalCommand::Deconvolution(document);
    EXPECT_EQ(deconv->Last->Result, vcl::mrCancel);
    EXPECT_TRUE(SamePixels(*document->Image, *before));
    ASSERT_EQ(document->UndoLevelCount(), 1);
    EXPECT_TRUE(SamePixels(*document->UndoList.Newest(), *earlier));
    // The iteration count is remembered although the dialog was cancelled, because FormClose runs
    // on either way out.
    EXPECT_EQ(DeconvLastValues().Iterations, 3);
}

TEST_F(DeconvDialog, StopKeepsThePartialResultAndOkTheRequestedCount)
{
    TAstroDocument* document = Stars();
    deconv->User = [&](TFakeDeconvWindow& w) {
        w.Shown.Iterations = 50;
        w.Shown.SkyBackground = false;
        w.OnPump = [](TFakeDeconvWindow& window) {
            // The gauge moves two steps for each Richardson Lucy iteration, so 4 means that two of
            // the 50 have run. The pump count below 10 confirms the early end, yet the history
            // text keeps the requested 50.
            if (window.Gauge == 4) window.Engine.ButCaClick();
        };
        w.Engine.ButStartClick();
        EXPECT_EQ(w.Result, vcl::mrNone);
        EXPECT_LT(w.Pumps, 10);
        EXPECT_FALSE(w.Engine.StopRequested);
        EXPECT_TRUE(w.OkEnabled);
        w.Engine.ButOkClick();
    };
    TOVMasterModalCommand::Deconvolution(document);
    EXPECT_EQ(LastHistoryItem(*document).Text, "Richardson Lucy  50");
    EXPECT_FALSE(SamePixels(*document->Image, *before));
}

// A run that raises must leave a dialog that can still be closed.
TEST_F(DeconvDialog, ARunEndingInAnExceptionLeavesCancelWorking)
{
    TAstroDocument* document = Stars();
    deconv->User = [&](TFakeDeconvWindow& w) {
        w.OnPump = [](TFakeDeconvWindow&) { throw std::runtime_error("convolution failed"); };
        EXPECT_THROW(w.Engine.ButStartClick(), std::runtime_error);
        w.OnPump = nullptr;
        EXPECT_FALSE(w.Running);
        EXPECT_FALSE(w.OkEnabled);
        EXPECT_FALSE(w.Engine.Running());
        // A run that failed counts as no run, so OK is refused just as it is before the first
        // Start. Cancel still closes the window and gives back the undo level.
        w.Engine.ButOkClick();
        EXPECT_EQ(w.Result, vcl::mrNone);
        w.Engine.ButCaClick();
        EXPECT_EQ(w.Result, vcl::mrCancel);
    };
    TOVMasterModalCommand::Deconvolution(document);
    EXPECT_TRUE(SamePixels(*document->Image, *before));
    EXPECT_EQ(document->UndoLevelCount(), 0);
}

TEST_F(DeconvDialog, AStoppedWienerLeavesTheImageAsBefore)
{
    TAstroDocument* document = Stars();
    deconv->User = [&](TFakeDeconvWindow& w) {
        w.Shown.Mode = 3;
        TKernelGrid grid;
        // The kernel goes from the store to a grid and back, which prepares the kernel plane that
        // the Wiener filter reads.
        KernelToGrid(grid);
        GridToKernel(grid);
        // The flag is set before Start, so the test relies on ButStartClick not clearing it on
        // entry. The stopped filter leaves the pixels alone, but OK is allowed afterwards and
        // records the text.
        w.Engine.StopRequested = true;
        // Stop pressed before the filter's first report: the copy it reads
        // is taken then.
        w.Engine.ButStartClick();
        EXPECT_TRUE(SamePixels(*document->Image, *before));
        w.Engine.ButOkClick();
    };
    TOVMasterModalCommand::Deconvolution(document);
    EXPECT_EQ(LastHistoryItem(*document).Text, "Wiener  10");
}

TEST_F(DeconvDialog, StopFromAnotherThreadWhileTheStepsRun)
{
    TAstroDocument* document = Open(400, 300, 100.0f);
    deconv->User = [&](TFakeDeconvWindow& w) {
        w.Shown.Iterations = 200;
        std::atomic<bool> started{false};
        w.OnPump = [&](TFakeDeconvWindow&) { started = true; };
        std::thread stopper([&] {
            // The helper waits for the first pump, so the stop arrives while the steps are
            // running. A run that never pumped would leave this loop spinning and the join below
            // waiting forever.
            while (!started)
                std::this_thread::yield();
            w.Engine.StopRequested = true;
        });
        w.Engine.ButStartClick();
        stopper.join();
        EXPECT_TRUE(w.OkEnabled);
        // 200 iterations at two gauge steps each would end at 400, so any lower position shows
        // that the stop cut the run short.
        EXPECT_LT(w.Gauge, 400);
    };
    TOVMasterModalCommand::Deconvolution(document);
}

TEST(DeconvDialogRules, EnablingAndHistoryTexts)
{
    const struct
    {
        int32_t Mode;
        bool Sky, Nebulas;
        TDeconvEnabling E;
    } cases[] = {
        {0, true, false, {true, true, true, true, true, true}},
        {1, false, false, {true, false, false, false, true, true}},
        {1, true, true, {true, true, true, true, true, false}},
        {2, true, true, {false, false, false, false, true, true}},
        {3, true, false, {false, false, false, false, false, false}},
    };
    // Each flag is checked separately, with the mode in the failure message. Wiener, mode 3,
    // switches all six off, whatever the sky and nebulas boxes say.
    for (const auto& c : cases) {
        const TDeconvEnabling e = DeconvEnabling(c.Mode, c.Sky, c.Nebulas);
        EXPECT_EQ(e.SkyBackground, c.E.SkyBackground) << c.Mode;
        EXPECT_EQ(e.Nebulas, c.E.Nebulas) << c.Mode;
        EXPECT_EQ(e.Subtract, c.E.Subtract) << c.Mode;
        EXPECT_EQ(e.Soften, c.E.Soften) << c.Mode;
        EXPECT_EQ(e.Iterations, c.E.Iterations) << c.Mode;
        EXPECT_EQ(e.Preview, c.E.Preview) << c.Mode;
    }
    // The caption is passed in separately and does not follow Mode. With the sky levels in use the
    // text is iterations, subtract, soften and 1 for nebulas; mode 2 drops the last three even
    // though their controls are still set.
    TDeconvControls c;
    c.Nebulas = true;
    c.Subtract = 35;
    c.Soften = 0;
    EXPECT_EQ(DeconvHistoryTextOf("Maximum entropy", c), "Maximum entropy  10  35  0  1");
    c.Mode = 2;
    EXPECT_EQ(DeconvHistoryTextOf("Van Cittert", c), "Van Cittert  10");
}

} // namespace deconv_dialog_test
} // namespace ov::test
