/*
 * Measures how one image lies against a reference by seven methods and resamples it into place.
 * PrepareReference records the method and its reference data, ComputeAlignment fills the shared
 * transform fields from the image by that same method, and ApplyAlignment reads them back to
 * choose between a plain shift, a polynomial filter and a rotate-and-scale. FreeReference ends the
 * measuring but leaves the transform, so results can still be applied or shown afterwards. The
 * rest ties the engine to the open documents, from which it takes positions, and to the global
 * options.
 */
#include "dialogs/AlignEngine.h"

#include "astrometry/PixelRegistration.h"
#include "astrometry/StarAlignment.h"
#include "base/ImageProgressHook.h"
#include "base/PlaneGeometry.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarList.h"
#include "documents/uAstroDoc.h"
#include "imaging/ImageShift.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr double kDistortionMatchScore = 4.5;
constexpr float kRadToDeg = 57.29577951308232f;
// The default star counts of the star-pattern methods.
constexpr int32_t kDefaultStars = 30;
constexpr int32_t kDefaultDistortionStars = 50;
// Two stars: the accepted band of a^2 + b^2 (squared scale).
constexpr float kScaleBandShape = 0.02f;
// The band is on the squared scale, so 0.03 lets the scale itself run from about 0.985 to 1.015.
constexpr float kScaleBandLoose = 0.03f;
// Without personalized settings the star pattern may turn any way.
constexpr float kDefaultRotation = 180.0f;
constexpr int32_t kDefaultScale = 2;
constexpr float kShiftOnlyRotation = 5.0f;
// The position limit without a target image.
constexpr int32_t kAnyImagePosition = 29999;

// Frees the reference data when the measurement ends, also by an exception.
class TReferenceRelease
{
public:
    explicit TReferenceRelease(TAlignEngine& engine) : engine_(engine) {}
    ~TReferenceRelease() { engine_.FreeReference(); }
    TReferenceRelease(const TReferenceRelease&) = delete;
    TReferenceRelease& operator=(const TReferenceRelease&) = delete;

private:
    TAlignEngine& engine_;
};

std::unique_ptr<TAlignEngine>& GlobalAlignSlot()
{
    static std::unique_ptr<TAlignEngine> engine;
    return engine;
}

} // namespace

// Built on first use, and the constructor copies GlobalOptions.Align, so the options must be
// loaded before the first call. A reference obtained here dangles once ResetGlobalAlign has run.
TAlignEngine& GlobalAlign()
{
    std::unique_ptr<TAlignEngine>& engine = GlobalAlignSlot();
    if (!engine) engine = std::make_unique<TAlignEngine>();
    return *engine;
}

void ResetGlobalAlign()
{
    GlobalAlignSlot().reset();
}

TAlignEngine::TAlignEngine()
{
    Settings.LoadOptions(GlobalOptions.Align);
}

TAlignEngine::~TAlignEngine() = default;

// Asks on each call whether the document is still open, so callers should fetch the pointer anew
// rather than keep it across anything that may close documents.
TAstroDocument* TAlignEngine::TargetDoc() const
{
    return target_.StillOpen() ? target_.Document() : nullptr;
}

TAstroDocument* TAlignEngine::ReferenceDoc() const
{
    return reference_.StillOpen() ? reference_.Document() : nullptr;
}

// Depends on PreparedMethod, so the answer is valid only after PrepareReference has set it. More
// than 40 personalized stars also count, even without Distort: with 41 stars MatchStars takes the
// triangle matcher at order 0, and ApplyAlignment then uses the linear terms because PolyOrder
// stays 0.
bool TAlignEngine::UsesDistortionModel() const
{
    return PreparedMethod == kAlignStarPattern &&
           (Settings.Distort || (Settings.Custom && Settings.Stars > 40));
}

bool TAlignEngine::IgnoresLandscape() const
{
    return PreparedMethod == kAlignStarPattern && Settings.Landscape;
}

// Looks at the chosen method, not the prepared one, so it can be asked before any reference
// exists.
bool TAlignEngine::MethodSolvesRotation() const
{
    return Settings.Method == kAlignStarPattern || Settings.Method == kAlignTwoStars;
}

void TAlignEngine::ResetTransform()
{
    ShiftX = ShiftY = TermB = 0.0f;
    TermA = 1.0f;
}

