#pragma once

#include "imaging/TConvMesh.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace ov {

class TAImage;
class TBWImage;

// The iterative deconvolutions of the deconvolution and coma dialogs. The
// image is the estimate and changes in place; the observed image (the undo
// image) is only read. A run costs two convolutions per plane and iteration
// (one for Van Cittert) and allocates its work images once.
//
//   TDeconvSettings s = DeconvSettingsFromBoxes(1, 10, true, true, false, 70, 50);
//   std::atomic<bool> stop{false};
//   bool completed = RunDeconvolution(image, observed, s, ConstantKernelConvolve(), sink, stop);

enum class TDeconvMethod : int32_t
{
    MaxEntropy = 0,
    RichardsonLucy = 1,
    VanCittert = 2,
    Wiener = 3,
};

// One run's method and noise handling, resolved from a dialog's controls.
struct TDeconvSettings
{
    TDeconvMethod Method = TDeconvMethod::RichardsonLucy;
    int32_t Iterations = 10;
    // The views are redrawn after every iteration.
    bool Redraw = true;
    // The sky level b of every plane is taken off the estimate and the
    // observation inside the loop.
    bool SkyLevels = false;
    // The smooth background (nebulae) is taken off before the loop and put
    // back after it.
    bool Adaptive = false;
    // Dark areas are damped (Richardson-Lucy) or kept as observed (maximum
    // entropy, Van Cittert with noise handling).
    bool LowLevels = false;
    // "Subtract" ("Stars") and "Soften" ("Sky background"), percent.
    double Subtract = 70.0;
    double Soften = 50.0;
    // Van Cittert takes the noise handling too and keeps values at 0 or above
    // (the coma dialog's form).
    bool VanCittertNoise = false;
};

// The deconvolution dialog: Mode 0..3, the "Sky background" and "Nebulas"
// boxes with their percents.
TDeconvSettings DeconvSettingsFromBoxes(int32_t mode, int32_t iterations, bool preview, bool skyBackground,
                                        bool nebulas, double subtract, double soften);
// The coma dialog: Mode 0..2, quality 0 "None", 1 "Quick", 2 "Adaptive".
TDeconvSettings DeconvSettingsFromQuality(int32_t mode, int32_t iterations, bool preview, int32_t quality,
                                          double stars, double skyMix);

// The sky level to take off a plane: its sky estimate less a multiple of the
// spread between its 10th and 50th percentiles that shrinks as Subtract
// (percent) grows; never below 0.
double DeconvSkyLevel(TBWImage& plane, double subtract);
// The upper damping threshold: High raised by (High - Low) times a curve of
// Soften (percent) that is 0 at 0 and 26 at 100.
double DeconvNoiseHigh(double low, double high, double soften);

// What a run reports to its dialog, on the calling thread.
class IDeconvSink
{
public:
    // Lets the GUI thread handle what waits (Stop, Compare, zooming).
    virtual void ProcessMessages() = 0;
    virtual void SetGaugeMax(int32_t max) = 0;
    virtual void SetGauge(int32_t position) = 0;
    // Every view of the image shows the estimate reached.
    virtual void Redraw() = 0;
    // The run starts its work: the hourglass.
    virtual void ShowHourglass() = 0;

protected:
    ~IDeconvSink() = default;
};

// Dest := the blurred Source (Turned: the transposed operator).
using TDeconvConvolve = std::function<void(TAImage& dest, const TAImage& source, bool turned)>;
// The shared 15 x 15 kernel (TKernelStore), read at every call.
TDeconvConvolve ConstantKernelConvolve();
// The space-variant coma mesh, point-reflected around a turned pass; the
// mesh comes back as it was also when the pass raises.
TDeconvConvolve MeshConvolve(TConvMesh& mesh);

// Runs Settings.Method on Image from Observed: true when every iteration
// ran, false when Stop ended the loop at an iteration boundary (the image
// then holds the estimate reached, its background put back). Wiener runs
// ConvolveFFT128 with KernelPlane and reports through the image-progress
// hook; a stopped Wiener leaves the image to be restored by the caller.
// Raises what the steps raise ("Out of memory").
bool RunDeconvolution(TAImage& image, const TAImage& observed, const TDeconvSettings& settings,
                      const TDeconvConvolve& convolve, IDeconvSink& sink, const std::atomic<bool>& stop);

// The Wiener run's progress handler (the image-progress hook while it
// runs): on the thread that made it, every 70 ms, the messages are let
// through and the gauge follows; each call there copies the stop request,
// which calls from the workers read.
class TDeconvProgress
{
public:
    TDeconvProgress(IDeconvSink& sink, const std::atomic<bool>& stop, int32_t gaugeMax);

    // (total, done) of part SubIndex of SubCount; false to stop.
    bool Progress(int32_t total, int32_t done, int32_t subIndex, int32_t subCount);

private:
    IDeconvSink& sink_;
    const std::atomic<bool>& stop_;
    int32_t gaugeMax_;
    std::thread::id owner_;
    std::atomic<bool> stopCopy_{false};
    uint32_t lastUpdate_ = 0;
};

} // namespace ov
