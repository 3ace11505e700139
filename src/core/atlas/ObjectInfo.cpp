/*
 * Turns one catalogue object and a date into the texts and the altitude graph of an information
 * window. Show stores the object, date and local offset and must run first, as the texts and the
 * graph are worked out from those fields. Rising, culmination and setting are searched in UT,
 * starting from a transit, and the local offset is added just before formatting. The Moon's times
 * are searched again from a position taken at the first result, because it moves noticeably within
 * hours. Cells also fills the texts that CopyText returns, so it has to run again after ShiftDays.
 */
#include "atlas/ObjectInfo.h"

#include "astrometry/TSkyProvider.h"
#include "atlas/BrightStarNames.h"
#include "atlas/IAtlasCanvas.h"
#include "atlas/MoonTheory.h"
#include "atlas/PlanetaryTheory.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/TSolarSystem.h"
#include "base/Colors.h"
#include "base/NumericHelpers.h"
#include "base/SexagesimalTexts.h"
#include "base/SliderScales.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/JulianDates.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

// Below magnitude 5.5 a star may be one of the named bright stars.
constexpr double kInfoNamedStarMagLimit = 5.5;
constexpr uint32_t kInfoSkyNight = 0x041038;
constexpr uint32_t kInfoGroundDay = 0x70A040;
constexpr uint32_t kInfoGroundNight = 0x18280A;
constexpr uint32_t kInfoEdgeShade = 0x040404;
constexpr uint32_t kInfoWhite = 0xFFFFFF;
constexpr uint32_t kInfoCursorTextColour = 0xA8D8A8;
constexpr uint32_t kInfoDateTextColour = 0xFFF4E4;

double InfoSiteLon()
{
    return GlobalOptions.Observatory.Lon;
}
double InfoSiteLat()
{
    return GlobalOptions.Observatory.Lat;
}

// "hh:nn" of a Julian date.
std::string InfoHourMinuteText(double jd)
{
    return vcl::FormatDateTime("hh:nn", JulianToDateTime(jd));
}

void InfoMoonAt(double jd, double& ra, double& dec)
{
    double mag = 0.0;
    GlobalSolarSystem.PositionAt(kBodyMoon, jd, ra, dec, mag);
}

// The Moon's refracted altitude nearest to the horizon over 21 steps about
// T with its position fixed at T.
double InfoMoonHorizonPass(double t, double step, double& best)
{
    double ra = 0.0;
    double dec = 0.0;
    InfoMoonAt(t, ra, dec);
    // The steps count from the T passed in, because T itself moves to a better time inside the
    // loop.
    const double t0 = t;
    for (int32_t c = -10; c <= 10; ++c) {
        const double tc = t0 + c * step;
        double az = 0.0;
        double alt = 0.0;
        EquToHorRefracted(ra, dec, InfoSiteLon(), InfoSiteLat(), tc, az, alt);
        // Best belongs to the caller and carries over from pass to pass, so a later pass moves T
        // only where it beats the earlier one.
        if (std::fabs(alt) < best) {
            best = std::fabs(alt);
            t = tc;
        }
    }
    return t;
}

} // namespace

// 100 / 45 = 2.2 gives 2 (east), while 350 / 45 = 7.8 gives 8, which wraps to 0 (north). A
// slightly negative azimuth wraps as well: -45 gives -1 and then 7. The clamp keeps values further
// out within the eight points.
int32_t CompassPointIndex(double azimuth)
{
    int32_t i = RoundClamped(azimuth / 45.0);
    if (i == 8) i = 0;
    if (i < 0) i += 8;
    return std::clamp(i, 0, 7);
}

// The sign is tested before rounding, so 0.3 becomes "+0°"; a minus sign comes from FormatFloat.
std::string SignedDegreesText(double angle)
{
    std::string text = vcl::FormatFloat("0", angle) + "°";
    return angle >= 0.0 ? "+" + text : text;
}

double ObjectAltitudeAt(double ra, double dec, double jd)
{
    double az = 0.0;
    double alt = 0.0;
    EquToHor(ra, dec, InfoSiteLon(), InfoSiteLat(), jd, az, alt);
    return alt;
}

