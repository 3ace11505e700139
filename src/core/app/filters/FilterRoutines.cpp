/*
 * Runs an image routine chosen by name, so that a recorded operation needs just a name and a
 * TRoutineCall. FilterRoutines() hands out the installed table or the built-in one; the built-in
 * Call finds the row by binary search and runs its small function, which unpacks Args by position
 * and passes the images on. Rows use the Image, Source, Second and Document pointers without
 * checking them, so the caller must set those its routine needs. The position of each number in
 * Args is part of the contract with recorded operations and must not shift.
 */
#include "app/filters/FilterRoutines.h"

#include "base/display/TAVisu.h"
#include "base/geometry/TAlignMatrix.h"
#include "base/geometry/TPoly2D.h"
#include "base/image/StoredImage.h"
#include "base/image/TAImage.h"
#include "dialogs/AlignEngine.h"
#include "dialogs/TIPFilter.h"
#include "documents/uAstroDoc.h"
#include "imaging/AverageFilter.h"
#include "imaging/ChrominanceFilter.h"
#include "imaging/CometFilters.h"
#include "imaging/CorrectChannelFilter.h"
#include "imaging/DDPFilter.h"
#include "imaging/DarkScale.h"
#include "imaging/Deblooming.h"
#include "imaging/DefectMap.h"
#include "imaging/Demosaic.h"
#include "imaging/DenoiseFilter.h"
#include "imaging/EdgeFilters.h"
#include "imaging/EroDilaFilter.h"
#include "imaging/FormulaFilter.h"
#include "imaging/GaussFilter.h"
#include "imaging/GradientAdaptive.h"
#include "imaging/GradientCorners.h"
#include "imaging/GradientFilter.h"
#include "imaging/HueSaturation.h"
#include "imaging/ImageShift.h"
#include "imaging/IsoPhotes.h"
#include "imaging/LineBinning.h"
#include "imaging/LocalHistoFilter.h"
#include "imaging/LowpassFilter.h"
#include "imaging/MedianFilter.h"
#include "imaging/Normalization.h"
#include "imaging/RegionFills.h"
#include "imaging/ScaleTrFunc.h"
#include "imaging/StarCompression.h"
#include "imaging/StarRemoval.h"
#include "imaging/UnsharpMask.h"
#include "imaging/WhiteBalance.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <memory>

