// Running a recorded operation on a document: in place, by a new image of
// another size, or with a second open image.

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "app/filters/FilterRoutines.h"
#include "base/NumericHelpers.h"
#include "base/Sentinels.h"
#include "base/history/HistoryCodes.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "dialogs/AlignEngine.h"
#include "dialogs/TIPFilter.h"
#include "documents/forms/IFormFindStars.h"
#include "documents/uAstroDoc.h"
#include "imaging/Binning.h"
#include "imaging/Demosaic.h"
#include "imaging/DemosaicSettings.h"
#include "ui/IMainForm.h"
#include "ui/Translate.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/KeyState.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string_view>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kDarkCoefficientMs = 4000;

// Pixels of every plane equal, sizes and colour state alike.
bool SamePixels(const TAImage& a, const TAImage& b)
{
    // The size check comes first because the plane comparison takes its byte count from the first
    // image alone; with unequal sizes memcmp would read past the end of the smaller plane.
    if (!a.SameSize(b, true)) return false;
    // Two absent planes are equal and a single absent one is a difference, so images without Red
    // and Blue planes are compared by Main alone.
    const auto samePlane = [](const TBWImage* p, const TBWImage* q) {
        if (p == nullptr || q == nullptr) return p == q;
        // Bytes are compared, not values: 0.0 and -0.0 differ, while NaNs with the same bits are
        // equal.
        return std::memcmp(p->Data, q->Data, sizeof(float) * static_cast<size_t>(p->Width) * p->Height) == 0;
    };
    return samePlane(a.Main.get(), b.Main.get()) && samePlane(a.Red.get(), b.Red.get()) &&
           samePlane(a.Blue.get(), b.Blue.get());
}

// A routine call on the document's image with its source.
class TApplyCalls
{
public:
    TApplyCalls(TAstroDocument& document, TAImage* source) : document_(document), source_(source) {}

    // Builds a new TRoutineCall each time, so whatever a routine writes back into its arguments is
    // lost and the bool is all that returns. Code that needs a written-back argument fills its own
    // call, as case 72 of ExecuteDual does.
    bool Run(std::string_view routine, std::initializer_list<double> args, std::string text = {})
    {
        TRoutineCall call;
        call.Image = document_.Image.get();
        call.Source = source_;
        call.Document = &document_;
        call.Args = args;
        call.Text = std::move(text);
        return FilterRoutines().Call(routine, call);
    }

private:
    // Neither member is owned: the object must not outlive the document or the source, and the
    // source may be null.
    TAstroDocument& document_;
    TAImage* source_;
};

// A new image of that size in Like's colour state.
std::unique_ptr<TAImage> NewImageLike(const TAImage& like, int32_t width, int32_t height)
{
    auto image = std::make_unique<TAImage>();
    image->Resize(width, height, like.IsColor());
    return image;
}

// Takes 64-bit sides so that a product or sum too large for int32_t is caught here, before
// ApplyGeometry narrows it. 1 and 100000 pass, 0 and 100001 do not.
bool SidesValid(int64_t width, int64_t height)
{
    return width >= 1 && height >= 1 && width <= 100000 && height <= 100000;
}

void ShowAlignWarning()
{
    vcl::ShowWarningBox(Translate("Align"), Translate("Cannot align images with this reference"));
}

