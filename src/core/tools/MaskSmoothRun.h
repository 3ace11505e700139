#pragma once

#include <cstdint>

namespace ov {

class TAMask;
class TAstroDocument;
namespace vcl {
class TBitmap;
}

// Every pixel of a 32-bit display bitmap becomes (R + 2G + B) * 2^22: the
// brightness in the top bits, where the mask's grey painting adds it to red.
void PrepareMaskPreviewBitmap(vcl::TBitmap& bitmap);

// One preview of the smoothing dialog: Mask becomes Saved smoothed by the
// sigma edit's blur, truncated at TruncationEdit, and is painted into Bitmap
// (prepared by PrepareMaskPreviewBitmap) when there is one.
void SmoothMaskPreview(const TAMask& saved, TAMask& mask, double sigmaEdit, double truncationEdit,
                       vcl::TBitmap* bitmap);

// The scales of the smoothing dialog: each track bar and its edit.
namespace masksmooth {
// Track 0..1000 to the sigma edit 0..100 (a quadratic scale, to 0.1).
double SigmaEditFromTrack(int32_t track);
int32_t SigmaTrackFromEdit(double edit);
// Track 0..5000 to the truncation 10^(t/1000 - 5) to 0.0001, 0 below 5e-5.
double TruncEditFromTrack(int32_t track);
int32_t TruncTrackFromEdit(double edit);
// The blur in pixels of a sigma edit: 100 is 60 px.
double SigmaPixels(double edit);
} // namespace masksmooth

// One run of the smoothing dialog on a document whose mask is active and was
// copied into the mask undo buffer: the mask hidden from the view meanwhile,
// each preview smoothing the buffer's copy afresh and painting it over the
// image's brightness, OK keeping it, Cancel restoring the mask exactly.
class TMaskSmoothRun
{
public:
    explicit TMaskSmoothRun(TAstroDocument& document);

    // The sigma and truncation of the last OK in this run of the program.
    static double& LastSigma();
    static double& LastTruncation();

    // Hides the mask layer (re-rendering when it was shown) and prepares the
    // display bitmap for the previews.
    void Begin();
    void Preview(double sigmaEdit, double truncationEdit);
    void Ok(double sigmaEdit, double truncationEdit);
    void Cancel();
    // Every way out: the mask marked changed, its display back, re-rendered.
    void Close();

private:
    TAstroDocument& document_;
    uint8_t savedDisplay_ = 0;
};

} // namespace ov