// Julian dates turn over at noon, so local midnight is a half, and adding 0.5 makes it a whole
// number to round to. With JD 2460000.7 and offset 0.25 the sum 2460001.45 rounds to 2460001,
// which gives 2460000.25 UT, or 2460000.5 local.
double NearestLocalMidnight(double jd, double offset)
{
    return RoundClamped(jd + offset + 0.5) - offset - 0.5;
}

// 0.01 day is 14.4 minutes, enough to land clearly on either side even when M carries a rounding
// error.
void DaysAroundMidnight(double m, double offset, int32_t& before, int32_t& after)
{
    before = static_cast<int32_t>(JulianToCalendar(m + offset - 0.01).Day);
    after = static_cast<int32_t>(JulianToCalendar(m + offset + 0.01).Day);
}

// SunRaDec answers in radians and ObjectAltitudeAt takes degrees, hence the division. A Sun at -10
// degrees maps to 0.5 before SmoothStep softens both ends of the ramp.
double DaylightFactor(double jd)
{
    double ra = 0.0;
    double dec = 0.0;
    SunRaDec(jd, ra, dec);
    const double h = ObjectAltitudeAt(ra / kRadPerDeg, dec / kRadPerDeg, jd);
    return SmoothStep(MapRangeClamped(-20.0, 0.0, h, 0.0, 1.0));
}

double RefineMoonTransit(double t)
{
    double ra = 0.0;
    double dec = 0.0;
    InfoMoonAt(t, ra, dec);
    return FindTransitTime(ra, dec, InfoSiteLon(), InfoSiteLat(), t);
}

// The first pass tries an hour either side in steps of 6 minutes (1/240 day), the second 6 minutes
// either side of that result in steps of 36 seconds. Best starts at 3 degrees, which is the limit
// for accepting a time at all.
double RefineMoonHorizonTime(double t)
{
    double best = 3.0;
    double step = 1.0 / 240.0;
    for (int32_t pass = 0; pass < 2; ++pass) {
        t = InfoMoonHorizonPass(t, step, best);
        step /= 10.0;
    }
    return t;
}

// The shift is added after the refinement, because the search needs UT. The day is read from the
// shifted time, so it belongs to the same clock as the hour beside it.
std::string RiseSetTimeText(double t, double shift, bool isMoon)
{
    if (!isMoon) return InfoHourMinuteText(t + shift);
    const double refined = RefineMoonHorizonTime(t) + shift;
    const int32_t day = static_cast<int32_t>(JulianToCalendar(refined).Day);
    return InfoHourMinuteText(refined) + "   [ " + std::to_string(day) + " ]";
}

void TObjectInfo::Show(const TSkyItem& item, int32_t itemIndex, double jd, double localOffset)
{
    Kind = item.Kind;
    Catalog = item.Catalog;
    ItemIndex = itemIndex;
    JD = jd;
    LocalOffset = localOffset;
    ObjRA = item.RA;
    ObjDec = item.Dec;
    ObjMag = item.Mag;
    IsMoon = Kind == kSkyKindSolarSystem && ItemIndex == kBodyMoon;
}

bool TObjectInfo::MarkVisible() const
{
    if (Kind == kSkyKindSolarSystem) return ItemIndex == kBodyPluto;
    return Kind != kSkyKindStar;
}

std::string TObjectInfo::NameLine(const std::string& name) const
{
    // Designations of up to 6 characters go on to the lookup; longer ones do so only for Hipparcos
    // stars.
    if (Kind != kSkyKindStar || (name.size() > 6 && Catalog != kSkySourceHipparcos)) return name;
    std::string word;
    if (ObjMag < kInfoNamedStarMagLimit) word = BrightStarNameAt(ObjRA, ObjDec, ObjMag);
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
    if (word.empty()) word = Translate("Star");
    std::string designation = name;
    // The proper name is cut out of the designation so that it does not appear twice, unless the
    // designation begins with it. "Alp Ori - Betelgeuse" becomes "Alp Ori - ", and the dash with
    // its two neighbours is then dropped, leaving "Alp Ori".
    if (const size_t at = designation.find(word); at != std::string::npos && at >= 1) {
        designation.erase(at, word.size());
        if (designation.size() >= 3 && designation[designation.size() - 2] == '-')
            designation.erase(designation.size() - 3);
    }
    return word + "  [" + designation + "]";
}