// Codes 76 and 100: the stars detected with the stored limits, then removed
// or compressed; the found stars are dropped afterwards.
bool ApplyStarOperation(const TIPFilter& f, TAstroDocument& document, TApplyCalls& calls)
{
    const bool remove = f.Code == 76;
    // Code 76 has three parameters of its own before the limits and code 100 has four, so the nine
    // limits stand in 4..12 or in 5..13.
    const int32_t first = remove ? 4 : 5;
    if (f.GetParam(first) > 0) {
        IFormFindStars* dialog = EnsureFormFindStars();
        // The dialog's settings, or the defaults when there is no dialog, supply the fields the
        // operation does not store; the nine stored limits then overwrite theirs.
        TFindStarsSettings limits = dialog != nullptr ? dialog->Settings() : TFindStarsSettings{};
        limits.Count = RoundClamped(f.GetParam(first));
        limits.SnMin = f.GetParam(first + 1);
        limits.SnMax = f.GetParam(first + 2);
        limits.PsnrMin = f.GetParam(first + 3);
        limits.PsnrMax = f.GetParam(first + 4);
        limits.FluxMin = f.GetParam(first + 5);
        limits.FluxMax = f.GetParam(first + 6);
        limits.FwhmMin = f.GetParam(first + 7);
        limits.FwhmMax = f.GetParam(first + 8);
        document.FindStarsWith(limits);
    }
    const auto flag = [&f](int32_t n) { return f.GetParam(n) > 0.5 ? 1.0 : 0.0; };
    // Parameter 3 is read in two ways: removal makes a switch of it at 1.5, so 1 gives 0 and 2
    // gives 1, while compression passes the rounded number itself.
    const bool ok =
        remove
            ? calls.Run("RemoveStars", {f.GetParam(1), flag(2), f.GetParam(3) > 1.5 ? 1.0 : 0.0})
            : calls.Run("CompressStars", {f.GetParam(1), flag(2),
                                          static_cast<double>(RoundClamped(f.GetParam(3))), f.GetParam(4)});
    // Reached whether or not the routine succeeded, so a cancelled operation leaves no found stars
    // behind either.
    document.ClearFoundStars();
    return ok;
}

// Code 102: the stored display curve and levels, the background moved to
// the target, the display transfer written into the pixels.
bool ApplyHistogramStretch(const TIPFilter& f, TAImage& img, TApplyCalls& calls)
{
    const double range = f.GetParam(1);
    // An unset parameter 2 means that no curve was stored, and the image's present curve is used
    // for the transfer.
    if (f.GetParam(2) != kUnsetParam)
        calls.Run("CurveFromText",
                  {f.GetParam(2), f.GetParam(3), static_cast<double>(RoundClamped(f.GetParam(4)))},
                  f.TextParam);
    const double target = f.GetParam(5);
    // The shift has to come before the transfer, which would otherwise work on the old background.
    // With a background of 1200 and a target of 1000, -200 is added; a target that is unset or
    // practically zero asks for no shift.
    if (target != kUnsetParam && target > 0.000001) {
        const double background = img.EstimateBackground();
        if (std::abs(background - target) >= 0.000001) calls.Run("AddConstant", {target - background});
    }
    const bool ok = calls.Run(img.HasActiveMask() ? "ScaleTrFuncMasked" : "ScaleTrFunc", {range});
    // The curve is now part of the pixels, so the levels go back to the full range with curve kind
    // 0; leaving the old curve on would show it twice. The result of this call does not count,
    // only that of the transfer.
    calls.Run("SetLevels", {0, range, 0});
    return ok;
}

} // namespace

