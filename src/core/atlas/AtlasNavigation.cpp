// The atlas engine's centre, field, orientation and layer commands, the
// sizing of the chart and the conversions between paint-box pixels and the
// sky.

#include "atlas/IAtlasView.h"
#include "atlas/TAtlasEngine.h"
#include "atlas/TDeepProvider.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/TMinorPlanetsProvider.h"
#include "atlas/TSolarSystem.h"
#include "atlas/TVariableStarsProvider.h"
#include "base/TimeUTC.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

constexpr double kNavDegToRad = std::numbers::pi / 180.0;
constexpr double kNavRadToDeg = 180.0 / std::numbers::pi;
// About one over the square root of two, so two full steps in halve the field.
constexpr double kZoomFactor = 0.707;
constexpr double kCtrlZoomStep = 0.2;
// Ten degrees, as the single the turn buttons have always stepped by.
constexpr float kTurnStep = 0.17453292f;
constexpr double kHourOfDays = 1.0 / 24.0;
// Just under a second (0.864 s); dates closer than this count as equal.
constexpr double kSameDateDays = 0.00001;
constexpr int32_t kMinChartSide = 80;
constexpr int32_t kMaxChartSide = 2000;
constexpr int32_t kPlutoItem = 9;

} // namespace

// The common path for a change of view: the providers are queried for the new region first,
// because DrawChart draws what they returned. A field of 0 or less keeps the current one. The
// centre is read back from the chart, so the query and the stored options use the chart's own
// value, not the arguments.
void TAtlasEngine::CentreOn(double ra, double dec, double field)
{
    Chart->SetCentre(ra, dec);
    if (field > 0) Chart->SetField(field);
    double centreRA = 0;
    double centreDec = 0;
    Chart->GetCentre(centreRA, centreDec);
    QueryProviders(centreRA, centreDec, Chart->TrueFieldWidth());
    DrawChart();
    PaintChart();
    TAtlasOptions& atlas = GlobalOptions.Atlas;
    atlas.LastRA = centreRA;
    atlas.LastDe = centreDec;
    atlas.LastFOV = Chart->Field;
}

// Queries the providers again at the present centre and field, for changes that can alter which
// objects belong on the chart.
void TAtlasEngine::Recentre()
{
    double ra = 0;
    double dec = 0;
    Chart->GetCentre(ra, dec);
    CentreOn(ra, dec, 0);
}

// Draws without querying the providers, which is enough when only the display of already collected
// objects changes.
void TAtlasEngine::Redraw()
{
    DrawChart();
    PaintChart();
}

// Only ever widens: a field narrower than the current one is ignored, while an equal one still
// queries and redraws.
void TAtlasEngine::ZoomOutTo(double field)
{
    if (field < Chart->Field) return;
    double ra = 0;
    double dec = 0;
    Chart->GetCentre(ra, dec);
    CentreOn(ra, dec, field);
}

// The value is only a gate and isn't used further; a negative one or a NaN leaves the chart as it
// is.
void TAtlasEngine::RedrawIfValid(double value)
{
    if (value >= 0) Recentre();
}

void TAtlasEngine::Zoom(bool out, bool ctrl)
{
    double s = ZoomStep;
    // Ctrl gives the fine step only where ZoomStep is coarser; a ZoomStep below 0.5 is used as it
    // is.
    if (ctrl && ZoomStep >= 0.5) s = kCtrlZoomStep;
    // With ZoomStep 1 a field of 10 goes to 7.07, with Ctrl to about 9.33. Zooming out uses the
    // reciprocal, so one step out undoes one step in.
    double f = std::pow(kZoomFactor, s);
    if (out) f = 1.0 / f;
    double ra = 0;
    double dec = 0;
    Chart->GetCentre(ra, dec);
    CentreOn(ra, dec, Chart->Field * f);
}

void TAtlasEngine::Turn(bool minus, bool ctrl, bool shift)
{
    double s = 1.0;
    if (ctrl) s /= 5.0;
    // Ctrl or Shift alone turns by 2 degrees. Both together would give 0.04 of the full step,
    // which the lower limit raises to 0.1, or 1 degree.
    if (shift) s = std::clamp(s / 5.0, 0.1, 1.0);
    double step = static_cast<double>(kTurnStep) * s;
    if (minus) step = -step;
    Chart->SetRotation(Chart->Rotation + step);
    Recentre();
}

