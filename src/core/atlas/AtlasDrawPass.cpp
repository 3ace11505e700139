/*
 * Paints the star chart in one pass, back to front, on a bitmap reached both through a canvas and
 * through a pixel surface. DrawChart lays down the backgrounds, overlaid images, grids and frames,
 * then walks Refs, the result of the last query, asks each provider for its item and picks a look
 * by kind; the free functions supply radii, visibility and texts. On the way it stores projected
 * positions back into Refs and refills StarRefs and ObjectRefs. The time label and the marks come
 * last, on the same canvas, so that nothing drawn earlier covers them.
 */
#include "atlas/AtlasDrawPass.h"

#include "atlas/AtlasPanelTimers.h"
#include "atlas/AtlasSymbols.h"
#include "atlas/CameraFrames.h"
#include "atlas/ChartOverlays.h"
#include "atlas/FindObject.h"
#include "atlas/IAtlasCanvas.h"
#include "atlas/IAtlasView.h"
#include "atlas/MappedImageDrawing.h"
#include "atlas/TAtlasEngine.h"
#include "atlas/TAtlasTarget.h"
#include "atlas/TSolarSystem.h"
#include "base/TimeUTC.h"
#include "base/geometry/AngleUnits.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "platform/Processor.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/JulianDates.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>

