#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov {

class TMinorPlanets;
class IOVMasterImages;

// What the preprocessing window's moving-object controls show and compute,
// without any window. The motion of a frame itself is the set-up's
// (TPreprocSession::MotionForImage).

// The three ways of giving the motion, translated: "Motion, observatory
// data", "Motion, WCS", "X Y Motion, two images".
std::array<std::string, 3> FollowModeNames();

// Which motion controls are shown for the switch and the mode.
struct TMotionPanels
{
    // The two-image panel (mode 2) and the rate panel (modes 0 and 1).
    bool Images = false;
    bool Rate = false;
    // The pixel scales, the field angle and the observatory: the image's
    // own solution supplies them in mode 1.
    bool Scales = false;
    bool Flipped = false;
};
TMotionPanels MotionPanels(bool following, int32_t mode);

// The span in minutes over which the find asks for the object's motion:
// 15, or with 3 image entries or more the time from the first entry to the
// one at trunc(0.85 x count) (the one before when that is a separator),
// when both dates are known and the later is later. JulianOf reads an
// entry's date (0 when unknown).
double MotionFindSpanMinutes(const std::vector<std::string>& entries,
                             const std::function<double(const std::string&)>& julianOf);

// The rate (arcseconds a minute, 3 decimals) and position angle (degrees,
// 1 decimal) of orbit entry Index at JD over Minutes; false when the table
// cannot tell.
bool OrbitMotion(TMinorPlanets& planets, int32_t index, double jd, double minutes, double& rate,
                 double& angle);

// The outcome of measuring the motion on two open images.
struct TTwoImageMotion
{
    // The texts of the two image labels.
    std::string Label1;
    std::string Label2;
    // Two images with a time and one point were found (the rate is set).
    bool Found = false;
    // Pixels per minute, 3 decimals; 0, 0 when the images do not align.
    double RateX = 0.0;
    double RateY = 0.0;
};

// Finds two open images with an observation time and one marked point
// each (the active one first), takes the earlier as the first, maps the
// later one's point into the first by their stars and gives the rate.
TTwoImageMotion MeasureTwoImageMotion(IOVMasterImages& images);

} // namespace ov
