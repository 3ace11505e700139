#pragma once

#include "vcl/TRect.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TAImage;
class TAstroDocument;

namespace vcl {
class TBitmap;
}

// Samples of an image: its pixels, three times for colour.
int64_t PreviewSamples(int32_t width, int32_t height, bool colour);
// Fewer than 400 or more than 1,000,000 samples: the preview starts afresh
// with a blank image.
bool PreviewNeedsReset(int64_t samples);
// A preview this large is let go when the window closes.
inline constexpr int64_t kPreviewReleaseSamples = sizeof(void*) >= 8 ? 50'000'000 : 10'000'000;
bool PreviewNeedsRelease(int64_t samples);

// The lines the header list shows for a previewed image: "  " and the
// header's time, exposure and temperature text (when it has one), "  " and
// "width x height x BITPIX" with the minimum and maximum, then every card.
std::vector<std::string> PreviewHeaderLines(const TAImage& image);

// The preview of the preprocessing window without its widgets: the image,
// the last paths, the stretch step carried from one file to the next and
// the rules of loading, resetting, releasing and rendering.
class TPreprocPreview
{
public:
    explicit TPreprocPreview(bool autoZoom);
    ~TPreprocPreview();

    // What PreviewFile did.
    enum class TResult
    {
        // The same path again, or a separator.
        Unchanged,
        // Not in preview mode: only remembered.
        Remembered,
        // An empty path in preview mode.
        Beep,
        Loaded,
        Failed
    };

    // Opens a file into an image; the error text, empty on success.
    using TOpener = std::function<std::string(const std::string& fileName, TAImage& image)>;
    // The open document of a display name; null when none.
    using TDocumentFinder = std::function<TAstroDocument*(const std::string& displayName)>;

    std::string LastPath;
    std::string LastHeaderPath;
    // Wheel steps of the display stretch, kept for the next file.
    int32_t StretchStep = 0;
    bool AutoZoom = true;
    bool PreviewMode = false;
    // The header list's lines of the last previewed image.
    std::vector<std::string> HeaderLines;

    // The preview image, made (and reset) on first use; null before.
    TAImage* Image() const { return image_.get(); }
    TAImage& EnsureImage();
    // The size rule of PreviewNeedsReset: a blank 600 x 600 image with the
    // levels 0 to 3.
    void ResetImage();
    // A large image forgets the last path and is reset; true when it was.
    bool ReleaseLarge(int64_t limit = kPreviewReleaseSamples);

    // Previews Path (a file or an open-image entry "[ #n name ]"): see
    // TResult. On success the stretch step is applied, history cards are cut
    // to 76 characters and HeaderLines filled; on failure the image becomes
    // the blank one and HeaderLines empty.
    TResult PreviewFile(const std::string& path, const TOpener& open, const TDocumentFinder& find);

    // Draws the image into Surface through its levels, resizing it first
    // when the sizes differ; true when the size changed.
    bool Render(vcl::TBitmap& surface) const;

private:
    std::unique_ptr<TAImage> image_;
};

// The offset that centres the option pages' contents in the large window.
TPoint PreviewPageOffset(int32_t clientWidth, int32_t clientHeight, int32_t saveGroupWidth,
                         int32_t alignGroupHeight, int32_t saveGroupHeight, int32_t bottomBarHeight);

// The arrangement of the Files page's panels.
struct TPreprocLayoutInput
{
    bool Preview = false;
    // 0 normal, 1 "Dark frame", 2 stacked (LayoutModeNormal outside
    // preview, LayoutModePreview in it).
    int32_t Arrangement = 0;
    int32_t ThreeMode = 0;
    int32_t LayoutModeNormal = 0;
    // Where the browser lists stand (their widths are set here).
    TRect FolderList;
    TRect FileList;
    // The widths at creation.
    int32_t FolderWidth0 = 0;
    int32_t FileWidth0 = 0;
    int32_t ImagesWidth0 = 0;
    int32_t PanelWidth0 = 0;
    int32_t ImagesHeight = 0;
    int32_t FlatHeight = 0;
    // The markers' edges, and the page's height.
    int32_t Panel1Left = 0;
    int32_t Panel1Top = 0;
    int32_t Panel2Right = 0;
    int32_t PageTop = 0;
    int32_t PageHeight = 0;
};

struct TPreprocLayout
{
    int32_t FolderWidth = 0;
    int32_t FileWidth = 0;
    // Images, dark, flat, flat-dark and bias panels, by list kind.
    TRect Panels[5];
    bool BiasShown = false;
    TRect Header;
    bool HeaderShown = false;
    bool HeaderLabelShown = false;
};

TPreprocLayout PreprocLayout(const TPreprocLayoutInput& in);

// Which list panels (images, dark, flat, flat-dark, bias) show for Kind (0
// all, 1 dark, 2 flat, 3 flat-dark, 4 bias): the images panel always, the
// others for kind 0 (bias only outside preview with the bias box chosen and
// not the "Dark frame" arrangement), and the panel of the kind.
std::array<bool, 5> PanelsShownForMode(int32_t kind, bool preview, int32_t threeMode,
                                       int32_t layoutModeNormal);

} // namespace ov
