#pragma once

#include <string>

namespace ov {

class IAtlasCanvas;

// What the atlas engine (TAtlasEngine) asks of the window that shows it: the
// canvas over its chart bitmap, the repaints and the controls whose state
// lives in the window. The window implements it; tests give a recording one.
class IAtlasView
{
public:
    virtual ~IAtlasView() = default;

    // The canvas over the engine's ChartBitmap (texts and pen marks), valid
    // for the bitmap's present size.
    virtual IAtlasCanvas& ChartCanvas() = 0;
    // Gives the chart canvas the label font of the atlas options.
    virtual void ApplyLabelFont() {}
    // Copies the chart bitmap to the paint box (a paint without a sender).
    virtual void PaintChart() {}
    // The engine placed the paint box (TAtlasEngine::Layout) and sized the
    // chart bitmap; the chart is drawn next.
    virtual void ChartPlaced() {}
    // Schedules a real paint of the paint box.
    virtual void InvalidateChart() {}
    // Erases the position mark drawn over the paint box.
    virtual void HideMark() {}
    // The engine's MessageText / MessageVisible or catalogue button states
    // changed.
    virtual void MessageLabelChanged() {}
    virtual void CatalogButtonsChanged() {}
    // The minor-planet layer button follows ShowAllMinorPlanets, the
    // solar-system one ShowSolarSystem.
    virtual void MinorPlanetButtonChanged() {}
    virtual void SolarSystemButtonChanged() {}
    // The blink timer runs, and its phase (tag bit 0); the rotator's flash
    // phase; the overlaid images are hidden by their button.
    virtual bool BlinkRunning() const { return false; }
    virtual int BlinkPhase() const { return 0; }
    virtual int RotatorFlashPhase() const { return 0; }
    virtual bool ImagesHidden() const { return false; }
    // The status bar shows the information of a sky position (degrees), and
    // its present text.
    virtual void ShowPositionInfo(double /*ra*/, double /*dec*/) {}
    virtual std::string StatusText() const { return {}; }
};

} // namespace ov