// Serves the reference and the image alike, so both star lists are made by the same limits.
// Changing Settings between PrepareReference and ComputeAlignment would match lists made by
// different rules.
std::unique_ptr<TStarList> TAlignEngine::FindStarsFor(const TAImage& image) const
{
    if (Settings.Custom)
        return image.FindStars(Settings.Stars, Settings.Adu, Settings.FWMin, Settings.FWMax,
                               IgnoresLandscape());
    return image.FindStarsDefault(UsesDistortionModel() ? kDefaultDistortionStars : kDefaultStars,
                                  IgnoresLandscape());
}

// A negative method takes the one in Settings. Without copyModel the correlation and spectrum
// methods borrow the reference's plane, so that image must outlive the measurements; a copy is
// needed when the reference may be changed or freed during a series.
bool TAlignEngine::PrepareReference(int32_t method, TAImage& reference, bool copyModel)
{
    if (method < 0) method = Settings.Method;
    // Must be set before FindStarsFor, which asks UsesDistortionModel and IgnoresLandscape, and
    // both read it.
    PreparedMethod = method;
    Prepared = false;
    switch (method) {
    case kAlignStarShift:
    case kAlignStarPattern:
        RefStars = FindStarsFor(reference);
        Prepared = true;
        break;
    case kAlignOneStar:
    case kAlignTwoStars: {
        double x, y;
        Prepared = reference.MeasureStarNear(Settings.X1, Settings.Y1, Settings.R1, Settings.StarShape, x, y);
        RefStar1X = static_cast<float>(x);
        RefStar1Y = static_cast<float>(y);
        // The second star is measured only when the first was found; Prepared then stands for
        // both.
        if (Prepared && method == kAlignTwoStars) {
            Prepared =
                reference.MeasureStarNear(Settings.X2, Settings.Y2, Settings.R2, Settings.StarShape, x, y);
            RefStar2X = static_cast<float>(x);
            RefStar2Y = static_cast<float>(y);
        }
        break;
    }
    case kAlignCorrelation:
    case kAlignSpectrum:
        ownModel_.reset();
        if (copyModel) {
            ownModel_ = reference.Main->Clone();
            ownModel_->Kind = 4;
            ModelPlane = ownModel_.get();
        } else {
            ModelPlane = reference.Main.get();
        }
        Prepared = true;
        break;
    case kAlignPlanet: {
        // The background estimate goes into the centroid, and the result becomes both the
        // reference point and the first PlanetX, PlanetY. ComputeAlignment later overwrites only
        // the latter.
        const TBWImage::TCentroid c = reference.Main->Centroid(reference.Main->EstimateBackground());
        RefStar1X = PlanetX = static_cast<float>(c.X);
        RefStar1Y = PlanetY = static_cast<float>(c.Y);
        Prepared = true;
        break;
    }
    default:
        break;
    }
    return Prepared;
}

// Finds the image's stars and matches them with RefStars in one of two ways: triangles with a
// polynomial fit for the distortion model, segments with a linear transform otherwise. The star
// count n repeats the choice made in FindStarsFor, so the matcher is given the number that was
// asked for.
bool TAlignEngine::MatchStars(TAImage& image)
{
    if (!RefStars) return false;
    const std::unique_ptr<TStarList> stars = FindStarsFor(image);
    const int32_t n =
        Settings.Custom ? Settings.Stars : (UsesDistortionModel() ? kDefaultDistortionStars : kDefaultStars);
    const float rotation = Settings.Custom ? static_cast<float>(Settings.Rotation) : kDefaultRotation;
    const int32_t scale = Settings.Custom ? Settings.Scale : kDefaultScale;
    const int32_t w = image.Width(), h = image.Height();
    if (PreparedMethod == kAlignStarPattern && UsesDistortionModel()) {
        const int32_t order = Settings.MatchOrder();
        // The score must exceed 4.5; exactly 4.5 is a failure. The linear terms are then still the
        // identity set by ResetTransform, and PolyOrder is still 0.
        if (RefStars->MatchTriangles(*stars, w, h, n, rotation, scale, order, PolyX, PolyY) <=
            kDistortionMatchScore)
            return false;
        float unused1, unused2;
        // The linear part of the fit also goes into the plain terms, which GetResultValues needs
        // for angle and scale and ApplyAlignment needs at order 0. From PolyY only the constant is
        // kept, since the transform's second row is built from TermA and TermB.
        PolyX.GetLinear(TermA, TermB, ShiftX);
        PolyY.GetLinear(unused1, unused2, ShiftY);
        PolyOrder = order;
        return true;
    }
    float a, b;
    // This method passes its own rotation limit of 5, so a personalized Rotation has no effect on
    // it, while the star count and scale still apply.
    if (PreparedMethod == kAlignStarShift) {
        // The shift about the centre is what this method trusts; whatever
        // turn the matcher saw is dropped.
        const bool found =
            RefStars->MatchSegments(*stars, w, h, n, kShiftOnlyRotation, 1, scale, ShiftX, ShiftY, a, b);
        TermA = 1.0f;
        TermB = 0.0f;
        return found;
    }
    return RefStars->MatchSegments(*stars, w, h, n, rotation, 0, scale, ShiftX, ShiftY, TermA, TermB);
}

