/*
 * Prepares guide frames for star detection, turns star lists into guide errors, and works out the
 * exposure, texts and figures that go with them. A frame passes through PrepareGuideFrame and
 * DetectGuideStars, and MeasureGuideShift then compares its stars with a reference list. The
 * functions keep no state between calls; results leave as return values or through reference
 * arguments, and PrepareGuideFrame alters the frame it is given.
 */
#include "devicewindows/AutoguideFrame.h"

#include "base/NumericHelpers.h"
#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "base/options/TGuideFFOptions.h"
#include "base/options/TGuideOptions.h"
#include "base/stars/TStarList.h"
#include "imaging/DarkScale.h"
#include "imaging/DefectMap.h"
#include "imaging/HotPixelFilter.h"
#include "platform/Clock.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace ov {

namespace {

void SubtractGuideDark(TAImage& frame, const TAImage& dark, int32_t method)
{
    switch (method) {
    case 0: {
        double scale = 1.0;
        AutoDarkSubtract(frame, dark, true, scale);
        break;
    }
    case 1:
        frame.SubtractImage(dark);
        break;
    case 2:
        ApplyDefectMap(frame, *dark.Main, 0);
        break;
    default:
        break;
    }
}

} // namespace

TGuideLevels PrepareGuideFrame(TAImage& frame, const TAImage* dark, const TGuideFrameSettings& settings)
{
    if (settings.MirrorX) frame.FlipHorizontal(false, false);
    if (settings.MirrorY) frame.FlipVertical(false, false);
    if (settings.SoftBinning && frame.Width() >= 2 && frame.Height() >= 2) {
        TAImage binned;
        binned.Resize(frame.Width() / 2, frame.Height() / 2, frame.IsColor());
        binned.BinInto(frame, 2, false);
        binned.CopyTo(frame);
    }
    // Checked after mirroring and binning: a 1000 x 800 frame binned here needs a 500 x 400 dark
    // in the mirrored orientation. A dark of another size is skipped silently.
    if (settings.UseDark && dark && dark->HasSize(frame.Width(), frame.Height()) &&
        settings.DarkMethod >= 0 && settings.DarkMethod <= 2) {
        // Measured on both sides of the subtraction: a background falling from 1000 to 40 gets 960
        // added back.
        const double before = frame.Main->EstimateBackground();
        SubtractGuideDark(frame, *dark, settings.DarkMethod);
        const double after = frame.Main->EstimateBackground();
        // The star finder's thresholds were set for frames with a sky level.
        if (after < before) frame.AddConstant(before - after);
    }
    // Needs UseDark as well, so frames taken as darks keep their hot pixels, yet it runs even when
    // no dark was supplied.
    if (settings.HotPixels && settings.UseDark)
        HotPixelQuickFilter(frame, static_cast<float>(settings.HotPixelsValue));

    return GuideDisplayLevels(frame, settings.Stretch);
}

TGuideLevels GuideDisplayLevels(TAImage& frame, double stretch)
{
    TGuideLevels levels;
    const TBWImage::TMinMax range = frame.Main->GetMinMax(false);
    if (range.Max <= 0.0f) return levels;
    const TValueRange sampled = SamplePercentileRange(*frame.Main, 0.03, 0.95);
    levels.Black = sampled.Lo;
    // With percentiles 100 and 200 and a stretch of 2.5, white is 450, cut to 420 if the brightest
    // pixel is 210.
    levels.White = ClampReal(sampled.Hi + (static_cast<double>(sampled.Hi) - sampled.Lo) * stretch, range.Min,
                             2.0 * range.Max);
    return levels;
}

void DetectGuideStars(const TAImage& frame, double psnrMin, TStarList& stars)
{
    frame.FindStarsByPSNR(stars);
    // Looser than the cut in MeasureGuideShift: with a minimum of 36, a star of 34 stays in the
    // list but does not count for the shift.
    stars.DeleteBelowSNR(psnrMin - 3.0);
}