namespace ov {

namespace {

// Returns a reference to the pointer itself, so that SetFilterRoutines can assign through it.
// Being a local static, it is ready even when first used during program start.
IFilterRoutines*& InstalledRoutines()
{
    static IFilterRoutines* routines = nullptr;
    return routines;
}

// The numbers of a call by position: as they are, as an integer (already
// rounded by the caller), as a flag, as a single.
double ArgD(const TRoutineCall& c, size_t i)
{
    // A number missing from a short Args reads as 0, hence also as a false flag; no row has to
    // check the count.
    return i < c.Args.size() ? c.Args[i] : 0.0;
}
int32_t ArgI(const TRoutineCall& c, size_t i)
{
    // A fraction that slips through is rounded here, before the value reaches a routine that takes
    // an integer.
    return RoundClamped(ArgD(c, i));
}
bool ArgB(const TRoutineCall& c, size_t i)
{
    // The threshold lies midway between the two flag values: 1 is true, while 0, 0.5 and negative
    // numbers are false.
    return ArgD(c, i) > 0.5;
}
float ArgF(const TRoutineCall& c, size_t i)
{
    return static_cast<float>(ArgD(c, i));
}

// Routines that need a source image get a copy of the image when there is
// none; Held keeps the copy alive for the call.
TAImage& SourceOrCopy(const TRoutineCall& c, std::unique_ptr<TAImage>& held)
{
    // A given Source is used as it stands and Held stays empty. Otherwise the returned reference
    // points into Held, so the caller must declare Held outside the routine's argument list and
    // keep it until the routine has returned. The copy is taken before the routine starts, so its
    // input does not change while it writes to Image.
    if (c.Source != nullptr) return *c.Source;
    held = c.Image->CreateLike(true, true);
    return *held;
}

using TRoutineFn = bool (*)(TRoutineCall&);

// One table row. The functions capture nothing and so convert to plain pointers; whatever a
// routine needs must come through the call. A row written as "return X, true" runs X, drops its
// result and reports success, while a row returning X itself passes the routine's own verdict to
// the caller.
struct TRoutineRow
{
    // The search key. Comparison is by character code, so capitals come before small letters:
    // "DDPFilter" stands before "DebloomFilter". A new row must go in its sorted place, or the
    // binary search can miss it or its neighbours.
    std::string_view Name;
    TRoutineFn Run;
};

// Sorted by name (checked once at the first call).
const TRoutineRow kRoutineRows[] = {
    {"AbsDifference", [](TRoutineCall& c) { return c.Image->AbsDifference(*c.Second), true; }},
    {"AddConstant", [](TRoutineCall& c) { return c.Image->AddConstant(ArgD(c, 0)), true; }},
    {"AddImage", [](TRoutineCall& c) { return c.Image->AddImage(*c.Second), true; }},
    {"AlignChannelsByPolynomial",
     [](TRoutineCall& c) {
         // Filled by the search on Source and then used to distort Image: one polynomial pair per
         // shifted channel.
         TPoly2D p1, q1, p2, q2;
         // When the search fails, Image stays as it was, yet the call still counts as completed;
         // only CoregisterByOrder reports a failed search as false.
         if (!c.Source->AlignChannelsByPolynomial(ArgI(c, 0), ArgB(c, 1), p1, q1, p2, q2)) return true;
         c.Image->DistorFilterColor(*c.Source, p1, q1, p2, q2);
         return true;
     }},
    {"AlignChannelsBySegments",
     [](TRoutineCall& c) {
         // The same pattern as the polynomial row, with one matrix each for red and blue. Without
         // a match Image is left alone and the result is still true.
         TAlignMatrix red, blue;
         if (c.Source->AlignChannelsBySegments(ArgI(c, 0), red, blue))
             c.Image->AlignChannels(*c.Source, red, blue);
         return true;
     }},
    {"AlignPair", [](TRoutineCall& c) { return GlobalAlign().AlignPair(*c.Image, *c.Second); }},
    {"ApplyAlignment",
     [](TRoutineCall& c) {
         // Works on the same GlobalAlign object as "AlignPair". Document must be set, because its
         // undo image is handed over as the second argument.
         GlobalAlign().ApplyAlignment(*c.Image, c.Document->GetUndoImage(), 0.0f, 0.0f, false);
         return true;
     }},
    {"ApplyDefectMap", [](TRoutineCall& c) { return ApplyDefectMap(*c.Image, *c.Second->Main, 0), true; }},
    {"ApplyPixelOperation",
     [](TRoutineCall& c) { return ApplyPixelOperation(ArgI(c, 0), *c.Image, ArgD(c, 1), ArgD(c, 2)), true; }},
    {"AutoDarkSubtract",
     [](TRoutineCall& c) {
         // Receives the scale the routine used.
         double scale = 0.0;
         AutoDarkSubtract(*c.Image, *c.Second, ArgB(c, 0), scale);
         // The scale goes back to the caller behind the inputs: a call with Args {1} returns with
         // the flag at position 0 and the scale at position 1. Using the same call object again
         // would append another one.
         c.Args.push_back(scale);
         return true;
     }},
    {"AverageFilter",
     [](TRoutineCall& c) { return AverageFilter(*c.Image, c.Source, ArgI(c, 0), ArgB(c, 1)); }},
    {"BalanceAllChannels",
     [](TRoutineCall& c) {
         // Declared before the call so that a copy made by SourceOrCopy outlives the routine; the
         // other rows with a Held need it for the same reason.
         std::unique_ptr<TAImage> held;
         c.Image->BalanceAllChannels(SourceOrCopy(c, held), ArgD(c, 0), ArgD(c, 1), ArgD(c, 2), ArgD(c, 3),
                                     ArgD(c, 4), ArgD(c, 5));
         return true;
     }},
    {"BinFilter",
     [](TRoutineCall& c) {
         return BinFilter(*c.Image, ArgI(c, 0), ArgI(c, 1), ArgI(c, 2), ArgB(c, 3)), true;
     }},
    {"BinInto", [](TRoutineCall& c) { return c.Image->BinInto(*c.Source, ArgI(c, 0), ArgB(c, 1)), true; }},
    {"ChrominanceMedianFilter",
     [](TRoutineCall& c) { return ChrominanceMedianFilter(*c.Image, c.Source, ArgI(c, 0)); }},
    {"CometFilter",
     [](TRoutineCall& c) {
         std::unique_ptr<TAImage> held;
         CometFilter(*c.Image, SourceOrCopy(c, held), ArgD(c, 0), ArgD(c, 1), ArgD(c, 2), ArgD(c, 3),
                     ArgI(c, 4), ArgB(c, 5));
         return true;
     }},
    {"CompressStars",
     [](TRoutineCall& c) {
         // The star list comes from the document, so Document must be set even though the pixels
         // come from Image and Source.
         CompressStars(*c.Image, c.Source, nullptr, c.Document->Stars, ArgD(c, 0), ArgB(c, 1), ArgI(c, 2),
                       ArgD(c, 3));
         return true;
     }},
    {"CopyRegionTo",
     [](TRoutineCall& c) { return c.Source->CopyRegionTo(*c.Image, ArgI(c, 0), ArgI(c, 1), true), true; }},
    {"CoregisterByOrder",
     [](TRoutineCall& c) {
         // Receive the transformation found between Source and Second, which is then applied to
         // Source to fill Image.
         TPoly2D px, py;
         // A result of 0 means nothing usable was found. Returning here keeps the empty
         // polynomials from being applied and tells the caller that Image was not written.
         if (c.Source->FindAlignTriangles(*c.Second, ArgI(c, 0), ArgB(c, 1), px, py) == 0) return false;
         // The flag at position 1 must steer both steps alike: set, it asks the search for the
         // higher form and gives order 3 here; clear, order 1.
         c.Image->CoregisterByOrder(*c.Source, ArgB(c, 1) ? 3 : 1, px, py);
         return true;
     }},
    {"CorrectChannelFilter",
     [](TRoutineCall& c) {
         CorrectChannelFilter(*c.Image, c.Source, ArgI(c, 0), ArgF(c, 1), ArgF(c, 2), ArgF(c, 3), ArgF(c, 4),
                              ArgB(c, 5));
         return true;
     }},
    {"CorrectDistortion", [](TRoutineCall& c) { return c.Image->CorrectDistortion(c.Source), true; }},
    {"CurveFromText",
     [](TRoutineCall& c) {
         // The text replaces the curve stored in the image's own display settings; the three
         // numbers then go to SetLevels on the same image.
         CurveFromText(c.Image->Visu.Curve, c.Text);
         // A history record read from a file may name any kind; the stretch
         // reads the kinds it has no table of by its modulo rule.
         c.Image->SetLevels(ArgF(c, 0), ArgF(c, 1), ArgI(c, 2));
         return true;
     }},
    {"CustomCurves",
     [](TRoutineCall& c) {
         // The three curves come from the text, their limits from positions 1 to 6 as low and high
         // pairs in the order red, green, blue. Position 0 is not a limit but goes straight to the
         // stretch routine.
         TCustomCurves curves;
         CustomCurvesFromText(c.Text, curves.Red, curves.Green, curves.Blue);
         curves.RedLow = ArgD(c, 1);
         curves.RedHigh = ArgD(c, 2);
         curves.GreenLow = ArgD(c, 3);
         curves.GreenHigh = ArgD(c, 4);
         curves.BlueLow = ArgD(c, 5);
         curves.BlueHigh = ArgD(c, 6);
         std::unique_ptr<TAImage> held;
         // Only the masked routine reads a separate source, so the copy is made in that branch
         // alone and an unmasked stretch saves the memory.
         if (c.Image->HasActiveMask())
             ScaleTrFuncCustomCurveMasked(*c.Image, SourceOrCopy(c, held), ArgD(c, 0), curves);
         else
             ScaleTrFuncCustomCurve(*c.Image, ArgD(c, 0), curves);
         return true;
     }},
    {"DDPFilter",
     [](TRoutineCall& c) {
         // All eight fields set below are overwritten from Args, so a number missing from the call
         // becomes 0 and not the default of TDDPParams.
         TDDPParams p;
         p.Gamma = ArgD(c, 0);
         p.Background = ArgD(c, 1);
         p.WhitePoint = ArgD(c, 2);
         p.WhiteBalance = ArgD(c, 3);
         p.ColorStretch = ArgD(c, 4);
         p.HighPass = ArgB(c, 5);
         p.Sigma = ArgD(c, 6);
         p.Strength = ArgD(c, 7);
         DDPFilter(*c.Image, c.Source, p);
         return true;
     }},
    {"DebloomFilter",
     [](TRoutineCall& c) { return DebloomFilter(*c.Image, c.Source, ArgD(c, 0), ArgB(c, 1)), true; }},
    {"DemosaicImage",
     [](TRoutineCall& c) {
         // Image must get its size before the demosaicing writes into it. The size depends on
         // Source and on the number at position 1, which is passed to DemosaicImage again below;
         // both calls must see the same value.
         c.Image->SetDemosaicSize(c.Source->Width(), c.Source->Height(), ArgI(c, 1));
         DemosaicImage(*c.Image, *c.Source->Main, ArgI(c, 0), ArgI(c, 1), ArgF(c, 2), ArgF(c, 3), ArgI(c, 4),
                       ArgI(c, 5), ArgB(c, 6));
         return true;
     }},
    {"DenoiseFilter",
     [](TRoutineCall& c) {
         // The filter's own result is returned, so a run that did not complete reaches the caller
         // as false.
         return DenoiseFilter(*c.Image, c.Source, ArgF(c, 0), ArgF(c, 1), ArgI(c, 2), ArgB(c, 3), ArgB(c, 4));
     }},
    {"DivideImage", [](TRoutineCall& c) { return c.Image->DivideImage(*c.Second, 0, 0, 0), true; }},
    {"EroDilaFilter",
     [](TRoutineCall& c) {
         std::unique_ptr<TAImage> held;
         return EroDilaFilter(*c.Image, SourceOrCopy(c, held), ArgI(c, 0), ArgB(c, 1), ArgB(c, 2));
     }},
    {"FillBorders",
     [](TRoutineCall& c) {
         return FillBorders(*c.Image, ArgI(c, 0), ArgI(c, 1), ArgI(c, 2), ArgI(c, 3), ArgD(c, 4)), true;
     }},
    {"FillOutsideFilter",
     [](TRoutineCall& c) {
         // Takes seven numbers, five integers and two reals; "FillRegionFilter" has the same
         // layout with a flag added at position 7.
         FillOutsideFilter(*c.Image, c.Source, ArgI(c, 0), ArgI(c, 1), ArgI(c, 2), ArgI(c, 3), ArgI(c, 4),
                           ArgD(c, 5), ArgD(c, 6));
         return true;
     }},
    {"FillRegionFilter",
     [](TRoutineCall& c) {
         FillRegionFilter(*c.Image, c.Source, ArgI(c, 0), ArgI(c, 1), ArgI(c, 2), ArgI(c, 3), ArgI(c, 4),
                          ArgD(c, 5), ArgD(c, 6), ArgB(c, 7));
         return true;
     }},
    {"Flip",
     [](TRoutineCall& c) {
         // Acts on the document and not on Image, so Document is the one pointer this row needs.
         // The six numbers are all flags.
         c.Document->Flip(ArgB(c, 0), ArgB(c, 1), ArgB(c, 2), ArgB(c, 3), ArgB(c, 4), ArgB(c, 5));
         return true;
     }},
    {"FlipHorizontal", [](TRoutineCall& c) { return c.Image->FlipHorizontal(ArgB(c, 0), ArgB(c, 1)), true; }},
    {"FlipVertical", [](TRoutineCall& c) { return c.Image->FlipVertical(ArgB(c, 0), ArgB(c, 1)), true; }},
    {"FormulaFilter",
     [](TRoutineCall& c) { return FormulaFilter(*c.Image, c.Source, nullptr, c.Text).empty(); }},
    {"FreemanFilter",
     [](TRoutineCall& c) {
         // The rounded number is compared with 1 exactly, unlike a flag: 2 gives false here, where
         // ArgB would give true. "SobelFilter" reads its first number the same way.
         return FreemanFilter(*c.Image, nullptr, c.Source, ArgI(c, 0) == 1, ArgD(c, 1)), true;
     }},
    {"GaussFilter",
     [](TRoutineCall& c) { return GaussFilter(*c.Image, c.Source, ArgD(c, 0), ArgD(c, 1)), true; }},
    {"GradientFilter",
     [](TRoutineCall& c) {
         GradientFilter(*c.Image, c.Source, ArgD(c, 0), ArgD(c, 1), ArgD(c, 2), ArgB(c, 3));
         return true;
     }},
    {"HighpassFilter",
     [](TRoutineCall& c) {
         // The call carries just three integers; the kernel comes from KernelPlane(), which lies
         // outside the call and must hold the wanted coefficients beforehand. The two lowpass rows
         // that use it depend on it likewise.
         HighpassFilter(*c.Image, c.Source, KernelPlane(), ArgI(c, 0), ArgI(c, 1), ArgI(c, 2));
         return true;
     }},
    {"HueSaturateFilter",
     [](TRoutineCall& c) {
         std::unique_ptr<TAImage> held;
         HueSaturateFilter(*c.Image, SourceOrCopy(c, held), ArgF(c, 0), ArgF(c, 1), ArgF(c, 2), ArgF(c, 3),
                           ArgB(c, 4));
         return true;
     }},
    {"IsoPhotesFilter",
     [](TRoutineCall& c) {
         return IsoPhotesFilter(*c.Image, c.Source, ArgD(c, 0), ArgD(c, 1), ArgF(c, 2), ArgB(c, 3)), true;
     }},
    {"LarSekFilter",
     [](TRoutineCall& c) {
         std::unique_ptr<TAImage> held;
         LarSekFilter(*c.Image, SourceOrCopy(c, held), ArgD(c, 0), ArgD(c, 1), ArgD(c, 2), ArgD(c, 3),
                      ArgB(c, 4));
         return true;
     }},
    {"LocalHistoFilter",
     [](TRoutineCall& c) {
         return LocalHistoFilter(*c.Image, c.Source, ArgI(c, 0), ArgD(c, 1), ArgD(c, 2), ArgB(c, 3));
     }},
    {"LowpassFilter",
     [](TRoutineCall& c) {
         LowpassFilter(*c.Image, c.Source, KernelPlane(), ArgI(c, 0), ArgI(c, 1), ArgI(c, 2));
         return true;
     }},
    {"MaxImage", [](TRoutineCall& c) { return c.Image->MaxImage(*c.Second), true; }},
    {"MedianFilter",
     [](TRoutineCall& c) { return MedianFilter(*c.Image, c.Source, ArgI(c, 0), ArgB(c, 1), ArgB(c, 2)); }},
    {"MergeFilter",
     [](TRoutineCall& c) {
         // The merge writes Image while reading its former pixels, so they are copied first. The
         // copy is made on each call, and Source is not looked at even when it is set.
         const std::unique_ptr<TAImage> before = c.Image->CreateLike(true, true);
         c.Image->MergeFilter(*before, *c.Second, ArgI(c, 0), ArgI(c, 1), ArgI(c, 2), ArgI(c, 3), ArgI(c, 4),
                              ArgD(c, 5), ArgD(c, 6), ArgD(c, 7), ArgD(c, 8), false);
         return true;
     }},
    {"MinImage", [](TRoutineCall& c) { return c.Image->MinImage(*c.Second), true; }},
    {"MixImage", [](TRoutineCall& c) { return c.Image->MixImage(*c.Second, ArgD(c, 0), ArgD(c, 1)), true; }},
    {"MultiplyImage", [](TRoutineCall& c) { return c.Image->MultiplyImage(*c.Second, 0, 0, 0), true; }},
    {"MultiscaleDenoiseFilter",
     [](TRoutineCall& c) {
         MultiscaleDenoiseFilter(*c.Image, c.Source, nullptr, ArgF(c, 0), ArgF(c, 1), ArgF(c, 2), ArgF(c, 3));
         return true;
     }},
    {"MultiscaleHighpassFilter",
     [](TRoutineCall& c) {
         MultiscaleHighpassFilter(*c.Image, c.Source, ArgD(c, 0), ArgD(c, 1), ArgD(c, 2), ArgD(c, 3));
         return true;
     }},
    {"MultiscaleLowpassFilter",
     [](TRoutineCall& c) {
         MultiscaleLowpassFilter(*c.Image, c.Source, nullptr, KernelPlane(), ArgI(c, 0), ArgI(c, 1),
                                 ArgI(c, 2), ArgI(c, 3));
         return true;
     }},
    {"NormalizeLike", [](TRoutineCall& c) { return NormalizeLike(*c.Image, *c.Second, ArgI(c, 0)), true; }},
    {"PolToRect", [](TRoutineCall& c) { return c.Image->PolToRect(*c.Source), true; }},
    {"RectToPol",
     [](TRoutineCall& c) { return c.Image->RectToPol(*c.Source, ArgD(c, 0), ArgD(c, 1)), true; }},
    {"RemoveCornerGradient", [](TRoutineCall& c) { return RemoveCornerGradient(*c.Image), true; }},
    {"RemoveGradientAdaptive",
     [](TRoutineCall& c) { return RemoveGradientAdaptive(*c.Image, c.Source, ArgD(c, 0), ArgB(c, 1)); }},
    {"RemoveGradientAuto", [](TRoutineCall& c) { return RemoveGradientAuto(*c.Image), true; }},
    {"RemoveStars",
     [](TRoutineCall& c) {
         // Needs Document for its star list, like "CompressStars"; the numbers are one real and
         // two flags.
         RemoveStars(*c.Image, c.Source, c.Document->Stars, ArgD(c, 0), ArgB(c, 1), ArgB(c, 2));
         return true;
     }},
    {"RemoveVignetting", [](TRoutineCall& c) { return RemoveVignetting(*c.Image), true; }},
    {"ResizeInto",
     [](TRoutineCall& c) {
         // Source is dereferenced, so it must be set; the result of the resize itself decides what
         // the caller gets.
         return c.Image->ResizeInto(*c.Source, ArgI(c, 0), ArgI(c, 1), ArgB(c, 2), ArgI(c, 3));
     }},
    {"RingMedianFilter", [](TRoutineCall& c) { return RingMedianFilter(*c.Image, c.Source, ArgI(c, 0)); }},
    {"RotateAbout",
     [](TRoutineCall& c) {
         return c.Image->RotateAbout(c.Source, ArgD(c, 0), ArgD(c, 1), ArgD(c, 2), ArgB(c, 3)), true;
     }},
    {"RotateAboutCenter",
     [](TRoutineCall& c) { return c.Image->RotateAboutCenter(c.Source, ArgD(c, 0), true), true; }},
    {"SaturateFilterAdaptive",
     [](TRoutineCall& c) {
         std::unique_ptr<TAImage> held;
         SaturateFilterAdaptive(*c.Image, SourceOrCopy(c, held), ArgF(c, 0), ArgF(c, 1), ArgF(c, 2));
         return true;
     }},
    {"ScaleTrFunc", [](TRoutineCall& c) { return ScaleTrFunc(*c.Image, ArgD(c, 0)), true; }},
    {"ScaleTrFuncMasked",
     [](TRoutineCall& c) {
         // Holds the unstretched pixels when the call brings no Source; "ScaleTrFunc" works on
         // Image alone and needs none.
         std::unique_ptr<TAImage> held;
         ScaleTrFuncMasked(*c.Image, SourceOrCopy(c, held), ArgD(c, 0));
         return true;
     }},
    {"SetFromAssignment", [](TRoutineCall& c) { return c.Image->Header.SetFromAssignment(c.Text), true; }},
    {"SetLevels",
     [](TRoutineCall& c) { return c.Image->SetLevels(ArgF(c, 0), ArgF(c, 1), ArgI(c, 2)), true; }},
    {"SetLevelsByPercentile",
     [](TRoutineCall& c) {
         return c.Image->SetLevelsByPercentile(ArgD(c, 0), ArgD(c, 1), ArgI(c, 2), ArgI(c, 3)), true;
     }},
    {"ShiftInto",
     [](TRoutineCall& c) {
         // Takes the same four numbers as "ShiftSelf" but is given Source as well, while the other
         // shifts Image within itself.
         return c.Image->ShiftInto(c.Source, ArgD(c, 0), ArgD(c, 1), ArgB(c, 2), ArgB(c, 3)), true;
     }},
    {"ShiftSelf",
     [](TRoutineCall& c) {
         return ShiftSelf(*c.Image, ArgD(c, 0), ArgD(c, 1), ArgB(c, 2), ArgB(c, 3)), true;
     }},
    {"SobelFilter",
     [](TRoutineCall& c) {
         return SobelFilter(*c.Image, nullptr, c.Source, ArgI(c, 0) == 1, ArgD(c, 1)), true;
     }},
    {"SubtractImage", [](TRoutineCall& c) { return c.Image->SubtractImage(*c.Second), true; }},
    {"SwapRowPairs", [](TRoutineCall& c) { return c.Image->SwapRowPairs(), true; }},
    {"UnsharpMaskFilter",
     [](TRoutineCall& c) {
         return UnsharpMaskFilter(*c.Image, c.Source, ArgD(c, 0), ArgD(c, 1), ArgD(c, 2)), true;
     }},
    {"WhiteBalance",
     [](TRoutineCall& c) {
         // Built afresh for the call from positions 2 to 4 (scales) and 5 to 7 (biases). Positions
         // 0 and 1 are integers that go to the routine directly.
         TWhiteBalance wb;
         wb.SetScales(ArgF(c, 2), ArgF(c, 3), ArgF(c, 4));
         wb.SetBiases(ArgF(c, 5), ArgF(c, 6), ArgF(c, 7));
         c.Image->WhiteBalance(c.Source, ArgI(c, 0), ArgI(c, 1), wb);
         return true;
     }},
};

} // namespace

IFilterRoutines& FilterRoutines()
{
    // Lives until the program ends, so the returned reference stays valid. The installed pointer
    // is looked up anew each time, which lets a table be swapped between two calls.
    static TImageRoutines own;
    IFilterRoutines* installed = InstalledRoutines();
    return installed != nullptr ? *installed : own;
}

void SetFilterRoutines(IFilterRoutines* routines)
{
    // Takes effect with the next FilterRoutines() call; a reference fetched earlier still leads to
    // the former table.
    InstalledRoutines() = routines;
}

bool TImageRoutines::Call(std::string_view name, TRoutineCall& call)
{
    const auto* end = std::end(kRoutineRows);
    // Finds the first row whose name is not less than the wanted one, which is not necessarily a
    // match: "Blur" lands on "ChrominanceMedianFilter".
    const auto* row = std::lower_bound(std::begin(kRoutineRows), end, name,
                                       [](const TRoutineRow& r, std::string_view n) { return r.Name < n; });
    // The end test must come first, since a name behind the last row, such as "Zoom", yields the
    // end pointer, which must not be read. The comparison then rejects near hits, so a misspelt
    // name raises instead of running its neighbour.
    if (row == end || row->Name != name) throw EOrvetica("Unknown image routine: " + std::string(name));
    return row->Run(call);
}

std::vector<std::string_view> TImageRoutines::Names()
{
    // The views point to string literals of the table and so remain valid after the vector is
    // gone.
    std::vector<std::string_view> names;
    for (const TRoutineRow& row : kRoutineRows)
        names.push_back(row.Name);
    return names;
}

} // namespace ov