bool TAlignEngine::ComputeAlignment(TAImage& image)
{
    if (!Prepared) return false;
    // Each image starts from the identity and order 0; otherwise a polynomial left by the previous
    // frame could still be picked up by ApplyAlignment and CentreShift.
    ResetTransform();
    PolyOrder = 0;
    const TAlignSettings& s = Settings;
    switch (PreparedMethod) {
    case kAlignStarShift:
    case kAlignStarPattern:
        return MatchStars(image);
    case kAlignOneStar: {
        double dx, dy;
        const bool found = StarOffsetNear(RefStar1X, RefStar1Y, image, s.X1, s.Y1, s.R1, s.StarShape, dx, dy);
        ShiftX = static_cast<float>(dx);
        ShiftY = static_cast<float>(dy);
        return found;
    }
    case kAlignTwoStars: {
        double dx1, dy1, dx2, dy2;
        // If either star is missing, this returns before any term is written, and the transform
        // stays the identity.
        if (!StarOffsetNear(RefStar1X, RefStar1Y, image, s.X1, s.Y1, s.R1, s.StarShape, dx1, dy1) ||
            !StarOffsetNear(RefStar2X, RefStar2Y, image, s.X2, s.Y2, s.R2, s.StarShape, dx2, dy2))
            return false;
        SimilarityFromTwoPairs(RefStar2X - static_cast<float>(dx2), RefStar2Y - static_cast<float>(dy2),
                               RefStar2X, RefStar2Y, RefStar1X - static_cast<float>(dx1),
                               RefStar1Y - static_cast<float>(dy1), RefStar1X, RefStar1Y, TermA, TermB,
                               ShiftX, ShiftY);
        // Two stars always give some similarity, so a wrong star shows up as an unlikely scale.
        // With TermA 1.005 and TermB 0.1 the squared scale is 1.010025 + 0.01 = 1.020025: outside
        // the 0.02 band used with StarShape, inside the looser 0.03. A rejected transform stays in
        // the fields, so the return value must be checked.
        const float band = s.StarShape ? kScaleBandShape : kScaleBandLoose;
        const float scale2 = TermA * TermA + TermB * TermB;
        return scale2 > 1.0f - band && scale2 < 1.0f + band;
    }
    case kAlignCorrelation: {
        if (ModelPlane == nullptr) return false;
        int32_t dx = 0, dy = 0;
        // Gives whole-pixel shifts only and has no failure result, so this method reports success
        // whenever a model plane exists.
        ModelPlane->CorrelateBoxes(*image.Main, s.X1, s.Y1, s.X2, s.Y2, dx, dy);
        ShiftX = static_cast<float>(dx);
        ShiftY = static_cast<float>(dy);
        return true;
    }
    case kAlignPlanet: {
        const TBWImage::TCentroid c = image.Main->Centroid(image.Main->EstimateBackground());
        // Stored before the shift is checked, so PlanetX and PlanetY hold this image's centroid
        // even when the check fails.
        PlanetX = static_cast<float>(c.X);
        PlanetY = static_cast<float>(c.Y);
        double dx, dy;
        const bool found = CentroidShiftCheck(RefStar1X, RefStar1Y, c.X, c.Y, image, dx, dy);
        ShiftX = static_cast<float>(dx);
        ShiftY = static_cast<float>(dy);
        return found;
    }
    case kAlignSpectrum: {
        if (ModelPlane == nullptr) return false;
        // The region search reports progress the user has no use for here.
        const TScopedImageProgressHook silent([](int32_t, int32_t, int32_t, int32_t) { return true; });
        double dx = 0.0, dy = 0.0;
        const bool found = PlaneRegionOffset(*ModelPlane, *image.Main, s.X1, s.Y1, s.X2, s.Y2, dx, dy);
        ShiftX = static_cast<float>(dx);
        ShiftY = static_cast<float>(dy);
        return found;
    }
    default:
        return false;
    }
}

