#pragma once

#include "base/image/TAImage.h"
#include "documents/view/ImaPanel.h"
#include "vcl/TBitmap.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TTimer.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <initializer_list>

class QWheelEvent;

namespace ov {

class TAlignMatrix;
class TMyRadButton;
class TNumEdit;
class TXMButton;

namespace vcl {
class TGroupBox;
}

// One channel's manual alignment controls: shift left, right, up, down,
// turn -/+, zoom +/-, the shift x, shift y, angle and scale labels and its
// blink button.
struct TAlignRowControls
{
    std::array<TXMButton*, 4> Shifts;
    std::array<TXMButton*, 2> Turns;
    std::array<TXMButton*, 2> Zooms;
    std::array<vcl::TLabel*, 4> Labels;
    TXMButton* Blink;
};

// What the colour-composition dialogs share: a side panel of controls on the
// left, the zoomable preview of the composite filling the rest (its image,
// the bitmap it is rendered into, the shared pan and zoom drag), the blink
// timer, the panel's zoom keys and the alignment labels.
class TColourPreviewForm : public vcl::TForm
{
public:
    static constexpr int32_t kSideWidth = 262;

    TImaPanel* ImPanel;
    vcl::TTimer TimerBlink{this};
    // The composite, colour, at the reference's size.
    TAImage PreviewImage;
    // What the panel shows: the rendered composite or a blink picture.
    vcl::TBitmap PreviewBitmap{16, 16, vcl::TPixelFormat::pf32bit};
    int32_t BlinkCount = 0;

    // Draws the preview image into the bitmap through its display levels.
    void RenderPreview();
    // The panel repaints from the bitmap.
    void PaintPreview();
    // Picture into the preview bitmap, row from the bottom i to row i, black
    // where it does not reach.
    void ShowPicture(const vcl::TBitmap& picture);

protected:
    // Side: the panel of controls on the left (a member of the derived form).
    TColourPreviewForm(QWidget* parent, QWidget& side);

    // The preview back to 16 x 16, colour, filled with 0, automatic levels.
    void ResetPreview();
    // Image and bitmap at W x H (colour) when they differ, then the panel
    // takes that size, fitted or at its zoom.
    void SizePreview(int32_t w, int32_t h, bool fit);
    // The panel's background: the button face blended 60 % to black.
    void PreparePanel();
    // F, G, R, numpad 0 and *, the + and - keys; Shift for fine steps.
    bool ZoomKey(int32_t key, vcl::TShiftState shift);
    // "+" and "-" typed into Edit are dropped.
    static void IgnoreSignKeys(TNumEdit& edit);
    // The preview bitmap in the panel's colour.
    void FillPreviewBitmap();
    // A text edit of the side panel has the focus.
    bool SideEditActive() const;
    // Shift x, shift y, rotation and scale of Matrix for an image of W x H,
    // grey when Grey.
    static void ShowAlignLabels(const TAlignMatrix& matrix, int32_t w, int32_t h,
                                const std::array<vcl::TLabel*, 4>& labels, bool grey);
    // The "Align" group with "None" checked.
    static void SetUpAlignGroup(vcl::TGroupBox& group, TMyRadButton& none, TMyRadButton& manual,
                                TMyRadButton& automatic);
    // A row of step buttons at Y with its labels below: icons, captions and
    // tags (the shifts from FirstTag, the turn and zoom pairs from
    // FirstTag / 2).
    static void SetUpAlignRow(const TAlignRowControls& row, int32_t y, int32_t firstTag);
    // One wheel step of the panel's zoom.
    void WheelZoom(bool forward);
    // Closing: the blink stops, its buttons go up, the preview shrinks.
    void ClosePreview(std::initializer_list<TXMButton*> blinkButtons);

    // Centred on the main window the first time, then where it was left.
    void FormShow() override;

    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Delta > 0 for a forward turn; Handled when the form acted.
    virtual void FormMouseWheel(vcl::TShiftState shift, int32_t delta, bool& handled) = 0;

private:
    QWidget& side_;
    bool placed_ = false;
};

} // namespace ov
