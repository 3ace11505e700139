/*
 * Shows one image file at a time in a reused document and turns keys and wheel notches into zoom,
 * scrolling or level changes. Load opens the file into the document and Render draws it into Full
 * and, for grey images, Half; the viewport hears of it only when the size changed. AutoFit and
 * WheelSteps outlast the single file and shape how the next one appears. The methods that load,
 * reset or render create the document themselves when it is missing.
 */
#include "app/browser/BrowserPreview.h"

#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "documents/view/TViewport.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"
#include "ui/LibBitmap.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"

#include <algorithm>

namespace ov {

namespace {

// 388 x 280 is 108,640 pixels, within the limits of ResetImage, so a placeholder is not replaced
// again.
constexpr int32_t kPlaceholderWidth = 388;
constexpr int32_t kPlaceholderHeight = 280;
constexpr int32_t kArrowStep = 2;

} // namespace

// Constructor and destructor are defined here because the unique_ptr needs the complete
// TAstroDocument to delete it, and the header only declares that class.
TBrowserPreview::TBrowserPreview() = default;
TBrowserPreview::~TBrowserPreview() = default;

void TBrowserPreview::Create()
{
    if (Document == nullptr) Document = std::make_unique<TAstroDocument>();
}

TBrowserPreview::TLoadResult TBrowserPreview::Load(const std::string& path, TViewport& view)
{
    if (path == Path && !path.empty()) return plSame;
    if (path.empty()) {
        vcl::Beep();
        return plEmpty;
    }
    Create();
    TAImage& image = *Document->Image;
    image.Header.Clear();
    // Set before the file is opened, so a second call for a file that failed returns plSame
    // instead of trying again.
    Path = path;
    TLoadResult result = plLoaded;
    if (!OpenImageInto(path, image).empty()) {
        // 16 x 16 is 256 pixels, below the 400 that ResetImage accepts, which forces the
        // placeholder. Otherwise a mid-sized image left in the document would stay.
        image.SetSizeRaw(16, 16, false);
        ResetImage();
        HeaderLines.clear();
        result = plFailed;
    } else {
        if ((image.LoadStatus & kStatusHeaderFromFile) != 0) {
            // Annotations are read before the history cards are trimmed, while the header is still
            // as loaded.
            Document->LoadAnnotationsFromHeader();
            image.Header.TrimHistoryItemCards();
        }
        Document->FilePath = path;
        // Gives the new image the net level shift of the plain notches so far; equal steps forward
        // and back cancel out to 0.
        if (WheelSteps != 0) image.StepLevels(WheelSteps, false, false);
        HeaderLines.clear();
        if (const std::string info = image.Header.InfoText(); !info.empty())
            HeaderLines.push_back("  " + info);
        HeaderLines.push_back("  " + image.Header.FormatText() + "   " + image.MinMaxText());
        HeaderLines.insert(HeaderLines.end(), image.Header.Lines().begin(), image.Header.Lines().end());
    }
    // Also runs after a failure, so that the placeholder replaces the previous picture on the
    // surfaces.
    Render(view);
    return result;
}

bool TBrowserPreview::Render(TViewport& view)
{
    Create();
    const TAImage& image = *Document->Image;
    const int32_t w = image.Width(), h = image.Height();
    // Must be compared before rendering, because Full still has the previous image's size only
    // until then.
    const bool sizeChanged = Full.Width() != w || Full.Height() != h;
    Document->RenderToBitmap(Full);
    HalfValid = false;
    // More than 3 pixels a side leaves Half at least 2 x 2; an odd size rounds down, 4097 to 2048.
    // In the other case Half is emptied, so no old copy stays behind.
    if (!image.IsColor() && w > 3 && h > 3) {
        Half = vcl::TBitmap(w / 2, h / 2, vcl::TPixelFormat::pf32bit);
        HalveBitmap32(Half, Full);
        HalfValid = true;
    } else {
        Half = vcl::TBitmap();
    }
    // With an unchanged size the viewport is left alone, so zoom and position hold while stepping
    // through equally large images.
    if (sizeChanged) {
        if (AutoFit) {
            view.SetImageSize(w, h, view.ZoomIndex);
            view.ZoomToFit();
        } else {
            view.SetImageSizeAndZoom(w, h, view.ZoomIndex);
        }
    }
    return sizeChanged;
}

void TBrowserPreview::ResetImage()
{
    Create();
    TAImage& image = *Document->Image;
    const int32_t n = image.PixelCount();
    // Both limits are inclusive: images of exactly 400 or 1,000,000 pixels are kept.
    if (n <= 1000000 && n >= 400) return;
    image.SetSizeRaw(kPlaceholderWidth, kPlaceholderHeight, false);
    image.Fill(0);
    image.SetLevels(-20, 255, 0);
}

bool TBrowserPreview::ReleaseLarge(TViewport& view)
{
    if (Document == nullptr || Document->Image->PixelCount() < kReleasePixels) return false;
    // Without clearing Path, opening the same file later would return plSame and leave the
    // placeholder showing.
    Path.clear();
    HeaderLines.clear();
    ResetImage();
    Render(view);
    return true;
}

bool TBrowserPreview::UseHalf(const TViewport& view) const
{
    // A pixel of Half covers two image pixels a side, so at 40 percent Half is itself drawn at 80
    // percent.
    return HalfValid && view.ZoomPercent() <= kHalfPercent;
}

bool TBrowserPreview::Halftone(const TViewport& view)
{
    return view.ZoomIndex < 0;
}

void TBrowserPreview::Wheel(bool forward, bool wheelZooms, bool shift, bool ctrl, bool middle,
                            bool wheelZoomMode, TViewport& view)
{
    if (wheelZooms) {
        if (forward)
            view.ZoomIn(false);
        else
            view.ZoomOut(false);
        // Zooming changes only the view, so the surfaces need no new rendering.
        return;
    }
    if (Document == nullptr) return;
    const int32_t n = forward ? -1 : 1;
    Document->Image->StepLevels(n, shift || middle, ctrl && !wheelZoomMode);
    // Two plain notches forward and one back leave -1, which Load applies to the next file. Steps
    // with Shift, Ctrl or the middle button affect the current image only.
    if (!shift && !ctrl && !middle) WheelSteps += n;
    Render(view);
}

bool TBrowserPreview::Key(int32_t key, bool shift, bool ctrl, bool wheelZoomMode, TViewport& view)
{
    using namespace vcl;
    constexpr int32_t kF12 = VK_F1 + 11;
    auto scroll = [&view](int32_t dx, int32_t dy) {
        view.ScrollToImagePos(std::max(0, view.OffsetX + dx), std::max(0, view.OffsetY + dy), false, false);
    };
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
        // Passes false for wheelZooms, so the page keys step the levels even where the wheel would
        // zoom.
        Wheel(key == VK_PRIOR, false, shift, ctrl, false, wheelZoomMode, view);
        return true;
    case VK_LEFT:
        scroll(-kArrowStep, 0);
        return true;
    case VK_RIGHT:
        scroll(kArrowStep, 0);
        return true;
    case VK_UP:
        scroll(0, -kArrowStep);
        return true;
    case VK_DOWN:
        scroll(0, kArrowStep);
        return true;
    case 'F':
        view.ZoomToFit();
        AutoFit = true;
        return true;
    case 'R':
    case VK_NUMPAD0:
        view.SetZoom(0);
        // With AutoFit off, a later image of another size keeps the current zoom instead of being
        // fitted.
        AutoFit = false;
        return true;
    case VK_ADD:
    case VK_OEM_PLUS:
        view.ZoomIn(shift);
        AutoFit = false;
        return true;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        view.ZoomOut(shift);
        AutoFit = false;
        return true;
    default:
        break;
    }
    // Stands outside the switch because F12 counts only with Ctrl; alone it is reported as not
    // taken.
    if (key == VK_MULTIPLY || (key == kF12 && ctrl)) {
        AutoFit = view.ZoomFitOrActual();
        return true;
    }
    return false;
}

} // namespace ov
