#pragma once

#include "base/image/TBWImage.h"
#include "dialogs/DeconvLoops.h"
#include "dialogs/LiveFilterFrame.h"
#include "imaging/Conv15Filter.h"
#include "imaging/KernelItems.h"
#include "imaging/TConvMesh.h"
#include "vcl/TBitmap.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace ov {

// What a run of the coma dialog takes from its controls: Mode 0 maximum
// entropy, 1 Richardson-Lucy, 2 Van Cittert; Quality 0 "None", 1 "Quick", 2
// "Adaptive".
struct TDecomaRunValues
{
    int32_t Mode = 1;
    int32_t Iterations = 10;
    bool Preview = true;
    int32_t Quality = 1;
    double Stars = 70.0;
    double SkyMix = 40.0;
};

// The coma dialog's last-used values for the rest of the run (the coma
// model's Length, Fade and Width are options); ComaMode: the coma model
// instead of the constant kernel.
struct TDecomaLastValues : TDecomaRunValues
{
    bool ComaMode = false;
};
TDecomaLastValues& DecomaLastValues();
void ResetDecomaLastValues();

// What the coma dialog's controls hold at Start.
struct TDecomaControls : TDecomaRunValues
{
    double Length = 30.0;
    double Fade = 50.0;
    double Width = 25.0;
};

// "Stars" and "Sky background" take input for "Quick" and "Adaptive";
// "Preview" not for "Adaptive".
struct TDecomaEnabling
{
    bool Stars = false;
    bool SkyMix = false;
    bool Preview = false;
};
TDecomaEnabling DecomaEnabling(int32_t quality);

// The method's caption, two blanks, the iterations; "  %d %d %d" of quality,
// stars and sky unless the quality is "None"; in coma mode "  %d %d %d" of
// Length, Fade and Width.
std::string DecomaHistoryText(const std::string& modeCaption, const TDecomaControls& controls, bool comaMode);

// The 25 x 20 kernel pictures: the constant kernel, or the coma items.
void DrawConstantKernelPicture(vcl::TBitmap& bitmap, const TConvGrid& kernel);
void DrawComaKernelPicture(vcl::TBitmap& bitmap, const KernelItems& items);
// The coma preview kernel (30 x 30, blurred, small values 0) of the model and
// its items.
void BuildComaPicture(TBWImage& plane, KernelItems& items, double length, double fade, double width);

// The coma dialog's window as its engine drives it, beside the live-filter
// window it also is.
class IDecomaWindow : public IDeconvSink
{
public:
    virtual TDecomaControls Controls() = 0;
    // The checked method button's caption as shown.
    virtual std::string ModeCaption() = 0;
    // Running: Start and OK disabled, Cancel reads "Stop"; else Start
    // enabled, OK as OkEnabled, "Cancel".
    virtual void ShowRunning(bool running, bool okEnabled) = 0;
    virtual void ShowDefaultCursor() = 0;

protected:
    ~IDecomaWindow() = default;
};

// The coma and trail deconvolution dialog without its window, a live dialog:
// Start runs a method from the image as it was when the dialog opened (no
// undo level of its own), with the shared kernel or the coma mesh; Stop ends
// the run at the next iteration and keeps what it reached. OK records history
// event 12 with the dialog's text. Whatever way a run ends, Start and Cancel
// work again; OK only after a run that ended.
class TDecomaEngine : public TLiveFilterFrame
{
public:
    // Sets the Gaussian of sigma 0.8 as the kernel when no coma dialog or
    // confirmed convolution has set one yet.
    TDecomaEngine(const ILiveDialog* owner, ILiveFilterWindow& frameWindow, IDecomaWindow& window);

    std::atomic<bool> StopRequested{false};
    TConvMesh ComaMesh;
    TBWImage ComaPlane;
    KernelItems ComaItems;
    vcl::TBitmap KernelBitmap{25, 20, vcl::TPixelFormat::pf32bit};

    bool OkEnabled() const { return okEnabled_; }

    // FormShow: the controls' values to show and the picture of the kind.
    TDecomaLastValues FormShow();
    // A kind button: the constant kernel (false) or the coma model.
    void KindClick(bool coma);
    // Length, Fade or Width changed: a new coma picture.
    void ComaModelChanged(double length, double fade, double width);
    // The kernel dialog confirmed a new kernel.
    void KernelChanged() { DrawPicture(); }

    void ButStartClick();
    // Stop while a run is on, else close.
    void ButCaClick();
    // Only after a run that ended.
    void ButOkClick();

    double ShownValue(int32_t) const override { return 0.0; }

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override {}
    uint8_t HistoryCode() const override { return kHistoryDeconvolution; }
    std::vector<double> HistoryValues() const override { return {}; }
    void AddHistoryItem(THistoryList& history, bool masked) const override;

private:
    static constexpr uint8_t kHistoryDeconvolution = 12;
    void DrawPicture();

    IDecomaWindow& window_;
    bool okEnabled_ = false;
    // The controls of the running run, and the text OK records.
    TDecomaControls run_;
    std::string historyText_;
};

} // namespace ov