// Works as a toggle: a second call with the document already followed stops following and turns
// the chart back to 0, as does a document without astrometry.
void TAtlasEngine::FollowActiveDocument(TAstroDocument* active)
{
    if (active != nullptr && active->HasAstrometry() && active != FollowedDocument) {
        FollowedDocument = active;
        Chart->SetRotation(active->Image->NorthAngle() * kNavDegToRad);
    } else {
        FollowedDocument = nullptr;
        // An unrotated chart already looks right, so the query and redraw are spared.
        if (!Chart->Rotated) return;
        Chart->SetRotation(0);
    }
    Recentre();
}

void TAtlasEngine::SetMirror(bool mirror)
{
    Chart->Mirror = mirror;
    Recentre();
}

// Moves the centre by an eighth of the field times ZoomStep for a unit of dUp or dLeft. Directions
// refer to the screen, so they are mirrored and rotated into sky directions first; unrotated skips
// the rotation.
void TAtlasEngine::MoveMap(double dUp, double dLeft, bool unrotated)
{
    const double d = Chart->Field;
    double ra = 0;
    double dec = 0;
    Chart->GetCentre(ra, dec);
    double az = 0;
    double alt = 0;
    Chart->CentreAltAz(az, alt);
    const double c = Chart->AltAzMode ? std::cos(alt) : std::cos(dec * kNavDegToRad);
    if (Chart->Mirror) dLeft = -dLeft;
    if (Chart->Rotated && !unrotated) {
        const double r = Chart->Rotation;
        // At a rotation of 90 degrees, dUp = 1 and dLeft = 0 become left 1 and up 0.
        const double left = dLeft * std::cos(r) + dUp * std::sin(r);
        const double up = -dLeft * std::sin(r) + dUp * std::cos(r);
        dLeft = left;
        dUp = up;
    }
    // Dividing by the cosine widens the RA step towards the pole, and the two added terms keep the
    // divisor above zero there. With field 8 and ZoomStep 1, the step is 1/0.59 or about 1.7
    // degrees at declination 60 and 1/0.09 or about 11 at 90.
    const double raStep = dLeft * d / 8.0 / (c + d / 100.0 + 0.01) * ZoomStep;
    const double decStep = dUp * d / 8.0 * ZoomStep;
    if (Chart->AltAzMode) {
        // Azimuth and altitude are in radians while the steps are in degrees. Azimuth takes the
        // step with the opposite sign to RA.
        Chart->SetCentreAltAz(az - raStep * kNavDegToRad, alt + decStep * kNavDegToRad);
        Recentre();
    } else {
        CentreOn(ra + raStep, dec + decStep, 0);
    }
}

void TAtlasEngine::StoreDateInOptions()
{
    const double jd = Chart->GetDate();
    // A chart within an hour of the present, either way, is stored as 0 and not as a fixed date.
    GlobalOptions.Atlas.LastJD = std::fabs(jd - NowUTCJulian()) < kHourOfDays ? 0.0 : jd;
}

