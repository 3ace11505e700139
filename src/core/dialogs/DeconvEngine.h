#pragma once

#include "dialogs/DeconvLoops.h"
#include "vcl/ModalResult.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace ov {

class TAstroDocument;

// What the deconvolution dialog's controls hold: Mode 0 maximum entropy, 1
// Richardson-Lucy, 2 Van Cittert, 3 Wiener; the percents of "Subtract" and
// "Soften".
struct TDeconvControls
{
    int32_t Mode = 1;
    int32_t Iterations = 10;
    bool Preview = true;
    bool SkyBackground = true;
    bool Nebulas = false;
    double Subtract = 70.0;
    double Soften = 50.0;
};

// The last-used values for the rest of the run, written by Start; the
// values at program start.
TDeconvControls& DeconvLastValues();
// A Start of the open dialog has pushed an undo level.
bool& DeconvRan();
// The history text the dialog leaves when it closes.
std::string& DeconvHistoryText();
// Back to the state at program start (tests).
void ResetDeconvState();

// Which controls of the dialog take input.
struct TDeconvEnabling
{
    bool SkyBackground = false;
    bool Nebulas = false;
    bool Subtract = false;
    bool Soften = false;
    bool Iterations = false;
    bool Preview = false;
};
TDeconvEnabling DeconvEnabling(int32_t mode, bool skyBackground, bool nebulas);

// The mode's caption as shown, two blanks, the iterations; with "Sky
// background" checked and enabled "  %d  %d  %d" of the subtract and soften
// percents and 1 or 0 for "Nebulas".
std::string DeconvHistoryTextOf(const std::string& modeCaption, const TDeconvControls& controls);

// The dialog's window as the engine drives it.
class IDeconvWindow : public IDeconvSink
{
public:
    virtual TDeconvControls Controls() = 0;
    virtual void ShowCompareButton(bool visible) = 0;
    // Running: Start and OK disabled, Cancel reads "Stop". Else Start
    // enabled, OK as OkEnabled, Cancel reads "Cancel".
    virtual void ShowRunning(bool running, bool okEnabled) = 0;
    virtual void ShowDefaultCursor() = 0;
    virtual void CloseWindow(vcl::TModalResult result) = 0;

protected:
    ~IDeconvWindow() = default;
};

// The iterative deconvolution dialog without its window. Every Start pushes
// an undo level and runs from the image as it was before the first Start of
// the dialog; Stop ends the run at the next iteration. Whatever way a run
// ends (done, stopped or by an exception) Start and Cancel work again; OK
// only after a run that ended.
//
//   form FormShow  -> controls := Engine.FormShow(), enabling rules
//   Start / Cancel / OK / Compare -> Engine.ButStartClick() ...
//   form close     -> Engine.FormClose(caption of the checked mode)
class TDeconvEngine
{
public:
    explicit TDeconvEngine(IDeconvWindow& window) : window_(window) {}

    // The document being processed, not owned.
    TAstroDocument* Document = nullptr;
    // Set by Stop during a run; read by the loops between their steps.
    std::atomic<bool> StopRequested{false};
    // The views show the undo image.
    bool Comparing = false;

    void SetDocument(TAstroDocument* document) { Document = document; }
    bool Running() const { return running_; }
    bool OkEnabled() const { return okEnabled_; }

    // The controls' values at show; DeconvRan and the history text cleared.
    TDeconvControls FormShow();
    void ButStartClick();
    // Stop while a run is on, else close with Cancel.
    void ButCaClick();
    void ButOkClick();
    void ButCompareClick();
    // False while a run is on: the run is asked to stop first.
    bool FormCloseQuery();
    void FormClose(const std::string& modeCaption);

private:
    // The run itself: undo level, loop, a stopped Wiener undone.
    void Run(const TDeconvControls& controls);

    IDeconvWindow& window_;
    bool running_ = false;
    bool okEnabled_ = false;
};

} // namespace ov
