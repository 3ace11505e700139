#pragma once

#include "vcl/TBitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;
class TViewport;

// The large preview of the image browser: a private document that no window
// shows, the surfaces it is rendered into (the whole image and, for grey
// images, a half-size copy for zoomed-out views), and the display steps of
// the mouse wheel that every file loaded later takes over. The window's
// viewport (a TViewport) is passed in where the zoom matters.
//
//   preview.Create();
//   if (preview.Load(path, viewport) == TBrowserPreview::plLoaded) ShowHeader(preview.HeaderLines);
//   paint: preview.UseHalf(viewport) ? half : full, halftone when zoomed out
class TBrowserPreview
{
public:
    // A larger image is replaced by the placeholder when the browser closes.
    static constexpr int64_t kReleasePixels = 50000000;
    // The half surface is shown at this zoom percent and below.
    static constexpr double kHalfPercent = 40.0;

    enum TLoadResult : uint8_t
    {
        plSame,   // the file is shown already
        plEmpty,  // no file (a beep)
        plFailed, // it could not be opened: the placeholder
        plLoaded
    };

    std::unique_ptr<TAstroDocument> Document;
    // The file shown; empty for none.
    std::string Path;
    vcl::TBitmap Full;
    vcl::TBitmap Half;
    bool HalfValid = false;
    // The plain wheel notches since the browser was shown (-1 a forward one).
    int32_t WheelSteps = 0;
    // A new image of another size is fitted into the view.
    bool AutoFit = true;
    // The lines of the header list: the observation information, the format
    // and the minimum and maximum, then every card; empty after a failure.
    std::vector<std::string> HeaderLines;

    TBrowserPreview();
    ~TBrowserPreview();

    // The private document, when missing.
    void Create();
    // Loads Path into the document (see TLoadResult) and renders it.
    TLoadResult Load(const std::string& path, TViewport& view);
    // Renders the image with its annotations into Full and, for a grey image
    // larger than 3 x 3, Half; a new size goes to the viewport, fitted with
    // AutoFit, else at its zoom. True when the size changed.
    bool Render(TViewport& view);
    // The placeholder rule: an image of more than 1,000,000 or fewer than 400
    // pixels becomes 388 x 280 pixels of 0 shown between -20 and 255.
    void ResetImage();
    // At close: an image of kReleasePixels or more is forgotten (the
    // placeholder takes its place). True when it was.
    bool ReleaseLarge(TViewport& view);

    // Whether a paint shows Half (halftone) rather than Full.
    bool UseHalf(const TViewport& view) const;
    // Full is drawn with halftone while zoomed out.
    static bool Halftone(const TViewport& view);

    // One wheel notch over the preview: a zoom step when the wheel zooms for
    // these keys (WheelZooms), else one step of the display levels (-1
    // forward), moving the black level with Shift or the middle button,
    // finely with Ctrl unless the main window's wheel-zoom mode is on; an
    // unmodified notch also counts into WheelSteps. Renders again.
    void Wheel(bool forward, bool wheelZooms, bool shift, bool ctrl, bool middle, bool wheelZoomMode,
               TViewport& view);
    // The preview's keys (virtual-key codes): Page Up / Down as wheel
    // notches, arrows 2 pixels (never below offset 0), F fit (AutoFit on), R
    // or numpad 0 1:1 (AutoFit off), numpad * or Ctrl+F12 fit or 1:1, + and =
    // zoom in, - zoom out (fine steps with Shift, AutoFit off). True for a key
    // it took.
    bool Key(int32_t key, bool shift, bool ctrl, bool wheelZoomMode, TViewport& view);
};

} // namespace ov