// Brings the chart to a search's result: date and computed positions first, then the marks, then
// the centring, whose query and drawing need both. An outcome that found nothing and asks for no
// minor planets changes nothing.
void TAtlasEngine::FindDone(const TFindOutcome& outcome)
{
    if (!outcome.Ok && !outcome.ComputeMinorPlanets) return;
    if (std::fabs(Chart->GetDate() - outcome.JD) > kSameDateDays || outcome.ComputeMinorPlanets) {
        // A failed search that still wants the minor planets computed keeps the chart's own date
        // for them.
        if (outcome.Ok) Chart->SetDate(outcome.JD);
        GlobalMinorPlanets.SetDate(Chart->GetDate());
        GlobalMinorPlanets.CalculateAll();
        GlobalSolarSystem.ComputeAll(Chart->GetDate());
        if (outcome.ComputeMinorPlanets) {
            GlobalOptions.Atlas.ShowAllMinorPlanets = true;
            if (View != nullptr) View->MinorPlanetButtonChanged();
        }
    }
    if (outcome.Ok) {
        // The cast fails for an empty slot as well as for a provider of another type, to which
        // this index would not apply.
        if (outcome.DeepSkyIndex >= 0 &&
            dynamic_cast<TDeepProvider*>(Providers[kSlotDeepSky].get()) != nullptr)
            Providers[kSlotDeepSky]->SetItemFlag(outcome.DeepSkyIndex, true);
        if (outcome.MinorPlanetIndex >= 0 &&
            dynamic_cast<TMinorPlanetsProvider*>(Providers[kSlotMinorPlanets].get()) != nullptr)
            Providers[kSlotMinorPlanets]->SetItemFlag(outcome.MinorPlanetIndex, true);
        if (outcome.VariableStarIndex >= 0 &&
            dynamic_cast<TVariableStarsProvider*>(Providers[kSlotVariableStars].get()) != nullptr)
            Providers[kSlotVariableStars]->SetItemFlag(outcome.VariableStarIndex, true);
        // The layer is switched on because the object found would otherwise not be drawn.
        if (outcome.SolarSystemFound && !GlobalOptions.Atlas.ShowSolarSystem) {
            GlobalOptions.Atlas.ShowSolarSystem = true;
            if (View != nullptr) View->SolarSystemButtonChanged();
        }
        if (outcome.PlutoFound && Providers[kSlotSolarSystem])
            Providers[kSlotSolarSystem]->SetItemFlag(kPlutoItem, true);
        CentreOn(outcome.RA, outcome.Dec, Chart->Field);
    } else {
        Recentre();
    }
    StoreDateInOptions();
}

void TAtlasEngine::SetLayer(TAtlasLayer layer, bool down)
{
    TAtlasOptions& atlas = GlobalOptions.Atlas;
    switch (layer) {
    case TAtlasLayer::Deep:
        atlas.ShowAllDeepsky = down;
        break;
    case TAtlasLayer::Labels:
        atlas.ShowLabel = down;
        break;
    case TAtlasLayer::Ecliptic:
        atlas.ShowEcliptic = down;
        break;
    case TAtlasLayer::Meridian:
        atlas.ShowMeridian = down;
        // Setting the meridian or horizon by hand ends the automatic state.
        HorizonAutoOn = false;
        break;
    case TAtlasLayer::Horizon:
        atlas.ShowHorizon = down;
        HorizonAutoOn = false;
        break;
    case TAtlasLayer::CameraFrame:
        atlas.ShowCameraFrame = down;
        FrameHintTime = platform::MsClock();
        break;
    case TAtlasLayer::Constellations:
        atlas.ShowConstellations = down;
        break;
    case TAtlasLayer::Bounds:
        atlas.ShowBounds = down;
        break;
    case TAtlasLayer::MilkyWay:
        atlas.ShowMilkyWay = down;
        break;
    case TAtlasLayer::EquGrid:
        atlas.ShowEquGrid = down;
        break;
    case TAtlasLayer::SolarSystem:
        atlas.ShowSolarSystem = down;
        break;
    }
    Redraw();
}

// Index 0 is the first catalogue and any other value is stored as the second, so callers must pass
// a valid button index. A running download is cancelled before Recentre queries the providers
// again.
void TAtlasEngine::SetCatalogShown(int32_t which, bool down)
{
    CatalogButtons[which].Down = down;
    MessageVisible = false;
    if (View != nullptr) View->MessageLabelChanged();
    if (which == 1) CancelDownload();
    Recentre();
    TAtlasOptions& atlas = GlobalOptions.Atlas;
    if (which == 0) {
        atlas.Cat1Active = down;
    } else {
        // An online catalogue is never switched on at the next start.
        atlas.Cat2Active = down && GlobalOptions.Catalog2.FormatID == 1;
    }
}

void TAtlasEngine::ClearMinorPlanets()
{
    GlobalOptions.Atlas.ShowAllMinorPlanets = false;
    if (View != nullptr) View->MinorPlanetButtonChanged();
    GlobalMinorPlanets.Clear();
}

void TAtlasEngine::StampSiteHint()
{
    SiteHintTime = platform::MsClock();
}

