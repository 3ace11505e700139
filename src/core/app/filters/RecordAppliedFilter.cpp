/*
 * Settles the black level, the mask and the history of a document after a filter ran on it. The
 * first two come before the NoHistory exit, so they take effect even for a filter that records
 * nothing.
 */
#include "app/filters/RecordAppliedFilter.h"

#include "base/history/HistoryCodes.h"
#include "base/image/TAImage.h"
#include "dialogs/TIPFilter.h"
#include "documents/uAstroDoc.h"

namespace ov {

namespace {

constexpr int32_t kCodeFlipHorizontal = 31;
constexpr int32_t kCodeFlipVertical = 32;
constexpr int32_t kCodeRotateAroundPoint = 56;
constexpr int32_t kCodeFlip = 106;

bool MovesTheMask(const TIPFilter& filter)
{
    const int32_t code = filter.Code;
    return code == kCodeFlipHorizontal || code == kCodeFlipVertical || code == kCodeRotateAroundPoint ||
           (code == kCodeFlip && filter.Params[3] > 0.5);
}

} // namespace

void RecordAppliedFilter(const TIPFilter& filter, TAstroDocument& document)
{
    TAImage& image = *document.Image;
    if (FilterKindIsEdgeOperator(filter.Code) && !image.HasActiveMask()) image.SetBlackLevel(0.0f);
    if (MovesTheMask(filter)) image.Mask.MarkChanged();
    if (filter.NoHistory) return;
    // AddFilter may give no item; when it gives one, the filter's parameters and text are copied
    // into it.
    if (THistoryItem* item =
            document.History().AddFilter(static_cast<uint8_t>(filter.Code), image.HasActiveMask()))
        filter.ToHistoryItem(item);
}

} // namespace ov
