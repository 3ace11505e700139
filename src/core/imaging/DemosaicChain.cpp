/*
 * Runs the demosaic chain with the values held in choice_. RunAll is the core: it demosaics a
 * frame into an output the caller has already sized, then applies flat, white balance, display
 * levels and saturation in that order. DemosaicInPlace wraps it for an image that is both source
 * and result, moving the raw plane aside first and finishing with the fringe filter and the header
 * scaling.
 */
#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/ChrominanceFilter.h"
#include "imaging/Demosaic.h"
#include "imaging/DemosaicSettings.h"
#include "imaging/HotPixelFilter.h"
#include "imaging/HueSaturation.h"
#include "imaging/WhiteBalance.h"
#include "platform/Processor.h"
#include "vcl/EOrvetica.h"

#include <algorithm>

namespace ov {

namespace {

// The display curve of demosaiced results: a gentle arc that lifts the faint
// sky without burning the stars.
constexpr int32_t kDemosaicCurve = -8;

} // namespace

void TDemosaicSettings::RunDemosaic(TAImage& output, const TBWImage& frame) const
{
    output.Demosaic(frame, choice_.Pattern, choice_.Algorithm, XTrans());
}

void TDemosaicSettings::SetLevelsForPreview(TAImage& output) const
{
    // The black level is the 25 % value less 1.5 times its distance to the median, but not below
    // the 0.1 % value: with 100 and 120 it is 70, or 80 if the 0.1 % value is 80.
    const TValueRange quartiles = SamplePercentileRange(*output.Main, 0.25, 0.5);
    const TValueRange ends = SamplePercentileRange(*output.Main, 0.001, 0.996);
    const float lo = quartiles.Lo - 1.5f * (quartiles.Hi - quartiles.Lo);
    output.SetLevels(std::max(lo, ends.Lo), ends.Hi, kDemosaicCurve);
    output.StepBrightnessContrast(BrightnessSteps, ContrastSteps);
}

void TDemosaicSettings::RunAll(TAImage& output, const TBWImage& frame, bool stretch, bool writeBack,
                               TAImage* flat)
{
    RunDemosaic(output, frame);
    if (flat != nullptr) output.DivideImage(*flat, 0.0, 0.0, 0.0);
    const bool color = choice_.Algorithm < kDemosaicGreen;
    const int32_t wbMode = color ? choice_.WBMode : kWhiteBalanceNone;
    const int32_t biasMode = color ? choice_.BiasMode : kBiasNone;
    const std::array<double, 3>& s = choice_.Scales;
    const std::array<double, 3>& b = choice_.Biases;
    // Goes in with the edits' values and is read back below for the ones the balance used.
    TWhiteBalance wb;
    wb.SetScales(static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]));
    wb.SetBiases(static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]));
    output.WhiteBalance(&output, wbMode, biasMode, wb);
    if (stretch) SetLevelsForPreview(output);
    if (choice_.Saturation > 0.0)
        SaturateFilterAdaptive(output, output, static_cast<float>(choice_.Saturation / 100.0), 0.8f, 0.8f);
    if (!writeBack || !color) return;
    if (!WBUserDefined()) {
        SetScale(0, wb.ScaleR);
        SetScale(1, wb.ScaleG);
        SetScale(2, wb.ScaleB);
    }
    if (!BiasUserDefined()) {
        SetBias(0, wb.BiasR);
        SetBias(1, wb.BiasG);
        SetBias(2, wb.BiasB);
    }
}

bool TDemosaicSettings::RepairHotPixels(TBWImage& dest, const TBWImage& frame) const
{
    // After false the caller must go on with its own frame, since dest has not been filled.
    if (choice_.HotPixels <= 0.0 || XTrans()) return false;
    dest.SetSize(frame.Width, frame.Height);
    if (!dest.IsAllocated()) throw EOrvetica("Out of memory");
    HotPixelBayerFilterBW(dest, frame, static_cast<float>(choice_.HotPixels), platform::UseSSE());
    return true;
}

void TDemosaicSettings::DemosaicInPlace(TAImage& image)
{
    const int32_t w = image.Width(), h = image.Height();
    TBWImage plane;
    plane.SetSize(w, h);
    if (!plane.IsAllocated() || !plane.SameSize(*image.Main)) throw EOrvetica("Memory error");
    // The raw samples must be in the separate plane before SetDemosaicSize reshapes the image that
    // holds them.
    if (!RepairHotPixels(plane, *image.Main)) image.Main->CopyDataTo(plane);
    image.SetDemosaicSize(w, h, choice_.Algorithm);
    image.SetHeaderFormat32();
    RunAll(image, plane, true, false, nullptr);
    if (choice_.PostFringes) {
        // The raw plane is no longer needed and becomes a work plane of the result's size; the
        // filter gets null if that fails.
        plane.SetSize(image.Width(), image.Height());
        ChrominanceAdaptiveFilter(image, plane.IsAllocated() ? &plane : nullptr);
    }
    if (DemosaicIsBinned(choice_.Algorithm)) ScaleForBinnedDemosaic(image);
}

} // namespace ov
