#pragma once

#include "tools/uNavigator.h"
#include "vcl/Events.h"
#include "vcl/TCustomControl.h"

#include <cstdint>

namespace ov {

class TImaPanel;

namespace vcl {
class TBitmap;
}

// The navigator thumbnail floating in an image viewport: the panel that
// draws what its TNavigator computes (a grey frame, the picture stretched
// inside it, the visible part outlined in the thumbnail colour while a
// scroll bar shows) and routes its mouse: a left press or drag scrolls the
// viewport, a right-button release asks for the owner's thumbnail menu.
// The owner gives the image size and picture, and calls Draw(true) after
// every paint of the viewport.
//
//   auto* thumb = new TNavigatorPanel(panel);
//   thumb->SetPicture(doc->Width(), doc->Height(), &displayBitmap);
//   thumb->SizeThumbnail(GlobalOptions.Image.ThumbSize);
//   thumb->setVisible(true);
//   panel->OnPBoxPaint = [&](vcl::TComponent*) { ...; thumb->Draw(true); };
class TNavigatorPanel : public vcl::TCustomControl
{
public:
    // The panel lives inside Viewport, which it scrolls.
    explicit TNavigatorPanel(TImaPanel* viewport);

    TNavigator Navigator;

    // A right-button release on the thumbnail at panel pixel (X, Y).
    vcl::TMouseEvent OnThumbMenu;
    // The viewport was scrolled by a press or a drag.
    vcl::TNotifyEvent OnScrolled;

    // The image's size and the picture drawn for it (not owned; the
    // navigator's own bitmap, when it has one, is drawn in its place).
    void SetPicture(int32_t width, int32_t height, const vcl::TBitmap* picture);
    // Sized for the image at Size percent (100, 150 or 200); resized and
    // placed again only when the size changes.
    void SizeThumbnail(int32_t size);
    // In its corner of the viewport (ThumbTopCorner); its left untouched.
    void PlaceThumbnail();
    // Draws the thumbnail; with OnlyIfChanged nothing happens while the
    // view rectangle stays where it was drawn last.
    void Draw(bool onlyIfChanged);

protected:
    void Paint() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y) override;
    void MouseMove(vcl::TShiftState shift, int32_t x, int32_t y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y) override;

private:
    TImaPanel* viewport_;
    const vcl::TBitmap* picture_ = nullptr;
    int32_t imageWidth_ = 0;
    int32_t imageHeight_ = 0;

    void DrawThumbnail();
};

} // namespace ov
