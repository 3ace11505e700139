/*
 * Runs the window side of the curves dialog and leaves the curve itself to the engine. Mouse,
 * wheel, bar and button events go in with a channel number, and the engine answers through the
 * ICurvesWindow methods. PaintChannel composes a finished picture for a channel and invalidates
 * its panel; the panel's paint handler then just copies that picture. Panel sizes are derived from
 * PanHist, so PanHist has to have its geometry before the engine is told any size.
 */
#include "dialogs/fCurves.h"

#include "app/HelpTopics.h"
#include "base/Colors.h"
#include "dialogs/KeptDialog.h"
#include "documents/drawing/LibBitmapCanvas.h"
#include "documents/uAstroDoc.h"
#include "tools/HistogramDrawing.h"
#include "vcl/Application.h"
#include "vcl/FormFactory.h"
#include "vcl/KeyCodes.h"
#include "vcl/QtUiServices.h"
#include "vcl/TCanvas.h"

#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kCurvesButtonSide = 13;
constexpr int32_t kCurvesBottomHeight = 40;
constexpr int32_t kCurvesBarHeight = 20;

// The two small buttons: a plus above a minus, light strokes on black, so
// that adding them onto the panel brightens only the strokes.
QImage CurvesButtonPicture()
{
    QImage picture(kCurvesButtonSide, 2 * kCurvesButtonSide, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    // A rectangle drawn with a one-pixel pen covers one pixel more than the size given, so side -
    // 1 keeps the frame within pixels 0 to 12.
    painter.drawRect(0, 0, kCurvesButtonSide - 1, kCurvesButtonSide - 1);
    painter.drawRect(0, kCurvesButtonSide, kCurvesButtonSide - 1, kCurvesButtonSide - 1);
    painter.setPen(QColor(0xB0, 0xB0, 0xB0));
    // With a side of 13, c is 6 and the strokes run from 3 to 9; the minus lies at row 19, in the
    // lower button.
    const int32_t c = kCurvesButtonSide / 2;
    painter.drawLine(3, c, kCurvesButtonSide - 4, c);
    painter.drawLine(c, 3, c, kCurvesButtonSide - 4);
    painter.drawLine(3, kCurvesButtonSide + c, kCurvesButtonSide - 4, kCurvesButtonSide + c);
    return picture;
}

// The picture added onto the image, each channel saturating at 255.
void AddPicture(QImage& image, const QImage& picture, int32_t left, int32_t top)
{
    for (int32_t y = 0; y < picture.height(); ++y) {
        const int32_t ty = top + y;
        if (ty < 0 || ty >= image.height()) continue;
        // Pixels are read and written as 32-bit QRgb values, so both images must be in a 32-bit
        // format. PaintChannel converts its picture for this reason.
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(ty));
        for (int32_t x = 0; x < picture.width(); ++x) {
            const int32_t tx = left + x;
            // A picture narrower than the buttons plus their margin gives a negative left, so
            // columns outside the image are skipped, as rows are above.
            if (tx < 0 || tx >= image.width()) continue;
            // Black adds nothing and leaves the panel as it is. A stroke of 0x60 (96) on a value
            // of 200 would give 296 and stops at 255 instead of spilling into the next channel.
            to[tx] = qRgb(std::min(255, qRed(to[tx]) + qRed(from[x])),
                          std::min(255, qGreen(to[tx]) + qGreen(from[x])),
                          std::min(255, qBlue(to[tx]) + qBlue(from[x])));
        }
    }
}

} // namespace

