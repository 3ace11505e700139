#pragma once

#include "base/display/TCurvePoints.h"
#include "base/image/ColorRowIndexes.h"
#include "dialogs/ColourHistogram.h"
#include "dialogs/WeakDocument.h"
#include "vcl/ModalResult.h"
#include "vcl/TBitmap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ov {

class TBWImage;

// One channel of the colour curves dialog: the view of its histogram panel,
// its black and white levels, its curve and the panel's drawing.
class THistogram
{
public:
    static constexpr int32_t kCounts = 1000;
    // The bins a panel can show; a wider panel spreads them over its columns.
    static constexpr int32_t kMaxBins = 999;

    explicit THistogram(int32_t tableOffset);

    // Where the channel's tables lie in the dialog's blocks (green 0, red
    // 4096, blue 8192).
    int32_t TableOffset;
    double AxisLow = 0.0;
    double AxisSpan = 1.0;
    double Black = 0.0;
    double White = 1.0;
    // The panel pixel of each curve point's marker as last drawn.
    std::array<int32_t, 4> HandleX{-99, -99, -99, -99};
    std::array<int32_t, 4> HandleY{-99, -99, -99, -99};
    TCurvePoints Curve;
    vcl::TBitmap Bitmap{16, 16, vcl::TPixelFormat::pf32bit};
    const TBWImage* Plane = nullptr;
    std::vector<uint32_t> Counts;

    // View, levels, counts and curve from Other; the offset, bitmap and
    // plane stay.
    void Assign(const THistogram& other);
    // Both levels to the nearest multiples of 0.1.
    void RoundLevels();
    // The histogram of the view from at most 100,000 pixels, values outside
    // counted in the end bins.
    void Sample();
    // The bin column B of the panel shows.
    int32_t ColumnBin(int32_t b) const;
};

// A stretch of the curve to draw anti-aliased on a panel.
struct TCurveSegment
{
    double X1, Y1, X2, Y2;
};

// What a panel shows on top of its bitmap.
struct TChannelOverlay
{
    std::vector<TAxisLabel> Labels;
    std::vector<TCurveSegment> Curve;
    // The markers' centres, one per curve point in use.
    std::vector<std::array<int32_t, 2>> Markers;
};

// The colour curves dialog's window as its engine drives it. Bars are
// named by channel (0 red, 1 green, 2 blue) and level (white above the panel,
// black below).
class ICurvesWindow
{
public:
    virtual int32_t BarPosition(int32_t channel, bool white) = 0;
    // Moves a bar; its change handler runs (the engine ignores it while not
    // ready).
    virtual void SetBarPosition(int32_t channel, bool white, int32_t position) = 0;
    // The channel's bitmap is drawn: show it with the overlay.
    virtual void PaintChannel(int32_t channel, const THistogram& histogram,
                              const TChannelOverlay& overlay) = 0;
    virtual void ShowCompareButton(bool visible) = 0;
    virtual void ShowPreviousButton(bool visible) = 0;
    // The hand over a panel (or on the screen while dragging), else the
    // default cursor.
    virtual void ShowHandCursor(int32_t channel, bool hand) = 0;
    virtual void EndAsCancel() = 0;

protected:
    ~ICurvesWindow() = default;
};

// "Color curves" without its window: per channel a histogram panel with a
// value axis that pans and zooms, black and white levels as two bars and a
// curve of one to four points between them. Nothing in the image changes
// while it is open: each edit renders the display bitmap through per-channel
// tables (and with a mask only where it is set). The caller applies the
// levels and curves after OK.
class TCurvesEngine
{
public:
    static constexpr int32_t kTableSize = 4096;

    explicit TCurvesEngine(ICurvesWindow& window);

    void Bind(TAstroDocument* document) { document_.Bind(document); }
    TAstroDocument* Document() const { return document_.Get(); }
    // The bound document has closed: the dialog ends as Cancel and nothing
    // is touched; true then. Every handler asks first.
    bool Lost();

    // After OK: per channel (0 red, 1 green, 2 blue).
    const THistogram& Channel(int32_t channel) const { return channels_[static_cast<size_t>(channel)]; }
    bool Ready() const { return ready_; }
    bool Comparing() const { return comparing_; }
    bool Dragging() const { return dragging_; }
    int32_t DragMode() const { return dragMode_; }
    const std::optional<std::array<TCurvePoints, 3>>& Previous() const { return previous_; }
    // The blocks in the order green, red, blue.
    const std::vector<uint8_t>& ByteTables() const { return byteTables_; }
    const std::vector<float>& FloatTables() const { return floatTables_; }

    // Opening: the channels take their planes and are initialised, the
    // panels laid out (a wide, h high, two-button picture ButtonSide
    // wide), then the engine is ready.
    void FormShow(int32_t panelWidth, int32_t panelHeight, int32_t buttonSide);
    void Layout(int32_t panelWidth, int32_t panelHeight, int32_t buttonSide);
    // A bar moved; acts only for the user's bar (focused) while visible and
    // ready.
    void TrackChanged(int32_t channel, bool white, bool focused, bool visible);
    void Wheel(int32_t delta, bool ctrl, bool blackBars);
    void MouseDown(int32_t channel, int32_t x, int32_t y);
    void MouseMove(int32_t channel, int32_t x, int32_t y);
    void MouseUp(int32_t channel);
    void ButCompareClick();
    void ButResetClick();
    void ButPreviousClick();
    void ButOKClick();
    void FormClose();

    // The centres of the add and remove buttons (same X).
    int32_t ButtonX() const { return buttonX_; }
    int32_t AddButtonY() const { return addY_; }
    int32_t RemoveButtonY() const { return removeY_; }

private:
    void Initialise();
    void BuildTables(int32_t channel);
    void DrawChannel(int32_t channel);
    // CurveDrag: a step of a curve point's drag, whose levels stay: the
    // pixels' table indexes are taken at its first step and kept to its end.
    void Preview(std::optional<int32_t> channel, bool curveDrag = false);
    double LevelOf(const THistogram& h, int32_t position) const;
    bool NearButton(int32_t x, int32_t y, int32_t d) const;

    ICurvesWindow& window_;
    TWeakDocument document_;
    std::array<THistogram, 3> channels_;
    std::vector<float> floatTables_;
    std::vector<uint8_t> byteTables_;
    std::optional<std::array<TCurvePoints, 3>> previous_;
    vcl::TBitmap copy_{16, 16, vcl::TPixelFormat::pf32bit};
    TColorRowIndexes indexes_;
    bool ready_ = false;
    bool comparing_ = false;
    bool dragging_ = false;
    int32_t dragMode_ = 0;
    int32_t dragChannel_ = 0;
    TAxisDrag drag_;
    double black0_ = 0.0;
    double white0_ = 0.0;
    TCurvePoints curve0_;
    int32_t buttonX_ = 0;
    int32_t addY_ = 0;
    int32_t removeY_ = 0;
};

// The modal colour curves dialog as the command layer reaches it (made once
// through vcl::TFormFactory<IFormCurves>, kept for the run).
class IFormCurves
{
public:
    virtual ~IFormCurves() = default;

    virtual vcl::TModalResult ShowFor(TAstroDocument* document) = 0;
    // After OK: channel 0 red, 1 green, 2 blue.
    virtual const THistogram& Channel(int32_t channel) const = 0;
};

// The colour curves dialog on a colour Document; the modal result, Cancel
// when no dialog can be made.
vcl::TModalResult ShowColorCurves(TAstroDocument* document);
// The dialog ShowColorCurves shows, for the caller to read after OK; null
// before its first use.
IFormCurves* ColorCurvesForm();

} // namespace ov