// The tolerance shrinks with the width so that the neglected movement stays below a fraction of a
// pixel. At 1000 pixels TermB must be under 0.0001 and TermA within 0.0002 of 1, which moves a
// point at the far edge by less than 0.1 and 0.2 pixels.
bool TAlignEngine::IsTranslationOnly(const TAImage& image) const
{
    const float w = static_cast<float>(image.Width());
    return std::fabs(TermB) < 0.1f / w && std::fabs(1.0f - TermA) < 0.2f / w;
}

void TAlignEngine::ApplyAlignment(TAImage& dest, const TAImage* source, float ox, float oy,
                                  bool fromPreprocessing)
{
    // PreprocFractional overrides the option only for preprocessing calls, and the setting acts
    // only on the pure shift below; the resampling branches do not read it.
    const bool fractional = fromPreprocessing
                                ? PreprocFractional.value_or(GlobalOptions.Preprocessing.FractionalAlign)
                                : GlobalOptions.Image.FractionalAlign;
    const bool edge = fromPreprocessing ? dest.Main->EdgeExtend : true;
    const bool distortion = UsesDistortionModel();
    // A distortion model is excluded even when its linear part is a pure shift, because the higher
    // terms would be lost. The found shift is undone and the extra offset added: ShiftX 3.5 with
    // ox 10 moves the image by 6.5.
    if (IsTranslationOnly(dest) && !distortion) {
        // Every caller's source holds the destination's own pixels, so the
        // shift can be made in place.
        ShiftSelf(dest, ox - ShiftX, oy - ShiftY, !fractional, true);
        return;
    }
    if (distortion && PolyOrder >= 1) {
        dest.DistorFilter(source, PolyX, PolyY, ox, oy, true, edge);
        return;
    }
    const float a = TermA, b = TermB;
    // The destination pixel (x, y) shows the reference point (x - ox, y - oy), and putting that
    // into the transform moves the offset into the constants. With TermA 0, TermB 1, ox 10, oy 0
    // and shifts 5 and 0, the constants become 5 and 10. Note that b is passed before a.
    dest.RotoTranScale(source, ShiftX - (ox * a + oy * b), ShiftY - (-ox * b + oy * a), b, a, true, edge);
}

bool TAlignEngine::AlignPair(TAImage& image, TAImage& reference)
{
    ResetTransform();
    const TReferenceRelease release(*this);
    // Borrowing the plane is enough here, since the reference outlives the call and the guard
    // above forgets the plane on return. The measured transform remains for ApplyAlignment.
    return PrepareReference(-1, reference, false) && ComputeAlignment(image);
}

bool TAlignEngine::AlignDocumentPair()
{
    TAstroDocument* target = TargetDoc();
    TAstroDocument* reference = ReferenceDoc();
    if (target == nullptr || reference == nullptr) return false;
    if (AlignPair(*target->Image, *reference->Image)) return true;
    vcl::ShowWarningBox(target->GetDisplayName(), Translate("Cannot align images with this reference"));
    return false;
}

void TAlignEngine::FreeReference()
{
    RefStars.reset();
    ownModel_.reset();
    // A borrowed plane belongs to an image that may go next: forget it too,
    // and measure nothing more until the next preparation.
    ModelPlane = nullptr;
    Prepared = false;
}

// Gives the movement of the image centre instead of the raw constants, which also contain the
// effect of turning about the pixel (0, 0). For 101 x 101 pixels with TermA 0, TermB 1 and shifts
// 0 and 100, the centre (50, 50) maps to itself, so both results are 0.
void TAlignEngine::CentreShift(int32_t width, int32_t height, double& dx, double& dy) const
{
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    if (UsesDistortionModel() && PolyOrder >= 1) {
        // The polynomials work in normalized coordinates, so the centre is normalized first and
        // each result turned back to pixels before the difference is taken.
        const double u = PolyX.Normalize(cx), v = PolyX.Normalize(cy);
        dx = PolyX.Denormalize(PolyX.Eval(u, v)) - cx;
        dy = PolyY.Denormalize(PolyY.Eval(u, v)) - cy;
        return;
    }
    dx = TermA * cx + TermB * cy + ShiftX - cx;
    dy = -TermB * cx + TermA * cy + ShiftY - cy;
}

