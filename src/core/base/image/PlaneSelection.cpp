/*
 * Picks the plane an operation reads from: the source image's own plane by reference, or a copy of
 * the image's plane in a scratch that NewPlane allocates only when there is no source.
 */
#include "base/image/PlaneSelection.h"

#include "base/image/TAImage.h"
#include "vcl/EOrvetica.h"

namespace ov {

TBWImage* PlaneOfCode(const TAImage& image, int32_t code)
{
    switch (code) {
    case kPlaneMain:
        return image.Main.get();
    case kPlaneRed:
        return &image.RedPlane();
    case kPlaneBlue:
        return &image.BluePlane();
    default:
        return nullptr;
    }
}

const TBWImage& SelectPlane(const TAImage& self, const TAImage* source, TBWImage* scratch, int32_t kind)
{
    // The two null tests agree when both pointers are given or neither is, so past this line a
    // null source means scratch can be dereferenced.
    if ((source == nullptr) == (scratch == nullptr)) throw EOrvetica("NonNullImage");
    if (source != nullptr) {
        const TBWImage* plane = PlaneOfCode(*source, kind);
        if (plane == nullptr) throw EOrvetica("NonNullImage");
        return *plane;
    }
    const TBWImage* plane = PlaneOfCode(self, kind);
    if (plane == nullptr) throw EOrvetica("NonNullImagePlane");
    // The copy keeps the old pixels readable while the caller overwrites its plane; the next
    // selection into the same scratch replaces them.
    plane->CopyDataTo(*scratch);
    return *scratch;
}

const TBWImage& SelectMainPlane(const TAImage& self, const TAImage* source, TBWImage* scratch)
{
    return SelectPlane(self, source, scratch, kPlaneMain);
}

const TBWImage& SelectRedPlane(const TAImage& self, const TAImage* source, TBWImage* scratch)
{
    return SelectPlane(self, source, scratch, kPlaneRed);
}

const TBWImage& SelectBluePlane(const TAImage& self, const TAImage* source, TBWImage* scratch)
{
    return SelectPlane(self, source, scratch, kPlaneBlue);
}

std::unique_ptr<TBWImage> TAImage::NewPlane(const TAImage* source) const
{
    // Null here lets the caller pass both source and this result to SelectPlane.
    if (source != nullptr) return nullptr;
    auto plane = std::make_unique<TBWImage>();
    plane->SetSize(Width(), Height());
    if (!plane->IsAllocated()) throw EOrvetica("Out of memory");
    return plane;
}

} // namespace ov
