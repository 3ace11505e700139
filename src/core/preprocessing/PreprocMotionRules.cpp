/*
 * Works out what the moving-object controls show and the motion they offer, with no state kept
 * between calls. A rate comes either from an orbit table over a time span or from one marked point
 * on each of two images, and both are rounded for display. The two-image way orders the documents
 * by time and aligns them before it takes a rate.
 */
#include "preprocessing/PreprocMotionRules.h"

#include "atlas/TMinorPlanets.h"
#include "base/geometry/TAlignMatrix.h"
#include "base/image/TAImage.h"
#include "documents/IOVMasterImages.h"
#include "documents/uAstroDoc.h"
#include "preprocessing/MinorPlanetMotion.h"
#include "ui/ListHelpers.h"
#include "ui/Translate.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <utility>

namespace ov {

namespace {

constexpr double kDefaultSpanMinutes = 15.0;
constexpr double kSpanFraction = 0.85;
constexpr int32_t kMotionModeImages = 2;
// The stars of two frames of one field agree in scale within 2 %.
constexpr int32_t kMotionScalePercent = 2;

} // namespace

std::array<std::string, 3> FollowModeNames()
{
    const std::string observatory = LowerCaseAscii(Translate("Observatory data"));
    const std::string motion = Translate("Motion");
    // The position of a name is the mode number MotionPanels takes, so both must keep the same
    // order.
    return {motion + ", " + observatory, motion + ", " + Translate("WCS"),
            "X Y " + motion + ", " + Translate("two images")};
}

TMotionPanels MotionPanels(bool following, int32_t mode)
{
    TMotionPanels panels;
    panels.Images = following && mode == kMotionModeImages;
    panels.Rate = following && mode != kMotionModeImages;
    // Scales and Flipped depend on the mode alone, so they are set even when nothing is followed.
    panels.Scales = mode != 1;
    panels.Flipped = mode == 1;
    return panels;
}

double MotionFindSpanMinutes(const std::vector<std::string>& entries,
                             const std::function<double(const std::string&)>& julianOf)
{
    const auto count = static_cast<int32_t>(entries.size());
    if (count < 3) return kDefaultSpanMinutes;
    // The cast cuts off: 10 entries give index 8, and a separator there gives 7. From 3 entries up
    // the index is at least 2, so stepping back never reaches the first entry.
    auto last = static_cast<int32_t>(kSpanFraction * count);
    if (IsListSeparator(entries[static_cast<size_t>(last)])) --last;
    const double first = julianOf(entries.front());
    const double later = julianOf(entries[static_cast<size_t>(last)]);
    // Julian dates count days, hence 1440: a difference of 0.05 gives 72 minutes.
    if (first > 0.0 && later > 0.0 && later > first) return (later - first) * 1440.0;
    return kDefaultSpanMinutes;
}

bool OrbitMotion(TMinorPlanets& planets, int32_t index, double jd, double minutes, double& rate,
                 double& angle)
{
    if (!planets.MotionAt(index, jd, minutes, rate, angle)) return false;
    rate = RoundToDecade(rate, -3);
    angle = RoundToDecade(angle, -1);
    return true;
}

TTwoImageMotion MeasureTwoImageMotion(IOVMasterImages& images)
{
    TTwoImageMotion result;
    TAstroDocument* first = nullptr;
    TAstroDocument* second = nullptr;
    if (!images.FindTwoTimedDocuments(first, second)) {
        result.Label1 = Translate("Please select one or more stars");
        return result;
    }
    result.Found = true;
    result.Label1 = first->GetFileName();
    result.Label2 = second->GetFileName();
    double jd1 = 0.0, x1 = 0.0, y1 = 0.0;
    double jd2 = 0.0, x2 = 0.0, y2 = 0.0;
    first->GetPointAndTime(jd1, x1, y1);
    second->GetPointAndTime(jd2, x2, y2);
    // The labels are already set and keep the order of the find, while the swap makes the rate run
    // forward in time. Documents, dates and points must change places together.
    if (jd2 < jd1) {
        std::swap(first, second);
        std::swap(jd1, jd2);
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // The transform takes the later image's pixels into the earlier's, so
    // that the point's move is the object's and not the field's.
    TAlignMatrix transform;
    if (!first->Image->FindAlignMatrix(*second->Image, kMotionScalePercent, false, transform)) {
        // Found stays true here and the rate stays 0, 0; only the second file name gives way to
        // the message.
        result.Label2 = Translate("Cannot align images with this reference");
        return result;
    }
    double mappedX = 0.0, mappedY = 0.0;
    transform.Apply(x2, y2, mappedX, mappedY);
    MinorPlanetMotion motion;
    motion.Init(x1, y1, jd1, mappedX, mappedY, jd2);
    motion.Rate();
    result.RateX = RoundToDecade(motion.RateX, -3);
    result.RateY = RoundToDecade(motion.RateY, -3);
    return result;
}

} // namespace ov