// Runs the operation in place on the document's image. Two-image codes branch off to ExecuteDual,
// and the codes that change the image size belong to ApplyGeometry and do nothing here.
void TIPFilter::Apply(TAstroDocument& document, bool undoMustEqual)
{
    // Reset before the first return, so a disabled filter ends as not cancelled and a cancel from
    // an earlier run cannot stop ExecuteDual.
    Cancelled = false;
    if (Disabled) return;
    if (FilterKindIsImageOperation(Code)) {
        ExecuteDual(document);
        return;
    }
    TAImage& img = *document.Image;
    TAImage* src = document.CanUndo() ? document.GetUndoImage() : nullptr;
    // The undo image is the source the routines read from. With undoMustEqual it is dropped unless
    // its pixels match the current image, so a routine does not start from an older state.
    if (src != nullptr && undoMustEqual && !SamePixels(*src, img)) src = nullptr;
    // These two codes raise instead of running without a source, also when the comparison above
    // has just dropped the undo image.
    if ((Code == 21 || Code == 22) && src == nullptr)
        throw EOrvetica("This filter require the Undo buffer, use: Image.PrepareUndo()");
    // Asking comes before any routine call, so a cancelled dialog returns without one having been
    // run.
    if (AskOnApply != 0) {
        AskParams(&img, src, nullptr, Code);
        if (Cancelled) return;
    }
    TApplyCalls calls(document, src);
    const auto P = [this](int32_t n) { return GetParam(n); };
    const auto R = [this](int32_t n) { return static_cast<double>(RoundClamped(GetParam(n))); };
    // The default is written into the filter itself, not only passed on, so a later reader of the
    // parameters finds the 1 that was used. P reads at each call and therefore sees it in the
    // cases below.
    if (Code >= 34 && Code <= 37 && P(1) == kUnsetParam) SetParam(1, 1);
    bool ok = true;
    switch (Code) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 15:
    case 16:
    case 17:
    case 49:
    case 50:
    case 82:
    case 83:
    case 84:
    case 85:
    case 90:
    case 91:
        // One routine serves all these codes and tells them apart by the code in its first
        // argument.
        ok = calls.Run("ApplyPixelOperation", {static_cast<double>(Code), P(1), P(2)});
        break;
    case 6:
        ok = calls.Run("SetFromAssignment", {}, TextParam);
        break;
    case 14:
        ok = calls.Run("DebloomFilter", {P(1), 0});
        break;
    case 18:
        // A stored percentage goes in as the fraction that remains: 30 becomes 1 - 30 / 100 = 0.7.
        ok = calls.Run("GaussFilter", {P(1), 1 - P(2) / 100});
        break;
    case 19:
    case 20:
        ok = calls.Run("MedianFilter", {R(1), Code == 20 ? 1.0 : 0.0, 1});
        break;
    case 21:
    case 22:
        ok = calls.Run("EroDilaFilter", {R(1), Code == 22 ? 1.0 : 0.0, P(2) > 0.5 ? 1.0 : 0.0});
        break;
    case 23:
        ok = calls.Run("ChrominanceMedianFilter", {R(1)});
        break;
    case 24:
        // Parameter 3 is passed as its complement to 100, so a stored 20 arrives as 80. Case 25
        // does the same, and case 79 does it with parameter 4.
        ok = calls.Run("HighpassFilter", {R(1), R(2), 100 - R(3)});
        break;
    case 25:
        ok = calls.Run("LowpassFilter", {R(1), R(2), 100 - R(3)});
        break;
    case 26:
        // The present curve kind is handed back in, so that new levels do not change the display
        // curve.
        ok = calls.Run("SetLevels", {P(1), P(2), static_cast<double>(img.CurveKind())});
        break;
    case 27:
    case 55:
        ok = calls.Run("SetLevelsByPercentile",
                       {P(1), P(2), static_cast<double>(img.CurveKind()), Code == 55 ? 1.0 : 0.0});
        break;
    case 28:
    case 29:
        ok = calls.Run("AverageFilter", {R(1), Code == 29 ? 1.0 : 0.0});
        break;
    case 30:
        ok = calls.Run("RingMedianFilter", {R(1)});
        break;
    case 31:
    case 32: {
        // The keys are read when the operation runs and are not part of the recording: Ctrl and
        // Shift held together pass 0 as the first argument, anything else passes 1.
        const double first = vcl::CtrlPressed() && vcl::ShiftPressed() ? 0.0 : 1.0;
        ok = calls.Run(Code == 31 ? "FlipHorizontal" : "FlipVertical", {first, 1});
        break;
    }
    case 33:
        ok = calls.Run("SwapRowPairs", {});
        break;
    case 34:
    case 35:
        ok = calls.Run("SobelFilter", {Code == 34 ? 1.0 : 0.0, P(1)});
        break;
    case 36:
    case 37:
        ok = calls.Run("FreemanFilter", {Code == 36 ? 1.0 : 0.0, P(1)});
        break;
    case 38:
    case 39:
        ok = calls.Run("RemoveGradientAdaptive", {P(1), Code == 38 ? 1.0 : 0.0});
        break;
    case 40:
        ok = calls.Run("RemoveVignetting", {});
        break;
    case 41:
        ok = calls.Run("RemoveCornerGradient", {});
        break;
    case 42:
        ok = calls.Run("RemoveGradientAuto", {});
        break;
    case 43:
    case 44:
    case 45:
    case 46:
        // The four codes spell out two switches: 43 is 0 and 0, 44 is 1 and 0, 45 is 0 and 1, 46
        // is 1 and 1.
        ok = calls.Run("BinFilter",
                       {R(1), R(2), Code == 44 || Code == 46 ? 1.0 : 0.0, Code >= 45 ? 1.0 : 0.0});
        break;
    case 47:
        ok = calls.Run(GlobalOptions.TestSwitch2 ? "ShiftInto" : "ShiftSelf", {P(1), P(2), 0, 1});
        break;
    case 48:
        ok = calls.Run("GradientFilter", {P(1), P(2), P(3), P(4) > 0.5 ? 1.0 : 0.0});
        break;
    case 51: {
        // Only choice 6 uses the stored numbers. For other choices the neutral 1 and 0 are passed,
        // so numbers left over in the parameters have no effect. Choices are stored from 1 and
        // passed from 0, so 6 arrives as 5.
        const bool scales = P(1) == 6;
        const bool biases = P(5) == 6;
        ok = calls.Run("WhiteBalance",
                       {R(1) - 1, R(5) - 1, scales ? P(2) : 1, scales ? P(3) : 1, scales ? P(4) : 1,
                        biases ? P(6) : 0, biases ? P(7) : 0, biases ? P(8) : 0});
        break;
    }
    case 52:
        // The routine's argument order differs from the stored one: parameters 2 and 3 change
        // places, and so do 4 and 5.
        ok = calls.Run("DDPFilter", {P(1), P(3), P(2), P(5), P(4), 1, P(6), P(7)});
        calls.Run("SetLevels", {0, 64000, 0});
        break;
    case 53:
        ok = calls.Run("DenoiseFilter", {P(1), P(2) / 100, R(3), 1, 1});
        break;
    case 56:
        ok = calls.Run("RotateAbout", {P(2), P(3), P(1), 1});
        break;
    case 57:
        ok = calls.Run("IsoPhotesFilter", {P(1), P(2), P(3), std::abs(P(4)) > 0.5 ? 1.0 : 0.0});
        break;
    case 58:
        ok = calls.Run("FormulaFilter", {}, TextParam);
        break;
    case 59:
        // An unset parameter 2 means that no region was stored, and zeros take its place.
        // Otherwise parameter 8 chooses between filling inside, with 0, and outside. The region's
        // numbers are stored as 4, 5, 6, 7 but passed as 4, 6, 5, 7.
        if (P(2) == kUnsetParam)
            ok = calls.Run("FillRegionFilter", {0, 0, 0, 0, 0, P(1), 0, 1});
        else if (P(8) == 0)
            ok = calls.Run("FillRegionFilter", {R(4), R(6), R(5), R(7), R(3) - 1, P(1), P(2), 1});
        else
            ok = calls.Run("FillOutsideFilter", {R(4), R(6), R(5), R(7), R(3) - 1, P(1), P(2)});
        break;
    case 76:
    case 100:
        ok = ApplyStarOperation(*this, document, calls);
        break;
    case 77:
        ok = calls.Run("CorrectChannelFilter", {R(5) - 1, P(1) / 100, P(2) / 100, P(3) / 100, P(4) / 100, 0});
        break;
    case 79:
        ok = calls.Run("MultiscaleLowpassFilter", {R(1), R(2), R(3), 100 - R(4)});
        break;
    case 80:
        ok = calls.Run("MultiscaleDenoiseFilter", {P(1), P(2), P(3), P(4) / 100});
        break;
    case 92:
        ok = calls.Run("SaturateFilterAdaptive", {P(1) / 100, P(2) / 100, P(3) / 100});
        break;
    case 93:
        // Parameter 1 goes in as a fraction of 360 and parameter 2 as a fraction of 100: 90 and 50
        // become 0.25 and 0.5.
        ok = calls.Run("HueSaturateFilter", {P(1) / 360, P(2) / 100, P(3), P(4), P(5) >= 0.5 ? 1.0 : 0.0});
        break;
    case 97: {
        double cx = P(3), cy = P(4);
        // Two negative coordinates mean that no centre was stored, and the document's first point
        // or star is taken. A single negative coordinate is used as given, and without points both
        // negative values reach the routine.
        if (cx < 0 && cy < 0 && document.HasPoints()) {
            const TStarItem* point = document.PointsOrStars().GetItem(0);
            cx = point->X;
            cy = point->Y;
        }
        ok = calls.Run("LarSekFilter",
                       {cx, cy, P(1), P(2), GlobalOptions.Image.LarSekBlackBorder ? 1.0 : 0.0});
        break;
    }
    case 98: {
        double cx = P(5), cy = P(6);
        // The same fallback as in case 97, but a centre taken from a point is rounded, while a
        // stored one is passed unchanged.
        if (cx < 0 && cy < 0 && document.HasPoints()) {
            const TStarItem* point = document.PointsOrStars().GetItem(0);
            cx = RoundToDecade(point->X, -1);
            cy = RoundToDecade(point->Y, -1);
        }
        ok = calls.Run("CometFilter", {cx, cy, P(1), P(3), R(2) - 1, P(4) > 0.5 ? 1.0 : 0.0});
        break;
    }
    case 99:
        ok = calls.Run("BalanceAllChannels",
                       {P(1) / 100, P(2) / 100, P(3) / 100, P(4) / 100, P(5) / 100, P(6) / 100});
        break;
    case 101: {
        if (src == nullptr) break;
        // Parameter 1 counts only above 5; otherwise 30 is used and parameter 2 is ignored. A
        // count above 35, or a wanted distortion, selects the polynomial: 20 without distortion
        // goes by segments, 36 by polynomial.
        const bool given = P(1) != kUnsetParam && P(1) > 5;
        const double n = given ? R(1) : 30;
        const bool distortion = given && P(2) > 0.5;
        if (n > 35 || distortion)
            ok = calls.Run("AlignChannelsByPolynomial", {n, distortion ? 1.0 : 0.0});
        else
            ok = calls.Run("AlignChannelsBySegments", {n});
        break;
    }
    case 102:
        ok = ApplyHistogramStretch(*this, img, calls);
        break;
    case 103: {
        // Taken before the curves run, because they may change the image's maximum; the curves and
        // the levels after them must use the same number.
        const double maximum = img.Maximum;
        ok = calls.Run("CustomCurves", {maximum, P(1), P(2), P(3), P(4), P(5), P(6)}, TextParam);
        calls.Run("SetLevels", {0, maximum, 0});
        break;
    }
    case 105:
        ok = calls.Run("CorrectDistortion", {});
        break;
    case 106:
        ok = calls.Run("Flip", {P(1) > 0.5 ? 1.0 : 0.0, P(2) > 0.5 ? 1.0 : 0.0, P(3) > 0.5 ? 1.0 : 0.0,
                                P(4) > 0.5 ? 1.0 : 0.0, P(5) > 0.5 ? 1.0 : 0.0, P(6) > 0.5 ? 1.0 : 0.0});
        break;
    case 107:
        ok = calls.Run("LocalHistoFilter", {R(1), P(2) / 100, P(3) / 100, P(4) > 0.5 ? 1.0 : 0.0});
        break;
    case 54:
        ok = calls.Run("UnsharpMaskFilter", {P(1), P(2), P(3)});
        break;
    case 78:
        ok = calls.Run("MultiscaleHighpassFilter", {P(1), P(2), P(3), P(4)});
        break;
    default:
        break;
    }
    // A routine that returns false is reported as a cancel. Follow-up calls such as SetLevels do
    // not enter into it.
    Cancelled = !ok;
}

