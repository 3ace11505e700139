// The helpers TFuncParams offers the image functions.
#include "script/TFuncParams.h"

#include "app/filters/RecordAppliedFilter.h"
#include "base/history/HistoryCodes.h"
#include "base/image/TAImage.h"
#include "dialogs/TIPFilter.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "script/ImageScriptSupport.h"
#include "vcl/EOrvetica.h"

#include <array>
#include <cmath>

namespace ov {

// Gives script functions their target image and carries out the three kinds of change they share:
// a pixel operation, a filter and an operation with a second image. Each change takes the active
// document, alters its pixels, leaves an entry in the history and ends in FinishScriptImageChange.
// RequireImage calls Fail and returns null when nothing is open, so callers test the pointer and
// leave. CurrentImage keeps the pointer in Document until a function that moves the selection
// clears it.
TAstroDocument* TFuncParams::RequireImage()
{
    TAstroDocument* document = ActiveDocument();
    if (document == nullptr) Fail("No images found");
    return document;
}

TAstroDocument* TFuncParams::CurrentImage()
{
    if (Document == nullptr) Document = RequireImage();
    return Document;
}

void TFuncParams::ImageOperation2(int32_t code)
{
    if (ArgCount > 2) return;
    TAstroDocument* document = RequireImage();
    if (document == nullptr) return;
    double a = ArgCount > 0 ? Number(0) : 0.0;
    // A single argument serves as both operands: 5 gives a = 5 and b = 5, while no argument gives
    // 0 and 0.
    double b = ArgCount > 1 ? Number(1) : a;
    TAImage& image = *document->Image;
    ApplyPixelOperation(code, image, a, b);
    // Must stay after ApplyPixelOperation and before the array is filled, so that its effect on
    // the operands reaches the history but not the pixels.
    MarkUnusedOperands(code, a, b);
    const std::array<double, 2> values{a, b};
    image.History.AddFilterParams(static_cast<uint8_t>(code), image.HasActiveMask(), values, 1);
    FinishScriptImageChange(*document);
    Result->SetBoolean(true);
}

void TFuncParams::ImageFilterArgs(int32_t code)
{
    TAstroDocument* document = RequireImage();
    if (document == nullptr) return;
    TIPFilter filter(code);
    filter.Clear();
    for (int32_t i = 0; i < ArgCount; ++i)
        filter.SetParam(i + 1, Number(i));
    filter.Apply(*document, true);
    // Cancelled is tested again after each step, since either can set it; a stopped filter is not
    // recorded, yet FinishScriptImageChange still runs before the exception.
    if (!filter.Cancelled) filter.ApplyGeometry(*document);
    if (!filter.Cancelled) RecordAppliedFilter(filter, *document);
    FinishScriptImageChange(*document);
    if (filter.Cancelled) throw EOrvetica("Filter stopped");
    Result->SetBoolean(true);
}

void TFuncParams::DualImageOperation(int32_t code)
{
    if (!FilterKindIsImageOperation(code)) throw EOrvetica("Filter is not Dual");
    if (ArgCount != 1 || Signature != acString) return;
    TAstroDocument* document = RequireImage();
    if (document == nullptr) return;
    TAstroDocument& other = RequireDocumentByName(TextUtf8(0));
    other.SetOutsideValue();
    ApplyDualOperation(*document->Image, *other.Image, code);
    document->Image->History.AddFilterText(static_cast<uint8_t>(code), false, other.GetFileName());
    FinishScriptImageChange(*document);
    Result->SetBoolean(true);
}

void TFuncParams::ImageStatisticValue(int32_t index)
{
    TAstroDocument* document = RequireImage();
    if (document == nullptr) return;
    TBWImage& plane = *document->Image->Main;
    // Each statistic is a whole pass over the image: only the one asked for.
    switch (index) {
    case 0:
        Result->SetNumber(plane.GetMinMax(false).Max);
        break;
    case 1:
        Result->SetNumber(plane.GetMinMax(false).Min);
        break;
    case 2: {
        // The cast comes first so the product is formed in double and cannot overflow an integer;
        // an empty plane averages 0.
        const double count = static_cast<double>(plane.Width) * plane.Height;
        Result->SetNumber(count > 0 ? plane.SumAndStdDev().Sum / count : 0.0);
        break;
    }
    case 3:
        Result->SetNumber(plane.SumAndStdDev().StdDev);
        break;
    default:
        Result->SetNumber(plane.EstimateBackground());
        break;
    }
}

} // namespace ov