std::string TObjectInfo::UTLabel() const
{
    return "UT = " + vcl::FormatDateTime("yyyy mm dd  hh:nn", JulianToDateTime(JD));
}

std::string TObjectInfo::LTLabel() const
{
    return "LT = " + vcl::FormatDateTime("yyyy mm dd  hh:nn", JulianToDateTime(JD + LocalOffset));
}

// Other kinds, and objects of unknown item number, keep the position and magnitude that Show
// stored.
void TObjectInfo::UpdatePosition()
{
    if (ItemIndex < 0) return;
    if (Kind == kSkyKindAsteroid || Kind == kSkyKindComet) {
        GlobalMinorPlanets.PositionAt(ItemIndex, JD, ObjRA, ObjDec, ObjMag);
    } else if (Kind == kSkyKindSolarSystem) {
        GlobalSolarSystem.PositionAt(ItemIndex, JD, ObjRA, ObjDec, ObjMag);
    }
}

void TObjectInfo::ShiftDays(int32_t days)
{
    JD += days;
    UpdatePosition();
}

double TObjectInfo::TransitTime() const
{
    const double t = FindTransitTime(ObjRA, ObjDec, InfoSiteLon(), InfoSiteLat(), JD);
    return IsMoon ? RefineMoonTransit(t) : t;
}

// Rising mirrors setting about the transit: a transit at 0.50 and a setting at 0.75 give a rising
// at 0.25. For the Moon these are first guesses, which RiseSetTimeText refines. Both outputs stay
// untouched when the result is false.
bool TObjectInfo::RiseSetTimes(double& rising, double& setting) const
{
    if (NeverRises(ObjDec, InfoSiteLat()) || IsCircumpolar(ObjDec, InfoSiteLat())) return false;
    const double t = FindTransitTime(ObjRA, ObjDec, InfoSiteLon(), InfoSiteLat(), JD);
    setting = FindSettingTime(ObjRA, ObjDec, InfoSiteLon(), InfoSiteLat(), t);
    rising = 2.0 * t - setting;
    return true;
}

std::string TObjectInfo::CulminationText(double shift) const
{
    const double t = TransitTime();
    return InfoHourMinuteText(t + shift) + "   [ " + SignedDegreesText(ObjectAltitudeAt(ObjRA, ObjDec, t)) +
           " ]";
}

void TObjectInfo::RiseSetTexts(double shift, std::string& rising, std::string& setting) const
{
    setting.clear();
    double rise = 0.0;
    double set = 0.0;
    if (!RiseSetTimes(rise, set)) {
        rising = Translate(NeverRises(ObjDec, InfoSiteLat()) ? "Never" : "Circumpolar");
        return;
    }
    rising = RiseSetTimeText(rise, shift, IsMoon);
    setting = RiseSetTimeText(set, shift, IsMoon);
}

