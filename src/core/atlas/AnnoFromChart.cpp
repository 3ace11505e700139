/*
 * Turns objects of the star atlas into annotations on a calibrated image. ApplyAnnotations first
 * resets the document's list, then projects each object through the image's astrometric solution,
 * drops those that miss the image and builds a figure from the options for the rest. The small
 * helpers supply its figure kind, size factor and colours. DocumentTextCanvas makes the optional
 * canvas with which texts are measured, so it is called before ApplyAnnotations.
 */
#include "atlas/AnnoFromChart.h"

#include "astrometry/TSkyProvider.h"
#include "base/image/TAImage.h"
#include "base/options/TAnnotationOptions.h"
#include "documents/annotations/AnnotationTextCanvas.h"
#include "documents/annotations/uAnnotate.h"
#include "documents/uAstroDoc.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// Objects this far outside the image still get their figure.
constexpr int32_t kImageMargin = 5;

bool IsDeepSkyKind(int32_t kind)
{
    // Relies on the deep-sky kinds being numbered without a gap from galaxy to diffuse nebula.
    return kind >= kSkyKindGalaxy && kind <= kSkyKindDiffuseNebula;
}

// The individual colour of an object's kind; false for other kinds.
bool IndividualColour(const TAnnotationOptions& params, int32_t kind, uint32_t& colour)
{
    if (IsDeepSkyKind(kind))
        colour = static_cast<uint32_t>(params.AtlDeepSkyColor);
    else if (kind == kSkyKindComet)
        colour = static_cast<uint32_t>(params.AtlCometColor);
    else if (kind == kSkyKindAsteroid)
        colour = static_cast<uint32_t>(params.AtlAsteroidColor);
    else
        return false;
    return true;
}

} // namespace

uint8_t AnnotationKindOfFigure(int32_t index)
{
    index = std::clamp(index, 0, kAnnoFigureCount - 1);
    // The kinds jump after the second entry: index 1 gives 2, index 2 gives 7 and the last index,
    // 12, gives 17.
    return static_cast<uint8_t>(index < 2 ? index + 1 : index + 5);
}

double MagnitudeSizeFactor(double mag, double percent)
{
    const double m = std::clamp(mag, 5.0, 21.0);
    // At 100 percent, magnitude 9 gives 5 x 0.11 + 1 = 1.55 and magnitude 14 gives 1. Magnitude 21
    // would give 0.23 and is raised to 0.25.
    return std::clamp((14.0 - m) * 0.11 * percent / 100.0 + 1.0, 0.25, 10.0);
}

void ApplyAnnotations(TAstroDocument& document, const TAnnotationList& saved,
                      std::span<const TSkyItem> objects, const TAnnotationOptions& params,
                      IAnnotationTextCanvas* canvas)
{
    // Starting from Saved instead of the current list lets the call be repeated with other options
    // without piling up figures.
    TAnnotationList& list = *document.Annotations;
    if (params.AtlDeletePrevious)
        list.Clear();
    else
        CopyAnnotationList(saved, list);
    const TAImage& image = *document.Image;
    const uint8_t kind = AnnotationKindOfFigure(params.AtlFigureKind);
    const auto textPos = static_cast<uint8_t>(std::clamp(params.AtlTextPos, 0, kAnnoTextPosCount - 1));
    const size_t count = std::min(objects.size(), static_cast<size_t>(kAnnoFromChartMaxObjects));
    for (const TSkyItem& object : objects.first(count)) {
        double x = 0.0, y = 0.0;
        // Objects without a finite pixel position are dropped before the coordinates are rounded
        // for the margin test.
        if (!image.SkyToPixelDeg(object.RA, object.Dec, x, y) || !std::isfinite(x) || !std::isfinite(y))
            continue;
        if (!image.InsideMargin(RoundClamped(x), RoundClamped(y), kImageMargin, kImageMargin)) continue;
        auto annotation = std::make_unique<TAnnotation>();
        annotation->Kind = kind;
        annotation->Transparency = params.AtlFigureTransparency;
        annotation->FigureWidth = params.AtlFigureWidth;
        // The option is a full size and half of it is passed: 20 pixels at a factor of 1.55 give
        // 15.5.
        annotation->SetCircle(x, y,
                              params.AtlSizePix * 0.5 * MagnitudeSizeFactor(object.Mag, params.AtlSizeMag));
        annotation->FigureColor = static_cast<uint32_t>(params.AtlFigureColor);
        annotation->TextColor = static_cast<uint32_t>(params.AtlTextColor);
        uint32_t individual = 0;
        // Overrides the common colours set above, separately for text and figure; other kinds keep
        // the common ones.
        if (IndividualColour(params, object.Kind, individual)) {
            if (params.AtlIndividualColorText) annotation->TextColor = individual;
            if (params.AtlIndividualColorFigure) annotation->FigureColor = individual;
        }
        annotation->TextPos = textPos;
        annotation->TextName = params.AtlTextName;
        annotation->TextSize = params.AtlTextSize;
        annotation->SetFontStyle((params.AtlTextStyle & 1) != 0, (params.AtlTextStyle & 2) != 0,
                                 (params.AtlTextStyle & 4) != 0);
        annotation->Text = object.Name;
        // Comes after text, font and position are set, because the fit depends on them, and before
        // the list takes ownership.
        if (canvas != nullptr) annotation->FitTextPosition(*canvas, image.Width(), image.Height());
        list.Add(std::move(annotation));
    }
    document.UpdateDisplay();
    document.NotifyAnnotationWindow();
}

std::unique_ptr<IAnnotationTextCanvas> DocumentTextCanvas(TAstroDocument& document)
{
    vcl::TBitmap* bitmap = document.DisplayBitmap();
    return bitmap != nullptr ? MakeAnnotationTextCanvas(*bitmap) : nullptr;
}

} // namespace ov
