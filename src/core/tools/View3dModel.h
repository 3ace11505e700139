#pragma once

#include "base/display/TAPalette.h"
#include "tools/uRender.h"
#include "vcl/KeyCodes.h"
#include "vcl/TBitmap.h"
#include "vcl/TRect.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TAImage;

// The status line of the 3-D window is this high at the bottom of the panel.
inline constexpr int32_t kView3dStatusHeight = 16;

// The picture's size for a panel: width 4..1800, height 4..1024 above the
// status line.
struct TView3dSize
{
    int32_t W = 4;
    int32_t H = 4;
};
TView3dSize View3dSize(int32_t panelWidth, int32_t panelHeight);

// The side of the image area the surface shows: odd, 10..219.
int32_t View3dGridSide(int32_t w, int32_t h, double zoom);

// The angle in degrees brought into [0, 360).
double View3dAngleDegrees(double angle);

// The frames of a full turn in steps of Step radians: the least N with
// N step >= 2 pi - step / 4.
int32_t View3dSequenceFrames(double step);
// The file of frame K: Chosen with its extension replaced by K in three
// digits and ".bmp".
std::string View3dSequenceName(const std::string& chosen, int32_t k);

// The drawing of the classic renderer: four-point polygons filled and
// outlined in exact colours (no antialiasing) on a black W x H surface, then
// copied into the view.
class IView3dCanvas
{
public:
    virtual ~IView3dCanvas() = default;
    virtual void Start(int32_t w, int32_t h) = 0;
    virtual void Polygon(const std::array<TPoint, 4>& corners, uint32_t fillRgb, uint32_t penRgb) = 0;
    // The drawing into View (0x00RRGGBB, same size).
    virtual void Finish(vcl::TBitmap& view) = 0;
};

// What the 3-D window shows and how the user moves it: the centre on the
// image, the turn, the zoom, the palette, and the picture rendered from them.
// The window forwards keys and drags here and paints View.
class TView3dModel
{
public:
    TView3dModel();

    double Angle = 0.17453292519943295; // 10 degrees
    double SmallStep = 5;               // degrees
    double BigStep = 10;
    double Zoom = 5; // 5..15
    double PosX = 0;
    double PosY = 0;
    bool TakeCentre = true;
    bool OwnPalette = false;
    TAPalette Palette;
    vcl::TBitmap View{16, 16, vcl::TPixelFormat::pf32bit};
    std::unique_ptr<TMesh> Mesh;
    std::vector<uint8_t> Planes;

    // Renders the surface of Image (null: dark grey) at the current view
    // into a W x H View. The centre moves to the image's middle on the first
    // render with an image.
    void Render(const TAImage* image, int32_t w, int32_t h, bool antialias);
    // The same with the classic cell renderer: cells drawn far to near
    // through Canvas, coloured by their screen height, then recoloured
    // through the palette.
    void RenderClassic(const TAImage* image, int32_t w, int32_t h, IView3dCanvas& canvas);
    // The centre moved to (X, Y), kept on Image's pixels.
    void SetPosition(const TAImage* image, double x, double y);

    // "X = 12  Y = 34   Angle = 10.0°" with the translated angle word.
    std::string StatusText(const std::string& angleWord) const;

    // What a key did.
    enum TKeyResult
    {
        krNone,
        krRedraw, // the view changed: render again
        krMoved,  // the centre moved (already clamped): render again
        krPopup,  // the context-menu key
        krRollUp, // Esc
        krToggleAntialias,
        krDisplayRange // Page Up / Down: the document's display range steps
    };
    // A key with its shift state on a W x H picture of Image.
    TKeyResult KeyDown(const TAImage* image, int32_t key, vcl::TShiftState shift, int32_t w, int32_t h);

    // Drags, from the values at the press: rotation by the horizontal
    // movement (2 degrees per 3 pixels, whole degrees), panning by the
    // movement turned by the angle, zooming by the vertical movement.
    void RotateDrag(double angleAtPress, int32_t dx);
    void PanDrag(const TAImage* image, double posXAtPress, double posYAtPress, int32_t dx, int32_t dy);
    void ZoomDrag(double zoomAtPress, int32_t dy);

    // Writes the frames of a full turn from 10 degrees through Write(frame
    // file name), each rendered by Render first; stops at the first frame
    // Write refuses and returns false then.
    bool SaveSequence(const std::string& chosen, const std::function<void()>& render,
                      const std::function<bool(const std::string&)>& write);
};

} // namespace ov
