#pragma once

#include <cstdint>
#include <string>

namespace ov {

class IFormChart;

// The seam between the atlas functions of scripts and the star atlas window
// (IFormChart) and the command layer: class methods without state. Right
// ascensions are hours here, degrees on the chart.
class TFChart
{
public:
    // Opens or shows the atlas on the active image's target, else where it
    // was (TOVMasterTool::ShowOnChart with no position).
    static void Open();
    // The atlas picture as a new image document.
    static void CreateImage();
    // Turns the chart to Rotation degrees and centres it on RA (hours), Dec
    // with room for Field degrees; Setup also sizes the window and the star
    // brightness.
    static void Goto(IFormChart& chart, double raHours, double dec, double field, double rotation,
                     bool setup);
    // The chart's minor planets switched on, or without the atlas the orbit
    // files of the options' MPCORB folder loaded; whether orbits are loaded.
    static bool OpenMinorPlanets();
    // A listed object's apparent motion at JD (arcseconds per minute, its
    // position angle) and distance; false for an index outside the list.
    static bool ObjectsMotion(IFormChart& chart, int32_t index, double jd, double& rate, double& angle,
                              double& distance);
};

} // namespace ov