TGuideShift MeasureGuideShift(const TStarList& current, const TStarList& reference, double psnrMin,
                              double maxShift, double angleDeg)
{
    // Works on copies because the cut removes stars, and the caller's lists must stay whole.
    TStarList now;
    TStarList then;
    current.CopyTo(now);
    reference.CopyTo(then);
    now.DeleteBelowSNR(psnrMin);
    then.DeleteBelowSNR(psnrMin);
    TGuideShift shift;
    int32_t indexNow = 0;
    int32_t indexThen = 0;
    now.FindBestShift(then, maxShift, shift.Dx, shift.Dy, shift.Score, indexNow, indexThen);
    shift.Lost = shift.Score < 0.5;
    // At 90 degrees a shift of Dx 2, Dy 0 becomes RA 0, Dec -2. The axes are filled in even when
    // Lost is set, so callers must test that flag.
    const double a = angleDeg * std::numbers::pi / 180.0;
    shift.RA = shift.Dx * std::cos(a) + shift.Dy * std::sin(a);
    shift.Dec = -shift.Dx * std::sin(a) + shift.Dy * std::cos(a);
    return shift;
}

bool AdjustGuideExposure(const TGuideFFOptions& options, double psnr, double& exposure)
{
    bool changed = false;
    if (psnr > options.PSNRMax) {
        // An excess of 14 shortens the exposure tenfold; the cap of 30 limits one step to a factor
        // of about 139. Between PSNROpt and PSNRMax nothing changes, not even to enforce the
        // limits.
        exposure /= std::pow(10.0, ClampReal(psnr - options.PSNRMax, 0.0, 30.0) / 14.0);
        changed = true;
    } else if (psnr < options.PSNROpt) {
        // The added 0.1 lets an exposure of zero grow.
        exposure = exposure * std::pow(10.0, ClampReal(options.PSNROpt - psnr, 0.0, 30.0) / 14.0) + 0.1;
        changed = true;
    }
    if (changed) exposure = ClampReal(exposure, options.ExpoMin, options.ExpoMax);
    return changed;
}

void GuideDarkLines(bool darkFits, const TGuideFFOptions& options, std::string& darkLine,
                    std::string& hotLine)
{
    static constexpr const char* kUses[] = {"Scaled", "Constant", "Defect map", "Disabled"};
    const int32_t method = ClampInt(options.DarkMethodIndex, 0, 3);
    darkLine = std::string("Dark frame:  ") + (darkFits ? kUses[method] : "NONE");
    hotLine.clear();
    if (options.DarkHotPixelsEnabled)
        hotLine = "Hot pixels correction = " + std::to_string(RoundClamped(options.DarkHotPixelsValue));
}

std::string GuideFrameFileName(const std::string& folder, const std::string& prefix, int32_t counter)
{
    std::string name = folder;
    // An empty folder gets no slash, which would turn the name into a path from the root.
    if (!name.empty() && name.back() != '/') name += '/';
    return name + prefix + vcl::Format("%.5d.fit", {counter});
}

std::string GuideFramePrefix(double localDateTime)
{
    return vcl::FormatDateTime("yymmdd_hhnnss_", localDateTime);
}

void GuideTargetPoint(const TGuideOptions& options, double ra, double dec, int32_t size, int32_t& x,
                      int32_t& y)
{
    // On a target of 200, zero error lands at 100 and an error equal to the minimum at 150; beyond
    // twice the minimum the point falls outside, as nothing is clamped to the target.
    x = RoundClamped((ra / options.DontGuideRAMin * 0.25 + 0.5) * size);
    y = RoundClamped((dec / options.DontGuideDEMin * 0.25 + 0.5) * size);
}

std::string SettleCountdown(double now, double deadline)
{
    if (platform::DeadlineReached(now, deadline)) return {};
    const double seconds = (deadline - now) / 1000.0;
    // From 99.5 the rounded text could need three digits.
    if (seconds >= 99.5) return {};
    return " " + std::to_string(RoundClamped(seconds));
}

std::string SlitOffsetText(double v)
{
    return (v >= 0.0 ? "+" : "") + vcl::Format("%3.1f", {v});
}

} // namespace ov
