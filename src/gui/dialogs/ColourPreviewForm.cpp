/*
 * Base for dialogs that show a colour composite beside a panel of controls. A derived form sizes
 * the preview with SizePreview and fills PreviewImage; RenderPreview then turns it into
 * PreviewBitmap, and PaintPreview makes the panel draw that bitmap. A blink picture skips the
 * image and goes straight into the bitmap through ShowPicture, so RenderPreview is needed to bring
 * the composite back. The image and the bitmap are resized together throughout. The derived form
 * supplies the wheel handling and the side panel.
 */
#include "dialogs/ColourPreviewForm.h"

#include "base/Colors.h"
#include "base/geometry/TAlignMatrix.h"
#include "documents/view/Dragger.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "vcl/ControlColors.h"
#include "vcl/QtInput.h"
#include "vcl/TGroupBox.h"
#include "vcl/TPaintBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QWheelEvent>

#include <algorithm>

namespace ov {

// side_ is a member of the derived form and not yet constructed at this point, so the constructor
// may only keep the reference and must not call anything on it.
TColourPreviewForm::TColourPreviewForm(QWidget* parent, QWidget& side)
    : TForm(parent), ImPanel(new TImaPanel(this)), side_(side)
{
    KeyPreview = true;
    TimerBlink.SetEnabled(false);
    TimerBlink.SetInterval(700);
    ImPanel->OnPBoxPaint = [this](vcl::TComponent*) { ImPanel->PaintBitmap(PreviewBitmap, nullptr, 0); };
    DragWithController(*ImPanel);
    setMinimumSize(kSideWidth + 200, 480);
    resize(kSideWidth + 560, 600);
}

void TColourPreviewForm::ResetPreview()
{
    PreviewImage.Resize(16, 16, true);
    PreviewImage.Fill(0.0f);
    PreviewImage.UpdateMinMax();
    PreviewImage.UpdateBackground();
    PreviewImage.AutoLevels();
    PreviewBitmap.SetSize(16, 16);
}

void TColourPreviewForm::SizePreview(int32_t w, int32_t h, bool fit)
{
    // Only the image is tested, which relies on the bitmap having been resized along with it. When
    // the size already matches, both keep their pixels.
    if (PreviewImage.Width() != w || PreviewImage.Height() != h || !PreviewImage.IsColor()) {
        PreviewImage.Resize(w, h, true);
        PreviewBitmap.SetSize(w, h);
    }
    if (fit) {
        // The panel must know the new size before it can work out the zoom that fits.
        ImPanel->SetImageSize(w, h, ImPanel->GetZoom());
        ImPanel->ZoomToFit();
    } else {
        ImPanel->SetImageSizeAndZoom(w, h, ImPanel->GetZoom());
    }
}

void TColourPreviewForm::PreparePanel()
{
    ImPanel->Color = ColorBlend(vcl::SysColor(vcl::clBtnFace), 0, 60);
    ImPanel->UpdateColors();
    ImPanel->SetBarsThumbColor(0x404040);
}

void TColourPreviewForm::RenderPreview()
{
    PreviewImage.DrawBitmap32(PreviewBitmap);
}

void TColourPreviewForm::PaintPreview()
{
    // Only asks for a repaint; the drawing happens in the OnPBoxPaint handler set in the
    // constructor, from whatever the bitmap holds by then.
    ImPanel->PBox->Invalidate();
}

void TColourPreviewForm::ShowPicture(const vcl::TBitmap& picture)
{
    const int32_t w = PreviewBitmap.Width(), h = PreviewBitmap.Height();
    const int32_t cols = std::min(w, picture.Width());
    // The rows are copied as 32-bit pixels, so a picture in another format is not read at all and
    // the preview turns black.
    const bool fits = picture.PixelFormat() == vcl::TPixelFormat::pf32bit;
    // Both bitmaps are counted from the bottom, so a smaller picture lands at the bottom left.
    // With a preview of 100 x 80 and a picture of 60 x 50, rows 0 to 49 get 60 copied and 40 black
    // pixels, and rows 50 to 79 are black.
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = PreviewBitmap.Pixels32FromBottom(y);
        int32_t x = 0;
        if (fits && y < picture.Height()) {
            const uint32_t* from = picture.Pixels32FromBottom(y);
            for (; x < cols; ++x)
                row[x] = from[x];
        }
        for (; x < w; ++x)
            row[x] = 0;
    }
}

void TColourPreviewForm::IgnoreSignKeys(TNumEdit& edit)
{
    edit.OnKeyPress = [](vcl::TComponent*, char16_t& key) {
        // A key set to 0 is not typed. Plus and minus are zoom keys of the panel, so they must not
        // end up in the number as well.
        if (key == u'+' || key == u'-') key = 0;
    };
}

void TColourPreviewForm::FillPreviewBitmap()
{
    // The panel colour is 0x00BBGGRR, the bitmap holds 0x00RRGGBB.
    const uint32_t pixel = SwapRB(vcl::SysColor(ImPanel->Color));
    for (int32_t y = 0; y < PreviewBitmap.Height(); ++y)
        std::fill_n(PreviewBitmap.Pixels32FromBottom(y), PreviewBitmap.Width(), pixel);
}