namespace ov {

namespace {

// Indexed by the rounded magnitude. The scale stays at 128 up to magnitude 4, then falls by about
// the square root of two per magnitude, so it halves every two: 128 at 4, 64 at 6, 32 at 8.
constexpr std::array<int32_t, 18> kSymbolScales = {128, 128, 128, 128, 128, 90, 64, 45, 32,
                                                   23,  16,  12,  8,   6,   4,  3,  2,  2};

// Indexed by body number, so the order of the rows must match the kBody constants. The two rows
// with colour 0 belong to the Moon and the Sun: the pass reads just their semi-diameters and sets
// its own smallest radii for them.
constexpr std::array<TChartBody, kSolarSystemBodies> kChartBodies = {{
    {2.3962, 5, 0},
    {3.35, 4, 0xA0B0B0},
    {8.41, 4, 0xFFFFF8},
    {959.63, 5, 0},
    {4.68, 4, 0xFFA040},
    {95.22, 4, 0xFFFFA0},
    {78.31, 4, 0xE8D4C8},
    {35.02, 4, 0x40B8D4},
    {33.55, 4, 0x3090D8},
    {2.07, 4, 0x787878},
}};

// Canvas colours ($00BBGGRR) of the pass.
constexpr uint32_t kBodyLabelColour = 0xA0A088;
constexpr uint32_t kTimeLabelColour = 0x8C8C8C;
constexpr uint32_t kTelescopeMarkColour = 0x50B080;
constexpr uint32_t kSecondMarkColour = 0x606060;
// In the canvas order this is blue 255, green 164, red 32, a light blue. Given to a surface call,
// which takes red first, the same number would come out orange.
constexpr uint32_t kReferenceStarColour = 0xFFA420;
// Surface colours ($00RRGGBB).
constexpr uint32_t kImageOutlineColour = 0x28283C;
constexpr uint32_t kFieldOutlineColour = 0x904080;
constexpr uint32_t kRotatorFlashColour = 0xFFD090;
constexpr uint32_t kRotatorFrameColour = 0xB060A0;
constexpr uint32_t kSunGlowColour = 0x444434;
constexpr uint32_t kMoonGlowColour = 0x142434;

// True while fewer than ms milliseconds have passed since stamp, a reading of the same clock.
// Storing a fresh reading in a hint's time field is what starts that hint again.
bool MsSince(double stamp, double ms)
{
    return platform::MsClock() - stamp < ms;
}

} // namespace

// The document fills a flat array of RA, Dec pairs, which is regrouped here into points. On
// failure corners keeps its old contents, so callers must test the result before using it.
bool DocumentCorners(const TAstroDocument& document, double angle, std::array<TSkyRaDec, 4>& corners)
{
    std::array<double, 8> c{};
    if (!document.GetCornerSkyCoords(c, angle)) return false;
    for (size_t i = 0; i < 4; ++i)
        corners[i] = {c[2 * i], c[2 * i + 1]};
    return true;
}

// Minor planets and comets need two switches at once, their own and ShowAllMinorPlanets. Any kind
// without a case of its own falls under ShowAllDeepsky; DrawChart deals with stars and
// solar-system bodies before it asks here.
bool ObjectKindShown(int32_t kind, const TAtlasOptions& options)
{
    switch (kind) {
    case kSkyKindGalaxyGroup:
        return false;
    case kSkyKindAsteroid:
        return options.ShowAsteroids && options.ShowAllMinorPlanets;
    case kSkyKindComet:
        return options.ShowComets && options.ShowAllMinorPlanets;
    case kSkyKindNamedStar:
        return options.ShowBayerLabel;
    case kSkyKindVariableStar:
        return options.ShowVST;
    default:
        return options.ShowAllDeepsky;
    }
}

std::string CatalogErrorText(int32_t index)
{
    // Eight digits hold any 32-bit value, so the conversion cannot run out of room and the zero
    // padding below never gets a negative count. The unsigned cast avoids a minus sign: 255 gives
    // 000000FF and -1 gives FFFFFFFF.
    std::array<char, 8> digits{};
    const auto [end, ec] =
        std::to_chars(digits.data(), digits.data() + digits.size(), static_cast<uint32_t>(index), 16);
    std::string hex(digits.data(), end);
    hex = UpperCaseAscii(std::string(8 - hex.size(), '0') + hex);
    return "Internal catalog error: " + hex;
}

int32_t TAtlasEngine::ObjectSymbolScale(double mag)
{
    // Clamping keeps very bright and very faint items inside the table: magnitude -1 uses entry 0
    // and magnitude 25 uses entry 17, while 10.3 rounds to entry 10 and gives 16.
    const int32_t i = std::clamp(RoundClamped(mag), 0, static_cast<int32_t>(kSymbolScales.size()) - 1);
    return kSymbolScales[static_cast<size_t>(i)];
}

double StarDiscRadius(float mag, float starMagOffset, int32_t lumStars)
{
    // The radius falls in a straight line with magnitude, by 0.7 pixels per magnitude at lumStars
    // 0 and not at all at 20, where every star reaches the upper limit of 8. With magnitude 6,
    // offset 0 and lumStars 10 the slope is 0.35 and the radius 9 - 2.1 = 6.9.
    const double r = 9.0 - (static_cast<double>(mag) + starMagOffset) * 0.7 * (20 - lumStars) * 0.05;
    return std::clamp(r, 0.06, 8.0);
}

const TChartBody& ChartBody(int32_t body)
{
    if (body < 0 || body >= kSolarSystemBodies) body = kBodyPluto;
    return kChartBodies[static_cast<size_t>(body)];
}

double BodyRadiusPixels(double pixelsPerDegree, int32_t body, double distanceAU)
{
    // A body at no distance has no size to show.
    if (!(distanceAU > 0.0)) return 0.0;
    // Twice the semi-diameter over the distance is the apparent diameter in arcseconds; 7200 both
    // halves it and turns it into degrees. The Sun at 1 AU with 100 pixels per degree gives 100 *
    // 1919.26 / 7200, about 26.7 pixels.
    return pixelsPerDegree * (2.0 * ChartBody(body).SemiDiameter / distanceAU) / 7200.0;
}

std::string ChartTimeText(double jd, double utcOffset)
{
    // In this pattern mm is the month, so the minutes have to be written nn.
    constexpr std::string_view pattern = "yyyy-mm-dd  hh:nn";
    const double ut = jd - kJulianDateTimeOffset;
    return "UT = " + vcl::FormatDateTime(pattern, ut) +
           "      LT = " + vcl::FormatDateTime(pattern, ut + utcOffset);
}

// Layers are painted over one another, so the order of the steps decides what stays visible.
// Besides drawing, the pass updates the cached positions in Refs and rebuilds the star and object
// lists with their counts.
void TAtlasEngine::DrawChart()
{
    if (!Chart || !ChartBitmap || View == nullptr) return;
    const TAtlasOptions& options = GlobalOptions.Atlas;
    const TObservatoryOptions& observatory = GlobalOptions.Observatory;
    TAChart& chart = *Chart;
    const bool blinking = View->BlinkRunning();
    const int32_t phase = View->BlinkPhase() & 1;

    // 1. The canvas over the bitmap and the surface over the same pixels.
    View->ApplyLabelFont();
    IAtlasCanvas& canvas = View->ChartCanvas();
    canvas.SetBrushColor(0);
    TImg32 surface(true);
    surface.AttachBitmap(*ChartBitmap);
    TAtlasTarget target;
    InitScreenTarget(target, &canvas, &surface, chart.Width, chart.Height);
    // Canvas and surface share these pixels, so the clearing must come before the first layer;
    // later it would wipe what either had drawn.
    surface.Fill(0);

    // 2.-4. Background layers and the overlaid images.
    if (options.ShowMilkyWay && MilkyWay) DrawMilkyWay(target, chart, *MilkyWay);
    if (options.ShowHorizon) ShadeBelowHorizon(surface, chart);
    if (MappedImagesDrawn(View->ImagesHidden(), blinking, phase)) {
        const uint32_t colour =
            static_cast<uint32_t>(blinking ? options.ImagesBlinkColor : options.ImagesColor);
        const double opacity = blinking ? options.ImagesBlinkOpacity : options.ImagesOpacity;
        for (int32_t i = 0; i < MappedImages.Count(); ++i) {
            const TChartMappedImage& image = MappedImages.Items(i);
            DrawMappedImage(target, chart, colour, opacity, image, platform::GetPermitSSE());
            // Over 2 degrees the frame follows a closed curve of many outline points, since four
            // corners alone would not show how the projection bends the edges. At exactly 2
            // degrees the four corners are still used.
            if (image.FieldDeg > 2.0) {
                std::array<TSkyRaDec, kClosedCurvePoints> outline{};
                for (size_t k = 0; k < outline.size(); ++k)
                    outline[k] = {image.OutlineRA[k], image.OutlineDec[k]};
                DrawClosedCurve(target, chart, kImageOutlineColour, outline, false);
            } else {
                DrawQuadrilateral(target, chart, kImageOutlineColour, image.Corners, false);
            }
            if (options.ShowFrameDirection)
                DrawPolyline(target, chart, kImageOutlineColour, 2, image.TopMarker);
        }
    }

    // 5. Grids.
    if (options.ShowHorizon) DrawCompassLabels(target, chart);
    if (options.ShowMeridian) DrawAltAzGrid(target, chart);
    if (options.ShowEquGrid) DrawEquatorialGrid(target, chart);
    if (options.ShowEcliptic) DrawEcliptic(target, chart);

    // 6. The outline of the field document's image, and the rotator's target.
    if (FieldDocument != nullptr && FieldDocument->HasAstrometry()) {
        std::array<TSkyRaDec, 4> corners{};
        const bool haveCorners = DocumentCorners(*FieldDocument, 0.0, corners);
        // FieldSize is in radians, hence the conversion before the same 2 degree test as for the
        // overlaid images. A wide field whose outline cannot be had gets no frame; the corners do
        // not stand in for it.
        if (FieldDocument->Image->FieldSize() * kDegPerRad > 2.0) {
            std::array<double, kFieldOutlinePoints> ra{}, dec{};
            if (FieldDocument->GetFieldOutline(ra, dec, 0.0)) {
                std::array<TSkyRaDec, kFieldOutlinePoints> outline{};
                for (size_t k = 0; k < outline.size(); ++k)
                    outline[k] = {ra[k], dec[k]};
                DrawClosedCurve(target, chart, kFieldOutlineColour, outline, false);
            }
        } else if (haveCorners) {
            DrawQuadrilateral(target, chart, kFieldOutlineColour, corners, false);
        }
        if (options.ShowFrameDirection) {
            std::array<double, 6> m{};
            if (FieldDocument->GetTopMarkerSkyCoords(m)) {
                const std::array<TSkyRaDec, 3> marker = {{{m[0], m[1]}, {m[2], m[3]}, {m[4], m[5]}}};
                DrawPolyline(target, chart, kFieldOutlineColour, 2, marker);
            }
        }
        // This call overwrites corners with the frame turned by RotatorDelta degrees, so it has to
        // follow the drawing of the unturned frame above. The colour alternates with the lowest
        // bit of the flash phase.
        if (RotatorVisible && RotatorDelta != 0.0 &&
            DocumentCorners(*FieldDocument, RotatorDelta * kRadPerDeg, corners)) {
            const uint32_t colour =
                (View->RotatorFlashPhase() & 1) != 0 ? kRotatorFlashColour : kRotatorFrameColour;
            DrawQuadrilateral(target, chart, colour, corners, true);
        }
    }

    // 7.-10. Camera frame, mosaic and constellations.
    const uint32_t grid = options.ShowEquGrid ? 0x102410u : 0u;
    const double frameW = observatory.CCDFieldX, frameH = observatory.CCDFieldY;
    // With the equatorial grid on, the frame colour is raised so that it stands out from the grid
    // lines: 0x4C544C + 0x102410 = 0x5C785C. The last argument stays true for two seconds after
    // FrameHintTime.
    if (options.ShowCameraFrame)
        DrawCameraFrame(target, chart, 0x4C544C + grid, frameW, frameH, observatory.CCDAngle,
                        MsSince(FrameHintTime, 2000.0));
    // The mosaic gets a quarter of that raise, 0x040904, which gives 0x446944. The shift is
    // harmless because the low two bits of each colour byte in grid are zero, so nothing spills
    // into the next byte.
    if (MosaicVisible)
        DrawMosaicTiles(target, chart, (grid >> 2) + 0x406040, frameW, frameH, FrameAngle, MosaicOverlap,
                        MosaicCols, MosaicRows, nullptr);
    if (options.ShowConstellations) DrawConstellationLines(target, chart);
    if (options.ShowBounds) DrawConstellationBoundaries(target, chart);
    if (options.ShowConstellations || options.ShowBounds) DrawConstellationNames(target, chart);

    // 11. The items.
    ObjectCount = 0;
    // Both lists start empty on each pass and fill in the order of Refs, so indexes into them from
    // an earlier pass no longer hold.
    StarCount = 0;
    // Turns a percentage into a scale where 256 is full: 50 percent becomes 128.
    const int32_t saturation = RoundClamped(options.StarsSaturation * 256.0 / 100.0);
    const int32_t textHeight = canvas.TextHeight("dp");
    const double w = chart.TrueFieldWidth();
    const int32_t objectMargin = (chart.Width + chart.Height) / 10;
    const int32_t boxHeight = chart.Height;
    // Symbols shrink as the field widens and grow with the chart's height. A field 2 degrees wide
    // on a chart 600 pixels high gives 41 * 300 / 600 = 20.5, so an object of magnitude 8 gets a
    // size of 32 * 14 / 20.5, rounded to 22.
    const double symbolDivisor = (w * 20.0 + 1.0) * 300.0 / boxHeight;
    // Pixels per unit of an object's axes, 0.075 for the same 2 degree, 600 pixel chart. The tiny
    // addend keeps a zero field width from dividing by zero.
    const double axisScale = boxHeight / 4000.0 / (w + 0.000001);
    // Added to each item's magnitude before its symbol is drawn, so the same item counts as
    // fainter on a wider field: -2.5 at 0.9 degrees, about +1.2 at 9.9. The 0.1 keeps the
    // logarithm finite at width zero.
    const double labelMag = 1.6 * std::log(w + 0.1) - 2.5;
    const int32_t chosenMinorPlanet = LastMinorPlanetIndex();

    // 12. Every reference of the last query up to the first without a provider.
    TSkyItem item;
    const int32_t refCount = static_cast<int32_t>(Refs.size());
    for (int32_t i = 0; i < refCount; ++i) {
        TSkyItemRef& ref = Refs[static_cast<size_t>(i)];
        if (ref.Provider == nullptr) break;
        // An item the catalogue cannot give is reported once and not drawn:
        // what it holds then is the provider's empty item.
        if (!ref.Provider->GetItem(ref.Index, item, ref.Provider->NamesWhileDrawing())) {
            if (ReportCatalogError) {
                // Cleared before the box opens, so a repaint while the box is up does not raise a
                // second one.
                ReportCatalogError = false;
                vcl::ShowErrorBox("Error", CatalogErrorText(ref.Index));
            }
            continue;
        }
        const int32_t kind = item.Kind;
        int32_t x = 0, y = 0;
        // The projected place is kept in the reference, and later passes over the same Refs reuse
        // it unchecked. Whatever moves, turns or resizes the chart must therefore renew Refs or
        // set X back to kNotProjected. An item that falls outside stays unprojected and is tried
        // again next time.
        if (ref.X == TSkyItemRef::kNotProjected) {
            // A star's centre must lie on the chart, but other symbols may reach in from outside.
            // On an 800 by 600 chart they are kept up to 140 pixels beyond the edge.
            const int32_t margin = kind == kSkyKindStar ? 0 : objectMargin;
            if (!RaDecToScreen(static_cast<float>(item.RA), static_cast<float>(item.Dec), margin, x, y))
                continue;
            ref.X = static_cast<int16_t>(x);
            ref.Y = static_cast<int16_t>(y);
        } else {
            x = ref.X;
            y = ref.Y;
        }
        // The surface counts rows from the bottom and the canvas from the top: on a surface 600
        // high, y = 0 becomes row 599. Surface calls below take sy, canvas calls take y.
        const int32_t sy = surface.Height - y - 1;

        if (kind == kSkyKindStar) {
            // While blinking, stars vanish in phase 0 but are still entered in StarRefs, so the
            // list does not change with the blink.
            if (!(blinking && phase == 0)) {
                const double r = StarDiscRadius(item.Mag, chart.StarMagOffset, options.LumStars);
                if (options.StarsColor != 0 && item.BV != 99.0f)
                    surface.DrawStarByColorIndex(x, sy, item.BV, r, saturation, options.StarsHalo);
                else
                    surface.DrawStar(x, sy, 0xFFFFFF, r, options.StarsHalo);
            }
            // The entry is written before the limit is tested. Once the count reaches
            // kMaxStarCount, further stars overwrite the entry at that index, so StarRefs needs
            // kMaxStarCount + 1 places; ObjectRefs follows the same scheme with its own limit.
            StarRefs[static_cast<size_t>(StarCount)] = ref;
            if (StarCount < kMaxStarCount) ++StarCount;
            continue;
        }

        if (kind == kSkyKindSolarSystem) {
            if (!options.ShowSolarSystem) continue;
            const int32_t body = ref.Index;
            // Info1 holds the distance in millionths of an AU, so 5200000 means 5.2 AU. A zero
            // distance gives radius 0, and the minimum sizes below then apply.
            const double s = BodyRadiusPixels(chart.PixelsPerDegree(), body, item.Info1 / 1e6);
            if (body == kBodySun) {
                if (chart.Field > 1.5)
                    surface.FillDiskSoft(x, sy, RoundClamped((chart.Width + chart.Height) * 0.12),
                                         kSunGlowColour, 1.0f);
                surface.DrawBodyDisk(x, sy, static_cast<float>(std::max(5.0, s)));
            } else if (body == kBodyMoon) {
                const double p = item.Info2 / 1000.0;
                // q is 1 at p = 0.5 and falls to 0 at p = 0 and p = 1; the glow's radius and
                // strength both follow q + 0.3. For p = 0.25 on an 800 by 600 chart, q is 0.5, the
                // strength 0.8 and the radius 101 pixels.
                const double q = 1.0 - 2.0 * std::abs(p - 0.5);
                if (chart.Field > 2.0)
                    surface.FillDiskSoft(x, sy, RoundClamped((chart.Width + chart.Height) * 0.09 * (q + 0.3)),
                                         kMoonGlowColour, static_cast<float>(q + 0.3));
                surface.DrawPhaseDisk(x, sy, std::max(6, RoundClamped(s)), p,
                                      chart.EclipticAngleAt(item.RA * kRadPerDeg, item.Dec * kRadPerDeg));
            } else {
                const TChartBody& look = ChartBody(body);
                surface.DrawDisk(x, sy, look.Colour, std::max(look.SmallestRadius, RoundClamped(s)));
                // ChartBody accepts any number, but the label lookup does not, hence the range
                // test. The names of the bodies start at entry 8 of Labels.
                if (options.ShowLabel && body >= 0 && body < kSolarSystemBodies) {
                    canvas.SetFontColor(kBodyLabelColour);
                    canvas.SetTransparentBackground();
                    canvas.TextOutHalo(x + 4, y + 4, chart.Labels[static_cast<size_t>(8 + body)],
                                       options.FontOutline);
                }
            }
            // Solar-system bodies enter neither StarRefs nor ObjectRefs.
            continue;
        }

        // Hidden kinds leave before they are recorded, so ObjectRefs lists just the objects drawn.
        if (!ObjectKindShown(kind, options)) continue;

        const bool minorBody = kind == kSkyKindAsteroid || kind == kSkyKindComet;
        const int32_t size = RoundClamped(ObjectSymbolScale(item.Mag) * 14 / symbolDivisor);
        // For asteroids and comets Info1 is the index compared with the chosen minor planet below,
        // not an axis length, so they get a fixed size of 2 units.
        const double sx = minorBody ? 2.0 * axisScale : item.Info1 * axisScale;
        const double syAxis = minorBody ? 2.0 * axisScale : item.Info2 * axisScale;
        const bool highlight = minorBody && item.Info1 == chosenMinorPlanet;
        // North is taken at the item's own chart pixel (y up).
        const double angle = kind == kSkyKindAsteroid
                                 ? 0.0
                                 : chart.NorthAngleAt(x, chart.Height - 1 - y) + item.Info3 * kRadPerDeg;
        DrawObjectSymbol(canvas, &surface, x, y, size, static_cast<float>(item.Mag + labelMag),
                         static_cast<float>(sx), static_cast<float>(syAxis), static_cast<float>(angle),
                         chart.Mirror, kind, item.Name, false, highlight, textHeight);
        ObjectRefs[static_cast<size_t>(ObjectCount)] = ref;
        ObjectCount = std::min(ObjectCount + 1, kMaxObjectCount);
    }

    // 13. Marks over the chart.
    UpdateTimeLabel();
    if (RefStarsDocument != nullptr) DrawReferenceStars();
    DrawTelescopeMark();
    DrawSecondMark();
    // The position readout is left alone during blinking, when the pass repeats for the blink and
    // not for a new centre.
    if (!blinking) {
        double ra = 0.0, dec = 0.0;
        chart.GetCentre(ra, dec);
        View->ShowPositionInfo(ra, dec);
    }
}

// TimeLabelText mirrors the line drawn on the chart and is emptied whenever the label is not
// shown.
void TAtlasEngine::UpdateTimeLabel()
{
    const TAtlasOptions& options = GlobalOptions.Atlas;
    if (!options.ShowTimePanel || !Chart || View == nullptr) {
        TimeLabelText.clear();
        return;
    }
    IAtlasCanvas& canvas = View->ChartCanvas();
    canvas.SetTransparentBackground();
    canvas.SetFontColor(kTimeLabelColour);
    std::string text = ChartTimeText(Chart->GetDate(), LocalUTCOffset());
    // In altazimuth mode the site, or a request to set it, is added for ten seconds after
    // SiteHintTime.
    if (Chart->AltAzMode && MsSince(SiteHintTime, 10000.0)) {
        const TObservatoryOptions& observatory = GlobalOptions.Observatory;
        text += "      ";
        text += observatory.IsDefaultSite() ? Translate("Please set observatory location")
                                            : observatory.SiteText();
    }
    // Measured up from the bottom of the window, less BoxTop because the canvas starts at the
    // chart box. With a client height of 700, status bar 20, BoxTop 60, scale 1 and text 15 high,
    // y is 700 - 20 - 60 - 8 - 15 = 597.
    const int32_t y = Layout.ClientHeight - Layout.StatusBarHeight - Layout.BoxTop -
                      RoundClamped(8.0 * Layout.PixelScale) - canvas.TextHeight("dp");
    canvas.TextOutHalo(10, y, text, options.FontOutline);
    // Stored before the mode word is drawn, so that word is not part of it.
    TimeLabelText = text;
    // The mode word shares the row with the time text, so it needs a window wide enough for both:
    // more than 750 pixels at scale 1.5. It shows for three seconds after ModeHintTime.
    if (MsSince(ModeHintTime, 3000.0) && Layout.ClientWidth > RoundClamped(500.0 * Layout.PixelScale)) {
        const std::string mode = UpperCaseAscii(Translate(Chart->AltAzMode ? "Altazimuth" : "Equatorial"));
        canvas.TextOutHalo(Layout.ClientWidth - canvas.TextWidth(mode) - 10, y, mode, options.FontOutline);
    }
}

void TAtlasEngine::DrawTelescopeMark()
{
    int32_t x = 0, y = 0;
    // A negative RA means there is no position to mark. The margin of 30 equals the reach of the
    // strokes, so a mark centred just off the chart still shows the arm that reaches in.
    if (View == nullptr || TelescopeRA < 0.0 ||
        !RaDecToScreen(static_cast<float>(TelescopeRA), static_cast<float>(TelescopeDec), 30, x, y))
        return;
    IAtlasCanvas& canvas = View->ChartCanvas();
    canvas.SetPenColor(kTelescopeMarkColour);
    canvas.SetPenStyle(TAtlasPenStyle::Solid);
    // Four strokes run from 4 to 30 pixels out, which leaves the marked spot itself uncovered.
    for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        canvas.MoveTo(x + 4 * dx, y + 4 * dy);
        canvas.LineTo(x + 30 * dx, y + 30 * dy);
    }
}

