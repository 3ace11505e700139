/*
 * Keeps a half-size demosaic of a frame and its bitmap in step with the settings. SizeFor must
 * come before Update, which runs the chain into the image at the size it has and then renders;
 * StepDisplay only shifts the levels and renders again. Reset shrinks the image and frees the
 * repaired frame.
 */
#include "imaging/DemosaicPreview.h"

#include "base/Colors.h"
#include "base/image/TBWImage.h"
#include "imaging/DemosaicSettings.h"

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kClosedPreviewSide = 16;

} // namespace

TDemosaicPreview::TDemosaicPreview(TDemosaicSettings& settings) : settings_(settings)
{
    Reset();
}

// Defined here because the header only declares TBWImage, which scratch_ must be able to delete.
TDemosaicPreview::~TDemosaicPreview() = default;

void TDemosaicPreview::Reset()
{
    Image.Resize(kClosedPreviewSide, kClosedPreviewSide, true);
    Image.Fill(0.0f);
    Bitmap.SetSize(kClosedPreviewSide, kClosedPreviewSide);
    scratch_.reset();
}

void TDemosaicPreview::SizeFor(const TBWImage& frame)
{
    Image.Resize(frame.Width / 2, frame.Height / 2, true);
}

void TDemosaicPreview::Update(const TBWImage* frame, bool resetStretch)
{
    if (frame == nullptr) return;
    const TBWImage* source = frame;
    if (settings_.HotPreview()) {
        if (!scratch_) scratch_ = std::make_unique<TBWImage>();
        if (settings_.RepairHotPixels(*scratch_, *frame)) source = scratch_.get();
    }
    settings_.RunAll(Image, *source, resetStretch, true, nullptr);
    Render();
    ++Refreshes;
}

void TDemosaicPreview::StepDisplay(int32_t brightness, int32_t contrast)
{
    // The totals are kept for the next stretch, while the image moves by the increment alone:
    // stored 2 and a step of 1 give 3, and the levels shift by 1.
    settings_.BrightnessSteps += brightness;
    settings_.ContrastSteps += contrast;
    Image.StepBrightnessContrast(brightness, contrast);
    Render();
}

void TDemosaicPreview::Render()
{
    if (Bitmap.Width() != Image.Width() || Bitmap.Height() != Image.Height())
        Bitmap.SetSize(Image.Width(), Image.Height());
    Image.DrawBitmap32(Bitmap);
}

void TDemosaicPreview::Paint(vcl::TColor color)
{
    // Bitmap pixels hold blue in their lowest byte.
    const uint32_t pixel = SwapRB(vcl::SysColor(color));
    for (int32_t y = 0; y < Bitmap.Height(); ++y) {
        uint32_t* row = Bitmap.Pixels32FromBottom(y);
        std::fill(row, row + Bitmap.Width(), pixel);
    }
}

} // namespace ov