bool TColourPreviewForm::ZoomKey(int32_t key, vcl::TShiftState shift)
{
    // False means the panel had no use for the key, and the caller can still handle it.
    if (!ImPanel->ZoomByKey(key, shift.Contains(vcl::ssShift))) return false;
    PaintPreview();
    return true;
}

bool TColourPreviewForm::SideEditActive() const
{
    // There is no focus widget while another application is active. A line edit outside the side
    // panel does not count either.
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && qobject_cast<const QLineEdit*>(focus) != nullptr && side_.isAncestorOf(focus);
}

void TColourPreviewForm::ShowAlignLabels(const TAlignMatrix& matrix, int32_t w, int32_t h,
                                         const std::array<vcl::TLabel*, 4>& labels, bool grey)
{
    labels[0]->SetText(QString::fromStdString(matrix.ShiftXText(w, h)));
    labels[1]->SetText(QString::fromStdString(matrix.ShiftYText(w, h)));
    labels[2]->SetText(QString::fromStdString(matrix.AngleText(true)));
    labels[3]->SetText(QString::fromStdString(matrix.ScaleText(true)));
    for (vcl::TLabel* label : labels)
        vcl::SetControlFontColor(*label, grey ? vcl::clGrayText : vcl::clWindowText);
}

void TColourPreviewForm::SetUpAlignGroup(vcl::TGroupBox& group, TMyRadButton& none, TMyRadButton& manual,
                                         TMyRadButton& automatic)
{
    group.SetText("Align");
    none.SetText("None");
    manual.SetText("Manual");
    automatic.SetText("Automatic");
    none.SetChecked(true);
    none.setGeometry(8, 18, 70, 18);
    manual.setGeometry(80, 18, 76, 18);
    automatic.setGeometry(158, 18, 84, 18);
}

void TColourPreviewForm::SetUpAlignRow(const TAlignRowControls& row, int32_t y, int32_t firstTag)
{
    static constexpr std::array<const char*, 4> kArrows{"47_MenuLeft", "42_MenuRight", "32_MenuUp",
                                                        "31_MenuDown"};
    // The eight step buttons are 26 apart: shifts from 8, turns from 112, zooms from 164, ending
    // at 214 just before the blink button at 218.
    int32_t x = 8;
    for (size_t i = 0; i < row.Shifts.size(); ++i) {
        row.Shifts[i]->SetIconName(kArrows[i]);
        row.Shifts[i]->Tag = firstTag + static_cast<int32_t>(i);
        row.Shifts[i]->setGeometry(x, y, 24, 24);
        x += 26;
    }
    row.Turns[0]->SetText(QString::fromUtf8("\u21BA"));
    row.Turns[1]->SetText(QString::fromUtf8("\u21BB"));
    row.Zooms[0]->SetText("+");
    row.Zooms[1]->SetText("-");
    for (const auto& pair : {row.Turns, row.Zooms})
        for (size_t i = 0; i < pair.size(); ++i) {
            // Turns and zooms get the same two tags: with firstTag 20 the shifts have 20 to 23 and
            // both pairs have 10 and 11. A click handler cannot tell a turn from a zoom by the tag
            // alone.
            pair[i]->Tag = firstTag / 2 + static_cast<int32_t>(i);
            pair[i]->setGeometry(x, y, 24, 24);
            x += 26;
        }
    row.Blink->SetIconName("03_Compare");
    row.Blink->setGeometry(218, y, 24, 24);
    x = 8;
    for (vcl::TLabel* label : row.Labels) {
        label->setGeometry(x, y + 28, 56, 16);
        x += 58;
    }
}

void TColourPreviewForm::WheelZoom(bool forward)
{
    if (forward)
        ImPanel->ZoomIn(false);
    else
        ImPanel->ZoomOut(false);
    PaintPreview();
}

void TColourPreviewForm::ClosePreview(std::initializer_list<TXMButton*> blinkButtons)
{
    // The timer stops first, so no further blink changes the preview while it is being put away.
    // Shrinking to 16 x 16 releases the large buffers, and the next SizePreview sees the different
    // size and allocates them again.
    TimerBlink.SetEnabled(false);
    for (TXMButton* button : blinkButtons)
        button->SetDown(false);
    PreviewImage.Resize(16, 16, true);
    PreviewBitmap.SetSize(16, 16);
}

void TColourPreviewForm::FormShow()
{
    if (placed_) return;
    placed_ = true;
    // From the second show on the form keeps its own position instead of being placed anew.
    Position = vcl::poDesigned;
}

void TColourPreviewForm::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    side_.setGeometry(0, 0, kSideWidth, height());
    // The preview gets what the side panel leaves, and never a negative width.
    ImPanel->setGeometry(kSideWidth, 0, std::max(0, width() - kSideWidth), height());
}

void TColourPreviewForm::wheelEvent(QWheelEvent* event)
{
    bool handled = false;
    FormMouseWheel(vcl::ShiftStateOf(event->modifiers()), event->angleDelta().y(), handled);
    // An event left unaccepted is passed on by Qt to the parent widget.
    event->setAccepted(handled);
}

} // namespace ov
