/*
 * Drives the deconvolution dialog through its window interface: takes the control values, starts a
 * run on the document's image and decides which clicks count. The last values, the ran flag and
 * the history text sit in one static state that outlives the engine; showing the form clears the
 * last two and keeps the first. A run lets window messages through, so handlers can be entered
 * while Start is still on the stack. running_ guards them, and Cancel or closing then only sets
 * StopRequested.
 */
#include "dialogs/DeconvEngine.h"

#include "documents/uAstroDoc.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

namespace ov {

namespace {

struct TDeconvUnitState
{
    TDeconvControls Last;
    bool Ran = false;
    std::string HistoryText;
};

TDeconvUnitState& DeconvUnitState()
{
    static TDeconvUnitState state;
    return state;
}

} // namespace

TDeconvControls& DeconvLastValues()
{
    return DeconvUnitState().Last;
}

bool& DeconvRan()
{
    return DeconvUnitState().Ran;
}

std::string& DeconvHistoryText()
{
    return DeconvUnitState().HistoryText;
}

void ResetDeconvState()
{
    // Assigns over the static object, so references handed out earlier stay valid and see the
    // fresh values.
    DeconvUnitState() = TDeconvUnitState();
}

TDeconvEnabling DeconvEnabling(int32_t mode, bool skyBackground, bool nebulas)
{
    TDeconvEnabling e;
    e.SkyBackground = mode == 0 || mode == 1;
    e.Nebulas = e.SkyBackground && skyBackground;
    e.Subtract = e.Nebulas;
    e.Soften = e.Nebulas;
    e.Iterations = mode != 3;
    // With mode 1 and both boxes ticked Preview is off; with mode 2 the same ticks leave it on,
    // because the sky box does not count there.
    e.Preview = mode != 3 && !(nebulas && e.SkyBackground);
    return e;
}

std::string DeconvHistoryTextOf(const std::string& modeCaption, const TDeconvControls& controls)
{
    std::string text = modeCaption + "  " + std::to_string(controls.Iterations);
    // Mode 1 with 10 iterations, 70, 50 and no nebulas adds "  10  70  50  0" to the caption; mode
    // 2 adds only "  10", even with the box ticked.
    if (DeconvEnabling(controls.Mode, controls.SkyBackground, controls.Nebulas).SkyBackground &&
        controls.SkyBackground)
        text += vcl::Format("  %d  %d  %d", {RoundClamped(controls.Subtract), RoundClamped(controls.Soften),
                                             controls.Nebulas ? 1 : 0});
    return text;
}

TDeconvControls TDeconvEngine::FormShow()
{
    window_.SetGauge(0);
    window_.ShowCompareButton(false);
    DeconvHistoryText().clear();
    // Makes the first Start push an undo level instead of restoring from one.
    DeconvRan() = false;
    okEnabled_ = false;
    return DeconvLastValues();
}

void TDeconvEngine::ButStartClick()
{
    if (running_ || Document == nullptr) return;
    const TDeconvControls controls = window_.Controls();
    DeconvLastValues() = controls;
    window_.ShowCompareButton(false);
    Comparing = false;
    running_ = true;
    okEnabled_ = false;
    window_.ShowRunning(true, false);
    // Whatever way the run ends, Start and Cancel must work again, or the
    // dialog could never close; OK only follows a run that ended.
    bool ended = false;
    struct TEndOfRun
    {
        TDeconvEngine& Engine;
        const bool& Ended;
        // The stop request is cleared here so that it cannot end the next run. A stopped run still
        // counts as ended; an exception leaves Ended false and OK disabled.
        ~TEndOfRun()
        {
            Engine.window_.ShowDefaultCursor();
            Engine.StopRequested = false;
            Engine.window_.SetGauge(0);
            Engine.running_ = false;
            Engine.okEnabled_ = Ended;
            Engine.window_.ShowRunning(false, Ended);
        }
    } endOfRun{*this, ended};
    TAImage& image = *Document->Image;
    if (image.HasActiveMask()) image.Mask.EnsureBounds();
    // Without this a second Start would deconvolve the result of the first.
    if (DeconvRan()) {
        Document->RestoreFromUndo();
        Document->UpdateAllViews();
    }
    Run(controls);
    window_.ShowCompareButton(true);
    Document->ComputeImageRange();
    Document->UpdateAllViews();
    ended = true;
}

void TDeconvEngine::Run(const TDeconvControls& controls)
{
    const TDeconvSettings settings =
        DeconvSettingsFromBoxes(controls.Mode, controls.Iterations, controls.Preview, controls.SkyBackground,
                                controls.Nebulas, controls.Subtract, controls.Soften);
    // One level for the dialog: a later run starts again from it, so that
    // Cancel brings back the image the dialog opened on.
    if (!DeconvRan()) Document->PrepareUndo();
    // Set before the loop: if the run throws, the next Start still restores the image and pushes
    // no second level.
    DeconvRan() = true;
    const TAImage& observed = *Document->GetUndoImage();
    const bool completed = RunDeconvolution(*Document->Image, observed, settings, ConstantKernelConvolve(),
                                            window_, StopRequested);
    // A stopped iterative method keeps the estimate it reached.
    if (!completed && settings.Method == TDeconvMethod::Wiener) Document->RestoreFromUndo();
}

void TDeconvEngine::ButCaClick()
{
    if (running_) {
        StopRequested = true;
        return;
    }
    window_.CloseWindow(vcl::mrCancel);
}

void TDeconvEngine::ButOkClick()
{
    if (running_ || !okEnabled_) return;
    window_.CloseWindow(vcl::mrOk);
}

void TDeconvEngine::ButCompareClick()
{
    if (running_ || Document == nullptr) return;
    Comparing = !Comparing;
    if (Comparing)
        Document->ShowUndoImage();
    else
        Document->UpdateAllViews();
}

bool TDeconvEngine::FormCloseQuery()
{
    if (!running_) return true;
    StopRequested = true;
    // The close is refused, not postponed: the window has to be closed again once the run has
    // ended.
    return false;
}

void TDeconvEngine::FormClose(const std::string& modeCaption)
{
    DeconvHistoryText() = DeconvHistoryTextOf(modeCaption, window_.Controls());
}

} // namespace ov
