/*
 * Keeps the images mapped onto a chart and finds them by position. The list takes over the images
 * it is given and addresses them by index, so an index holds only until an earlier image is
 * deleted. NearestTo and NextByRA return indexes that can be passed to Items.
 */
#include "atlas/TChartMappedImage.h"

#include "base/geometry/PositionalAstronomy.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"
#include "vcl/EOrvetica.h"

namespace ov {

TChartMappedImage::TChartMappedImage() = default;

TChartMappedImage::~TChartMappedImage() = default;

int32_t TChartMappedImage::TextureWidth() const
{
    // Texture8 wins when both are set, and with neither the size is 0. TextureHeight must keep the
    // same order, or the two would describe different textures.
    if (Texture8) return Texture8->Width;
    return Texture32 ? Texture32->Width : 0;
}

int32_t TChartMappedImage::TextureHeight() const
{
    if (Texture8) return Texture8->Height;
    return Texture32 ? Texture32->Height : 0;
}

TChartMappedImage& TChartMappedImageList::Items(int32_t index) const
{
    if (index < 0 || index >= Count()) throw EOrvetica("List index out of bounds");
    return *Images[static_cast<size_t>(index)];
}

void TChartMappedImageList::Delete(int32_t index)
{
    if (index < 0 || index >= Count()) throw EOrvetica("List index out of bounds");
    Images.erase(Images.begin() + index);
}

// The image must not be null, since the searches below dereference the entries unchecked.
int32_t TChartMappedImageList::Add(std::unique_ptr<TChartMappedImage> image)
{
    Images.push_back(std::move(image));
    return Count() - 1;
}

int32_t TChartMappedImageList::NearestTo(double ra, double dec) const
{
    int32_t best = -1;
    double bestDistance = 0.0;
    for (int32_t i = 0; i < Count(); ++i) {
        const TChartMappedImage& image = *Images[static_cast<size_t>(i)];
        const double d = AngularDistanceDeg(ra, image.RA, dec, image.Dec);
        // The strict < keeps the lower index on equal distances.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int32_t TChartMappedImageList::NextByRA(int32_t index, bool backwards) const
{
    if (Count() < 2 || index < 0 || index >= Count()) return index;
    const double a = Images[static_cast<size_t>(index)]->RA;
    int32_t best = index;
    double bestStep = 0.0;
    for (int32_t i = 0; i < Count(); ++i) {
        if (i == index) continue;
        double d = a - Images[static_cast<size_t>(i)]->RA;
        if (!backwards) d = -d;
        // Steps wrap around the circle: forwards from RA 350 to 10 is 10 - 350 = -340, then 20. An
        // equal RA is a step of 0.
        if (d < 0.0) d += 360.0;
        if (d > 360.0) d -= 360.0;
        // While best still equals index there is no candidate yet, so the first one is taken
        // whatever its step.
        if (best == index || d < bestStep) {
            best = i;
            bestStep = d;
        }
    }
    return best;
}

// Compares the pointer without reading the document; the images themselves stay in the list.
void TChartMappedImageList::ForgetDocument(const TAstroDocument* doc)
{
    // Every image, not just the first: a record left pointing at a closed
    // document would be followed later.
    for (auto& image : Images)
        if (image->Document == doc) image->Document = nullptr;
}

} // namespace ov
