// Identifying an image's stars on the chart: automatically, by matching the
// image's found stars with the chart's catalogue stars, and one after the
// other by hand, where the square over the image star waiting for its
// catalogue star shows which one is next.

#include "atlas/TAtlasEngine.h"

#include "atlas/IAtlasView.h"
#include "base/PlaneGeometry.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentWatch.h"
#include "documents/forms/IFormFindStars.h"
#include "documents/uAstroDoc.h"
#include "ui/PreconditionBoxes.h"
#include "ui/Translate.h"
#include "vcl/Rounding.h"

#include <cmath>

namespace ov {

namespace {

constexpr int32_t kSelStarMargin = 10;
constexpr int32_t kSelStarPairMargin = 100;
// At least this many stars in each list, or one on a calibrated image.
constexpr int32_t kMinMatchStars = 4;
// The catalogue list is cut to this many times the image's stars.
constexpr int32_t kCatalogPerImageStar = 3;
constexpr double kToleranceSideDivisor = 500.0;
constexpr double kToleranceBase = 2.0;
constexpr double kSquarePixelTolerance = 1e-6;
// 2 arcseconds: the fallback by position on a calibrated image.
constexpr double kPositionMatchDeg = 0.0005555555555555556;
constexpr double kTrustedQuality = 0.99;

bool EnoughStars(const TStarList& stars, bool calibrated)
{
    return stars.Count() >= kMinMatchStars || (stars.Count() >= 1 && calibrated);
}

} // namespace

void TAtlasEngine::MarkSelectedStar(const TAstroDocument* document)
{
    if (document == nullptr) return;
    const TStarList& stars = document->Stars;
    const TStarItem* selected = stars.GetItem(stars.FirstNonReference());
    if (selected == nullptr) return;
    int32_t x = 0;
    int32_t y = 0;
    if (selected->HasRADec) {
        if (!RaDecToScreen(static_cast<float>(selected->RA), static_cast<float>(selected->Dec),
                           kSelStarMargin, x, y))
            return;
        SelStarX = x;
        SelStarY = y;
        ShowSelStarMark = true;
        return;
    }
    // Without coordinates the star is placed by the two first stars that
    // have them: the similarity that takes their centroids to their chart
    // pixels (y negated, so that it keeps the image's handedness).
    const TStarItem* pair[2] = {};
    int32_t found = 0;
    for (const TStarItem& star : stars.Items()) {
        if (!star.HasRADec) continue;
        pair[found++] = &star;
        if (found == 2) break;
    }
    if (found < 2) return;
    float u[2] = {};
    float v[2] = {};
    for (int32_t k = 0; k < 2; ++k) {
        if (!RaDecToScreen(static_cast<float>(pair[k]->RA), static_cast<float>(pair[k]->Dec),
                           kSelStarPairMargin, x, y))
            return;
        u[k] = static_cast<float>(x);
        v[k] = static_cast<float>(-y);
    }
    // Two stars at one centroid give no transform.
    if (pair[0]->Xc == pair[1]->Xc && pair[0]->Yc == pair[1]->Yc) return;
    float a = 0.0f;
    float b = 0.0f;
    float tx = 0.0f;
    float ty = 0.0f;
    SimilarityFromTwoPairs(pair[0]->Xc, pair[0]->Yc, u[0], v[0], pair[1]->Xc, pair[1]->Yc, u[1], v[1], a, b,
                           tx, ty);
    SelStarX = RoundClamped(selected->Xc * a + selected->Yc * b + tx);
    SelStarY = -RoundClamped(-selected->Xc * b + selected->Yc * a + ty);
    ShowSelStarMark = true;
}

TIdentifyResult TAtlasEngine::AutoIdentify(TAstroDocument* document, bool ask, bool anyAspect)
{
    ManualRefDocument = nullptr;
    if (document == nullptr) {
        NeedOneImage(Translate("Warning"));
        return TIdentifyResult::NotStarted;
    }
    // Without asking, the search takes the dialog's last settings: the
    // dialog must exist for that.
    if (!ask) EnsureFormFindStars();
    // The star dialog pumps messages: the document may go meanwhile.
    const TDocumentWatch watch(document);
    if (!document->FindStars(ask, false) || !watch.StillOpen()) return TIdentifyResult::NotStarted;

    TStarList& found = document->Stars;
    const bool calibrated = document->HasAstrometry();
    if (!EnoughStars(found, calibrated)) {
        document->ClearFoundStars();
        return TIdentifyResult::TooFewStars;
    }
    TStarList catalogue;
    const TAImage& image = *document->Image;
    CatalogStarsForImage(catalogue, std::hypot(image.Width(), image.Height()));
    if (!EnoughStars(catalogue, calibrated)) {
        document->ClearFoundStars();
        return TIdentifyResult::TooFewStars;
    }
    catalogue.SortByFlux();
    TStarList full;
    catalogue.CopyTo(full);
    catalogue.Truncate(kCatalogPerImageStar * found.Count());

    const double tolerance = image.MeanSide() / kToleranceSideDivisor + kToleranceBase;
    const bool wide =
        anyAspect || std::fabs(GlobalOptions.PlateSolve.PixelRatio - 1.0) > kSquarePixelTolerance;
    bool matched = found.MatchCatalogByTriples(catalogue, full, tolerance, wide);
    if (!matched && calibrated) {
        matched = found.CopyCatalogDataByRaDec(full, kPositionMatchDeg);
        if (matched) found.MatchQuality = 1.0;
    }

    TIdentifyResult result = TIdentifyResult::NoMatch;
    if (matched) {
        MessageVisible = false;
        document->RedrawView();
        RefStarsDocument = document;
        DrawChart();
        result = TIdentifyResult::Matched;
        if (found.MatchQuality < kTrustedQuality) {
            MessageText = " " + Translate("Uncertain") + " ";
            MessageVisible = true;
            result = TIdentifyResult::Uncertain;
        }
    } else {
        RefStarsDocument = nullptr;
        DrawChart();
        MessageText = " " + Translate("No match") + " ";
        MessageVisible = true;
    }
    if (View != nullptr) {
        View->MessageLabelChanged();
        View->InvalidateChart();
    }
    return result;
}

} // namespace ov
