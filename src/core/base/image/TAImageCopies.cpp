/*
 * Copies an image's pixels, history, display state and header data into another image, in parts or
 * as a whole. CopyTo joins the parts and is what CreateLike uses for a full copy. Plane copies
 * follow the colour state of both images, so the target must have its size and planes before
 * pixels arrive.
 */
#include "base/image/TAImage.h"

namespace ov {

void TAImage::CopyPixelsTo(TAImage& other) const
{
    Main->CopyDataTo(*other.Main);
    if (IsColor() && other.IsColor()) {
        Red->CopyDataTo(*other.Red);
        Blue->CopyDataTo(*other.Blue);
    }
}

void TAImage::CopyHistoryTo(TAImage& other) const
{
    if (&other == this) return;
    CopyHistory(History, other.History);
}

void TAImage::CopyInfoTo(TAImage& other, bool withHeader, bool withWcs, bool withPalette) const
{
    if (&other == this) return;
    other.FloatData = FloatData;
    other.Minimum = Minimum;
    other.Maximum = Maximum;
    other.Background = Background;
    other.SetOutOfRangeValue(OutOfRangeValue());
    other.SymmetricNoise = SymmetricNoise;
    Visu.AssignTo(other.Visu);
    if (withHeader) {
        other.Header = Header;
        // The header just assigned describes this image, so a target that fails the strict size
        // comparison gets its format set anew, after the assignment.
        if (!SameSize(other, true)) other.SetHeaderFormat32();
    }
    if (withWcs) {
        other.HasWcs = HasWcs;
        other.HasPhotometry = HasPhotometry;
        other.Wcs = Wcs;
        other.PPoly0 = PPoly0;
        other.PPoly1 = PPoly1;
    }
    if (withPalette) Visu.AssignPaletteTo(other.Visu);
}

void TAImage::CopyDisplayTo(TAImage& other) const
{
    if (&other == this) return;
    Visu.AssignTo(other.Visu);
    Visu.AssignPaletteTo(other.Visu);
}

void TAImage::CopyTo(TAImage& other) const
{
    if (&other == this) return;
    // Resizing comes first: CopyPixelsTo fills Red and Blue only if the target is already colour.
    other.Resize(Width(), Height(), IsColor());
    CopyInfoTo(other, true, true, true);
    CopyHistoryTo(other);
    other.Modified = Modified;
    CopyPixelsTo(other);
    if (HasActiveMask()) Mask.AssignTo(other.Mask);
}

std::unique_ptr<TAImage> TAImage::CreateLike(bool withPixels, bool fullCopy) const
{
    auto image = std::make_unique<TAImage>();
    image->IsTemporary = true;
    image->Resize(Width(), Height(), IsColor());
    // A full copy wins over withPixels; with neither flag the new image is only sized.
    if (fullCopy) {
        CopyTo(*image);
    } else if (withPixels) {
        CopyPixelsTo(*image);
        CopyInfoTo(*image, false, false, false);
    }
    return image;
}

void TAImage::CopyPixelTo(TAImage& other, int32_t x, int32_t y, int32_t ox, int32_t oy) const
{
    // Widened before multiplying: 50000 rows of 50000 pixels exceed 32 bits.
    const int64_t i = x + static_cast<int64_t>(y) * Width();
    const int64_t o = ox + static_cast<int64_t>(oy) * other.Width();
    if (i < 0 || i >= PixelCount() || o < 0 || o >= other.PixelCount()) return;
    if (other.IsColor()) {
        other.Main->Data[o] = Main->Data[i];
        other.Red->Data[o] = RedPlane().Data[i];
        other.Blue->Data[o] = BluePlane().Data[i];
    } else {
        other.Main->Data[o] = IsColor() ? GrayAt(i) : Main->Data[i];
    }
}

} // namespace ov