// The switch only works out the new size, the routine and its arguments; the common part below it
// then fills a new image from the old one. The document keeps its old image until that routine has
// succeeded. A half turn and border method 3 keep the size and work in place instead.
void TIPFilter::ApplyGeometry(TAstroDocument& document)
{
    if (Disabled) return;
    TAImage& old = *document.Image;
    const int32_t w = old.Width();
    const int32_t h = old.Height();
    const auto P = [this](int32_t n) { return GetParam(n); };
    const auto R = [this](int32_t n) { return RoundClamped(GetParam(n)); };
    const auto T = [this](int32_t n) { return TruncSafe(GetParam(n)); };
    int64_t nw = w;
    int64_t nh = h;
    std::string_view routine;
    std::vector<double> args;
    double pixelScale = 0.0;
    bool binnedDemosaic = false;
    switch (Code) {
    case 73: {
        nw = R(1);
        nh = R(2);
        // A negative side is a percentage of the old one: -50 on a width of 3000 gives 3000 * 50 /
        // 100 = 1500.
        if (nw < 0) nw = static_cast<int64_t>(w) * -nw / 100;
        if (nh < 0) nh = static_cast<int64_t>(h) * -nh / 100;
        if (nw == w && nh == h) return;
        routine = "ResizeInto";
        args = {static_cast<double>(R(3) - 1), static_cast<double>(R(4)), P(5) > 0.5 ? 1.0 : 0.0,
                static_cast<double>(R(6))};
        break;
    }
    case 74: {
        if (P(1) == 1) return;
        // An unset factor is the 2 x 2 binning, as 0 is.
        int32_t n = P(1) == kUnsetParam ? 0 : std::abs(T(1));
        // The sign and the fraction are already gone, and the factor ends within 1..8: -3 gives 3,
        // 12 gives 8.
        if (n == 0) n = 2;
        if (n > 8) n = 8;
        int32_t bw = 0, bh = 0;
        BinnedSize(old, n, bw, bh);
        nw = bw;
        nh = bh;
        const bool mean = P(2) >= 0.5;
        // The levels of the old image are touched only for a valid size, because an invalid one
        // returns below without binning and would leave them scaled.
        if (SidesValid(nw, nh) && !mean) old.ScaleLevelsForBinning(n);
        routine = "BinInto";
        args = {static_cast<double>(n), mean ? 1.0 : 0.0};
        // A stored 1.5 is truncated to 1, since only an exact 1 has returned above, and its pixels
        // grow by 1.5. Other factors are the scale themselves.
        pixelScale = n == 1 ? 1.5 : n;
        break;
    }
    case 75:
        // Both corners belong to the region, hence the added 1: columns 10 to 19 are 10 wide. The
        // widening keeps the difference from overflowing.
        nw = std::abs(static_cast<int64_t>(T(3)) - T(1)) + 1;
        nh = std::abs(static_cast<int64_t>(T(4)) - T(2)) + 1;
        routine = "CopyRegionTo";
        args = {static_cast<double>(T(1)), static_cast<double>(T(2))};
        break;
    case 81: {
        if (P(1) == 0) return;
        // A half turn is the two flips together, so no new image and no resampling are needed.
        // Since ReplaceImage is not reached, the document has to be told of the change here.
        if (P(1) == 180) {
            TRoutineCall call;
            call.Image = &old;
            call.Args = {1, 1};
            FilterRoutines().Call("FlipHorizontal", call);
            FilterRoutines().Call("FlipVertical", call);
            document.ImageChanged();
            return;
        }
        const double a = P(1) * std::numbers::pi / 180;
        // The new sides are those of the box around the turned image: 4000 x 3000 at 30 degrees
        // gives 3464.1 + 1500 = 4964 by 2000 + 2598.1 = 4598.
        nw = RoundClamped(std::abs(w * std::cos(a)) + std::abs(h * std::sin(a)));
        nh = RoundClamped(std::abs(w * std::sin(a)) + std::abs(h * std::cos(a)));
        routine = "RotateAboutCenter";
        args = {P(1)};
        break;
    }
    case 86: {
        const int32_t a = ClampRound(P(2) - 1, 0, 7);
        // A throwaway image lets SetDemosaicSize work out the size for this method, so its rule is
        // not repeated here.
        auto probe = std::make_unique<TAImage>();
        probe->SetDemosaicSize(w, h, a);
        nw = probe->Width();
        nh = probe->Height();
        routine = "DemosaicImage";
        args = {static_cast<double>(TDemosaicSettings::PatternIndexFromCode(R(1))),
                static_cast<double>(a),
                P(3),
                P(4),
                static_cast<double>(ClampRound(P(5) - 1, 0, 4)),
                static_cast<double>(ClampRound(P(6) - 1, 0, 4)),
                P(7) > 0.9 && P(7) < 1.1 ? 1.0 : 0.0};
        // A narrower result shows that the method has binned. The correction for it needs the new
        // image in the document and waits until after ReplaceImage.
        binnedDemosaic = nw < w;
        break;
    }
    case 94: {
        int32_t r = T(1);
        // A radius below 2 is replaced by the image height, and the result is a square of twice
        // the radius: 500 gives 1000 x 1000.
        if (r < 2) r = h;
        nw = nh = 2 * static_cast<int64_t>(r);
        routine = "PolToRect";
        break;
    }
    case 95: {
        // Each unit of parameter 4 gives 360 columns, so 2 makes the result 720 wide. A height of
        // zero or less becomes half the longer side, and a negative centre coordinate the middle
        // of the image.
        nw = RoundClamped(P(4) * 360);
        nh = R(3);
        if (nh <= 0) nh = std::max(w, h) / 2;
        routine = "RectToPol";
        args = {P(1) >= 0 ? P(1) : w / 2, P(2) >= 0 ? P(2) : h / 2};
        break;
    }
    case 96: {
        const int32_t left = R(1), right = R(2), top = R(3), bottom = R(4);
        const int32_t method = R(5);
        if (method == 3) {
            TRoutineCall call;
            call.Image = &old;
            call.Args = {static_cast<double>(top), static_cast<double>(bottom), static_cast<double>(left),
                         static_cast<double>(right), P(6)};
            FilterRoutines().Call("FillBorders", call);
            document.ImageChanged();
            return;
        }
        // Removing copies from (left, bottom) on; adding places the old image
        // there, so the region starts that far outside it.
        const int64_t sign = method == 1 ? -1 : 1;
        // With left 10 and right 20 on a width of 1000, method 1 gives 970 columns copied from 10
        // on; the other methods give 1030 columns starting at -10.
        nw = w + sign * (static_cast<int64_t>(left) + right);
        nh = h + sign * (static_cast<int64_t>(top) + bottom);
        routine = "CopyRegionTo";
        args = {static_cast<double>(-sign * left), static_cast<double>(-sign * bottom)};
        break;
    }
    default:
        return;
    }
    // A stored border or resize step on a smaller image would ask for a side
    // below one pixel: the image stays as it is.
    if (!SidesValid(nw, nh)) return;
    std::unique_ptr<TAImage> image = NewImageLike(old, static_cast<int32_t>(nw), static_cast<int32_t>(nh));
    TRoutineCall call;
    call.Image = image.get();
    call.Source = &old;
    call.Document = &document;
    call.Args = std::move(args);
    if (!FilterRoutines().Call(routine, call)) {
        Cancelled = true;
        return;
    }
    // The demosaic makes the planes alone; the sky solution comes over as
    // the demosaic command gives it, to be moved onto the binned pixels.
    if (Code == 86) old.CopyInfoTo(*image, false, true, false);
    const bool dropCalibration = Code == 94 || Code == 95;
    // CopyInfoTo has to be done by now, as the document gives up the old image here. The later
    // steps use the image taken afresh from the document.
    document.ReplaceImage(std::move(image), true);
    TAImage& now = *document.Image;
    if (pixelScale > 0) now.Header.ScalePixelSize(pixelScale);
    if (binnedDemosaic) ScaleForBinnedDemosaic(now);
    // The remapping to or from polar coordinates bends the pixel grid, so the old sky solution no
    // longer fits.
    if (dropCalibration) now.DeleteAstrometry(true, true);
}