TFormCurves::TFormCurves(QWidget* parent) : TForm(parent)
{
    // The form sees keys before the focused bar or button does; FormKeyDown and FormKeyPress
    // depend on this.
    KeyPreview = true;
    SetCaption("Color curves");
    HelpContext = 910;
    setMinimumSize(624, 180);
    BMButton = CurvesButtonPicture();
    marker_ = MakeCurveMarker();
    for (int32_t c = 0; c < 3; ++c) {
        THandlePanel& panel = Panel(c);
        panel.OnPaint = [this, c](vcl::TComponent*) {
            Panel(c).Canvas().Draw(0, 0, pictures_[static_cast<size_t>(c)]);
        };
        panel.OnMouseDown = [this, c](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                      int32_t y) {
            if (button == vcl::mbLeft) Engine.MouseDown(c, x, y);
        };
        panel.OnMouseMove = [this, c](vcl::TComponent*, vcl::TShiftState, int32_t x, int32_t y) {
            Engine.MouseMove(c, x, y);
        };
        panel.OnMouseUp = [this, c](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState, int32_t, int32_t) {
            Engine.MouseUp(c);
        };
        for (const bool white : {true, false}) {
            TMXTrack& bar = Bar(c, white);
            bar.SetMinValue(0);
            bar.SetMaxValue(1000);
            bar.SetMarks(0);
            bar.Increment = 2;
            bar.Tag = c;
            bar.SetValue(white ? 875 : 125);
            // The handler is attached after the starting value is set, so that value does not
            // reach the engine as a change. Focus and visibility go along so that the engine can
            // tell a user's drag from a position set by code.
            bar.OnChange = [this, c, white](vcl::TComponent*) {
                Engine.TrackChanged(c, white, Bar(c, white).hasFocus(), isVisible());
            };
        }
    }
    ButOK.SetText("OK");
    ButOK.OnClick = [this](vcl::TComponent*) {
        // When the engine reports Lost, OK ends as a cancel and ButOKClick is not run, so the
        // caller does not take the result for an accepted one.
        if (Engine.Lost()) {
            SetModalResult(vcl::mrCancel);
            return;
        }
        Engine.ButOKClick();
        SetModalResult(vcl::mrOk);
    };
    ButCa.SetText("Cancel");
    ButCa.Cancel = true;
    ButCa.ModalResult = vcl::mrCancel;
    ButRe.SetText("Reset");
    ButRe.OnClick = [this](vcl::TComponent*) { Engine.ButResetClick(); };
    ButPrevious.SetText("Previous values");
    ButPrevious.SetVisible(false);
    ButPrevious.OnClick = [this](vcl::TComponent*) { Engine.ButPreviousClick(); };
    ButHe.SetText("Help");
    ButHe.SetBitmapKind(TBitmapKind::bkHelp);
    ButHe.OnClick = [this](vcl::TComponent*) { ShowHelpContext(HelpContext); };
    ButCompare.SetText("Compare");
    ButCompare.SetIconName("03_Compare");
    ButCompare.SetVisible(false);
    ButCompare.OnClick = [this](vcl::TComponent*) { Engine.ButCompareClick(); };
    resize(760, 260);
}

THandlePanel& TFormCurves::Panel(int32_t channel)
{
    return channel == 0 ? PBRed : channel == 1 ? PBGre : PBBlu;
}

TMXTrack& TFormCurves::Bar(int32_t channel, bool white)
{
    if (channel == 0) return white ? TBMaxR : TBMinR;
    if (channel == 1) return white ? TBMaxG : TBMinG;
    return white ? TBMaxB : TBMinB;
}

int32_t TFormCurves::PanelWidth() const
{
    // The 42 pixels are the margins around three panels: 9 at the left, 12 in each of the two gaps
    // and 9 at the right. A width of 760 gives panels of 239 at 9, 260 and 511. The minimum of 4
    // keeps the size positive while the window is still tiny.
    return std::max((PanHist.width() - 42) / 3, 4);
}

int32_t TFormCurves::PanelHeight() const
{
    // The 41 pixels are the two bars of 20 and the one-pixel gap above the lower bar. A PanHist
    // height of 220 leaves 179, and the lower bar then runs from 200 to 220.
    return std::max(PanHist.height() - 41, 4);
}

void TFormCurves::LayoutPanels()
{
    // PanHist comes first because PanelWidth and PanelHeight read its current size.
    PanHist.setGeometry(0, 0, width(), height() - kCurvesBottomHeight);
    PanBottom.setGeometry(0, height() - kCurvesBottomHeight, width(), kCurvesBottomHeight);
    const int32_t a = PanelWidth();
    const int32_t h = PanelHeight();
    const std::array<int32_t, 3> lefts{9, a + 21, 2 * a + 33};
    for (int32_t c = 0; c < 3; ++c) {
        THandlePanel& panel = Panel(c);
        panel.setGeometry(lefts[static_cast<size_t>(c)], kCurvesBarHeight, a, h);
        Bar(c, true).setGeometry(panel.x() - 3, 0, a + 6, kCurvesBarHeight);
        Bar(c, false).setGeometry(panel.x() - 3, panel.y() + h + 1, a + 6, kCurvesBarHeight);
    }
    const int32_t w = width();
    ButHe.setGeometry(8, 7, 80, 26);
    ButRe.setGeometry(96, 7, 80, 26);
    ButPrevious.setGeometry(184, 7, 120, 26);
    ButCompare.setGeometry(312, 7, 100, 26);
    ButOK.setGeometry(w - 182, 7, 80, 26);
    ButCa.setGeometry(w - 94, 7, 86, 26);
    Engine.Layout(a, h, BMButton.width());
}

