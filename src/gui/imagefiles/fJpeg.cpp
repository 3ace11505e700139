/*
 * Lets the user weigh JPEG compression against picture quality by encoding and decoding the
 * picture at each new slider value. SetBitmap must come before showing; FormShow then sizes the
 * panel and forces the first encoding. TBJpegChange does the central work: it fills JpegBytes for
 * the caller and replaces working_ with the decoded result, which ImPanelPaint draws through
 * PreviewBitmap. Closing drops both picture pointers but keeps JpegBytes, so the caller can still
 * read it after the modal call returns.
 */
#include "imagefiles/fJpeg.h"

#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "documents/view/Dragger.h"
#include "imagefiles/JpegEncoder.h"
#include "imagefiles/PictureLoaders.h"
#include "ui/Translate.h"
#include "ui/TranslatedText.h"
#include "vcl/Cursors.h"
#include "vcl/FormRegistry.h"
#include "vcl/KeyCodes.h"
#include "vcl/SystemColors.h"
#include "vcl/TPaintBox.h"
#include "vcl/UiServices.h"

#include <QResizeEvent>
#include <QWheelEvent>

#include <cmath>

namespace ov {

namespace {

// Above this many pixels the encoding shows the hourglass.
constexpr int64_t kSlowEncodingPixels = 3999999;

// A 24-bit copy of a picture.
std::unique_ptr<vcl::TBitmap> Copy24(const vcl::TBitmap& source)
{
    auto copy = std::make_unique<vcl::TBitmap>(source);
    copy->ConvertTo24Bit();
    return copy;
}

} // namespace

TFormJpeg::TFormJpeg(QWidget* parent) : TForm(parent), ImPanel(new TImaPanel(this))
{
    KeyPreview = true;
    Position = vcl::poScreenCenter;
    resize(760, 560);
    PanelBottom.resize(700, 64);
    TBJpeg.setGeometry(8, 6, 300, 24);
    TBJpeg.SetMinValue(1);
    TBJpeg.SetMaxValue(100);
    TBJpeg.SetValue(10);
    TBJpeg.SetMarks(10);
    TBJpeg.Increment = 1;
    TBJpeg.OnChange = [this](vcl::TComponent*) { TBJpegChange(false, true); };
    STCompression.setGeometry(8, 36, 150, 20);
    STFileSize.setGeometry(160, 36, 150, 20);
    STZoom.setGeometry(316, 36, 120, 20);
    ButIn.setGeometry(316, 6, 28, 24);
    ButIn.SetText("+");
    ButOut.setGeometry(346, 6, 28, 24);
    ButOut.SetText("-");
    ButFullScreen.setGeometry(376, 6, 28, 24);
    ButFullScreen.SetText("[ ]");
    ButCompare.setGeometry(440, 6, 80, 24);
    ButCompare.SetText("Compare");
    ButOk.setGeometry(530, 6, 76, 24);
    ButOk.SetText("OK");
    ButOk.ModalResult = vcl::mrOk;
    ButOk.SetDefault(true);
    ButCancel.setGeometry(612, 6, 76, 24);
    ButCancel.SetText("Cancel");
    ButCancel.ModalResult = vcl::mrCancel;
    ButCancel.Cancel = true;
    const auto zoomButton = [this](bool in) {
        // Holding Shift while clicking asks the panel for its fine zoom step.
        const bool fine = vcl::UiServices().IsKeyDown(vcl::VK_SHIFT);
        if (in)
            ImPanel->ZoomIn(fine);
        else
            ImPanel->ZoomOut(fine);
        Repaint();
        ShowZoom();
    };
    ButIn.OnClick = [zoomButton](vcl::TComponent*) { zoomButton(true); };
    ButOut.OnClick = [zoomButton](vcl::TComponent*) { zoomButton(false); };
    ButCompare.OnClick = [this](vcl::TComponent*) { ButCompareClick(); };
    ButFullScreen.OnClick = [this](vcl::TComponent*) { ButFullScreenClick(); };

    ImPanel->OnPBoxPaint = [this](vcl::TComponent*) { ImPanelPaint(); };
    // Dragging can zoom as well as scroll; the percentage label needs refreshing only in the first
    // case.
    DragWithController(*ImPanel, [this] {
        if (DragController().IsZooming()) ShowZoom();
    });
}

void TFormJpeg::FormCreate()
{
    QKLang1.TranslateOwner();
    SetCaption(TranslatedText("Save") + " JPEG");
    // If this fires the change handler, nothing is encoded, because the window is still hidden.
    TBJpeg.SetValue(GlobalOptions.Files.JpegCompress);
    PrepareLook();
}

void TFormJpeg::SetBitmap(const vcl::TBitmap* bitmap)
{
    source_ = bitmap;
    // This copy gives FormShow the picture's dimensions before the first encoding replaces it. A
    // null bitmap clears both pointers.
    working_ = bitmap != nullptr ? Copy24(*bitmap) : nullptr;
}

const vcl::TBitmap* TFormJpeg::PreviewBitmap() const
{
    return comparing_ ? source_ : working_.get();
}

void TFormJpeg::FormShow()
{
    // Scales a percentage to a blend weight of 256ths: 50 gives 128 and 100 gives 256.
    const int32_t weight = static_cast<int32_t>(std::nearbyint(GlobalOptions.Misc.WindowBrightness * 2.56));
    ImPanel->Color = ColorBlend(vcl::SysColor(vcl::clBtnShadow), 0, weight);
    ImPanel->UpdateColors();
    ImPanel->SetBarsThumbColor(0x101010);
    if (working_) ImPanel->SetImageSizeAndZoom(working_->Width(), working_->Height(), 0);
    // The slider may stand where it stood at the last showing while the picture is a new one. No
    // slider value equals -1, since its minimum is 1, so the next call does encode.
    lastCompression_ = -1;
    TBJpegChange(true, false);
    ShowZoom();
}

void TFormJpeg::TBJpegChange(bool fromShow, bool fromSlider)
{
    const int32_t c = TBJpeg.Value();
    // Skips an unchanged value, slider events that arrive while the window is hidden, and the case
    // of no picture. FormShow passes fromSlider as false, so the visibility test does not stop its
    // call.
    if (c == lastCompression_ || (fromSlider && !isVisible()) || source_ == nullptr) return;
    lastCompression_ = c;
    comparing_ = false;
    // Each encoding starts from the untouched source. Encoding the decoded preview again would add
    // up the losses of every slider move.
    working_ = Copy24(*source_);
    // The product is taken in 64 bits, so large dimensions cannot overflow it.
    const bool slow = static_cast<int64_t>(working_->Width()) * working_->Height() > kSlowEncodingPixels;
    if (slow) vcl::CursorWait();
    // The slider counts compression and the encoder's argument runs the other way: slider 1 passes
    // 100, 10 passes 91 and 100 passes 1.
    JpegEncodeBitmap(*working_, 101 - c, JpegBytes);
    if (slow) vcl::CursorDefault();
    ShowFileSize(c, static_cast<int64_t>(JpegBytes.size()));
    // When decoding yields nothing, working_ remains the uncompressed copy and the preview still
    // has a picture to draw.
    std::unique_ptr<vcl::TBitmap> decoded = JpegDecodeBitmap(JpegBytes);
    if (decoded) working_ = std::move(decoded);
    // The panel draws 32-bit pictures only; in 24 bits the preview stayed
    // the panel's blank.
    working_->ConvertTo32Bit();
    if (!fromShow) Repaint();
}

void TFormJpeg::ShowFileSize(int32_t compression, int64_t size)
{
    // Adding 512 rounds to the nearest kilobyte: 1535 bytes show as 1 kb, 1536 as 2 kb.
    SetCaption(TranslatedText("Save") + " JPEG - " + QString::number((size + 512) / 1024) + " kb");
    STCompression.SetText(TranslatedText("Compression") + " = " + QString::number(compression) + " %");
    STFileSize.SetText(TranslatedText("File size") + " = " + QString::number(size));
}

void TFormJpeg::ShowZoom()
{
    STZoom.SetText(TranslatedText("Zoom") + " " + QString::number(ImPanel->GetZoomPercent()) + " %");
}

void TFormJpeg::Repaint()
{
    ImPanel->PBox->Invalidate();
}

void TFormJpeg::ImPanelPaint()
{
    const vcl::TBitmap* shown = PreviewBitmap();
    if (shown != nullptr) ImPanel->BlitBitmap(*shown, 0, 0, ImPanel->GetZoom() < 0, 0);
}

void TFormJpeg::ButCompareClick()
{
    comparing_ = !comparing_;
    Repaint();
}

void TFormJpeg::ButFullScreenClick()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void TFormJpeg::FormMouseWheel(vcl::TShiftState shift, int32_t delta, bool middleDown, bool& handled)
{
    handled = true;
    if (delta == 0) return;
    const bool forward = delta > 0;
    if (shift.Contains(vcl::ssCtrl)) {
        if (forward)
            ImPanel->ZoomIn(false);
        else
            ImPanel->ZoomOut(false);
        Repaint();
        ShowZoom();
        return;
    }
    // A forward turn lowers the compression by 1, or by 5 with the middle button held.
    const int32_t step = (forward ? -1 : 1) * (middleDown ? 5 : 1);
    TBJpeg.SetValue(TBJpeg.Value() + step);
    // Called directly so that the change takes effect whether or not SetValue fires OnChange. If
    // it did fire, lastCompression_ already matches and this call returns at once.
    TBJpegChange(false, false);
}

void TFormJpeg::wheelEvent(QWheelEvent* event)
{
    bool handled = false;
    const vcl::TShiftState shift =
        (event->modifiers() & Qt::ControlModifier) ? vcl::TShiftState{vcl::ssCtrl} : vcl::TShiftState{};
    FormMouseWheel(shift, event->angleDelta().y(), (event->buttons() & Qt::MiddleButton) != 0, handled);
    event->setAccepted(handled);
}

void TFormJpeg::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    if (!ImPanel->ZoomByKey(key, shift.Contains(vcl::ssShift))) return;
    Repaint();
    ShowZoom();
}

void TFormJpeg::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    const int32_t w = width();
    const int32_t h = height();
    // Centres the controls along the bottom edge: in a 760 x 560 window the 700 x 64 panel goes to
    // 30, 495, and the picture above gets a height of 494. The max keeps that height from going
    // negative in a very low window.
    PanelBottom.move((w - PanelBottom.width()) / 2, h - PanelBottom.height() - 1);
    ImPanel->setGeometry(0, 0, w, std::max(0, h - PanelBottom.height() - 2));
}

void TFormJpeg::FormClose(vcl::TCloseAction&)
{
    // Frees the preview copy; source_ belongs to the caller and is only forgotten, so no later
    // paint can reach it.
    working_.reset();
    source_ = nullptr;
}

void ReleaseJpegWindow()
{
    delete vcl::FindForm<TFormJpeg>();
}

} // namespace ov