// The second image is known only by its file name in TextParam and must be open. Missing choices
// are asked for first, and a cancel at either question returns before any image is touched.
void TIPFilter::ExecuteDual(TAstroDocument& document)
{
    TOVMasterImages* images = OVMasterImages;
    if (images == nullptr || images->FindByFileName(TextParam, false) == nullptr) ChooseSecondImage();
    if (Cancelled) return;
    // An unset parameter 1 shows that the merge settings of these codes were never filled in.
    if ((Code == 68 || Code == 69 || Code == 89 || Code == 104) && GetParam(1) == kUnsetParam)
        AskMergeParams();
    if (Cancelled) return;
    // Looked up again because the name may have changed with the choice; if there is still no
    // match, a message is shown and the image stays as it is.
    TAstroDocument* secondDocument = images != nullptr ? images->FindByFileName(TextParam, false) : nullptr;
    if (secondDocument == nullptr) {
        vcl::ShowInfoBox("", "Applydual NIL");
        return;
    }
    TAImage& img = *document.Image;
    TAImage& second = *secondDocument->Image;
    TRoutineCall call;
    call.Image = &img;
    call.Second = &second;
    call.Document = &document;
    const auto P = [this](int32_t n) { return GetParam(n); };
    switch (Code) {
    case 68: {
        const double p = P(1);
        // The percentage becomes two weights that add up to 1: 30 gives 0.3 and 0.7. An unset or
        // out-of-range value gives an even mix.
        const double a = p != kUnsetParam && p >= 0 && p <= 100 ? p / 100 : 0.5;
        call.Args = {a, 1 - a};
        FilterRoutines().Call("MixImage", call);
        return;
    }
    case 69: {
        std::array<double, 9> values{};
        for (int32_t n = 1; n <= 9; ++n)
            values[static_cast<size_t>(n - 1)] = P(n);
        // The parameters go into the shared aligner, so they must be set before AlignPair runs.
        // ApplyAlignment follows only when a match was found.
        GlobalAlign().SetParameters(values);
        if (FilterRoutines().Call("AlignPair", call))
            FilterRoutines().Call("ApplyAlignment", call);
        else
            ShowAlignWarning();
        return;
    }
    case 70:
    case 87:
    case 88:
        ApplyDualOperation(img, second, Code);
        second.CopyDisplayTo(img);
        return;
    case 72: {
        call.Args = {1};
        FilterRoutines().Call("AutoDarkSubtract", call);
        // The routine can append the coefficient it used to the arguments; when it has not, 1 is
        // shown.
        const double scale = call.Args.size() > 1 ? call.Args[1] : 1.0;
        if (IMainForm* main = ApplicationMainForm())
            main->ShowStatusMessage(Translate("Optimal coefficient") + ": " + vcl::FloatToStr(scale), 2, true,
                                    kDarkCoefficientMs);
        return;
    }
    case 89:
        // A set parameter 3 marks the long form with four operand choices. Those are stored as
        // 1..4 and passed as 0..3, and parameter 9 picks the arithmetic code: 3 gives 61 + 3 - 1 =
        // 63. The short form is a plain mix with two weights.
        if (P(3) != kUnsetParam) {
            const auto op = [&P](int32_t n) { return static_cast<double>(ClampRound(P(n), 1, 4) - 1); };
            call.Args = {static_cast<double>(61 + ClampRound(P(9), 1, 8) - 1),
                         op(1),
                         op(3),
                         op(5),
                         op(7),
                         P(2),
                         P(4),
                         P(6),
                         P(8)};
            FilterRoutines().Call("MergeFilter", call);
        } else {
            call.Args = {P(1), P(2)};
            FilterRoutines().Call("MixImage", call);
        }
        return;
    case 104: {
        call.Args = {P(1) != kUnsetParam ? static_cast<double>(RoundClamped(P(1))) : 40.0,
                     P(2) != kUnsetParam && P(2) > 0.5 ? 1.0 : 0.0};
        // The result takes the second image's size, so the first becomes the source and a new
        // image the target. On failure the new one is discarded and the document is unchanged.
        std::unique_ptr<TAImage> moved = NewImageLike(img, second.Width(), second.Height());
        call.Image = moved.get();
        call.Source = &img;
        if (FilterRoutines().Call("CoregisterByOrder", call))
            document.ReplaceImage(std::move(moved), true);
        else
            ShowAlignWarning();
        return;
    }
    default:
        ApplyDualOperation(img, second, Code);
        return;
    }
}

} // namespace ov