TObjectInfo::TGridTexts TObjectInfo::Cells(bool showUT, std::span<const std::string> labels)
{
    const std::string utSuffix = showUT ? "  " + Translate("UT") : std::string();
    const double shift = showUT ? 0.0 : LocalOffset;
    TGridTexts cells;
    cells[0] = {Translate("RA DEC"), RAToTextS1(ObjRA), DecToTextS0(ObjDec)};
    cells[1] = {Translate("Magnitude"), vcl::FormatFloat(Kind == kSkyKindStar ? "0.00" : "0.0", ObjMag), ""};
    cells[2][0] = Translate("Altazimuth");
    cells[3][0] = Translate("Culmination") + utSuffix;
    cells[4][0] = Translate("Rising") + " / " + Translate("Setting") + utSuffix;
    // Rows 2 to 4 depend on the observatory, so a default site gets asterisks instead of times
    // that would mean nothing.
    if (GlobalOptions.Observatory.IsDefaultSite()) {
        for (int32_t row = 2; row < kRows; ++row)
            cells[row][1] = cells[row][2] = "*";
    } else {
        double az = 0.0;
        double alt = 0.0;
        EquToHor(ObjRA, ObjDec, InfoSiteLon(), InfoSiteLat(), JD, az, alt);
        const size_t point = static_cast<size_t>(CompassPointIndex(az));
        // A chart that passes fewer than eight labels gets empty brackets rather than a read past
        // the end.
        const std::string label = point < labels.size() ? labels[point] : std::string();
        cells[2][1] = AzimuthText(az) + "   [ " + label + " ]";
        cells[2][2] = DegMinText(alt);
        cells[3][1] = CulminationText(shift);
        RiseSetTexts(shift, cells[4][1], cells[4][2]);
    }
    for (int32_t row = 0; row < kRows; ++row)
        CellTexts[row] = {cells[row][1], cells[row][2]};
    return cells;
}

std::string TObjectInfo::CopyText(int32_t row) const
{
    const auto& texts = CellTexts[std::clamp(row, 0, kRows - 1)];
    return texts[0] + " " + texts[1];
}

// Weights run from 0 (night) to 256 (full day). Column i stands for the time M + i / width - 0.5,
// so with 480 columns number 240 is midnight. The reference points into the cache, and a later
// call may overwrite its contents.
const std::vector<int32_t>& TObjectInfo::DaylightWeights(double m, int32_t width) const
{
    const std::array<double, 3> key = {m, InfoSiteLon(), InfoSiteLat()};
    // The size is compared besides the key, because a resized graph needs new weights at the same
    // midnight; it also rejects the empty cache at the start.
    if (key == daylightKey_ && daylightWeights_.size() == static_cast<size_t>(width)) return daylightWeights_;
    daylightWeights_.assign(static_cast<size_t>(width), 0);
    for (int32_t i = 0; i < width; ++i)
        daylightWeights_[static_cast<size_t>(i)] =
            RoundClamped(DaylightFactor(m + static_cast<double>(i) / width - 0.5) * 256.0);
    daylightKey_ = key;
    return daylightWeights_;
}

