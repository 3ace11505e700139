/*
 * Resizes an image, exchanges its planes and converts it between mono and colour. Red and Blue are
 * held only for colour, and Main->Kind follows them: 1 with them, 0 without. The planes point to
 * one shared mask, which loses its selection on a resize or an exchange of planes. A failed
 * allocation sets OutOfMemory and leaves a mono image; Resize turns that flag into an exception.
 */
#include "base/image/TAImage.h"

#include "vcl/EOrvetica.h"

#include <algorithm>

namespace ov {

void TAImage::ResizeMask(int32_t w, int32_t h)
{
    // SetSize keeps the values when the size is unchanged, so they are freed first: the old
    // selection then goes in that case too.
    Mask.FreeData();
    Mask.SetSize(w, h);
}

std::unique_ptr<TBWImage> TAImage::NewColorPlane(uint8_t kind)
{
    auto plane = std::make_unique<TBWImage>();
    plane->Kind = kind;
    plane->Mask = &Mask;
    plane->SetSize(Main->Width, Main->Height);
    return plane;
}

// Main must have its final size before this call, because the new planes copy it. No pixel values
// are copied here; SetColor does that afterwards.
bool TAImage::AddColorPlanes()
{
    Red = NewColorPlane(2);
    Blue = NewColorPlane(3);
    Main->Kind = 1;
    // A main plane left without storage makes 1 x 1 colour planes: they do not
    // match it either.
    if (Red->IsAllocated() && Blue->IsAllocated() && Red->SameSize(*Main) && Blue->SameSize(*Main))
        return true;
    OutOfMemory = true;
    DropColorPlanes();
    return false;
}

void TAImage::FallBackToSmallMono()
{
    OutOfMemory = true;
    // Colour planes of the old size must not outlive a main plane of another.
    DropColorPlanes();
    Main->SetSize(kFallbackSide, kFallbackSide);
    ResizeMask(kFallbackSide, kFallbackSide);
}

void TAImage::SetSizeRaw(int32_t w, int32_t h, bool color)
{
    w = std::clamp(w, 1, kMaxSide);
    h = std::clamp(h, 1, kMaxSide);
    Main->SetSize(w, h);
    ResizeMask(w, h);
    if (!Main->IsAllocated()) {
        FallBackToSmallMono();
        return;
    }
    if (color && IsColor()) {
        Red->SetSize(w, h);
        Blue->SetSize(w, h);
        if (!Red->IsAllocated() || !Blue->IsAllocated()) FallBackToSmallMono();
        return;
    }
    if (color) {
        AddColorPlanes();
        return;
    }
    if (IsColor()) DropColorPlanes();
}

void TAImage::AdoptPlanes(std::unique_ptr<TBWImage> main, std::unique_ptr<TBWImage> red,
                          std::unique_ptr<TBWImage> blue)
{
    // A lone red or blue plane does not make a colour image and is discarded.
    const bool color = red != nullptr && blue != nullptr;
    for (TBWImage* plane : {main.get(), red.get(), blue.get()}) {
        if (plane == nullptr) continue;
        plane->Mask = &Mask;
        // Both settings come from the outgoing main plane, so this loop must run before Main is
        // replaced.
        plane->OutValue = Main->OutValue;
        plane->EdgeExtend = Main->EdgeExtend;
    }
    main->Kind = color ? 1 : 0;
    if (color) {
        red->Kind = 2;
        blue->Kind = 3;
    }
    Main = std::move(main);
    Red = color ? std::move(red) : nullptr;
    Blue = color ? std::move(blue) : nullptr;
    ResizeMask(Main->Width, Main->Height);
}

void TAImage::Resize(int32_t w, int32_t h, bool color)
{
    SetSizeRaw(w, h, color);
    if (OutOfMemory) throw EOrvetica("Out of memory");
}

bool TAImage::SetColor(bool color)
{
    // False also comes back when the colour planes cannot be allocated; OutOfMemory is set in that
    // case.
    if (color == IsColor()) return false;
    if (color) {
        if (!AddColorPlanes()) return false;
        Main->CopyDataTo(*Red);
        Main->CopyDataTo(*Blue);
        return true;
    }
    // The grey values replace Main in place, so the colour planes are dropped only after the last
    // GrayAt call.
    float* main = Main->Data;
    const int64_t count = PixelCount();
    for (int64_t i = 0; i < count; ++i)
        main[i] = GrayAt(i);
    DropColorPlanes();
    return true;
}

bool TAImage::KeepChannel(int32_t channel)
{
    if (!IsColor()) return false;
    // Channel 2 is Red and 3 is Blue, as in Kind; any other number keeps Main.
    if (channel == 2)
        Red->CopyDataTo(*Main);
    else if (channel == 3)
        Blue->CopyDataTo(*Main);
    DropColorPlanes();
    return true;
}

void TAImage::DropColorPlanes()
{
    Red.reset();
    Blue.reset();
    Main->Kind = 0;
}

void TAImage::CropMargins(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    Main->CropMargins(left, right, top, bottom);
    if (IsColor()) {
        Red->CropMargins(left, right, top, bottom);
        Blue->CropMargins(left, right, top, bottom);
    }
}

} // namespace ov
