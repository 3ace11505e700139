#pragma once

#include "vcl/InstalledFunction.h"
#include "vcl/WindowFamily.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace ov {

class TAstroDocument;
struct TSkyItem;

// The star atlas window as the documents reach it. It exists once the user
// has set the atlas up; it registers itself with SetFormChart while it lives.
class IFormChart
{
public:
    virtual ~IFormChart() = default;

    // Takes Document's image as the chart's overlay without rebuilding and
    // posts a redraw of the chart.
    virtual void PostOverlayImage(TAstroDocument* document) = 0;
    // Forgets every reference to Document or its stars and redraws the
    // chart when one was dropped.
    virtual void DocumentClosing(TAstroDocument* document) = 0;
    // Erases the position mark drawn on the chart, if any.
    virtual void HideMark() = 0;
    // Marks the sky position (degrees) the pointer is over in an image.
    virtual void ShowMarkAt(double ra, double dec) = 0;
    // After a pending request, identifies the object at the chart's centre
    // (or shows the coordinates there); nothing without one.
    virtual void IdentifyCentreObject() = 0;
    // Redraws the chart around its present centre.
    virtual void Recentre() {}
    // Recomputes the minor planets and the solar-system bodies for the
    // chart's date, after the observing site changed.
    virtual void UpdateEphemerides() {}
    // The mount's position (degrees J2000) as the telescope window reads it;
    // Forced redraws the mark even where it has not moved. Nothing until the
    // chart draws the mark.
    virtual void SetTelescopePosition(double /*ra*/, double /*dec*/, bool /*forced*/) {}
    // The telescope window's GOTO target (degrees J2000).
    virtual void SetSecondPosition(double /*ra*/, double /*dec*/) {}

    // Recentres the chart on RA, Dec (degrees); a Field of 0 or below keeps
    // the chart's field.
    virtual void CentreOn(double /*ra*/, double /*dec*/, double /*field*/) {}
    // Takes Document's image as the chart's overlay; Rebuild redraws the
    // chart with it at once.
    virtual void SetOverlayImage(TAstroDocument* /*document*/, bool /*rebuild*/) {}
    // Widens the chart's field (degrees) to at least Field.
    virtual void ZoomOutTo(double /*field*/) {}
    virtual bool IsVisible() const { return false; }
    virtual bool IsMinimized() const { return false; }
    // Shows the window and brings it to the front.
    virtual void Show() {}
    // Restores a minimised window to its normal size.
    virtual void RestoreNormal() {}

    // ---- For the scripts ----
    // Centres the chart on RA, Dec (degrees) turned by Angle (degrees) with
    // room for a field of Size degrees; Resize also makes the window
    // 900 x 700 pixels with the star brightness step 2.
    virtual void ShowField(double /*ra*/, double /*dec*/, double /*size*/, double /*angle*/, bool /*resize*/)
    {
    }
    // The stars and the other objects of the last drawing; an index outside
    // the lists gives false.
    virtual int32_t GetStarCount() const { return 0; }
    virtual bool GetStarItem(int32_t /*index*/, TSkyItem& /*item*/) const { return false; }
    virtual int32_t GetObjectCount() const { return 0; }
    virtual bool GetObjectItem(int32_t /*index*/, TSkyItem& /*item*/) const { return false; }
    // A drawn minor body's motion at JD in arcseconds per minute, its
    // position angle (degrees) and distance (AU); zeros for other objects.
    virtual bool GetObjectMotion(int32_t /*index*/, double /*jd*/, double& rate, double& angle,
                                 double& distance) const
    {
        rate = angle = distance = 0.0;
        return false;
    }
    // The chart's date (JD); SetDate recomputes the bodies for a new one.
    virtual double GetDate() const { return 0.0; }
    virtual void SetDate(double /*jd*/) {}
    // Switches the minor planets on, loading the orbit files first; true
    // when orbits are loaded.
    virtual bool ShowMinorPlanets() { return false; }
};

// The atlas window, null while there is none.
inline IFormChart* FormChart()
{
    return vcl::WindowSlot<IFormChart>();
}
inline void SetFormChart(IFormChart* window)
{
    vcl::WindowSlot<IFormChart>() = window;
}

// Makes the atlas window ("Star atlas") when none exists, not yet shown;
// the atlas installs it. Null when it cannot be made.
using TChartMaker = std::function<IFormChart*()>;
inline void SetChartMaker(TChartMaker maker)
{
    vcl::InstalledFunction<TChartMaker>() = std::move(maker);
}
// A window from the installed maker; null without one.
inline IFormChart* MakeChartWindow()
{
    const TChartMaker& make = vcl::InstalledFunction<TChartMaker>();
    return make ? make() : nullptr;
}

} // namespace ov
