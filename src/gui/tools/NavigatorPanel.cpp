/*
 * Draws a thumbnail inside an image viewport and turns mouse presses and drags on it into
 * scrolling. Navigator does the geometry and holds the view rectangle and drag state, while the
 * panel hands it the sizes, paints the result and raises the callbacks. The image size must be set
 * before the thumbnail is sized or painted. Both ways of painting update the view rectangle first,
 * since DrawThumbnail only reads it.
 */
#include "tools/NavigatorPanel.h"

#include "base/options/TOVOptions.h"
#include "documents/view/ImaPanel.h"
#include "ui/FormHelpers.h"
#include "vcl/QtUiServices.h"
#include "vcl/TBitmap.h"
#include "vcl/TCanvas.h"

#include <QPainter>

namespace ov {

TNavigatorPanel::TNavigatorPanel(TImaPanel* viewport) : vcl::TCustomControl(viewport), viewport_(viewport) {}

// Only the pointer is stored and nothing is redrawn, so the bitmap must live until another one is
// set.
void TNavigatorPanel::SetPicture(int32_t width, int32_t height, const vcl::TBitmap* picture)
{
    imageWidth_ = width;
    imageHeight_ = height;
    picture_ = picture;
}

void TNavigatorPanel::SizeThumbnail(int32_t size)
{
    const TNavigator::TThumbnailSize t = TNavigator::SizeThumbnail(imageWidth_, imageHeight_, size);
    // An unchanged size also skips the placing, so after a change of the viewport's height
    // PlaceThumbnail has to be called directly.
    if (t.Width == width() && t.Height == height()) return;
    resize(t.Width, t.Height);
    PlaceThumbnail();
}

void TNavigatorPanel::PlaceThumbnail()
{
    move(x(), TNavigator::PlaceThumbnail(GlobalOptions.Image.ThumbTopCorner, *viewport_, viewport_->height(),
                                         height()));
}

void TNavigatorPanel::Draw(bool onlyIfChanged)
{
    // A panel resized since its last paint needs its buffer first: a whole
    // paint.
    if (Buffer().size() != size()) {
        Repaint();
        return;
    }
    if (!Navigator.SetViewRect(imageWidth_, imageHeight_, *viewport_, width(), height(), onlyIfChanged))
        return;
    DrawThumbnail();
    update();
}

void TNavigatorPanel::Paint()
{
    // A whole paint must draw even when the rectangle has not moved, so the result is ignored.
    Navigator.SetViewRect(imageWidth_, imageHeight_, *viewport_, width(), height(), false);
    DrawThumbnail();
}

void TNavigatorPanel::DrawThumbnail()
{
    const int32_t tw = width();
    const int32_t th = height();
    vcl::TCanvas& canvas = Canvas();
    canvas.Brush.Style = vcl::bsClear;
    canvas.Pen.Color = 0x707070;
    CanvasFrameLines(canvas, 0, 0, tw - 1, th - 1);
    const vcl::TBitmap* picture = Navigator.OwnBitmap ? Navigator.OwnBitmap.get() : picture_;
    if (picture != nullptr && picture->Width() > 0 && picture->Height() > 0) {
        // The painter ends with this block, before the canvas draws the outline on the same image.
        // The picture is inset by one pixel to keep the frame visible.
        QPainter painter(&canvas.Image());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(1, 1, tw - 2, th - 2), vcl::ImageOfBitmap(*picture));
    }
    if (TNavigator::ShowsViewRect(*viewport_)) {
        canvas.Pen.Color = static_cast<vcl::TColor>(GlobalOptions.Image.ThumbColor);
        CanvasFrameLines(canvas, Navigator.Left, Navigator.Top, Navigator.Right, Navigator.Bottom);
    }
}

void TNavigatorPanel::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    vcl::TCustomControl::MouseDown(button, shift, x, y);
    if (Navigator.ScrollTo(button == vcl::mbLeft, imageWidth_, imageHeight_, *viewport_, width(), height(), x,
                           y) &&
        OnScrolled)
        OnScrolled(this);
}

void TNavigatorPanel::MouseMove(vcl::TShiftState shift, int32_t x, int32_t y)
{
    vcl::TCustomControl::MouseMove(shift, x, y);
    if (Navigator.DragTo(imageWidth_, imageHeight_, *viewport_, width(), height(), x, y) && OnScrolled)
        OnScrolled(this);
}

void TNavigatorPanel::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    vcl::TCustomControl::MouseUp(button, shift, x, y);
    // The drag ends on the release of any button, and before the menu opens, so that it cannot go
    // on behind the menu.
    Navigator.EndDrag();
    if (button == vcl::mbRight && OnThumbMenu) OnThumbMenu(this, button, shift, x, y);
}

} // namespace ov