// Fits the chart between the panel and the status bar, with even sides from 80 to 2000. Bitmap and
// chart get the same size before Recentre draws.
void TAtlasEngine::Resize(int32_t clientWidth, int32_t clientHeight, int32_t statusBarHeight,
                          int32_t panelHeight)
{
    Layout.ClientWidth = clientWidth;
    Layout.ClientHeight = clientHeight;
    Layout.StatusBarHeight = statusBarHeight;
    Layout.PanelHeight = panelHeight;
    const int32_t room = clientHeight - statusBarHeight - panelHeight - 4;
    const int32_t w = std::clamp(clientWidth - 3, kMinChartSide, kMaxChartSide) & ~1;
    int32_t h = std::clamp(room, kMinChartSide, kMaxChartSide) & ~1;
    int32_t top = panelHeight + 2;
    // A very wide window shows a 2:1 chart centred on the room, cut at top
    // and bottom.
    if (w > 2 * h) {
        h = w / 2;
        top = panelHeight + 2 + (room - w / 2) / 2;
    }
    ChartBitmap->SetSize(w, h);
    Chart->SetSize(w, h);
    Layout.BoxLeft = 2;
    Layout.BoxTop = top;
    Layout.BoxWidth = w;
    Layout.BoxHeight = h;
    if (View != nullptr) View->ChartPlaced();
    Recentre();
}

// Takes a paint-box pixel and gives degrees, with RA corrected by at most one turn: -10 becomes
// 350.
void TAtlasEngine::ScreenToRaDec(int32_t x, int32_t y, double& ra, double& dec) const
{
    Chart->PixelToRaDec(x, Chart->Height - y - 1, ra, dec);
    ra *= kNavRadToDeg;
    dec *= kNavRadToDeg;
    if (ra < 0)
        ra += 360.0;
    else if (ra >= 360.0)
        ra -= 360.0;
}

// Takes degrees and works in single precision. False means either no projection or a pixel beyond
// the margin; in the second case x and y are set all the same. With width 800 and margin 10, x may
// run from -10 to 810.
bool TAtlasEngine::RaDecToScreen(float ra, float dec, int32_t margin, int32_t& x, int32_t& y) const
{
    constexpr float kSingleDegToRad = static_cast<float>(kNavDegToRad);
    double px = 0;
    double py = 0;
    if (!Chart->RaDecToPixel(ra * kSingleDegToRad, dec * kSingleDegToRad, px, py)) return false;
    x = RoundClamped(px);
    y = Chart->Height - RoundClamped(py) - 1;
    return x >= -margin && x <= Chart->Width + margin && y >= -margin && y <= Chart->Height + margin;
}

// Unlike RaDecToScreen, it succeeds for a point off the chart and reports that through inside,
// where the border pixels at 0 don't count. When it fails, the outputs are left untouched.
bool TAtlasEngine::MarkPixel(double ra, double dec, int32_t& x, int32_t& y, bool& inside) const
{
    double px = 0;
    double py = 0;
    if (!Chart->RaDecToPixel(ra * kNavDegToRad, dec * kNavDegToRad, px, py)) return false;
    x = RoundClamped(px);
    const int32_t chartY = RoundClamped(py);
    inside = x > 0 && chartY > 0 && x < Layout.BoxWidth && chartY < Layout.BoxHeight;
    y = ChartBitmap->Height() - chartY - 1;
    return true;
}

// Drops the engine's pointers to a document that is going away, before the redraw could use them.
// The two identification pointers are cleared together, even if just one matches.
void TAtlasEngine::DocumentClosing(TAstroDocument* document, const void* object)
{
    MappedImages.ForgetDocument(document);
    // A later document at the same address is not the one followed.
    if (document != nullptr && document == FollowedDocument) FollowedDocument = nullptr;
    bool cleared = false;
    if (document != nullptr && (document == RefStarsDocument || document == ManualRefDocument)) {
        RefStarsDocument = ManualRefDocument = nullptr;
        cleared = true;
    }
    if (object != nullptr && object == FieldDocument) {
        FieldDocument = nullptr;
        cleared = true;
    }
    // Losing only the followed document changes nothing drawn, so no redraw follows.
    if (!cleared) return;
    DrawChart();
    if (View != nullptr) View->InvalidateChart();
}

// A document without astrometry counts as none and so clears the overlay. With rebuild false the
// new state is stored and drawing is left to the caller.
void TAtlasEngine::SetOverlayImage(TAstroDocument* document, bool rebuild)
{
    if (document != nullptr && !document->HasAstrometry()) document = nullptr;
    if (document == FieldDocument) return;
    FieldDocument = document;
    if (document != nullptr) RotatorDelta = 0.0;
    if (!rebuild) return;
    DrawChart();
    if (View != nullptr) View->InvalidateChart();
}

} // namespace ov
