#pragma once

#include "documents/drawing/TImg32.h"
#include "vcl/TButton.h"
#include "vcl/TPaintBox.h"

#include <QMenu>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QAction;

namespace ov {

struct TGuideHistory;

// The statistics page of a guide window: the time graphs of the RA and Dec
// errors, the drawing of all errors with their averages, the panel of the
// dead-band buttons and the menu that zooms the graphs, copies, saves and
// clears the history. The window owns the history and tells the page where
// it is; the page draws it and scrolls it, and asks the window to clear it.
//
//   page.History = engine.History.get();
//   page.OnClear = [&] { engine.ClearGraph(); };
//   page.Redraw();   // after every recorded frame while the page shows
class TGuideStatsPage : public QWidget
{
public:
    explicit TGuideStatsPage(QWidget* parent = nullptr);
    ~TGuideStatsPage() override;

    // The history shown; the page draws nothing without one.
    TGuideHistory* History = nullptr;
    // The zoom entries are enabled only while the history has entries.
    bool ZoomNeedsEntries = false;
    // "&Clear data": the window starts its history again and redraws the
    // page (as it does when a script clears the history).
    std::function<void()> OnClear;
    // "&Copy data to Clipboard" happened: the window tells the person.
    std::function<void()> OnCopied;
    // A dead band changed: the window rewrites its settings summary.
    std::function<void()> OnDeadBandChanged;

    vcl::TPaintBox PBGraphRA{this};
    vcl::TPaintBox PBGraphDE{this};
    vcl::TPaintBox PBErrors{this};
    QWidget PanDeadBand{this};
    vcl::TButton ButRAPlus{&PanDeadBand};
    vcl::TButton ButRAMinus{&PanDeadBand};
    vcl::TButton ButDEPlus{&PanDeadBand};
    vcl::TButton ButDEMinus{&PanDeadBand};
    QMenu StatsMenu{this};
    // "Zoom 1X", "Zoom 2X", "Zoom 3X".
    std::array<QAction*, 3> MenuZoom{};
    QAction* MenuCopy = nullptr;
    QAction* MenuSave = nullptr;
    QAction* MenuClear = nullptr;
    QAction* MenuDeadBand = nullptr;
    QAction* MenuHelp = nullptr;
    // The error drawing, at the size of its paint box.
    TImg32 StarsBitmap{true};

    // The graphs and the error drawing.
    void Redraw();
    void RedrawGraphs();

    // --- The menu ---
    // Ticks and enables the entries, then opens the menu at the cursor.
    void PopupMenu();
    void ZoomClick(int32_t zoom);
    void CopyDataClick();
    void SaveDataClick();
    void ClearDataClick();
    void DeadBandMenuClick();
    // "RA +", "RA -", "DE +", "DE -": Ra picks the band, Direction > 0 adds.
    void DeadBandClick(bool ra, int32_t direction);
    // Wheel notches: the graph scale, up for Steps > 0.
    void StepScale(int32_t steps);

    // The left button drags the time graphs back in time.
    void GraphMouseDown(vcl::TMouseButton button, int32_t x);
    void GraphMouseMove(int32_t x);
    void GraphMouseUp(vcl::TMouseButton button);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void PaintGraph(vcl::TPaintBox& box, TImg32& surface, bool ra);
    void PaintErrors();
    void Layout();

    TImg32 graphRA_{true};
    TImg32 graphDE_{true};
    bool dragging_ = false;
    int32_t pressX_ = 0;
    int32_t pressOffset_ = 0;
};

} // namespace ov
