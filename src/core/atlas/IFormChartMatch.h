#pragma once

#include "documents/forms/IFormChart.h"

namespace ov {

namespace vcl {
class TBitmap;
}

// The star atlas window's star matching and picture, as the batch star
// saving and "Chart to image" reach them. The atlas window implements it
// beside IFormChart; FormChartMatch finds it on the atlas that exists.
class IFormChartMatch
{
public:
    virtual ~IFormChartMatch() = default;

    // Detects the active document's stars (in their dialog when AskSettings,
    // with the last settings otherwise) and matches them with the chart; on
    // a match the chart shows that document (GetDocument), otherwise "No
    // match" and no document, or the document it showed before when too few
    // stars were found.
    virtual void ButAutoClick(bool askSettings) = 0;
    // The document whose stars the chart shows; null when none.
    virtual TAstroDocument* GetDocument() const = 0;
    // The chart as last rendered (the atlas keeps it); null before any.
    virtual vcl::TBitmap* GetBitmap() = 0;
};

// The atlas window's matching, null without an atlas.
inline IFormChartMatch* FormChartMatch()
{
    return dynamic_cast<IFormChartMatch*>(FormChart());
}

} // namespace ov
