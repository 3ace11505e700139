/*
 * Decides how docked tool windows resize, change document and scroll, and passes main-window moves
 * on to them. The decisions only return a result, which the caller has to apply and store; the
 * notification alone reaches the open windows, through the list of each window class.
 */
#include "tools/ToolWindowFrame.h"

#include "documents/forms/IForm3d.h"
#include "documents/forms/IFormHeader.h"
#include "documents/forms/IFormHistoChild.h"
#include "documents/forms/IFormHistory.h"
#include "documents/forms/IFormStars.h"
#include "documents/forms/IFormStats.h"
#include "documents/forms/IFormZoom.h"

#include <algorithm>

namespace ov {

TLargeSizeStep LargeSizeStep(bool large, int32_t width, int32_t height, int32_t w0, int32_t h0,
                             const TToolWindowSizes& sizes)
{
    // Growing never shrinks a side: with a large size of 500 x 400, a 600 x 300 window becomes 600
    // x 400.
    const bool nowLarge = !(large || (width >= w0 && height >= h0));
    if (nowLarge) return {true, std::max(width, w0), std::max(height, h0)};
    return {false, sizes.DesignWidth, sizes.DesignHeight};
}

bool ToolWindowTakesDocument(bool pinned, const TAstroDocument* shown, const TAstroDocument* document,
                             bool force)
{
    // Force does not override the pin, but a pinned window that shows nothing yet can take a
    // document.
    if (pinned && shown != nullptr && document != shown) return false;
    return document != shown || force;
}

TAstroDocument* DocumentAfterPinToggle(bool pinned, const TAstroDocument* shown, TAstroDocument* active)
{
    // The pin passed in is the state after the toggle.
    return !pinned && active != nullptr && active != shown ? active : nullptr;
}

int32_t ScrolledOffset(int32_t offset, int32_t step, int32_t count)
{
    // An empty list needs the inner max, or the upper bound would be -1, below the lower one.
    return std::clamp(offset + step, 0, std::max(count - 1, 0));
}

void NotifyToolWindowsMoved()
{
    auto follow = [](IToolWindow& w) { w.FollowMainForm(); };
    HistoryWindows().ForEach(follow);
    HeaderWindows().ForEach(follow);
    View3dWindows().ForEach(follow);
    ZoomWindows().ForEach(follow);
    HistogramWindows().ForEach(follow);
    StatisticsWindows().ForEach(follow);
    // The stars windows follow through a differently named method, so the shared lambda can't
    // serve them.
    StarsWindows().ForEach([](IFormStars& w) { w.FollowMainWindow(); });
}

} // namespace ov
