#pragma once

#include "base/image/TAImage.h"
#include "documents/drawing/TImg32.h"
#include "vcl/KeyCodes.h"
#include "vcl/TBitmap.h"

#include <array>
#include <cstdint>
#include <string>

namespace ov {

class TAstroDocument;

// The zoom factors the magnifier steps through; a factor's step is the
// largest index (1-based) whose factor does not exceed it.
inline constexpr std::array<int32_t, 8> kZoomFactors{2, 4, 6, 8, 12, 16, 24, 32};
inline constexpr int32_t kZoomSteps = static_cast<int32_t>(kZoomFactors.size());
inline constexpr int32_t kZoomStatusHeight = 17;
inline constexpr uint32_t kZoomCursorColor = 0xFF4000;
inline constexpr uint32_t kZoomRingColor = 0xFF8000;

int32_t ZoomStep(int32_t factor);
// One step in or out, nothing past 2 or 32.
int32_t ZoomStepped(int32_t factor, bool in);
// The middle-button drag: 16 pixels up per step in from the start step.
int32_t ZoomDragged(int32_t startStep, int32_t dy);

enum TZoomPointer : int32_t
{
    zpNone = 0,
    zpCross = 1,
    zpDot = 2,
    zpCircle = 3,
    zpAnnulus = 4
};

// How the cut-out's levels are chosen.
enum class TZoomVisualization : uint8_t
{
    Image,
    MinMax,
    UserDefined,
    Equalized,
    Equalized50,
    GaussEqualized,
    GaussEqualized50
};

// Whether the zoom buttons fit in a status panel Width pixels wide (both
// limits scaled to the screen).
struct TZoomButtons
{
    bool ZoomUp;
    bool ZoomDown;
};
TZoomButtons ZoomButtonsShown(int32_t width);

// The cursor shape of Pointer drawn on View, its cell's lower-left corner
// at (X0, Y0).
void DrawZoomCursor(TImg32& view, int32_t pointer, int32_t zoom, int32_t x0, int32_t y0, int32_t aperture,
                    int32_t gap, int32_t ring);

// The readout of an area: its range, background, mean and deviation.
std::string ZoomAreaReadout(double minimum, double maximum, double background, double mean, double deviation);
// The readout of an aperture measurement (Magnitude only when Photometry).
std::string ZoomStarReadout(double netFlux, bool photometry, double magnitude, double sum, double background,
                            bool realValued);

// The magnifier's engine: the cut-out of the shown document around the
// cursor with its own levels and palette, enlarged into View with the
// cursor shape, and its readout. The window owns one, feeds it the picture
// size, and paints View and Readout.
//
//   TZoomView zoom(4, zpCross, 6, 2, 8);
//   zoom.Refresh(document, x, y, pictureWidth, pictureHeight);
//   painter.draw(0, zoom.PaintTop(pictureHeight), View);
class TZoomView
{
public:
    TZoomView(int32_t zoom, int32_t pointer, int32_t aperture, int32_t gap, int32_t ring);

    TAImage Cut;
    vcl::TBitmap CutBitmap{16, 16, vcl::TPixelFormat::pf32bit};
    TImg32 View{true};
    int32_t Zoom;
    int32_t CutWidth = 16;
    int32_t CutHeight = 16;
    int32_t CutLeft = 0;
    int32_t CutBottom = 0;
    int32_t PosX = 0;
    int32_t PosY = 0;
    int32_t CentroidX = 0;
    int32_t CentroidY = 0;
    int32_t PointerKind;
    int32_t Aperture;
    int32_t Gap;
    int32_t Ring;
    float FixedBackground = 0.0f;
    TZoomVisualization Visualization = TZoomVisualization::Image;
    int32_t UserMode = 0;
    int32_t UserKind = 0;
    double UserLow = 0.0;
    double UserHigh = 0.0;
    bool TakeCentre = true;
    bool OwnPalette = false;
    bool Busy = false;
    std::string Readout;

    // Every redraw: the cut-out at (X, Y) of Document (none: the empty
    // view) for a picture of that size, its levels, readout and View.
    void Refresh(TAstroDocument* document, int32_t x, int32_t y, int32_t pictureWidth, int32_t pictureHeight);
    // Where View's top row is painted so that its bottom row ends just above
    // the status panel.
    int32_t PaintTop(int32_t pictureHeight) const;
    // The document's palette again, unless the window chose its own.
    void TakePalette(const TAstroDocument& document);
    // The shown image's pixels changed: the area's background is estimated
    // again at the next refresh even where the area looks the same.
    void ImageChanged() { background_.Valid = false; }
    // How often the area's background was estimated: refreshes that only
    // change the display (levels, palette, pointer) reuse the last estimate.
    int64_t BackgroundEstimates() const { return backgroundEstimates_; }

    // What a key asks of the window besides what it did here.
    enum TKeyResult : uint8_t
    {
        krNone,
        krHandled,
        krRefresh,
        krPopup,
        krRollUp,
        krCopyCut,
        // Zoom changed (and the window refreshes).
        krZoomed
    };
    // The window's keys; keys passed on by the image window come without
    // shift keys. Document-bound keys act on Document and report the cursor
    // to its image window.
    TKeyResult HandleKey(TAstroDocument* document, int32_t key, vcl::TShiftState shift);

private:
    // What the last background estimate was taken of: the image, the area
    // and the area's statistics, so that pixels changed without notice
    // are noticed too.
    struct TAreaBackground
    {
        bool Valid = false;
        int32_t Serial = 0;
        int32_t Left = 0, Bottom = 0, Width = 0, Height = 0;
        bool Color = false;
        float Minimum = 0.0f, Maximum = 0.0f;
        double Sum = 0.0, StdDev = 0.0;
        float Background = 0.0f;

        bool Describes(const TAreaBackground& other) const;
    };

    void CutToSize(const TAstroDocument* document, int32_t pictureWidth, int32_t pictureHeight);
    void TakeArea(const TAstroDocument& document, int32_t x, int32_t y);
    void ApplyVisualization();
    void MeasureReadout(const TAstroDocument* document);
    void Render();
    float AreaBackground(const TAstroDocument* document, const TBWImage::TSumStdDev& statistics);

    TAreaBackground background_;
    int64_t backgroundEstimates_ = 0;
};

} // namespace ov
