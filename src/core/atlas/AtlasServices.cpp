// What the atlas engine does for other windows and the scripts: the
// telescope marks, a field shown on request, the drawn stars and objects,
// a minor body's motion, and the web pages of the popup menu.

#include "atlas/TAtlasEngine.h"

#include "atlas/IAtlasView.h"
#include "atlas/TMinorPlanets.h"
#include "base/SexagesimalTexts.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "ui/PreconditionBoxes.h"
#include "ui/Translate.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

#include <algorithm>
#include <numbers>

namespace ov {

namespace {

// Handed to RaDecToScreen, where it takes part in deciding whether the mark counts as on the
// chart; the second mark has its own value.
constexpr int32_t kTelescopeMargin = 30;
constexpr int32_t kSecondMargin = 26;
// Shortest time between two unforced redraws. With 10 ms the second mark may redraw up to twenty
// times as often as the telescope's mark with 200 ms.
constexpr uint32_t kTelescopeRedrawMs = 200;
constexpr uint32_t kSecondRedrawMs = 10;
constexpr double kShownFieldShare = 0.693;
constexpr double kServiceDegToRad = std::numbers::pi / 180.0;
constexpr double kMotionMinutes = 3.0;
constexpr double kMinAladinField = 0.01;
constexpr double kMaxAladinField = 50.0;
// Around a named object SIMBAD looks 12 arcseconds wide.
constexpr double kSimbadNamedRadius = 12.0 / 3600.0;
// The image window centres the star only when it nears the edge.
constexpr int32_t kManualStarMark = 2;

// The item of List[Index] among its first Count entries.
bool ListedItem(const std::vector<TSkyItemRef>& list, int32_t count, int32_t index, bool full, TSkyItem& item)
{
    // The index is held against both Count and the list's real size, as the two are passed
    // separately. A negative index or an entry without a provider fails as well, and Item is then
    // left untouched.
    if (index < 0 || index >= count || index >= static_cast<int32_t>(list.size())) return false;
    const TSkyItemRef& ref = list[static_cast<size_t>(index)];
    if (ref.Provider == nullptr) return false;
    return ref.Provider->GetItem(ref.Index, item, full);
}

} // namespace

// TelescopeTick and SecondTick hold the tick of the last redraw, so that a
// mount reporting faster than the throttle still moves its mark.
bool TAtlasEngine::SetTelescopePosition(double ra, double dec, bool force, bool hideSecond, bool visible)
{
    // A negative RA stands for "no position": both setters test ra >= 0 before they project
    // anything to the screen.
    if (hideSecond) SecondRA = -1.0;
    const uint32_t t = platform::TickCount();
    int32_t x = 0;
    int32_t y = 0;
    const bool onChart =
        ra >= 0.0 && RaDecToScreen(static_cast<float>(ra), static_cast<float>(dec), kTelescopeMargin, x, y);
    // The old flag is read before it is overwritten, because the call that takes the mark off the
    // chart also qualifies for a redraw.
    const bool wasOnChart = TelescopeOnChart;
    TelescopeRA = ra;
    TelescopeDec = dec;
    TelescopeOnChart = onChart;
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0xB8 it
    // gives 200, so the redraw is due.
    const bool due = t - static_cast<uint32_t>(TelescopeTick) >= kTelescopeRedrawMs;
    // The position is already stored here, so a throttled call still leaves the latest values for
    // the next redraw. Force overrides the interval, the chart test and Visible alike.
    if (!force && !(due && (onChart || wasOnChart) && visible)) return false;
    TelescopeTick = static_cast<int32_t>(t);
    Redraw();
    return true;
}

// Follows the same steps as SetTelescopePosition with its own margin, interval and tick, but
// cannot be forced: a call that comes too early or with Visible false only stores the position.
bool TAtlasEngine::SetSecondPosition(double ra, double dec, bool visible)
{
    const uint32_t t = platform::TickCount();
    int32_t x = 0;
    int32_t y = 0;
    const bool onChart =
        ra >= 0.0 && RaDecToScreen(static_cast<float>(ra), static_cast<float>(dec), kSecondMargin, x, y);
    const bool wasOnChart = SecondOnChart;
    SecondRA = ra;
    SecondDec = dec;
    SecondOnChart = onChart;
    const bool due = t - static_cast<uint32_t>(SecondTick) >= kSecondRedrawMs;
    if (!(due && (onChart || wasOnChart) && visible)) return false;
    SecondTick = static_cast<int32_t>(t);
    Redraw();
    return true;
}

void TAtlasEngine::ShowField(double ra, double dec, double size, double angle)
{
    // The angle arrives in degrees and is handed on in radians. A size of 2 reaches CentreOn as
    // 1.386.
    Chart->SetRotation(angle * kServiceDegToRad);
    CentreOn(ra, dec, kShownFieldShare * size);
}

bool TAtlasEngine::GetStarItem(int32_t index, TSkyItem& item) const
{
    return ListedItem(StarRefs, StarCount, index, true, item);
}

bool TAtlasEngine::GetObjectItem(int32_t index, TSkyItem& item) const
{
    return ListedItem(ObjectRefs, ObjectCount, index, true, item);
}

bool TAtlasEngine::GetObjectMotion(int32_t index, double jd, double& rate, double& angle,
                                   double& distance) const
{
    // The results are zeroed first, so an item that is no minor body, or one whose motion cannot
    // be computed, still returns true with three zeros. False means only that the item could not
    // be fetched.
    rate = angle = distance = 0.0;
    TSkyItem item;
    if (!ListedItem(ObjectRefs, ObjectCount, index, false, item)) return false;
    if (item.IsMinorBody()) {
        // ListedItem has already checked the index, so the list can be read directly. LastDistance
        // is taken only after MotionAt has succeeded.
        const int32_t number = ObjectRefs[static_cast<size_t>(index)].Index;
        if (GlobalMinorPlanets.MotionAt(number, jd, kMotionMinutes, rate, angle))
            distance = GlobalMinorPlanets.LastDistance;
    }
    return true;
}

double TAtlasEngine::AladinField(bool plateSolveField) const
{
    // The chart's field is scaled by the box's aspect ratio: a field of 2 in a box of 1199 x 799
    // gives 2 * 1200 / 800 = 3. Either source is then held within 0.01 to 50.
    const double field = plateSolveField ? GlobalOptions.PlateSolve.FieldX / 60.0
                                         : Chart->Field * (Layout.BoxWidth + 1.0) / (Layout.BoxHeight + 1.0);
    return std::clamp(field, kMinAladinField, kMaxAladinField);
}

double TAtlasEngine::SimbadRadius() const
{
    // Without a name the radius grows with the chart and comes to a sixtieth of the field: a width
    // of 6 gives 0.1.
    if (!TargetName.empty()) return kSimbadNamedRadius;
    return Chart->TrueFieldWidth() * 30.0 / 0.5 / 3600.0;
}

void TAtlasEngine::OpenAladin(bool plateSolveField) const
{
    vcl::UiServices().OpenUrl(AladinLiteURL(TargetRA, TargetDec, AladinField(plateSolveField)));
}

void TAtlasEngine::OpenSimbad() const
{
    vcl::UiServices().OpenUrl(SimbadURL(TargetRA, TargetDec, SimbadRadius()));
}

bool TAtlasEngine::StartManualIdentification(TAstroDocument* document)
{
    // Cleared before the checks, so that a failed start does not leave the document of an earlier
    // identification in place.
    ManualRefDocument = nullptr;
    if (document == nullptr) {
        NeedOneImage(Translate("Warning"));
        return false;
    }
    const int32_t star = document->Stars.FirstNonReference();
    if (star < 0) {
        vcl::ShowInfoBox(Translate("Image"), Translate("Please select one or more stars"));
        return false;
    }
    ManualRefDocument = document;
    document->HighlightStar(star, kManualStarMark, true, true);
    // The chart is drawn before the star is marked, and the view is invalidated last, when both
    // are done. An engine without a view skips that step.
    DrawChart();
    MarkSelectedStar(document);
    if (View != nullptr) View->InvalidateChart();
    return true;
}

bool TAtlasEngine::CentreInfoText(std::string& text)
{
    // The request is answered once: the flag is cleared here, and later calls return false without
    // touching Text until it is set again.
    if (!CentreInfoPending) return false;
    CentreInfoPending = false;
    TSkyItem item;
    // An object in the middle of the chart takes precedence; otherwise the two negative
    // coordinates make PositionInfoText use the chart's centre.
    if (ObjectAt(Chart->Width / 2, Chart->Height / 2, item))
        text = ObjectInfoText(item);
    else
        text = PositionInfoText(-1, -1);
    return true;
}

} // namespace ov