void TAtlasEngine::DrawSecondMark()
{
    int32_t x = 0, y = 0;
    // The same scheme as the telescope mark: a negative RA switches it off, and the margin matches
    // the 26 pixel reach.
    if (View == nullptr || SecondRA < 0.0 ||
        !RaDecToScreen(static_cast<float>(SecondRA), static_cast<float>(SecondDec), 26, x, y))
        return;
    IAtlasCanvas& canvas = View->ChartCanvas();
    canvas.SetPenColor(kSecondMarkColour);
    canvas.SetPenStyle(TAtlasPenStyle::Solid);
    // Diagonal strokes keep this mark apart from the upright telescope cross when both fall on the
    // same place.
    for (const auto& [dx, dy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
        canvas.MoveTo(x + 8 * dx, y + 8 * dy);
        canvas.LineTo(x + 26 * dx, y + 26 * dy);
    }
}

void TAtlasEngine::DrawReferenceStars()
{
    if (View == nullptr || RefStarsDocument == nullptr || !Chart) return;
    IAtlasCanvas& canvas = View->ChartCanvas();
    canvas.SetPenColor(kReferenceStarColour);
    canvas.SetPenStyle(TAtlasPenStyle::Solid);
    for (const TStarItem& star : RefStarsDocument->Stars.Items()) {
        // Either flag is enough for a star to be marked.
        if (!star.AstroRef && !star.PhotoRef) continue;
        // A star just off the chart still projects; the canvas clips its strokes.
        double px = 0.0, py = 0.0;
        // This projection takes radians and returns pixels counted from the bottom, unlike
        // RaDecToScreen, which is given degrees; hence the flip below. On a chart 600 high, py =
        // 10.2 becomes y = 589.
        if (!Chart->RaDecToPixel(static_cast<float>(star.RA) * static_cast<float>(kRadPerDeg),
                                 static_cast<float>(star.Dec) * static_cast<float>(kRadPerDeg), px, py))
            continue;
        const int32_t x = RoundClamped(px), y = Chart->Height - RoundClamped(py) - 1;
        for (const auto& [dx, dy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
            canvas.MoveTo(x + 3 * dx, y + 3 * dy);
            canvas.LineTo(x + 6 * dx, y + 6 * dy);
        }
    }
}

} // namespace ov