TAlignEngine::TResultValues TAlignEngine::GetResultValues(int32_t width, int32_t height) const
{
    TResultValues r{};
    CentreShift(width, height, r.DX, r.DY);
    // Below this limit a turn or scaling moves the far edge by less than about 0.2 pixels: 0.00005
    // for an image 4000 wide. Such values become exactly 0 and 1, which GetResultText relies on to
    // leave them out. The 1 in the maximum prevents a division by zero.
    const float limit = 0.2f / static_cast<float>(std::max({width, height, 1}));
    const float angle = std::atan2(TermB, TermA);
    const float scale = std::sqrt(TermA * TermA + TermB * TermB);
    r.AngleDeg = std::fabs(angle) > limit ? angle * kRadToDeg : 0.0;
    r.Scale = std::fabs(scale - 1.0f) > limit ? scale : 1.0;
    return r;
}

std::string TAlignEngine::GetResultText(int32_t width, int32_t height) const
{
    const TResultValues r = GetResultValues(width, height);
    std::string text = vcl::Format("%4.2f %4.2f ", {r.DX, r.DY});
    if (r.AngleDeg != 0.0) text += vcl::Format(" rot = %3.1f\u00b0", {r.AngleDeg});
    if (r.Scale != 1.0) text += vcl::Format(" sca = %1.3f", {r.Scale});
    return text;
}

bool TAlignEngine::SetSettingsText(std::string_view text)
{
    if (!SetAlignSettingsText(Settings, text)) return false;
    SetTargetDoc(nullptr);
    return true;
}

void TAlignEngine::SetParameters(const std::array<double, 9>& values)
{
    // PositionsForShowing uses this flag up once, so the positions given here survive the next
    // showing of the dialog but not the one after.
    KeepPositions = true;
    SetAlignParameters(Settings, values);
}

void TAlignEngine::PositionsForShowing()
{
    if (KeepPositions) {
        KeepPositions = false;
        return;
    }
    TAlignSettings& s = Settings;
    if (const TAstroDocument* target = TargetDoc()) {
        s.X1 = s.Y1 = s.X2 = s.Y2 = 0;
        // The bounds must be set before positions are taken, because SetPosition clamps to them. A
        // target 1000 wide allows 0 to 999. Without a reference document the positions stay at the
        // zeros above.
        s.MaxX = std::max(target->Width() - 1, 0);
        s.MaxY = std::max(target->Height() - 1, 0);
        TakePositionsFromDocuments();
        return;
    }
    s.MaxX = s.MaxY = kAnyImagePosition;
    for (int32_t i = 0; i < 4; ++i)
        s.SetPosition(i, GlobalOptions.PickedPoints[static_cast<size_t>(i)]);
}

bool TAlignEngine::TakePositionsFromDocuments()
{
    TAstroDocument* reference = ReferenceDoc();
    if (reference == nullptr) return false;
    TAstroDocument* target = TargetDoc();
    TAstroDocument* source = reference->HasPoints() ? reference : nullptr;
    // Points on the target win over points on the reference.
    if (target != nullptr && target->HasPoints()) source = target;
    TAlignSettings& s = Settings;
    bool found = false;
    if (source != nullptr) {
        TPoint a, b;
        if (source->GetTwoPoints(a, b)) {
            // Also remembered globally, unclamped, as the start for a later showing without a
            // target.
            GlobalOptions.PickedPoints[0] = a.x;
            GlobalOptions.PickedPoints[1] = a.y;
            GlobalOptions.PickedPoints[2] = b.x;
            GlobalOptions.PickedPoints[3] = b.y;
            found = true;
        } else {
            source->GetPointPixel(0, a.x, a.y);
            source->GetPointPixel(1, b.x, b.y);
            // Two points at 0,0 count as nothing found, so the rectangles below still get their
            // turn.
            found = a.x + a.y + b.x + b.y != 0;
        }
        s.SetPosition(0, a.x);
        s.SetPosition(1, a.y);
        s.SetPosition(2, b.x);
        s.SetPosition(3, b.y);
    }
    // Rectangles are considered only with a target. They fill the positions but leave the result
    // false, which reports points alone.
    if (found || target == nullptr) return found;
    if (reference->HasRectSelection()) source = reference;
    if (target->HasRectSelection()) source = target;
    if (source != nullptr) {
        s.SetPosition(0, source->SelRect.X1);
        s.SetPosition(1, source->SelRect.Y1);
        s.SetPosition(2, source->SelRect.X2);
        s.SetPosition(3, source->SelRect.Y2);
    } else {
        const TRect& r = GlobalOptions.LastRect;
        s.SetPosition(0, r.Left);
        // The last rectangle is stored with Bottom as the first corner's Y and Top as the
        // second's.
        s.SetPosition(1, r.Bottom);
        s.SetPosition(2, r.Right);
        s.SetPosition(3, r.Top);
    }
    return found;
}

} // namespace ov
