#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace ov {

class IAnnotationTextCanvas;
class TAnnotationList;
class TAnnotationOptions;
class TAstroDocument;
struct TSkyItem;

// Annotations from the star atlas: the objects the atlas draws (deep sky,
// asteroids, comets) become figures with their names on an image with an
// astrometric calibration.
//
//   TSkyItem objects[1001];
//   const int32_t n = engine.CollectObjects(objects, 1000, true, true, true);
//   ApplyAnnotations(document, saved, std::span(objects, n), params, canvas.get());

// The most objects one application annotates.
inline constexpr int32_t kAnnoFromChartMaxObjects = 1000;

// The entries of the figure list and the text-position list.
inline constexpr int32_t kAnnoFigureCount = 13;
inline constexpr int32_t kAnnoTextPosCount = 6;

// The annotation kind of the figure list's entry Index ("Circle" 1, "Arrow"
// 2, "Square" 7 .. "None" 17): Index + 1 while that is below 3, else
// Index + 5.
uint8_t AnnotationKindOfFigure(int32_t index);

// The size factor of an object of magnitude Mag weighted by Percent:
// clamp((14 - clamp(Mag, 5, 21)) x 0.11 x Percent / 100 + 1, 0.25, 10).
double MagnitudeSizeFactor(double mag, double percent);

// Rebuilds Document's annotations: from clones of Saved, or from none when
// Params.AtlDeletePrevious, then one annotation per object that lies within
// 5 pixels of the image, in Params' figure, size, colours and font, its text
// kept inside the image as Canvas measures it (none: the position stays).
// The display is renewed and the annotation window told.
void ApplyAnnotations(TAstroDocument& document, const TAnnotationList& saved,
                      std::span<const TSkyItem> objects, const TAnnotationOptions& params,
                      IAnnotationTextCanvas* canvas);

// A canvas over the document's display bitmap to measure texts with; null
// without a window or a text canvas.
std::unique_ptr<IAnnotationTextCanvas> DocumentTextCanvas(TAstroDocument& document);

} // namespace ov
