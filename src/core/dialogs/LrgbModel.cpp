/*
 * Combines a luminance image with the colour of another document's display bitmap through
 * LumCombine. AutoAlign finds the alignment and ManualStep adjusts it; both write ColourMatrix,
 * which Compose hands on. ComposeDocuments fetches the images from the two weakly held documents,
 * so it checks on each call that they are still there.
 */
#include "dialogs/LrgbModel.h"

#include "base/image/TAImage.h"
#include "documents/drawing/TImg32.h"
#include "documents/uAstroDoc.h"
#include "imaging/LumCombine.h"
#include "vcl/Format.h"

#include <algorithm>

namespace ov {

void TLrgbModel::SetAlign(TChannelAlign align)
{
    Align = align;
    // Other modes keep the matrix, so manual steps go on from what the automatic alignment found.
    if (align == TChannelAlign::None) ColourMatrix.SetIdentity();
}

bool TLrgbModel::AutoAlign()
{
    // The mode is set even when a document is gone; the matrix then stays as it was.
    Align = TChannelAlign::Automatic;
    TAstroDocument* luminance = Luminance.Get();
    TAstroDocument* colour = Colour.Get();
    if (luminance == nullptr || colour == nullptr) return false;
    const bool found = colour->Image->FindAlignMatrix(*luminance->Image, 210, true, ColourMatrix);
    if (!found) ColourMatrix.SetIdentity();
    return found;
}

void TLrgbModel::ManualStep(TAlignStep step, int32_t tag, double factor)
{
    const TAstroDocument* luminance = Luminance.Get();
    const TAstroDocument* colour = Colour.Get();
    if (luminance == nullptr || colour == nullptr) return;
    double s = factor;
    // With factor 2, Rotate steps by -2 for tag 0 and by 2 for tag 1; Zoom steps by 2 for tag 0
    // and by -2 for tag 1.
    if (step == TAlignStep::Rotate && tag % 2 == 0) s = -factor;
    if (step == TAlignStep::Zoom && tag % 2 == 1) s = -factor;
    StepAlignMatrix(ColourMatrix, step, tag, s, std::max(luminance->Width(), luminance->Height()),
                    colour->Width(), colour->Height());
}

void TLrgbModel::Compose(TAImage& dest, const TAImage& luminance, const TImg32& picture)
{
    if (Align == TChannelAlign::None) ColourMatrix.SetIdentity();
    if (dest.Width() != luminance.Width() || dest.Height() != luminance.Height() || !dest.IsColor()) {
        // Read before Resize and set again after it, so LumCombine works between the levels dest
        // came with.
        const float black = dest.BlackLevel(), white = dest.WhiteLevel();
        dest.Resize(luminance.Width(), luminance.Height(), true);
        dest.SetBlackLevel(black);
        dest.SetWhiteLevel(white);
    }
    LumCombine(dest, luminance, picture, ColourMatrix, dest.BlackLevel(), dest.WhiteLevel(),
               std::clamp(Model, 0, 2), static_cast<float>(Denoise));
}

bool TLrgbModel::ComposeDocuments(TAImage& dest)
{
    TAstroDocument* luminance = Luminance.Get();
    TAstroDocument* colour = Colour.Get();
    if (luminance == nullptr || colour == nullptr) return false;
    vcl::TBitmap* bitmap = colour->DisplayBitmap();
    if (bitmap == nullptr) return false;
    TImg32 picture(false);
    picture.AttachBitmap(*bitmap);
    Compose(dest, *luminance->Image, picture);
    return true;
}

std::string TLrgbModel::GetSettingsText() const
{
    return std::string(kModelCaptions[static_cast<size_t>(std::clamp(Model, 0, 2))]) + " " +
           vcl::Format("%g", {Denoise});
}

TLrgbModel& LrgbModel()
{
    static TLrgbModel model;
    return model;
}

void ResetLrgbModel()
{
    // Assigned in place, so references handed out by LrgbModel stay valid.
    LrgbModel() = TLrgbModel{};
}

} // namespace ov
