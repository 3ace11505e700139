/*
 * Holds one image for previewing a list entry, and computes where the list panels and the header
 * view go. PreviewFile remembers the path, fills the image from an open document or through the
 * opener, applies the stretch and rebuilds the header lines; Render then draws the image on a
 * bitmap. The image is made on first need, and ResetImage swaps it for a blank one when its sample
 * count is out of bounds. The layout functions keep no state and work from the numbers passed in.
 */
#include "preprocessing/PreprocPreview.h"

#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "ui/ListHelpers.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <cmath>

namespace ov {

namespace {

// Counts from 400 to 1,000,000 inclusive are kept. The blank image has 600 x 600 = 360,000
// samples, so it does not call for another reset.
constexpr int64_t kPreviewMinSamples = 400;
constexpr int64_t kPreviewMaxSamples = 1'000'000;
constexpr int32_t kBlankPreviewSide = 600;
constexpr float kBlankWhiteLevel = 3.0f;
constexpr int32_t kFailedPreviewSide = 16;
constexpr int32_t kListGap = 4;
constexpr int32_t kMarkerReach = 5;
constexpr int32_t kHeaderGap = 3;

int64_t SamplesOf(const TAImage& image)
{
    return PreviewSamples(image.Width(), image.Height(), image.IsColor());
}

} // namespace

int64_t PreviewSamples(int32_t width, int32_t height, bool colour)
{
    // The cast comes first so that the whole product is 64-bit: 50000 x 50000 in colour is 7.5
    // billion samples.
    return static_cast<int64_t>(width) * height * (colour ? 3 : 1);
}

bool PreviewNeedsReset(int64_t samples)
{
    return samples > kPreviewMaxSamples || samples < kPreviewMinSamples;
}

bool PreviewNeedsRelease(int64_t samples)
{
    return samples >= kPreviewReleaseSamples;
}

std::vector<std::string> PreviewHeaderLines(const TAImage& image)
{
    std::vector<std::string> lines;
    const std::string info = image.Header.InfoText();
    if (!info.empty()) lines.push_back("  " + info);
    lines.push_back(
        "  " +
        vcl::Format("%d x %d x %d", {image.Width(), image.Height(), image.Header.GetInteger("BITPIX")}) +
        "   " + image.MinMaxText());
    for (int32_t i = 0; i < image.Header.Count(); ++i)
        lines.push_back(image.Header[i]);
    return lines;
}

TPreprocPreview::TPreprocPreview(bool autoZoom) : AutoZoom(autoZoom) {}

TPreprocPreview::~TPreprocPreview() = default;

TAImage& TPreprocPreview::EnsureImage()
{
    if (!image_) {
        // The pointer must be set before ResetImage, which calls EnsureImage in turn; otherwise
        // the two would call each other without end.
        image_ = std::make_unique<TAImage>();
        ResetImage();
    }
    return *image_;
}

void TPreprocPreview::ResetImage()
{
    TAImage& image = EnsureImage();
    if (!PreviewNeedsReset(SamplesOf(image))) return;
    image.Resize(kBlankPreviewSide, kBlankPreviewSide, false);
    image.Fill(0.0f);
    image.UpdateMinMax();
    image.SetLevels(0.0f, kBlankWhiteLevel, image.CurveKind());
}

bool TPreprocPreview::ReleaseLarge(int64_t limit)
{
    if (!image_ || SamplesOf(*image_) < limit) return false;
    // Forgetting the path lets the same file be previewed again; otherwise PreviewFile would
    // answer Unchanged.
    LastPath.clear();
    ResetImage();
    return true;
}

TPreprocPreview::TResult TPreprocPreview::PreviewFile(const std::string& path, const TOpener& open,
                                                      const TDocumentFinder& find)
{
    if (path == LastPath || IsListSeparator(path)) return TResult::Unchanged;
    // Stored before the outcome is known, so a file that failed is answered with Unchanged when it
    // is chosen again at once.
    LastPath = path;
    if (!PreviewMode) return TResult::Remembered;
    if (path.empty()) return TResult::Beep;
    TAImage& image = EnsureImage();
    image.Header.Clear();
    bool loaded = false;
    if (IsDocumentEntry(path)) {
        TAstroDocument* document = find ? find(DocumentEntryText(path)) : nullptr;
        if (document != nullptr && document->Image) {
            // The preview gets its own copy, so the stretch and the header trimming below do not
            // act on the open document.
            document->Image->CopyTo(image);
            loaded = true;
        }
    } else {
        loaded = open(path, image).empty();
    }
    if (!loaded) {
        // 16 x 16 is 256 samples, fewer than 400, so ResetImage is sure to replace whatever a
        // failed load left with the blank image.
        image.Resize(kFailedPreviewSide, kFailedPreviewSide, false);
        ResetImage();
        HeaderLines.clear();
        return TResult::Failed;
    }
    if (StretchStep != 0) image.StepLevels(StretchStep, false, false);
    image.Header.TrimHistoryItemCards();
    HeaderLines = PreviewHeaderLines(image);
    return TResult::Loaded;
}

bool TPreprocPreview::Render(vcl::TBitmap& surface) const
{
    if (!image_) return false;
    const bool resized = surface.Width() != image_->Width() || surface.Height() != image_->Height();
    if (resized) surface.SetSize(image_->Width(), image_->Height());
    image_->DrawBitmap32(surface);
    return resized;
}

TPoint PreviewPageOffset(int32_t clientWidth, int32_t clientHeight, int32_t saveGroupWidth,
                         int32_t alignGroupHeight, int32_t saveGroupHeight, int32_t bottomBarHeight)
{
    // Half of the room left over centres the groups: widths of 1000 and 690 leave 300, so the
    // offset is 150. A client area that is too small can give a negative offset.
    return {(clientWidth - saveGroupWidth - 10) / 2,
            (clientHeight - alignGroupHeight - 2 * saveGroupHeight - bottomBarHeight - 45) / 2};
}

TPreprocLayout PreprocLayout(const TPreprocLayoutInput& in)
{
    TPreprocLayout out;
    enum TAfter
    {
        kAfterFolder,
        kAfterFile,
        kAfterPanel
    };
    const int32_t reach = in.Preview ? in.Panel1Left + kMarkerReach : in.Panel2Right + kMarkerReach;
    TRect folder = in.FolderList;
    TRect file = in.FileList;
    // A panel right of another control: the browser lists keep a gap; no
    // width reaches to the marker.
    const auto place = [&](const TRect& after, TAfter kind, int32_t width, int32_t height) {
        // The neighbour's rectangle must be final before the call, since the left edge, and after
        // a panel also the top, is read from it.
        TRect r;
        r.Left = after.Right + (kind == kAfterPanel ? 0 : kListGap);
        r.Top = kind == kAfterFolder ? in.PageTop : kind == kAfterFile ? in.Panel1Top : after.Top;
        r.Right = width >= 0 ? r.Left + width : reach;
        r.Bottom = r.Top + height;
        return r;
    };
    TRect& images = out.Panels[0];
    TRect& dark = out.Panels[1];
    TRect& flat = out.Panels[2];
    TRect& fdark = out.Panels[3];
    TRect& bias = out.Panels[4];
    switch (in.Arrangement) {
    case 1: {
        // The k moves width from the wide column to the narrow one and cancels out in their sum.
        // With ImagesWidth0 300 and PanelWidth0 120, no preview gives 275 and 145, together 420;
        // with preview the factor 0.79 gives 209 and 122.
        const int32_t k = in.Preview ? 35 : 25;
        const double f = in.Preview ? 0.79 : 1.0;
        out.FolderWidth = out.FileWidth = in.Preview ? in.FolderWidth0 : in.FileWidth0;
        folder.Right = folder.Left + out.FolderWidth;
        file.Right = file.Left + out.FileWidth;
        const int32_t wide = RoundClamped((in.ImagesWidth0 - k) * f);
        const int32_t narrow = RoundClamped((k + in.PanelWidth0) * f);
        flat = place(folder, kAfterFolder, wide, in.FlatHeight);
        images = place(file, kAfterFile, wide, in.ImagesHeight);
        fdark = place(flat, kAfterPanel, narrow, in.FlatHeight);
        dark = place(images, kAfterPanel, narrow, in.ImagesHeight);
        bias = place(images, kAfterPanel, narrow, in.ImagesHeight);
        out.BiasShown = false;
        break;
    }
    case 2:
        out.FolderWidth = out.FileWidth = in.FileWidth0;
        folder.Right = folder.Left + out.FolderWidth;
        file.Right = file.Left + out.FileWidth;
        // These four share one rectangle; PanelsShownForMode with a kind from 1 to 4 picks a
        // single one of them.
        dark = flat = fdark = bias = place(folder, kAfterFolder, -1, in.FlatHeight);
        images = place(file, kAfterFile, -1, in.ImagesHeight);
        out.BiasShown = true;
        break;
    default:
        out.FolderWidth = in.FolderWidth0;
        out.FileWidth = in.FileWidth0;
        folder.Right = folder.Left + out.FolderWidth;
        file.Right = file.Left + out.FileWidth;
        dark = place(folder, kAfterFolder, in.PanelWidth0, in.FlatHeight);
        flat = place(dark, kAfterPanel, in.PanelWidth0, in.FlatHeight);
        fdark = place(flat, kAfterPanel, in.PanelWidth0, in.FlatHeight);
        images = place(file, kAfterFile, in.ImagesWidth0, in.ImagesHeight);
        bias = place(images, kAfterPanel, in.PanelWidth0, in.ImagesHeight);
        out.BiasShown = in.ThreeMode == 0 && !in.Preview;
        break;
    }
    const int32_t pageBottom = in.PageTop + in.PageHeight;
    if (in.Preview) {
        out.Header.Left = images.Left + 2;
        out.Header.Top = images.Bottom + kHeaderGap;
        out.Header.Right = in.Panel1Left;
        // This reads Header.Top, which has to be set first. With the page bottom at 700 and Top at
        // 500 the height is 200, over 100, so Bottom becomes 698.
        out.Header.Bottom = pageBottom - (pageBottom - out.Header.Top > 100 ? 2 : 1);
        out.HeaderShown = true;
        out.HeaderLabelShown = false;
    } else {
        out.Header = {in.Panel1Left + 6, images.Top, in.Panel2Right, images.Bottom};
        out.HeaderShown = in.LayoutModeNormal == 0 && in.ThreeMode == 1;
        out.HeaderLabelShown = out.HeaderShown;
        // Widened only after bias was placed from the images' old right edge, so bias does not
        // move with it.
        if (in.ThreeMode == 2 && in.LayoutModeNormal == 0) images.Right = in.Panel2Right + 3;
    }
    return out;
}

std::array<bool, 5> PanelsShownForMode(int32_t kind, bool preview, int32_t threeMode,
                                       int32_t layoutModeNormal)
{
    std::array<bool, 5> shown{true, kind == 0, kind == 0, kind == 0, false};
    shown[4] = kind == 0 && !preview && threeMode == 0 && layoutModeNormal != 1;
    // The range check guards the index; a kind outside 0 to 4 leaves only the images panel.
    if (kind >= 1 && kind <= 4) shown[static_cast<size_t>(kind)] = true;
    return shown;
}

} // namespace ov