void TFormCurves::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    LayoutPanels();
}

void TFormCurves::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook(true, true);
}

vcl::TModalResult TFormCurves::ShowFor(TAstroDocument* document)
{
    // The form is kept between showings, so a Compare button left visible by the last one has to
    // be hidden again.
    ButCompare.SetVisible(false);
    return ShowKeptDialog(*this, Engine, document, centred_);
}

void TFormCurves::FormShow()
{
    // PanelWidth and PanelHeight need this size before the engine's FormShow gets them.
    // LayoutPanels follows last because it calls Engine.Layout, which then works on a session
    // already begun.
    PanHist.setGeometry(0, 0, width(), height() - kCurvesBottomHeight);
    Engine.FormShow(PanelWidth(), PanelHeight(), BMButton.width());
    LayoutPanels();
}

void TFormCurves::FormClose(vcl::TCloseAction&)
{
    Engine.FormClose();
}

void TFormCurves::FormKeyPress(char16_t& key)
{
    // 27 is Escape. Clearing the key marks it as handled, and clicking Cancel sends the exit
    // through that button's modal result.
    if (key != 27) return;
    key = 0;
    ButCa.setFocus();
    ButCa.Click();
}

void TFormCurves::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    switch (key) {
    case vcl::VK_NUMPAD0 + 2:
    case vcl::VK_NUMPAD0 + 4:
    case vcl::VK_NUMPAD0 + 6:
    case vcl::VK_NUMPAD0 + 8:
    case vcl::VK_ADD:
    case vcl::VK_SUBTRACT:
    case vcl::VK_OEM_PLUS:
    case vcl::VK_OEM_MINUS:
        if (TAstroDocument* document = Engine.Document()) document->SendKey(key, shift);
        // The key is cleared even without a document, so these keys do not reach the focused
        // control from here.
        key = 0;
        break;
    default:
        break;
    }
}

void TFormCurves::wheelEvent(QWheelEvent* event)
{
    const int32_t delta = event->angleDelta().y();
    // A purely horizontal scroll has no vertical delta and is not passed to the engine.
    if (delta == 0) return;
    const bool blackBars = (event->modifiers() & Qt::ShiftModifier) || (event->buttons() & Qt::MiddleButton);
    Engine.Wheel(delta, event->modifiers() & Qt::ControlModifier, blackBars);
    event->accept();
}

void TFormCurves::PaintChannel(int32_t channel, const THistogram& histogram, const TChannelOverlay& overlay)
{
    QImage& picture = pictures_[static_cast<size_t>(channel)];
    // Starting from the histogram's bitmap each time keeps labels, curves and markers of an
    // earlier paint from piling up.
    picture = vcl::ImageOfBitmap(histogram.Bitmap).convertToFormat(QImage::Format_RGB32);
    vcl::TCanvas canvas(picture);
    canvas.Font.Name = "Arial";
    canvas.Font.Size = 8;
    canvas.Font.Color = 0x707060;
    canvas.Brush.Style = vcl::bsClear;
    for (const TAxisLabel& label : overlay.Labels)
        if (!label.Text.empty()) canvas.TextOut(label.X, label.Y, QString::fromStdString(label.Text));
    const bool darken = !IsDarkSkin();
    for (const TCurveSegment& s : overlay.Curve)
        CanvasLineSmooth(canvas, s.X1, s.Y1, s.X2, s.Y2, darken);
    {
        QPainter painter(&picture);
        // The marker is drawn 5 pixels up and left of its point: a point at (40, 30) puts the
        // picture's corner at (35, 25). The enclosing scope ends the painter before AddPicture
        // writes to the pixels directly.
        for (const auto& m : overlay.Markers)
            painter.drawImage(m[0] - 5, m[1] - 5, marker_);
    }
    // The buttons come last so that they brighten whatever lies beneath. In a picture of 239 by
    // 179 they start at x 222 and y 76.
    AddPicture(picture, BMButton, picture.width() - 4 - BMButton.width(),
               (picture.height() - BMButton.height()) / 2);
    Panel(channel).Invalidate();
}

void TFormCurves::ShowHandCursor(int32_t channel, bool hand)
{
    if (hand)
        Panel(channel).setCursor(Qt::PointingHandCursor);
    else
        Panel(channel).unsetCursor();
}

void InstallCurvesDialog()
{
    // The form is made without a parent, so no Qt parent competes with the unique_ptr for its
    // deletion.
    vcl::TFormFactory<IFormCurves>::Install(
        [] { return std::unique_ptr<IFormCurves>(vcl::CreateForm<TFormCurves>(nullptr)); });
}

} // namespace ov
