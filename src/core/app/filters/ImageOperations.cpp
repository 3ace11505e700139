/*
 * Carries out pixel operations chosen by a numeric code, either on one image with up to two
 * operands or on a pair of images. ApplyPixelOperation picks the masked or the unmasked switch;
 * ApplyDualOperation translates its code into a routine name and goes through FilterRoutines().
 * Images are changed in place, and a code that a switch or table does not hold leaves them
 * untouched. MarkUnusedOperands tells which operands a code really uses and must agree with the
 * switches.
 */
#include "dialogs/TIPFilter.h"

#include "app/filters/FilterRoutines.h"
#include "base/NumericHelpers.h"
#include "base/Sentinels.h"
#include "base/image/TAImage.h"
#include "imaging/Deblooming.h"
#include "imaging/Destripe.h"
#include "imaging/HotPixelFilter.h"
#include "imaging/MedianAdaptiveFilter.h"
#include "imaging/MirrorGhostFilter.h"
#include "imaging/RowBalance.h"
#include "vcl/Rounding.h"

#include <initializer_list>
#include <string_view>

namespace ov {

namespace {

constexpr int32_t kOpAdd = 0;
constexpr int32_t kOpMultiply = 2;
constexpr int32_t kOpDivide = 3;
constexpr int32_t kOpClampMinimum = 49;
constexpr int32_t kOpClampMaximum = 50;
constexpr int32_t kOpDestripeX = 90;
constexpr int32_t kOpDestripeY = 91;
// Up to here a value is a real row, column or addend; above it, it selects another correction.
constexpr int32_t kLargestRowOrColumn = 65535;
// A row or column of 90000 stands for the stripe correction of the image.
constexpr int32_t kDestripeWhole = 90000;
// Upper limit before rounding to an integer, well above kDestripeWhole so that this value survives
// the clamping.
constexpr double kLargestIndexValue = 1000000.0;

// Must list the same codes as the switch in ApplyPixelOperationMasked: one listed only here would
// do nothing on an image with an active mask.
bool HasMaskedForm(int32_t code)
{
    return code == kOpAdd || code == kOpMultiply || code == kOpDivide || code == kOpClampMinimum ||
           code == kOpClampMaximum;
}

bool TakesNoValue(int32_t code)
{
    return (code >= 15 && code <= 17) || (code >= 82 && code <= 85);
}

// Pixel x a / (M - m) - m a / (M - m): the range m..M onto 0..a.
void LinearScaling(TAImage& image, double a)
{
    // The scaling depends on both extremes, so they are brought up to date first.
    image.UpdateMinMax();
    const double range = static_cast<double>(image.Maximum) - image.Minimum;
    // With pixels from 100 to 300 and a = 1000 the factor is 5, so 100 becomes 0 and 300 becomes
    // 1000. A flat image would divide by zero and is left alone, as it is for a not above 0.
    if (range > 0.0 && a > 0.0) image.ScaleOffset(image.Minimum, a / range, 0.0);
}

// A row (column) of the image, the stripe correction, or above 65535 the
// mirror-ghost correction these values stand for.
void RepairLine(TAImage& image, double a, bool row)
{
    const int32_t e = ClampRound(a, 0, kLargestIndexValue);
    if (e <= kLargestRowOrColumn) {
        if (row)
            image.InterpolateRow(e);
        else
            image.InterpolateColumn(e);
    } else if (e == kDestripeWhole) {
        if (row)
            DestripeXFilter(image, 0, 0);
        else
            DestripeYFilter(image, 0, 0);
    } else {
        // Uses a and not the clamped e, so the upper limit does not distort the parameter.
        MirrorGhostFilter(image, RoundClamped(a - kMirrorGhostBase));
    }
}

} // namespace

void ApplyPixelOperation(int32_t code, TAImage& image, double a, double b)
{
    // A mask matters here only for codes with a masked form; the others take the unmasked switch
    // even while one is active.
    if (HasMaskedForm(code) && image.HasActiveMask())
        ApplyPixelOperationMasked(code, image, a, b);
    else
        ApplyPixelOperationUnmasked(code, image, a, b);
}

void ApplyPixelOperationValue(int32_t code, TAImage& image, double value)
{
    // With equal operands the clamp codes really clamp: code 49 with 200 lifts pixels below 200 to
    // exactly 200.
    ApplyPixelOperation(code, image, value, value);
}

void ApplyPixelOperationUnmasked(int32_t code, TAImage& image, double a, double b)
{
    const auto s = static_cast<float>(a);
    switch (code) {
    case 0:
        image.AddConstant(a);
        break;
    case 1:
        // The same split as in RepairLine, without the special stripe value.
        if (a <= kLargestRowOrColumn)
            image.AddConstantWrap16(a);
        else
            MirrorGhostFilter(image, RoundClamped(a - kMirrorGhostBase));
        break;
    case 2:
        image.MultiplyConstant(a);
        break;
    case 3:
        // Dividing by 0 leaves the image as it is.
        if (a != 0.0) image.MultiplyConstant(1.0 / a);
        break;
    case 4:
        LinearScaling(image, a);
        break;
    case 5:
        image.LogScale(a);
        break;
    case 7:
        // Differs from code 11 in rounding first: 3.6 is passed as 4 here and as 3.6 there.
        MedianAdaptiveFilter(image, image, static_cast<float>(ClampRound(a, 0, kLargestIndexValue)));
        break;
    case 8:
        RepairLine(image, a, true);
        break;
    case 9:
        RepairLine(image, a, false);
        break;
    case 10:
        HotPixelPlainFilter(image, image, s);
        break;
    case 11:
        MedianAdaptiveFilter(image, image, s);
        break;
    case 12:
        HotPixelBayerFilter(image, image, s);
        break;
    case 13:
        BalanceOddRows(image);
        break;
    case 14:
        DebloomFilter(image, nullptr, a, false);
        break;
    case 15:
        // The channel numbers do not follow the codes: 15, 16 and 17 keep channels 2, 1 and 3.
        image.KeepChannel(2);
        break;
    case 16:
        image.KeepChannel(1);
        break;
    case 17:
        image.KeepChannel(3);
        break;
    case kOpClampMinimum:
        // The first operand is the limit, the second the replacement, so the two may differ.
        image.ReplaceBelow(s, static_cast<float>(b));
        break;
    case kOpClampMaximum:
        image.ReplaceAbove(s, static_cast<float>(b));
        break;
    case 82:
        image.FloatData = true;
        break;
    case 83:
        image.FloatData = false;
        break;
    case 84:
        image.SetColor(true);
        break;
    case 85:
        image.SetColor(false);
        break;
    case kOpDestripeX:
        DestripeXFilter(image, ClampRound(a, 0, kLargestIndexValue), ClampRound(b, 0, kLargestIndexValue));
        break;
    case kOpDestripeY:
        DestripeYFilter(image, ClampRound(a, 0, kLargestIndexValue), ClampRound(b, 0, kLargestIndexValue));
        break;
    default:
        break;
    }
}

void ApplyPixelOperationMasked(int32_t code, TAImage& image, double a, double b)
{
    switch (code) {
    case kOpAdd:
        // The offset comes first, then the factor: adding is offset a with factor 1, multiplying
        // offset 0 with factor a.
        image.ScaleOffsetInMask(a, 1.0);
        break;
    case kOpMultiply:
        image.ScaleOffsetInMask(0.0, a);
        break;
    case kOpDivide:
        if (a != 0.0) image.ScaleOffsetInMask(0.0, 1.0 / a);
        break;
    case kOpClampMinimum:
        // The last argument picks the side: true replaces below the limit, false above it.
        image.ReplaceInMask(static_cast<float>(a), static_cast<float>(b), true);
        break;
    case kOpClampMaximum:
        image.ReplaceInMask(static_cast<float>(a), static_cast<float>(b), false);
        break;
    default:
        break;
    }
}

void MarkUnusedOperands(int32_t code, double& a, double& b)
{
    // Four codes read b. For code 2, a stays and b is marked unset; for code 84 both are.
    if (code != kOpClampMinimum && code != kOpClampMaximum && code != kOpDestripeX && code != kOpDestripeY)
        b = kUnsetParam;
    if (TakesNoValue(code)) a = kUnsetParam;
}

void ApplyDualOperation(TAImage& image, TAImage& second, int32_t code)
{
    struct TDualRow
    {
        int32_t Code;
        std::string_view Routine;
        std::initializer_list<double> Args;
    };
    // Searched from the top, so the order is free. Codes 70, 87 and 88 share a routine and differ
    // in its number.
    static const TDualRow kRows[] = {
        {61, "AddImage", {}},          {62, "SubtractImage", {}},    {63, "MultiplyImage", {}},
        {64, "DivideImage", {}},       {65, "MinImage", {}},         {66, "MaxImage", {}},
        {67, "AbsDifference", {}},     {68, "MixImage", {0.5, 0.5}}, {70, "NormalizeLike", {1}},
        {87, "NormalizeLike", {2}},    {88, "NormalizeLike", {3}},   {71, "ApplyDefectMap", {}},
        {72, "AutoDarkSubtract", {1}},
    };
    for (const TDualRow& row : kRows)
        if (row.Code == code) {
            TRoutineCall call;
            call.Image = &image;
            call.Second = &second;
            // Copied into the call, so the scale that "AutoDarkSubtract" appends does not alter
            // the table.
            call.Args = row.Args;
            // The result and any appended number are dropped.
            FilterRoutines().Call(row.Routine, call);
            return;
        }
}

} // namespace ov