void TObjectInfo::DrawAltitudeGraph(TImg32& graph, IAtlasCanvas& canvas, int32_t mouseX, bool showUT) const
{
    if (!graph.HasPixels()) return;
    const int32_t w = graph.Width;
    const int32_t h = graph.Height;
    const double m = NearestLocalMidnight(JD, LocalOffset);

    const std::vector<int32_t>& weights = DaylightWeights(m, w);
    for (int32_t j = 0; j < h; ++j) {
        // Graph rows count upwards from the bottom, so the upper half is sky; the canvas texts
        // below count from the top.
        const bool sky = j >= h / 2;
        uint32_t day = sky ? kGraphDay : kInfoGroundDay;
        uint32_t night = sky ? kInfoSkyNight : kInfoGroundNight;
        if (!sky) {
            // The green grows with the distance below the horizon, capped at 255 to stay within
            // its byte.
            const uint32_t green = static_cast<uint32_t>(std::min(h / 2 - j, 255)) << 8;
            day = ColorAdd(day, green);
            night = ColorAdd(night, green);
        }
        if (j == 0) {
            day = ColorAdd(day, kInfoEdgeShade);
            night = ColorAdd(night, kInfoEdgeShade);
        }
        if (j == h - 1) {
            day = ColorSub(day, kInfoEdgeShade);
            night = ColorSub(night, kInfoEdgeShade);
        }
        uint32_t* row = graph.PixelPtr(0, j);
        for (int32_t i = 0; i < w; ++i)
            row[i] = ColorBlend(day, night, weights[i]);
    }

    for (int32_t k = 0; k <= 24; ++k) {
        // Hourly dots span columns 1 to w - 2, which keeps them off the border. An altitude of 0
        // falls on the middle row, 90 on the top one and -90 on the bottom one.
        const int32_t x = RoundClamped(k / 24.0 * (w - 3)) + 1;
        const double alt = ObjectAltitudeAt(ObjRA, ObjDec, m + k / 24.0 - 0.5);
        graph.DrawStar(x, RoundClamped((alt / 180.0 + 0.5) * (h - 1)), kInfoWhite, 1.0, 0);
        // Hour 0 is local noon, so these lines stand at 18, 21, 0, 3 and 6 o'clock local time,
        // with midnight the strongest.
        if (k == 6 || k == 9 || k == 12 || k == 15 || k == 18) {
            const int32_t weight = k == 12 ? 90 : 60;
            for (int32_t j = 0; j < h; ++j)
                graph.SetPixel(x, j, ColorBlend(kInfoWhite, graph.GetPixel(x, j), weight));
        }
    }

    canvas.SetTransparentBackground();
    int32_t before = 0;
    int32_t after = 0;
    DaysAroundMidnight(m, LocalOffset, before, after);
    const int32_t textY = h - canvas.TextHeight("00") - 4;
    canvas.SetFontColor(kInfoWhite);
    canvas.TextOut(6, textY, vcl::Format("%.2d", {before}));
    canvas.TextOut(w - canvas.TextWidth("00") - 6, textY, vcl::Format("%.2d", {after}));

    // F is the mouse's distance from midnight in days, -0.5 to 0.5 across the graph; without a
    // mouse it is 0 and the text shows midnight.
    const bool over = mouseX > 0;
    const double f = over ? (mouseX - w / 2.0) / w : 0.0;
    // Local midnight is the zero of F, so UT only needs the offset taken off: F = 0 with offset
    // 0.25 gives -0.25, then 0.75, or 18:00. The time is rounded to half hours, but the altitude
    // beside it is taken at the exact F.
    double shown = showUT ? f - LocalOffset : f;
    if (shown < 0.0) shown += 1.0;
    shown = RoundClamped(48.0 * shown) / 48.0;
    std::string cursor = vcl::FormatDateTime("hh:nn", shown);
    if (over) cursor += "  " + SignedDegreesText(ObjectAltitudeAt(ObjRA, ObjDec, m + f));
    canvas.SetFontColor(kInfoCursorTextColour);
    canvas.TextOut((w - canvas.TextWidth(cursor) + 2) / 2, textY, cursor);

    canvas.SetFontColor(kInfoDateTextColour);
    canvas.TextOut(6, 5,
                   vcl::FormatDateTime("yyyy mmm dd", JulianToDateTime(showUT ? JD : JD + LocalOffset)));

    // The rest shows the object's distance from the Moon and the Moon's phase, which has no use
    // for the Moon itself.
    if (IsMoon) return;
    const double tm = over ? m + f : m;
    double sunRA = 0.0;
    double sunDec = 0.0;
    SunRaDec(tm, sunRA, sunDec);
    double moonRA = 0.0;
    double moonDec = 0.0;
    MoonRaDecForObserver(tm, 0.0, moonRA, moonDec);
    // The arguments are both right ascensions and then both declinations, in radians. The Moon's
    // position comes in degrees and is converted, while the Sun's is already in radians.
    const double distance = AngularDistanceRad(ObjRA * kRadPerDeg, moonRA * kRadPerDeg, ObjDec * kRadPerDeg,
                                               moonDec * kRadPerDeg) /
                            kRadPerDeg;
    const std::string text = std::to_string(RoundClamped(distance)) + "°";
    canvas.TextOut(w - canvas.TextWidth(text) - 2, 5, text);
    // The width of "000°" is reserved whatever the number, so the disk stays put as the distance
    // gains or loses digits.
    graph.DrawPhaseDiskBright(w - canvas.TextWidth("000°") - 15, h - 14, 10,
                              LunationPhase(sunRA, sunDec, moonRA * kRadPerDeg, moonDec * kRadPerDeg), 0.0);
}

} // namespace ov
