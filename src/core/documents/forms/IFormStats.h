#pragma once

#include "documents/forms/IToolWindow.h"
#include "vcl/WindowFamily.h"

#include <cstdint>

namespace ov {

// The statistics window as the document reaches it.
class IFormStats : public IToolWindow
{
public:
    virtual void SetDocument(TAstroDocument* document) = 0;
    // Recomputes the figures of Document. Tracking (a change while the
    // image or a selection is being edited) acts only in a real-time window
    // showing that document; DX, DY offset the region being dragged.
    virtual void UpdateAt(TAstroDocument* document, bool tracking, int32_t dx, int32_t dy) = 0;
};

// The open statistics windows, and whether any statistics window was ever
// switched to real time in this run (tracked updates are skipped before).
struct TStatisticsWindows : vcl::TWindowFamily<IFormStats>
{
    bool RealTimeSeen = false;
};

inline TStatisticsWindows& StatisticsWindows()
{
    static TStatisticsWindows windows;
    return windows;
}

} // namespace ov
