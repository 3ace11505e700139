// The atlas window's automatic identification of an image's stars, as its
// button and the main window's commands start it.

#include "atlas/fChart.h"

#include "documents/DocumentResolution.h"
#include "vcl/KeyState.h"

namespace ov {

void TFormChart::ButAutoClick(bool askSettings)
{
    // Ctrl allows any pixel aspect.
    Engine.AutoIdentify(ActiveDocument(), askSettings, vcl::CtrlPressed());
}

TAstroDocument* TFormChart::GetDocument() const
{
    return Engine.GetDocument();
}

vcl::TBitmap* TFormChart::GetBitmap()
{
    return Engine.GetBitmap();
}

} // namespace ov
